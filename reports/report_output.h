// What the printed reports share: the page header with the week stamp, the
// line counter of the weekly report's pages, the Console/Printer choice of
// the listings, and the texts of money and points.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "reports/printer_profile.h"

#include "reports/text_format.h"

// Lines still free on the weekly report's current page; 56 is a fresh page
// whose header is still to come. The weekly report sets it before use.
inline constexpr std::int16_t kFreshPageLines = 56;
extern std::int16_t page_lines_left;

// The header of a printed page: the week stamp "WW-NNNNN" (CurrentWeek and
// the stamp number) in small print at the right end of the first line, the
// title in bold in the middle of the third. Leaves the printer in normal
// pitch. The stamp is 0 for the tournament results, the reporting team's
// owner_id for the weekly report.
void print_page_header(std::FILE* stream, std::int32_t stamp);
// The same header appended to a page put together in memory.
void put_page_header(reports::Page& page, std::int32_t stamp);

// Where a listing goes.
enum OutputChoice : int {
    kOutputConsole = 1,
    kOutputPrinter = 2,
    kOutputNone = 3, // the menu was left without a choice
};
// The Console/Printer menu with its top left corner at row, col.
int choose_output(int row, int col);

// Dollars with a comma between groups of three digits and the sign in front:
// 1234567 gives "1,234,567", -1234 gives "-1,234", -123 gives "-123". The text
// lives in one buffer that the next call overwrites.
const char* format_money(std::int32_t amount);

// Points are tenths. The whole points as a report prints them before the
// tenths: "%d" of tenths / 10, but "-0" for a figure between -1 and 0, whose
// sign would otherwise be lost (-5 tenths reads "-0" then ".5").
std::string whole_points(int tenths);
// The tenths digit, 0 to 9, whatever the sign.
int tenths_digit(int tenths);
// What follows the whole points in a points column: "   pts" for a whole
// number of points, else ".D pts" with the tenths digit.
std::string points_suffix(int tenths);
// whole_points right-aligned in width places, then points_suffix.
std::string points_text(int tenths, int width);
