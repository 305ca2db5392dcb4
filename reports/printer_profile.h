// The printer profile: the twelve control codes of the chosen printer, with
// built-in defaults, read from qvlprint.dat.
//
// qvlprint.dat is a text file: the printer's name on the first line, then one
// code line per code in the order of the members below. A code line holds up
// to ten decimal numbers separated by blanks or tabs; each number's low 8
// bits are one byte of the code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// One control code: length bytes (0 to 11) of bytes; length 0 sends nothing.
struct PrinterCode {
    std::uint8_t length = 0;
    std::uint8_t bytes[11] = {};
};

inline constexpr int kPrinterCodes = 12;
inline constexpr int kCodeLineNumbers = 10;  // numbers read from one code line
inline constexpr int kProfileLineChars = 94; // characters kept of one line

struct PrinterProfile {
    PrinterCode normal_pitch; // 10 characters per inch; back to normal print
    PrinterCode pitch_12;
    PrinterCode pitch_17;
    PrinterCode pitch_20;
    PrinterCode bold_on;
    PrinterCode bold_off;
    PrinterCode underline_on;
    PrinterCode underline_off;
    PrinterCode subscript_on; // small print of the page header
    PrinterCode subscript_off;
    PrinterCode italic_on; // the printer test only
    PrinterCode italic_off;

    // The codes in file order, 0 = normal_pitch ... 11 = italic_off.
    PrinterCode& code(int index);
    const PrinterCode& code(int index) const;
};

// The profile of the whole run; replaced whole by every load.
extern PrinterProfile printer_profile;

// The built-in codes, used for every code the file does not give.
PrinterProfile default_printer_profile();

// Sets the defaults, then reads qvlprint.dat of the current directory over
// them: the name line is skipped, then up to twelve code lines. A missing
// file keeps the defaults; a short one keeps them for the codes not read.
// Something other than a regular file at the name (a link, a FIFO) is not
// read either: the defaults stay, and the text returned says why ("" when
// there is nothing to tell).
std::string load_printer_profile();

// Parses one code line of length characters (a NUL ends it early) into code.
void parse_code_line(const char* line, std::size_t length, PrinterCode* code);

// Reads one line of a profile file into line (at least kProfileLineChars + 1
// bytes): at most kProfileLineChars characters are kept, the newline is
// dropped and so is the rest of an overlong line. Returns the number of
// characters kept, or -1 at the end of the file.
int read_profile_line(std::FILE* f, char* line);

// Writes the code's bytes to the stream in one write when it has any.
void send_code(std::FILE* stream, const PrinterCode& code);
