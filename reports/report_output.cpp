// The page header, the Console/Printer choice and the money and points texts.
#include "reports/report_output.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "reports/text_format.h"

#include "season/week.h"
#include "ui/kit.h"

// Gives the reports their common page header, output menu and number texts. The header is a fixed
// sequence of codes from the global printer_profile with text between them, so the profile must be
// loaded before the first page for the file's codes to apply. Points are split into a whole part
// and a suffix, which points_text joins into one column.
std::int16_t page_lines_left = kFreshPageLines;

namespace {

// The longest text, "-2,147,483,648", takes 14 characters and the NUL.
char money_buffer[24];

} // namespace

void put_page_header(reports::Page& page, std::int32_t stamp) {
    const PrinterProfile& p = printer_profile;
    // The week stamp in small print at the right end of the first line.
    reports::put(page, FMT_COMPILE("{}{:73}{}{}{:02}-{:05}\n\n"), p.normal_pitch, "", p.pitch_17,
                 p.subscript_on, CurrentWeek, stamp);
    // The title in bold in the middle of the third.
    reports::put(page, FMT_COMPILE("{}{}{:36}{}FAIRQUILL\n{}"), p.subscript_off, p.normal_pitch, "",
                 p.bold_on, p.bold_off);
    reports::put(page, FMT_COMPILE("{}{:20}THE ORIGINAL FAIRQUILL ASSOCIATION\n\n{}"), p.subscript_on,
                 "", p.subscript_off);
}

void print_page_header(std::FILE* stream, std::int32_t stamp) {
    reports::Page page;
    put_page_header(page, stamp);
    reports::write_page(stream, page);
}

int choose_output(int row, int col) {
    const int menu = menu_create(2);
    menu_set_position(menu, row, col);
    menu_set_border(menu, kMenuBox);
    const int console = menu_add_item(" Console ", 0, 'C', 0, 0, menu, nullptr);
    const int printer = menu_add_item(" Printer ", 0, 'P', 0, 0, menu, nullptr);
    const int chosen = menu_run(menu, 0);
    // The item ids are plain numbers, so they can still be compared once the menu is gone.
    menu_destroy(menu);
    if (chosen == console)
        return kOutputConsole;
    if (chosen == printer)
        return kOutputPrinter;
    return kOutputNone;
}

std::string_view reports::money_text(std::int32_t amount, char (&text)[16]) {
    // The digits from the right, a comma before every group of three but
    // the first, the sign in front.
    std::uint32_t v =
        amount < 0 ? 0u - static_cast<std::uint32_t>(amount) : static_cast<std::uint32_t>(amount);
    char* const end = text + sizeof text;
    char* p = end;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            *--p = ',';
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
        ++digits;
    } while (v != 0);
    if (amount < 0)
        *--p = '-';
    return std::string_view(p, static_cast<std::size_t>(end - p));
}

const char* format_money(std::int32_t amount) {
    char text[16];
    const std::string_view s = reports::money_text(amount, text);
    *std::copy(s.begin(), s.end(), money_buffer) = '\0';
    return money_buffer;
}

std::string whole_points(int tenths) {
    if (tenths < 0 && tenths > -10)
        return "-0";
    // Division drops the fraction toward zero: -25 gives "-2", and -9 to -1 are handled above.
    return std::to_string(tenths / 10);
}

int tenths_digit(int tenths) {
    // The remainder takes the sign of tenths, so -25 leaves -5 and abs makes it 5.
    return std::abs(tenths % 10);
}

std::string points_suffix(int tenths) {
    if (tenths % 10 == 0)
        return "   pts";
    return fmt::format(".{} pts", tenths_digit(tenths));
}

std::string points_text(int tenths, int width) {
    return fmt::format("{:>{}}{}", whole_points(tenths), std::max(width, 0), points_suffix(tenths));
}
