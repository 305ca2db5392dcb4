// The scoring rules on league tables made in memory: no store involved.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "scoring/scoring.h"
#include "scoring/week_results.h"
#include "season/week.h"
#include "tests/scoring/scoring_support.h"

using namespace scoring_test;

namespace {

// ---- week multiplier and penalty unit ------------------------------------------

struct MultiplierCase {
    const char* what;
    // The three counts also add up to the league's golfers per team. A zero means the league does
    // not play that tour.
    int pga, lpga, senior;          // golfers of each tour per team
    int pga_t, lpga_t, senior_t;    // tournament type this week, 0 = none
    int multiplier;
};

// The multiplier is 10, or 20 when a tour with a major (type 2) also has golfers in the league. An
// LPGA major thus leaves a league of 8 PGA and 2 SENIOR golfers at 10, but doubles one that has 2
// LPGA golfers.
TEST(ScoringWeek, MultiplierCountsMajorsOnlyOnToursTheLeaguePlays) {
    const MultiplierCase cases[] = {
        {"no tournaments", 10, 0, 0, 0, 0, 0, 10},
        {"standard PGA week", 10, 0, 0, 1, 0, 0, 10},
        {"PGA major", 10, 0, 0, 2, 0, 0, 20},
        {"LPGA major, league without LPGA golfers", 8, 0, 2, 1, 2, 1, 10},
        {"LPGA major, league with LPGA golfers", 6, 2, 2, 1, 2, 0, 20},
        {"SENIOR major, SENIOR played", 5, 0, 5, 0, 0, 2, 20},
        {"major on no tour at all", 10, 0, 0, 0, 0, 0, 10},
    };
    for (const auto& c : cases) {
        league::LeagueRecord league = make_league(1, 4, c.pga + c.lpga + c.senior);
        league.pga_golfers = static_cast<std::int16_t>(c.pga);
        league.lpga_golfers = static_cast<std::int16_t>(c.lpga);
        league.senior_golfers = static_cast<std::int16_t>(c.senior);
        league.major_tour_double_pts = 0; // not consulted
        WeekResults week = make_week(c.pga_t, c.lpga_t, c.senior_t);
        EXPECT_EQ(week_multiplier(league, week), c.multiplier) << c.what;
        // The penalty unit is minus twice the multiplier, so a major week doubles penalties along
        // with points.
        EXPECT_EQ(penalty_unit(league, week), c.multiplier == 20 ? -40 : -20) << c.what;
    }
}

// The record still says type 2 here, so a check of the type alone would give 20. The tour number
// has to be tested as well.
TEST(ScoringWeek, TournamentMissingThisWeekIsNoMajorWhateverItsType) {
    league::LeagueRecord league = make_league(1, 4, 10);
    WeekResults week = make_week(2);
    week.tournaments[0].tour = 0; // find_week_tournament found none: the record stays, tour 0
    EXPECT_EQ(week_multiplier(league, week), 10);
}

// The index is the number of teams in the league. From 7 teams on the values are 3, 2 and 1 times
// (n - 4), so 8 teams give 12, 8 and 4; smaller leagues follow no such formula, and 0 or 1 team
// gives nothing. Scoring multiplies these by the week multiplier.
TEST(ScoringWeek, PlacePointsTable) {
    const int first[] = {0, 0, 4, 4, 6, 6, 8, 9, 12, 15, 18, 21, 24};
    const int second[] = {0, 0, 3, 3, 4, 4, 4, 6, 8, 10, 12, 14, 16};
    const int third[] = {0, 0, 1, 1, 2, 2, 2, 3, 4, 5, 6, 7, 8};
    for (int n = 0; n <= 12; ++n) {
        EXPECT_EQ(first_place_points(n), first[n]) << n;
        EXPECT_EQ(second_place_points(n), second[n]) << n;
        EXPECT_EQ(third_place_points(n), third[n]) << n;
    }
}

// ---- top three --------------------------------------------------------------

struct Finisher {
    int id;
    int place;
};
// One expected line of the top three notes. The team is an index into the table, not an owner ID.
struct NoteWant {
    int place, golfer, team, points;
    bool scores;
};
// Places are given ready made, so these cases test only the sharing of points and not how places
// are worked out.
struct TopThreeCase {
    const char* what;
    int n;
    int type;                           // tournament type of the PGA week
    std::vector<Finisher> finishers;    // PGA list in result order
    std::vector<std::vector<int>> owned; // golfer IDs per team
    std::vector<int> points;            // top_three_points per team
    std::vector<NoteWant> notes;        // in print order
};

// The group is the first three entries plus those tied with the third. A first place is paid in
// full to each winner. Golfers tied second share the second and third place points: with 8 teams
// two of them get (8 + 4) * 10 / 2 = 60 each and three get 40. Golfers tied third share the third
// place points, 40 / 3 = 13. Divisions drop the fraction, and golfers are counted once however
// many teams own them.
TEST(ScoringTopThree, Cases) {
    const std::vector<TopThreeCase> cases = {
        {"8 teams: a winner, two tied second, an owned third outside the group", 8, 1,
         {{1, 1}, {2, 2}, {3, 2}, {4, 3}}, {{1}, {2}, {3}, {4}},
         {120, 60, 60, 0, 0, 0, 0, 0},
         {{1, 1, 0, 120, true}, {2, 2, 1, 60, true}, {2, 3, 2, 60, true}}},
        {"three tied first: places 2 and 3 are outside the group", 8, 1,
         {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 3}}, {{1}, {2}, {3}, {4}, {5}},
         {120, 120, 120, 0, 0, 0, 0, 0},
         {{1, 1, 0, 120, true}, {1, 2, 1, 120, true}, {1, 3, 2, 120, true}}},
        {"places 1, 2, 2, 2, 3: the group is the first four", 8, 1,
         {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}}, {{1}, {2}, {3}, {4}, {5}},
         {120, 40, 40, 40, 0, 0, 0, 0},
         {{1, 1, 0, 120, true}, {2, 2, 1, 40, true}, {2, 3, 2, 40, true}, {2, 4, 3, 40, true}}},
        {"4 teams, two tied second: (4 + 2) * 10 / 2 each", 4, 1,
         {{1, 1}, {2, 2}, {3, 2}, {4, 3}}, {{1}, {2}, {3}, {4}}, {60, 30, 30, 0},
         {{1, 1, 0, 60, true}, {2, 2, 1, 30, true}, {2, 3, 2, 30, true}}},
        {"a second held by two teams counts once in p2", 8, 1,
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {{2}, {2}, {3}},
         {80, 80, 40, 0, 0, 0, 0, 0},
         {{2, 2, 0, 80, true}, {2, 2, 1, 80, true}, {3, 3, 2, 40, true}}},
        {"three tied third share the third place points, truncated", 8, 1,
         {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {6, 4}}, {{3}, {4}, {5}, {2}},
         {13, 13, 13, 80, 0, 0, 0, 0},
         {{2, 2, 3, 80, true}, {3, 3, 0, 13, true}, {3, 4, 1, 13, true}, {3, 5, 2, 13, true}}},
        {"one team holding a first and a third adds both", 8, 1, {{1, 1}, {2, 2}, {3, 3}},
         {{1, 3}}, {160, 0, 0, 0, 0, 0, 0, 0}, {{1, 1, 0, 120, true}, {3, 3, 0, 40, true}}},
        {"a list of two entries is all top group", 8, 1, {{7, 1}, {8, 2}}, {{}, {8}},
         {0, 80, 0, 0, 0, 0, 0, 0}, {{2, 8, 1, 80, true}}},
        {"notes sorted by place, then golfer ID, whatever the team order", 8, 1,
         {{1, 1}, {9, 2}, {5, 2}, {6, 3}}, {{9}, {5}, {1}},
         {60, 60, 120, 0, 0, 0, 0, 0},
         {{1, 1, 2, 120, true}, {2, 5, 1, 60, true}, {2, 9, 0, 60, true}}},
        {"four tied second of 11 teams: 210 / 4 truncated", 11, 1,
         {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}, {{2}, {3}, {4}, {5}},
         {52, 52, 52, 52, 0, 0, 0, 0, 0, 0, 0},
         {{2, 2, 0, 52, true}, {2, 3, 1, 52, true}, {2, 4, 2, 52, true}, {2, 5, 3, 52, true}}},
        {"a major week doubles", 8, 2, {{1, 1}, {2, 2}, {3, 3}}, {{1}, {2}, {3}},
         {240, 160, 80, 0, 0, 0, 0, 0},
         {{1, 1, 0, 240, true}, {2, 2, 1, 160, true}, {3, 3, 2, 80, true}}},
        {"one team: the notes are there and score 0", 1, 1, {{1, 1}, {2, 2}}, {{1}}, {0},
         {{1, 1, 0, 0, true}}},
        {"an unowned group scores nobody", 8, 1, {{1, 1}, {2, 2}, {3, 3}}, {{4}, {5}},
         {0, 0, 0, 0, 0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        // Three golfers per team in week 5; the roster column filled below must be this same week.
        LeagueWeek lw = make_table(c.n, 3, 5);
        WeekResults week = make_week(c.type);
        for (const auto& f : c.finishers) {
            // Every golfer gets the same strokes and no money, so only the place can make a
            // difference.
            week.finishers[0].push_back(
                make_result(static_cast<std::int16_t>(f.id), "G", {70, 70, 70, 70}, 0, f.place));
        }
        for (std::size_t t = 0; t < c.owned.size(); ++t) {
            for (std::size_t s = 0; s < c.owned[t].size(); ++s) {
                lw.teams[t].roster[s][lw.week] = static_cast<std::int16_t>(c.owned[t][s]);
            }
        }
        score_top_three(&lw, week);
        EXPECT_EQ(field_of(lw, &TeamWeekScore::top_three_points), c.points) << c.what;
        // The sizes must match before the loop indexes both lists, so a mismatch ends the test
        // here.
        ASSERT_EQ(lw.top_three_notes.size(), c.notes.size()) << c.what;
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            const TopThreeNote& got = lw.top_three_notes[i];
            const NoteWant& want = c.notes[i];
            EXPECT_EQ(got.place, want.place) << c.what << " note " << i;
            EXPECT_EQ(got.golfer_id, want.golfer) << c.what << " note " << i;
            EXPECT_EQ(got.team, want.team) << c.what << " note " << i;
            // The table numbers its owners from 101 in team order, which lets a team index be
            // checked against an owner ID.
            EXPECT_EQ(got.owner_id, 101 + want.team) << c.what << " note " << i;
            EXPECT_EQ(got.points, want.points) << c.what << " note " << i;
            EXPECT_EQ(got.scores, want.scores) << c.what << " note " << i;
            EXPECT_EQ(got.tour_index, 0) << c.what;
        }
    }
}

// Team 0 holds two winners, 120 + 120 = 240, and team 1 only the LPGA second, 80. The LPGA golfer
// sits in the earlier slot, yet the PGA note must come first: notes go by tour, then by place, not
// by roster slot.
TEST(ScoringTopThree, ToursAddUpInTourOrderAndOnlyUsedSlotsCount) {
    LeagueWeek lw = make_table(8, 2, 3);
    WeekResults week = make_week(1, 1, 1);
    week.finishers[0] = {make_result(1, "A", {70}, 0, 1)};
    week.finishers[1] = {make_result(11, "B", {70}, 0, 1), make_result(12, "C", {71}, 0, 2)};
    week.finishers[2] = {make_result(21, "D", {70}, 0, 1)};
    lw.teams[0].roster[0][3] = 11; // LPGA winner
    lw.teams[0].roster[1][3] = 1;  // PGA winner
    lw.teams[1].roster[0][3] = 12; // LPGA second
    lw.teams[1].roster[2][3] = 21; // SENIOR winner, but slot 2 is beyond golfers_per_team
    lw.teams[2].roster[0][2] = 1;  // last week's roster does not count
    score_top_three(&lw, week);
    EXPECT_EQ(field_of(lw, &TeamWeekScore::top_three_points),
              (std::vector<int>{240, 80, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(lw.top_three_notes.size(), 3u);
    EXPECT_EQ(lw.top_three_notes[0].tour_index, 0);
    EXPECT_EQ(lw.top_three_notes[1].tour_index, 1);
    EXPECT_EQ(lw.top_three_notes[1].place, 1);
    EXPECT_EQ(lw.top_three_notes[2].tour_index, 1);
    EXPECT_EQ(lw.top_three_notes[2].place, 2);
}

// ---- money and average --------------------------------------------------------

struct PairsCase {
    // Shared layout for rules that rank the teams and pay by position.
    const char* what;
    std::vector<std::vector<int>> money; // per team, per slot
    std::vector<int> points;
    // Best team first, with owner IDs counted from 101 in team order.
    std::vector<std::int32_t> ranking; // owner IDs
    // Cases that leave this out play a standard week.
    int type = 1;
};

// Position p of n teams is worth (n - p + 1) times the multiplier, and a team without money gets
// nothing. Equal teams are taken two at a time and share their two positions: at the top of 8 that
// is (80 + 70) / 2 = 75. A third equal team therefore gets 60 alone, and four equal teams of 4 get
// 35, 35, 15 and 15.
TEST(ScoringMoney, Cases) {
    const std::vector<PairsCase> cases = {
        {"distinct sums of the slots", {{300, 200}, {400, 0}, {100}, {50, 10}},
         {40, 30, 20, 10}, {101, 102, 103, 104}},
        {"every team 0: nobody scores", {{0}, {0}, {0}}, {0, 0, 0}, {101, 102, 103}},
        {"a pair at the top of 8 shares 75", {{100}, {100}, {50}, {0}, {0}, {0}, {0}, {0}},
         {75, 75, 60, 0, 0, 0, 0, 0}, {101, 102, 103, 104, 105, 106, 107, 108}},
        {"three equal at the top: the pair, then the third alone",
         {{100}, {100}, {100}, {50}, {0}, {0}, {0}, {0}},
         {75, 75, 60, 50, 0, 0, 0, 0}, {101, 102, 103, 104, 105, 106, 107, 108}},
        {"four equal: two pairs", {{10}, {10}, {10}, {10}}, {35, 35, 15, 15},
         {101, 102, 103, 104}},
        {"a pair further down", {{900}, {20}, {500}, {20}}, {40, 15, 30, 15},
         {101, 103, 102, 104}},
        {"a major week doubles", {{300}, {200}}, {40, 20}, {101, 102}, 2},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.money.size());
        LeagueWeek lw = make_table(n, 2, 4);
        for (int t = 0; t < n; ++t) {
            for (std::size_t s = 0; s < c.money[t].size(); ++s) {
                // The IDs stay unique across teams because a team has fewer than ten slots: team
                // 1, slot 0 gets 11.
                own(&lw, t, static_cast<int>(s),
                    make_result(static_cast<std::int16_t>(t * 10 + s + 1), "G", {70}, c.money[t][s], 1));
            }
        }
        score_money(&lw, make_week(c.type));
        EXPECT_EQ(field_of(lw, &TeamWeekScore::money_points), c.points) << c.what;
        EXPECT_EQ(owners_of(lw, lw.money_ranking), c.ranking) << c.what;
    }
}

// Zed and Abe tie on 100 and share (30 + 20) / 2 = 25, with Abe ranked first by name. If Moe's
// extra slot counted, the team would have 1050 and lead instead of being last with 50.
TEST(ScoringMoney, EqualMoneyRanksByLastNameAndSlotsBeyondTheRosterSizeDoNotCount) {
    LeagueWeek lw = make_table(3, 1, 4, {"Zed", "Abe", "Moe"});
    own(&lw, 0, 0, make_result(1, "G", {70}, 100));
    own(&lw, 1, 0, make_result(2, "G", {70}, 100));
    own(&lw, 2, 0, make_result(3, "G", {70}, 50));
    own(&lw, 2, 1, make_result(4, "G", {70}, 1000)); // slot 1 of a 1-golfer league
    score_money(&lw, make_week(1));
    EXPECT_EQ(owners_of(lw, lw.money_ranking), (std::vector<std::int32_t>{102, 101, 103}));
    EXPECT_EQ(field_of(lw, &TeamWeekScore::money_points), (std::vector<int>{25, 25, 10}));
    EXPECT_EQ(lw.team_money[2], 50);
}

struct AverageCase {
    const char* what;
    // A golfer whose only round is -1 stands for a missed cut.
    std::vector<std::vector<std::vector<int>>> rounds; // per team, per golfer, rounds
    std::vector<double> averages;
    std::vector<int> points;
    std::vector<std::int32_t> ranking;
};

// Lower is better, except that 0.0 means no counted round and ranks last without points. The
// average runs over rounds and not over golfers: 70, 70 and 75 give 215 / 3, about 71.67, where
// averaging per golfer would give 72.5. Two equal averages share their positions, (30 + 20) / 2 =
// 25.
TEST(ScoringAverage, Cases) {
    const std::vector<AverageCase> cases = {
        {"lowest first; a team of cuts has 0.0 and comes last",
         {{{70, 70}}, {{68, 68}}, {{-1}, {-1}}}, {70.0, 68.0, 0.0}, {20, 30, 0},
         {102, 101, 103}},
        {"a pair of exactly equal averages shares", {{{70, 70}}, {{71, 69}}, {{72}}},
         {70.0, 70.0, 72.0}, {25, 25, 10}, {101, 102, 103}},
        {"only rounds above 0 of finishers; a cut golfer adds nothing",
         {{{70, 72, 0, 0}, {-1}}, {{70, 70}, {75}}}, {71.0, 215.0 / 3}, {20, 10}, {101, 102}},
        {"no golfers at all", {{}, {{66}}}, {0.0, 66.0}, {0, 20}, {102, 101}},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.rounds.size());
        LeagueWeek lw = make_table(n, 3, 4);
        for (int t = 0; t < n; ++t) {
            for (std::size_t s = 0; s < c.rounds[t].size(); ++s) {
                GolferWeekResult r =
                    make_result(static_cast<std::int16_t>(t * 10 + s + 1), "G", c.rounds[t][s], 0);
                // A total of -1 is what marks a cut golfer, so it is set together with the round.
                if (r.round_strokes[0] == -1) r.total_strokes = -1;
                own(&lw, t, static_cast<int>(s), r);
            }
        }
        score_average(&lw, make_week(1));
        for (int t = 0; t < n; ++t) {
            // 215 / 3 has no exact binary form, so the comparison allows the usual tiny rounding
            // difference.
            EXPECT_DOUBLE_EQ(lw.team_average[t], c.averages[static_cast<std::size_t>(t)])
                << c.what << " team " << t;
        }
        EXPECT_EQ(field_of(lw, &TeamWeekScore::average_points), c.points) << c.what;
        EXPECT_EQ(owners_of(lw, lw.average_ranking), c.ranking) << c.what;
    }
}

// ---- top ten -------------------------------------------------------------------

struct TopTenCase {
    const char* what;
    // A place of 0 or below stands for a golfer without a counted finish.
    std::vector<std::vector<int>> places; // per team, per golfer
    std::vector<int> points;
    std::vector<std::int32_t> ranking;
};

// Teams rank by the number of golfers in places 1 to 10, then by the lower sum of those places. So
// 9 and 10 beat a single winner, and a lone 2 beats a lone 3. Unlike money, a tie is shared by the
// whole group: three equal teams of 4 each get (40 + 30 + 20) / 3 = 30, where pairs would give 35,
// 35 and 20. A team with no such golfer gets 0.
TEST(ScoringTopTen, Cases) {
    const std::vector<TopTenCase> cases = {
        {"count 2 (1 and 3) above count 1 (a winner)", {{1}, {1, 3}, {}}, {20, 30, 0},
         {102, 101, 103}},
        {"the count outranks the sum", {{1}, {9, 10}}, {10, 20}, {102, 101}},
        {"equal count and sum share the positions", {{2}, {2}, {5}, {}}, {35, 35, 20, 0},
         {101, 102, 103, 104}},
        {"a group of three", {{4}, {4}, {4}, {}}, {30, 30, 30, 0}, {101, 102, 103, 104}},
        {"equal count, different sum: no group", {{3}, {2}}, {10, 20}, {102, 101}},
        {"places beyond 10, cuts and absent golfers count nothing",
         {{11, -1, -2}, {10}, {0}}, {0, 30, 0}, {102, 101, 103}},
        {"nobody in the top ten", {{12}, {-1}}, {0, 0}, {101, 102}},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.places.size());
        LeagueWeek lw = make_table(n, 3, 4);
        for (int t = 0; t < n; ++t) {
            for (std::size_t s = 0; s < c.places[t].size(); ++s) {
                // Money and strokes are the same for all, so the place alone decides.
                own(&lw, t, static_cast<int>(s),
                    make_result(static_cast<std::int16_t>(t * 10 + s + 1), "G", {70}, 0,
                                c.places[t][s]));
            }
        }
        score_top_ten(&lw, make_week(1));
        EXPECT_EQ(field_of(lw, &TeamWeekScore::top_ten_points), c.points) << c.what;
        EXPECT_EQ(owners_of(lw, lw.top_ten_ranking), c.ranking) << c.what;
    }
}

// ---- bonus ---------------------------------------------------------------------

TEST(ScoringBonus, RoundsOf65AndBelowAndTheLastRoundTwice) {
    struct Case {
        const char* what;
        std::vector<int> rounds;
        bool cut;
        int type;
        int points;
    };
    // Each round of 65 or less earns the multiplier, 10, and the last round played earns it twice.
    // The last round is the last one above 0, so round 4 counts double when round 5 is 0. The
    // rounds 63, 65, 64, 62 give 10 + 10 + 10 + 20 = 50. A cut golfer's -1 is also below 65 and
    // must earn nothing, as must the zeros of rounds not played.
    const Case cases[] = {
        {"65 in round 1 of four", {65, 70, 70, 70}, false, 1, 10},
        {"65 in round 4 of four (round 5 is 0)", {70, 70, 70, 65}, false, 1, 20},
        {"66 is nothing", {70, 70, 70, 66}, false, 1, 0},
        {"64 in round 5", {70, 70, 70, 70, 64}, false, 1, 20},
        {"a single round of 64 is the last round", {64}, false, 1, 20},
        {"several low rounds", {63, 65, 64, 62}, false, 1, 50},
        {"a major week: 65 in the last round", {70, 70, 70, 65}, false, 2, 40},
        {"a golfer who missed the cut", {-1}, true, 1, 0},
    };
    for (const auto& c : cases) {
        LeagueWeek lw = make_table(2, 2, 4);
        GolferWeekResult r = make_result(1, "G", c.rounds, 0, 1);
        if (c.cut) r.total_strokes = -1;
        own(&lw, 0, 0, r);
        score_bonus(&lw, make_week(c.type));
        EXPECT_EQ(lw.scores[0].bonus_round_points, c.points) << c.what;
        // Team 1 owns nobody, so no points may spill over from its neighbour.
        EXPECT_EQ(lw.scores[1].bonus_round_points, 0) << c.what;
    }
}

// Zed's 65 is in the last of two rounds and earns 20, which puts the team first although its name
// sorts last. Abe and Moe have 0 each and fall back to the name order.
TEST(ScoringBonus, RankingByPointsThenLastName) {
    LeagueWeek lw = make_table(3, 1, 4, {"Zed", "Abe", "Moe"});
    own(&lw, 0, 0, make_result(1, "G", {70, 65}, 0, 1));
    own(&lw, 1, 0, make_result(2, "G", {70, 70}, 0, 1));
    own(&lw, 2, 0, make_result(3, "G", {70, 70}, 0, 1));
    score_bonus(&lw, make_week(1));
    EXPECT_EQ(owners_of(lw, lw.bonus_ranking), (std::vector<std::int32_t>{101, 102, 103}));
}

// ---- penalties -------------------------------------------------------------------

struct PenaltyCase {
    const char* what;
    // The league's two switches: each turns on one kind of penalty, independently of the other.
    bool cut_on, trades_on;
    int type;
    std::vector<int> round1s; // per slot of team 0
    int trades;
    // Expected points, not counts. Penalties are negative, but cut_points can be positive when
    // finishers outnumber cuts.
    int cut_points, trade_points;
};

// With cuts on, each cut adds the penalty unit and each finisher takes one off: one cut and five
// finishers give -20 + 5 * 20 = 80, and in a major week two cuts and one finisher give -80 + 40 =
// -40. With trades on, the count is multiplied by the unit, 3 * -40 = -120. A switch that is off
// leaves 0 in its field, even if a count was there.
TEST(ScoringPenalties, Cases) {
    const std::vector<PenaltyCase> cases = {
        {"one cut, five finishers: +8 points", true, false, 1, {-1, 70, 70, 70, 70, 70}, 0, 80, 0},
        {"one cut, no finishers", true, false, 1, {-1, 0}, 0, -20, 0},
        {"more cuts than finishers", true, false, 1, {-1, -1, -1, 72}, 0, -40, 0},
        {"a major week: -4 and +4", true, false, 2, {-1, -1, 70}, 0, -40, 0},
        {"round 1 must be above 1 to count as a finisher", true, false, 1, {1, 70}, 0, 20, 0},
        {"trades on: trades times the unit", false, true, 1, {-1, 70}, 2, 0, -40},
        {"trades on in a major week", true, true, 2, {70}, 3, 40, -120},
        {"cuts on, trades off: trades are no points", true, false, 1, {70}, 2, 20, 0},
    };
    for (const auto& c : cases) {
        LeagueWeek lw = make_table(2, 6, 4);
        lw.league.penalty_points_if_cut = c.cut_on;
        lw.league.penalty_pts_on_trades = c.trades_on;
        for (std::size_t s = 0; s < c.round1s.size(); ++s) {
            GolferWeekResult r =
                make_result(static_cast<std::int16_t>(s + 1), "G", {c.round1s[s], 70}, 0);
            if (c.round1s[s] == -1) r.total_strokes = -1;
            // A first round of 0 becomes a blank result, standing for an owned golfer who is
            // neither cut nor finisher.
            if (c.round1s[s] == 0) r = GolferWeekResult{};
            own(&lw, 0, static_cast<int>(s), r);
        }
        // The trade count goes in both places, the same state that count_trades_this_week leaves
        // behind.
        lw.trades[0] = static_cast<std::int16_t>(c.trades);
        lw.scores[0].trade_points = static_cast<std::int16_t>(c.trades);
        // Until the penalties are scored these fields hold counts. The 99s show that scoring
        // starts afresh and does not add to them, and that finisher_count is cleared afterwards.
        lw.scores[0].cut_points = 99;     // counts left by loading
        lw.scores[0].finisher_count = 99;
        score_penalties(&lw, make_week(c.type));
        EXPECT_EQ(lw.scores[0].cut_points, c.cut_points) << c.what;
        EXPECT_EQ(lw.scores[0].trade_points, c.trade_points) << c.what;
        EXPECT_EQ(lw.scores[0].finisher_count, 0) << c.what;
        EXPECT_EQ(lw.scores[1].cut_points, 0) << c.what;
    }
}

// The lowest cut and trade points come first, so Zed with -20 leads. Abe and Moe have +20 each for
// a finisher and follow by name.
TEST(ScoringPenalties, RankingHeaviestPenaltyFirstThenLastName) {
    LeagueWeek lw = make_table(3, 2, 4, {"Zed", "Abe", "Moe"});
    lw.league.penalty_points_if_cut = 1;
    GolferWeekResult cut = make_result(1, "G", {-1}, 0);
    cut.total_strokes = -1;
    own(&lw, 0, 0, cut);
    own(&lw, 1, 0, make_result(2, "G", {70}, 0));
    own(&lw, 2, 0, make_result(3, "G", {70}, 0));
    score_penalties(&lw, make_week(1));
    EXPECT_EQ(owners_of(lw, lw.penalty_ranking), (std::vector<std::int32_t>{101, 102, 103}));
}

// ---- trades and totals --------------------------------------------------------------

TEST(ScoringTrades, ASlotChangedFromAGolferIsATrade) {
    // Week 2 is compared with the column of week 1. Only slots 0 and 2 held a golfer who is gone
    // in week 2, which makes two trades.
    LeagueWeek lw = make_table(2, 4, 2);
    league::OwnerRecord& t = lw.teams[0];
    t.roster[0][1] = 5, t.roster[0][2] = 6; // traded
    t.roster[1][1] = 0, t.roster[1][2] = 7; // filled an empty slot: no trade
    t.roster[2][1] = 8, t.roster[2][2] = 0; // emptied: a trade
    t.roster[3][1] = 9, t.roster[3][2] = 9; // kept
    t.roster[4][1] = 3, t.roster[4][2] = 4; // beyond golfers_per_team
    t.roster[0][0] = 1;                     // a trade of week 1 (slot 0: 1 -> 5)
    count_trades_this_week(&lw);
    EXPECT_EQ(lw.trades[0], 2);
    EXPECT_EQ(lw.scores[0].trade_points, 2);
    EXPECT_EQ(lw.trades[1], 0);
    // The season count takes the owner record without the league, so it cannot know the roster
    // size and includes slot 4, which the weekly count leaves out.
    EXPECT_EQ(season_trades(t, 2), 4); // week 1 slot 0, week 2 slots 0, 2 and 4

    // Week 0 has no week before it to compare with, so a filled roster gives no trades; looking
    // one column back would read outside the array.
    LeagueWeek week0 = make_table(2, 4, 0);
    week0.teams[0].roster[0][0] = 5;
    count_trades_this_week(&week0);
    EXPECT_EQ(week0.trades[0], 0);
    EXPECT_EQ(week0.scores[0].trade_points, 0);
}

// Week 3 for Zed is 30 - 20 = 10, plus the stored 10 and 20 makes 40. Abe gets 15 + 5 = 20 plus
// 30, and Moe 40 + 10 = 50 plus 10. The odd values 999, 777 and 555 would show at once in a sum
// that took in a wrong week.
TEST(ScoringTotals, SeasonIsStoredWeeksOneToLastWeekPlusThisWeek) {
    LeagueWeek lw = make_table(3, 2, 3, {"Zed", "Abe", "Moe"});
    // Without this switch Zed's cut points would be left out of the total and the week would be
    // 30.
    lw.league.penalty_points_if_cut = 1;
    for (int i = 0; i < 3; ++i) {
        lw.teams[i].points_by_week[0] = 999; // week 0 never enters a later season
        lw.teams[i].points_by_week[3] = 777; // overwritten by this week
        lw.teams[i].points_by_week[4] = 555; // later weeks are not counted
    }
    lw.teams[0].points_by_week[1] = 10, lw.teams[0].points_by_week[2] = 20;
    lw.teams[1].points_by_week[1] = 30, lw.teams[1].points_by_week[2] = 0;
    lw.teams[2].points_by_week[1] = 5, lw.teams[2].points_by_week[2] = 5;
    lw.scores[0].money_points = 30, lw.scores[0].cut_points = -20, lw.scores[0].trade_points = 0;
    lw.scores[1].top_three_points = 15, lw.scores[1].bonus_round_points = 5;
    lw.scores[2].average_points = 40, lw.scores[2].top_ten_points = 10;
    lw.scores[2].finisher_count = 9; // never part of a total
    total_week(&lw);
    EXPECT_EQ(std::vector<int>(lw.week_points, lw.week_points + 3), (std::vector<int>{10, 20, 50}));
    EXPECT_EQ(std::vector<int>(lw.season_points, lw.season_points + 3),
              (std::vector<int>{40, 50, 60}));
    // Totalling also writes the week's points into the team's record, replacing the 777. That is
    // why a week can be scored again with the same result.
    EXPECT_EQ(lw.teams[0].points_by_week[3], 10);
    EXPECT_EQ(owners_of(lw, lw.standings), (std::vector<std::int32_t>{103, 102, 101}));
    EXPECT_EQ(owners_of(lw, lw.week_ranking), (std::vector<std::int32_t>{103, 102, 101}));
}

// In week 0 the season is the week alone, so the stored 500s must be replaced and not added. Moe
// leads with 30, and Abe comes before Zed at 20 each in both rankings.
TEST(ScoringTotals, TiesRankByLastNameAndWeekZeroIsItsOwnSeason) {
    LeagueWeek lw = make_table(3, 2, 0, {"Zed", "Abe", "Moe"});
    for (int i = 0; i < 3; ++i) lw.teams[i].points_by_week[0] = 500;
    lw.scores[0].money_points = 20;
    lw.scores[1].money_points = 20;
    lw.scores[2].money_points = 30;
    total_week(&lw);
    EXPECT_EQ(std::vector<int>(lw.season_points, lw.season_points + 3),
              (std::vector<int>{20, 20, 30}));
    EXPECT_EQ(owners_of(lw, lw.standings), (std::vector<std::int32_t>{103, 102, 101}));
    EXPECT_EQ(owners_of(lw, lw.week_ranking), (std::vector<std::int32_t>{103, 102, 101}));
}

// With a switch off, the field still holds a count, and adding it would give 34 instead of 30. The
// total must therefore look at the switches and not just add up the fields.
TEST(ScoringTotals, BothPenaltiesOffCountsAreNoPoints) {
    LeagueWeek lw = make_table(2, 3, 5);
    lw.scores[0].cut_points = 2;   // two cuts counted while loading
    lw.scores[0].trade_points = 2; // two trades counted
    lw.scores[0].money_points = 20;
    lw.scores[0].top_ten_points = 10;
    total_week(&lw);
    EXPECT_EQ(lw.week_points[0], 30);
}

// ---- finishers' order and places ----------------------------------------------------

struct Entry {
    const char* last;
    int strokes;
    int money;
};
// The order is given by last names, and the places stand in that sorted order, not in input order.
struct SortCase {
    const char* what;
    std::vector<Entry> input;
    std::vector<std::string> order;
    std::vector<int> places;
};

// Sorting goes by fewer strokes, then more money, then last name. Places are set afterwards: an
// entry with the same money as the one before shares its place, otherwise it gets the next number
// without gaps. So 1000, 1000, 400 gives 1, 1, 2 even with different strokes, while 900, 500, 900
// gives 1, 2, 3. The limit values catch a comparison by subtraction, which would overflow.
TEST(WeekResultsSort, OrderAndDensePlacesFollowingTheMoney) {
    const std::vector<SortCase> cases = {
        {"fewer strokes first", {{"B", 280, 100}, {"A", 275, 50}}, {"A", "B"}, {1, 2}},
        {"equal strokes and money share a place, by last name",
         {{"Zed", 280, 500}, {"Abe", 280, 500}, {"Moe", 285, 100}}, {"Abe", "Zed", "Moe"},
         {1, 1, 2}},
        {"equal strokes, different money: more money first and the next place",
         {{"Abe", 280, 100}, {"Zed", 280, 900}}, {"Zed", "Abe"}, {1, 2}},
        {"more strokes but the same money shares the place before",
         {{"A", 270, 1000}, {"B", 275, 1000}, {"C", 280, 400}}, {"A", "B", "C"}, {1, 1, 2}},
        {"places follow money only against the entry before",
         {{"A", 270, 900}, {"B", 271, 500}, {"C", 272, 900}}, {"A", "B", "C"}, {1, 2, 3}},
        {"money at its limits, and more strokes beating any money",
         {{"A", 280, INT32_MIN}, {"B", 280, INT32_MAX}, {"C", 280, 0}, {"D", 281, INT32_MAX}},
         {"B", "C", "A", "D"}, {1, 2, 3, 4}},
        {"one finisher", {{"A", 290, 0}}, {"A"}, {1}},
        {"no finishers", {}, {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<GolferWeekResult> list;
        std::int16_t id = 1;
        for (const auto& e : c.input) {
            GolferWeekResult r = make_result(id++, e.last, {e.strokes}, e.money);
            list.push_back(r);
        }
        // Sorts the list itself and fills in the places, so everything below reads the changed
        // list.
        sort_and_place_finishers(&list);
        std::vector<std::string> order;
        std::vector<int> places;
        for (const auto& r : list) {
            order.emplace_back(r.last_name);
            places.push_back(r.place);
        }
        EXPECT_EQ(order, c.order) << c.what;
        EXPECT_EQ(places, c.places) << c.what;
    }
}

// The three entries are equal in every sort key, so only a stable sort is certain to keep the IDs
// in order 1, 2, 3.
TEST(WeekResultsSort, EqualLastNamesKeepTheirRetrievalOrder) {
    std::vector<GolferWeekResult> list = {make_result(1, "Smith", {280}, 100),
                                          make_result(2, "Smith", {280}, 100),
                                          make_result(3, "Smith", {280}, 100)};
    sort_and_place_finishers(&list);
    EXPECT_EQ(list[0].golfer_id, 1);
    EXPECT_EQ(list[1].golfer_id, 2);
    EXPECT_EQ(list[2].golfer_id, 3);
}

TEST(WeekResultsSort, MakeFinisherTakesTheWeeksColumn) {
    league::GolferRecord g = make_golfer(7, 2, "Lopez", "Ann", 9, {70, 71, 0, 0, 0}, 12345);
    // A decoy in the column before: reading one week off would give 99 for the first round.
    g.round_scores[0][8] = 99;
    const GolferWeekResult r = make_finisher(g, 9, 1);
    EXPECT_EQ(r.golfer_id, 7);
    EXPECT_STREQ(r.last_name, "Lopez");
    EXPECT_STREQ(r.first_name, "Ann");
    EXPECT_EQ(r.money, 12345);
    EXPECT_EQ(r.round_strokes[0], 70);
    EXPECT_EQ(r.round_strokes[1], 71);
    EXPECT_EQ(r.total_strokes, 141);
    // The place stays 0 here, as it depends on the other finishers and is set only by
    // sort_and_place_finishers.
    EXPECT_EQ(r.place, 0);
    EXPECT_EQ(r.tour_index, 1);
}

// ---- golfer's result from the lists ----------------------------------------------------

TEST(ScoringGolferResult, FinishersFirstThenCutsWithTheirFixedFigures) {
    // The finisher is on the second tour and the cut golfer on the first, so the search has to go
    // through more than one tour and through both kinds of list.
    WeekResults week = make_week(1, 1);
    week.finishers[1].push_back(make_result(5, "Fin", {70, 70}, 800, 3, 1));
    CutEntry cut;
    cut.golfer_id = 6;
    std::strcpy(cut.last_name, "Cut");
    std::strcpy(cut.first_name, "Ed");
    cut.tour_index = 0;
    week.cuts[0].push_back(cut);

    GolferWeekResult r;
    // A return of 1 means found. The asserts stop the test before it reads a result that was not
    // filled in.
    ASSERT_EQ(find_golfer_week_result(week, 5, &r), 1);
    EXPECT_EQ(r.place, 3);
    EXPECT_EQ(r.money, 800);
    EXPECT_EQ(r.tour_index, 1);

    ASSERT_EQ(find_golfer_week_result(week, 6, &r), 1);
    EXPECT_STREQ(r.last_name, "Cut");
    EXPECT_STREQ(r.first_name, "Ed");
    // A cut entry is given only an ID, names and a tour, so the figures are fixed ones: no money,
    // -1 for the first round, total and place, and 0 for the second round. The scoring rules rely
    // on these values to tell a cut from a finish.
    EXPECT_EQ(r.money, 0);
    EXPECT_EQ(r.round_strokes[0], -1);
    EXPECT_EQ(r.round_strokes[1], 0);
    EXPECT_EQ(r.total_strokes, -1);
    EXPECT_EQ(r.place, -1);
}

// ---- calendar --------------------------------------------------------------------

TEST(WeekCalendar, DayOfYearAndMonthDay) {
    struct DoyCase {
        int year, month, day, want;
    };
    // Years have two digits here. March 1 is day 31 + 28 + 1 = 60, or 61 in a leap year, and year
    // 0 counts as a leap year. Day 0 of January gives 0.
    const DoyCase doy[] = {
        {91, 1, 1, 1},   {91, 3, 1, 60},  {92, 3, 1, 61},   {0, 3, 1, 61}, // 00 divisible by 400
        {91, 12, 31, 365}, {92, 12, 31, 366}, {91, 1, 0, 0},
    };
    for (const auto& c : doy) {
        EXPECT_EQ(day_of_year(c.year, c.month, c.day), c.want)
            << c.year << "/" << c.month << "/" << c.day;
    }
    struct MdCase {
        int year, days, month, day;
    };
    // The reverse direction takes four-digit years, so 1900 can be told from 2000: day 60 is March
    // 1 in the first and February 29 in the second. Day 357 is 357 - 334 = December 23, or
    // December 22 in a leap year. Day 0 comes back as month 1, day 0, matching the case above.
    const MdCase md[] = {
        {1991, 0, 1, 0},   {1991, 31, 1, 31},  {1991, 32, 2, 1},  {1991, 59, 2, 28},
        {1991, 60, 3, 1},  {1992, 60, 2, 29},  {2000, 60, 2, 29}, {1900, 60, 3, 1},
        {1991, 357, 12, 23}, {1992, 357, 12, 22},
    };
    for (const auto& c : md) {
        // No case expects -1, so an output that is never written fails the checks.
        int m = -1, d = -1;
        day_to_month_day(c.year, c.days, &m, &d);
        EXPECT_EQ(m, c.month) << c.year << " day " << c.days;
        EXPECT_EQ(d, c.day) << c.year << " day " << c.days;
    }
}

} // namespace
