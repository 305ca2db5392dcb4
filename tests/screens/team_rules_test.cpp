// A team's place in the league, the roster copy and the trades, apart from
// the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screens/team_rules.h"

namespace {

// Places the ids from the front of the list, where 0 stands for an empty place, so a test can
// build a gap by passing one. There is no bounds check, so ids may hold at most league::kMaxTeams
// entries. teams_in_league is not set here, which leaves the counts checked below to join_league
// and leave_league.
league::LeagueRecord league_of(std::vector<int> ids, int commissioner = 0) {
    league::LeagueRecord l;
    l.league_id = 1;
    for (std::size_t i = 0; i < ids.size(); ++i)
        l.owner_ids[i] = ids[i];
    l.commissioner_id = commissioner;
    // Six bytes are the five digits and the closing null. Only a league with a commissioner gets a
    // zip code other than 00000, so its reset can be seen when the commissioner leaves.
    std::memcpy(l.zip_code, commissioner ? "33012" : "00000", 6);
    return l;
}
// Takes the whole array, empty places included, so a comparison also catches an id left behind
// after the last team.
std::vector<int> ids_of(const league::LeagueRecord& l) {
    return std::vector<int>(l.owner_ids, l.owner_ids + league::kMaxTeams);
}

TEST(TeamRules, JoinAndLeaveTheLeague) {
    // The gap in the middle shows that a new team takes the first empty place: 9 lands between 3
    // and 7, not after 7.
    league::LeagueRecord l = league_of({3, 0, 7});
    ASSERT_TRUE(team::join_league(&l, 9));
    EXPECT_EQ(ids_of(l), (std::vector<int>{3, 9, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(l.teams_in_league, 3);

    // All twelve places are taken, so the join must be refused and the list left as it was.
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
    // Team 4 stands at places 1 and 4. Both entries go and the gaps close, leaving 6 and 9 in
    // their old order; commissioner 6 is not the one leaving and stays.
    ASSERT_TRUE(team::leave_league(&g, 4));
    EXPECT_EQ(ids_of(g), (std::vector<int>{6, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(g.teams_in_league, 2);
    EXPECT_EQ(g.commissioner_id, 6);

    league::LeagueRecord n = league_of({3, 7}, 7);
    EXPECT_FALSE(team::leave_league(&n, 5));
    EXPECT_EQ(ids_of(n), (std::vector<int>{3, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(n.commissioner_id, 7);
}

// A roster history: the rosters of slots 0 to 3, each from its week until
// the next one's week (the first from week 0).
struct Held {
    int from;
    std::vector<int> golfers;
};
// The history must be in ascending order of weeks. With {{0, a}, {2, b}}, weeks 0 and 1 hold a and
// weeks 2 to 51 hold b. Slots past the end of a golfers list keep what blank_team put there.
league::OwnerRecord team_holding(const std::vector<Held>& history) {
    league::OwnerRecord t = team::blank_team();
    for (std::size_t h = 0; h < history.size(); ++h) {
        const int to = h + 1 < history.size() ? history[h + 1].from : league::kWeeks;
        for (int w = history[h].from; w < to; ++w)
            for (std::size_t s = 0; s < history[h].golfers.size(); ++s)
                t.roster[s][w] = static_cast<std::int16_t>(history[h].golfers[s]);
    }
    return t;
}

// The weeks first to last.
std::vector<int> weeks(int first, int last) {
    // Both ends are included; a first above last gives an empty list.
    std::vector<int> w;
    for (int i = first; i <= last; ++i)
        w.push_back(i);
    return w;
}

// The later weeks are compared as whole rosters with the saved week's old roster: equal ones take
// the new roster, others are kept and reported. In the undone trade, weeks 2-3 hold b and stay,
// while weeks 4 to 51 equal a again and take golfer 6 in slot 1. The comparison therefore goes on
// past the first differing week. A save that changes nothing reports no kept weeks, even where
// later rosters differ.
TEST(TeamRules, ASaveCarriesTheRosterOverTheWeeksThatWereCopies) {
    const std::vector<int> a = {1, 5, 2, 40}, b = {1, 5, 8, 40}; // b: slot 2 traded, 2 -> 8
    struct Case {
        const char* what;
        std::vector<Held> history;
        int week;
        std::vector<int> typed; // the week's roster as saved
        std::vector<Held> after;
        std::vector<int> kept;
    };
    const std::vector<Case> cases = {
        {"no later trade", {{0, a}}, 1, {1, 6, 2, 40}, {{0, a}, {1, {1, 6, 2, 40}}}, {}},
        {"a trade in a later week",
         {{0, a}, {2, b}},
         1,
         {1, 6, 2, 40},
         {{0, a}, {1, {1, 6, 2, 40}}, {2, b}},
         weeks(2, 51)},
        {"a trade in a later week, undone two weeks on",
         {{0, a}, {2, b}, {4, a}},
         1,
         {1, 6, 2, 40},
         {{0, a}, {1, {1, 6, 2, 40}}, {2, b}, {4, {1, 6, 2, 40}}},
         weeks(2, 3)},
        {"a trade in the same week", {{0, a}, {3, b}}, 3, {1, 5, 9, 40}, {{0, a}, {3, {1, 5, 9, 40}}}, {}},
        {"a trade before a later one",
         {{0, a}, {5, b}},
         3,
         {1, 7, 2, 40},
         {{0, a}, {3, {1, 7, 2, 40}}, {5, b}},
         weeks(5, 51)},
        {"a change of no slot", {{0, a}, {2, b}}, 1, a, {{0, a}, {2, b}}, {}},
        {"the last week", {{0, a}}, 51, {1, 6, 2, 40}, {{0, a}, {51, {1, 6, 2, 40}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const league::OwnerRecord before = team_holding(c.history);
        league::OwnerRecord t = before;
        // Only the saved week is overwritten, so its old roster survives in before alone;
        // copy_roster_forward needs that to tell which later weeks were copies.
        for (std::size_t s = 0; s < c.typed.size(); ++s)
            t.roster[s][c.week] = static_cast<std::int16_t>(c.typed[s]);
        const std::vector<int> kept = team::copy_roster_forward(&t, before, c.week);
        const league::OwnerRecord want = team_holding(c.after);
        // Covers every slot and week, so a change to an earlier week or an unused slot fails too.
        for (int w = 0; w < league::kWeeks; ++w)
            for (int s = 0; s < league::kRosterSlots; ++s)
                EXPECT_EQ(t.roster[s][w], want.roster[s][w]) << "slot " << s << " week " << w;
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(TeamRules, TheWeeksKeptInWords) {
    struct Case {
        std::vector<int> weeks;
        const char* words;
    };
    // Nine weeks with no two adjacent make nine separate ranges; here the note gives their number
    // instead of listing them.
    const std::vector<int> every_other = {2, 4, 6, 8, 10, 12, 14, 16, 18};
    const std::vector<Case> cases = {
        {{}, ""},
        {{5}, "week 5 keeps its own roster"},
        {{2, 3}, "weeks 2-3 keep their own rosters"},
        {{2, 3, 7}, "weeks 2-3 and 7 keep their own rosters"},
        {{2, 3, 7, 9, 10}, "weeks 2-3, 7 and 9-10 keep their own rosters"},
        {every_other, "9 later weeks keep their own rosters"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(team::kept_rosters_note(c.weeks), c.words);
}

TEST(TeamRules, FirstEmptySlotOfTheLeaguesSlots) {
    league::OwnerRecord t = team::blank_team();
    t.roster[2][10] = 8;
    EXPECT_EQ(team::first_empty_slot(t, 3, 10), 0);
    t.roster[0][10] = 4;
    t.roster[1][10] = 5;
    // Slot 3 is empty as well, but a league of three slots ends at slot 2, so the answer is -1.
    // With four slots the same roster gives 3.
    EXPECT_EQ(team::first_empty_slot(t, 3, 10), -1);
    EXPECT_EQ(team::first_empty_slot(t, 4, 10), 3);
}

// A trade counts when the typed golfer differs from both the stored one and last week's. With 17
// last week and 20 stored, typing 21 counts one, while going back to 17 counts none and leaves the
// earlier totals alone.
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
        // Totals that don't start at zero show that the count adds to them: one trade takes 2 to 3
        // and -400 to -600.
        before.trades_ytd = 2;
        before.season_total_c = -400;
        // Week 0 has no week before it, and the index would be -1.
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
