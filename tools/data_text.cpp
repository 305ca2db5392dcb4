// Text between the CSV files (UTF-8) and the data files (code page 437),
// through the screen's own code page table.
#include "tools/data_text.h"

#include <cstdint>
#include <cstdio>

#include "season/week.h"
#include "ui/cp437.h"

namespace data_text {
namespace {

// One UTF-8 character at s[i]: its code point and length, or length 0 when
// the bytes there are not UTF-8 (a stray continuation byte, a character cut
// short, an overlong form, a surrogate or a value beyond U+10FFFF).
struct Decoded {
    char32_t cp = 0;
    std::size_t len = 0;
};

Decoded decode(const std::string& s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return {b0, 1};
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return {};
    }
    if (i + len > s.size())
        return {};
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return {};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {};
    return {cp, len};
}

std::string hex_bytes(const std::string& s, std::size_t i, std::size_t n) {
    std::string out;
    char buf[8];
    for (std::size_t k = 0; k < n && i + k < s.size(); ++k) {
        std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(s[i + k]));
        out += buf;
    }
    return out;
}

std::string code_point_name(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// Characters a terminal does not simply draw: C0 and C1 controls, DEL, and
// the marks that turn the direction of the text or break its lines.
bool unsafe_to_show(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F || cp == 0xFEFF;
}

} // namespace

bool utf8_to_cp437(const std::string& utf8, std::string* out, TextError* err, bool* changed) {
    std::string text;
    text.reserve(utf8.size());
    bool closest = false;
    int character = 0;
    const auto refuse = [&](int at, std::string reason) {
        err->character = at;
        err->reason = std::move(reason);
        return false;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const int at = ++character;
        const Decoded d = decode(utf8, i);
        if (d.len == 0) {
            // The bad byte and the continuation bytes behind it.
            std::size_t n = 1;
            while (n < 4 && i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
                ++n;
            return refuse(at, "bytes that are not UTF-8 (" + hex_bytes(utf8, i, n) + ")");
        }
        if (d.cp < 0x20 || d.cp == 0x7F || (d.cp >= 0x80 && d.cp <= 0x9F))
            return refuse(at, "a control character (" + code_point_name(d.cp) + ")");
        // The marks written after the character belong to it.
        std::size_t end = i + d.len;
        for (;;) {
            const Decoded m = end < utf8.size() ? decode(utf8, end) : Decoded{};
            if (m.len == 0 || !ui::is_combining_mark(m.cp)) break;
            end += m.len;
            ++character;
        }
        const int byte = charset::unicode_to_cp437(d.cp);
        if (byte >= 0 && end == i + d.len) {
            if (byte < 0x20 || byte == 0x7F)
                return refuse(at, "a picture of a control code (" + code_point_name(d.cp) +
                                      "), which the printer would obey");
            text += static_cast<char>(byte);
        } else {
            std::string letters;
            if (!ui::cp437_closest_text(std::string_view(utf8).substr(i, end - i), &letters))
                return refuse(at, "a character that code page 437 has no letter for (" + code_point_name(d.cp) +
                                      ")");
            text += letters;
            closest = true;
        }
        i = end;
    }
    *out = std::move(text);
    if (changed) *changed = closest;
    return true;
}

std::FILE* utf8_stderr() {
    static std::FILE* const stream = [] {
        cookie_io_functions_t io{};
        io.write = [](void*, const char* buf, std::size_t size) -> ssize_t {
            std::string out;
            out.reserve(size);
            for (std::size_t i = 0; i < size; ++i) {
                const auto b = static_cast<unsigned char>(buf[i]);
                if (b < 0x80)
                    out.push_back(static_cast<char>(b));
                else
                    charset::append_utf8(out, charset::cp437_to_unicode(b));
            }
            if (std::fwrite(out.data(), 1, out.size(), stderr) != out.size()) return -1;
            return static_cast<ssize_t>(size);
        };
        std::FILE* f = fopencookie(nullptr, "w", io);
        if (f == nullptr) return stderr; // the bytes as they are, rather than none
        std::setvbuf(f, nullptr, _IONBF, 0);
        return f;
    }();
    return stream;
}

namespace {

// Text with every character unsafe to show as \xNN, cut after max_shown
// characters ("..." marks a cut).
std::string shown(const std::string& text, int max_shown) {
    std::string out;
    int shown = 0;
    std::size_t i = 0;
    for (; i < text.size() && shown < max_shown; ++shown) {
        const Decoded d = decode(text, i);
        if (d.len == 0) {
            out += hex_bytes(text, i, 1);
            ++i;
            continue;
        }
        if (unsafe_to_show(d.cp))
            out += hex_bytes(text, i, d.len);
        else
            out.append(text, i, d.len);
        i += d.len;
    }
    if (i < text.size())
        out += "...";
    return out;
}

} // namespace

std::string quoted(const std::string& field) {
    std::string out(1, '\'');
    out += shown(field, 40);
    out += '\'';
    return out;
}

std::string file_name(const std::string& path) { return shown(path, 200); }

void load_current_week_telling(const char* command) {
    const std::string refused = load_current_week();
    if (!refused.empty())
        std::fprintf(stderr, "%s: %s: it was not read, and the week is 00\n", command, refused.c_str());
}

} // namespace data_text
