// Helpers shared by the kit's tests and by the tests of the screens built on
// it: whole screens compared with their text and their attributes.
#pragma once

#include "ui/backend.h"
#include "ui/kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <source_location>
#include <string>
#include <vector>

// The screen as the user saw it at one moment: its 25 rows as UTF-8 text and
// the attribute byte of every cell, row by row.
struct ScreenShot {
    std::vector<std::string> rows;
    std::vector<std::uint8_t> attrs; // kScreenRows x kScreenCols
};
// The in-memory screen now.
ScreenShot screen_shot();

// A whole screen (the in-memory screen now, or a shot taken earlier) against
// its expected text: exactly 25 lines (a raw-string literal may open with a
// line break, which is dropped, and end its last line with one), blanks at
// the end of a line not counted. A failure, reported at the caller's line,
// prints the expected and the actual rows under a column ruler, each row that
// differs as a - and a + line with the first differing column marked.
void expect_screen(const std::string& expected,
                   std::source_location where = std::source_location::current());
void expect_screen(const std::string& expected, const ScreenShot& shot,
                   std::source_location where = std::source_location::current());

// The attributes of the cells a picture marks. The picture is 25 lines, read
// as expect_screen reads its text, one a screen row, one character a cell: a
// character of the legend stands for its attribute. A blank, and every cell
// past the end of its line, is not checked, unless the legend names the
// blank too: then every cell is checked, and a picture draws only the cells
// that stand out from the rest. Any other character is a fault of the
// picture. A failure prints both pictures the same way (the actual one drawn
// with the legend, '?' for an attribute not in it) and the first cells that
// differ.
void expect_screen_attrs(const std::string& picture, const std::map<char, int>& legend,
                         std::source_location where = std::source_location::current());
void expect_screen_attrs(const std::string& picture, const std::map<char, int>& legend,
                         const ScreenShot& shot,
                         std::source_location where = std::source_location::current());

// The legend of the program's own windows: a blank is the label attribute 1
// that fills them, 'i' the information attribute 7, 'e' the error attribute
// 13 (also the week's on a banner).
inline const std::map<char, int> kProgramAttrs = {{' ', 1}, {'i', 7}, {'e', 13}};

// n cells of a screen row from column col, as UTF-8.
std::string cells(int row, int col, int n);
// The whole blank screen.
std::string blank_screen();

class KitTest : public ::testing::Test {
  protected:
    void SetUp() override { ui::kit_init_memory({}); }
    void TearDown() override { ui::kit_reset(); }
};
