// The weekly scores entry: the score form's enterable fields for 3- and
// 4-round tournaments, Total Strokes, a missed cut typed as -1, Next and
// Prev kept within the tour under both keys, Find with the "not in this
// League" cases, and the week without a tournament.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "league/records.h"
#include "screens/weekly_scores.h"
#include "season/week.h"
#include "tests/screens/screens_support.h"

namespace {

using namespace screens_test;

constexpr int kWeek = 2;      // week 2 of 1991 ends on day 14: January 14th
constexpr int kScoreRow = 12; // the score window's row 0 on the screen

class Scores : public ::testing::Test {
  protected:
    void SetUp() override {
        scores_priority = 0;
        season_year = 1991;
        CurrentWeek = kWeek;
        // IDs interleave the tours: PGA 1, 3, 5; LPGA 2, 6; SENIOR 4.
        add(1, 1, "Adams");
        add(2, 2, "Cole");
        add(3, 1, "Baker");
        add(4, 3, "Dunn");
        add(5, 1, "Evans");
        add(6, 2, "Fox");
    }
    void add(int id, int tour, const char* last) {
        league::GolferRecord g = golfer(id, tour, last, "");
        g.round_scores[3][kWeek] = 9; // rounds 4 and 5 hold something already
        g.round_scores[4][kWeek] = 8;
        data.add(g);
    }
    league::GolferRecord stored(int id) const {
        for (const auto& g : data.golfers())
            if (g.golfer_id == id)
                return g;
        return {};
    }
    std::string name_shown(const Seen& s) const { return s.at(kScoreRow + 1, 13, 5); }
    std::string message(const Seen& s) const { return s.at(kMessageRow, 7); }
    DataSet data;
};

// The enterable fields are Rnd1 to Rnd n and Money Won: Tab goes round
// them, so the values typed land in that cycle. Total Strokes adds all five
// rounds of the week whatever n is.
TEST_F(Scores, EnterableFieldsFollowTheRounds) {
    for (const int rounds : {3, 4}) {
        SCOPED_TRACE(std::to_string(rounds) + " rounds");
        DataSet fresh;
        fresh.add(tournament(1, 91, 1, 13, rounds, "Winter Open"));
        league::GolferRecord g = golfer(1, 1, "Adams", "Al");
        g.round_scores[3][kWeek] = 9;
        g.round_scores[4][kWeek] = 8;
        fresh.add(g);
        // Six values, one more than the cycle of the 4-round form.
        const auto seen =
            run_screen([] { enter_weekly_scores(1); }, keys("e71\t72\t73\t500\t60\t61\nq"));
        const league::GolferRecord s = fresh.golfers().front();
        const auto* r = s.round_scores;
        if (rounds == 3) { // Rnd1 Rnd2 Rnd3 Money, then Rnd1 and Rnd2 again
            EXPECT_EQ(r[0][kWeek], 60);
            EXPECT_EQ(r[1][kWeek], 61);
            EXPECT_EQ(r[2][kWeek], 73);
            EXPECT_EQ(r[3][kWeek], 9);
            EXPECT_EQ(s.money_by_week[kWeek], 500);
        } else { // Rnd1 to Rnd4, Money, then Rnd1 again
            EXPECT_EQ(r[0][kWeek], 61);
            EXPECT_EQ(r[3][kWeek], 500);
            EXPECT_EQ(s.money_by_week[kWeek], 60);
        }
        EXPECT_EQ(r[4][kWeek], 8);
        EXPECT_EQ(s.place_by_week[kWeek], 0);
        const int total = r[0][kWeek] + r[1][kWeek] + r[2][kWeek] + r[3][kWeek] + r[4][kWeek];
        EXPECT_EQ(seen[seen.size() - 2].at(kScoreRow + 4, 64, 3), std::to_string(total));
        // The rewrite shows nothing.
        EXPECT_EQ(message(seen[seen.size() - 2]), "");
    }
}

TEST_F(Scores, MissedCutIsTypedAsMinusOne) {
    data.add(tournament(1, 91, 1, 13, 4, "Winter Open"));
    const auto seen = run_screen([] { enter_weekly_scores(1); }, keys("e-1\r-2\r\b\n"
                                                                      "e-5\r\x1bq"));
    EXPECT_EQ(stored(1).round_scores[0][kWeek], -1);
    EXPECT_EQ(stored(1).round_scores[1][kWeek], 0);
    // -2 in round 2 and -5 in round 1 are refused; Esc puts back the golfer
    // last read, Total Strokes too.
    EXPECT_EQ(message(seen[7]), "[Enter a number from 0 to 999]");
    EXPECT_EQ(seen[7].beeps, 1);
    const Seen& escaped = seen[seen.size() - 2];
    EXPECT_EQ(escaped.at(kMessageRow, 6), "Edit Aborted by User");
    EXPECT_EQ(escaped.at(kScoreRow + 3, 12, 3), " -1");
    EXPECT_EQ(escaped.at(kScoreRow + 4, 64, 3), " 16"); // -1 + 0 + 0 + 9 + 8
}

TEST_F(Scores, TheTournamentWindowAndTheFirstGolferOfTheTour) {
    data.add(tournament(2, 91, 1, 13, 3, "Ladies Cup"));
    const auto seen = run_screen([] { enter_weekly_scores(2); }, keys("q"));
    const Seen& s = seen[0];
    EXPECT_EQ(s.at(1, 7), "The Original FAIRQUILL Profesional Roster for 1991  Week: 02");
    EXPECT_EQ(s.attr(1, 59), 13);
    EXPECT_EQ(s.at(3, 23, 34), "< LADIES  P G A  Tournament Info >"); // centred on the border
    EXPECT_EQ(s.at(5, 7, 19), "Name     Ladies Cup");
    EXPECT_EQ(s.at(5, 53), "Start 91/01/10");
    EXPECT_EQ(s.at(8, 7), "Par1 72    Par2 72    Par3 72");
    EXPECT_EQ(s.at(9, 7), "Tournament Type ( 1=Std 2=Major )   1");
    EXPECT_EQ(name_shown(s), "Cole ");
    EXPECT_EQ(s.at(kScoreRow + 1, 53), "ID Number:   2");
    EXPECT_EQ(s.at(kCommandRow, 6), "(E)dit (F)ind (K)ey (N)ext (P)rev (Q)uit");
    EXPECT_EQ(s.at(21, 51), "Search Priority: Name");
}

TEST_F(Scores, NoTournamentThisWeek) {
    data.add(tournament(1, 91, 3, 1, 4, "Spring Open"));
    const auto seen = run_screen([] { enter_weekly_scores(1); }, keys("x"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].at(kCommandRow, 7),
              "Sorry, there is no tournament this week for this league");
    EXPECT_EQ(seen[0].attr(kCommandRow, 7), 13);
    EXPECT_EQ(seen[0].at(kCommandRow + 1, 7), "< Press any key to continue >");
    EXPECT_EQ(seen[1].at(4, 0), ""); // windows removed
}

// Under the name key the tour's golfers lie together; under the ID key the
// other tours' golfers are passed over and the step stops only at the
// tour's last (first) golfer, the store staying on the golfer shown.
TEST_F(Scores, NextAndPrevStayWithinTheTour) {
    data.add(tournament(1, 91, 1, 13, 4, "Winter Open"));
    struct Case {
        std::string typed;
        std::vector<std::string> names; // shown after each key
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"nnnp",
         {"Baker", "Evans", "Evans", "Baker"},
         {"NEXT record found and displayed", "NEXT record found and displayed",
          "No NEXT record for this League", "PREVIOUS record found and displayed"}},
        {"p", {"Adams"}, {"No PREVIOUS record for present Index: 201  7"}},
        {"kinnnp",
         {"Adams", "Baker", "Evans", "Evans", "Baker"},
         {"", "NEXT record found and displayed", "NEXT record found and displayed",
          "No NEXT record for this League", "PREVIOUS record found and displayed"}},
        {"kinpp",
         {"Adams", "Baker", "Adams", "Adams"},
         {"", "NEXT record found and displayed", "PREVIOUS record found and displayed",
          "No PREVIOUS record for present Index: 201  6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        scores_priority = 0;
        const auto seen = run_screen([] { enter_weekly_scores(1); }, keys(c.typed + "q"));
        const std::size_t first = c.typed.size() - c.names.size() + 1;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const Seen& s = seen[first + i];
            EXPECT_EQ(s.at(kScoreRow + 1, 13, static_cast<int>(c.names[i].size())), c.names[i])
                << i;
            EXPECT_EQ(message(s), c.messages[i]) << i;
        }
    }
}

TEST_F(Scores, FindByIdAndByNameWithinTheTour) {
    data.add(tournament(1, 91, 1, 13, 4, "Winter Open"));
    struct Case {
        std::string typed;
        std::string message;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"kif5\r", "Record Found", "Evans"},
        {"kif9\r", "ID Number [9], NOT in use", "Adams"},
        {"kif2\r", "Requested ID Number [2], not in this League", "Adams"},
        // After the other tour's golfer the store is back on Adams: Next goes on from him.
        {"kif4\rn", "NEXT record found and displayed", "Baker"},
        {"kif\x1bn", "NEXT record found and displayed", "Baker"}, // Esc: no find
        {"knfBa\r\r", "First Record >= Ba,,1", "Baker"},
        {"knfZz\r\r", "Requested Name 'Zz,', not in this League", "Adams"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // An Edit left with Esc first: "Edit Aborted by User" stands from
        // column 5, and the Find clears all of it.
        const auto seen = run_screen([] { enter_weekly_scores(1); }, keys("e\x1b" + c.typed + "q"));
        const Seen& s = seen[seen.size() - 2];
        EXPECT_EQ(s.at(kMessageRow, 1), "      " + c.message);
        EXPECT_EQ(s.at(kScoreRow + 1, 13, static_cast<int>(c.shown.size())), c.shown);
    }
    EXPECT_EQ(scores_priority, 0);
}

TEST_F(Scores, MoneyUpToTheWholePicture) {
    data.add(tournament(1, 91, 1, 13, 1, "One Day"));
    const auto seen = run_screen([] { enter_weekly_scores(1); }, keys("e68\t99999999\nq"));
    EXPECT_EQ(stored(1).money_by_week[kWeek], 99999999);
    EXPECT_EQ(stored(1).round_scores[0][kWeek], 68);
    EXPECT_EQ(seen[seen.size() - 2].at(kScoreRow + 4, 7),
              "Money Won  99,999,999     Place  000      Total Strokes:  85");
}

// The whole weekly scores screen: the week's PGA tournament and its first
// golfer by name, with the week's rounds, money and place.
TEST_F(Scores, WholeScreen) {
    data.add(tournament(1, 91, 1, 13, 4, "Winter Open"));
    league::GolferRecord g = golfer(7, 1, "Aaron", "Ann");
    const std::int16_t rounds[] = {70, 68, 71, 69, 0};
    for (int r = 0; r < league::kRounds; ++r)
        g.round_scores[r][kWeek] = rounds[r];
    g.money_by_week[kWeek] = 250000;
    g.place_by_week[kWeek] = 3;
    data.add(g);
    const auto seen = run_screen([] { enter_weekly_scores(1); }, keys("q"));
    expect_screen(R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║      The Original FAIRQUILL Profesional Roster for 1991  Week: 02            ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔════════════════════════< P. G. A.  Tournament Info >═════════════════════════╗
║                                                                              ║
║      Name     Winter Open                          Start 91/01/10            ║
║      Location Somewhere                            End   91/01/13            ║
║                                                                              ║
║      Par1 72    Par2 72    Par3 72    Par4 72                                ║
║      Tournament Type ( 1=Std 2=Major )   1                                   ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔═══════════════════════════< Roster Members Score >═══════════════════════════╗
║                                                                              ║
║      Name  Aaron           ,Ann                    ID Number:   7            ║
║                                                                              ║
║      Rnd1  70     Rnd2  68     Rnd3  71     Rnd4  69     Rnd5   0            ║
║      Money Won     250,000     Place  003      Total Strokes: 278            ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔═════════════════════════════════< Commands >═════════════════════════════════╗
║                                                  Search Priority: Name       ║
║     (E)dit (F)ind (K)ey (N)ext (P)rev (Q)uit                                 ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)",
                  seen[0].shot());
    expect_screen_attrs(R"(

                                                           eeeeeeee



                iiiiiiiiiii                                iiiiiiii
                iiiiiiiii                                  iiiiiiii

            ii         ii         ii         ii
                                           i












      iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii


)",
                        kProgramAttrs, seen[0].shot());
}

} // namespace
