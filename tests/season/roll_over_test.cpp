// The career roll-over: a golfer's season counted week by week from the
// week's results as the results report lists them, added to the previous
// years' figures; the teams cleared for the new season.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "season/roll_over.h"
#include "tests/test_seed.h"

namespace {

using season::GolferSeason;

// One week of a golfer: round 1's score (-1 a missed cut; the whole score of
// the week, the other rounds left 0) and the money.
struct Week {
    // Used directly as an array index in golfer(), so it must be at least 0 and below
    // league::kWeeks.
    int week;
    int strokes;
    int money;
};

// Fills just the fields these tests need. A week that isn't listed stays as a new record has it,
// which the cases rely on to mean that the golfer didn't play.
league::GolferRecord golfer(int id, int tour, const char* last, const std::vector<Week>& weeks) {
    league::GolferRecord g;
    g.golfer_id = static_cast<std::int16_t>(id);
    g.tour = static_cast<std::int16_t>(tour);
    std::strncpy(g.last_name, last, sizeof g.last_name - 1);
    for (const Week& w : weeks) {
        g.round_scores[0][w.week] = static_cast<std::int16_t>(w.strokes);
        g.money_by_week[w.week] = w.money;
        g.place_by_week[w.week] = 77; // a stored place: the list's own places count
    }
    return g;
}

// The PGA field of weeks 1, 2 and 3 (week 4 has no tournament): four
// golfers who finish 280 ($100,000), 283 ($60,000), 286 ($30,000) and 290
// ($20,000) every week, so places 1 to 4 are theirs unless the golfer of the
// case comes between them.
std::vector<league::GolferRecord> field() {
    std::vector<league::GolferRecord> f;
    const char* names[] = {"Adams", "Baker", "Clark", "Drew"};
    const int strokes[] = {280, 283, 286, 290};
    const int money[] = {100000, 60000, 30000, 20000};
    for (int i = 0; i < 4; ++i) {
        std::vector<Week> weeks;
        for (int w = 1; w <= 3; ++w)
            weeks.push_back({w, strokes[i], money[i]});
        // The ids are 11 to 14, apart from the 20 that the case's golfer gets, so no two golfers
        // in a list share one.
        f.push_back(golfer(11 + i, 1, names[i], weeks));
    }
    return f;
}

// Indexed by week, then by tour less one, so column 0 is tour 1. The braces set the other entries
// to false: week 4 and the whole of tour 2 have no tournament, which the last two cases of
// kSeasons rely on.
season::TournamentWeeks pga_weeks_1_to_3() {
    season::TournamentWeeks weeks{};
    for (int w = 1; w <= 3; ++w)
        weeks[static_cast<std::size_t>(w)][0] = true;
    return weeks;
}

struct SeasonCase {
    const char* name;
    int tour;
    std::vector<Week> weeks;
    GolferSeason expected; // entered, finished, first, second, third, money
};

// Places follow from the field's 280, 283, 286 and 290. In the case with a second and a third, 281
// is behind 280 alone and 284 behind 280 and 283; the money is 70000 + 40000 = 110000. With 300
// strokes the golfer is behind all four, so three weeks bring 1000 + 1500 + 2500 = 5000 and no
// place.
const SeasonCase kSeasons[] = {
    {"no events", 1, {}, {0, 0, 0, 0, 0, 0}},
    {"cuts only, money stored in a cut week counts nothing", 1, {{1, -1, 5000}, {2, -1, 0}}, {2, 0, 0, 0, 0, 0}},
    {"a win", 1, {{2, 270, 150000}}, {1, 1, 1, 0, 0, 150000}},
    {"second and third", 1, {{1, 281, 70000}, {3, 284, 40000}}, {2, 2, 0, 1, 1, 110000}},
    {"tied with the winner: both first", 1, {{1, 280, 100000}}, {1, 1, 1, 0, 0, 100000}},
    {"more strokes than the winner, the same money: the same place", 1, {{2, 282, 100000}},
     {1, 1, 1, 0, 0, 100000}},
    {"money in every week, no place", 1, {{1, 300, 1000}, {2, 300, 1500}, {3, 300, 2500}}, {3, 3, 0, 0, 0, 5000}},
    {"added mid-season: nothing before week 3", 1, {{3, 291, 9000}}, {1, 1, 0, 0, 0, 9000}},
    {"a result in a week without a tournament", 1, {{4, 260, 500000}}, {0, 0, 0, 0, 0, 0}},
    {"a tour without a tournament that week", 2, {{1, 260, 500000}, {2, -1, 0}}, {0, 0, 0, 0, 0, 0}},
};

TEST(GolferSeasons, CountedWeekByWeekFromTheWeeksResults) {
    for (const SeasonCase& c : kSeasons) {
        SCOPED_TRACE(c.name);
        std::vector<league::GolferRecord> golfers = field();
        // Added last, so that seasons.back() is this golfer: the seasons come back in the order of
        // the golfers passed in.
        golfers.push_back(golfer(20, c.tour, "Moss", c.weeks));
        const std::vector<GolferSeason> seasons =
            season::count_golfer_seasons(golfers, pga_weeks_1_to_3());
        ASSERT_EQ(seasons.size(), golfers.size());
        const GolferSeason& got = seasons.back();
        EXPECT_EQ(got.events_entered, c.expected.events_entered);
        EXPECT_EQ(got.events_finished, c.expected.events_finished);
        EXPECT_EQ(got.first_places, c.expected.first_places);
        EXPECT_EQ(got.second_places, c.expected.second_places);
        EXPECT_EQ(got.third_places, c.expected.third_places);
        EXPECT_EQ(got.money_won, c.expected.money_won);
    }
    // The field's leader without anyone between: first in each of three weeks.
    const std::vector<GolferSeason> alone = season::count_golfer_seasons(field(), pga_weeks_1_to_3());
    EXPECT_EQ(alone[0], (GolferSeason{3, 3, 3, 0, 0, 300000}));
    EXPECT_EQ(alone[3], (GolferSeason{3, 3, 0, 0, 0, 60000}));
}

// The places of a whole field, as the results report places the week's
// list, against the season counted: a random field of two tours with many
// ties on strokes and money, and some weeks without a tournament.
TEST(GolferSeasons, AsEveryWeeksWholeListPlacesTheFieldAtRandom) {
    const std::uint32_t seed = fqtest::test_seed(52);
    SCOPED_TRACE(fqtest::seed_trace(seed));
    std::mt19937 rng(seed);
    std::vector<league::GolferRecord> golfers;
    for (int tour = 1; tour <= 2; ++tour)
        for (int i = 0; i < 150; ++i) {
            std::vector<Week> weeks;
            for (int w = 0; w < league::kWeeks; ++w) {
                // Of the ten values, 0 and 1 are a missed cut, 2 to 7 a finish, and 8 and 9 leave
                // the golfer out of the week. About 90 of a tour's 150 golfers finish, with at
                // most 6 x 4 = 24 different pairs of strokes and money, so ties are plentiful.
                const unsigned roll = rng() % 10;
                if (roll < 2)
                    weeks.push_back({w, -1, 0});
                else if (roll < 8)
                    weeks.push_back({w, 270 + static_cast<int>(rng() % 6), 1000 * static_cast<int>(rng() % 4)});
            }
            // Forty names for 150 golfers a tour, so last names repeat and the sort below meets
            // equal keys. The ids stay unique: 1000 to 1149 and 2000 to 2149.
            const std::string name = "N" + std::to_string(rng() % 40);
            golfers.push_back(golfer(tour * 1000 + i, tour, name.c_str(), weeks));
        }
    // Tour first, then last name; golfers of equal name stay in the order they were made. The sort
    // has to come before the counting, because want and got are matched by position in this
    // vector.
    std::stable_sort(golfers.begin(), golfers.end(), [](const auto& a, const auto& b) {
        return a.tour != b.tour ? a.tour < b.tour : std::strcmp(a.last_name, b.last_name) < 0;
    });
    season::TournamentWeeks weeks{};
    for (int w = 0; w < league::kWeeks; ++w)
        for (int p = 0; p < 2; ++p)
            weeks[static_cast<std::size_t>(w)][static_cast<std::size_t>(p)] = rng() % 5 != 0;
    std::vector<GolferSeason> want(golfers.size());
    for (int w = 0; w < league::kWeeks; ++w)
        for (int p = 0; p < 2; ++p) {
            if (!weeks[static_cast<std::size_t>(w)][static_cast<std::size_t>(p)])
                continue;
            std::vector<GolferWeekResult> list;
            // g has to be a reference: the index into want is worked out from its address, which a
            // copy wouldn't share.
            for (const league::GolferRecord& g : golfers) {
                if (g.tour != p + 1)
                    continue;
                // A missed cut counts as entered but never joins the list, so it takes no place
                // from a finisher and its money is left out. A 0 in round 1 means not played and
                // counts nothing.
                if (g.round_scores[0][w] == -1)
                    ++want[static_cast<std::size_t>(&g - golfers.data())].events_entered;
                else if (g.round_scores[0][w] != 0)
                    list.push_back(make_finisher(g, w, p));
            }
            sort_and_place_finishers(&list);
            for (const GolferWeekResult& r : list) {
                // Sorting loses the golfers' positions, so each result is traced back by its id,
                // which is why the ids must not repeat.
                const auto at = std::find_if(golfers.begin(), golfers.end(),
                                             [&](const auto& g) { return g.golfer_id == r.golfer_id; });
                GolferSeason& s = want[static_cast<std::size_t>(at - golfers.begin())];
                ++s.events_entered;
                ++s.events_finished;
                s.first_places += r.place == 1;
                s.second_places += r.place == 2;
                s.third_places += r.place == 3;
                s.money_won += r.money;
            }
        }
    const std::vector<GolferSeason> got = season::count_golfer_seasons(golfers, weeks);
    int placed = 0;
    for (std::size_t i = 0; i < golfers.size(); ++i) {
        EXPECT_EQ(got[i], want[i]) << "golfer " << golfers[i].golfer_id;
        placed += want[i].first_places + want[i].second_places + want[i].third_places;
    }
    EXPECT_GT(placed, 100) << "the field's ties give many golfers a place";
}

struct FiguresCase {
    const char* name;
    int entered, finished, firsts, money, lifetime; // before
    GolferSeason season;
    int want_entered, want_finished, want_firsts, want_money, want_lifetime;
    std::vector<std::string> stopped; // the figures that stop at their maximum
};

// In the last row events would reach 998 + 2 = 1000 and stop at 999, first places 99 + 1 = 100 and
// stop at 99, and money 99999000 + 5000 = 100004000 and stop at 99999999. Lifetime money, 99990000
// + 5000 = 99995000, still fits. The stopped names are compared in order, so the notices have to
// come in this order too.
const FiguresCase kFigures[] = {
    {"added up", 10, 8, 1, 1000, 9000, {3, 2, 1, 0, 0, 500}, 13, 10, 2, 1500, 9500, {}},
    {"a first season", 0, 0, 0, 0, 0, {1, 0, 0, 0, 0, 0}, 1, 0, 0, 0, 0, {}},
    {"events and money stop at their maximum", 998, 990, 99, 99999000, 99990000,
     {2, 1, 1, 0, 0, 5000}, 999, 991, 99, 99999999, 99995000,
     {"events entered", "first places", "money won"}},
};

TEST(GolferRollOver, TheSeasonJoinsThePreviousYearsAndEveryWeekIsCleared) {
    for (const FiguresCase& c : kFigures) {
        SCOPED_TRACE(c.name);
        // The weeks stored here are there to be cleared, not counted: roll_over_golfer adds the
        // season it is given, so the 7000 must not show up in the totals. In the first row the
        // money is 1000 + 500 = 1500.
        league::GolferRecord g = golfer(5, 1, "Rosby", {{1, 280, 7000}, {2, -1, 0}});
        g.prev_events_entered = static_cast<std::int16_t>(c.entered);
        g.prev_events_finished = static_cast<std::int16_t>(c.finished);
        g.prev_first_places = static_cast<std::int16_t>(c.firsts);
        g.prev_money_won = c.money;
        g.lifetime_money = c.lifetime;
        // Set to something other than 0, so that the checks below can tell cleared from never set.
        // The age has to survive.
        g.reserved_reals[3] = 1.5;
        g.reserved_a = 4;
        g.age = 41;
        std::vector<season::RollOverNotice> notices;
        season::roll_over_golfer(&g, c.season, &notices);
        EXPECT_EQ(g.prev_events_entered, c.want_entered);
        EXPECT_EQ(g.prev_events_finished, c.want_finished);
        EXPECT_EQ(g.prev_first_places, c.want_firsts);
        EXPECT_EQ(g.prev_money_won, c.want_money);
        EXPECT_EQ(g.lifetime_money, c.want_lifetime);
        std::vector<std::string> stopped;
        for (const season::RollOverNotice& n : notices) {
            EXPECT_EQ(n.golfer_id, 5);
            EXPECT_GT(n.wanted, n.kept);
            stopped.push_back(n.figure);
        }
        EXPECT_EQ(stopped, c.stopped);
        // A golfer as one just added: every week's rounds, place and money 0.
        league::GolferRecord fresh = golfer(5, 1, "Rosby", {});
        for (int w = 0; w < league::kWeeks; ++w) {
            for (int r = 0; r < league::kRounds; ++r)
                EXPECT_EQ(g.round_scores[r][w], 0);
            EXPECT_EQ(g.place_by_week[w], 0);
            EXPECT_EQ(g.money_by_week[w], 0);
            EXPECT_EQ(g.reserved_reals[w], fresh.reserved_reals[w]);
        }
        EXPECT_EQ(g.reserved_a, 0);
        EXPECT_EQ(g.age, 41);
        EXPECT_STREQ(g.last_name, "Rosby");
    }
}

TEST(TeamRollOver, RostersPointsTradesAndTotalsClearedOrTheRosterKeptInEveryWeek) {
    league::OwnerRecord t;
    t.owner_id = 3;
    std::strcpy(t.last_name, "Clark");
    for (int w = 0; w < league::kWeeks; ++w) {
        // Negative up to week 4, 0 in week 5 and positive after it, so both signs are seen to be
        // cleared.
        t.points_by_week[w] = static_cast<std::int16_t>(w * 10 - 50);
        t.roster[0][w] = static_cast<std::int16_t>(w < 20 ? 11 : 12);
        t.roster[1][w] = 30;
    }
    t.trades_ytd = 2;
    t.season_total_c = -400;
    t.season_count_a = 1;
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "cleared");
        league::OwnerRecord r = t;
        season::roll_over_team(&r, keep, 25);
        for (int w = 0; w < league::kWeeks; ++w) {
            EXPECT_EQ(r.points_by_week[w], 0);
            // The roster of week 25 (the trade of week 20 in slot 1) in
            // every week, so that week 1 holds no trade.
            EXPECT_EQ(r.roster[0][w], keep ? 12 : 0);
            // Slot 2 held golfer 30 in every week. Slot 3 was never filled, so it is 0 even when
            // the roster is kept.
            EXPECT_EQ(r.roster[1][w], keep ? 30 : 0);
            EXPECT_EQ(r.roster[2][w], 0);
        }
        EXPECT_EQ(r.trades_ytd, 0);
        EXPECT_EQ(r.season_total_c, 0);
        EXPECT_EQ(r.season_count_a, 0);
        EXPECT_EQ(r.owner_id, 3);
        EXPECT_STREQ(r.last_name, "Clark");
    }
}

} // namespace
