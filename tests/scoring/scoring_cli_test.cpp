// fairquill-data score and week on the fixture week, run as the user runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "league/records.h"
#include "db/store.h"
#include "tests/data_tool.h"
#include "tests/scoring/scoring_support.h"

using namespace scoring_test;

namespace {

using fqtest::ToolRun;
using fqtest::run_data_tool;

// Fifteen columns, with a field in each row for every name here. The seven scoring columns from
// top_three_points to trade_points add up to week_points.
const char* const kScoreHeader =
    "rank,owner_id,last_name,first_name,trades,top_three_points,money_points,average_points,"
    "average,top_ten_points,bonus_round_points,cut_points,trade_points,week_points,season_points\n";

// Runs the command without and then twice with --store, so printing and storing are checked apart.
// The fixture store is closed before each run and reopened only to inspect the owner record.
TEST(ScoringCli, ScorePrintsTheStandingsAndStoresOnlyWithStore) {
    TempDataSet data;
    add_week_fixture();
    store_close();
    write_current_week(kFixtureWeek, kFixtureSeason);

    // Row 1 adds up as 60 + 30 + 20 + 30 + 0 + 40 - 20 = 160, and 260 for the season means 100
    // came from earlier weeks. Rank follows season points. Clark's first name holds a comma, so
    // its field must be quoted to stay one column.
    const std::string sheet = std::string(kScoreHeader) +
                              "1,1,Adams,Pat,1,60,30,20,69.50,30,0,40,-20,160,260\n"
                              "2,2,Baker,Pat,0,40,10,30,65.00,20,20,0,0,120,170\n"
                              "3,3,Clark,\"Jo, Jr\",1,20,20,10,70.00,10,0,20,-20,60,60\n";
    ToolRun r = run_data_tool("score");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, sheet);
    ASSERT_EQ(store_open("golf.par"), 0);
    // Reads the record's raw byte, two bytes per week, without going through decode.
    EXPECT_EQ(owner_bytes(1)[134 + 2 * kFixtureWeek], 0); // not stored without --store
    store_close();

    r = run_data_tool("score --store");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, sheet);
    ASSERT_EQ(store_open("golf.par"), 0);
    league::OwnerRecord adams;
    league::decode(owner_bytes(1).data(), &adams);
    EXPECT_EQ(adams.points_by_week[kFixtureWeek], 160);
    store_close();

    // Adams must stay at 260 for the season: adding the week to an already stored 160 would print
    // 420.
    r = run_data_tool("score --store"); // again: the same sheet, the same slot
    EXPECT_EQ(r.out, sheet);
}

// A name that a spreadsheet would take for a formula is marked in the sheet,
// as in every export.
TEST(ScoringCli, ANameThatLooksLikeAFormulaIsMarked) {
    TempDataSet data;
    add_week_fixture();
    league::OwnerRecord adams;
    league::decode(owner_bytes(1).data(), &adams);
    std::strcpy(adams.last_name, "=1+2");
    ASSERT_EQ(league::rewrite_record(league::kOwnerFile, adams), 0);
    store_close();
    write_current_week(kFixtureWeek, kFixtureSeason);
    const ToolRun r = run_data_tool("score");
    EXPECT_EQ(r.status, 0) << r.err;
    // The leading newline ties the match to the start of a row. Only the name changed, so Adams
    // keeps rank 1, and the apostrophe sits before the equals sign.
    EXPECT_NE(r.out.find("\n1,1,'=1+2,Pat,1,"), std::string::npos) << r.out;
}

// Late leads on 65 strokes although he won the least money, and Abe and Zed, equal in strokes and
// money, share place 2. Cut golfers follow by last name, not by ID, with -1 as place, first round
// and total. A tour without results adds no rows.
TEST(ScoringCli, WeekListsFinishersThenCutsPerTour) {
    TempDataSet data;
    add_week_fixture();
    store_close();
    write_current_week(kFixtureWeek, kFixtureSeason);
    const ToolRun r = run_data_tool("week");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "tour,place,golfer_id,last_name,first_name,round1,round2,round3,round4,round5,"
              "total_strokes,money\n"
              "PGA,1,5,Late,G,65,0,0,0,0,65,50\n"
              "PGA,2,1,Abe,G,70,70,70,70,0,280,1000\n"
              "PGA,2,2,Zed,G,70,70,70,70,0,280,1000\n"
              "PGA,-1,7,Alpha,G,-1,0,0,0,0,-1,0\n"
              "PGA,-1,6,Beta,G,-1,0,0,0,0,-1,0\n"
              "PGA,-1,3,Moe,G,-1,0,0,0,0,-1,0\n"
              "SENIOR,1,9,Sen,G,66,70,70,70,0,276,3000\n");
    // Tournament names go to the error stream, so standard output holds nothing but the table. A
    // tour without a tournament is still named there.
    EXPECT_NE(r.err.find("PGA Pga Open"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("LPGA <None>"), std::string::npos) << r.err;
}

TEST(ScoringCli, FailuresExitNonZeroWithTheMessage) {
    TempDataSet data;
    add_week_fixture();
    // The reporting team's league is not in the league file.
    league::OwnerRecord adams;
    league::decode(owner_bytes(1).data(), &adams);
    adams.league_id = 9;
    ASSERT_EQ(league::rewrite_record(league::kOwnerFile, adams), 0);
    store_close();
    write_current_week(kFixtureWeek, kFixtureSeason);

    // Even with --store a failed run must print no partial sheet. Both messages are matched as
    // exact text, so rewording either in the program breaks this test.
    ToolRun r = run_data_tool("score --store");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("League ID Not in use"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error Geting Leage data for team 1"), std::string::npos) << r.err;

    std::remove("golf.par");
    for (const char* cmd : {"score", "week"}) {
        r = run_data_tool(cmd);
        EXPECT_NE(r.status, 0) << cmd;
        EXPECT_NE(r.err.find("Can't open ISAM files !"), std::string::npos) << cmd << ": " << r.err;
    }
    // A wrong option has its own exit status, 2, while the failures above need only be non-zero.
    EXPECT_EQ(run_data_tool("score --bogus").status, 2);
}

} // namespace
