// The page header, the Console/Printer choice and the money and points texts.
#include "reports/report_output.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "season/week.h"
#include "ui/kit.h"

std::int16_t page_lines_left = kFreshPageLines;

namespace {

char money_buffer[24];

} // namespace

void put_page_header(std::string* text, std::int32_t stamp) {
    const PrinterProfile& p = printer_profile;
    put_code(text, p.normal_pitch);
    text->append(73, ' ');
    put_code(text, p.pitch_17);
    put_code(text, p.subscript_on);
    char week_stamp[32];
    const int n = std::snprintf(week_stamp, sizeof week_stamp, "%02d-%05ld\n\n", CurrentWeek,
                                static_cast<long>(stamp));
    text->append(week_stamp, static_cast<std::size_t>(n));
    put_code(text, p.subscript_off);
    put_code(text, p.normal_pitch);
    text->append(36, ' ');
    put_code(text, p.bold_on);
    text->append("FAIRQUILL\n");
    put_code(text, p.bold_off);
    put_code(text, p.subscript_on);
    text->append("                    THE ORIGINAL FAIRQUILL ASSOCIATION\n\n");
    put_code(text, p.subscript_off);
}

void print_page_header(std::FILE* stream, std::int32_t stamp) {
    std::string text;
    put_page_header(&text, stamp);
    std::fwrite(text.data(), 1, text.size(), stream);
}

int choose_output(int row, int col) {
    const int menu = menu_create(2);
    menu_set_position(menu, row, col);
    menu_set_border(menu, kMenuBox);
    const int console = menu_add_item(" Console ", 0, 'C', 0, 0, menu, nullptr);
    const int printer = menu_add_item(" Printer ", 0, 'P', 0, 0, menu, nullptr);
    const int chosen = menu_run(menu, 0);
    menu_destroy(menu);
    if (chosen == console)
        return kOutputConsole;
    if (chosen == printer)
        return kOutputPrinter;
    return kOutputNone;
}

const char* format_money(std::int32_t amount) {
    // to_chars writes what "%ld" would, without a format to read: the
    // roster listing formats two amounts on every line.
    char digits[16];
    *std::to_chars(digits, digits + sizeof digits - 1, amount).ptr = '\0';
    const bool negative = digits[0] == '-';
    const char* d = digits + (negative ? 1 : 0);
    const int n = static_cast<int>(std::char_traits<char>::length(d));
    char* out = money_buffer;
    if (negative)
        *out++ = '-';
    for (int i = 0; i < n; ++i) {
        // A comma goes before every group of three digits but the first.
        if (i > 0 && (n - i) % 3 == 0)
            *out++ = ',';
        *out++ = d[i];
    }
    *out = '\0';
    return money_buffer;
}

std::string whole_points(int tenths) {
    if (tenths < 0 && tenths > -10)
        return "-0";
    return std::to_string(tenths / 10);
}

int tenths_digit(int tenths) {
    return std::abs(tenths % 10);
}

std::string points_suffix(int tenths) {
    if (tenths % 10 == 0)
        return "   pts";
    std::string suffix = ".0 pts";
    suffix[1] = static_cast<char>('0' + tenths_digit(tenths));
    return suffix;
}

std::string points_text(int tenths, int width) {
    std::string whole = whole_points(tenths);
    if (static_cast<int>(whole.size()) < width)
        whole.insert(0, static_cast<std::size_t>(width) - whole.size(), ' ');
    return whole + points_suffix(tenths);
}
