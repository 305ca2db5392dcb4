// A team's place in the league, the roster copy and the trades, apart from
// the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screens/team_rules.h"

namespace {

league::LeagueRecord league_of(std::vector<int> ids, int commissioner = 0) {
    league::LeagueRecord l;
    l.league_id = 1;
    for (std::size_t i = 0; i < ids.size(); ++i)
        l.owner_ids[i] = ids[i];
    l.commissioner_id = commissioner;
    std::memcpy(l.zip_code, commissioner ? "33012" : "00000", 6);
    return l;
}
std::vector<int> ids_of(const league::LeagueRecord& l) {
    return std::vector<int>(l.owner_ids, l.owner_ids + league::kMaxTeams);
}

TEST(TeamRules, JoinAndLeaveTheLeague) {
    league::LeagueRecord l = league_of({3, 0, 7});
    ASSERT_TRUE(team::join_league(&l, 9));
    EXPECT_EQ(ids_of(l), (std::vector<int>{3, 9, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(l.teams_in_league, 3);

    league::LeagueRecord full = league_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_FALSE(team::join_league(&full, 13));
    EXPECT_EQ(ids_of(full), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // Out, the later teams move up; the commissioner is one no more.
    league::LeagueRecord c = league_of({3, 5, 7, 8}, 5);
    ASSERT_TRUE(team::leave_league(&c, 5));
    EXPECT_EQ(ids_of(c), (std::vector<int>{3, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.teams_in_league, 3);
    EXPECT_EQ(c.commissioner_id, 0);
    EXPECT_STREQ(c.zip_code, "00000");

    // A list with gaps (and the team twice) comes out closed up.
    league::LeagueRecord g = league_of({0, 4, 6, 0, 4, 9}, 6);
    ASSERT_TRUE(team::leave_league(&g, 4));
    EXPECT_EQ(ids_of(g), (std::vector<int>{6, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(g.teams_in_league, 2);
    EXPECT_EQ(g.commissioner_id, 6);

    league::LeagueRecord n = league_of({3, 7}, 7);
    EXPECT_FALSE(team::leave_league(&n, 5));
    EXPECT_EQ(ids_of(n), (std::vector<int>{3, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(n.commissioner_id, 7);
}

TEST(TeamRules, RosterCopiedIntoLaterWeeksOnly) {
    league::OwnerRecord t = team::blank_team();
    t.roster[0][9] = 4;
    t.roster[2][10] = 8;
    t.roster[9][10] = 2;
    team::copy_roster_forward(&t, 10);
    for (int w = 11; w < league::kWeeks; ++w) {
        EXPECT_EQ(t.roster[2][w], 8) << w;
        EXPECT_EQ(t.roster[9][w], 2) << w;
        EXPECT_EQ(t.roster[0][w], 0) << w;
    }
    EXPECT_EQ(t.roster[0][9], 4);
    EXPECT_EQ(t.roster[2][9], 0);
    EXPECT_EQ(team::first_empty_slot(t, 3, 10), 0);
    t.roster[0][10] = 4;
    t.roster[1][10] = 5;
    EXPECT_EQ(team::first_empty_slot(t, 3, 10), -1);
    EXPECT_EQ(team::first_empty_slot(t, 4, 10), 3);
}

TEST(TeamRules, TradesOfAnEdit) {
    struct Case {
        const char* what;
        int week;
        int week_before, stored, typed; // slot 3: the week before, stored this week, typed now
        int trades;
    };
    const std::vector<Case> cases = {
        {"a new golfer in place of last week's", 10, 17, 17, 20, 1},
        {"a third golfer the same week", 10, 17, 20, 21, 1},
        {"last week's golfer put back", 10, 17, 20, 17, 0},
        {"the slot unchanged", 10, 17, 20, 20, 0},
        {"week 0 never trades", 0, 0, 17, 20, 0},
    };
    for (const auto& c : cases) {
        league::OwnerRecord before = team::blank_team();
        before.trades_ytd = 2;
        before.season_total_c = -400;
        if (c.week > 0)
            before.roster[3][c.week - 1] = static_cast<std::int16_t>(c.week_before);
        before.roster[3][c.week] = static_cast<std::int16_t>(c.stored);
        league::OwnerRecord t = before;
        t.roster[3][c.week] = static_cast<std::int16_t>(c.typed);
        EXPECT_EQ(team::count_trades(&t, before, c.week), c.trades) << c.what;
        EXPECT_EQ(t.trades_ytd, 2 + c.trades) << c.what;
        EXPECT_EQ(t.season_total_c, -400 - 200 * c.trades) << c.what;
    }
}

} // namespace
