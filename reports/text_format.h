// How the reports put their text together: with {fmt}, one format call per
// line (or per column of a line) into the page being made, a listing's
// fmt::memory_buffer or a report's std::string:
//     fmt::format_to(fmt::appender(*page), "{:<5}{}{:4}\n", tour, name, id);
//     fmt::format_to(std::back_inserter(*text), "{:02}-{:05}\n", week, stamp);
// The page goes to the print job's stream whole.
//
// fmt's own specs do for numbers what printf's do ("{:4}" is "%4d", "{:03}"
// is "%03d", negative numbers too) and for the ASCII texts the reports make
// ("{:>10.10}" of a money text is "%10.10s"). Three kinds of argument have
// types of their own here:
//   - Cells and NameCells: the names of the records are CP437 bytes, which
//     fmt would count as UTF-8 code points in a width or a precision (an
//     accented letter is one byte at 0x80 and above). A name field is cut
//     and filled out byte by byte, as "%-22.22s" does, never by "{:22.22}".
//   - Digits: printf's "%2.2d", at least so many digits with the sign before
//     them (-5 gives "-05"), which no fmt spec spells.
//   - Money: dollars with a comma between groups of three digits, a text
//     that takes fmt's width and precision ("{:>10.10}").
// A PrinterCode prints as its bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "reports/printer_profile.h"

namespace reports {

// A record's text field up to its first NUL, and never past its size (a
// field filled to its end has no NUL).
inline std::string_view field_text(const char* field, std::size_t size) {
    return std::string_view(field, strnlen(field, size));
}

// text cut to width bytes and filled out to them with fill, left-justified:
// printf's "%-W.Ws" of CP437 bytes.
struct Cells {
    std::string_view text;
    std::size_t width;
    char fill = ' ';
};

// "Last, First" cut to width bytes and filled out to them with fill.
struct NameCells {
    std::string_view last;
    std::string_view first;
    std::size_t width;
    char fill = ' ';
};

// value with at least `digits` digits, zero-filled, the sign before them:
// printf's "%.Nd" (and "%N.Nd", which never pads further).
struct Digits {
    int value;
    int digits;
};

// Dollars as format_money gives them: "1,234,567", "-1,234".
struct Money {
    std::int32_t amount;
};

// The text of amount as Money prints it, written into text (16 bytes hold
// the longest, "-2,147,483,648"); returns it.
std::string_view money_text(std::int32_t amount, char (&text)[16]);

// Cells, NameCells, Digits and a PrinterCode take no spec of their own:
// "{}" (anything else does not compile).
struct PlainSpec {
    constexpr auto parse(fmt::format_parse_context& ctx) -> decltype(ctx.begin()) {
        const auto it = ctx.begin();
        if (it != ctx.end() && *it != '}')
            throw fmt::format_error("this argument takes no format spec");
        return it;
    }
};

// Up to *room bytes of text, taken off *room; returns the place after them.
template <class Out> Out put_cut(Out out, std::string_view text, std::size_t* room) {
    const std::size_t n = std::min(text.size(), *room);
    *room -= n;
    return std::copy_n(text.data(), n, out);
}

} // namespace reports

template <> struct fmt::formatter<reports::Cells> : reports::PlainSpec {
    auto format(const reports::Cells& c, format_context& ctx) const -> decltype(ctx.out()) {
        std::size_t room = c.width;
        auto out = reports::put_cut(ctx.out(), c.text, &room);
        return std::fill_n(out, room, c.fill);
    }
};

template <> struct fmt::formatter<reports::NameCells> : reports::PlainSpec {
    auto format(const reports::NameCells& n, format_context& ctx) const -> decltype(ctx.out()) {
        std::size_t room = n.width;
        auto out = reports::put_cut(ctx.out(), n.last, &room);
        out = reports::put_cut(out, ", ", &room);
        out = reports::put_cut(out, n.first, &room);
        return std::fill_n(out, room, n.fill);
    }
};

template <> struct fmt::formatter<reports::Digits> : reports::PlainSpec {
    auto format(const reports::Digits& d, format_context& ctx) const -> decltype(ctx.out()) {
        // fmt's zero fill counts the sign in the width.
        return fmt::format_to(ctx.out(), "{:0{}}", d.value, d.digits + (d.value < 0 ? 1 : 0));
    }
};

template <> struct fmt::formatter<reports::Money> : fmt::formatter<fmt::string_view> {
    auto format(const reports::Money& m, format_context& ctx) const -> decltype(ctx.out()) {
        char text[16];
        const std::string_view s = reports::money_text(m.amount, text);
        return fmt::formatter<fmt::string_view>::format(fmt::string_view(s.data(), s.size()), ctx);
    }
};

template <> struct fmt::formatter<PrinterCode> : reports::PlainSpec {
    auto format(const PrinterCode& c, format_context& ctx) const -> decltype(ctx.out()) {
        return std::copy_n(reinterpret_cast<const char*>(c.bytes), c.length, ctx.out());
    }
};
