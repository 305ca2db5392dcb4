// fairquill-data, run as the user runs it: in a folder of its own, on the
// files of that folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "db/store.h"
#include "league/dataset.h"
#include "league/store_words.h"
#include "tests/tools/tool_run.h"

namespace fs = std::filesystem;
using namespace tooltest;

namespace {

// The quoted comma in the name makes both reader and writer handle quotes. Four golfers per team
// split as 2 + 1 + 1 over the tours, and an import refuses a split that does not add up. The
// roster cases below count on these limits: four slots, and at most two golfers of tour 1.
const std::string kLeague =
    "league_id,league_name,golfers_per_team,pga_golfers,lpga_golfers,senior_golfers,"
    "standard_draft,top_three_finishers,top_ten_finishers,weekly_money_won,weekly_scoring_avg,"
    "major_tour_double_pts,bonus_points,penalty_points_if_cut,penalty_pts_on_trades\n"
    "1,\"Birdies, Inc.\",4,2,1,1,1,1,0,1,0,1,1,0,1\n";
// Rows at the edges of the format: a comma and doubled quotes inside names, the largest money
// value taken (99999999, as 100000000 is refused below), a golfer whose numbers are all 0, and an
// id far from the others. Exports are compared with this text byte for byte, so the row order and
// the sparing use of quotes matter.
const std::string kGolfers =
    "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n"
    "1,1,Ashford,Nolan,31,120,100,3,4,5,250000,1200000\n"
    "2,1,\"Vance, Jr.\",Merritt,40,361,206,2,4,2,100126,1341141\n"
    "3,2,\"Say \"\"Hi\"\"\",Greta,27,80,70,0,1,0,9000,40000\n"
    "4,3,O'Dunmore,Hubert,58,999,999,99,99,99,99999999,99999999\n"
    "5,1,Cortley,Ford,0,0,0,0,0,0,0,0\n"
    "255,3,Selby,Grady,61,500,400,10,9,8,70000,3000000\n";
// A round that is not played has par 0, so three rounds leave par4 and par5 at 0. The last
// tournament starts in one year and ends in the next.
const std::string kTournaments =
    "tour,start_year,start_month,start_day,end_year,end_month,end_day,rounds,par1,par2,par3,"
    "par4,par5,tournament_type,name,location\n"
    "1,91,1,4,91,1,7,4,71,71,71,71,0,1,Ridgeway Falls Invitational,\"Ridgeway Falls, NC\"\n"
    "1,91,4,5,91,4,8,4,72,72,72,72,0,2,Azalea Crown,\"Stonebridge, PA\"\n"
    "2,91,2,26,91,2,28,3,72,73,72,0,0,1,Ladies Open,\"Heron Bay, FL\"\n"
    "3,90,12,30,91,1,1,3,70,70,70,0,0,1,Year End,Here\n";
// Team 1 has owner_kind 2 and so becomes commissioner of league 1, which also takes over its zip
// code 33012. Team 2 leaves phone, address and zip empty. Team 3 is in no league (0), which the
// roster cases use to get a draft refused.
const std::string kOwners =
    "owner_id,last_name,first_name,phone,street,city,state,zip,league_id,owner_kind\n"
    "1,Pemberton,Harold,3055550142,\"14 Gull Lane, Apt 2\",Heron Bay,FL,33012,1,2\n"
    "2,Okafor,Grace,,,,,,1,1\n"
    "3,Lindqvist,Marta,4155550123,9 Redwood Court,Pinecrest,CA,94110,0,1\n";
// Team 1 drops golfer 2 for golfer 5 in week 1, which frees golfer 2 for team 2 in that week; two
// teams of one league cannot hold the same golfer at once. Team 2's row also leaves slots 2 and 3
// empty between filled ones.
const std::string kRosters =
    "owner_id,week,slot1,slot2,slot3,slot4,slot5,slot6,slot7,slot8,slot9,slot10\n"
    "1,0,1,2,3,4,0,0,0,0,0,0\n"
    "1,1,1,5,3,4,0,0,0,0,0,0\n"
    "2,1,2,0,0,255,0,0,0,0,0,0\n";
// The limits of what is taken: -1 is allowed in round1 although it is refused in round2, week 51
// is the last one, and money and place reach 99999999 and 999. One row carries money alone.
const std::string kResults =
    "golfer_id,week,round1,round2,round3,round4,round5,money,place\n"
    "1,1,68,70,65,70,0,180000,1\n"
    "1,51,-1,0,0,0,0,0,0\n"
    "3,0,0,0,0,0,0,5,0\n"
    "255,1,70,71,72,0,0,99999999,999\n";
// Points may be negative, and 32767 is the largest value of a signed 16-bit number; 32768 is
// refused in the bad-file cases.
const std::string kPoints =
    "owner_id,week,points\n"
    "1,1,125\n"
    "1,2,-30\n"
    "2,51,32767\n";

// The kinds in the order a data set is loaded, with a file of each.
const std::vector<std::pair<std::string, std::string>> kLoad = {
    {"league", kLeague},   {"golfers", kGolfers}, {"tournaments", kTournaments},
    {"owners", kOwners},   {"rosters", kRosters}, {"results", kResults},
    {"points", kPoints}};

// Fills a fresh folder with every kind. A failed ASSERT leaves only this helper: the test is
// marked as failed, but its own body carries on after the call.
void load_all(const fs::path& dir) {
    ASSERT_EQ(tool(dir, "init").rc, 0);
    // The order cannot be changed freely: teams name a league, rosters name teams and golfers,
    // results name golfers and points name teams, and a row that names something not on file is
    // refused.
    for (const auto& [kind, csv] : kLoad) {
        const ToolRun r = import(dir, kind, csv);
        ASSERT_EQ(r.rc, 0) << kind << ": " << r.err;
    }
}

// --dry-run on every kind: the rows are checked against the data set as it
// stands, each record added or changed gets its line, and nothing is written.
TEST(ToolsData, DryRunSaysWhatEachImportWouldDoAndWritesNothing) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    const std::map<std::string, std::vector<std::string>> some_lines = {
        {"league", {"would add league 1: Birdies, Inc.\n"}},
        {"golfers", {"would add golfer 2 of tour 1: Vance, Jr., Merritt\n"}},
        {"tournaments", {"would add tournament of tour 2 ending 91/02/28: Ladies Open\n"}},
        {"owners",
         {"would add team 3: Lindqvist, Marta, league 0\n",
          "would change league 1: teams_in_league 0 -> 2, commissioner_id 0 -> 1, zip_code 00000 -> 33012\n"}},
        {"rosters", {"would change team 2 Okafor, week 1: slot1 0 -> 2, slot4 0 -> 255\n"}},
        {"results", {"would change golfer 255 Selby, Grady (tour 3), week 1: round1 0 -> 70, round2 0 -> 71, "
                     "round3 0 -> 72, money 0 -> 99999999, place 0 -> 999\n"}},
        {"points", {"would change team 1 Pemberton, week 2: points 0 -> -30\n"}},
    };
    for (const auto& [kind, csv] : kLoad) {
        const auto before = snapshot(d.path());
        const ToolRun dry = import(d.path(), kind, csv, "--dry-run");
        ASSERT_EQ(dry.rc, 0) << kind << ": " << dry.err;
        EXPECT_EQ(snapshot(d.path()), before) << kind;
        const long rows = std::count(csv.begin(), csv.end(), '\n') - 1;
        const long extra = kind == "owners" ? 1 : 0; // the league the teams join
        std::size_t would = 0;
        for (std::size_t at = dry.out.find("would "); at != std::string::npos; at = dry.out.find("\nwould ", at + 1))
            ++would;
        EXPECT_EQ(static_cast<long>(would), rows + extra) << dry.out;
        EXPECT_NE(dry.out.find(std::to_string(rows) + (rows == 1 ? " row of " : " rows of ") + kind + " in in-" +
                               kind + ".csv checked; nothing was written"),
                  std::string::npos)
            << dry.out;
        for (const auto& line : some_lines.at(kind)) EXPECT_NE(dry.out.find(line), std::string::npos) << dry.out;
        ASSERT_EQ(import(d.path(), kind, csv).rc, 0) << kind;
    }
    EXPECT_EQ(tool(d.path(), "import --dry-run results").rc, 2);
}

// A command line the tool cannot make sense of exits with 2, while a well-formed command that is
// refused exits with 1. The last check shows that none of these calls left a file behind.
TEST(ToolsData, UsageAndUnknownCommand) {
    TempDir d;
    EXPECT_EQ(tool(d.path(), "").rc, 2);
    const ToolRun r = tool(d.path(), "frobnicate");
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.err.find("frobnicate"), std::string::npos);
    EXPECT_EQ(tool(d.path(), "export nosuchkind").rc, 2);
    EXPECT_EQ(tool(d.path(), "import golfers").rc, 2);
    EXPECT_TRUE(snapshot(d.path()).empty());
}

TEST(ToolsData, InitCreatesTheEmptyDataSetOnceOnly) {
    TempDir d;
    const ToolRun first = tool(d.path(), "init");
    ASSERT_EQ(first.rc, 0) << first.err;
    const auto files = snapshot(d.path());
    // golf.par is the program's own, and the copy kept in data/ is the same.
    EXPECT_EQ(read_text(d.path() / "golf.par"), league::program_golf_par());
    EXPECT_EQ(read_text(d.path() / "golf.par"), read_text(FQ_SOURCE_DIR "/data/golf.par"));
    // Empty data files end at their first slot.
    EXPECT_EQ(file_size(files, "tourn.dat"), 192u);
    EXPECT_EQ(file_size(files, "golfer.dat"), 1344u);
    EXPECT_EQ(file_size(files, "owner.dat"), 1280u);
    EXPECT_EQ(file_size(files, "league.dat"), 128u);
    EXPECT_EQ(files.size(), 10u);
    expect_sound(d.path());
    for (const auto& kind : {"tournaments", "golfers", "owners", "league", "results"}) {
        const ToolRun e = tool(d.path(), std::string("export ") + kind);
        EXPECT_EQ(e.rc, 0) << kind << e.err;
        EXPECT_EQ(std::count(e.out.begin(), e.out.end(), '\n'), 1) << kind; // header only
    }

    const ToolRun second = tool(d.path(), "init");
    EXPECT_EQ(second.rc, 1);
    EXPECT_NE(second.err.find("golf.par"), std::string::npos) << second.err;
    EXPECT_EQ(snapshot(d.path()), files);
}

// One leftover file is enough to stop init, whether it is an index, a data file or a .jnl file.
TEST(ToolsData, InitRefusesWhenAnyFileIsInTheWay) {
    for (const std::string stray : {"owner2.idx", "league.dat", "golfer.dat.jnl"}) {
        TempDir d;
        write_text(d.path() / stray, "keep me");
        const ToolRun r = tool(d.path(), "init");
        EXPECT_EQ(r.rc, 1) << stray;
        EXPECT_NE(r.err.find(stray), std::string::npos) << r.err;
        // A count of one means init left none of its own files behind, so a refused init does not
        // leave half a data set. The stray file must also keep its bytes.
        const auto after = snapshot(d.path());
        EXPECT_EQ(after.size(), 1u) << stray;
        EXPECT_EQ(read_text(d.path() / stray), "keep me");
    }
}

// Each file above is in export form, so exporting what it loaded gives it back.
TEST(ToolsData, EveryKindExportsWhatItImported) {
    TempDir d;
    load_all(d.path());
    for (const auto& [kind, csv] : kLoad) {
        if (kind == "league") continue; // the owners import changed its team list, not its columns
        const ToolRun e = tool(d.path(), "export " + kind);
        ASSERT_EQ(e.rc, 0) << e.err;
        EXPECT_EQ(e.out, csv) << kind;
    }
    // The owners import also set the league's commissioner and zip code. Neither is an export
    // column, so the text is still the one imported.
    EXPECT_EQ(tool(d.path(), "export league").out, kLeague);
    expect_sound(d.path());
}

// A file in another form (columns reordered, CR LF, quotes not needed,
// golfer_id left to the tool) loads to the same records; its export is a
// fixed point: imported into a new data set it exports the same again.
TEST(ToolsData, ExportOfAnyImportRoundTrips) {
    // The first row quotes fields that need no quotes and both rows leave golfer_id empty. The ids
    // come out as 1 and 2 although the tours differ, so the numbering runs across tours. The blank
    // line at the end must not count as a row.
    const std::string golfers =
        "tour,golfer_id,first_name,last_name,age,prev_events_entered,prev_events_finished,"
        "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\r\n"
        "\"1\",,\"Nolan\",Ashford,31,120,100,3,4,5,250000,1200000\r\n"
        "2,,Greta,\"Line, \"\"Two\"\"\",27,80,70,0,1,0,9000,40000\r\n"
        "\r\n";
    TempDir a, b;
    ASSERT_EQ(tool(a.path(), "init").rc, 0);
    ASSERT_EQ(import(a.path(), "golfers", golfers).rc, 0);
    const ToolRun e1 = tool(a.path(), "export golfers");
    EXPECT_EQ(e1.out,
              "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
              "prev_first_places,prev_second_places,prev_third_places,prev_money_won,"
              "lifetime_money\n"
              "1,1,Ashford,Nolan,31,120,100,3,4,5,250000,1200000\n"
              "2,2,\"Line, \"\"Two\"\"\",Greta,27,80,70,0,1,0,9000,40000\n");
    // A second, empty data set is needed, since importing the same ids into the first would be
    // refused as already in use.
    ASSERT_EQ(tool(b.path(), "init").rc, 0);
    ASSERT_EQ(import(b.path(), "golfers", e1.out).rc, 0);
    EXPECT_EQ(tool(b.path(), "export golfers").out, e1.out);
}

// An empty id is filled in row by row with the id after the highest one in use, and gaps below it
// are not filled.
TEST(ToolsData, EmptyIdGivesTheNextFreeId) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    const std::string head = "golfer_id,tour,last_name,first_name,age,prev_events_entered,"
                             "prev_events_finished,prev_first_places,prev_second_places,"
                             "prev_third_places,prev_money_won,lifetime_money\n";
    // A comes first and gets 1, B brings its own 7, and C gets 8, not the unused 2. So the rows
    // before it in the same file count, not just what is stored.
    ASSERT_EQ(import(d.path(), "golfers", head + ",1,A,a,1,0,0,0,0,0,0,0\n"
                                                 "7,1,B,b,1,0,0,0,0,0,0,0\n"
                                                 ",2,C,c,1,0,0,0,0,0,0,0\n").rc, 0);
    // A separate import goes on from the stored ids: the highest is 8, so D gets 9.
    ASSERT_EQ(import(d.path(), "golfers", head + ",3,D,d,1,0,0,0,0,0,0,0\n").rc, 0);
    const ToolRun e = tool(d.path(), "export golfers");
    // The leading line break ties the id to the start of a line, so that a longer id ending in the
    // same digit cannot match.
    EXPECT_NE(e.out.find("\n1,1,A,"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("\n7,1,B,"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("\n8,2,C,"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("\n9,3,D,"), std::string::npos) << e.out;

    // The teams below join league 1, so it has to be on file first.
    ASSERT_EQ(import(d.path(), "league", kLeague).rc, 0);
    const std::string oh = "owner_id,last_name,first_name,phone,street,city,state,zip,league_id,owner_kind\n";
    ASSERT_EQ(import(d.path(), "owners", oh + ",X,x,,,,,,1,1\n,Y,y,,,,,,1,1\n").rc, 0);
    const ToolRun o = tool(d.path(), "export owners");
    EXPECT_EQ(o.out, oh + "1,X,x,,,,,,1,1\n2,Y,y,,,,,,1,1\n");
}

std::string owner_rows(int from, int to) {
    std::string s = "owner_id,last_name,first_name,phone,street,city,state,zip,league_id,owner_kind\n";
    for (int i = from; i <= to; ++i) s += std::to_string(i) + ",Team" + std::to_string(i) + ",,,,,,,1,1\n";
    return s;
}

// A league holds twelve teams, and the limit has to hold both within one file and against teams
// already stored.
TEST(ToolsData, AFullLeagueRefusesAThirteenthTeam) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    ASSERT_EQ(import(d.path(), "league", kLeague).rc, 0);
    // Thirteen in one file: the last row is refused and nothing is written.
    const auto before = snapshot(d.path());
    const ToolRun all = import(d.path(), "owners", owner_rows(1, 13));
    EXPECT_EQ(all.rc, 1);
    EXPECT_NE(all.err.find("line 14"), std::string::npos) << all.err;
    EXPECT_NE(all.err.find("full"), std::string::npos) << all.err;
    EXPECT_EQ(snapshot(d.path()), before);
    // Twelve fill the league, in order; a thirteenth later is refused.
    ASSERT_EQ(import(d.path(), "owners", owner_rows(1, 12)).rc, 0);
    const auto full = snapshot(d.path());
    const ToolRun late = import(d.path(), "owners", owner_rows(13, 13));
    EXPECT_EQ(late.rc, 1);
    EXPECT_NE(late.err.find("line 2"), std::string::npos) << late.err;
    EXPECT_EQ(snapshot(d.path()), full);
    expect_sound(d.path());
}

TEST(ToolsData, BadFilesAreRefusedWithTheirLineAndNothingWritten) {
    TempDir d;
    load_all(d.path());
    const std::string th = kTournaments.substr(0, kTournaments.find('\n') + 1);
    const std::string gh = kGolfers.substr(0, kGolfers.find('\n') + 1);
    const std::string oh = kOwners.substr(0, kOwners.find('\n') + 1);
    const std::string lh = kLeague.substr(0, kLeague.find('\n') + 1);
    const std::string rh = kResults.substr(0, kResults.find('\n') + 1);
    const std::string sh = kRosters.substr(0, kRosters.find('\n') + 1);
    const std::string ph = kPoints.substr(0, kPoints.find('\n') + 1);
    const std::string good_g = "9,1,Good,Row,30,1,1,0,0,0,0,0\n";
    struct Case {
        std::string kind, csv;
        int line;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"golfers", "", 1, "no header"},
        {"golfers", "golfer_id,tour\n", 1, "missing"},
        {"golfers", gh.substr(0, gh.size() - 1) + ",colour\n", 1, "unknown column"},
        {"golfers", gh + good_g + "10,4,Bad,Tour,30,1,1,0,0,0,0,0\n", 3, "tour 4"},
        {"golfers", gh + good_g + "10,1,Sixteen-letters!,x,30,1,1,0,0,0,0,0\n", 3, "longer than 15"},
        {"golfers", gh + good_g + "10,1,A,B,100,1,1,0,0,0,0,0\n", 3, "age 100"},
        {"golfers", gh + good_g + "2,1,A,B,30,1,1,0,0,0,0,0\n", 3, "already in use"},
        {"golfers", gh + good_g + "9,1,A,B,30,1,1,0,0,0,0,0\n", 3, "already in use"},
        {"golfers", gh + good_g + "10,1,A,B,thirty,1,1,0,0,0,0,0\n", 3, "not a whole number"},
        {"golfers", gh + good_g + "10,1,A,B,30,1,1,0,0,0,100000000,0\n", 3, "prev_money_won"},
        {"golfers", gh + good_g + "10,1,A,B,30,1\n", 3, "fields"},
        {"golfers", gh + good_g + "10,1,\"A,B,30,1,1,0,0,0,0,0\n", 3, "never closed"},
        {"golfers", gh + "\"multi\nline\",1,A,B,30,1,1,0,0,0,0,0\n" + good_g, 2, "golfer_id"},
        {"golfers", gh + good_g + "10,1,A\"B,C,30,1,1,0,0,0,0,0\n", 3, "a quote inside an unquoted field"},
        {"golfers", gh + good_g + "10,1,\"A\"B,C,30,1,1,0,0,0,0,0\n", 3, "text after the closing quote"},
        // The line of a row after a field that runs over two lines.
        {"golfers", gh + "10,1,\"Two\r\nLines\",B,30,1,1,0,0,0,0,0\n11,1,\"\"\"A\"\"\"B,C,30,1,1,0,0,0,0,0\n", 4,
         "text after the closing quote"},
        {"tournaments", th + "1,91,1,4,91,1,7,3,71,71,71,71,0,1,N,L\n", 2, "par4 must be 0"},
        {"tournaments", th + "1,91,1,4,91,1,7,6,71,71,71,71,0,1,N,L\n", 2, "rounds 6"},
        {"tournaments", th + "1,91,2,27,91,2,29,3,71,71,71,0,0,1,N,L\n", 2, "end_day 29"},
        {"tournaments", th + "1,91,1,9,91,1,7,3,71,71,71,0,0,1,N,L\n", 2, "start date is after"},
        {"tournaments", th + "1,91,1,4,91,1,7,3,71,71,71,0,0,3,N,L\n", 2, "tournament_type 3"},
        {"tournaments", th + "1,91,1,4,91,1,7,3,71,71,71,0,0,1,N," + std::string(32, 'x') + "\n", 2, "longer than 31"},
        {"league", lh + "1,Again,10,10,0,0,1,1,1,1,1,1,1,1,1\n", 2, "already in use"},
        {"league", lh + "2,Sum,10,5,2,2,1,1,1,1,1,1,1,1,1\n", 2, "not golfers_per_team"},
        {"league", lh + "2,Size,11,11,0,0,1,1,1,1,1,1,1,1,1\n", 2, "golfers_per_team 11"},
        {"league", lh + "2,Flag,10,10,0,0,1,1,2,1,1,1,1,1,1\n", 2, "top_ten_finishers 2"},
        {"owners", oh + "4,A,B,305555014,,,,,1,1\n", 2, "not 10 digits"},
        {"owners", oh + "4,A,B,,,,,3301,1,1\n", 2, "not 5 digits"},
        {"owners", oh + "4,A,B,,,,,,7,1\n", 2, "not on file"},
        {"owners", oh + "4,A,B,,,,,,1,2\n", 2, "already has commissioner"},
        {"owners", oh + "4,A,B,,,,,,0,3\n", 2, "needs a league"},
        {"owners", oh + "901,A,B,,,,,,1,1\n", 2, "owner_id 901"},
        {"owners", oh + "4,A,B,,,Nineteen-letters-ab,,,1,1\n", 2, "longer than 18"},
        {"results", rh + "1,52,70,70,70,70,0,0,0\n", 2, "week 52"},
        {"results", rh + "99,1,70,70,70,70,0,0,0\n", 2, "not on file"},
        {"results", rh + "1,2,70,70,70,70,0,0,0\n1,2,70,70,70,70,0,0,0\n", 3, "second row"},
        {"results", rh + "1,2,-2,0,0,0,0,0,0\n", 2, "round1 -2"},
        {"results", rh + "1,2,70,-1,0,0,0,0,0\n", 2, "round2 -1"},
        {"results", rh + "1,2,70,70,70,70,0,-5,0\n", 2, "money -5"},
        {"rosters", sh + "9,1,1,0,0,0,0,0,0,0,0,0\n", 2, "not on file"},
        {"rosters", sh + "1,2,1,0,0,0,0,0,0,0,0,77\n", 2, "slot10: beyond the league's 4"},
        {"rosters", sh + "1,2,1,1,0,0,0,0,0,0,0,0\n", 2, "slot2: You can't draft the same golfer twice!"},
        {"rosters", sh + "1,2,1,2,5,0,0,0,0,0,0,0\n", 2, "slot3: You Can't draft any more PGA Tour players"},
        {"rosters", sh + "1,2,88,0,0,0,0,0,0,0,0,0\n", 2, "slot1: Can't find Golfer Num 88: no golfer of that number  [201] [6]"},
        {"rosters", sh + "3,2,1,0,0,0,0,0,0,0,0,0\n", 2, "slot1: Can't Draft Golfers until Leauge ID is SET!"},
        {"rosters", sh + "2,3,5,0,0,0,0,0,0,0,0,0\n1,3,5,0,0,0,0,0,0,0,0,0\n", 3, "slot1: Golfer [5] (P) Cortley, Ford was drafted by [2] Okafor"},
        {"rosters", sh + "2,1,1,0,0,0,0,0,0,0,0,0\n", 2, "slot1: Golfer [1] (P) Ashford, Nolan was drafted by [1] Pemberton"},
        {"points", ph + "1,1,32768\n", 2, "points 32768"},
        {"points", ph + "5,1,10\n", 2, "not on file"},
    };
    for (const auto& c : cases) {
        const auto before = snapshot(d.path());
        const ToolRun r = import(d.path(), c.kind, c.csv);
        EXPECT_EQ(r.rc, 1) << c.kind << " " << c.reason;
        EXPECT_NE(r.err.find("line " + std::to_string(c.line) + ":"), std::string::npos)
            << c.reason << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(d.path()), before) << c.kind << " " << c.reason;
    }
    expect_sound(d.path());
}

// The file to import: one that cannot be read says why and writes nothing;
// one from a pipe, of no size known beforehand, is read to its end.
TEST(ToolsData, ImportReadsItsFileOrSaysWhyNot) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    // A folder can be opened for reading on Linux and fails only when it is read, so this reaches
    // another error than the missing file does. snapshot() skips folders, so it does not appear in
    // the comparison.
    fs::create_directory(d.path() / "folder.csv");
    const auto before = snapshot(d.path());
    for (const auto& [file, reason] : std::vector<std::pair<std::string, std::string>>{
             {"missing.csv", "cannot read missing.csv: No such file or directory"},
             {"folder.csv", "cannot read folder.csv: Is a directory"}}) {
        const ToolRun r = tool(d.path(), "import golfers " + file);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(d.path()), before);
    }
    std::string csv = kGolfers.substr(0, kGolfers.find('\n') + 1);
    // The tours go round by 1 + id % 3, so golfer 3000 is of tour 1, as the last check expects.
    for (int id = 1; id <= 3000; ++id)
        csv += std::to_string(id) + "," + std::to_string(1 + id % 3) + ",Golfer" + std::to_string(id) +
               ",Piped,30,1,1,0,0,0,0,0\n";
    // A Linux pipe holds 64 KiB by default, so a file of this size cannot arrive in one piece; a
    // reader that stopped after the first read would lose rows.
    ASSERT_GT(csv.size(), 100000u);
    write_text(d.path() / "piped.csv", csv);
    // run_in() is used directly because tool() puts the program first on the line and leaves no
    // room for cat. The shell returns the status of the last command in a pipe, here the tool's.
    const ToolRun r = run_in(d.path(), "cat piped.csv | '" + kTool + "' import golfers /dev/stdin");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("3000 rows of golfers imported"), std::string::npos) << r.out;
    const std::string out = tool(d.path(), "export golfers").out;
    EXPECT_NE(out.find("\n3000,1,Golfer3000,Piped,"), std::string::npos);
}

TEST(ToolsData, CheckReportsAStoreThatCannotOpen) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    // Mark the golfer file as left open (state flag 255 at byte 16).
    std::string g = read_text(d.path() / "golfer.dat");
    g[16] = static_cast<char>(0xFF);
    write_text(d.path() / "golfer.dat", g);
    const ToolRun r = tool(d.path(), "check");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.out.find("isam_err=14 isam_fil=5 (a file was changed and not closed cleanly)\n"),
              std::string::npos)
        << r.out << r.err;
    fs::remove(d.path() / "golf.par");
    const ToolRun none = tool(d.path(), "check");
    EXPECT_EQ(none.rc, 1);
    EXPECT_NE(none.out.find("isam_err=102 isam_fil=0 (golf.par cannot be read)\n"), std::string::npos)
        << none.out;
}

// A data set the store cannot open: the secretary's words for it first (as
// the screens say them), what it means for the command after them, the
// codes last.
TEST(ToolsData, AStoreThatCannotOpenIsSaidInItsWords) {
    TempDir d;
    write_text(d.path() / "in.csv", kGolfers);
    const std::string words = league::store_failure_words(kStoreParUnreadable);
    const ToolRun imported = tool(d.path(), "import golfers in.csv");
    EXPECT_EQ(imported.rc, 1);
    EXPECT_EQ(imported.err, "import: " + words + ": nothing was imported (isam_err=102 isam_fil=0)\n");
    const ToolRun exported = tool(d.path(), "export golfers");
    EXPECT_EQ(exported.rc, 1);
    EXPECT_EQ(exported.err, "export: " + words + ": nothing was exported (isam_err=102 isam_fil=0)\n");
}

// Runs the demo's setup script from start to end and compares the data set it builds with the CSV
// files it was built from.
TEST(ToolsData, DemoSeasonLoadsCleanly) {
    TempDir d;
    // The folder is not created here; the script has to make it.
    const fs::path scratch = d.path() / "scratch";
    const ToolRun r = run_in(d.path(), "bash '" + kDemo + "/setup.sh' '" FQ_BINARY_DIR "' '" +
                                       scratch.string() + "'");
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    // The length is given because the second byte is zero: without it the string would end after
    // the first byte.
    EXPECT_EQ(read_text(scratch / "curwk.dat"), std::string("\x04\x00\xC7\x07", 4));
    EXPECT_EQ(read_text(scratch / "prlist.dat"), read_text(kDemo + "/prlist.dat"));
    // The demo files are in export form: the data set gives every one back.
    for (const auto& kind : {"tournaments", "golfers", "league", "owners", "rosters", "results"}) {
        const ToolRun e = tool(scratch, std::string("export ") + kind);
        ASSERT_EQ(e.rc, 0) << e.err;
        EXPECT_EQ(e.out, read_text(kDemo + "/" + kind + ".csv")) << kind;
    }
    expect_sound(scratch);

    // ToolRun again it replaces its own folder; a folder it did not make stays.
    ASSERT_EQ(run_in(d.path(), "bash '" + kDemo + "/setup.sh' '" FQ_BINARY_DIR "' '" +
                                   scratch.string() + "'").rc, 0);
    const fs::path other = d.path() / "mine";
    // An existing folder with a file that the script did not put there stands for a user's own.
    fs::create_directory(other);
    write_text(other / "notes.txt", "mine");
    const ToolRun refused = run_in(d.path(), "bash '" + kDemo + "/setup.sh' '" FQ_BINARY_DIR "' '" +
                                             other.string() + "'");
    EXPECT_NE(refused.rc, 0);
    EXPECT_EQ(read_text(other / "notes.txt"), "mine");
    // The output of the run was caught in the parent folder, so a single file here means the
    // script added nothing before it refused.
    EXPECT_EQ(snapshot(other).size(), 1u);
}

} // namespace

namespace {

// A FIFO planted at the folder's own files: fairquill-data does not wait on
// it, and says what stands there.
TEST(ToolsData, APlantedFifoIsNamedAndNeverWaitedOn) {
    struct Case {
        const char* file;
        const char* command;
        const char* told;
    } cases[] = {
        {"curwk.dat", "report results", "report: curwk.dat is a named pipe, not a file: it was not read"},
        {"curwk.dat", "week", "week: curwk.dat is a named pipe, not a file: it was not read"},
        {"qvlprint.dat", "report results", "report: qvlprint.dat is a named pipe, not a file: it was not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " for " + c.command);
        TempDir d;
        ASSERT_EQ(tool(d.path(), "init").rc, 0);
        ASSERT_EQ(::mkfifo((d.path() / c.file).c_str(), 0644), 0);
        const ToolRun r = run_in(d.path(), "timeout 10 '" + kTool + "' " + c.command);
        EXPECT_NE(r.rc, 124) << "waited on the FIFO";
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    }
}

} // namespace
