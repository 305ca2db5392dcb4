// The closest letters code page 437 has for any character (see cp437.h).
// Decompositions and marks come from the Unicode data of utf8proc; only the
// letters that no decomposition reaches are listed here.
#include "ui/cp437.h"

#include <utf8proc.h>

#include <array>
#include <vector>

namespace ui {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

// Letters of their own, not a letter with a mark, in the names of today's
// tours, with the reading they are usually given in plain Latin letters;
// and the typographic punctuation a name pasted from a web page carries.
struct Reading {
    char32_t cp;
    const char* letters;
};
constexpr std::array<Reading, 27> kReadings = {{
    {0x00D0, "D"},  {0x00D8, "O"},  {0x00DE, "Th"}, {0x00F0, "d"},  {0x00F8, "o"},
    {0x00FE, "th"}, {0x0110, "D"},  {0x0111, "d"},  {0x0126, "H"},  {0x0127, "h"},
    {0x0131, "i"},  {0x0141, "L"},  {0x0142, "l"},  {0x0152, "OE"}, {0x0153, "oe"},
    {0x0166, "T"},  {0x0167, "t"},  {0x2010, "-"},  {0x2011, "-"},  {0x2013, "-"},
    {0x2014, "-"},  {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},  {0x201C, "\""},
    {0x201D, "\""}, {0x201E, "\""},
}};

// The printable CP437 byte of a code point, or -1: control codes and the
// PC's glyphs drawn for them are no letters of a name.
int printable_byte(char32_t cp) {
    const int b = charset::unicode_to_cp437(cp);
    return b >= 0x20 && b != 0x7F ? b : -1;
}

bool valid(char32_t cp) {
    return cp <= kLastCodePoint && (cp < 0xD800 || cp > 0xDFFF);
}

bool mark(char32_t cp) {
    const utf8proc_category_t c = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
    return c == UTF8PROC_CATEGORY_MN || c == UTF8PROC_CATEGORY_MC ||
           c == UTF8PROC_CATEGORY_ME;
}

// The code point a letter and a mark make together, or 0 when they make none.
char32_t composed(char32_t letter, char32_t with) {
    utf8proc_int32_t pair[2] = {static_cast<utf8proc_int32_t>(letter),
                                static_cast<utf8proc_int32_t>(with)};
    const utf8proc_ssize_t n = utf8proc_normalize_utf32(
        pair, 2, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE));
    return n == 1 ? static_cast<char32_t>(pair[0]) : 0;
}

// The canonical or the compatibility decomposition of a character, appended;
// false when it has none.
bool decompose(char32_t cp, bool compatibility, std::vector<char32_t>* out) {
    std::array<utf8proc_int32_t, 32> buf{};
    const int options = UTF8PROC_DECOMPOSE | (compatibility ? UTF8PROC_COMPAT : 0);
    const utf8proc_ssize_t n = utf8proc_decompose_char(
        static_cast<utf8proc_int32_t>(cp), buf.data(), static_cast<utf8proc_ssize_t>(buf.size()),
        static_cast<utf8proc_option_t>(options), nullptr);
    if (n <= 0 || n > static_cast<utf8proc_ssize_t>(buf.size()) ||
        (n == 1 && static_cast<char32_t>(buf[0]) == cp))
        return false;
    out->insert(out->end(), buf.begin(), buf.begin() + n);
    return true;
}

bool single_letters(char32_t cp, std::string* out);

// A letter and the marks written after it: the letter with as many of its
// marks as the code page has it with (u with diaeresis and acute is ü), the
// other marks stripped.
bool cluster_letters(const char32_t* cps, std::size_t n, std::string* out) {
    std::vector<char32_t> parts;
    for (std::size_t i = 0; i < n; ++i)
        if (!decompose(cps[i], false, &parts))
            parts.push_back(cps[i]);
    if (parts.empty() || mark(parts[0]))
        return false; // a mark with no letter to stand on
    char32_t letter = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const char32_t with = composed(letter, parts[i]);
        if (with != 0 && printable_byte(with) >= 0)
            letter = with;
    }
    return single_letters(letter, out);
}

// A text of letters and marks, cluster by cluster.
bool text_letters(const std::vector<char32_t>& cps, std::string* out, std::size_t* bad) {
    for (std::size_t i = 0; i < cps.size();) {
        std::size_t j = i + 1;
        while (j < cps.size() && mark(cps[j]))
            ++j;
        if (!cluster_letters(cps.data() + i, j - i, out)) {
            *bad = i;
            return false;
        }
        i = j;
    }
    return true;
}

bool single_letters(char32_t cp, std::string* out) {
    if (!valid(cp) || mark(cp))
        return false;
    if (const int b = printable_byte(cp); b >= 0) {
        *out += static_cast<char>(b);
        return true;
    }
    for (const Reading& r : kReadings)
        if (r.cp == cp) {
            *out += r.letters;
            return true;
        }
    // The letters of its decomposition, compatibility forms too (ﬁ is f
    // and i, a fullwidth Ａ is A).
    std::vector<char32_t> parts;
    std::size_t bad = 0;
    std::string letters;
    if (!decompose(cp, true, &parts) || !text_letters(parts, &letters, &bad) || letters.empty())
        return false;
    *out += letters;
    return true;
}

} // namespace

bool is_combining_mark(char32_t cp) {
    return valid(cp) && mark(cp);
}

bool cp437_closest(char32_t cp, std::string* letters) {
    std::string out;
    if (!single_letters(cp, &out))
        return false;
    *letters = out;
    return true;
}

bool cp437_closest_text(std::string_view utf8, std::string* cp437, std::size_t* bad_at) {
    // The text's characters with the byte offset each starts at.
    std::vector<char32_t> cps;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < utf8.size();) {
        utf8proc_int32_t cp = -1;
        const utf8proc_ssize_t n =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data() + i),
                             static_cast<utf8proc_ssize_t>(utf8.size() - i), &cp);
        if (n <= 0 || cp < 0) {
            if (bad_at)
                *bad_at = i;
            return false;
        }
        cps.push_back(static_cast<char32_t>(cp));
        at.push_back(i);
        i += static_cast<std::size_t>(n);
    }
    std::string out;
    std::size_t bad = 0;
    if (!text_letters(cps, &out, &bad)) {
        if (bad_at)
            *bad_at = at[bad];
        return false;
    }
    *cp437 = out;
    return true;
}

} // namespace ui
