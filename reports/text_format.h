// How the printed pages put their text together: with {fmt}, one format
// call per line (or per column of a line) into the page being made, a
// fmt::memory_buffer (Page) that goes to the print job's stream whole:
//     put(page, "{:<5}{:<22.22}{:4}\n", tour, RecordText::name(last, first), id);
//     write_page(job.stream(), page);
// The listings, the tournament results and the weekly pages all use it.
//
// fmt's own specs do for numbers what printf's do ("{:4}" is "%4d", "{:03}"
// is "%03d", negative numbers too) and for the ASCII texts the reports make
// ("{:>10.10}" of a money text is "%10.10s"). Some arguments have types of
// their own here:
//   - RecordText: the text fields of the records are code page 437 bytes,
//     which fmt would count as UTF-8 code points in a width or a precision
//     (an accented letter is one byte at 0x80 and above). A record's text is
//     cut and filled out byte by byte, as "%-22.22s" does, with the specs
//     [[fill]align][width][.precision]: "{:<22.22}", "{:.<21.21}",
//     "{:.<{}.21}".
//   - Digits: printf's "%2.2d", at least so many digits with the sign before
//     them (-5 gives "-05"), which no fmt spec spells.
//   - Money: dollars with a comma between groups of three digits, a text
//     that takes fmt's width and precision ("{:>10.10}").
//   - A PrinterCode prints as its bytes.
// Two traps of fmt the page helpers keep away: fmt::print throws when the
// stream refuses a write (a job that cannot be written is the print job's to
// tell, at its close), and a std::string grown through std::back_inserter
// is resized and zero-filled at every piece (a memory_buffer is not).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "reports/printer_profile.h"

namespace reports {

// A record's text field up to its first NUL, and never past its size (a
// field filled to its end has no NUL).
inline std::string_view field_text(const char* field, std::size_t size) {
    return std::string_view(field, strnlen(field, size));
}

// Text of a league record: code page 437, one byte a character, measured in
// bytes. It views the text, in up to three pieces printed one after the
// other ("Last", ", ", "First"): one made of a temporary string is good only
// within the format call it is an argument of.
struct RecordText {
    std::array<std::string_view, 3> parts{};

    explicit RecordText(std::string_view t) : parts{t} {}
    // A text field of a record: it ends at its first NUL or at the end of
    // the field.
    template <std::size_t N> explicit RecordText(const char (&field)[N]) : parts{of(field)} {}
    // "Last, First" of an owner or a golfer, measured as one text.
    static RecordText name(std::string_view last, std::string_view first) {
        RecordText t(last);
        t.parts[1] = ", ";
        t.parts[2] = first;
        return t;
    }
    template <std::size_t N, std::size_t M>
    static RecordText name(const char (&last)[N], const char (&first)[M]) {
        return name(of(last), of(first));
    }

    std::size_t size() const { return parts[0].size() + parts[1].size() + parts[2].size(); }

    template <std::size_t N> static std::string_view of(const char (&field)[N]) {
        return field_text(field, N);
    }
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

// Digits and a PrinterCode take no spec of their own: "{}" (anything else
// does not compile).
struct PlainSpec {
    constexpr auto parse(fmt::format_parse_context& ctx) -> decltype(ctx.begin()) {
        const auto it = ctx.begin();
        if (it != ctx.end() && *it != '}')
            throw fmt::format_error("this argument takes no format spec");
        return it;
    }
};

// A page of a report, put together in memory and written to the job whole.
using Page = fmt::memory_buffer;

// Appends to the page. A compiled format (FMT_COMPILE("...")) turns
// a format written once and used for every line into plain code, checked
// when it is compiled.
template <class Format, class... Args> void put(Page& page, const Format& format, const Args&... args) {
    fmt::format_to(fmt::appender(page), format, args...);
}

// Appends text made elsewhere.
inline void put_text(Page& page, std::string_view text) {
    page.append(text.data(), text.data() + text.size());
}

// Appends n copies of c (blanks to fill a column out).
inline void put_repeated(Page& page, std::size_t n, char c = ' ') {
    page.try_resize(page.size() + n);
    std::fill_n(page.data() + page.size() - n, n, c);
}

// Appends a printer code's bytes.
inline void put_code(Page& page, const PrinterCode& code) {
    const auto* bytes = reinterpret_cast<const char*>(code.bytes);
    page.append(bytes, bytes + code.length);
}

// Writes the page to the job and empties it.
inline void write_page(std::FILE* out, Page& page) {
    std::fwrite(page.data(), 1, page.size(), out);
    page.clear();
}

} // namespace reports

template <> struct fmt::formatter<reports::RecordText> {
    char fill = ' ';
    bool right = false;
    int width = 0;
    int width_arg = -1; // the argument that gives the width, when {} does
    std::size_t precision = std::string_view::npos;

    constexpr auto parse(format_parse_context& ctx) -> decltype(ctx.begin()) {
        auto it = ctx.begin();
        const auto end = ctx.end();
        auto is_align = [](char c) { return c == '<' || c == '>'; };
        if (it != end && it + 1 != end && is_align(it[1])) {
            fill = *it;
            right = it[1] == '>';
            it += 2;
        } else if (it != end && is_align(*it)) {
            right = *it == '>';
            ++it;
        }
        if (it != end && *it == '{') {
            if (++it == end || *it != '}')
                ctx.on_error("record text: a width argument is written {}");
            ++it;
            width_arg = ctx.next_arg_id();
            ctx.check_dynamic_spec(width_arg);
        } else {
            while (it != end && *it >= '0' && *it <= '9')
                width = width * 10 + (*it++ - '0');
        }
        if (it != end && *it == '.') {
            precision = 0;
            for (++it; it != end && *it >= '0' && *it <= '9'; ++it)
                precision = precision * 10 + static_cast<std::size_t>(*it - '0');
        }
        if (it != end && *it != '}')
            ctx.on_error("record text: [[fill]align][width][.precision] only");
        return it;
    }

    template <class FormatContext>
    auto format(const reports::RecordText& t, FormatContext& ctx) const -> decltype(ctx.out()) {
        long w = width;
        if (width_arg >= 0) {
            w = fmt::visit_format_arg(
                [](auto v) -> long {
                    if constexpr (std::is_integral_v<decltype(v)>)
                        return static_cast<long>(v);
                    else
                        return 0;
                },
                ctx.arg(width_arg));
        }
        const std::size_t size = std::min(t.size(), precision);
        const std::size_t pad = w > 0 && static_cast<std::size_t>(w) > size
                                    ? static_cast<std::size_t>(w) - size
                                    : 0;
        auto out = ctx.out();
        if (right)
            out = std::fill_n(out, pad, fill);
        std::size_t left = size;
        for (std::string_view part : t.parts) {
            part = part.substr(0, left);
            out = std::copy(part.begin(), part.end(), out);
            left -= part.size();
        }
        if (!right)
            out = std::fill_n(out, pad, fill);
        return out;
    }
};

template <> struct fmt::formatter<reports::Digits> : reports::PlainSpec {
    template <class FormatContext>
    auto format(const reports::Digits& d, FormatContext& ctx) const -> decltype(ctx.out()) {
        // fmt's zero fill counts the sign in the width.
        return fmt::format_to(ctx.out(), "{:0{}}", d.value, d.digits + (d.value < 0 ? 1 : 0));
    }
};

template <> struct fmt::formatter<reports::Money> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    auto format(const reports::Money& m, FormatContext& ctx) const -> decltype(ctx.out()) {
        char text[16];
        const std::string_view s = reports::money_text(m.amount, text);
        return fmt::formatter<fmt::string_view>::format(fmt::string_view(s.data(), s.size()), ctx);
    }
};

template <> struct fmt::formatter<PrinterCode> : reports::PlainSpec {
    template <class FormatContext>
    auto format(const PrinterCode& c, FormatContext& ctx) const -> decltype(ctx.out()) {
        return std::copy_n(reinterpret_cast<const char*>(c.bytes), c.length, ctx.out());
    }
};
