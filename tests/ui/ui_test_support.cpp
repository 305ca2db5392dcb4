/*
 * Captures the in-memory screen as UTF-8 rows plus attribute bytes and compares it with an
 * expected text or picture. The forms called without a shot take one and pass it on, so live and
 * saved screens go through the same comparison. Both comparisons fill `differs` with the first
 * wrong column of a row, or -1 when the row agrees, and side_by_side prints its report from that.
 * Mismatches go through fail_at as one failure carrying the caller's source location.
 */
#include "tests/ui/ui_test_support.h"

#include "charset/cp437.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    // getline yields no extra line for a closing line break: "a\nb" and "a\nb\n" both give two
    // lines. An expected screen may therefore end with or without one and still count 25.
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// Trailing blanks are not significant in the expected text.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The lines of an expected screen or picture: a raw-string literal's opening
// line break is dropped.
std::vector<std::string> screen_lines(const std::string& text) {
    // Just one leading line break goes; text that opens with two keeps an empty first row.
    return split_lines(!text.empty() && text.front() == '\n' ? text.substr(1) : text);
}

// The cells of a UTF-8 row, one character each.
std::vector<std::string> row_cells(const std::string& row) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < row.size();) {
        const auto c = static_cast<unsigned char>(row[i]);
        // The lead byte tells the length of the character: ║ is E2 95 91 in UTF-8, so 0xE2 selects
        // 3 bytes and the whole glyph counts as one column.
        const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        out.push_back(row.substr(i, len));
        i += len;
    }
    return out;
}

// The first column where two rows of text differ.
int first_difference(const std::string& a, const std::string& b) {
    // Comparing cells instead of bytes makes the result a screen column even after box characters.
    // The four-iterator mismatch stops at the shorter row, so "ab" against "abc" gives 2.
    const std::vector<std::string> ca = row_cells(a), cb = row_cells(b);
    return static_cast<int>(std::mismatch(ca.begin(), ca.end(), cb.begin(), cb.end()).first -
                            ca.begin());
}

// A row behind its number and its mark: "  7 ", "- 7 ", "+ 7 ".
std::string label(char mark, int row) {
    // Mark, two-digit row and blank make four characters. ruler and caret indent by the same four,
    // so a change of width here must be made there too.
    char s[8];
    std::snprintf(s, sizeof s, "%c%2d ", mark, row);
    return s;
}

std::string ruler() {
    std::string tens = "    ", units = "    ";
    for (int c = 0; c < kScreenCols; ++c) {
        // The tens digit stands only over columns divisible by ten: column 20 shows 2 above 0.
        tens += c % 10 == 0 ? static_cast<char>('0' + c / 10) : ' ';
        units += static_cast<char>('0' + c % 10);
    }
    return tens + "\n" + units + "\n";
}

std::string caret(int col) {
    return std::string(4 + static_cast<std::size_t>(col), ' ') + "^ column " + std::to_string(col) +
           "\n";
}

// Both screens (of text or of attribute pictures) row by row under a ruler:
// a row alike once, a row that differs as its expected (-) and actual (+)
// line with the first differing column; `above`, when given, is shown over
// each differing pair (the row's text, over the attributes).
std::string side_by_side(const std::vector<std::string>& want, const std::vector<std::string>& got,
                         const std::vector<int>& differs, const std::vector<std::string>* above) {
    std::string out = ruler();
    // Walks the screen's rows, so `got` and `differs` need kScreenRows entries while `want` may be
    // shorter. Surplus expected lines are not printed; line_count reports them.
    for (int r = 0; r < kScreenRows; ++r) {
        if (differs[r] < 0) {
            out += label(' ', r) + got[r] + "\n";
            continue;
        }
        if (above != nullptr)
            out += "    " + (*above)[r] + "\n";
        out += label('-', r) + (r < static_cast<int>(want.size()) ? want[r] : "") + "\n";
        out += label('+', r) + got[r] + "\n" + caret(differs[r]);
    }
    return out;
}

std::vector<std::string> trimmed_rows(const ScreenShot& shot) {
    std::vector<std::string> rows;
    for (const std::string& row : shot.rows)
        rows.push_back(rtrim(row));
    return rows;
}

std::string line_count(const std::vector<std::string>& want, const char* what) {
    if (want.size() == static_cast<std::size_t>(kScreenRows))
        return "";
    return " (the expected " + std::string(what) + " has " + std::to_string(want.size()) +
           " lines, not " + std::to_string(kScreenRows) + ")";
}

void fail_at(const std::source_location& where, const std::string& message) {
    // ADD_FAILURE_AT records a non-fatal failure, so the calling test goes on, and
    // EXPECT_NONFATAL_FAILURE can catch the message.
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << message;
}

} // namespace

ScreenShot screen_shot() {
    ScreenShot s;
    for (int r = 0; r < kScreenRows; ++r) {
        s.rows.push_back(ui::screen_line(r));
        // Attributes are stored row after row, so the cell at r, c is found at r * kScreenCols +
        // c.
        for (int c = 0; c < kScreenCols; ++c)
            s.attrs.push_back(ui::screen_attr(r, c));
    }
    return s;
}

void expect_screen(const std::string& expected, std::source_location where) {
    expect_screen(expected, screen_shot(), where);
}

void expect_screen(const std::string& expected, const ScreenShot& shot,
                   std::source_location where) {
    const std::vector<std::string> want = screen_lines(expected);
    const std::vector<std::string> got = trimmed_rows(shot);
    std::vector<int> differs(kScreenRows, -1);
    // Starts from the line count: 24 or 26 lines fail even when the rows that can be compared
    // agree.
    bool same = want.size() == static_cast<std::size_t>(kScreenRows);
    for (int r = 0; r < kScreenRows; ++r) {
        // A missing expected line is compared as an empty one, which matches a blank row of the
        // screen.
        const std::string line = r < static_cast<int>(want.size()) ? rtrim(want[r]) : "";
        if (line != got[r])
            differs[r] = first_difference(line, got[r]);
        same = same && differs[r] < 0;
    }
    if (same)
        return;
    fail_at(where, "the screen differs" + line_count(want, "text") + " (- expected, + actual):\n" +
                       side_by_side(want, got, differs, nullptr));
}

void expect_screen_attrs(const std::string& picture, const std::map<char, int>& legend,
                         std::source_location where) {
    expect_screen_attrs(picture, legend, screen_shot(), where);
}

void expect_screen_attrs(const std::string& picture, const std::map<char, int>& legend,
                         const ScreenShot& shot, std::source_location where) {
    const std::vector<std::string> want = screen_lines(picture);
    // '?' stays wherever the legend has no mark for the attribute found.
    std::vector<std::string> got(kScreenRows, std::string(kScreenCols, '?'));
    std::vector<int> differs(kScreenRows, -1);
    std::ostringstream cells_off;
    int wrong = 0;
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenCols; ++c) {
            const int attr = shot.attrs[static_cast<std::size_t>(r * kScreenCols + c)];
            // The map is walked in character order, so if two marks share an attribute the lower
            // character is drawn.
            for (const auto& [m, a] : legend) {
                if (a == attr) {
                    got[r][c] = m;
                    break;
                }
            }
            const bool drawn =
                r < static_cast<int>(want.size()) && c < static_cast<int>(want[r].size());
            const char mark = drawn ? want[r][c] : ' ';
            const auto it = legend.find(mark);
            if (it == legend.end() && mark == ' ')
                continue; // not checked
            if (it != legend.end() && it->second == attr)
                continue;
            // Set before the limit below, so a row is marked as differing even when its cells are
            // no longer listed.
            if (differs[r] < 0)
                differs[r] = c;
            // Counts on past ten, so the message gives the full total while listing just the first
            // ten cells.
            if (++wrong > 10)
                continue;
            cells_off << "  row " << r << " col " << c << ": ";
            if (it == legend.end())
                cells_off << "'" << mark << "' is not in the legend\n";
            else
                cells_off << "expected " << it->second << ", got " << attr << "\n";
        }
        // Trimmed for printing only; the checks above used the attributes themselves.
        got[r] = rtrim(got[r]);
    }
    if (wrong == 0 && want.size() == static_cast<std::size_t>(kScreenRows))
        return;
    const std::vector<std::string> text = trimmed_rows(shot);
    fail_at(where, std::to_string(wrong) + " cells differ from the picture" +
                       line_count(want, "picture") +
                       " (- expected, + actual, over them the row's text):\n" + cells_off.str() +
                       side_by_side(want, got, differs, &text));
}

std::string cells(int row, int col, int n) {
    std::string out;
    // Stops at the right edge, so a range running past it yields fewer than n cells.
    for (int c = col; c < col + n && c < kScreenCols; ++c)
        charset::append_utf8(out, charset::cp437_to_unicode(ui::screen_char(row, c)));
    return out;
}

std::string blank_screen() {
    std::string s;
    // Rows are full width and each ends with a line break, the form ui::screen_text() is compared
    // in.
    for (int r = 0; r < kScreenRows; ++r)
        s += std::string(kScreenCols, ' ') + "\n";
    return s;
}
