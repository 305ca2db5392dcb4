// Helpers shared by the kit's tests.
#pragma once

#include "ui/backend.h"
#include "ui/kit.h"

#include <gtest/gtest.h>

#include <map>
#include <source_location>
#include <string>

// Compares the whole in-memory screen with 25 expected lines and prints both
// side by side on failure, so the first differing row is easy to see.
::testing::AssertionResult screen_is(const std::string& expected);

// The whole in-memory screen against its expected text: exactly 25 lines (a
// raw-string literal may open with a line break, which is dropped, and end
// its last line with one), blanks at the end of a line not counted. A
// failure, reported at the caller's line, prints the expected and the actual
// screen with the rows that differ marked.
void expect_screen(const std::string& expected,
                   std::source_location where = std::source_location::current());

// The attributes of the cells a picture marks. The picture is 25 lines, read
// as expect_screen reads its text, one a screen row, one character a cell: a
// character of the legend stands for its attribute. A blank, and every cell
// past the end of its line, is not checked, unless the legend names the
// blank too: then every cell is checked, and a picture draws only the cells
// that stand out from the rest. Any other character is a fault of the
// picture. A failure prints both pictures (the actual one drawn with the
// legend, '?' for an attribute not in it) and the first cells that differ.
void expect_screen_attrs(const std::string& picture, const std::map<char, int>& legend,
                         std::source_location where = std::source_location::current());

// n cells of a screen row from column col, as UTF-8.
std::string cells(int row, int col, int n);
// The whole blank screen.
std::string blank_screen();

class KitTest : public ::testing::Test {
  protected:
    void SetUp() override { ui::kit_init_memory({}); }
    void TearDown() override { ui::kit_reset(); }
};
