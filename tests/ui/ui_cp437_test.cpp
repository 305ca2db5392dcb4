// The closest code page 437 letters of characters and names, as typed into
// a form or read by an import.
#include "ui/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Cp437Closest, EachCharacterItsClosestLetters) {
    struct Case {
        char32_t cp;
        const char* letters; // nullptr: no sensible letter
    };
    const std::vector<Case> cases = {
        {U'a', "a"},
        {U'é', "\x82"}, // the code page's own letters stay as they are
        {U'Å', "\x8F"},
        {U'ñ', "\xA4"},
        {U'ß', "\xE1"},
        {U'æ', "\x91"},
        {U'α', "\xE0"},
        {U'š', "s"}, // a mark the code page lacks is stripped
        {U'ő', "o"},
        {U'Ř', "R"},
        {U'ą', "a"},
        {U'ǘ', "\x81"}, // u with diaeresis and acute: the code page's ü
        {U'ấ', "\x83"}, // a with circumflex and acute: â
        {U'ά', "\xE0"},
        {U'ﬁ', "fi"}, // compatibility forms
        {U'Ａ', "A"},
        {U'ǅ', "Dz"},
        {U'ø', "o"}, // letters no decomposition reaches
        {U'Ø', "O"},
        {U'ł', "l"},
        {U'Ł', "L"},
        {U'đ', "d"},
        {U'Đ', "D"},
        {U'ð', "d"},
        {U'œ', "oe"},
        {U'Œ', "OE"},
        {U'þ', "th"},
        {U'Þ', "Th"},
        {U'ı', "i"},
        {U'’', "'"}, // a pasted name's apostrophe and dash
        {U'–', "-"},
        {U'\u0007', nullptr}, // control codes, and the glyphs drawn for them
        {U'\u0085', nullptr},
        {U'☺', nullptr},
        {U'⌂', nullptr},
        {U'\U0001F600', nullptr}, // an emoji
        {U'€', nullptr},
        {U'Ж', nullptr}, // scripts with no Latin reading
        {U'й', nullptr},
        {U'中', nullptr},
        {U'\u0301', nullptr}, // a mark alone
        {0xD800, nullptr},
        {0x110000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.cp));
        std::string letters = "unchanged";
        EXPECT_EQ(ui::cp437_closest(c.cp, &letters), c.letters != nullptr);
        EXPECT_EQ(letters, c.letters ? c.letters : "unchanged");
    }
}

TEST(Cp437Closest, NamesAsText) {
    struct Case {
        std::string utf8;
        const char* cp437; // nullptr: refused
        std::size_t bad_at = 0;
    };
    const std::vector<Case> cases = {
        {"Højgaard", "Hojgaard"},
        {"Nørgaard", "Norgaard"},
        {"Åberg", "\x8F" "berg"},
        {"A\u030Aberg", "\x8F" "berg"}, // decomposed: the ring after its letter
        {"Jose\u0301", "Jos\x82"},
        {"Castellaño,Inés", "Castella\xA4o,In\x82s"},
        {"Guðmundsson", "Gudmundsson"},
        {"Dąbrowski", "Dabrowski"},
        {"O’Brien", "O'Brien"},
        {"Ølstad-Jensen", "Olstad-Jensen"},
        {"", ""},
        {"Sanchez 😀", nullptr, 8},
        {"Иванов", nullptr, 0},
        {"\u0301bc", nullptr, 0},
        {"ab\xff", nullptr, 2}, // no UTF-8
        {"ab\xc3", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string out = "unchanged";
        std::size_t bad = 99;
        EXPECT_EQ(ui::cp437_closest_text(c.utf8, &out, &bad), c.cp437 != nullptr);
        if (c.cp437) {
            EXPECT_EQ(out, c.cp437);
        } else {
            EXPECT_EQ(out, "unchanged");
            EXPECT_EQ(bad, c.bad_at);
        }
    }
}

} // namespace
