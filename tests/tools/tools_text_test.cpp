// Text in the CSV files and in the data files: UTF-8 outside, code page 437
// inside; and refusals that can be printed whatever the file holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/tool_run.h"

using namespace tooltest;

namespace {

const std::string kGolferHead =
    "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n";

std::string golfer(int id, const std::string& last, const std::string& first,
                   const std::string& age = "30") {
    return std::to_string(id) + ",1," + last + "," + first + "," + age + ",0,0,0,0,0,0,0\n";
}

TEST(ToolsText, NamesAreStoredInCodePage437AndExportedAsUtf8) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    const std::string csv = kGolferHead + golfer(1, "Åberg", "Ludvig") +
                            golfer(2, "Ångström-Müller", "José") + // 15 characters, 18 bytes
                            golfer(3, "Niño", "Ñandú") + golfer(4, "Straße", "Gaël");
    // A byte order mark before the header is not part of the first column.
    const ToolRun r = import(d.path(), "golfers", "\xEF\xBB\xBF" + csv);
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string dat = read_text(d.path() / "golfer.dat");
    // Å is 0x8F, ö 0x94, ü 0x81, é 0x82, ß 0xE1 in code page 437.
    EXPECT_NE(dat.find("\x8F" "berg"), std::string::npos);
    EXPECT_NE(dat.find("\x8Fngstr\x94m-M\x81ller"), std::string::npos);
    EXPECT_NE(dat.find("Jos\x82"), std::string::npos);
    EXPECT_NE(dat.find("Stra\xE1" "e"), std::string::npos);
    EXPECT_EQ(dat.find("Åberg"), std::string::npos);
    const ToolRun e = tool(d.path(), "export golfers");
    ASSERT_EQ(e.rc, 0) << e.err;
    EXPECT_EQ(e.out, csv);
    // The export imports back unchanged into a new data set.
    TempDir again;
    ASSERT_EQ(tool(again.path(), "init").rc, 0);
    ASSERT_EQ(import(again.path(), "golfers", e.out).rc, 0);
    EXPECT_EQ(read_text(again.path() / "golfer.dat"), dat);
    EXPECT_EQ(tool(again.path(), "export golfers").out, csv);
}

// A letter code page 437 lacks is stored as the closest letters it has,
// with a notice for each field so stored, and the import goes on.
TEST(ToolsText, LettersCodePage437LacksAreStoredAsTheClosestOnes) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    struct Case {
        std::string given, stored;
    };
    const std::vector<Case> cases = {
        {"Højgaard", "Hojgaard"},   {"NØRGAARD", "NORGAARD"},   {"Łukasz", "Lukasz"},
        {"Œuvre", "OEuvre"},        {"Dvořák", "Dvorák"},       {"Þórsson", "Thórsson"},
        {"Jose\xCC\x81", "José"},   {"Nguyễn", "Nguyên"},       {"Ångström", "Ångström"},
    };
    std::string csv = kGolferHead, expected_notices, exported = kGolferHead;
    int id = 0;
    for (const Case& c : cases) {
        csv += golfer(++id, c.given, c.given == "Højgaard" ? "Rasmus Ø" : "First");
        exported += golfer(id, c.stored, c.given == "Højgaard" ? "Rasmus O" : "First");
        if (c.given != c.stored) expected_notices += "import: golfer " + std::to_string(id) + ": " + c.given +
                                                     " stored as " + c.stored + "\n";
        if (c.given == "Højgaard") expected_notices += "import: golfer 1: Rasmus Ø stored as Rasmus O\n";
    }
    const ToolRun dry = import(d.path(), "golfers", csv, "--dry-run");
    ASSERT_EQ(dry.rc, 0) << dry.err;
    EXPECT_EQ(dry.err, expected_notices);
    const ToolRun r = import(d.path(), "golfers", csv);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, expected_notices);
    EXPECT_EQ(tool(d.path(), "export golfers").out, exported);

    // A team's street, the same; results named with the letter find the
    // golfer stored without it, and say nothing, as nothing of the name is
    // stored.
    ASSERT_EQ(import(d.path(), "league",
                     "league_id,league_name,golfers_per_team,pga_golfers,lpga_golfers,senior_golfers,"
                     "standard_draft,top_three_finishers,top_ten_finishers,weekly_money_won,weekly_scoring_avg,"
                     "major_tour_double_pts,bonus_points,penalty_points_if_cut,penalty_pts_on_trades\n"
                     "1,Liga,2,1,1,0,1,1,1,1,0,0,0,0,0\n")
                  .rc,
              0);
    const ToolRun team = import(d.path(), "owners",
                                "owner_id,last_name,first_name,phone,street,city,state,zip,league_id,owner_kind\n"
                                "1,Berg,Åse,,Nørrebrogade 5,Købnhavn,,,1,1\n");
    ASSERT_EQ(team.rc, 0) << team.err;
    EXPECT_EQ(team.err, "import: team 1: Nørrebrogade 5 stored as Norrebrogade 5\n"
                        "import: team 1: Købnhavn stored as Kobnhavn\n");
    write_text(d.path() / "curwk.dat", std::string("\x07\x00\xC7\x07", 4));
    const ToolRun results = import(d.path(), "results", "tour,last_name,first_name,round1\n1,Højgaard,Rasmus Ø,70\n");
    ASSERT_EQ(results.rc, 0) << results.err;
    EXPECT_EQ(results.err.find("stored as"), std::string::npos) << results.err;
    EXPECT_EQ(tool(d.path(), "export results").out,
              "golfer_id,week,round1,round2,round3,round4,round5,money,place\n1,7,70,0,0,0,0,0,0\n");
}

TEST(ToolsText, TextThatCodePage437CannotHoldRefusesTheFile) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    struct Case {
        std::string last;
        std::string where; // column and character
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"Par\xF0\x9F\x8F\x8C", "last_name 'Par\xF0\x9F\x8F\x8C', character 4",
         "a character that code page 437 has no letter for (U+1F3CC)"},
        {"\xCC\x81" "Abe", "character 1", "a character that code page 437 has no letter for (U+0301)"},
        {"Ab\xE2\x80\xAE" "c", "character 3", "has no letter for (U+202E)"},
        {"Ab\xC3", "last_name 'Ab\\xC3', character 3", "not UTF-8 (\\xC3)"},
        {"\xC0\xAF" "x", "character 1", "not UTF-8 (\\xC0\\xAF)"},      // overlong '/'
        {"x\xED\xA0\x80", "character 2", "not UTF-8 (\\xED\\xA0\\x80)"}, // a surrogate
        {"\xFF", "character 1", "not UTF-8 (\\xFF)"},
        {"A\x01" "B", "last_name 'A\\x01B', character 2", "control character (U+0001)"},
        {"A\xC2\x9B" "B", "character 2", "control character (U+009B)"},
        {"Smiley☺", "character 7", "picture of a control code (U+263A)"},
        {"Ångström-Müllers", "last_name 'Ångström-Müllers'", "longer than 15 characters"},
    };
    const auto before = snapshot(d.path());
    for (const auto& c : cases) {
        const ToolRun r = import(d.path(), "golfers", kGolferHead + golfer(1, "Good", "Row") +
                                                          golfer(2, c.last, "First"));
        EXPECT_EQ(r.rc, 1) << c.last;
        EXPECT_NE(r.err.find("line 3: last_name '"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(d.path()), before) << c.last;
    }
}

// Nothing of a refused field reaches the terminal raw: no control byte, no
// escape sequence, no NUL that would cut the message, and no megabytes.
TEST(ToolsText, RefusalsQuoteTheFieldSafely) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    struct Case {
        std::string csv;
        std::string shown; // what the message must hold
    };
    const std::string big(20 * 1024 * 1024, 'x');
    const std::vector<Case> cases = {
        {kGolferHead + golfer(1, "A", "B", "\x1B[2J\x1B]0;owned\x07"),
         "age '\\x1B[2J\\x1B]0;owned\\x07' is not a whole number"},
        {kGolferHead + golfer(1, "A", "B", std::string("4\0" "2", 3)), "age '4\\x002' is not a whole number"},
        {kGolferHead + golfer(1, "A", "B", "\xC2\x9B" "31m"), "age '\\xC2\\x9B31m'"},
        {kGolferHead + golfer(1, "A", "B", "\xE2\x80\xAE" "03"), "age '\\xE2\\x80\\xAE03'"},
        {kGolferHead + golfer(1, big, "B"), "last_name '" + std::string(40, 'x') + "...' is longer"},
        {kGolferHead + golfer(1, "A", "B", big), "age '" + std::string(40, 'x') + "...'"},
        {"golfer_id,\x1B[31mtour\n", "unknown column '\\x1B[31mtour'"},
    };
    for (const auto& c : cases) {
        const ToolRun r = import(d.path(), "golfers", c.csv);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err.substr(0, 300);
        EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 300u);
        for (const char ch : r.err) {
            const auto u = static_cast<unsigned char>(ch);
            EXPECT_TRUE((u >= 0x20 && u != 0x7F) || ch == '\n') << "byte " << int(u) << " in " << r.err;
        }
    }
}

// A text a spreadsheet would run as a formula is exported with a ' first,
// and an import takes that mark off: what an export writes imports back
// as the same bytes.
TEST(ToolsText, FormulaTextsAreExportedMarkedAndImportBackUnchanged) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    const std::vector<std::pair<std::string, std::string>> names = {
        {"=HYPERLINK(1)", "'=HYPERLINK(1)"},
        {"=A1,B1", "\"'=A1,B1\""},
        {"+1 Main", "'+1 Main"},
        {"-Dash", "'-Dash"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"'=Quoted", "''=Quoted"},
        {"'Plain", "'Plain"},
    };
    // The file in export form: each name as the export writes it.
    std::string csv = kGolferHead;
    int id = 0;
    for (const auto& [name, exported] : names) csv += golfer(++id, exported, "First");
    ASSERT_EQ(import(d.path(), "golfers", csv).rc, 0);
    const std::string dat = read_text(d.path() / "golfer.dat");
    for (const auto& [name, exported] : names)
        EXPECT_NE(dat.find(std::string(1, '\0') + name + '\0'), std::string::npos) << name; // stored as typed
    EXPECT_EQ(dat.find("'=HYPERLINK"), std::string::npos);
    const ToolRun e = tool(d.path(), "export golfers");
    ASSERT_EQ(e.rc, 0) << e.err;
    id = 0;
    for (const auto& [name, exported] : names) {
        const std::string row = std::to_string(++id) + ",1," + exported + ",First,";
        EXPECT_NE(e.out.find("\n" + row), std::string::npos) << row << "\n" << e.out;
    }
    TempDir again;
    ASSERT_EQ(tool(again.path(), "init").rc, 0);
    ASSERT_EQ(import(again.path(), "golfers", e.out).rc, 0);
    EXPECT_EQ(read_text(again.path() / "golfer.dat"), dat);
    EXPECT_EQ(tool(again.path(), "export golfers").out, e.out);
}

// The file's name as the command line gave it: no escape sequence or bell
// of it reaches the terminal raw.
TEST(ToolsText, TheFilesNameIsShownSafely) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    const std::string name = "w\x1B]0;owned\x07.csv";
    const std::string shown = "w\\x1B]0;owned\\x07.csv";
    const ToolRun missing = tool(d.path(), "import golfers '" + name + "'");
    EXPECT_EQ(missing.rc, 1);
    EXPECT_NE(missing.err.find("import: cannot read " + shown + ": No such file or directory"), std::string::npos)
        << missing.err;
    write_text(d.path() / name, "golfer_id,colour\n");
    const ToolRun refused = tool(d.path(), "import golfers '" + name + "'");
    EXPECT_EQ(refused.rc, 1);
    EXPECT_NE(refused.err.find("import: " + shown + " line 1: unknown column 'colour'"), std::string::npos)
        << refused.err;
    for (const ToolRun* r : {&missing, &refused})
        for (const char ch : r->err)
            EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\n') << "byte " << int(ch) << " in " << r->err;
}

// The file of 329 KB whose header names 20,000 columns over 200,000 empty
// lines: refused at its first column, as any file with an unknown one.
TEST(ToolsText, AHeaderOfTwentyThousandColumnsIsRefusedNotACrash) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    std::string text;
    for (int i = 0; i < 20000; ++i) text += (i ? ",c" : "c") + std::to_string(i);
    text += "\n" + std::string(200000, '\n');
    const auto before = snapshot(d.path());
    write_text(d.path() / "wide.csv", text);
    for (const std::string kind : {"golfers", "results", "leaderboard --tour 1"}) {
        const ToolRun r = tool(d.path(), "import " + kind + " wide.csv");
        EXPECT_EQ(r.rc, 1) << kind << r.err;
        EXPECT_NE(r.err.find(kind == "golfers" || kind == "results" ? "line 1: unknown column 'c0'"
                                                                    : "line 1: the file has no player column"),
                  std::string::npos)
            << kind << ": " << r.err.substr(0, 300);
    }
    fs::remove(d.path() / "wide.csv");
    EXPECT_EQ(snapshot(d.path()), before);
}

// What week and score print of a name (and the tournament's name in their
// messages) is UTF-8, as the CSV files are, not the data files' code page.
TEST(ToolsText, WeekAndScorePrintNamesAsUtf8) {
    TempDir d;
    const fs::path dir = d.path();
    ASSERT_EQ(tool(dir, "init").rc, 0);
    const std::vector<std::pair<std::string, std::string>> load = {
        {"league",
         "league_id,league_name,golfers_per_team,pga_golfers,lpga_golfers,senior_golfers,standard_draft,"
         "top_three_finishers,top_ten_finishers,weekly_money_won,weekly_scoring_avg,major_tour_double_pts,"
         "bonus_points,penalty_points_if_cut,penalty_pts_on_trades\n1,Liga Peñas,2,1,1,0,1,1,1,1,0,0,0,0,0\n"},
        {"golfers", kGolferHead + "1,1,Castellaño,Inés,30,0,0,0,0,0,0,0\n"},
        {"tournaments", "tour,start_year,start_month,start_day,end_year,end_month,end_day,rounds,par1,par2,par3,"
                        "par4,par5,tournament_type,name,location\n"
                        "1,91,2,14,91,2,17,4,72,72,72,72,0,1,Open de España,Málaga\n"},
        {"owners", "owner_id,last_name,first_name,phone,street,city,state,zip,league_id,owner_kind\n"
                   "1,Muñoz,Iñaki,,,,,,1,2\n"},
        {"rosters", "owner_id,week,slot1,slot2,slot3,slot4,slot5,slot6,slot7,slot8,slot9,slot10\n"
                    "1,7,1,0,0,0,0,0,0,0,0,0\n"},
        {"results", "golfer_id,week,round1,round2,round3,round4,round5,money,place\n1,7,70,71,72,73,0,1000,1\n"},
    };
    for (const auto& [kind, csv] : load) {
        const ToolRun r = import(dir, kind, csv);
        ASSERT_EQ(r.rc, 0) << kind << ": " << r.err;
    }
    write_text(dir / "curwk.dat", std::string("\x07\x00\xC7\x07", 4));
    const ToolRun week = tool(dir, "week");
    ASSERT_EQ(week.rc, 0) << week.err;
    EXPECT_NE(week.out.find("\nPGA,1,1,Castellaño,Inés,70,71,72,73,0,286,1000\n"), std::string::npos) << week.out;
    EXPECT_NE(week.err.find("week: PGA Open de España, ending 91/02/17\n"), std::string::npos) << week.err;
    const ToolRun score = tool(dir, "score");
    ASSERT_EQ(score.rc, 0) << score.err;
    EXPECT_NE(score.out.find("\n1,1,Muñoz,Iñaki,"), std::string::npos) << score.out;
    EXPECT_NE(score.err.find("score: PGA Open de España, ending 91/02/17\n"), std::string::npos) << score.err;
    for (const ToolRun* r : {&week, &score}) {
        const std::string all = r->out + r->err;
        EXPECT_EQ(all.find('\xA4'), std::string::npos) << "code page 437's ñ"; // 0xA4 is no UTF-8 lead byte
        EXPECT_EQ(all.find('\x82'), std::string::npos) << "code page 437's é";
    }
}

} // namespace
