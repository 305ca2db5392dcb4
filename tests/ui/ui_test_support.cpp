/*
 * Turns the in-memory screen into text that a test can compare. The whole-screen check splits the
 * expected text and the screen into rows, compares them without their trailing blanks, and on a
 * mismatch lists the rows with ** before those that differ. The cell reader takes part of one row,
 * and the blank screen gives the text of an untouched one.
 */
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
    // Missing rows count as blank and surplus ones are dropped, so want[r] stays in range below.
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
    // Stops at the right edge, so the result can hold fewer than n characters.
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
