// Menus: highlight movement by arrows and letters, Enter, submenus, Esc.
#include "tests/ui/ui_test_support.h"

#include <string>
#include <vector>

namespace {

// The top level of the program's main menu, with the Enter Weekly Scores
// submenu; every item but Quit keeps the menu running.
struct MainMenu {
    int menu = 0;
    int set_week = 0, scores = 0, pga = 0, lpga = 0, senior = 0, report = 0, schedule = 0,
        roster = 0, owners = 0, league = 0, misc = 0, utilities = 0, quit = 0;
    std::vector<std::string> ran;

    MainMenu() {
        menu = menu_create(2);
        menu_set_position(menu, 5, 25);
        menu_set_border(menu, kMenuBox);
        auto h = [this](const char* name) { return [this, name] { ran.push_back(name); }; };
        set_week = menu_add_item(" Set Current Week", 0, 'W', 0, 0, menu, h("week"));
        scores = menu_add_item(" Enter Weekly Scores", 0, 'S', 0, 0, menu, nullptr);
        pga = menu_add_item(" PGA  Tournament Scores", 0, 'P', 0, scores, menu, h("pga"));
        lpga = menu_add_item(" LPGA Tournament Scores", 0, 'L', 0, scores, menu, h("lpga"));
        senior = menu_add_item(" SENIOR Tournament Scores ", 0, 'S', 0, scores, menu, h("senior"));
        report = menu_add_item(" Print Weekly Report ", 0, 'R', 0, 0, menu, h("report"));
        schedule = menu_add_item(" Tournament Schedule ", 0, 'S', 0, 0, menu, h("schedule"));
        roster = menu_add_item(" Roster of Golfers", 0, 'R', 0, 0, menu, h("roster"));
        owners = menu_add_item(" Team Owners", 0, 'T', 0, 0, menu, h("owners"));
        league = menu_add_item(" League Data Base", 0, 'L', 0, 0, menu, h("league"));
        misc = menu_add_item(" Misc Reports", 0, 'M', 0, 0, menu, nullptr);
        utilities = menu_add_item(" Utilities     ", 0, 'U', 0, 0, menu, nullptr);
        quit = menu_add_item(" Quit", 0, 'Q', 0, 0, menu, nullptr);
        for (int id : {set_week, scores, pga, lpga, senior, report, schedule, roster, owners,
                       league, misc, utilities})
            menu_item_option(id, 0);
    }
};

// The row of the highlight bar on the screen, found by its attribute at the
// left edge of the top-level box (inside column 25).
int bar_row(int col = 25) {
    int found = -1;
    for (int r = 0; r < kScreenRows; ++r)
        if (ui::screen_attr(r, col) == 0x70)
            found = r;
    return found;
}

using MenuTest = KitTest;

} // namespace

TEST_F(MenuTest, DrawsTheTopLevelAndASubmenuBesideIt) {
    MainMenu m;
    std::vector<std::string> top, sub;
    int look_bar = -1;
    // The Look items' handlers look at the screen while the menu is up.
    int look = menu_add_item(" Look", 0, 'K', 0, 0, m.menu, [&] {
        for (int r = 4; r <= 17; ++r)
            top.push_back(cells(r, 24, 25));
    });
    int look_sub = menu_add_item(" Look at the submenu", 0, 'X', 0, m.scores, m.menu, [&] {
        for (int r = 5; r <= 10; ++r)
            sub.push_back(cells(r, 49, 28));
        look_bar = bar_row(50);
    });
    menu_item_option(look, 0);
    menu_item_option(look_sub, 0);
    ui::kit_push_keys(
        {'K', kKeyEnter, kKeyHome, kKeyDown, kKeyEnter, 'x', kKeyEnter, kKeyEsc, kKeyEsc});
    EXPECT_EQ(menu_run(m.menu, 0), 0);
    const std::vector<std::string> want_top = {
        "╒═══════════════════════╕", "│ Set Current Week      │", "│ Enter Weekly Scores  ►│",
        "│ Print Weekly Report   │", "│ Tournament Schedule   │", "│ Roster of Golfers     │",
        "│ Team Owners           │", "│ League Data Base      │", "│ Misc Reports          │",
        "│ Utilities             │", "│ Quit                  │", "│ Look                  │",
        "╘═══════════════════════╛", "                         ",
    };
    EXPECT_EQ(top, want_top);
    const std::vector<std::string> want_sub = {
        "╒══════════════════════════╕", "│ PGA  Tournament Scores   │",
        "│ LPGA Tournament Scores   │", "│ SENIOR Tournament Scores │",
        "│ Look at the submenu      │", "╘══════════════════════════╛",
    };
    EXPECT_EQ(sub, want_sub);
    EXPECT_EQ(look_bar, 9); // the bar stands on the item whose handler runs
    // Once menu_run has returned, its boxes are gone.
    EXPECT_EQ(ui::screen_text(), blank_screen());
}

// A letter moves to the next item after the highlighted one that bears it,
// in either case, wrapping: the two S items and the two R items alternate.
// Each case starts from Home, presses the letters and then Enter; Enter on
// " Enter Weekly Scores" opens its submenu, where a second Enter runs the
// PGA item.
TEST_F(MenuTest, LettersMoveToTheNextItemBearingThem) {
    struct Case {
        std::vector<int> letters;
        std::string ran;
    };
    const std::vector<Case> cases = {
        {{'S'}, "pga"},           // Enter Weekly Scores
        {{'S', 's'}, "schedule"}, // then Tournament Schedule
        {{'s', 's', 'S'}, "pga"}, // and round again
        {{'R'}, "report"},
        {{'r', 'R'}, "roster"},
        {{'R', 'r', 'R'}, "report"},
        {{'S', 'R'}, "report"}, // the next R after Enter Weekly Scores
        {{'s', 's', 'r'}, "roster"},
        {{'w'}, "week"}, // the highlighted item itself bears W
        {{'x'}, "week"}, // no item bears X: the highlight stays
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<int> keys = {kKeyHome};
        keys.insert(keys.end(), cases[i].letters.begin(), cases[i].letters.end());
        keys.push_back(kKeyEnter);
        if (cases[i].ran == "pga")
            keys.push_back(kKeyEnter);
        ui::kit_init_memory(keys);
        MainMenu m;
        EXPECT_EQ(menu_run(m.menu, 0), 0); // the script ends: Esc until it returns
        EXPECT_EQ(m.ran, std::vector<std::string>{cases[i].ran}) << "case " << i;
        ui::kit_reset();
    }
}

TEST_F(MenuTest, ArrowsWrapAndHomeEndJump) {
    struct Case {
        std::vector<int> keys;
        std::string ran; // "quit" when menu_run returned the Quit item
    };
    const std::vector<Case> cases = {
        {{kKeyHome, kKeyUp}, "quit"},  // Up from the first item wraps to the last
        {{kKeyEnd, kKeyDown}, "week"}, // Down from the last wraps to the first
        {{kKeyEnd}, "quit"},
        {{kKeyEnd, kKeyHome}, "week"},
        {{kKeyHome, kKeyDown, kKeyDown}, "report"},
        {{kKeyEnd, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp}, "roster"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<int> keys = cases[i].keys;
        keys.push_back(kKeyEnter);
        ui::kit_init_memory(keys);
        MainMenu m;
        int got = menu_run(m.menu, 0);
        if (cases[i].ran == "quit") {
            EXPECT_EQ(got, m.quit) << "case " << i;
            EXPECT_TRUE(m.ran.empty());
        } else {
            EXPECT_EQ(got, 0) << "case " << i;
            EXPECT_EQ(m.ran, std::vector<std::string>{cases[i].ran}) << "case " << i;
        }
        ui::kit_reset();
    }
}

// Enter runs the handler and the menu goes on, in the submenu it was in;
// Esc closes the submenu, and Esc at the top level makes menu_run return 0.
TEST_F(MenuTest, EnterRunsHandlersAndEscBacksOut) {
    MainMenu m;
    ui::kit_push_keys(
        {'S', kKeyEnter, 's', kKeyEnter, kKeyUp, kKeyEnter, kKeyEsc, 'W', kKeyEnter, kKeyEsc});
    EXPECT_EQ(menu_run(m.menu, 0), 0);
    EXPECT_EQ(m.ran, (std::vector<std::string>{"senior", "lpga", "week"}));
    EXPECT_FALSE(key_ready()); // every key was used

    // The highlight of the top level is kept for the next run.
    ui::kit_push_keys({kKeyEnter, kKeyEsc});
    m.ran.clear();
    EXPECT_EQ(menu_run(m.menu, 0), 0);
    EXPECT_EQ(m.ran, std::vector<std::string>{"week"});

    // An item whose option is set ends the menu with itself, after its handler.
    int extra = menu_add_item(" Extra", 0, 'E', 0, 0, m.menu, [&] { m.ran.push_back("extra"); });
    ui::kit_push_keys({kKeyEnd, kKeyEnter});
    EXPECT_EQ(menu_run(m.menu, 0), extra);
    EXPECT_EQ(m.ran, (std::vector<std::string>{"week", "extra"}));
    // Quit, with no handler and its option set.
    ui::kit_push_keys({'q', kKeyEnter});
    EXPECT_EQ(menu_run(m.menu, 0), m.quit);
}

// A handler opens its own window over the menu, raises the main window and
// destroys its window; the menu is drawn again on top when it returns.
TEST_F(MenuTest, MenuIsRedrawnAfterAHandler) {
    int main_win = win_create(15, 78, 1, true);
    win_move(main_win, 4, 1);
    win_set_border(main_win, 1, kWindowBox);
    win_show(main_win, true, false);
    MainMenu m;
    std::string during, after;
    int cover = menu_add_item(" Cover", 0, 'C', 0, 0, m.menu, [&] {
        int w = win_create(10, 60, 1, true);
        win_move(w, 5, 9);
        win_set_border(w, 1, kWindowBox);
        win_show(w, true, true);
        win_puts(w, 1, 2, 1, "covering the menu");
        during = cells(6, 24, 25);
        win_destroy(w, main_win);
        win_show(main_win, true, true);
    });
    int look = menu_add_item(" Look", 0, 'K', 0, 0, m.menu, [&] { after = cells(6, 24, 25); });
    menu_item_option(cover, 0);
    menu_item_option(look, 0);
    ui::kit_push_keys({'C', kKeyEnter, 'K', kKeyEnter, kKeyEsc});
    menu_run(m.menu, 0);
    EXPECT_EQ(during, "menu                     "); // "covering the menu" from column 11
    EXPECT_EQ(after, "│ Enter Weekly Scores  ►│");
    EXPECT_EQ(win_current(), main_win); // the menu leaves the current window alone
}

TEST_F(MenuTest, BadHandlesFail) {
    EXPECT_LT(menu_run(77, 0), 0);
    EXPECT_LT(menu_item_option(999, 0), 0);
    int menu = menu_create(2);
    EXPECT_LT(menu_add_item(" x", 0, 'X', 0, 999, menu, nullptr), 0); // no such parent
    EXPECT_EQ(menu_destroy(menu), 0);
    EXPECT_LT(menu_destroy(menu), 0);
}

// Where the screen is too narrow for a submenu beside its parent, it opens
// below the item, which stays in sight.
TEST_F(MenuTest, ThirdLevelOpensBelowItsItem) {
    MainMenu m;
    menu_add_item(" Tournament Results", 0, 'R', 0, m.misc, m.menu, [] {});
    int display = menu_add_item(" Display Tournaments ", 0, 'T', 0, m.misc, m.menu, nullptr);
    std::vector<std::string> seen;
    int pga = menu_add_item(" PGA    Tournaments ", 0, 'P', 0, display, m.menu, [&] {
        for (int r = 11; r <= 19; ++r)
            seen.push_back(cells(r, 49, 31));
    });
    menu_add_item(" ALL    Tournaments ", 0, 'A', 0, display, m.menu, [] {});
    menu_item_option(pga, 0);
    ui::kit_push_keys({'M', kKeyEnter, 'T', kKeyEnter, kKeyEnter, kKeyEsc, kKeyEsc, kKeyEsc});
    EXPECT_EQ(menu_run(m.menu, 0), 0);
    const std::vector<std::string> want = {
        "╒═══════════════════════╕      ", "│ Tournament Results    │      ",
        "│ Display Tournaments  ►│      ", "╘═╒════════════════════╕╛      ",
        "  │ PGA    Tournaments │       ", "  │ ALL    Tournaments │       ",
        "  ╘════════════════════╛       ", "                               ",
        "                               ",
    };
    EXPECT_EQ(seen, want);
}

namespace {
std::vector<std::string> printers(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back("Printer " + std::to_string(i));
    return v;
}
} // namespace

// The list scrolls to keep the highlight in sight; Enter gives its index.
TEST_F(MenuTest, PickListScrollsAndChooses) {
    auto lines = printers(15);
    lines[12] = "Epson LQ";
    // Down 11 times from the top: line 11, with lines 2 to 11 showing.
    std::vector<int> keys(11, kKeyDown);
    keys.push_back(kKeyEnter);
    ui::kit_push_keys(keys);
    EXPECT_EQ(pick_list(5, 22, 10, 9, 9, 10, "<Select Printer>", kWindowBox, lines), 11);
    EXPECT_EQ(ui::screen_text(), blank_screen()); // the list's window is gone

    struct Case {
        std::vector<int> keys;
        int chosen;
    };
    const std::vector<Case> cases = {
        {{kKeyEnter}, 0},
        {{kKeyEnd, kKeyEnter}, 14},
        {{kKeyEnd, kKeyHome, kKeyEnter}, 0},
        {{kKeyPgDn, kKeyEnter}, 10},
        {{kKeyPgDn, kKeyPgDn, kKeyEnter}, 14},
        {{kKeyEnd, kKeyPgUp, kKeyEnter}, 4},
        {{kKeyUp, kKeyEnter}, 0}, // no wrapping in a list
        {{'e', kKeyEnter}, 12},   // a letter goes to the next line starting with it
        {{kKeyDown, kKeyEsc}, -1},
        {{kKeyEsc}, -1},
    };
    for (const Case& c : cases) {
        ui::kit_push_keys(c.keys);
        EXPECT_EQ(pick_list(5, 22, 10, 9, 9, 10, "<Select Printer>", kWindowBox, lines), c.chosen)
            << "case " << &c - cases.data();
    }
}

TEST_F(MenuTest, PickListDrawsTitleColoursAndScrolledLines) {
    auto lines = printers(15);
    std::vector<std::string> rows;
    int bar = -1, other = -1, border = -1, title = -1;
    int reads = 0;
    // Look at the screen when the list waits for its 13th key, after 12 Downs.
    ui::kit_set_key_probe([&] {
        if (++reads != 13)
            return;
        for (int r = 4; r <= 15; ++r)
            rows.push_back(cells(r, 21, 20));
        bar = ui::screen_attr(14, 22);
        other = ui::screen_attr(13, 22);
        border = ui::screen_attr(4, 21);
        title = ui::screen_attr(4, 23);
    });
    ui::kit_push_keys(std::vector<int>(12, kKeyDown));
    EXPECT_EQ(pick_list(5, 22, 10, 9, 9, 10, "<Select Printer>", kWindowBox, lines), -1);
    ui::kit_set_key_probe(nullptr);
    const std::vector<std::string> want = {
        "╔═<Select Printer>═╗", // the list is as wide as its title needs
        "║Printer 3         ║", "║Printer 4         ║", "║Printer 5         ║",
        "║Printer 6         ║", "║Printer 7         ║", "║Printer 8         ║",
        "║Printer 9         ║", "║Printer 10        ║", "║Printer 11        ║",
        "║Printer 12        ║", "╚══════════════════╝",
    };
    EXPECT_EQ(rows, want);
    EXPECT_EQ(other, 9);
    EXPECT_EQ(bar, 0x1F);
    EXPECT_EQ(border, 9);
    EXPECT_EQ(title, 10);
}
