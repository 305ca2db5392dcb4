// The weekly pages' text with {fmt}: the names of the league's records and
// the printer's codes as format arguments, and a page put together in memory.
//
// A page is a std::string that the format calls append to and that is
// written to the job with one fwrite. It is not printed with fmt::print:
// that throws when the stream refuses a write, and a job that cannot be
// written is the print job's to tell (PrintJob::close), not a crash.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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
    std::string_view text;
    explicit RecordText(std::string_view t) : text(t) {}
    // A text field of a record: it ends at its first NUL or at the end of
    // the field.
    template <std::size_t N>
    explicit RecordText(const char (&field)[N]) : text(field, strnlen(field, N)) {}
};

// A printer code as a format argument: its bytes, as they are.
struct Code {
    const PrinterCode& code;
};
inline Code code(const PrinterCode& c) {
    return Code{c};
}

using Page = std::string;

template <class... Args>
void put(Page& page, fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(page), format, std::forward<Args>(args)...);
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
        const std::string_view text = t.text.substr(0, precision);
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
        const std::size_t size = text.size();
        const std::size_t pad = w > 0 && static_cast<std::size_t>(w) > size
                                    ? static_cast<std::size_t>(w) - size
                                    : 0;
        auto out = ctx.out();
        if (right)
            out = std::fill_n(out, pad, fill);
        out = std::copy(text.begin(), text.end(), out);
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
