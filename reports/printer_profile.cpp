// Loading the printer profile and sending its codes.
#include "reports/printer_profile.h"

#include <initializer_list>

#include "db/safe_files.h"

// Turns a text profile into the byte sequences that switch the printer's modes, and writes them to
// a stream. A load first puts the built-in codes in the one global profile, then parses each code
// line straight over the code at the same index. Reports read that global directly, so a load
// changes what all later output sends.
PrinterProfile printer_profile = default_printer_profile();

namespace {

constexpr const char* kProfileFile = "qvlprint.dat";

// Does not check the count: more than 11 bytes would run past the array. normal_pitch below uses
// all 11.
PrinterCode make_code(std::initializer_list<std::uint8_t> bytes) {
    PrinterCode c;
    for (std::uint8_t b : bytes) {
        c.bytes[c.length++] = b;
    }
    return c;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

PrinterCode& PrinterProfile::code(int index) {
    // This order is the order of lines in the file, so moving an entry gives existing files other
    // meanings. index must be 0 to 11.
    PrinterCode* codes[kPrinterCodes] = {
        &normal_pitch, &pitch_12,      &pitch_17,     &pitch_20,      &bold_on,   &bold_off,
        &underline_on, &underline_off, &subscript_on, &subscript_off, &italic_on, &italic_off};
    return *codes[index];
}

const PrinterCode& PrinterProfile::code(int index) const {
    return const_cast<PrinterProfile*>(this)->code(index);
}

PrinterProfile default_printer_profile() {
    PrinterProfile p;
    // Zeros are part of some codes, which is why a code carries its length and is not ended by a
    // NUL.
    p.normal_pitch = make_code({27, 80, 18, 27, 126, 52, 0, 27, 126, 53, 0});
    p.pitch_12 = make_code({27, 77, 18});
    p.pitch_17 = make_code({27, 80, 15});
    p.pitch_20 = make_code({27, 77, 15});
    p.bold_on = make_code({27, 69});
    p.bold_off = make_code({27, 70});
    p.underline_on = make_code({27, 45, 1});
    p.underline_off = make_code({27, 45, 0});
    p.subscript_on = make_code({27, 83, 1});
    p.subscript_off = make_code({27, 84});
    p.italic_on = make_code({27, 52});
    p.italic_off = make_code({27, 53});
    return p;
}

void parse_code_line(const char* line, std::size_t length, PrinterCode* code) {
    // A blank line therefore leaves an empty code, not the default.
    code->length = 0;
    std::size_t p = 0;
    auto at_end = [&] { return p >= length || line[p] == '\0'; };
    while (code->length < kCodeLineNumbers) {
        while (!at_end() && is_blank(line[p])) {
            ++p;
        }
        // A word that starts with anything but a digit ends the whole line: "27 x 80" gives only
        // 27.
        if (at_end() || !is_digit(line[p])) {
            break;
        }
        // Only the low 8 bits are kept, so the number is taken modulo 256 as
        // it is read: no digit string is too long.
        unsigned value = 0;
        while (!at_end() && is_digit(line[p])) {
            // For example, "300" goes 3, 30, then 300 & 255 = 44.
            value = (value * 10 + static_cast<unsigned>(line[p] - '0')) & 0xFFu;
            ++p;
        }
        code->bytes[code->length++] = static_cast<std::uint8_t>(value);
        // Whatever follows the digits up to the next blank is not a number.
        while (!at_end() && !is_blank(line[p])) {
            ++p;
        }
    }
}

int read_profile_line(std::FILE* f, char* line) {
    int kept = 0;
    bool any = false;
    for (;;) {
        int c = std::getc(f);
        if (c == EOF) {
            break;
        }
        // Tells an empty line (0) from the end of the file (-1); a last line without a newline
        // still counts.
        any = true;
        if (c == '\n') {
            break;
        }
        if (kept < kProfileLineChars) {
            line[kept++] = static_cast<char>(c);
        }
    }
    line[kept] = '\0';
    return any ? kept : -1;
}

std::string load_printer_profile() {
    // Without this reset, a shorter or missing file would leave codes from an earlier load.
    printer_profile = default_printer_profile();
    std::string refused;
    std::FILE* f = db::fopen_regular(kProfileFile, "r", &refused);
    if (f == nullptr) {
        return refused;
    }
    char line[kProfileLineChars + 1];
    if (read_profile_line(f, line) >= 0) { // the printer's name
        for (int i = 0; i < kPrinterCodes; ++i) {
            int n = read_profile_line(f, line);
            if (n < 0) {
                break;
            }
            parse_code_line(line, static_cast<std::size_t>(n), &printer_profile.code(i));
        }
    }
    std::fclose(f);
    return std::string();
}

void send_code(std::FILE* stream, const PrinterCode& code) {
    if (code.length != 0) {
        std::fwrite(code.bytes, 1, code.length, stream);
    }
}
