// Record text on the printed pages is code page 437, one byte a character:
// widths and cuts count bytes, where {fmt} on its own would count UTF-8 code
// points (and treat 0x80 to 0xBF, accented letters here, as no character).
#include <string>

#include <gtest/gtest.h>

#include "reports/text_format.h"

namespace {

using reports::RecordText;

struct TextCase {
    const char* format;
    const char* text;
    int width; // the argument of a {} width
    const char* printed;
};

TEST(RecordText, PadsAndCutsByBytes) {
    // "\x8e\x99\x9a" is three letters with umlauts; "\xc3\xa9" two box
    // characters that UTF-8 would read as one letter.
    const TextCase cases[] = {
        {"{:<8}|", "\x8e\x99\x9a-B", 0, "\x8e\x99\x9a-B   |"},
        {"{:<4}|", "\xc3\xa9", 0, "\xc3\xa9  |"},
        {"{:.3}|", "\x8e\x99\x9a-Ballesteros", 0, "\x8e\x99\x9a|"},
        {"{:<6.4}|", "\x8e\x99\x9a\x81xyz", 0, "\x8e\x99\x9a\x81  |"},
        {"{:.<{}}|", "\x8e\x99", 5, "\x8e\x99...|"},
        {"{:.<{}.2}|", "Abcdef", 4, "Ab..|"},
        {"{:>5}|", "\x9a", 0, "    \x9a|"},
        {"{:*>{}}|", "ab", 4, "**ab|"},
        {"{:.<{}}|", "longer than the width", 3, "longer than the width|"},
        {"{:.<{}}|", "a negative width pads nothing", -4, "a negative width pads nothing|"},
        {"{}|", "", 0, "|"},
    };
    for (const TextCase& c : cases) {
        const std::string printed =
            fmt::format(fmt::runtime(c.format), RecordText(std::string_view(c.text)), c.width);
        EXPECT_EQ(printed, c.printed) << c.format << " of " << c.text;
    }
}

TEST(RecordText, AFieldEndsAtItsFirstNulOrAtItsEnd) {
    const char with_nul[8] = {'A', 'b', 'e', '\0', 'x', 'x', 'x', 'x'};
    const char full[4] = {'Z', 'e', 'd', 's'};
    EXPECT_EQ(fmt::format("{:<5}|{}|", RecordText(with_nul), RecordText(full)), "Abe  |Zeds|");
}

TEST(RecordText, ANameIsMeasuredAndCutAsOneText) {
    const char last[16] = "\x8e\x99\x9a-Ballester";
    const char first[16] = "Severiano";
    const RecordText name = RecordText::name(last, first);
    EXPECT_EQ(fmt::format("{:.21}|", name), "\x8e\x99\x9a-Ballester, Severi|");
    EXPECT_EQ(fmt::format("{:.14}|", name), "\x8e\x99\x9a-Ballester,|");
    EXPECT_EQ(fmt::format("{:.<26}|", name), "\x8e\x99\x9a-Ballester, Severiano..|");
}

} // namespace
