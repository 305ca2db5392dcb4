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

TEST(ToolsText, TextThatCodePage437CannotHoldRefusesTheFile) {
    TempDir d;
    ASSERT_EQ(tool(d.path(), "init").rc, 0);
    struct Case {
        std::string last;
        std::string where; // column and character
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"Bjørn", "last_name 'Bjørn', character 3", "code page 437 does not have (U+00F8)"},
        {"Par\xF0\x9F\x8F\x8C", "character 4", "code page 437 does not have (U+1F3CC)"},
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

} // namespace
