// The weekly pages' text with {fmt}: the names of the league's records and
// the printer's codes as format arguments, and a page put together in memory.
//
// A page is a fmt::memory_buffer that the format calls append to and that is
// written to the job with one fwrite. Not a std::string through
// std::back_inserter: {fmt} resizes such a string (filling it with zeros) at
// every piece it writes, which made the pages half again as slow. And not
// fmt::print: that throws when the stream refuses a write, and a job that
// cannot be written is the print job's to tell (PrintJob::close), not a
// crash.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "reports/printer_profile.h"

namespace weekly {

// Text of a league record: code page 437, one byte a character. {fmt}
// measures a string's width and precision in UTF-8 code points, which would
// pad and cut these names wrongly (the bytes 0x80 to 0xBF, accented letters
// in code page 437, are continuation bytes in UTF-8), so record text is
// measured in bytes. Its format: [[fill]align][width][.precision], align
// '<' (the default) or '>', the width a number or {} for the next argument
// (a negative width pads nothing): "{:<20}", "{:.<38}", "{:<29.26}",
// "{:.<{}.21}". It views the text: one made of a temporary string is good
// only within the format call it is an argument of.
struct RecordText {
    // The text in up to three pieces, printed one after the other.
    std::array<std::string_view, 3> parts{};

    explicit RecordText(std::string_view t) : parts{t} {}
    // A text field of a record: it ends at its first NUL or at the end of
    // the field.
    template <std::size_t N> explicit RecordText(const char (&field)[N]) : parts{of(field)} {}
    // "Last, First" of an owner or a golfer, measured as one text.
    template <std::size_t N, std::size_t M>
    static RecordText name(const char (&last)[N], const char (&first)[M]) {
        RecordText t(last);
        t.parts[1] = ", ";
        t.parts[2] = of(first);
        return t;
    }

    std::size_t size() const { return parts[0].size() + parts[1].size() + parts[2].size(); }

    template <std::size_t N> static std::string_view of(const char (&field)[N]) {
        return {field, strnlen(field, N)};
    }
};

// A printer code as a format argument: its bytes, as they are.
struct Code {
    const PrinterCode& code;
};
inline Code code(const PrinterCode& c) {
    return Code{c};
}

using Page = fmt::memory_buffer;

// Appends to the page. The format is a compiled one ("..."_cf of
// fmt::literals): the pages are written with the same few formats over and
// over, which a compiled format turns into plain code, checked when it is
// compiled, instead of reading the format anew at every call.
template <class Format, class... Args>
void put(Page& page, const Format& format, const Args&... args) {
    fmt::format_to(fmt::appender(page), format, args...);
}

// Appends text made elsewhere (the page header of the reports).
inline void put_text(Page& page, std::string_view text) {
    page.append(text.data(), text.data() + text.size());
}

// Writes the page to the job and empties it.
inline void write_page(std::FILE* out, Page& page) {
    std::fwrite(page.data(), 1, page.size(), out);
    page.clear();
}

} // namespace weekly

template <> struct fmt::formatter<weekly::RecordText> {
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
    auto format(const weekly::RecordText& t, FormatContext& ctx) const -> decltype(ctx.out()) {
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

template <> struct fmt::formatter<weekly::Code> {
    constexpr auto parse(format_parse_context& ctx) -> decltype(ctx.begin()) {
        return ctx.begin();
    }
    template <class FormatContext>
    auto format(const weekly::Code& c, FormatContext& ctx) const -> decltype(ctx.out()) {
        const auto* bytes = reinterpret_cast<const char*>(c.code.bytes);
        return std::copy(bytes, bytes + c.code.length, ctx.out());
    }
};
