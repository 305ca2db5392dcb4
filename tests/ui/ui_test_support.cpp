#include "tests/ui/ui_test_support.h"

#include "ui/cp437.h"

#include <sstream>
#include <vector>

namespace {
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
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
} // namespace

::testing::AssertionResult screen_is(const std::string& expected) {
    std::string text = expected;
    if (!text.empty() && text.front() == '\n')
        text.erase(0, 1);
    std::vector<std::string> want = split_lines(text);
    want.resize(kScreenRows);
    std::vector<std::string> got = split_lines(ui::screen_text());
    bool same = true;
    for (int r = 0; r < kScreenRows; ++r)
        if (rtrim(want[r]) != rtrim(got[r]))
            same = false;
    if (same)
        return ::testing::AssertionSuccess();
    std::ostringstream msg;
    msg << "screen differs (row: expected | actual)\n";
    for (int r = 0; r < kScreenRows; ++r) {
        msg << (rtrim(want[r]) == rtrim(got[r]) ? "   " : "** ") << (r < 10 ? " " : "") << r << " "
            << rtrim(want[r]) << "\n      " << rtrim(got[r]) << "\n";
    }
    return ::testing::AssertionFailure() << msg.str();
}

std::string cells(int row, int col, int n) {
    std::string out;
    for (int c = col; c < col + n && c < kScreenCols; ++c)
        ui::append_utf8(out, ui::cp437_to_unicode(ui::screen_char(row, c)));
    return out;
}

std::string blank_screen() {
    std::string s;
    for (int r = 0; r < kScreenRows; ++r)
        s += std::string(kScreenCols, ' ') + "\n";
    return s;
}

namespace {

// The lines of an expected screen or picture: a raw-string literal's opening
// line break is dropped.
std::vector<std::string> screen_lines(const std::string& text) {
    return split_lines(!text.empty() && text.front() == '\n' ? text.substr(1) : text);
}

// Rows of a screen, each behind its number and a mark for the rows that differ.
void print_rows(std::ostream& out, const char* title, const std::vector<std::string>& rows,
                const std::vector<bool>& differs) {
    out << title << ":\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out << (r < differs.size() && differs[r] ? "*" : " ") << (r < 10 ? " " : "") << r << "|"
            << rows[r] << "\n";
    }
}

void fail_at(const std::source_location& where, const std::string& message) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << message;
}

} // namespace

void expect_screen(const std::string& expected, std::source_location where) {
    const std::vector<std::string> want = screen_lines(expected);
    const std::vector<std::string> got = split_lines(ui::screen_text());
    std::vector<bool> differs(kScreenRows, false);
    bool same = want.size() == static_cast<std::size_t>(kScreenRows);
    for (int r = 0; r < kScreenRows; ++r) {
        const std::string line = r < static_cast<int>(want.size()) ? rtrim(want[r]) : "";
        differs[r] = line != rtrim(got[r]);
        same = same && !differs[r];
    }
    if (same)
        return;
    std::ostringstream msg;
    msg << "the screen differs";
    if (want.size() != static_cast<std::size_t>(kScreenRows))
        msg << " (the expected text has " << want.size() << " lines, not " << kScreenRows << ")";
    msg << "; rows marked * differ\n";
    std::vector<std::string> trimmed;
    for (const std::string& line : got)
        trimmed.push_back(rtrim(line));
    print_rows(msg, "expected", want, differs);
    print_rows(msg, "actual", trimmed, differs);
    fail_at(where, msg.str());
}

void expect_screen_attrs(const std::string& picture, const std::map<char, int>& legend,
                         std::source_location where) {
    const std::vector<std::string> want = screen_lines(picture);
    std::vector<std::string> got(kScreenRows, std::string(kScreenCols, '?'));
    std::vector<bool> differs(kScreenRows, false);
    std::ostringstream cells_off;
    int wrong = 0;
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenCols; ++c) {
            const int attr = ui::screen_attr(r, c);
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
            if (it == legend.end() && mark != ' ') {
                differs[r] = true;
                if (++wrong <= 10)
                    cells_off << "  row " << r << " col " << c << ": '" << mark
                              << "' is not in the legend\n";
                continue;
            }
            if (it == legend.end() || it->second == attr)
                continue;
            differs[r] = true;
            if (++wrong <= 10)
                cells_off << "  row " << r << " col " << c << ": expected " << it->second
                          << ", got " << attr << "\n";
        }
        got[r] = rtrim(got[r]);
    }
    if (wrong == 0 && want.size() == static_cast<std::size_t>(kScreenRows))
        return;
    std::ostringstream msg;
    msg << wrong << " cells differ from the picture";
    if (want.size() != static_cast<std::size_t>(kScreenRows))
        msg << " (the picture has " << want.size() << " lines, not " << kScreenRows << ")";
    msg << "; rows marked * differ\n" << cells_off.str();
    print_rows(msg, "expected", want, differs);
    print_rows(msg, "actual", got, differs);
    fail_at(where, msg.str());
}
