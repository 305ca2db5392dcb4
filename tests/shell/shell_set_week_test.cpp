// Set Week on the in-memory screen, on a small data set of the program's
// own layout.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "league/dataset.h"
#include "league/records.h"
#include "db/store.h"
#include "season/week.h"
#include "shell/set_week.h"
#include "shell/startup.h"
#include "tests/shell/shell_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace {

using shell_test::keys;
using shell_test::ScratchDir;

league::TournamentRecord tournament(int tour, int start_month, int start_day, int end_year,
                                int end_month, int end_day, const char* name,
                                const char* location) {
    league::TournamentRecord t;
    t.tour = static_cast<std::int16_t>(tour);
    t.start_year = static_cast<std::int16_t>(end_year);
    t.start_month = static_cast<std::int16_t>(start_month);
    t.start_day = static_cast<std::int16_t>(start_day);
    t.end_year = static_cast<std::int16_t>(end_year);
    t.end_month = static_cast<std::int16_t>(end_month);
    t.end_day = static_cast<std::int16_t>(end_day);
    t.rounds = 4;
    for (int i = 0; i < 4; ++i) {
        t.par[i] = 72;
    }
    t.tournament_type = 1;
    std::strncpy(t.name, name, sizeof t.name - 1);
    std::strncpy(t.location, location, sizeof t.location - 1);
    return t;
}

// The window's inside starts at row 5, column 7 of the screen.
std::string window_text(int row, int col, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c) {
        s += static_cast<char>(ui::screen_char(5 + row, 7 + c));
    }
    return s;
}

std::string status_week() {
    std::string s;
    for (int c = 49; c < 51; ++c) {
        s += static_cast<char>(ui::screen_char(23, c));
    }
    return s;
}

class SetWeek : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<ScratchDir>();
        ui::kit_init_memory();
    }
    void TearDown() override {
        if (store_is_open()) {
            store_close();
        }
        ui::kit_reset();
        dir_.reset();
    }

    void make_data_set(const std::vector<league::TournamentRecord>& ts) {
        ASSERT_EQ(league::create_program_data_set(), 0);
        ASSERT_EQ(store_open("golf.par"), 0);
        for (const auto& t : ts) {
            ASSERT_EQ(league::add_record(league::kTournamentFile, t), 0) << t.name;
        }
        ASSERT_EQ(store_close(), 0);
    }

    // Week 15 of 1991 ends on 15 April, day 105, and takes tournaments that
    // end from day 98 on.
    void make_season_1991() {
        make_data_set({
            tournament(1, 1, 3, 91, 1, 6, "Early Open", "Palm Springs"),       // day 6
            tournament(1, 4, 11, 91, 4, 14, "Masters", "Augusta"),             // day 104
            tournament(2, 4, 7, 91, 4, 10, "Desert Classic", "Rancho Mirage"), // day 100
            tournament(3, 3, 7, 91, 3, 10, "Senior Classic", "Tampa"),         // day 69
        });
    }

  private:
    std::unique_ptr<ScratchDir> dir_;
};

TEST_F(SetWeek, ShowsTheTournamentsOfTwoToursAndNoneForTheThird) {
    make_season_1991();
    start_up();
    ASSERT_EQ(store_open("golf.par"), 0);
    int win = open_set_week_window();
    EXPECT_NE(ui::screen_line(4).find("< Set Week >"), std::string::npos) << ui::screen_text();
    EXPECT_EQ(ui::screen_char(4, 6), 0xC9);
    EXPECT_EQ(ui::screen_char(16, 73), 0xBC);

    show_set_week(win, 15);
    EXPECT_EQ(CurrentWeek, 15);
    EXPECT_EQ(season_year, 1991);
    EXPECT_EQ(window_text(1, 2, 33), "The current week is now set to 15");
    EXPECT_EQ(window_text(1, 36, 15), "ending 91/04/15");
    EXPECT_EQ(window_text(5, 2, 50), "PGA                   LPGA                  SENIOR");
    EXPECT_EQ(window_text(6, 2, 50), "---                   ----                  ------");
    EXPECT_EQ(window_text(7, 2, 21), "91/04/11  91/04/14   ");
    EXPECT_EQ(window_text(8, 2, 21), "Masters              ");
    EXPECT_EQ(window_text(9, 2, 21), "Augusta              ");
    EXPECT_EQ(window_text(7, 24, 21), "91/04/07  91/04/10   ");
    EXPECT_EQ(window_text(8, 24, 21), "Desert Classic       ");
    EXPECT_EQ(window_text(9, 24, 21), "Rancho Mirage        ");
    // The SENIOR column's last blank falls outside the 66 columns.
    EXPECT_EQ(window_text(7, 46, 20), "<NONE>              ");
    EXPECT_EQ(window_text(8, 46, 20), std::string(20, ' '));
    EXPECT_EQ(ui::screen_char(5 + 7, 7 + 66), 0xBA); // the border stays
    EXPECT_EQ(ui::screen_attr(5 + 7, 7 + 46), 1);

    // Week 1 (day 7): the Early Open ended on day 6. The columns are blanked
    // before each week, so nothing of week 15 is left.
    show_set_week(win, 1);
    EXPECT_EQ(window_text(1, 2, 33), "The current week is now set to 01");
    EXPECT_EQ(window_text(1, 36, 15), "ending 91/01/07");
    EXPECT_EQ(window_text(8, 2, 21), "Early Open           ");
    EXPECT_EQ(window_text(7, 24, 21), "<NONE>               ");
    EXPECT_EQ(window_text(8, 24, 21), std::string(21, ' '));
    EXPECT_EQ(window_text(9, 24, 21), std::string(21, ' '));

    // Week 2 ends on day 14 and takes day 7 on: day 6 is too early.
    show_set_week(win, 2);
    EXPECT_EQ(window_text(7, 2, 21), "<NONE>               ");
}

// The dialog after week 15 was entered: the week's tournaments, and the
// prompt asking again with the week in its field (f); the status window's
// week (s) is written only when the dialog ends.
const char kSetWeek15[] = R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                The Original FAIRQUILL System for 0                           ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║     ╔═══════════════════════════< Set Week >═══════════════════════════╗     ║
║     ║                                                                  ║     ║
║     ║  The current week is now set to 15 ending 91/04/15               ║     ║
║     ║                                                                  ║     ║
║     ║  Enter new week number or <ESC> 15                               ║     ║
║     ║                                                                  ║     ║
║     ║  PGA                   LPGA                  SENIOR              ║     ║
║     ║  ---                   ----                  ------              ║     ║
║     ║  91/04/11  91/04/14    91/04/07  91/04/10    <NONE>              ║     ║
║     ║  Masters               Desert Classic                            ║     ║
║     ║  Augusta               Rancho Mirage                             ║     ║
║     ║                                                                  ║     ║
║     ╚══════════════════════════════════════════════════════════════════╝     ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                                                                              ║
║           Keys: Ctrl-Enter (or Ctrl-J, F10) saves  -  Esc cancels            ║
║                           The Current Week is: 00                            ║
╚══════════════════════════════════════════════════════════════════════════════╝)";

const char kSetWeek15Attrs[] = R"(








                                        ff














                            sssssssssssssssssssssss

)";

TEST_F(SetWeek, DialogAsTheUserSeesIt) {
    make_season_1991();
    start_up();
    int asked = 0;
    ui::kit_set_key_probe([&] {
        if (++asked == 4) {
            expect_screen(kSetWeek15);
            expect_screen_attrs(kSetWeek15Attrs, {{' ', 1}, {'f', 31}, {'s', 13}});
        }
    });
    ui::kit_push_keys(keys("15\r\x1b"));
    set_week();
    ui::kit_set_key_probe(nullptr);
    EXPECT_EQ(asked, 4);
}

// Each tour is searched in the year of the tournament last read into the
// buffer, not in the season year: after the LPGA search lands on a PGA
// tournament of 1991, the SENIOR tour is searched in 1991 too.
TEST_F(SetWeek, EachTourIsSearchedInTheYearTheBufferHolds) {
    make_data_set({
        tournament(1, 5, 28, 90, 6, 1, "PGA Ninety", "A"),
        tournament(1, 5, 28, 91, 6, 1, "PGA Ninety One", "B"),
        tournament(3, 1, 8, 91, 1, 10, "Senior Ninety One", "C"),
    });
    start_up();
    ASSERT_EQ(store_open("golf.par"), 0);
    int win = open_set_week_window();
    show_set_week(win, 2); // day 14 of 1990, tournaments from day 7 on
    EXPECT_EQ(season_year, 1990);
    EXPECT_EQ(window_text(1, 36, 15), "ending 90/01/14");
    EXPECT_EQ(window_text(7, 2, 21), "<NONE>               ");
    EXPECT_EQ(window_text(7, 24, 21), "<NONE>               ");
    EXPECT_EQ(window_text(8, 46, 20), "Senior Ninety One   ");
}

TEST_F(SetWeek, WithoutTournamentsTheWeekCanStillBeSetAndTheYearStays) {
    make_data_set({});
    start_up();
    season_year = 1995;
    ui::kit_push_keys(keys("07\r\x1b"));
    set_week();
    EXPECT_EQ(CurrentWeek, 7);
    EXPECT_EQ(season_year, 1995);
    EXPECT_EQ(shell_test::read_file("curwk.dat"), std::string("\x07\x00\xCB\x07", 4));

    // No data set at all: the same.
    std::remove("golf.par");
    ui::kit_push_keys(keys("9\r\x1b"));
    set_week();
    EXPECT_EQ(CurrentWeek, 9);
    EXPECT_FALSE(store_is_open());
    EXPECT_EQ(shell_test::read_file("curwk.dat"), std::string("\x09\x00\xCB\x07", 4));
}

struct DialogCase {
    const char* name;
    const char* keys; // typed at the prompt; Esc ('\x1b') leaves
    int week;         // CurrentWeek afterwards and in curwk.dat
};

const DialogCase kDialogCases[] = {
    {"enter_then_esc", "15\r\x1b", 15},
    {"week_51", "51\r\x1b", 51},
    {"week_0", "15\r0\r\x1b", 0},
    {"52_asks_again", "15\r52\r\x1b", 15},
    {"99_asks_again", "15\r99\r\x1b", 15},
    // A negative week is typed and asked again.
    {"minus_asks_again", "15\r-1\r\x1b", 15},
    {"esc_keeps_last_applied", "15\r7\x1b", 15},
    {"esc_at_once", "\x1b", 3},
    {"several_weeks", "10\r11\r12\r\x1b", 12},
};

class SetWeekDialog : public SetWeek, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(SetWeekDialog, AppliesTheWeekAndWritesItOnEsc) {
    make_season_1991();
    shell_test::write_file("curwk.dat", std::string("\x03\x00\xC6\x07", 4)); // week 3 of 1990
    start_up();
    ui::kit_push_keys(keys(std::string(GetParam().keys) + "Z"));
    set_week();
    EXPECT_EQ(key_read(), 'Z'); // the dialog ended at its Esc
    EXPECT_EQ(CurrentWeek, GetParam().week);
    EXPECT_EQ(season_year, 1991);
    std::string expected = {static_cast<char>(GetParam().week), 0, '\xC7', '\x07'};
    EXPECT_EQ(shell_test::read_file("curwk.dat"), expected);
    EXPECT_FALSE(store_is_open());
    EXPECT_EQ(win_current(), status_window);
    char week[3];
    std::snprintf(week, sizeof week, "%02d", GetParam().week);
    EXPECT_EQ(status_week(), week);
    EXPECT_EQ(ui::screen_attr(23, 49), 13);
    EXPECT_EQ(ui::screen_line(4).find("< Set Week >"), std::string::npos);
    // The banner keeps the year that start-up read.
    EXPECT_NE(ui::screen_line(1).find("System for 1990"), std::string::npos);
}

// Enter again at the prompt keeps the week: the prompt offers the week applied.
TEST_F(SetWeek, EnterAgainChangesNothing) {
    make_season_1991();
    start_up();
    ui::kit_push_keys(keys("15\r\r\r\x1b"));
    set_week();
    EXPECT_EQ(CurrentWeek, 15);
}

// curwk.dat cannot be written (here a folder stands in its place): the week
// holds for this run, and the user is told it is not saved.
TEST_F(SetWeek, AWeekThatCannotBeSavedIsToldAndStillApplied) {
    make_season_1991();
    start_up();
    ASSERT_TRUE(std::filesystem::create_directory("curwk.dat"));
    bool told = false;
    ui::kit_set_key_probe([&] {
        if (ui::screen_text().find("The week could not be saved in curwk.dat") != std::string::npos)
            told = true;
    });
    ui::kit_push_keys(keys("15\r\x1b" "xZ"));
    set_week();
    ui::kit_set_key_probe(nullptr);
    EXPECT_TRUE(told);
    EXPECT_EQ(key_read(), 'Z'); // the notice took its key
    EXPECT_EQ(CurrentWeek, 15);
    EXPECT_EQ(status_week(), "15");
    EXPECT_TRUE(std::filesystem::is_directory("curwk.dat"));
    EXPECT_FALSE(std::filesystem::exists("curwk.dat.new"));
    EXPECT_EQ(win_current(), status_window);
}

INSTANTIATE_TEST_SUITE_P(Keys, SetWeekDialog, ::testing::ValuesIn(kDialogCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
