// The week's results imported by the golfers' names, and --dry-run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/tool_run.h"

using namespace tooltest;

namespace {

// Three tours; two Smiths in tour 1, one in tour 2.
const std::string kGolfers =
    "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n"
    "1,1,Smith,John,30,0,0,0,0,0,0,0\n"
    "2,1,Smith,Jane,31,0,0,0,0,0,0,0\n"
    "3,2,Smith,Ann,32,0,0,0,0,0,0,0\n"
    "4,1,Åberg,Ludvig,25,0,0,0,0,0,0,0\n"
    "5,3,Ortiz,Luis,55,0,0,0,0,0,0,0\n";
const std::string kHead = "tour,last_name,first_name,round1,round2,round3,round4,round5,money,place\n";

const std::string kTournamentHead = "tour,start_year,start_month,start_day,end_year,end_month,end_day,rounds,par1,"
                                    "par2,par3,par4,par5,tournament_type,name,location\n";

// A data set of kGolfers with curwk.dat at week 7 of 1991.
void make_set(const fs::path& dir) {
    ASSERT_EQ(tool(dir, "init").rc, 0);
    ASSERT_EQ(import(dir, "golfers", kGolfers).rc, 0);
    write_text(dir / "curwk.dat", std::string("\x07\x00\xC7\x07", 4));
}

// A tournament of four rounds of each tour, ending in week 7 of 1991, so
// that the week's results count.
void add_week_7_tournaments(const fs::path& dir) {
    std::string csv = kTournamentHead;
    for (const char* tour : {"1", "2", "3"})
        csv += std::string(tour) + ",91,2,14,91,2,17,4,72,72,72,72,0,1,Open " + tour + ",Here\n";
    ASSERT_EQ(import(dir, "tournaments", csv).rc, 0);
}

TEST(ToolsResults, RowsFindTheirGolferByNameAndGoToTheCurrentWeek) {
    TempDir d;
    make_set(d.path());
    add_week_7_tournaments(d.path());
    // Case and blanks around a name do not matter; a last name alone is
    // enough when the tour has one golfer of that name.
    const std::string csv = kHead +
                            "1,smith,JOHN,68,70,71,69,0,180000,1\n"
                            "2,Smith,,70,72,0,0,0,9000,12\n"
                            "1, Åberg ,Ludvig,-1,0,0,0,0,0,0\n"
                            "3,Ortiz,Luis,71,71,71,0,0,5000,20\n";
    const auto before = snapshot(d.path());
    const ToolRun dry = import(d.path(), "results", csv, "--dry-run");
    ASSERT_EQ(dry.rc, 0) << dry.err;
    EXPECT_EQ(snapshot(d.path()), before);
    EXPECT_EQ(dry.out,
              "would change golfer 1 Smith, John (tour 1), week 7: round1 0 -> 68, round2 0 -> 70, "
              "round3 0 -> 71, round4 0 -> 69, money 0 -> 180000, place 0 -> 1\n"
              "would change golfer 3 Smith, Ann (tour 2), week 7: round1 0 -> 70, round2 0 -> 72, "
              "money 0 -> 9000, place 0 -> 12\n"
              "would change golfer 4 Åberg, Ludvig (tour 1), week 7: round1 0 -> -1\n"
              "would change golfer 5 Ortiz, Luis (tour 3), week 7: round1 0 -> 71, round2 0 -> 71, "
              "round3 0 -> 71, money 0 -> 5000, place 0 -> 20\n"
              "import --dry-run: 4 rows of results in in-results.csv checked; nothing was written\n");

    const ToolRun r = import(d.path(), "results", csv);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(tool(d.path(), "export results").out,
              "golfer_id,week,round1,round2,round3,round4,round5,money,place\n"
              "1,7,68,70,71,69,0,180000,1\n"
              "3,7,70,72,0,0,0,9000,12\n"
              "4,7,-1,0,0,0,0,0,0\n"
              "5,7,71,71,71,0,0,5000,20\n");
    // The same again is no change; a week column and golfer_id beside the
    // names say where, and the names must be that golfer's.
    EXPECT_NE(import(d.path(), "results", csv, "--dry-run").out.find("week 7: unchanged"),
              std::string::npos);
    const ToolRun by_id = import(d.path(), "results",
                                 "golfer_id,tour,last_name,week,round1,round2,round3,round4,round5,"
                                 "money,place\n2,1,Smith,51,66,0,0,0,0,1,2\n");
    ASSERT_EQ(by_id.rc, 0) << by_id.err;
    EXPECT_NE(tool(d.path(), "export results").out.find("\n2,51,66,0,0,0,0,1,2\n"), std::string::npos);
    expect_sound(d.path());
}

// A bad row refuses the whole file with its line and reason, and the data
// set stays byte for byte as it was.
TEST(ToolsResults, BadRowsRefuseTheWholeFile) {
    TempDir d;
    make_set(d.path());
    const std::string good = "1,Smith,John,68,70,71,69,0,180000,1\n";
    const std::string wh = "tour,last_name,first_name,week,round1,round2,round3,round4,round5,money,place\n";
    struct Case {
        std::string csv;
        int line;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {kHead + good + "1,Nobody,X,70,0,0,0,0,0,0\n", 3, "no golfer of tour 1 is named 'Nobody, X'"},
        {kHead + good + "3,Smith,John,70,0,0,0,0,0,0\n", 3, "no golfer of tour 3 is named 'Smith, John'"},
        {kHead + good + "1,Smith,,70,0,0,0,0,0,0\n", 3,
         "2 golfers of tour 1 are named 'Smith' (1 Smith, John (tour 1); 2 Smith, Jane (tour 1)): "
         "give first_name or golfer_id"},
        {kHead + good + ",Smith,Jane,70,0,0,0,0,0,0\n", 3, "tour is needed to find golfer 'Smith, Jane'"},
        {kHead + good + "1,,Jane,70,0,0,0,0,0,0\n", 3, "last_name is needed"},
        {kHead + good + ",,,70,0,0,0,0,0,0\n", 3, "the row names no golfer"},
        {kHead + good + "4,Smith,Jane,70,0,0,0,0,0,0\n", 3, "tour 4 is outside 1 to 3"},
        {kHead + good + "1,SMITH,john,70,0,0,0,0,0,0\n", 3, "a second row for golfer 1 Smith, John (tour 1) in week 7"},
        {kHead + good + "1,Smith,Jane,6x,0,0,0,0,0,0\n", 3, "round1 '6x' is not a whole number"},
        {kHead + good + "1,Smith,Jane,-2,0,0,0,0,0,0\n", 3, "round1 -2 is outside -1 to 999"},
        {kHead + good + "1,Smith,Jane,70,1000,0,0,0,0,0\n", 3, "round2 1000 is outside 0 to 999"},
        {kHead + good + "1,Smith,Jane,70,0,0,0,-1,0,0\n", 3, "round5 -1 is outside 0 to 999"},
        {kHead + good + "1,Smith,Jane,70,0,0,0,0,100000000,0\n", 3, "money 100000000 is outside"},
        {wh + "1,Smith,Jane,52,70,0,0,0,0,0,0\n", 2, "week 52 is outside 0 to 51"},
        {wh + "1,Smith,Jane,-1,70,0,0,0,0,0,0\n", 2, "week -1 is outside 0 to 51"},
        {wh + "1,Smith,Jane,,70,0,0,0,0,0,0\n", 2, "week '' is not a whole number"},
        {"golfer_id,tour,last_name,first_name,round1,round2,round3,round4,round5,money,place\n"
         "2,1,Smith,John,70,0,0,0,0,0,0\n",
         2, "golfer_id 2 is Smith, Jane (tour 1), not the tour 1 golfer 'Smith, John'"},
        {"golfer_id,round1,round2,round3,round4,round5,money,place\n9,70,0,0,0,0,0,0\n", 2,
         "golfer_id 9 is not on file"},
    };
    for (const auto& c : cases) {
        for (const std::string options : {"", "--dry-run"}) {
            const auto before = snapshot(d.path());
            const ToolRun r = import(d.path(), "results", c.csv, options);
            EXPECT_EQ(r.rc, 1) << c.reason;
            EXPECT_NE(r.err.find("line " + std::to_string(c.line) + ": " + c.reason), std::string::npos)
                << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(snapshot(d.path()), before) << c.reason;
        }
    }
    // Without a week column the week comes from curwk.dat; none there, or a
    // week outside the season, refuses the file rather than guess.
    for (const auto& [week_file, reason] :
         std::vector<std::pair<std::string, std::string>>{
             {"", "there is no curwk.dat"},
             {std::string("\x3C\x00\xC7\x07", 4), "curwk.dat holds week 60, outside 0 to 51"},
             {std::string("\x07", 1), "curwk.dat is too short"}}) {
        fs::remove(d.path() / "curwk.dat");
        if (!week_file.empty()) write_text(d.path() / "curwk.dat", week_file);
        const auto before = snapshot(d.path());
        const ToolRun r = import(d.path(), "results", kHead + good);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find("line 1: the file has no week column and " + reason), std::string::npos)
            << r.err;
        EXPECT_EQ(snapshot(d.path()), before);
    }
    // A named pipe at curwk.dat is not waited on.
    write_text(d.path() / "in.csv", kHead + good);
    fs::remove(d.path() / "curwk.dat");
    ASSERT_EQ(mkfifo((d.path() / "curwk.dat").c_str(), 0600), 0);
    const ToolRun fifo = run_in(d.path(), "timeout 10 '" + kTool + "' import results in.csv");
    EXPECT_EQ(fifo.rc, 1);
    EXPECT_NE(fifo.err.find("line 1: the file has no week column and curwk.dat is a named pipe, not a file"),
              std::string::npos)
        << fifo.err;
    fs::remove(d.path() / "curwk.dat");
    fs::remove(d.path() / "in.csv");
    expect_sound(d.path());
}

// A score in a round beyond the rounds of the week's tournament of the
// golfer's tour refuses the file; a tour with no tournament that week, or a
// round within the tournament's, comes in.
TEST(ToolsResults, RoundsBeyondTheWeeksTournamentAreRefused) {
    TempDir d;
    make_set(d.path());
    // Tour 1: 3 rounds ending in week 7 of 1991; tour 3: 4 rounds ending in
    // week 10; tour 2 has none.
    ASSERT_EQ(import(d.path(), "tournaments",
                     kTournamentHead +
                     "1,91,2,15,91,2,17,3,72,72,72,0,0,1,Desert Classic,Palm Springs\n"
                     "3,91,3,7,91,3,10,4,72,72,72,72,0,1,Gulf Open,Tampa\n")
                  .rc,
              0);
    const std::string wh = "tour,last_name,first_name,week,round1,round2,round3,round4,round5,money,place\n";
    struct Case {
        std::string csv;
        std::string reason; // empty: the file comes in
    };
    const std::vector<Case> cases = {
        {wh + "1,Smith,John,7,70,71,72,69,0,0,0\n",
         "round4 69 is beyond the 3 rounds of the week's tournament of tour 1, 'Desert Classic'"},
        {wh + "1,Smith,John,7,70,71,72,0,1,0,0\n", "round5 1 is beyond the 3 rounds"},
        {"golfer_id,week,round1,round2,round3,round4,round5,money,place\n1,7,70,71,72,68,0,0,0\n",
         "round4 68 is beyond the 3 rounds"},
        {wh + "3,Ortiz,Luis,10,70,71,72,73,74,0,0\n",
         "round5 74 is beyond the 4 rounds of the week's tournament of tour 3, 'Gulf Open'"},
        {wh + "1,Smith,John,7,70,71,72,0,0,5000,3\n", ""},
        {wh + "1,Smith,John,7,-1,0,0,0,0,0,0\n", ""},
        {wh + "3,Ortiz,Luis,10,70,71,72,73,0,0,0\n", ""},
        {wh + "2,Smith,Ann,7,70,71,72,73,74,0,0\n", ""},
    };
    for (const auto& c : cases) {
        for (const std::string options : {"--dry-run", ""}) {
            const auto before = snapshot(d.path());
            const ToolRun r = import(d.path(), "results", c.csv, options);
            if (c.reason.empty()) {
                EXPECT_EQ(r.rc, 0) << c.csv << r.err;
                continue;
            }
            EXPECT_EQ(r.rc, 1) << c.reason;
            EXPECT_NE(r.err.find("line 2: " + c.reason), std::string::npos) << r.err;
            EXPECT_EQ(snapshot(d.path()), before) << c.reason;
        }
    }
    expect_sound(d.path());
}

// Enough golfers that names share places in the lookup: every row finds its
// own golfer, by its last name alone where the tour has one golfer of that
// name, whatever the order of the rows; what a dry run says comes in golfer
// ID order. Six golfers of one name are told apart by first name, and
// listed five and "..." when it is missing.
TEST(ToolsResults, ManyGolfersAreFoundByNameInAnyRowOrder) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    std::string golfers =
        "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
        "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n";
    const auto last = [](int i) { return "Name" + std::to_string(i); };
    for (int i = 1; i <= 300; ++i)
        golfers += std::to_string(i) + "," + std::to_string(1 + i % 3) + "," + last(i) + ",F" +
                   std::to_string(i) + ",30,0,0,0,0,0,0,0\n";
    for (int i = 0; i < 6; ++i)
        golfers += std::to_string(301 + i) + ",2,Lee," + std::string(1, static_cast<char>('A' + i)) +
                   ",30,0,0,0,0,0,0,0\n";
    ASSERT_EQ(import(d.path(), "golfers", golfers).rc, 0);
    write_text(d.path() / "curwk.dat", std::string("\x07\x00\xC7\x07", 4));
    add_week_7_tournaments(d.path());

    std::string csv = kHead, expected = "golfer_id,week,round1,round2,round3,round4,round5,money,place\n";
    for (int i = 300; i >= 1; --i) // highest ID first
        csv += std::to_string(1 + i % 3) + "," + last(i) + (i % 2 ? ",F" + std::to_string(i) : ",") + "," +
               std::to_string(60 + i % 30) + ",0,0,0,0," + std::to_string(i * 10) + ",0\n";
    csv += "2,lee,c,70,0,0,0,0,5,0\n";
    for (int i = 1; i <= 300; ++i)
        expected += std::to_string(i) + ",7," + std::to_string(60 + i % 30) + ",0,0,0,0," +
                    std::to_string(i * 10) + ",0\n";
    expected += "303,7,70,0,0,0,0,5,0\n";

    const ToolRun dry = import(d.path(), "results", csv, "--dry-run");
    ASSERT_EQ(dry.rc, 0) << dry.err;
    std::vector<int> ids;
    for (std::size_t at = 0; (at = dry.out.find("would change golfer ", at)) != std::string::npos; ++at)
        ids.push_back(std::stoi(dry.out.substr(at + 20)));
    ASSERT_EQ(ids.size(), 301u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_NE(dry.out.find("would change golfer 77 Name77, F77 (tour 3), week 7: round1 0 -> 77, "
                           "money 0 -> 770\n"),
              std::string::npos);

    const ToolRun r = import(d.path(), "results", csv);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(tool(d.path(), "export results").out, expected);

    const ToolRun lee = import(d.path(), "results", kHead + "2,Lee,,70,0,0,0,0,0,0\n");
    EXPECT_EQ(lee.rc, 1);
    EXPECT_NE(lee.err.find("line 2: 6 golfers of tour 2 are named 'Lee' (301 Lee, A (tour 2); 302 Lee, B "
                           "(tour 2); 303 Lee, C (tour 2); 304 Lee, D (tour 2); 305 Lee, E (tour 2); "
                           "...): give first_name or golfer_id"),
              std::string::npos)
        << lee.err;
    expect_sound(d.path());
}

// Only the columns that name the golfer and round1 are needed: a round or
// money left out is 0, a place left out stays as the golfer's week holds it.
TEST(ToolsResults, ColumnsLeftOutAreZeroOrKept) {
    TempDir d;
    make_set(d.path());
    add_week_7_tournaments(d.path());
    const std::string exported = "golfer_id,week,round1,round2,round3,round4,round5,money,place\n";
    ASSERT_EQ(import(d.path(), "results", kHead + "1,Smith,John,70,70,70,70,0,5000,3\n1,Smith,Jane,70,70,70,70,0,50,9\n").rc,
              0);
    struct Case {
        std::string csv, results;
    };
    const std::vector<Case> cases = {
        {"tour,last_name,first_name,round1\n1,Smith,John,-1\n",
         "1,7,-1,0,0,0,0,0,3\n2,7,70,70,70,70,0,50,9\n"},
        {"tour,last_name,first_name,round1,round2,money\n1,Smith,John,68,69,900\n",
         "1,7,68,69,0,0,0,900,3\n2,7,70,70,70,70,0,50,9\n"},
        {"golfer_id,round1,place\n2,71,1\n", "1,7,70,70,70,70,0,5000,3\n2,7,71,0,0,0,0,0,1\n"},
    };
    TempDir pristine;
    for (const auto& e : fs::directory_iterator(d.path())) fs::copy_file(e.path(), pristine.path() / e.path().filename());
    for (const Case& c : cases) {
        for (const auto& e : fs::directory_iterator(pristine.path()))
            fs::copy_file(e.path(), d.path() / e.path().filename(), fs::copy_options::overwrite_existing);
        const ToolRun r = import(d.path(), "results", c.csv);
        ASSERT_EQ(r.rc, 0) << c.csv << r.err;
        EXPECT_EQ(tool(d.path(), "export results").out, exported + c.results) << c.csv;
    }
    const auto before = snapshot(d.path());
    const ToolRun no_round1 = import(d.path(), "results", "tour,last_name,first_name,round2\n1,Smith,John,70\n");
    EXPECT_EQ(no_round1.rc, 1);
    EXPECT_NE(no_round1.err.find("line 1: column 'round1' is missing"), std::string::npos) << no_round1.err;
    EXPECT_EQ(snapshot(d.path()), before);
}

// Rows that will count for nothing come in, with a warning on stderr (the
// dry run's too) and a note on the dry run's line, the rows counted in
// words that agree with their number.
TEST(ToolsResults, RowsThatWillCountForNothingAreWarnedOf) {
    TempDir d;
    make_set(d.path());
    add_week_7_tournaments(d.path());
    const std::string wh = "tour,last_name,first_name,week,round1,round2,round3,round4,round5,money,place\n";
    struct Case {
        std::string rows, warnings, note; // note: what the dry run's line of the first row ends in, if any
    };
    const std::vector<Case> cases = {
        {"1,Smith,John,7,70,71,72,73,0,500,1\n", "", ""},
        {"1,Smith,John,7,0,0,0,0,0,500,0\n",
         "import: warning: the money and later rounds of 1 row will count for nothing: round1 0 means the golfer "
         "did not play (line 2)\n",
         " (the money and later rounds count for nothing: round1 0, the golfer did not play)\n"},
        {"1,Smith,John,7,-1,70,0,0,0,0,0\n2,Smith,Ann,7,-1,0,0,0,0,10,0\n",
         "import: warning: the later rounds and money of 2 rows will count for nothing: round1 -1 is a missed cut "
         "(lines 2, 3)\n",
         " (the later rounds and money count for nothing after a missed cut)\n"},
        {"1,Smith,John,8,70,0,0,0,0,0,0\n1,Smith,Jane,8,70,0,0,0,0,0,0\n3,Ortiz,Luis,8,0,0,0,0,0,0,0\n"
         "3,Ortiz,Luis,7,0,0,0,0,0,9,0\n",
         "import: warning: the money and later rounds of 1 row will count for nothing: round1 0 means the golfer "
         "did not play (line 5)\n"
         "import: warning: 2 rows will count for nothing: tour 1 has no tournament in week 8 (lines 2, 3)\n",
         ": round1 0 -> 70 (counts for nothing: tour 1 has no tournament in week 8)\n"},
    };
    for (const Case& c : cases) {
        const ToolRun dry = import(d.path(), "results", wh + c.rows, "--dry-run");
        ASSERT_EQ(dry.rc, 0) << dry.err;
        EXPECT_EQ(dry.err, c.warnings);
        const std::string first_line = dry.out.substr(0, dry.out.find('\n') + 1);
        if (c.note.empty())
            EXPECT_EQ(first_line.find("nothing"), std::string::npos) << first_line;
        else
            EXPECT_TRUE(first_line.ends_with(c.note)) << first_line;
        const ToolRun r = import(d.path(), "results", wh + c.rows);
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.err, c.warnings);
        const long rows = std::count(c.rows.begin(), c.rows.end(), '\n');
        EXPECT_EQ(r.out, "import: " + std::to_string(rows) + (rows == 1 ? " row" : " rows") +
                             " of results imported from in-results.csv\n");
    }
}

} // namespace
