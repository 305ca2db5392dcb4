// Set Week end to end in tmux, on a data set made with fairquill-data.
#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::Pane;

// Week 15 of 1991 ends on 15 April (day 105) and takes tournaments ending
// from day 98 on: the Masters (PGA, day 104) and the LPGA event (day 100);
// the SENIOR tour's last one ended on day 69. The first tournament by tour
// and date is of 1991, which makes the season year.
const char kTournaments[] =
    "tour,start_year,start_month,start_day,end_year,end_month,end_day,rounds,"
    "par1,par2,par3,par4,par5,tournament_type,name,location\n"
    "1,91,1,3,91,1,6,4,72,72,72,72,0,1,Early Open,Palm Springs\n"
    "1,91,4,11,91,4,14,4,72,72,72,72,0,2,Masters,Augusta\n"
    "2,91,4,7,91,4,10,4,72,72,72,72,0,2,Desert Classic,Rancho Mirage\n"
    "3,91,3,7,91,3,10,3,72,72,72,0,0,1,Senior Classic,Tampa\n";

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class E2eSetWeek : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!e2e::tmux_available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }

    void make_data_set(Pane& pane) {
        std::ofstream(pane.dir() + "/tournaments.csv") << kTournaments;
        const std::string cd = "cd " + e2e::quote(pane.dir()) + " && ";
        ASSERT_EQ(e2e::run(cd + e2e::quote(e2e::kFairquillData) + " init >/dev/null 2>&1"), 0);
        ASSERT_EQ(e2e::run(cd + e2e::quote(e2e::kFairquillData) +
                           " import tournaments tournaments.csv >/dev/null 2>&1"),
                  0);
    }

    int check_data_set(Pane& pane, std::string* out) {
        return e2e::run("cd " + e2e::quote(pane.dir()) + " && " + e2e::quote(e2e::kFairquillData) +
                            " check 2>&1",
                        out);
    }

    void open_set_week(Pane& pane) {
        pane.start_fairquill();
        ASSERT_TRUE(pane.wait_text("The Current Week is: 00")) << pane.capture();
        pane.wait_quiet();
        pane.keys("w Enter");
        ASSERT_TRUE(pane.wait_text("Enter new week number or <ESC>")) << pane.capture();
        pane.wait_quiet();
    }

    // Types a week number into the prompt and presses Enter.
    std::string enter_week(Pane& pane, const std::string& digits) {
        pane.keys("BSpace BSpace");
        pane.text(digits);
        pane.keys("Enter");
        return pane.wait_quiet();
    }
};

TEST_F(E2eSetWeek, ShowsTheWeeksTournamentsAsksAgainOutsideTheSeasonAndSavesOnEsc) {
    Pane pane;
    make_data_set(pane);
    open_set_week(pane);

    std::string s = enter_week(pane, "15");
    ASSERT_NE(s.find("The current week is now set to 15"), std::string::npos) << s;
    EXPECT_NE(s.find("ending 91/04/15"), std::string::npos) << s;
    EXPECT_NE(s.find("PGA                   LPGA                  SENIOR"), std::string::npos) << s;
    // Row 7 of the window (screen row 12): each tour's dates or <NONE>.
    const std::string dates = e2e::row_of(s, 12);
    EXPECT_NE(dates.find("91/04/11  91/04/14"), std::string::npos) << s;
    EXPECT_NE(dates.find("91/04/07  91/04/10"), std::string::npos) << s;
    EXPECT_NE(dates.find("<NONE>"), std::string::npos) << s;
    EXPECT_NE(e2e::row_of(s, 13).find("Masters"), std::string::npos) << s;
    EXPECT_NE(e2e::row_of(s, 13).find("Desert Classic"), std::string::npos) << s;
    EXPECT_NE(e2e::row_of(s, 14).find("Augusta"), std::string::npos) << s;

    // 52 is refused: the prompt comes again and week 15 stays.
    s = enter_week(pane, "52");
    EXPECT_NE(s.find("The current week is now set to 15"), std::string::npos) << s;
    EXPECT_NE(s.find("Enter new week number or <ESC>"), std::string::npos) << s;
    // A minus sign cannot make a negative week.
    s = enter_week(pane, "-1");
    EXPECT_EQ(s.find("set to -"), std::string::npos) << s;
    EXPECT_NE(s.find("Enter new week number or <ESC>"), std::string::npos) << s;
    s = enter_week(pane, "15");
    ASSERT_NE(s.find("The current week is now set to 15"), std::string::npos) << s;

    pane.keys("Escape");
    bool closed = false;
    s = pane.wait_for(
        [](const std::string& c) { return c.find("< Set Week >") == std::string::npos; }, &closed);
    ASSERT_TRUE(closed) << s;
    s = pane.wait_quiet();
    EXPECT_NE(e2e::row_of(s, 23).find("The Current Week is: 15"), std::string::npos) << s;
    EXPECT_EQ(file_bytes(pane.dir() + "/curwk.dat"), std::string("\x0F\x00\xC7\x07", 4));

    pane.keys("q Enter");
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
    // The banner of the next start shows the year Set Week found.
    pane.start_fairquill();
    EXPECT_TRUE(pane.wait_text("The Original FAIRQUILL System for 1991")) << pane.capture();
    EXPECT_TRUE(pane.wait_text("The Current Week is: 15")) << pane.capture();
    pane.wait_quiet();
    pane.keys("q Enter");
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
}

TEST_F(E2eSetWeek, SigtermDuringSetWeekRestoresTheTerminalAndLeavesTheDataSetSound) {
    Pane pane;
    make_data_set(pane);
    open_set_week(pane);
    int pid = pane.fairquill_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_GE(pane.wait_exit(), 0) << pane.capture();
    EXPECT_FALSE(pane.alternate_screen());
    std::string out;
    EXPECT_EQ(check_data_set(pane, &out), 0) << out;
}

} // namespace
