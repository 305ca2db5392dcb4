// The start-up screen, the main menu built from its table and its loop, and
// Rebuild Directions, on the in-memory screen.
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "league/dataset.h"
#include "db/store.h"
#include "reports/printer_profile.h"
#include "season/week.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "tests/shell/shell_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace {

using shell_test::keys;
using shell_test::ScratchDir;

// Every cell of the text, at (row, col) of the screen, has attribute attr.
void expect_text_at(int row, int col, int attr, const std::string& text) {
    EXPECT_EQ(cells(row, col, static_cast<int>(text.size())), text) << ui::screen_text();
    for (int c = col; c < col + static_cast<int>(text.size()); ++c) {
        EXPECT_EQ(ui::screen_attr(row, c), attr) << "row " << row << " col " << c;
    }
}

class ShellScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<ScratchDir>();
        ui::kit_init_memory();
    }
    void TearDown() override {
        ui::kit_reset();
        dir_.reset();
    }

  private:
    std::unique_ptr<ScratchDir> dir_;
};

TEST_F(ShellScreen, StartUpWithoutFilesShowsYear0Week00AndTheKeysNotice) {
    CurrentWeek = 9;
    season_year = 1999;
    start_up();
    EXPECT_EQ(CurrentWeek, 0);
    EXPECT_EQ(season_year, 0);

    // Banner: one row at the top, 78 columns across the middle.
    expect_text_at(1, 17, 1, "The Original FAIRQUILL System for 0 ");
    EXPECT_EQ(ui::screen_char(0, 0), 0xC9);
    EXPECT_EQ(ui::screen_char(0, 79), 0xBB);
    EXPECT_EQ(ui::screen_char(2, 0), 0xC8);
    // Main window: 15 rows from row 4, bordered.
    EXPECT_EQ(ui::screen_char(3, 0), 0xC9);
    EXPECT_EQ(ui::screen_char(19, 79), 0xBC);
    // Status window: 3 rows from row 21.
    EXPECT_EQ(ui::screen_char(20, 0), 0xC9);
    EXPECT_EQ(ui::screen_char(24, 79), 0xBC);
    EXPECT_EQ(ui::screen_attr(24, 79), 1);
    expect_text_at(22, 12, 1, kStatusNotice);
    expect_text_at(23, 28, 13, "The Current Week is: 00");
    EXPECT_EQ(win_current(), status_window);

    // The notice names the keys and fits inside the status window.
    const std::string notice = kStatusNotice;
    EXPECT_LE(12 + notice.size(), 79u);
    EXPECT_NE(notice.find("Ctrl-Enter"), std::string::npos);
    EXPECT_NE(notice.find("Ctrl-J"), std::string::npos);
    EXPECT_NE(notice.find("F10"), std::string::npos);
    EXPECT_NE(notice.find("Esc"), std::string::npos);
}

TEST_F(ShellScreen, StartUpReadsWeekFileAndPrinterProfile) {
    shell_test::write_file("curwk.dat", std::string("\x07\x00\xC7\x07", 4));
    shell_test::write_file("qvlprint.dat", "Test printer\n27 1\n");
    start_up();
    expect_text_at(1, 17, 1, "The Original FAIRQUILL System for 1991");
    expect_text_at(23, 28, 13, "The Current Week is: 07");
    EXPECT_EQ(printer_profile.normal_pitch.length, 2);
    EXPECT_EQ(printer_profile.normal_pitch.bytes[1], 1);
}

// The program's exit hook (run on kit_exit and on SIGHUP/SIGTERM) closes a
// store that a screen left open.
TEST_F(ShellScreen, EveryWayOutClosesAnOpenStore) {
    ASSERT_EQ(league::create_program_data_set(), 0);
    start_up();
    ASSERT_EQ(store_open("golf.par"), 0);
    try {
        kit_exit(0);
    } catch (const ui::KitExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_FALSE(store_is_open());
    close_store_on_exit(); // and with no store open it does nothing
    EXPECT_FALSE(store_is_open());
}

// An item's name in the tests: the texts of its path without their outer
// blanks and with one blank between words, joined by " > " ("Misc Reports >
// Display Roster > PGA Roster").
std::string name_of(MenuPath path) {
    std::string name;
    for (const MenuEntry* e : path) {
        name += name.empty() ? "" : " >";
        bool word = false;
        for (const char* c = e->text; *c != '\0'; ++c) {
            if (*c != ' ' && !word) {
                name += ' ';
            }
            word = *c != ' ';
            if (word) {
                name += *c;
            }
        }
    }
    return name.empty() ? name : name.substr(1);
}

// The names of the items with an action, Quit left out, in table order.
void collect_names(std::span<const MenuEntry> items, std::vector<const MenuEntry*>& path,
                   std::vector<std::string>& names) {
    for (const MenuEntry& e : items) {
        path.push_back(&e);
        if (e.action != nullptr && e.action != quit_program) {
            names.push_back(name_of(path));
        }
        collect_names(e.children, path, names);
        path.pop_back();
    }
}

std::vector<std::string> names_with_an_action() {
    std::vector<const MenuEntry*> path;
    std::vector<std::string> names;
    collect_names(main_menu_items(), path, names);
    return names;
}

// The item of the top level with this name.
const MenuEntry& top_level_item(const std::string& name) {
    for (const MenuEntry& e : main_menu_items()) {
        const MenuEntry* path[] = {&e};
        if (name_of(path) == name) {
            return e;
        }
    }
    throw std::invalid_argument("no top-level item " + name);
}

// Builds the menu from the program's table with handlers that note the name
// of the item they stand for.
class MainMenuTest : public ShellScreen {
  protected:
    MainMenu build() {
        start_up();
        return build_main_menu([this](MenuPath path) -> MenuHandler {
            return [this, name = name_of(path)] {
                ran.push_back(name);
                screens.push_back(ui::screen_text());
            };
        });
    }
    std::vector<std::string> ran;
    std::vector<std::string> screens; // the screen as each handler started
};

struct KeyPath {
    const char* keys; // letters, '\r' for Enter
    const char* item; // the name of the item they choose
};

// Letters move to the next item after the highlighted one that bears the
// letter, wrapping; each submenu opens with its first item highlighted.
const KeyPath kKeyPaths[] = {
    {"W\r", "Set Current Week"},
    {"S\rP\r", "Enter Weekly Scores > PGA Tournament Scores"},
    {"s\rl\r", "Enter Weekly Scores > LPGA Tournament Scores"},
    {"S\rS\r", "Enter Weekly Scores > SENIOR Tournament Scores"},
    {"R\r", "Print Weekly Report"},
    {"SS\r", "Tournament Schedule"},
    {"ss\r", "Tournament Schedule"},
    {"RR\r", "Roster of Golfers"},
    {"RRR\r", "Print Weekly Report"},
    {"T\r", "Team Owners"},
    {"L\r", "League Data Base"},
    {"M\r\r", "Misc Reports > Tournament Results"},
    {"M\rRR\r", "Misc Reports > Tournament Results"},
    {"M\rT\rP\r", "Misc Reports > Display Tournaments > PGA Tournaments"},
    {"M\rT\rL\r", "Misc Reports > Display Tournaments > LPGA Tournaments"},
    {"M\rT\rS\r", "Misc Reports > Display Tournaments > SENIOR Tournaments"},
    {"M\rT\rA\r", "Misc Reports > Display Tournaments > ALL Tournaments"},
    {"M\rR\rP\r", "Misc Reports > Display Roster > PGA Roster"},
    {"M\rR\rL\r", "Misc Reports > Display Roster > LPGA Roster"},
    {"m\rr\rs\r", "Misc Reports > Display Roster > SENIOR Roster"},
    {"U\rS\r", "Utilities > Select Printer"},
    {"U\rT\r", "Utilities > Test Printer"},
    {"U\rR\r", "Utilities > Rebuild Directions"},
    {"U\rN\r", "Utilities > New Season"},
};

TEST_F(MainMenuTest, EveryPathRunsItsHandlerAndTheMenuGoesOnUntilQuit) {
    for (const KeyPath& p : kKeyPaths) {
        SCOPED_TRACE(testing::PrintToString(std::string(p.keys)));
        ui::kit_init_memory(keys(std::string(p.keys) + "\x1b\x1b\x1b\x1bQ\r"));
        ran.clear();
        MainMenu m = build();
        EXPECT_EQ(run_main_menu(m, 10), 1);
        EXPECT_EQ(ran, std::vector<std::string>{p.item});
    }
}

// Walks the table: every item has a text and a letter, and an action or
// children but not both; Quit is one item of the top level.
void expect_well_formed(std::span<const MenuEntry> items, int& quits) {
    for (const MenuEntry& e : items) {
        ASSERT_NE(e.text, nullptr);
        SCOPED_TRACE(e.text);
        EXPECT_NE(e.letter, 0);
        EXPECT_NE(e.action == nullptr, e.children.size() == 0);
        quits += e.action == quit_program ? 1 : 0;
        expect_well_formed(e.children, quits);
    }
}

TEST(MainMenuTable, EveryItemHasAnActionOrChildrenAndQuitIsOnTheTopLevel) {
    int quits = 0;
    expect_well_formed(main_menu_items(), quits);
    EXPECT_EQ(quits, 1);
    int top_level_quits = 0;
    for (const MenuEntry& e : main_menu_items()) {
        top_level_quits += e.action == quit_program ? 1 : 0;
    }
    EXPECT_EQ(top_level_quits, 1);
}

// Each item of the table that does something is reached by a path above.
TEST_F(MainMenuTest, EveryItemWithAnActionHasAKeyPath) {
    std::set<std::string> reached;
    for (const KeyPath& p : kKeyPaths) {
        reached.insert(p.item);
    }
    const std::vector<std::string> names = names_with_an_action();
    EXPECT_EQ(reached, std::set<std::string>(names.begin(), names.end()));
    EXPECT_EQ(names.size(), reached.size()) << "two items of one name";
}

TEST_F(MainMenuTest, MenuShowsTheItemTextsOfEachLevel) {
    ui::kit_init_memory(keys("W\rU\rR\r\x1b\x1b"
                             "Q\r"));
    MainMenu m = build();
    ASSERT_EQ(run_main_menu(m, 5), 1);
    ASSERT_EQ(screens.size(), 2u);
    for (const MenuEntry& item : main_menu_items()) {
        EXPECT_NE(screens[0].find(item.text), std::string::npos) << item.text << screens[0];
    }
    for (const MenuEntry& item : top_level_item("Utilities").children) {
        EXPECT_NE(screens[1].find(item.text), std::string::npos) << item.text << screens[1];
    }
    // The top level as the user sees it, in this order.
    const char* top[] = {" Set Current Week",     " Enter Weekly Scores",
                         " Print Weekly Report ", " Tournament Schedule ",
                         " Roster of Golfers",    " Team Owners",
                         " League Data Base",     " Misc Reports",
                         " Utilities     ",       " Quit"};
    std::size_t at = 0;
    for (const char* t : top) {
        std::size_t p = screens[0].find(t, at);
        ASSERT_NE(p, std::string::npos) << t << screens[0];
        at = p;
    }
}

TEST_F(MainMenuTest, EscAtTheTopLevelOnlyRunsTheMenuAgain) {
    ui::kit_init_memory(keys("\x1b\x1bq\r"));
    MainMenu m = build();
    EXPECT_EQ(run_main_menu(m, 2), 0); // two runs, both left with Esc
    EXPECT_EQ(run_main_menu(m, 1), 1); // the third is ended by Quit
    EXPECT_TRUE(ran.empty());
}

TEST_F(MainMenuTest, QuitIsTheOnlyItemThatEndsTheMenu) {
    // Every item with a handler is chosen once; the menu is still running
    // afterwards, and its run ends with Quit only.
    // (Each run starts from the item last highlighted, so the items reached
    // are not those of a fresh menu.)
    std::string typed;
    for (const KeyPath& p : kKeyPaths) {
        typed += std::string(p.keys) + "\x1b\x1b\x1b";
    }
    ui::kit_init_memory(keys(typed + "Q\r"));
    MainMenu m = build();
    EXPECT_EQ(run_main_menu(m, 200), 1);
    EXPECT_EQ(ran.size(), std::size(kKeyPaths));
}

// Built without handlers, each item runs its own action: here Rebuild
// Directions, which waits for one key over the menu.
TEST_F(ShellScreen, WithoutHandlersAnItemRunsItsOwnAction) {
    start_up();
    ui::kit_push_keys(keys("U\rR\rx\x1b\x1bQ\r"));
    std::vector<std::string> seen;
    ui::kit_set_key_probe([&] { seen.push_back(ui::screen_text()); });
    MainMenu m = build_main_menu();
    EXPECT_EQ(run_main_menu(m, 3), 1);
    ui::kit_set_key_probe(nullptr);
    ASSERT_EQ(seen.size(), 9u); // one a key
    EXPECT_EQ(seen[3].find("< Rebuild Directions >"), std::string::npos) << seen[3];
    EXPECT_NE(seen[4].find("< Rebuild Directions >"), std::string::npos) << seen[4];
    EXPECT_EQ(seen[5].find("< Rebuild Directions >"), std::string::npos) << seen[5];
}

// The main menu as it opens, its first item highlighted; each item's letter
// stands out.
const char kMenuTopLevel[] = R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                The Original FAIRQUILL System for 0                           ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                       ╒═══════════════════════╕                              ║
║                       │ Set Current Week      │                              ║
║                       │ Enter Weekly Scores  ►│                              ║
║                       │ Print Weekly Report   │                              ║
║                       │ Tournament Schedule   │                              ║
║                       │ Roster of Golfers     │                              ║
║                       │ Team Owners           │                              ║
║                       │ League Data Base      │                              ║
║                       │ Misc Reports         ►│                              ║
║                       │ Utilities            ►│                              ║
║                       │ Quit                  │                              ║
║                       ╘═══════════════════════╛                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                                                                              ║
║           Keys: Ctrl-Enter (or Ctrl-J, F10) saves  -  Esc cancels            ║
║                           The Current Week is: 00                            ║
╚══════════════════════════════════════════════════════════════════════════════╝)";

// Misc Reports opened: its item stays highlighted under the submenu's first.
const char kMenuMiscReports[] = R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                The Original FAIRQUILL System for 0                           ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                       ╒═══════════════════════╕                              ║
║                       │ Set Current Week      │                              ║
║                       │ Enter Weekly Scores  ►│                              ║
║                       │ Print Weekly Report   │                              ║
║                       │ Tournament Schedule   │                              ║
║                       │ Roster of Golfers     │                              ║
║                       │ Team Owners           │                              ║
║                       │ League Data Base      │╒═══════════════════════╕     ║
║                       │ Misc Reports         ►││ Tournament Results    │     ║
║                       │ Utilities            ►││ Display Tournaments  ►│     ║
║                       │ Quit                  ││ Display Roster       ►│     ║
║                       ╘═══════════════════════╛╘═══════════════════════╛     ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                                                                              ║
║           Keys: Ctrl-Enter (or Ctrl-J, F10) saves  -  Esc cancels            ║
║                           The Current Week is: 00                            ║
╚══════════════════════════════════════════════════════════════════════════════╝)";

// The attributes: the screen (blank), a menu item (n), the highlighted one (h),
// an item's letter (k), the highlighted item's letter (K), the week (s).
const std::map<char, int> kMenuAttrs = {{' ', 1},  {'n', 3},   {'h', 112},
                                        {'k', 14}, {'K', 116}, {'s', 13}};

const char kMenuTopLevelAttrs[] = R"(





                         hhhhhhhhhhhhhKhhhhhhhhh
                         nnnnnnnnnnnnnnknnnnnnnn
                         nnnnnnnnnnnnnnknnnnnnnn
                         nnnnnnnnnnnnknnnnnnnnnn
                         nknnnnnnnnnnnnnnnnnnnnn
                         nknnnnnnnnnnnnnnnnnnnnn
                         nknnnnnnnnnnnnnnnnnnnnn
                         nknnnnnnnnnnnnnnnnnnnnn
                         nknnnnnnnnnnnnnnnnnnnnn
                         nknnnnnnnnnnnnnnnnnnnnn








                            sssssssssssssssssssssss

)";

const char kMenuMiscReportsAttrs[] = R"(





                         nnnnnnnnnnnnnknnnnnnnnn
                         nnnnnnnnnnnnnnknnnnnnnn
                         nnnnnnnnnnnnnnknnnnnnnn
                         nnnnnnnnnnnnknnnnnnnnnn
                         nknnnnnnnnnnnnnnnnnnnnn
                         nknnnnnnnnnnnnnnnnnnnnn
                         nknnnnnnnnnnnnnnnnnnnnn
                         hKhhhhhhhhhhhhhhhhhhhhh  hhhhhhhhhhhhKhhhhhhhhhh
                         nknnnnnnnnnnnnnnnnnnnnn  nnnnnnnnnknnnnnnnnnnnnn
                         nknnnnnnnnnnnnnnnnnnnnn  nnnnnnnnnknnnnnnnnnnnnn








                            sssssssssssssssssssssss

)";

TEST_F(MainMenuTest, TopLevelAndASubmenuAsTheUserSeesThem) {
    ui::kit_init_memory(keys("M\r\x1b\x1bQ\r"));
    int asked = 0;
    ui::kit_set_key_probe([&] {
        ++asked;
        if (asked == 1) {
            expect_screen(kMenuTopLevel);
            expect_screen_attrs(kMenuTopLevelAttrs, kMenuAttrs);
        } else if (asked == 3) {
            expect_screen(kMenuMiscReports);
            expect_screen_attrs(kMenuMiscReportsAttrs, kMenuAttrs);
        }
    });
    MainMenu m = build();
    EXPECT_EQ(run_main_menu(m, 3), 1);
    ui::kit_set_key_probe(nullptr);
    EXPECT_EQ(asked, 6);
}

const char kRebuildDirections[] = R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                The Original FAIRQUILL System for 0                           ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║       ╔═════════════════════< Rebuild Directions >═════════════════════╗     ║
║       ║                                                                ║     ║
║       ║  If you encounter 'ISAM' errors while running FAIRQUILL then   ║     ║
║       ║  Exit this program and from a terminal prompt type:   qvlmend  ║     ║
║       ║  in the league's data folder (the folder of golf.par).         ║     ║
║       ║                                                                ║     ║
║       ╚════════════════════════════════════════════════════════════════╝     ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                                                                              ║
║           Keys: Ctrl-Enter (or Ctrl-J, F10) saves  -  Esc cancels            ║
║                           The Current Week is: 00                            ║
╚══════════════════════════════════════════════════════════════════════════════╝)";

TEST_F(ShellScreen, RebuildDirectionsAsTheUserSeesIt) {
    start_up();
    ui::kit_push_keys({'x'});
    int asked = 0;
    ui::kit_set_key_probe([&] {
        ++asked;
        expect_screen(kRebuildDirections);
    });
    rebuild_directions();
    ui::kit_set_key_probe(nullptr);
    EXPECT_EQ(asked, 1);
}

TEST_F(ShellScreen, RebuildDirectionsShowsItsLinesAndLeavesOnAnyKey) {
    start_up();
    int win = open_rebuild_directions();
    EXPECT_EQ(win_current(), win);
    EXPECT_NE(ui::screen_line(4).find("< Rebuild Directions >"), std::string::npos)
        << ui::screen_text();
    expect_text_at(6, 11, 1, "If you encounter 'ISAM' errors while running FAIRQUILL then");
    expect_text_at(7, 11, 1, "Exit this program and from a terminal prompt type:   qvlmend");
    expect_text_at(8, 11, 1, "in the league's data folder (the folder of golf.par).");
    EXPECT_EQ(ui::screen_char(4, 8), 0xC9);
    EXPECT_EQ(ui::screen_char(10, 73), 0xBC);
    close_rebuild_directions(win);
    EXPECT_EQ(ui::screen_line(6).find("If you encounter"), std::string::npos);

    // The whole screen waits for one key, whatever it is.
    ui::kit_push_keys({'x', 'y'});
    rebuild_directions();
    EXPECT_EQ(win_current(), status_window);
    EXPECT_EQ(ui::screen_line(7).find("qvlmend"), std::string::npos);
    EXPECT_EQ(key_read(), 'y');
    expect_text_at(23, 28, 13, "The Current Week is: 00");
}

} // namespace
