// The printer profile: defaults, the code line parser and qvlprint.dat.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reports/printer_profile.h"
#include "tests/reports/reports_support.h"

using reports_test::ScratchDir;

namespace {

// The length decides how much is copied, not a zero byte, since codes may hold zeros. As ints the
// bytes also show as numbers when a comparison fails.
std::vector<int> bytes_of(const PrinterCode& c) {
    return std::vector<int>(c.bytes, c.bytes + c.length);
}

std::vector<int> parse(const std::string& line) {
    PrinterCode c;
    c.length = 7; // whatever was there before
    // Lines that hold no number expect an empty result, so the parser has to set the length even
    // when it stores nothing; otherwise the old 7 would show up here.
    parse_code_line(line.data(), line.size(), &c);
    return bytes_of(c);
}

// The line is a std::string and not a C string because one case has a zero byte in the middle.
struct ParseCase {
    const char* name;
    std::string line;
    std::vector<int> bytes;
};

// The results fit one rule: blanks and tabs separate words, a word gives its leading digits, and a
// word that starts with anything else ends the list. So "27x 80" gives 27 and 80, while "27 x 80"
// stops after 27. Numbers keep their low 8 bits, 300 - 256 = 44, and those after the tenth are
// dropped.
const ParseCase kParseCases[] = {
    {"two_numbers", "27 69", {27, 69}},
    {"low_8_bits", "300", {44}},
    {"exactly_256", "256 255", {0, 255}},
    {"huge_number", "99999999999999999999999", {255}}, // its value modulo 256
    {"leading_zeros", "0027", {27}},
    {"tabs_and_blanks", " \t27\t\t80  15 ", {27, 80, 15}},
    {"comma_only", "27,80", {27}},
    {"letter_after_blank", "27 x 80", {27}},
    {"letters_glued_to_number", "27x 80", {27, 80}},
    {"starts_with_letter", "A27 69", {}},
    {"starts_with_minus", "-27", {}},
    {"starts_with_plus", "+27", {}},
    {"empty", "", {}},
    {"blanks_only", "   \t ", {}},
    {"carriage_return", "27 69\r", {27, 69}},
    {"newline_kept", "27\n", {27}},
    {"nul_ends_text", std::string("27\0 69", 6), {27}},
    {"ten_numbers", "1 2 3 4 5 6 7 8 9 10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"eleven_numbers", "1 2 3 4 5 6 7 8 9 10 11", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"high_bytes_after", "27 \xFF\xFE", {27}},
};

class ParseCodeLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCodeLine, GivesBytes) {
    EXPECT_EQ(parse(GetParam().line), GetParam().bytes);
}

// The name of each row becomes part of its test's name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ParseCodeLine, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Compares the codes from the given index to the last with a fresh set of defaults. Callers pass
// the number of codes their file sets, so 3 means that codes 0 to 2 were checked separately.
void expect_defaults(const PrinterProfile& p, int from) {
    const PrinterProfile d = default_printer_profile();
    for (int i = from; i < kPrinterCodes; ++i) {
        EXPECT_EQ(bytes_of(p.code(i)), bytes_of(d.code(i))) << "code " << i;
    }
}

TEST(PrinterProfileDefaults, MissingFileKeepsDefaultsAndNormalPitchSendsElevenBytes) {
    ScratchDir dir;
    // One code is spoiled first, so the test passes only if loading without a file really puts the
    // defaults back.
    printer_profile.bold_on.length = 0;
    load_printer_profile();
    EXPECT_EQ(bytes_of(printer_profile.normal_pitch),
              (std::vector<int>{27, 80, 18, 27, 126, 52, 0, 27, 126, 53, 0}));
    EXPECT_EQ(bytes_of(printer_profile.bold_on), (std::vector<int>{27, 69}));
    EXPECT_EQ(bytes_of(printer_profile.italic_off), (std::vector<int>{27, 53}));
    // Access by index and by name must reach the same object, not a copy. Indexes 0 and 11 tie the
    // numbering to the order of the named codes.
    EXPECT_EQ(&printer_profile.code(0), &printer_profile.normal_pitch);
    EXPECT_EQ(&printer_profile.code(11), &printer_profile.italic_off);

    char* out = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&out, &size);
    ASSERT_NE(f, nullptr);
    send_code(f, printer_profile.normal_pitch);
    send_code(f, PrinterCode{}); // an empty code sends nothing
    std::fclose(f);
    // Both zero bytes must arrive, so the code has to be sent by its length and not as a C string.
    EXPECT_EQ(std::string(out, size), std::string("\x1bP\x12\x1b~4\0\x1b~5\0", 11));
    std::free(out);
}

TEST(PrinterProfileFile, NameLineSkippedCodesReadInOrderShortFileKeepsTheRest) {
    ScratchDir dir;
    // An empty line switches its code off; codes after the last line keep
    // their defaults.
    reports_test::write_file("qvlprint.dat", "Some Printer 27 99\n27 64\n\n27 15 1\n");
    load_printer_profile();
    // The name line ends in numbers on purpose: had it been read as a code, 27 99 would stand
    // here.
    EXPECT_EQ(bytes_of(printer_profile.normal_pitch), (std::vector<int>{27, 64}));
    EXPECT_EQ(bytes_of(printer_profile.pitch_12), (std::vector<int>{}));
    EXPECT_EQ(bytes_of(printer_profile.pitch_17), (std::vector<int>{27, 15, 1}));
    expect_defaults(printer_profile, 3);

    // Every load starts again from the defaults.
    std::remove("qvlprint.dat");
    // The file had emptied pitch_12, and that must not last once the file is gone.
    load_printer_profile();
    expect_defaults(printer_profile, 0);
}

TEST(PrinterProfileFile, TwelveCodeLinesAndMoreAndLastLineWithoutNewline) {
    ScratchDir dir;
    std::string text = "Printer\r\n";
    // Line i holds i + 1 and 100 + i, so a code read from the wrong line shows at once. The lines
    // beyond the last code are ignored, and the carriage returns add no byte.
    for (int i = 0; i < 14; ++i) {
        text += std::to_string(i + 1) + " " + std::to_string(100 + i) + "\r\n";
    }
    reports_test::write_file("qvlprint.dat", text);
    load_printer_profile();
    for (int i = 0; i < kPrinterCodes; ++i) {
        EXPECT_EQ(bytes_of(printer_profile.code(i)), (std::vector<int>{i + 1, 100 + i}));
    }

    reports_test::write_file("qvlprint.dat", "Printer\n1\n2");
    load_printer_profile();
    // The final "2" has no newline after it and still counts as a full line.
    EXPECT_EQ(bytes_of(printer_profile.pitch_12), (std::vector<int>{2}));
    expect_defaults(printer_profile, 2);
}

// A line keeps its first 94 characters; the rest of an overlong line is
// dropped, so it never spills into the next code.
TEST(PrinterProfileFile, OverlongLinesKeepNinetyFourCharacters) {
    ScratchDir dir;
    // The name is all digits, so any part of it that spilled over would be read as a code and show
    // in the results.
    std::string long_name(500, '7');
    std::string long_code = std::string(90, ' ') + "27 69 70 71";
    reports_test::write_file("qvlprint.dat", long_name + "\n" + long_code + "\n27 77\n");
    load_printer_profile();
    // The 90 blanks leave room for four more characters, "27 6", so the 69 is cut to 6 and the
    // numbers after it are lost.
    EXPECT_EQ(bytes_of(printer_profile.normal_pitch), (std::vector<int>{27, 6}));
    EXPECT_EQ(bytes_of(printer_profile.pitch_12), (std::vector<int>{27, 77}));
    expect_defaults(printer_profile, 2);

    char line[kProfileLineChars + 1];
    std::FILE* f = std::fopen("qvlprint.dat", "r");
    ASSERT_NE(f, nullptr);
    // The function returns how many characters it kept, or -1 at the end of the file. The 500 and
    // 101 characters of the first two lines both give the limit, and "27 77" gives 5. The buffer
    // has one place more for the closing zero.
    EXPECT_EQ(read_profile_line(f, line), kProfileLineChars);
    EXPECT_EQ(std::string(line), std::string(94, '7'));
    EXPECT_EQ(read_profile_line(f, line), kProfileLineChars);
    EXPECT_EQ(read_profile_line(f, line), 5);
    EXPECT_EQ(read_profile_line(f, line), -1);
    std::fclose(f);
}

TEST(PrinterProfileFile, BinaryGarbageIsReadWithoutHarm) {
    ScratchDir dir;
    std::string garbage;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the byte is taken from bit 16 up because the lowest bits
    // of such a generator repeat quickly.
    unsigned seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        garbage += static_cast<char>((seed >> 16) & 0xFF);
    }
    reports_test::write_file("qvlprint.dat", garbage);
    load_printer_profile();
    for (int i = 0; i < kPrinterCodes; ++i) {
        // A line yields at most ten numbers, but a code left at its default can be longer: normal
        // pitch has eleven bytes.
        EXPECT_LE(printer_profile.code(i).length, kCodeLineNumbers + 1);
    }

    // A NUL in a line ends that line's text.
    reports_test::write_file("qvlprint.dat", std::string("P\n27\0 69\n", 9));
    load_printer_profile();
    EXPECT_EQ(bytes_of(printer_profile.normal_pitch), (std::vector<int>{27}));
}

} // namespace
