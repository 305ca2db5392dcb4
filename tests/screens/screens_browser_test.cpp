// The record browser's state machine over a table of screens: the empty
// state, Add and its Esc, Delete of the last record, Next at the end and
// Prev, Key and Next in the new order, and a store that cannot be opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "league/records.h"
#include "screens/browser.h"
#include "screens/golfer_roster.h"
#include "screens/tournament.h"
#include "screens/weekly_scores.h"
#include "season/week.h"
#include "tests/screens/screens_support.h"

namespace {

using namespace screens_test;

// The golfer roster with Delete as well: the browser's Delete, as the team
// owner and league screens use it.
void deleting_screen() {
    screens::BrowserScreen s = screens::golfer_roster_table();
    s.commands += "D";
    s.showing_commands += "D";
    s.prompt = "(A)dd (D)el (E)dit (F)ind (K)ey (N)ext (P)rev (Q)uit";
    screens::golfer_working().tour = -1;
    screens::run_browser(s);
}

struct ScreenCase {
    const char* name;
    std::function<void()> run;
    std::string empty_prompt;
    std::string inert_when_empty; // commands that do nothing while empty
    std::string bell_keys;        // keys that are no command of the screen
    bool has_add;
};

const std::vector<ScreenCase>& screen_cases() {
    static const std::vector<ScreenCase> cases = {
        {"tournament", tournament_screen, "(Q)uit", "FKNP", "XAED", false},
        {"roster", golfer_roster_screen, "(A)dd  (Q)uit", "EFKNP", "XD", true},
        {"deleting", deleting_screen, "(A)dd  (Q)uit", "DEFKNP", "X", true},
    };
    return cases;
}

class BrowserStates : public ::testing::TestWithParam<ScreenCase> {
  protected:
    void SetUp() override {
        tournament_priority = 0;
        golfer_priority = 0;
        season_year = 1991;
    }
};

std::string name_of(const ::testing::TestParamInfo<ScreenCase>& p) {
    return p.param.name;
}

TEST_P(BrowserStates, EmptyFileOffersOnlyWhatItCan) {
    const ScreenCase& c = GetParam();
    DataSet data;
    const std::string typed = c.inert_when_empty + c.bell_keys + "q";
    const auto seen = run_screen(c.run, keys(typed));
    ASSERT_EQ(seen.size(), typed.size() + 1);
    EXPECT_EQ(seen[0].at(kCommandRow, 6), c.empty_prompt);
    EXPECT_EQ(seen[0].attr(kCommandRow, 6), 7);
    // The inert commands neither beep nor change the screen.
    const std::size_t inert = c.inert_when_empty.size();
    EXPECT_EQ(seen[inert].beeps, 0);
    EXPECT_EQ(seen[inert].lines, seen[0].lines);
    EXPECT_EQ(seen[inert + c.bell_keys.size()].beeps, static_cast<int>(c.bell_keys.size()));
    // Back at the caller's screen: every window removed.
    EXPECT_EQ(seen.back().at(kCommandRow, 0), "");
    EXPECT_EQ(seen.back().at(0, 0), "");
}

class BrowserAdd : public BrowserStates {};

TEST_P(BrowserAdd, EscDuringAddOnAnEmptyFileKeepsItEmpty) {
    const ScreenCase& c = GetParam();
    DataSet data;
    const auto seen = run_screen(c.run, keys("aSmith\x1bq"));
    // The Add form: tour 1, its title and ID 1; the other fields blank.
    const Seen& form = seen[1];
    EXPECT_EQ(form.at(kRecordTop + 1, 7), "ID Num    1");
    EXPECT_EQ(form.at(kRecordTop + 3, 7), "Tour      1 < P. G. A.  TOUR >");
    EXPECT_EQ(form.at(kRecordTop + 4, 7), "Last                                      Age");
    EXPECT_EQ(form.at(kCommandRow, 7), "<Ctrl-Enter> to ADD, <Esc> to abort");
    const Seen& after = seen[seen.size() - 2];
    EXPECT_EQ(after.at(kMessageRow, 7), "ADD Record ABORTED by User");
    EXPECT_EQ(after.attr(kMessageRow, 7), 7);
    for (int r = 0; r < 14; ++r)
        EXPECT_EQ(after.at(kRecordTop + r, 1, 78), std::string(78, ' ')) << r;
    EXPECT_EQ(after.at(kCommandRow, 6), "(A)dd  (Q)uit");
    EXPECT_TRUE(data.golfers().empty());
}

TEST_P(BrowserStates, NextAtTheEndKeepsTheRecordAndPrevGoesBack) {
    const ScreenCase& c = GetParam();
    DataSet data;
    data.add(tournament(1, 91, 1, 7, 4, "Alpha Open"));
    data.add(tournament(1, 91, 1, 14, 4, "Beta Classic"));
    data.add(golfer(1, 1, "Adams", "Al"));
    data.add(golfer(2, 1, "Baker", "Bo"));
    const bool t = c.name == std::string("tournament");
    const int name_row = kRecordTop + (t ? 6 : 4);
    const int name_col = t ? 16 : 17;
    const auto seen = run_screen(c.run, keys("nnpq"));
    EXPECT_EQ(seen[0].at(name_row, name_col, 12), t ? "Alpha Open  " : "Adams       ");
    EXPECT_EQ(seen[1].at(name_row, name_col, 12), t ? "Beta Classic" : "Baker       ");
    EXPECT_EQ(seen[1].at(kMessageRow, 7), "NEXT record found and displayed");
    EXPECT_EQ(seen[1].attr(kMessageRow, 7), 7);
    // The end of the key: the store's "no record" and the key number.
    EXPECT_EQ(seen[2].at(kMessageRow, 7),
              std::string("No NEXT record for present Index: 201  ") + (t ? "2" : "7"));
    EXPECT_EQ(seen[2].attr(kMessageRow, 7), 13);
    EXPECT_EQ(seen[2].beeps, 1);
    EXPECT_EQ(seen[2].at(name_row, name_col, 12), t ? "Beta Classic" : "Baker       ");
    EXPECT_EQ(seen[3].at(name_row, name_col, 12), t ? "Alpha Open  " : "Adams       ");
    EXPECT_EQ(seen[3].at(kMessageRow, 7), "PREVIOUS record found and displayed");
}

INSTANTIATE_TEST_SUITE_P(Screens, BrowserStates, ::testing::ValuesIn(screen_cases()), name_of);

std::vector<ScreenCase> add_cases() {
    std::vector<ScreenCase> out;
    for (const ScreenCase& c : screen_cases())
        if (c.has_add)
            out.push_back(c);
    return out;
}
INSTANTIATE_TEST_SUITE_P(Screens, BrowserAdd, ::testing::ValuesIn(add_cases()), name_of);

// Key switches the order; the record shown stays, and Next steps from it in
// the new key's order.
TEST(BrowserKey, NextFollowsTheNewKeyFromTheRecordShown) {
    DataSet data;
    data.add(tournament(1, 91, 1, 7, 4, "Pga One"));
    data.add(tournament(1, 91, 3, 1, 4, "Pga Two"));
    data.add(tournament(2, 91, 2, 1, 4, "Lpga One"));
    tournament_priority = 0;
    season_year = 1991;
    const auto seen = run_screen(tournament_screen, keys("kxdnnq"));
    EXPECT_EQ(seen[0].at(21, 53), "Search Priority: Tour/date");
    EXPECT_EQ(seen[1].at(kCommandRow, 7), "Select Search by (T)our/date or (D)ate/tour");
    EXPECT_EQ(seen[3].at(21, 53), "Search Priority: Date/tour");
    EXPECT_EQ(seen[3].at(kRecordTop + 6, 16), "Pga One");
    EXPECT_EQ(seen[4].at(kRecordTop + 6, 16), "Lpga One"); // 91/02/01 follows 91/01/07
    EXPECT_EQ(seen[4].at(kRecordTop + 3, 7), "------ LADIES   P G A  TOUR ------");
    EXPECT_EQ(seen[5].at(kRecordTop + 6, 16), "Pga Two");
    EXPECT_EQ(tournament_priority, 1); // kept for the next visit
}

TEST(BrowserDelete, DeletingTheLastRecordLeavesTheEmptyState) {
    DataSet data;
    data.add(golfer(1, 1, "Adams", "Al"));
    data.add(golfer(2, 1, "Baker", "Bo"));
    golfer_priority = 0;
    const auto seen = run_screen(deleting_screen, keys("dn"
                                                       "dy"
                                                       "dy"
                                                       "nq"));
    EXPECT_EQ(seen[1].at(kCommandRow, 6), "Are you sure you want to DELETE this record (Y/N)");
    EXPECT_EQ(seen[1].attr(kCommandRow, 6), 13);
    EXPECT_EQ(seen[2].at(kRecordTop + 4, 17, 5), "Adams"); // N answered: nothing changed
    EXPECT_EQ(seen[4].at(kMessageRow, 7), "Record DELETED, New current record shown");
    EXPECT_EQ(seen[4].at(kRecordTop + 4, 17, 5), "Baker");
    EXPECT_EQ(seen[6].at(kMessageRow, 7, 23), "Data Base Empty or Err ");
    EXPECT_EQ(seen[6].attr(kMessageRow, 7), 13);
    EXPECT_EQ(seen[6].at(kCommandRow, 6), "(A)dd  (Q)uit");
    EXPECT_EQ(seen[6].at(kRecordTop + 4, 17, 5), "Baker"); // the deleted record's picture stays
    EXPECT_EQ(seen[7].beeps, seen[6].beeps);               // N does nothing now
    EXPECT_TRUE(data.golfers().empty());
    EXPECT_TRUE(data.problems().empty());
}

// Without golf.par or without a data file: the two lines, the second saying
// why in words, a key, and back with the windows removed.
TEST(BrowserStore, MissingFileShowsWhyAndReturns) {
    for (const bool par_missing : {true, false}) {
        SCOPED_TRACE(par_missing ? "no golf.par" : "no golfer.dat");
        DataSet data;
        std::remove(par_missing ? "golf.par" : "golfer.dat");
        for (const auto& run :
             {std::function<void()>(tournament_screen), std::function<void()>(golfer_roster_screen),
              std::function<void()>([] { enter_weekly_scores(1); })}) {
            const auto seen = run_screen(run, keys("x"));
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[0].at(kCommandRow, 6), "Could not open ISAM files");
            EXPECT_EQ(seen[0].attr(kCommandRow, 6), 7);
            EXPECT_EQ(seen[0].at(kCommandRow + 1, 6),
                      par_missing ? "no league in this folder: run fairquill-data init [102 0]"
                                  : "a data file cannot be opened (missing or read-only) [12 5]");
            EXPECT_EQ(seen[0].attr(kCommandRow + 1, 6), 1);
            EXPECT_EQ(seen[1].at(kCommandRow, 0), "");
            EXPECT_EQ(seen[1].at(kRecordTop, 0), "");
        }
    }
}

} // namespace
