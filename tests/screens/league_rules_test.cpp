// The league form's field checks and the new league, apart from the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screens/league_rules.h"

namespace {

// Checks the rules behind the league form by calling them directly on LeagueRecord values, with no
// data set or screen involved. Each test starts from new_league() and changes the members it is
// about, so the defaults pinned in the first test are the base of the others. field_check takes
// the whole record and the number of the field being left, and returns a message or nullptr, so
// the same counts can pass at one field and be refused at another. can_delete looks at the owner
// slots and the commissioner.
TEST(LeagueRules, NewLeague) {
    const league::LeagueRecord l = league::new_league();
    EXPECT_EQ(l.league_id, 1);
    EXPECT_STREQ(l.zip_code, "00000");
    EXPECT_STREQ(l.league_name, "");
    EXPECT_EQ(l.golfers_per_team, 10);
    EXPECT_EQ(l.pga_golfers, 10);
    EXPECT_EQ(l.lpga_golfers + l.senior_golfers + l.teams_in_league + l.commissioner_id, 0);
    EXPECT_EQ(l.standard_draft, 1);
    const std::int16_t* sw = &l.top_three_finishers;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sw[i], 1) << i;
    for (const std::int32_t id : l.owner_ids)
        EXPECT_EQ(id, 0);
    EXPECT_TRUE(league::can_delete(l));
}

TEST(LeagueRules, FieldChecks) {
    struct Case {
        int golfers_per_team, pga, lpga, senior;
        int field;
        const char* message; // nullptr: accepted
    };
    const char* const kSize = "Invalid, Select from 2 to 10 Golfers";
    const char* const kOver = "PGA+LPGA+SENIOR can't excede Golfers/Team";
    const char* const kEqual = "PGA+LPGA+SENIOR must equal Golfers/Team";
    // Rows are Golfers/Team, the three tour counts, the field left and the expected answer. With
    // 2+2+3 = 7 against 6 at SENIOR both the over and the equal rule are broken, and the over
    // message must win.
    const std::vector<Case> cases = {
        {1, 0, 0, 0, league::kFieldGolfersPerTeam, kSize},
        {0, 0, 0, 0, league::kFieldGolfersPerTeam, kSize},
        {11, 0, 0, 0, league::kFieldGolfersPerTeam, kSize},
        {2, 0, 0, 0, league::kFieldGolfersPerTeam, nullptr},
        {10, 0, 0, 0, league::kFieldGolfersPerTeam, nullptr},
        {6, 4, 0, 0, league::kFieldPga, nullptr},
        {6, 4, 3, 0, league::kFieldLpga, kOver},
        {6, 7, 0, 0, league::kFieldPga, kOver},
        {6, 2, 2, 1, league::kFieldSenior, kEqual},
        {6, 2, 2, 1, league::kFieldLpga, nullptr}, // short of the sum: only SENIOR asks for it
        {6, 2, 2, 3, league::kFieldSenior, kOver},
        {6, 2, 2, 2, league::kFieldSenior, nullptr},
        // Lowering Golfers/Team later is not checked against the counts.
        {4, 2, 2, 2, league::kFieldGolfersPerTeam, nullptr},
        {10, 8, 0, 0, league::kFieldPga, nullptr},
        {10, 10, 0, 0, league::kFieldName, nullptr},
    };
    for (const auto& c : cases) {
        league::LeagueRecord l = league::new_league();
        l.golfers_per_team = static_cast<std::int16_t>(c.golfers_per_team);
        l.pga_golfers = static_cast<std::int16_t>(c.pga);
        l.lpga_golfers = static_cast<std::int16_t>(c.lpga);
        l.senior_golfers = static_cast<std::int16_t>(c.senior);
        const char* got = league::field_check(l, c.field);
        // A nullptr answer is turned into "(accepted)" on both sides, so a mismatch prints as
        // readable text.
        EXPECT_STREQ(got ? got : "(accepted)", c.message ? c.message : "(accepted)")
            << c.golfers_per_team << " " << c.pga << "/" << c.lpga << "/" << c.senior << " field "
            << c.field;
    }

    // The standard draft and the eight switches take 0 or 1 only.
    for (int f = league::kFieldStandardDraft; f <= league::kFieldLastSwitch; ++f) {
        // kFieldTeams lies inside the looped range but holds a count, so the 0 or 1 rule is not
        // asked of it.
        if (f == league::kFieldTeams)
            continue;
        for (const int v : {0, 1, 2, 9}) {
            league::LeagueRecord l = league::new_league();
            // The switches are reached by their offset from top_three_finishers, so their order in
            // the record must match the field numbers: kFieldFirstSwitch gives offset 0.
            std::int16_t* field = f == league::kFieldStandardDraft
                                      ? &l.standard_draft
                                      : &l.top_three_finishers + (f - league::kFieldFirstSwitch);
            *field = static_cast<std::int16_t>(v);
            const char* got = league::field_check(l, f);
            if (v <= 1)
                EXPECT_EQ(got, nullptr) << f << " " << v;
            else
                EXPECT_STREQ(got, "Invalid, Select 0 to Disable or 1 to Enable") << f << " " << v;
        }
    }
}

TEST(LeagueRules, DeleteOnlyWithoutTeamsAndCommissioner) {
    league::LeagueRecord l = league::new_league();
    // The last of the twelve slots is filled while teams_in_league stays 0, so a check of the
    // first slot or of the team count alone would fail here.
    l.owner_ids[11] = 4;
    EXPECT_FALSE(league::can_delete(l));
    l.owner_ids[11] = 0;
    l.commissioner_id = 4;
    EXPECT_FALSE(league::can_delete(l));
    l.commissioner_id = 0;
    EXPECT_TRUE(league::can_delete(l));
}

} // namespace
