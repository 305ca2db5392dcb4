// Print jobs read as the printer reads them, and drawn as PDF pages.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reports/pdf_render.h"
#include "tests/scratch_dir.h"
#include "charset/cp437.h"

namespace fs = std::filesystem;
using reports::interpret_print_job;
using reports::PrintDocument;
using reports::PrintStyle;
using reports::Script;
using reports::TextRun;

namespace {

// The codes of the default printer profile, as a job carries them.
const std::string kNormalPitch("\x1bP\x12\x1b~4\0\x1b~5\0", 11);
// Two switches make the four pitches: ESC M or ESC P chooses 12 or 10 cpi as the base, and 0x0f or
// 0x12 turns condensed on or off, which makes 17 out of 10 and 20 out of 12. Each constant sets
// both switches, so its result does not depend on the pitch before it.
const std::string kPitch12 = "\x1bM\x12";
const std::string kPitch17 = "\x1bP\x0f";
const std::string kPitch20 = "\x1bM\x0f";
// The literal is split because a hex escape takes in every hex digit that follows: written in one
// piece, E would become part of the number. M and P are no hex digits, so the pitch codes above
// need no split.
const std::string kBoldOn = "\x1b"
                            "E",
                  kBoldOff = "\x1b"
                             "F";
// The length is given because the "off" code ends in a zero byte, which would otherwise be taken
// as the end of the string.
const std::string kUnderlineOn("\x1b-\x01", 3), kUnderlineOff("\x1b-\0", 3);
const std::string kSubscriptOn("\x1bS\x01", 3), kSubscriptOff = "\x1bT";
const std::string kItalicOn = "\x1b"
                              "4",
                  kItalicOff = "\x1b"
                               "5";

// Builds an expected state from the nominal pitch: 12 sets elite, 17 condensed, 20 both and 10
// neither.
PrintStyle style(int cpi, bool bold = false, bool underline = false, bool italic = false,
                 Script script = Script::kNone) {
    PrintStyle s;
    s.elite = cpi == 12 || cpi == 20;
    s.condensed = cpi == 17 || cpi == 20;
    s.bold = bold;
    s.underline = underline;
    s.italic = italic;
    s.script = script;
    return s;
}

std::string describe(const PrintStyle& s) {
    std::ostringstream o;
    o << s.cpi() << " cpi" << (s.bold ? " bold" : "") << (s.underline ? " underline" : "")
      << (s.italic ? " italic" : "")
      << (s.script == Script::kSuper ? " super"
          : s.script == Script::kSub ? " sub"
                                     : "");
    return o.str();
}

// Codes shown readably in a failure: <ESC>, <SI>, <0x01> and so on.
std::string shown(const std::string& bytes) {
    std::string out;
    // Read as unsigned so that 0xC9 shows as <C9>; a negative char would be widened and print as
    // FFFFFFC9.
    for (const unsigned char c : bytes) {
        char buf[8];
        if (c == 27)
            out += "<ESC>";
        else if (c == 15)
            out += "<SI>";
        else if (c == 18)
            out += "<DC2>";
        else if (c < 32 || c >= 127) {
            std::snprintf(buf, sizeof buf, "<%02X>", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

// A job made of codes only, and the style in force after its last byte.
struct StateCase {
    std::string codes;
    PrintStyle expected;
};

// Each sequence of codes leaves the printer in one state, and none of it is
// printed as text.
TEST(PrintJobCodes, EachSequenceLeavesItsState) {
    // Has every attribute on at once, so that the cases built on it show what a code leaves alone:
    // ESC @ clears them all, while the normal pitch changes 20 cpi to 10 and keeps the rest.
    const std::string all_on = kPitch20 + kBoldOn + kUnderlineOn + kItalicOn + kSubscriptOn;
    const std::vector<StateCase> cases = {
        {"", style(10)},
        {kPitch12, style(12)},
        {kPitch17, style(17)},
        {kPitch20, style(20)},
        {kPitch20 + kNormalPitch, style(10)},
        {"\x1bM"
         "\x0f"
         "\x1bP",
         style(17)}, // condensed stays over a new base pitch
        {kPitch17 + "\x1bM", style(20)},
        {kPitch20 + "\x12", style(12)}, // DC2 alone: condensed off
        {kBoldOn, style(10, true)},
        {kBoldOn + kBoldOff, style(10)},
        {kUnderlineOn, style(10, false, true)},
        {"\x1b-1", style(10, false, true)}, // the digit form of the parameter
        {kUnderlineOn + "\x1b-0", style(10)},
        {kUnderlineOn + "\x1b-\x07", style(10, false, true)}, // not 0 or 1: unchanged
        {kSubscriptOn, style(10, false, false, false, Script::kSub)},
        {std::string("\x1bS\0", 3), style(10, false, false, false, Script::kSuper)},
        {"\x1bS1" + kSubscriptOff, style(10)},
        {kItalicOn, style(10, false, false, true)},
        {kItalicOn + kItalicOff, style(10)},
        {"\x1b!\xcc",
         style(17, true, true, true)}, // master select: condensed, bold, italic, underline
        {"\x1b!\x01", style(12)},
        {all_on, style(20, true, true, true, Script::kSub)},
        {all_on + "\x1b@", style(10)},
        {all_on + kNormalPitch, style(10, true, true, true, Script::kSub)}, // pitch only
        {std::string("\x1b~4\0\x1b~5\x01", 8), style(10)},                  // parameters skipped
        {kBoldOn + "\x1b", style(10, true)}, // a code cut off by the job's end
        {"\x1b-", style(10)},
        {std::string("\x1bK\x03\0abc", 7), style(10)}, // bit image columns are not text
        {std::string("\x1b*\x21\x02\0"
                     "ABCDEF",
                     11),
         style(10)},
        {std::string("\x1b(U\x01\0\x0a", 6), style(10)},
        {std::string("\x1b"
                     "D\x08\x10\x18\0",
                     6),
         style(10)},
        {"\x1b~", style(10)},
        {"\x01\x02\x0e\x14\x7f", style(10)}, // other control bytes
    };
    for (const StateCase& c : cases) {
        const PrintDocument doc = interpret_print_job(c.codes);
        // Compared as words first, for a readable failure; the comparison of the styles themselves
        // then covers the whole state.
        EXPECT_EQ(describe(doc.final_style), describe(c.expected)) << shown(c.codes);
        EXPECT_EQ(doc.final_style, c.expected) << shown(c.codes);
        // Even an empty job has one page. The test stops here otherwise, since the next check
        // reads pages[0].
        ASSERT_EQ(doc.pages.size(), 1u) << shown(c.codes);
        // The message is built only when the check fails, and then there is a first run to show.
        EXPECT_TRUE(doc.pages[0].runs.empty())
            << shown(c.codes) << " printed " << shown(doc.pages[0].runs[0].text);
    }
}

// Writes one line per run, with pages counted from 1 and lines from 0: the first line of the
// second page starts with "p2 l0".
std::string runs_text(const PrintDocument& doc) {
    std::ostringstream o;
    for (std::size_t p = 0; p < doc.pages.size(); ++p)
        for (const TextRun& r : doc.pages[p].runs)
            o << "p" << p + 1 << " l" << r.line << " x" << r.x << " " << describe(r.style) << " ["
              << shown(r.text) << "]\n";
    return o.str();
}

// Positions are in 1/1020 inch because 1020 divides evenly by all four pitches: a character is 102
// units wide at 10 cpi, 85 at 12, 60 at 17 and 51 at 20, so every sum stays a whole number.
struct LayoutCase {
    const char* name;
    std::string job;
    std::string runs; // one line per run: page, line, position in 1/1020 inch, style, text
};

// Where the characters land: pitch widths, carriage return, tabs, the right
// margin, and unknown codes skipped without their text.
TEST(PrintJobCodes, CharactersLandWhereThePrinterPutsThem) {
    const std::vector<LayoutCase> cases = {
        {"pitches side by side", "AB" + kPitch12 + "CD" + kPitch17 + "E" + kPitch20 + "F",
         "p1 l0 x0 10 cpi [AB]\np1 l0 x204 12 cpi [CD]\np1 l0 x374 17 cpi [E]\n"
         "p1 l0 x434 20 cpi [F]\n"},
        {"blanks before text only move on", "   A B", "p1 l0 x306 10 cpi [A B]\n"},
        {"underlined blanks are drawn", kUnderlineOn + "  A", "p1 l0 x0 10 cpi underline [  A]\n"},
        {"line ends", "one\r\ntwo\r\n\r\nfour",
         "p1 l0 x0 10 cpi [one]\np1 l1 x0 10 cpi [two]\np1 l3 x0 10 cpi [four]\n"},
        {"carriage return overstrikes", "ab\rc", "p1 l0 x0 10 cpi [ab]\np1 l0 x0 10 cpi [c]\n"},
        {"tab and back space", "a\tb\bc",
         "p1 l0 x0 10 cpi [a]\np1 l0 x816 10 cpi [b]\np1 l0 x816 10 cpi [c]\n"},
        {"bold word", "a" + kBoldOn + "b" + kBoldOff + "c",
         "p1 l0 x0 10 cpi [a]\np1 l0 x102 10 cpi bold [b]\np1 l0 x204 10 cpi [c]\n"},
        {"unknown code: ESC and its letter dropped",
         "\x1bzAB\x1b\x90"
         "C",
         "p1 l0 x0 10 cpi [ABC]\n"},
        {"absolute position", std::string("A\x1b$\x3c\0B", 6),
         "p1 l0 x0 10 cpi [A]\np1 l0 x1020 10 cpi [B]\n"},
        {"past the right margin the characters are kept", std::string(96, 'x') + "\r\nz",
         "p1 l0 x0 10 cpi [" + std::string(96, 'x') + "]\np1 l1 x0 10 cpi [z]\n"},
        {"a line holds 320 characters at 10 cpi, the rest are lost",
         std::string(321, 'x') + "\r\nz",
         "p1 l0 x0 10 cpi [" + std::string(320, 'x') + "]\np1 l1 x0 10 cpi [z]\n"},
        {"and 640 at 20 cpi", kPitch20 + std::string(700, 'y'),
         "p1 l0 x0 20 cpi [" + std::string(640, 'y') + "]\n"},
        {"a tab past the last stop goes to the line's end", std::string(319, 'x') + "\tz\r\nv",
         "p1 l0 x0 10 cpi [" + std::string(319, 'x') + "]\np1 l1 x0 10 cpi [v]\n"},
        {"an absolute position past the line's end", std::string("A\x1b$\xff\xff") + "BC",
         "p1 l0 x0 10 cpi [A]\n"},
        {"code page 437 bytes are text", "\xc9\xcd\xbb", "p1 l0 x0 10 cpi [<C9><CD><BB>]\n"},
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(runs_text(interpret_print_job(c.job)), c.runs) << c.name;
}

// Each line ends in CR LF, the last one too, so after lines(66) the paper has already moved past
// the last line of the page.
std::string lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "L" + std::to_string(i + 1) + "\r\n";
    return s;
}

struct PageCase {
    const char* name;
    std::string job;
    std::size_t pages;
};

// A form feed ejects the page; a line past the 66th starts the next page as
// a form feed does. A form feed at the start of the job or right after such
// a page break ejects no blank sheet.
TEST(PrintJobCodes, PagesEndAtFormFeedsAndAfterThe66thLine) {
    const std::vector<PageCase> cases = {
        {"empty job", "", 1},
        {"one line", "x", 1},
        {"text and a form feed", "x\f", 1},
        {"two form feeds: one blank sheet", "x\f\f", 2},
        {"a form feed first: the paper is at the top of a form", "\fx", 1},
        {"two form feeds first: one blank sheet", "\f\fx", 2},
        {"66 lines fill one page", lines(66), 1},
        {"66 lines and a form feed", lines(66) + "\f", 1},
        {"67 lines", lines(67), 2},
        {"67 lines and a form feed", lines(67) + "\f", 2},
        {"three pages of form feeds", "a\fb\fc\f", 3},
    };
    for (const PageCase& c : cases)
        EXPECT_EQ(interpret_print_job(c.job).pages.size(), c.pages) << c.name;

    const PrintDocument doc = interpret_print_job(lines(67));
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.pages[0].runs.back().line, 65);
    EXPECT_EQ(doc.pages[0].runs.back().text, "L66");
    EXPECT_EQ(doc.pages[1].runs.front().line, 0);
    EXPECT_EQ(doc.pages[1].runs.front().text, "L67");
}

// Makes CR LF out of each newline, the line end used in these jobs, so "a\nb" becomes "a\r\nb".
// Form feeds and codes pass through unchanged.
std::string text(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The printer test page under the default codes, then a second page.
std::string test_page_job() {
    std::string j = text("\n\nFairquill Printer Options Test:\n");
    // The bars of the four rulers are 20, 24, 34 and 40 characters apart, which is two inches in
    // each pitch, so they stand below one another on paper.
    j += kNormalPitch + text("\n|<--- 2  inches --->|") + text("    10 Characters per inch");
    j += kPitch12 + text("\n|<----- 2  inches ----->|") + text("     12 Characters per inch");
    j += kPitch17 + text("\n|<---------- 2  inches ---------->|") +
         text("        17 Characters per inch");
    j += kPitch20 + text("\n|<------------- 2  inches ------------->|") +
         text("         20 Characters per inch");
    j += kNormalPitch + kBoldOn + text("\nThis line is 10 CPI and BOLD PRINT") + kBoldOff;
    j += kUnderlineOn + text("\nThis line is 10 CPI and UNDERLINED");
    // Underline is still on from the line before, so this line is bold and underlined at once.
    j += kBoldOn + text("\nThis line is 10 CPI BOLD PRINT and UNDERLINED") + kBoldOff +
         kUnderlineOff;
    j += kItalicOn + text("\nThis line is 10 CPI ITALLIC") + kItalicOff;
    j += kPitch20 + kSubscriptOn + text("\nTHIS LINE IS 20 CPI SUBSCRIPT") + kSubscriptOff;
    // The bytes are code page 437; the PDF has to show them as the box corners and letters that
    // the expected text holds in UTF-8.
    j += kNormalPitch + text("\nBox \xc9\xcd\xbb \x82\xe1\x9c");
    j += kNormalPitch + text("\n\n----- END of TEST -----\n\f");
    // The form feed above ends the first page; the one here ends the job without adding a third.
    j += text("Page two\n\f");
    return j;
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The code stays -1 when the command could not be started or did not exit normally.
struct Output {
    int rc = -1;
    std::string out;
};
// Error output is merged in, so the tests can look for messages in the same string. The child
// works in the test's current folder, and relative file names mean the same there as here.
Output run(const std::string& command) {
    Output r;
    std::FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The page's lines as pdftotext lays them out, blanks at the ends dropped.
std::vector<std::string> page_lines(const std::string& layout) {
    std::vector<std::string> out;
    std::istringstream in(layout);
    std::string line;
    while (std::getline(in, line, '\n')) {
        // pdftotext ends each page with a form feed, which comes out here as one more, empty line;
        // that is why the expected lists end in "".
        const std::size_t end = line.find_last_not_of(" \f");
        out.push_back(end == std::string::npos ? "" : line.substr(0, end + 1));
    }
    return out;
}

// The sheet as the PDF draws it: US Letter with 1/4 inch kept clear on every
// side, the 66 lines spaced to fill the height between.
constexpr double kMargin = 18, kRight = 612 - 18, kBottom = 792 - 18;
constexpr double kLinePitch = 11.436; // 66 lines and the type's overhang in 756 points

// A word as pdftotext -bbox boxes it, in points from the top left corner.
struct Word {
    std::string text;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

std::string describe(const Word& w) {
    std::ostringstream o;
    o << "'" << w.text << "' x " << w.x_min << "-" << w.x_max << " y " << w.y_min << "-" << w.y_max;
    return o.str();
}

// The words of each page of the PDF.
std::vector<std::vector<Word>> pdf_words(const std::string& pdf) {
    const Output box = run("pdftotext -bbox '" + pdf + "' -");
    std::vector<std::vector<Word>> pages;
    std::istringstream in(box.out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("<page ") != std::string::npos)
            pages.emplace_back();
        const std::size_t tag = line.find("<word ");
        if (tag == std::string::npos || pages.empty())
            continue;
        Word w;
        int text_at = 0;
        if (std::sscanf(line.c_str() + tag,
                        "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%n", &w.x_min,
                        &w.y_min, &w.x_max, &w.y_max, &text_at) < 4 ||
            text_at == 0)
            continue;
        const std::string rest = line.substr(tag + text_at);
        w.text = rest.substr(0, rest.find("</word>"));
        pages.back().push_back(w);
    }
    return pages;
}

// Every word of every page inside the margins; returns the words.
std::vector<std::vector<Word>> words_inside_margins(const std::string& pdf) {
    const std::vector<std::vector<Word>> pages = pdf_words(pdf);
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const Word& w : pages[p]) {
            EXPECT_GE(w.x_min, kMargin - 0.01) << "page " << p + 1 << " " << describe(w);
            EXPECT_LE(w.x_max, kRight + 0.01) << "page " << p + 1 << " " << describe(w);
            EXPECT_GE(w.y_min, kMargin - 0.01) << "page " << p + 1 << " " << describe(w);
            EXPECT_LE(w.y_max, kBottom + 0.01) << "page " << p + 1 << " " << describe(w);
        }
    return pages;
}

// The first word of the page with this text.
const Word* find_word(const std::vector<Word>& page, const std::string& text) {
    for (const Word& w : page)
        if (w.text == text)
            return &w;
    return nullptr;
}

// The words of each line with text, line by line: how a plain-text job and
// its PDF read are compared (pdftotext lays out blanks in its own way).
using LineWords = std::vector<std::vector<std::string>>;

void add_line_words(LineWords* lines, const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    if (!words.empty())
        lines->push_back(words);
}

// A job without codes, page by page (form feeds end them), in UTF-8.
std::vector<LineWords> job_line_words(const std::string& job) {
    std::vector<LineWords> pages(1);
    std::string line;
    for (const char c : job) {
        if (c == '\n' || c == '\f') {
            add_line_words(&pages.back(), line);
            line.clear();
            if (c == '\f')
                pages.emplace_back();
        } else if (c != '\r') {
            charset::append_utf8(line, charset::cp437_to_unicode(static_cast<std::uint8_t>(c)));
        }
    }
    add_line_words(&pages.back(), line);
    if (pages.size() > 1 && pages.back().empty())
        pages.pop_back();
    return pages;
}

LineWords pdf_line_words(const std::string& pdf, std::size_t page) {
    const std::string n = std::to_string(page);
    const Output layout = run("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' -");
    LineWords lines;
    for (const std::string& line : page_lines(layout.out))
        add_line_words(&lines, line);
    return lines;
}

// Every line of a plain-text job reads whole from its PDF, on its page; the
// PDF has added_pages more after them (the weekly report's standings chart).
void expect_job_reads_whole(const std::string& job, const std::string& pdf,
                            std::size_t added_pages = 0) {
    const std::vector<LineWords> pages = job_line_words(job);
    ASSERT_EQ(pdf_words(pdf).size(), pages.size() + added_pages);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const LineWords got = pdf_line_words(pdf, p + 1);
        ASSERT_EQ(got.size(), pages[p].size()) << "page " << p + 1;
        for (std::size_t l = 0; l < got.size(); ++l)
            EXPECT_EQ(got[l], pages[p][l]) << "page " << p + 1 << ", line with text " << l + 1;
    }
}

TEST(PrintJobPdf, TestPageReadsBackThroughPdftotext) {
    fqtest::ScratchDir dir("fq-pdf");
    std::ofstream("job.prn", std::ios::binary) << test_page_job();
    std::string error;
    ASSERT_TRUE(reports::render_job_file("job.prn", "job.pdf", &error)) << error;
    EXPECT_FALSE(fs::exists("job.pdf.part"));

    const Output info = run("pdfinfo job.pdf");
    ASSERT_EQ(info.rc, 0) << info.out;
    EXPECT_NE(info.out.find("Pages:           2\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Page size:       612 x 792 pts (letter)"), std::string::npos)
        << info.out;

    const Output page1 = run("pdftotext -layout -f 1 -l 1 job.pdf -");
    ASSERT_EQ(page1.rc, 0) << page1.out;
    // pdftotext closes up double blanks inside a line; everything else is
    // where the printer put it, and no code shows as text.
    // (it starts at the first line with text: where the lines stand on the
    // paper is checked below).
    const std::vector<std::string> expected = {
        "Fairquill Printer Options Test:",
        "",
        "|<--- 2 inches --->|                     10 Characters per inch",
        "|<----- 2 inches ----->|                 12 Characters per inch",
        "|<---------- 2 inches ---------->|        17 Characters per inch",
        "|<------------- 2 inches ------------->| 20 Characters per inch",
        "This line is 10 CPI and BOLD PRINT",
        "This line is 10 CPI and UNDERLINED",
        "This line is 10 CPI BOLD PRINT and UNDERLINED",
        "This line is 10 CPI ITALLIC",
        "THIS LINE IS 20 CPI SUBSCRIPT",
        "Box ╔═╗ éß£",
        "",
        "----- END of TEST -----",
        "",
    };
    EXPECT_EQ(page_lines(page1.out), expected) << page1.out;

    const Output page2 = run("pdftotext -layout -f 2 -l 2 job.pdf -");
    EXPECT_EQ(page_lines(page2.out), (std::vector<std::string>{"Page two", ""})) << page2.out;

    // Lines from the top margin, characters of 7.2 points at 10 cpi from the
    // left margin: a page of 80 columns is drawn at the printer's pitch.
    struct Place {
        std::size_t page;
        const char* word;
        int column, line;
    };
    const std::vector<std::vector<Word>> pages = words_inside_margins("job.pdf");
    ASSERT_EQ(pages.size(), 2u);
    for (const Place& w : {Place{1, "Fairquill", 0, 2}, Place{1, "END", 6, 15},
                           Place{1, "ITALLIC", 20, 11}, Place{2, "two", 5, 0}}) {
        const Word* found = find_word(pages[w.page - 1], w.word);
        ASSERT_NE(found, nullptr) << w.word;
        EXPECT_NEAR(found->x_min, kMargin + w.column * 7.2, 0.05) << describe(*found);
        EXPECT_NEAR(found->y_min, kMargin + w.line * kLinePitch, 0.05) << describe(*found);
    }
}

// 66 lines fill the height between the top and bottom margins, whatever is
// printed on the first and the last line.
TEST(PrintJobPdf, A66LinePageStaysInsideTheMargins) {
    fqtest::ScratchDir dir("fq-pdf");
    std::string job = kBoldOn + kItalicOn + "FIRST" + kItalicOff + kBoldOff + "\r\n";
    for (int line = 2; line < 66; ++line)
        job += "line " + std::to_string(line) + "\r\n";
    // The subscript reaches lowest of all the print modes.
    job += kPitch20 + kSubscriptOn + kUnderlineOn + "LAST" + kUnderlineOff + kSubscriptOff + "\f";
    job += "page two\r\n";
    std::ofstream("full.prn", std::ios::binary) << job;
    std::string error;
    ASSERT_TRUE(reports::render_job_file("full.prn", "full.pdf", &error)) << error;

    const std::vector<std::vector<Word>> pages = words_inside_margins("full.pdf");
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 1 + 64 * 2 + 1u);
    const Word& first = pages[0].front();
    const Word& last = pages[0].back();
    EXPECT_EQ(first.text, "FIRST");
    EXPECT_NEAR(first.y_min, kMargin, 0.05) << describe(first);
    EXPECT_EQ(last.text, "LAST");
    EXPECT_NEAR(last.y_max, kBottom, 0.1) << describe(last);
    const Word* line_65 = find_word(pages[0], "65");
    ASSERT_NE(line_65, nullptr);
    EXPECT_NEAR(line_65->y_min, kMargin + 64 * kLinePitch, 0.05) << describe(*line_65);
}

struct WideCase {
    const char* name;
    std::string codes; // the pitch of the page
    int cpi;
    int columns;   // characters on the longest line
    int kept;      // of them, what the line holds
    int marks;     // the last mark on the line (blanks pad it to columns)
    double across; // how much narrower the page is drawn
};

// The longest line of a page: a counted word every fifth column ("0000 0005
// 0010 ..."), as many marks as given, then blanks.
std::string counted_line(int columns, int marks) {
    std::string line;
    for (int c = 0; static_cast<int>(line.size()) < columns; c += 5) {
        char word[16];
        std::snprintf(word, sizeof word, "%04d ", c);
        line += word;
    }
    line.resize(static_cast<std::size_t>(columns));
    std::fill(line.begin() + marks, line.end(), ' ');
    return line;
}

// A page whose longest line would pass the right margin is drawn at the
// pitch that brings it to the margin, every line of the page alike, so that
// every character is on the sheet and the columns still line up; a page
// that fits, or that only has blanks past the margin, keeps its pitch.
TEST(PrintJobPdf, AWidePageIsDrawnAtThePitchThatFits) {
    const std::vector<WideCase> cases = {
        {"80 columns: the printer's pitch", "", 10, 80, 80, 79, 1.0},
        {"96 columns at 10 cpi", "", 10, 96, 96, 96, 80.0 / 96},
        {"blanks past the margin", "", 10, 100, 100, 74, 1.0},
        {"136 columns at 17 cpi", kPitch17, 17, 136, 136, 136, 1.0},
        {"160 columns at 17 cpi", kPitch17, 17, 160, 160, 159, 136.0 / 159},
        {"past the longest line a job keeps", "", 10, 400, 320, 400, 80.0 / 319},
    };
    for (const WideCase& c : cases) {
        fqtest::ScratchDir dir("fq-pdf");
        const double cell = 72.0 / c.cpi;
        const std::string wide = counted_line(c.columns, c.marks);
        const std::string job = c.codes + wide + "\r\n" + std::string(40, ' ') + "x\r\n";
        std::ofstream("wide.prn", std::ios::binary) << job;
        std::string error;
        ASSERT_TRUE(reports::render_job_file("wide.prn", "wide.pdf", &error)) << error;

        const std::vector<std::vector<Word>> pages = words_inside_margins("wide.pdf");
        ASSERT_EQ(pages.size(), 1u) << c.name;
        const Word* x = find_word(pages[0], "x");
        ASSERT_NE(x, nullptr) << c.name;
        EXPECT_NEAR(x->x_min, kMargin + 40 * cell * c.across, 0.05) << c.name;
        EXPECT_NEAR(pages[0].front().x_min, kMargin, 0.05) << c.name;
        // The line reads whole, as far as the line holds it.
        const std::string kept = wide.substr(0, static_cast<std::size_t>(c.kept)) + "\nx\n";
        EXPECT_EQ(pdf_line_words("wide.pdf", 1), job_line_words(kept)[0]) << c.name;
    }
}

// The demo league's weekly report for the plain-text printer, the profile
// for any printer that does not take the codes: every line at 10 cpi, the
// results pages 89 columns wide and the week stamp in column 81. Every line
// of the job reads whole from its PDF, every word inside the margins.
TEST(PrintJobPdf, PlainTextWeeklyReportReadsWhole) {
    fqtest::ScratchDir dir("fq-pdf");
    const Output setup =
        run("bash '" FQ_SOURCE_DIR "/data/demo/setup.sh' '" FQ_BINARY_DIR "' demo");
    ASSERT_EQ(setup.rc, 0) << setup.out;
    std::ofstream("demo/qvlprint.dat") << "Plain Text (no codes)\n" << std::string(12, '\n');
    const Output report =
        run("cd demo && '" FQ_BINARY_DIR "/tools/fairquill-data' report weekly --no-store");
    ASSERT_EQ(report.rc, 0) << report.out;
    fs::path prn;
    for (const auto& e : fs::directory_iterator("demo/print"))
        if (e.path().extension() == ".prn")
            prn = e.path();
    ASSERT_FALSE(prn.empty()) << report.out;
    const std::string job = read_all(prn);
    ASSERT_EQ(job.find('\x1b'), std::string::npos) << "the job holds printer codes";
    const std::string pdf = fs::path(prn).replace_extension(".pdf").string();

    // The weekly report's PDF ends with the standings chart.
    expect_job_reads_whole(job, pdf, 1);
    const std::vector<std::vector<Word>> pages = words_inside_margins(pdf);
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(find_word(pages.back(), "STANDINGS"), nullptr);
    // The week stamp and the end of a results line in the second column.
    EXPECT_NE(find_word(pages[0], "04-00001"), nullptr);
    EXPECT_NE(find_word(pages[0], "Ford.......67-72-71-75-285"), nullptr);
}

// Goes through three failures: no job to read, no folder to write into, and a target that cannot
// be replaced. Where a message is checked, it has to name the path concerned.
TEST(PrintJobPdf, FailedWritesLeaveNoPdfAndSayWhy) {
    fqtest::ScratchDir dir("fq-pdf");
    std::string error;
    EXPECT_FALSE(reports::render_job_file("missing.prn", "missing.pdf", &error));
    EXPECT_NE(error.find("missing.prn"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists("missing.pdf"));

    std::ofstream("job.prn", std::ios::binary) << "x\r\n";
    // Cleared so that the text checked next can only come from this call. The job itself is
    // readable here, which leaves the output path as the cause.
    error.clear();
    EXPECT_FALSE(reports::render_job_file("job.prn", "no/such/folder/job.pdf", &error));
    EXPECT_NE(error.find("no/such/folder/job.pdf"), std::string::npos) << error;

    // A PDF already there is replaced only by a whole new one.
    fs::create_directory("old.pdf");
    error.clear();
    // A file cannot take the place of a folder, so putting the new PDF under this name fails. The
    // folder has to survive that, and the partly finished file has to be gone.
    EXPECT_FALSE(reports::render_job_file("job.prn", "old.pdf", &error));
    EXPECT_TRUE(fs::is_directory("old.pdf"));
    EXPECT_FALSE(fs::exists("old.pdf.part"));
}

// Pins down the exit codes of the command: 0 for a PDF written, 1 for a job that cannot be
// rendered and 2 for a wrong command line.
TEST(PrintJobPdf, RenderCommand) {
    fqtest::ScratchDir dir("fq-pdf");
    const std::string tool = FQ_BINARY_DIR "/tools/fairquill-data";
    std::ofstream("week.prn", std::ios::binary) << test_page_job();

    Output r = run("'" + tool + "' render week.prn");
    EXPECT_EQ(r.rc, 0) << r.out;
    // Without -o the PDF is named after the job, with .pdf for .prn. As run() merges both streams,
    // the exact match also shows that nothing but the name was printed.
    EXPECT_EQ(r.out, "week.pdf\n");
    EXPECT_EQ(read_all("week.pdf").substr(0, 5), "%PDF-");

    r = run("'" + tool + "' render week.prn -o out.pdf");
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_TRUE(fs::exists("out.pdf"));

    // An option it does not know is refused by name, even though the job in front of it is fine.
    r = run("'" + tool + "' render week.prn --colour");
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.out.find("unknown option '--colour'"), std::string::npos) << r.out;
    r = run("'" + tool + "' render");
    EXPECT_EQ(r.rc, 2);
    // The command line is well formed here and only the file is absent, hence 1 and not 2.
    r = run("'" + tool + "' render gone.prn");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.out.find("gone.prn"), std::string::npos) << r.out;
}

} // namespace
