// A tour's week from its leaderboard as results pages publish it: the
// fragments a secretary saves or pastes, the rows each must store or the
// refusal it must give, every unmatched name at once, and --add-missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/tool_run.h"

using namespace tooltest;

namespace {

// The later expectations rest on these rows. Two Hojgaards make the bare surname ambiguous, Korda
// stands on tour 2 and so is unknown to tour 1, and 10 is the highest ID, so the first golfer
// --add-missing adds gets 11. A row added or renumbered here changes the expected exports and
// messages below.
const std::string kGolfers =
    "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n"
    "1,1,Scheffler,Scottie,28,0,0,0,0,0,0,0\n"
    "2,1,Åberg,Ludvig,25,0,0,0,0,0,0,0\n"
    "3,1,Hojgaard,Nicolai,23,0,0,0,0,0,0,0\n"
    "4,1,Hojgaard,Rasmus,23,0,0,0,0,0,0,0\n"
    "5,1,An,Byeong Hun,32,0,0,0,0,0,0,0\n"
    "6,1,Van Rooyen,Erik,34,0,0,0,0,0,0,0\n"
    "7,1,Holmes,J.B.,42,0,0,0,0,0,0,0\n"
    "8,1,Park,Sang-hyun,40,0,0,0,0,0,0,0\n"
    "9,1,McIlroy,Rory,35,0,0,0,0,0,0,0\n"
    "10,2,Korda,Nelly,25,0,0,0,0,0,0,0\n";
// Serves both ways: as the header of results imported before a case, and as the start of the exact
// text "export results" must print. The column order therefore counts.
const std::string kResultsHead = "golfer_id,week,round1,round2,round3,round4,round5,money,place\n";

// The golfers above, tour 1's tournament of four rounds ending in week 7 of
// 1991 (and tour 2's), curwk.dat at week 7.
void make_set(const fs::path& dir) {
    // An ASSERT that fails in this helper ends only the helper. The calling test goes on, with the
    // set as far as it was made.
    ASSERT_EQ(tool(dir, "init").rc, 0);
    ASSERT_EQ(import(dir, "golfers", kGolfers).rc, 0);
    // The four rounds are what makes a fifth round's strokes an error for tour 1, and the name
    // 'Open 1' is quoted in that refusal's message.
    ASSERT_EQ(import(dir, "tournaments",
                     "tour,start_year,start_month,start_day,end_year,end_month,end_day,rounds,par1,par2,par3,"
                     "par4,par5,tournament_type,name,location\n"
                     "1,91,2,14,91,2,17,4,72,72,72,72,0,1,Open 1,Here\n"
                     "2,91,2,14,91,2,17,4,72,72,72,72,0,1,Open 2,There\n")
                  .rc,
              0);
    // The length is given because the second byte is zero: built from the bare literal, the string
    // would end after its first byte.
    write_text(dir / "curwk.dat", std::string("\x07\x00\xC7\x07", 4));
}

// The target is emptied first so that nothing an earlier case left survives, and because copy_file
// without options fails on a file that already exists. The source may hold plain files only, as a
// set does here.
void clone(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(to)) fs::remove_all(e.path());
    for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), to / e.path().filename());
}

// The options given replace the default rather than add to it, so a caller passing its own must
// repeat --tour 1. The board is removed again before returning, whether the import succeeded or
// not, so it is not lying in the directory when a caller next takes a snapshot.
ToolRun import_board(const fs::path& dir, const std::string& text, const std::string& options = "--tour 1") {
    write_text(dir / "board.txt", text);
    ToolRun r = tool(dir, "import leaderboard " + options + " board.txt");
    fs::remove(dir / "board.txt");
    return r;
}

// Each fragment imported into the set as it was, then the week's results
// of every golfer read back.
TEST(ToolsLeaderboard, FragmentsOfRealLeaderboardsStoreTheirRows) {
    // The field before is a whole CSV with its header, or empty for none. The field results holds
    // only the rows, in golfer ID order whatever the order of the board, as the header is put in
    // front when they are compared.
    struct Case {
        std::string what, before, board, results; // before: results imported first
    };
    // Money is rounded to whole dollars: $1,000,000.50 is stored as 1000001 and 1935000.49 as
    // 1935000. T2 and =4 become places 2 and 4. A row marked CUT, WD, DQ, MDF or mc is stored as
    // round1 -1 with all else 0, so Rasmus Højgaard's three rounds and $20,000 are not kept. In
    // the last case McIlroy's empty row clears his rounds and money, but place 13 stays because
    // the board has no POS column.
    const std::vector<Case> cases = {
        {"CSV, 'Last, First', ties, money with $, commas and cents", "",
         "POS,PLAYER,TO PAR,R1,R2,R3,R4,TOT,EARNINGS\n"
         "1,\"Scheffler, Scottie\",-12,68,67,70,71,276,\"$1,935,000\"\n"
         "T2,\"Aberg, Ludvig\",-9,70,70,70,69,279,\"$1,000,000.50\"\n"
         "T2,\"Højgaard, Nicolai\",-9,70,70,69,70,279,1000000\n"
         "=4,\"McIlroy, Rory\",-8,71,70,69,70,280,1935000.49\n"
         "5,\"Hojgaard, Rasmus\",-7,71,71,69,70,,\n",
         "1,7,68,67,70,71,0,1935000,1\n2,7,70,70,70,69,0,1000001,2\n3,7,70,70,69,70,0,1000000,2\n"
         "4,7,71,71,69,70,0,0,5\n9,7,71,70,69,70,0,1935000,4\n"},
        {"a tab-separated paste: BOM, CR LF, blank lines, trailing tabs, columns passed over, every missed cut",
         "",
         "\xEF\xBB\xBFPos\tPlayer\tTo Par\tThru\tRd1\tRd2\tRd3\tRd4\tStrokes\tMoney\tFedEx Pts\t\r\n"
         "1\tByeong Hun An (a)\t-3\tF\t70\t70\t70\t71\t281\t$800,000\t500\t\r\n"
         "\r\n"
         "\t\t\t\t\t\r\n"
         "CUT\tErik van Rooyen\t+5\t\t75\t74\t\t\t149\t\t\t\r\n"
         "WD\tJB Holmes\t\t\t80\t--\t--\t--\t80\t--\t\t\r\n"
         "DQ\tSang Hyun Park\t\t\t70\t70\t\t\t140\t\t\t\r\n"
         "MDF\tRasmus Højgaard\t\t\t70\t72\t78\t\t220\t$20,000\t\t\r\n"
         "mc\tÅBERG Ludvig\t\t\t78\t80\t\t\t158\t\t\t\r\n",
         "2,7,-1,0,0,0,0,0,0\n4,7,-1,0,0,0,0,0,0\n5,7,70,70,70,71,0,800000,1\n6,7,-1,0,0,0,0,0,0\n"
         "7,7,-1,0,0,0,0,0,0\n8,7,-1,0,0,0,0,0,0\n"},
        {"the header again in a long page, Round N and Prize headers, initials with dots", "",
         "Position\tName\tRound 1\tRound 2\tRound 3\tRound 4\tTotal\tPrize\n"
         "1\tJ. B. Holmes\t66\t66\t66\t66\t264\t1000\n"
         "Position\tName\tRound 1\tRound 2\tRound 3\tRound 4\tTotal\tPrize\n"
         "2\tSang-hyun Park\t67\t66\t66\t66\t265\t500\n",
         "7,7,66,66,66,66,0,1000,1\n8,7,67,66,66,66,0,500,2\n"},
        {"no POS column: the place a golfer's week holds stays; a player with no rounds did not play",
         kResultsHead + "1,7,70,70,70,70,0,5000,12\n9,7,70,70,70,70,0,5000,13\n",
         "PLAYER,R1,R2,R3,R4,EARNINGS\nScottie Scheffler,69,69,69,69,6000\nRory McIlroy,,,,,\n",
         "1,7,69,69,69,69,0,6000,12\n9,7,0,0,0,0,0,0,13\n"},
    };
    // The set is built once and cloned for each case, so no case sees the rows another one stored.
    TempDir pristine, d;
    make_set(pristine.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clone(pristine.path(), d.path());
        if (!c.before.empty()) {
            ASSERT_EQ(import(d.path(), "results", c.before).rc, 0);
        }
        // Taken after the earlier results went in, so that the comparison covers the dry run
        // alone.
        const auto before = snapshot(d.path());
        // The dry run goes first, on the same set and board as the real import. It must accept
        // what the import accepts and yet leave the snapshot equal. The option stands before
        // --tour here and after it in the next test; both orders must work.
        const ToolRun dry = import_board(d.path(), c.board, "--dry-run --tour 1");
        ASSERT_EQ(dry.rc, 0) << dry.err;
        EXPECT_EQ(snapshot(d.path()), before);
        const ToolRun r = import_board(d.path(), c.board);
        ASSERT_EQ(r.rc, 0) << r.err;
        // Names spelled otherwise than in the set, such as Aberg for Åberg or JB Holmes for J.B.,
        // must match without a warning.
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("of the leaderboard imported from board.txt\n"), std::string::npos) << r.out;
        // The whole export is compared, so a golfer who is not on the board must not have gained a
        // row either.
        EXPECT_EQ(tool(d.path(), "export results").out, kResultsHead + c.results);
        expect_sound(d.path());
    }
}

// What a dry run says of a row: the change, and a missed cut by another
// name said to be counted as one.
TEST(ToolsLeaderboard, TheDryRunSaysWhatEachRowWouldStore) {
    TempDir d;
    make_set(d.path());
    // The page lists Hojgaard first, but the expected report below runs by golfer ID, so Scheffler
    // comes first.
    const ToolRun dry = import_board(d.path(),
                                     "POS\tPLAYER\tR1\tR2\tR3\tR4\tEARNINGS\n"
                                     "T1\tNicolai Hojgaard\t70\t70\t70\t70\t$10\n"
                                     "WD\tScottie Scheffler\t70\t\t\t\t\n"
                                     "CUT\tRory McIlroy\t75\t75\t\t\t\n",
                                     "--tour 1 --dry-run");
    ASSERT_EQ(dry.rc, 0) << dry.err;
    // Only fields that change are listed: round5 stays 0 and is not named. For the missed cuts
    // just round1 goes from 0 to -1, and the 70 and the two 75s are dropped. WD gets a note that
    // it is counted as a missed cut, while CUT needs none.
    EXPECT_EQ(dry.out,
              "would change golfer 1 Scheffler, Scottie (tour 1), week 7: round1 0 -> -1 (WD: counted as a missed "
              "cut)\n"
              "would change golfer 3 Hojgaard, Nicolai (tour 1), week 7: round1 0 -> 70, round2 0 -> 70, "
              "round3 0 -> 70, round4 0 -> 70, money 0 -> 10, place 0 -> 1\n"
              "would change golfer 9 McIlroy, Rory (tour 1), week 7: round1 0 -> -1\n"
              "import --dry-run: 3 rows of the leaderboard in board.txt checked; nothing was written\n");
}

// Each board must be refused with exit code 1, a message naming line and reason, an empty standard
// output and an unchanged set. The end of the test then shows that the good row on its own does
// import.
TEST(ToolsLeaderboard, BadFilesAreRefusedWithTheirLineAndNothingWritten) {
    // Unlike the boards above, this header has an R5 column, which the row with a fifth round
    // needs. Its nine columns are the 9 in the message about a row of 11 fields.
    const std::string head = "POS,PLAYER,R1,R2,R3,R4,R5,TOT,EARNINGS\n";
    // The rounds add up to the total given, 68 + 67 + 70 + 71 = 276, so the check against TOT
    // passes and a refusal can only come from the row after it.
    const std::string good = "1,Scottie Scheffler,68,67,70,71,,276,100\n";
    // The reason is looked for as a piece of the message directly after the line number, so it may
    // be cut short, as in "POS '0' is not a place".
    struct Case {
        std::string board;
        int line;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"", 1, "the file has no header row"},
        {"POS,R1\n1,70\n", 1, "the file has no player column (PLAYER, Player or Name)"},
        {"POS,Player,TOT\n1,Rory McIlroy,280\n", 1, "the file has no column of round 1 (R1, Rd1 or Round 1)"},
        {"PLAYER,R1,Round 1\nRory McIlroy,70,70\n", 1, "columns 'R1' and 'Round 1' are the same column"},
    };
    // A bad row after a good one under the header above: (row, reason).
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"T4x,Rory McIlroy,70,70,70,70,,280,0", "POS 'T4x' is not a place (1, T4 or =4), CUT, MC, WD, DQ or MDF"},
        {"0,Rory McIlroy,70,70,70,70,,280,0", "POS '0' is not a place"},
        {"2,Rory McIlroy,70,70,70,70,,280,$1.2M",
         "EARNINGS '$1.2M' is not an amount of money ($1,935,000, 1935000 or none)"},
        {"2,Rory McIlroy,70,70,70,70,,280,\"1,93,5000\"", "EARNINGS '1,93,5000' is not an amount"},
        {"2,Rory McIlroy,70,70,70,70,,280,100000000", "EARNINGS 100000000 is outside 0 to 99999999"},
        {"2,Rory McIlroy,1000,70,70,70,,,0", "R1 '1000' is not a round's strokes (a whole number up to 999)"},
        {"2,Rory McIlroy,7o,70,70,70,,,0", "R1 '7o' is not a round's strokes"},
        {"2,Rory McIlroy,70,70,70,70,70,,0", "R5 70 is beyond the 4 rounds of the week's tournament of tour 1, 'Open 1'"},
        {"2,Rory McIlroy,70,70,70,70,,279,0", "the rounds add up to 280, but TOT is 279"},
        {"3,\"Scheffler, Scottie\",70,70,70,70,,,0", "a second row for golfer 1 Scheffler, Scottie ('Scheffler, Scottie')"},
        {"3,Rory McIlroy,,,,,,,0", "POS '3' gives a place, but the row has no rounds"},
        {"3,,70,70,70,70,,,0", "the row names no player"},
        {"3,Ab\xC3,70,70,70,70,,,0", "PLAYER 'Ab\\xC3' is not UTF-8 text"},
        {"3,Rory McIlroy,70,70,70,70,,,0,,x", "the row has 11 fields and something in field 11, the header 9"},
        {"3,\"Rory McIlroy,70", "a quoted field is never closed"},
    };
    for (const auto& [row, reason] : rows) cases.push_back({head + good + row + "\n", 3, reason});
    TempDir d;
    make_set(d.path());
    for (const Case& c : cases) {
        // The cases share one set without cloning, since a refusal must change nothing. The
        // snapshot is taken anew each time, so a case that did write is the one that fails.
        const auto before = snapshot(d.path());
        const ToolRun r = import_board(d.path(), c.board);
        EXPECT_EQ(r.rc, 1) << c.reason;
        EXPECT_NE(r.err.find("import: board.txt line " + std::to_string(c.line) + ": " + c.reason), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(snapshot(d.path()), before) << c.reason;
    }
    // The week: --week gives it; without one curwk.dat must hold one.
    fs::remove(d.path() / "curwk.dat");
    const ToolRun no_week = import_board(d.path(), head + good);
    EXPECT_EQ(no_week.rc, 1);
    EXPECT_NE(no_week.err.find("line 1: there is no curwk.dat to take the current week from (set the week first, "
                               "or give --week N)"),
              std::string::npos)
        << no_week.err;
    // Here --week stands in for the missing file, and the same board goes through.
    const ToolRun week = import_board(d.path(), head + good, "--tour 1 --week 7");
    ASSERT_EQ(week.rc, 0) << week.err;
    EXPECT_EQ(tool(d.path(), "export results").out, kResultsHead + "1,7,68,67,70,71,0,100,1\n");
}

// Every row whose player is no golfer of the tour, or more than one, is
// listed at once with the closest golfers; --add-missing adds the ones that
// are none (a name that tells two golfers apart no better still refuses).
TEST(ToolsLeaderboard, EveryUnmatchedPlayerIsListedAtOnceAndAddMissingAddsThem) {
    TempDir d;
    make_set(d.path());
    const std::string head = "POS\tPLAYER\tR1\tR2\tR3\tR4\tEARNINGS\n";
    // Eight rows, of which only Scheffler's matches. The others try the ways a name is parted:
    // particles kept with the surname (van der Berg), a suffix (Love III), a surname in capitals
    // put first, a surname before a comma, and one with ø. Korda is in the set, but on tour 2, so
    // she counts as unknown here.
    const std::string rows = "1\tScottie Scheffler\t66\t66\t66\t66\t$100\n"
                             "2\tTom Kim\t67\t66\t66\t66\t$90\n"
                             "3\tNelly Korda\t67\t67\t66\t66\t$80\n"
                             "4\tErik van der Berg\t67\t67\t67\t66\t\n"
                             "5\tDavis Love III\t67\t67\t67\t67\t\n"
                             "6\tSMITH-JONES Anna\t68\t67\t67\t67\t\n"
                             "7\tBezuidenhout-Smithson, Christiaan\t68\t68\t67\t67\t\n"
                             "8\tNiklas Nørgaard\t68\t68\t68\t67\t\n";
    const std::string ambiguous = "CUT\tHojgaard\t75\t75\t\t\t\n";
    const std::string typo = "CUT\tNicolai Hojgard\t75\t75\t\t\t\n";
    const auto before = snapshot(d.path());
    const ToolRun r = import_board(d.path(), head + rows + ambiguous + typo);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "");
    // Each row on a line of its own, in file order; a name with no golfer
    // gives the three closest, a typo its golfer first.
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.err.substr(at, end - at));
    // One heading, nine players (seven unknown, one ambiguous, one mistyped) and the closing hint
    // make 11.
    ASSERT_EQ(lines.size(), 11u) << r.err;
    EXPECT_EQ(lines[0], "import: board.txt: 9 players do not match one golfer of tour 1; nothing was imported:");
    const std::vector<std::pair<int, std::string>> unknown = {
        {3, "Tom Kim"}, {4, "Nelly Korda"}, {5, "Erik van der Berg"}, {6, "Davis Love III"},
        {7, "SMITH-JONES Anna"}, {8, "Bezuidenhout-Smithson, Christiaan"}, {9, "Niklas Nørgaard"},
        {11, "Nicolai Hojgard"}};
    for (const auto& [line, name] : unknown) {
        const std::string& l = lines[static_cast<std::size_t>(line == 11 ? 9 : line - 2)];
        EXPECT_EQ(l.rfind("  line " + std::to_string(line) + ": '" + name +
                              "' matches no golfer of tour 1; the closest: ", 0),
                  0u)
            << l;
        // One semicolon follows "tour 1" and two part the three golfers, which makes 3.
        EXPECT_EQ(std::count(l.begin(), l.end(), ';'), 3) << l; // three golfers named
    }
    EXPECT_NE(lines[3].find("the closest: 6 Van Rooyen, Erik; "), std::string::npos) << lines[3];
    EXPECT_NE(lines[9].find("the closest: 3 Hojgaard, Nicolai; 4 Hojgaard, Rasmus; "), std::string::npos)
        << lines[9];
    // An ambiguous name lists every golfer it fits instead of the closest three.
    EXPECT_EQ(lines[8], "  line 10: 'Hojgaard' matches 2 golfers of tour 1: 3 Hojgaard, Nicolai; 4 Hojgaard, Rasmus");
    EXPECT_EQ(lines[10], "import: --add-missing adds the players who match no golfer as new golfers of tour 1");
    EXPECT_EQ(snapshot(d.path()), before);

    // A player that names two golfers is not added: the file is still refused.
    const ToolRun still = import_board(d.path(), head + rows + ambiguous, "--tour 1 --add-missing");
    EXPECT_EQ(still.rc, 1);
    EXPECT_EQ(still.err, "import: board.txt: 1 player does not match one golfer of tour 1; nothing was imported:\n"
                         "  line 10: 'Hojgaard' matches 2 golfers of tour 1: 3 Hojgaard, Nicolai; 4 Hojgaard, Rasmus\n");
    EXPECT_EQ(snapshot(d.path()), before);

    // Even the dry run names the ID a new golfer would get: 11, one past the highest in the set.
    const ToolRun dry = import_board(d.path(), head + rows, "--tour 1 --add-missing --dry-run");
    ASSERT_EQ(dry.rc, 0) << dry.err;
    EXPECT_EQ(snapshot(d.path()), before);
    EXPECT_NE(dry.out.find("would add golfer 11 of tour 1: Kim, Tom, week 7: round1 0 -> 67, round2 0 -> 66, "
                           "round3 0 -> 66, round4 0 -> 66, money 0 -> 90, place 0 -> 2\n"),
              std::string::npos)
        << dry.out;
    const ToolRun added = import_board(d.path(), head + rows, "--tour 1 --add-missing");
    ASSERT_EQ(added.rc, 0) << added.err;
    // Eight rows but seven new golfers, because Scheffler was already there.
    EXPECT_EQ(added.out, "import: 8 rows of the leaderboard imported from board.txt; 7 new golfers added\n");
    // Names that can't be stored as printed are reported on the standard error, but the import
    // still succeeds. The surname is cut to 15 characters, and ø becomes o. IDs follow the file's
    // order, so the sixth player added is 16 and the seventh 17.
    EXPECT_EQ(added.err, "import: golfer 16: Bezuidenhout-Smithson stored as Bezuidenhout-Sm\n"
                         "import: golfer 17: Nørgaard stored as Norgaard\n");
    // New golfers: the next free IDs, the tour, the name parted as the page
    // prints it, every other figure 0.
    const std::string golfers = tool(d.path(), "export golfers").out;
    // The search starts at golfer 10 to show that tour 2's Korda is untouched and that tour 1 got
    // a second Korda of its own, 12. SMITH-JONES is stored as Smith-Jones.
    EXPECT_NE(golfers.find("\n10,2,Korda,Nelly,25,0,0,0,0,0,0,0\n"
                           "11,1,Kim,Tom,0,0,0,0,0,0,0,0\n"
                           "12,1,Korda,Nelly,0,0,0,0,0,0,0,0\n"
                           "13,1,van der Berg,Erik,0,0,0,0,0,0,0,0\n"
                           "14,1,Love III,Davis,0,0,0,0,0,0,0,0\n"
                           "15,1,Smith-Jones,Anna,0,0,0,0,0,0,0,0\n"
                           "16,1,Bezuidenhout-Sm,Christiaan,0,0,0,0,0,0,0,0\n"
                           "17,1,Norgaard,Niklas,0,0,0,0,0,0,0,0\n"),
              std::string::npos)
        << golfers;
    EXPECT_EQ(tool(d.path(), "export results").out,
              kResultsHead + "1,7,66,66,66,66,0,100,1\n11,7,67,66,66,66,0,90,2\n12,7,67,67,66,66,0,80,3\n"
                             "13,7,67,67,67,66,0,0,4\n14,7,67,67,67,67,0,0,5\n15,7,68,67,67,67,0,0,6\n"
                             "16,7,68,68,67,67,0,0,7\n17,7,68,68,68,67,0,0,8\n");
    // The same page again finds every one of them, the cut name too.
    const ToolRun again = import_board(d.path(), head + rows, "--tour 1 --dry-run");
    ASSERT_EQ(again.rc, 0) << again.err;
    // Eight rows and the summary line.
    EXPECT_EQ(std::count_if(again.out.begin(), again.out.end(), [](char c) { return c == '\n'; }), 9);
    // The space after each ID keeps "1 " from being found in "11 " or any other longer ID.
    for (const char* id : {"1 ", "11 ", "12 ", "13 ", "14 ", "15 ", "16 ", "17 "})
        EXPECT_NE(again.out.find(std::string("would change golfer ") + id), std::string::npos) << again.out;
    EXPECT_EQ(again.out.find("->"), std::string::npos) << again.out; // all unchanged
    expect_sound(d.path());
}

// A paste far larger than any leaderboard, or with a line of a megabyte: read
// or refused in bounded time and memory, its message a few lines whatever
// the file holds.
TEST(ToolsLeaderboard, APasteOfMegabytesIsRefusedInAFewLines) {
    TempDir d;
    make_set(d.path());
    std::string many = "POS\tPLAYER\tR1\n";
    // Each name carries its own number, so no row repeats a player. The loop stops once the text
    // reaches 10 MiB.
    for (int i = 0; many.size() < 10 * 1024 * 1024; ++i) many += "CUT\tPlayer Number" + std::to_string(i) + "\t70\n";
    // Less one for the header's newline.
    const long rows = std::count(many.begin(), many.end(), '\n') - 1;
    const auto before = snapshot(d.path());
    const ToolRun r = import_board(d.path(), many);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err.rfind("import: board.txt: " + std::to_string(rows) +
                              " players do not match one golfer of tour 1; nothing was imported:\n",
                          0),
              0u)
        << r.err.substr(0, 300);
    EXPECT_NE(r.err.find("\n  and " + std::to_string(rows - 100) + " rows more\n"), std::string::npos);
    // The heading, 100 rows, the line counting the rest and the hint about --add-missing make 103.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 103); // the first 100 rows listed
    // A line of a megabyte: one word, or a third of a million of them.
    std::string words;
    while (words.size() < 1024 * 1024) words += "ab ";
    // Both names match nobody. The second is about 350,000 words of two letters, which puts the
    // load on comparing word by word rather than on one long word.
    for (const std::string& player : {std::string(1024 * 1024, 'x'), words}) {
        const ToolRun w = import_board(d.path(), "POS\tPLAYER\tR1\n1\t" + player + "\t70\n");
        EXPECT_EQ(w.rc, 1);
        // The name is quoted by its first 40 characters only. Together with the limit below, this
        // keeps the message short although the line is a megabyte long.
        EXPECT_NE(w.err.find("  line 2: '" + player.substr(0, 40) + "...' matches no golfer of tour 1"),
                  std::string::npos)
            << w.err.substr(0, 300);
        EXPECT_LT(w.err.size(), 1000u);
    }
    EXPECT_EQ(snapshot(d.path()), before);
}

// A paste from standard input, and the command line's own refusals.
TEST(ToolsLeaderboard, APasteOnStandardInputAndTheCommandLine) {
    TempDir d;
    make_set(d.path());
    // The doubled backslashes reach the shell as \t and \n, which its printf turns into tabs and
    // line ends. The final - stands for the standard input in place of a file name.
    const ToolRun r = run_in(d.path(), "printf 'POS\\tPLAYER\\tR1\\nCUT\\tRory McIlroy\\t77\\n' | '" + kTool +
                                           "' import leaderboard --tour 1 -");
    ASSERT_EQ(r.rc, 0) << r.err;
    // One row is "1 row", not "1 rows", and the source is named in words, as there is no file
    // name.
    EXPECT_EQ(r.out, "import: 1 row of the leaderboard imported from the standard input\n");
    EXPECT_EQ(tool(d.path(), "export results").out, kResultsHead + "9,7,-1,0,0,0,0,0,0\n");
    const auto before = snapshot(d.path());
    // In turn: no --tour, a tour out of range, --tour without its number, a week out of range, and
    // the leaderboard's own options given with another kind. A wrong command line exits with 2 and
    // the usage text, where a refused file exits with 1.
    for (const std::string args : {"import leaderboard board.txt", "import leaderboard --tour 4 board.txt",
                                   "import leaderboard --tour board.txt", "import leaderboard --tour 1 --week 52 x",
                                   "import --add-missing results x.csv", "import --tour 1 golfers x.csv"}) {
        const ToolRun bad = tool(d.path(), args);
        EXPECT_EQ(bad.rc, 2) << args;
        EXPECT_NE(bad.err.find("usage: fairquill-data import"), std::string::npos) << args << ": " << bad.err;
    }
    EXPECT_EQ(snapshot(d.path()), before);
}

} // namespace
