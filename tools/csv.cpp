// The CSV reader and writer of fairquill-data.
//
// The reader runs over the text once. An unquoted field is scanned a byte
// at a time against a table of the bytes that end it (one table for each
// separator); a quoted one jumps from quote to quote (memchr), moving its
// characters back over the quotes it drops.
#include "tools/csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace csv {
namespace {

// The bytes that end an unquoted field, or may not be in one: between
// commas a quote too, between tabs not.
template <char Sep> constexpr auto kSpecial = [] {
    std::array<bool, 256> t{};
    t[static_cast<unsigned char>(Sep)] = t['\n'] = t['\r'] = true;
    t['"'] = Sep == ',';
    return t;
}();

template <char Sep> bool parse_with(File* f, int* line, std::string* error) {
    char* const text = f->text.data();
    const std::size_t n = f->text.size();
    if (n > UINT32_MAX) { // the spans hold 32-bit places
        *line = 1;
        *error = "the file is larger than 4 GiB";
        return false;
    }
    std::vector<Span>& fields = f->fields;
    const auto span = [](std::size_t at, std::size_t size) {
        return Span{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(size)};
    };
    const auto& special = kSpecial<Sep>;
    std::size_t i = 0;
    int cur_line = 1;
    f->rows.reserve(static_cast<std::size_t>(std::count(text, text + n, '\n')) + 1);
    while (i < n) {
        Row row;
        row.line = cur_line;
        row.first = static_cast<std::uint32_t>(fields.size());
        bool any = false;
        for (;;) {
            const std::size_t begin = i;
            if (i < n && text[i] == '"') {
                const int start_line = cur_line;
                std::size_t out = begin; // the field's characters go where its quote was
                ++i;
                bool closed = false;
                while (i < n) {
                    const void* q = std::memchr(text + i, '"', n - i);
                    const std::size_t stop = q ? static_cast<std::size_t>(static_cast<const char*>(q) - text) : n;
                    cur_line += static_cast<int>(std::count(text + i, text + stop, '\n'));
                    std::memmove(text + out, text + i, stop - i);
                    out += stop - i;
                    i = stop;
                    if (i >= n) break;
                    if (i + 1 < n && text[i + 1] == '"') {
                        text[out++] = '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (!closed) {
                    *line = start_line;
                    *error = "a quoted field is never closed";
                    return false;
                }
                if (i < n && text[i] != Sep && text[i] != '\n' && text[i] != '\r') {
                    *line = cur_line;
                    *error = "text after the closing quote of a field";
                    return false;
                }
                any = true;
                fields.push_back(span(begin, out - begin));
            } else {
                while (i < n && !special[static_cast<unsigned char>(text[i])]) ++i;
                if (i < n && text[i] == '"') {
                    *line = cur_line;
                    *error = "a quote inside an unquoted field";
                    return false;
                }
                if (i > begin) any = true;
                fields.push_back(span(begin, i - begin));
            }
            if (i >= n) break;
            if (text[i] == Sep) {
                ++i;
                any = true;
                continue;
            }
            // Line end: LF or CR LF (a lone CR counts as one too).
            if (text[i] == '\r') ++i;
            if (i < n && text[i] == '\n') ++i;
            ++cur_line;
            break;
        }
        row.count = static_cast<std::uint32_t>(fields.size() - row.first);
        if (!any) {
            fields.resize(row.first);
            continue;
        }
        // The header: every row should be as wide, so room is made for the
        // fields of all the rows at once. But a header may promise more than
        // the text holds (thousands of columns over lines that are empty):
        // no row can hold more fields than the text has bytes left.
        if (f->rows.empty())
            fields.reserve(std::min(static_cast<std::size_t>(row.count) * f->rows.capacity(), n + 1));
        f->rows.push_back(row);
    }
    return true;
}

constexpr std::string_view kFormulaStarts = "=+-@\t\r";

} // namespace

bool parse(File* f, int* line, std::string* error, Separator sep) {
    return sep == Separator::kTab ? parse_with<'\t'>(f, line, error) : parse_with<','>(f, line, error);
}

Separator separator_of(std::string_view text) {
    const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
    return first.find('\t') != std::string_view::npos ? Separator::kTab : Separator::kComma;
}

bool looks_like_formula(std::string_view s) {
    const std::size_t at = s.find_first_not_of('\'');
    return at != std::string_view::npos && kFormulaStarts.find(s[at]) != std::string_view::npos;
}

std::string_view unmark_formula(std::string_view s) {
    if (!s.empty() && s[0] == '\'' && looks_like_formula(s)) s.remove_prefix(1);
    return s;
}

std::string quote(std::string_view s) {
    if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void Writer::separate() {
    if (row_started_) out_->push_back(',');
    row_started_ = true;
}

Writer& Writer::field(std::string_view s) {
    separate();
    if (s.find_first_of(",\"\r\n") == std::string_view::npos)
        out_->append(s);
    else
        out_->append(quote(s));
    return *this;
}

namespace {

std::string marked(std::string_view s) {
    std::string m;
    if (looks_like_formula(s)) m = "'";
    m.append(s);
    return m;
}

} // namespace

std::string quote_text(std::string_view s) { return quote(marked(s)); }

Writer& Writer::text(std::string_view s) {
    if (!looks_like_formula(s)) return field(s);
    return field(marked(s));
}

Writer& Writer::number(long v) {
    separate();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_->append(buf, static_cast<std::size_t>(r.ptr - buf));
    return *this;
}

void Writer::end_row() {
    out_->push_back('\n');
    row_started_ = false;
}

void Writer::row(std::span<const std::string> fields) {
    for (const std::string& f : fields) field(f);
    end_row();
}

} // namespace csv
