// The league's rules over the records on file: every team a league names
// in its owner IDs is on file, and named once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/store.h"
#include "league/dataset.h"
#include "league/league_check.h"
#include "league/records.h"
#include "tests/scratch_dir.h"

namespace {

// Ends each message with a newline, so comparing the joined text with one expected message also
// checks the count: a second message would make the text longer.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += x + "\n";
    return s;
}

TEST(LeagueCheck, EveryTeamALeagueNamesIsOnFileOnce) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> owner_ids;
        const char* problem; // "" when sound
    };
    const Case cases[] = {
        {"every team on file", {1, 2, 3}, ""},
        {"no team named", {}, ""},
        {"team 99 not on file", {1, 99}, "league.dat: league 1 names team 99 among its owner IDs, and no team 99 is on file"},
        {"team 2 named twice", {2, 1, 2}, "league.dat: league 1 names team 2 twice among its owner IDs"},
    };
    // Every case adds owners 1 to 3 and league 1 again, so each one starts from a data set created
    // anew inside its own scratch directory.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fqtest::ScratchDir dir;
        ASSERT_EQ(league::create_program_data_set(), 0);
        ASSERT_EQ(store_open("golf.par"), 0);
        for (int id = 1; id <= 3; ++id) {
            league::OwnerRecord o;
            o.owner_id = id;
            o.league_id = 1;
            ASSERT_EQ(league::add_record(league::kOwnerFile, o), 0);
        }
        league::LeagueRecord l;
        l.league_id = 1;
        // Fills the front of the array and leaves the other slots at their default. The empty case
        // expects no problem, so default slots must not count as named teams.
        for (std::size_t i = 0; i < c.owner_ids.size(); ++i) l.owner_ids[i] = c.owner_ids[i];
        ASSERT_EQ(league::add_record(league::kLeagueFile, l), 0);
        std::vector<std::string> problems;
        // The result is 0 in all four cases, even where a rule is broken; findings come back
        // through the vector alone.
        EXPECT_EQ(league::check_league_rules(&problems), 0);
        if (*c.problem == '\0')
            EXPECT_TRUE(problems.empty()) << joined(problems);
        else
            EXPECT_EQ(joined(problems), std::string(c.problem) + "\n");
        ASSERT_EQ(store_close(), 0);
    }
}

} // namespace
