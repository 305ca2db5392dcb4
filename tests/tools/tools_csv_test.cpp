// The CSV reader and writer on their own: the fields and lines the reader
// gives (quoted fields unquoted in place), its refusals, and that what the
// writer writes reads back as the same fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/csv.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Parsed {
    bool ok = false;
    int line = 0;
    std::string error;
    Rows rows;
    std::vector<int> lines; // the line each row starts on
};

Parsed parse(const std::string& text, csv::Separator sep = csv::Separator::kComma) {
    csv::File f;
    f.text = text;
    Parsed p;
    p.ok = csv::parse(&f, &p.line, &p.error, sep);
    for (const csv::Row& r : f.rows) {
        std::vector<std::string> fields;
        for (std::uint32_t i = 0; i < r.count; ++i) fields.emplace_back(f.field(r, i));
        p.rows.push_back(fields);
        p.lines.push_back(r.line);
    }
    return p;
}

TEST(ToolsCsv, FieldsAndTheLinesTheirRowsStartOn) {
    struct Case {
        std::string text;
        Rows rows;
        std::vector<int> lines;
    };
    const std::vector<Case> cases = {
        {"a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"a,b", {{"a", "b"}}, {1}},                                  // no line end at the end
        {"a,,\n", {{"a", "", ""}}, {1}},                             // empty fields count
        {"a\r\nb\rc\n", {{"a"}, {"b"}, {"c"}}, {1, 2, 3}},           // CR LF, a lone CR
        {"\n\na\n\r\n,\nb\n", {{"a"}, {"", ""}, {"b"}}, {3, 5, 6}},  // empty rows skipped, a comma is a row
        {"\"x, y\",\"say \"\"hi\"\"\",\"\"\n", {{"x, y", "say \"hi\"", ""}}, {1}},
        {"\"two\nlines\",z\nnext\n", {{"two\nlines", "z"}, {"next"}}, {1, 3}},
        {"\"\"\"\"\n", {{"\""}}, {1}},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.text);
        ASSERT_TRUE(p.ok) << c.text << ": " << p.error;
        EXPECT_EQ(p.rows, c.rows) << c.text;
        EXPECT_EQ(p.lines, c.lines) << c.text;
    }
}

TEST(ToolsCsv, StrayAndUnclosedQuotesAreRefusedWithTheirLine) {
    struct Case {
        std::string text;
        int line;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"a\n\"open,b\nc\n", 2, "a quoted field is never closed"},
        {"a\nb\"c\n", 2, "a quote inside an unquoted field"},
        {"a\n\"b\"c\n", 2, "text after the closing quote of a field"},
        {"\"1\n2\"x\n", 2, "text after the closing quote of a field"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.line, c.line) << c.text;
        EXPECT_EQ(p.error, c.error) << c.text;
    }
}

TEST(ToolsCsv, WhatTheWriterWritesReadsBackAsTheSameFields) {
    const Rows rows = {{"plain", "", "with, comma", "say \"hi\""}, {"two\nlines", "cr\r", "\"", "x"}};
    std::string out;
    csv::Writer w(&out);
    for (const auto& r : rows) w.row(r);
    w.field("n").number(-42).number(0).end_row();
    EXPECT_EQ(out,
              "plain,,\"with, comma\",\"say \"\"hi\"\"\"\n"
              "\"two\nlines\",\"cr\r\",\"\"\"\",x\n"
              "n,-42,0\n");
    const Parsed p = parse(out);
    ASSERT_TRUE(p.ok) << p.error;
    Rows expected = rows;
    expected.push_back({"n", "-42", "0"});
    EXPECT_EQ(p.rows, expected);
    EXPECT_EQ(csv::quote("a,b"), "\"a,b\"");
    EXPECT_EQ(csv::quote("ab"), "ab");
}

// A table pasted from a page or a spreadsheet: fields between tabs, a
// spreadsheet's quoted cell unquoted, a quote inside a cell kept as it is.
TEST(ToolsCsv, TabsSeparateAPastedTable) {
    const Parsed p = parse("POS\tPLAYER\t\r\n1\t\"Park, \"\"Sang\"\"\tx\"\t\n\t\n2\tKim \"Tom\" Lee\t,\n",
                           csv::Separator::kTab);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.rows, (Rows{{"POS", "PLAYER", ""}, {"1", "Park, \"Sang\"\tx", ""}, {"", ""}, {"2", "Kim \"Tom\" Lee", ","}}));
    EXPECT_EQ(p.lines, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(csv::separator_of("POS\tPLAYER,R1\n1,2\n"), csv::Separator::kTab);
    EXPECT_EQ(csv::separator_of("POS,PLAYER\r\n1\t2\n"), csv::Separator::kComma);
    EXPECT_EQ(csv::separator_of(""), csv::Separator::kComma);
}

// A header of 20,000 columns over 200,000 empty lines (329 KB): the reader
// makes room for no more fields than the text could hold.
TEST(ToolsCsv, AHeaderPromisingMoreThanTheTextHoldsTakesNoMoreMemory) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += (i ? ",c" : "c") + std::to_string(i);
    text += "\n" + std::string(200000, '\n');
    csv::File f;
    f.text = text;
    int line = 0;
    std::string error;
    ASSERT_TRUE(csv::parse(&f, &line, &error)) << error;
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.rows[0].count, 20000u);
    EXPECT_LE(f.fields.capacity(), text.size() + 1);
}

// A text that a spreadsheet would run as a formula is written with a ' first;
// taking it off gives every text back as it was.
TEST(ToolsCsv, FormulaCellsAreMarkedAndUnmarkedExactly) {
    struct Case {
        std::string text, written;
    };
    const std::vector<Case> cases = {
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1 Main", "'+1 Main"},
        {"-Dash", "'-Dash"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tTab", "'\tTab"},
        {"\rx", "\"'\rx\""},
        {"'=already", "''=already"},
        {"''-twice", "'''-twice"},
        {"'plain", "'plain"},
        {"a=b", "a=b"},
        {"'", "'"},
        {"", ""},
        {"=a,b", "\"'=a,b\""},
    };
    for (const Case& c : cases) {
        std::string out;
        csv::Writer(&out).text(c.text).end_row();
        EXPECT_EQ(out, c.written + "\n") << c.text;
        csv::File f;
        f.text = out;
        int line = 0;
        std::string error;
        ASSERT_TRUE(csv::parse(&f, &line, &error)) << error;
        const std::string read = f.rows.empty() ? "" : std::string(f.field(f.rows[0], 0));
        EXPECT_EQ(csv::unmark_formula(read), c.text) << c.text;
    }
    // A number or a column's name is no text to mark.
    std::string out;
    csv::Writer(&out).field("-name").number(-1).end_row();
    EXPECT_EQ(out, "-name,-1\n");
}

} // namespace
