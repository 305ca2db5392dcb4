// fairquill-data import KIND FILE.csv / export KIND: the league's records as
// CSV files, through the same store operations as the program.
//
// A file starts with a header row naming its columns (the record's field
// names, in any order); export writes them in a fixed order, so that what it
// writes imports back unchanged. Quoting follows RFC 4180: a field holding a
// comma, a double quote or a line end is quoted, quotes doubled inside.
//
// The files are UTF-8; the data files hold text in code page 437.
//
// Import is all or nothing: every row is checked against the data set as it
// stands and against the rows before it, and the first bad row refuses the
// whole file with its line number and the reason, before anything is written.
// The writes then run as one batch of the store, so that a kill or a full
// disk on the way leaves the data set as it was. --dry-run stops after the
// checks and says what the import would add or change.
#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <tuple>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "league/field_ranges.h"
#include "league/records.h"
#include "db/store.h"
#include "league/draft.h"
#include "season/week.h"
#include "tools/data_commands.h"
#include "tools/data_text.h"
#include "tools/data_transfer.h"

namespace {

namespace R = league::range;

constexpr const char* kParFile = "golf.par";

// ---- CSV ------------------------------------------------------------------

struct CsvRow {
    int line = 0;            // line of the file on which the row starts
    std::uint32_t first = 0; // its first field in CsvFile::fields
    std::uint32_t count = 0; // how many fields it has
};

// Where a field's characters are in the file's text.
struct CsvSpan {
    std::uint32_t at = 0, size = 0;
};

// A file's text and its rows. A quoted field is unquoted in place (it only
// gets shorter), so that every field is a span of the text.
struct CsvFile {
    std::string text;
    std::vector<CsvSpan> fields; // every row's, one row after the other
    std::vector<CsvRow> rows;
    CsvFile() = default;
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;
};

// The bytes that end an unquoted field, or may not be in one.
constexpr auto kCsvSpecial = [] {
    std::array<bool, 256> t{};
    t[','] = t['\n'] = t['\r'] = t['"'] = true;
    return t;
}();

// Splits f->text into rows. A row that is entirely empty is skipped. Returns
// false with *line and *error at a quote that is never closed or a stray
// quote inside an unquoted field.
bool parse_csv(CsvFile* f, int* line, std::string* error) {
    char* const text = f->text.data();
    const std::size_t n = f->text.size();
    if (n > UINT32_MAX) { // the spans hold 32-bit places
        *line = 1;
        *error = "the file is larger than 4 GiB";
        return false;
    }
    std::vector<CsvSpan>& fields = f->fields;
    const auto span = [](std::size_t at, std::size_t size) {
        return CsvSpan{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(size)};
    };
    std::size_t i = 0;
    int cur_line = 1;
    f->rows.reserve(static_cast<std::size_t>(std::count(text, text + n, '\n')) + 1);
    while (i < n) {
        CsvRow row;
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
                if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                    *line = cur_line;
                    *error = "text after the closing quote of a field";
                    return false;
                }
                any = true;
                fields.push_back(span(begin, out - begin));
            } else {
                while (i < n && !kCsvSpecial[static_cast<unsigned char>(text[i])]) ++i;
                if (i < n && text[i] == '"') {
                    *line = cur_line;
                    *error = "a quote inside an unquoted field";
                    return false;
                }
                if (i > begin) any = true;
                fields.push_back(span(begin, i - begin));
            }
            if (i >= n) break;
            if (text[i] == ',') {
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
        if (f->rows.empty()) // the header: every row should be as wide
            fields.reserve(static_cast<std::size_t>(row.count) * f->rows.capacity());
        f->rows.push_back(row);
    }
    return true;
}

std::string csv_quote(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void put_row(std::string* out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) *out += ',';
        *out += csv_quote(fields[i]);
    }
    *out += '\n';
}

// ---- rows with named columns ----------------------------------------------

struct Refusal {
    int line = 0;
    std::string reason;
};

class Table {
public:
    // columns: in export order; optional ones may be missing from the header.
    // The table reads the rows of f, which must outlive it.
    bool init(const CsvFile& f, const std::vector<std::string>& columns,
              const std::set<std::string>& optional, Refusal* err) {
        if (f.rows.empty()) {
            err->line = 1;
            err->reason = "the file has no header row";
            return false;
        }
        text_ = f.text.data();
        fields_ = f.fields.data();
        const CsvRow& head = f.rows[0];
        for (std::uint32_t i = 0; i < head.count; ++i) {
            const std::string name(field(head, static_cast<int>(i)));
            if (std::find(columns.begin(), columns.end(), name) == columns.end()) {
                err->line = head.line;
                err->reason = "unknown column " + data_text::quoted(name);
                return false;
            }
            if (column(name) >= 0) {
                err->line = head.line;
                err->reason = "column " + data_text::quoted(name) + " named twice";
                return false;
            }
            index_.push_back({name, static_cast<int>(i)});
        }
        for (const auto& c : columns) {
            if (column(c) < 0 && !optional.count(c)) {
                err->line = head.line;
                err->reason = "column '" + c + "' is missing";
                return false;
            }
        }
        width_ = head.count;
        rows_ = std::span<const CsvRow>(f.rows).subspan(1); // past the header
        for (const auto& r : rows_) {
            if (r.count != width_) {
                err->line = r.line;
                err->reason = "the row has " + std::to_string(r.count) +
                              " fields, the header " + std::to_string(width_);
                return false;
            }
        }
        return true;
    }
    std::span<const CsvRow> rows() const { return rows_; }
    bool has(const std::string& name) const { return column(name) >= 0; }
    // A column found once for every row of the file: its name (for the
    // reasons) and its place in the rows, -1 when an optional column is absent.
    struct Col {
        const std::string& name;
        int index;
    };
    Col col(const std::string& name) const { return {name, column(name)}; }
    // The field of a column, empty when an optional column is absent (a
    // view of "", never of no text: it may be copied from).
    std::string_view get(const CsvRow& r, const Col& c) const {
        return c.index < 0 ? std::string_view("", 0) : field(r, c.index);
    }
    std::string_view get(const CsvRow& r, const std::string& column) const { return get(r, col(column)); }

private:
    std::string_view field(const CsvRow& r, int i) const {
        const CsvSpan& f = fields_[r.first + static_cast<std::uint32_t>(i)];
        return {text_ + f.at, f.size};
    }
    // The field of a column in each row, or -1.
    int column(const std::string& name) const {
        for (const auto& [n, i] : index_)
            if (n == name) return i;
        return -1;
    }
    std::vector<std::pair<std::string, int>> index_; // a few columns: looked up in order
    std::size_t width_ = 0;
    const char* text_ = nullptr;
    const CsvSpan* fields_ = nullptr;
    std::span<const CsvRow> rows_;
};

// Field readers: each returns false with the reason filled in.
class RowReader {
public:
    RowReader(const Table& t, const CsvRow& r, Refusal* err) : t_(t), r_(r), err_(err) {}

    using Col = Table::Col;
    [[gnu::always_inline]] bool integer(const Col& c, long lo, long hi, long* out) {
        const std::string_view s = t_.get(r_, c);
        long v = 0;
        if (!parse_whole(s, &v)) [[unlikely]]
            return not_whole(c, s);
        if (v < lo || v > hi) [[unlikely]]
            return outside(c, v, lo, hi);
        *out = v;
        return true;
    }
    bool integer(const std::string& col, long lo, long hi, long* out) {
        return integer(t_.col(col), lo, hi, out);
    }
    template <class C, class T> bool integer_into(const C& col, long lo, long hi, T* out) {
        long v = 0;
        if (!integer(col, lo, hi, &v)) return false;
        *out = static_cast<T>(v);
        return true;
    }
    template <class C, class T> bool integer_into(const C& col, const league::FieldRange& r, T* out) {
        return integer_into(col, r.low, r.high, out);
    }
    bool is_empty(const Col& c) const { return t_.get(r_, c).empty(); }
    bool is_empty(const std::string& col) const { return t_.get(r_, col).empty(); }
    // UTF-8 text of at most max_chars characters into a char[N] field in
    // code page 437 (NUL-filled).
    template <std::size_t N> bool text(const Col& c, std::size_t max_chars, char (&out)[N]) {
        static_assert(N > 0);
        const std::string_view s = t_.get(r_, c);
        // Printable ASCII is the same byte in code page 437.
        if (s.size() <= max_chars && s.size() < N &&
            std::all_of(s.begin(), s.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; })) {
            std::memset(out, 0, N);
            std::memcpy(out, s.data(), s.size());
            return true;
        }
        return converted_text(c, s, max_chars, out);
    }
    template <std::size_t N> bool text(const std::string& col, std::size_t max_chars, char (&out)[N]) {
        return text(t_.col(col), max_chars, out);
    }
    // Empty, or exactly `digits` decimal digits.
    template <std::size_t N> bool digits(const std::string& col, std::size_t count, char (&out)[N]) {
        const std::string_view s = t_.get(r_, col);
        if (!s.empty() && (s.size() != count || s.find_first_not_of("0123456789") != std::string::npos))
            return fail(col + " " + quoted(s) + " is not " + std::to_string(count) + " digits");
        return text(col, count, out);
    }
    bool fail(const std::string& reason) {
        err_->line = r_.line;
        err_->reason = reason;
        return false;
    }

private:
    // The refusals, apart from the checks that every row passes.
    [[gnu::noinline, gnu::cold]] bool not_whole(const Col& c, std::string_view s) {
        return fail(c.name + " " + quoted(s) + " is not a whole number");
    }
    [[gnu::noinline, gnu::cold]] bool outside(const Col& c, long v, long lo, long hi) {
        return fail(c.name + " " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
                    std::to_string(hi));
    }
    template <std::size_t N>
    [[gnu::noinline]] bool converted_text(const Col& c, std::string_view s, std::size_t max_chars, char (&out)[N]) {
        const std::string& col = c.name;
        std::string stored;
        data_text::TextError bad;
        if (!data_text::utf8_to_cp437(std::string(s), &stored, &bad))
            return fail(col + " " + quoted(s) + ", character " +
                        std::to_string(bad.character) + ": " + bad.reason);
        if (stored.size() > max_chars || stored.size() > N - 1)
            return fail(col + " " + quoted(s) + " is longer than " +
                        std::to_string(max_chars) + " characters");
        std::memset(out, 0, N);
        std::memcpy(out, stored.data(), stored.size());
        return true;
    }
    static std::string quoted(std::string_view s) { return data_text::quoted(std::string(s)); }
    static bool parse_whole(std::string_view s, long* out) {
        std::size_t i = 0;
        bool neg = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
        if (i >= s.size() || s.size() - i > 12) return false;
        long v = 0;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i] - '0');
        }
        *out = neg ? -v : v;
        return true;
    }
    const Table& t_;
    const CsvRow& r_;
    Refusal* err_;
};

std::string str(long v) { return std::to_string(v); }
// Bytes 0x20 to 0x7E stand for the same characters in code page 437 and in
// UTF-8 (below and at 0x7F the code page draws pictures).
bool printable_ascii(const char* s, std::size_t n) {
    return std::all_of(s, s + n, [](char c) { return c >= 0x20 && c < 0x7F; });
}
// A stored text field (code page 437) as the CSV's UTF-8.
template <std::size_t N> std::string text_of(const char (&s)[N]) {
    const std::size_t n = strnlen(s, N);
    if (printable_ascii(s, n)) return std::string(s, n);
    return data_text::cp437_to_utf8(std::string(s, n));
}

// ---- the store ------------------------------------------------------------

class OpenStore {
public:
    OpenStore() { rc_ = store_open(kParFile); }
    ~OpenStore() {
        if (rc_ == 0) store_close();
    }
    OpenStore(const OpenStore&) = delete;
    OpenStore& operator=(const OpenStore&) = delete;
    bool ok(const char* what) const {
        if (rc_ == 0) return true;
        std::fprintf(stderr, "%s: cannot open the data set through %s: isam_err=%d isam_fil=%d (%s)\n",
                     what, kParFile, isam_err, isam_fil, store_error_text(isam_err));
        return false;
    }
    // Closes now and tells whether that worked.
    bool close() {
        if (rc_ != 0) return true;
        rc_ = -1;
        return store_close() == 0;
    }

private:
    int rc_ = -1;
};

// A read that failed for another reason than the end of the key: the walk
// stopped short, so what it gave must not be trusted.
int g_read_error = 0;
int g_read_fil = 0;

// Every record of a data file in the order of a key.
template <class R> std::vector<R> read_all(int key) {
    std::vector<R> out;
    R r;
    int rc = league::first_record(key, &r);
    for (; rc == 0; rc = league::next_record(key, &r)) out.push_back(r);
    if (rc != kStoreNoRecord && g_read_error == 0) {
        g_read_error = isam_err;
        g_read_fil = isam_fil;
    }
    return out;
}

bool read_failed(const char* what) {
    if (g_read_error == 0) return false;
    std::fprintf(stderr, "%s: reading the data set failed: isam_err=%d isam_fil=%d (%s)\n", what,
                 g_read_error, g_read_fil, store_error_text(g_read_error));
    return true;
}

template <class R> int find_by_id(int key, std::int32_t id, R* r) {
    if (key == league::kKeyGolferId) {
        auto kv = league::golfer_key_id(static_cast<std::int16_t>(id));
        store_key_value(key, kv.data());
        return league::find_equal(key, kv.data(), r);
    }
    auto kv = key == league::kKeyOwnerId ? league::owner_key_id(id) : league::league_key_id(id);
    store_key_value(key, kv.data());
    return league::find_equal(key, kv.data(), r);
}

int days_in_month(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// ---- the kinds ------------------------------------------------------------

// What an import will do: the writes, and one line for each record it adds
// or changes (what --dry-run prints instead of writing).
struct Plan {
    std::function<int()> write;
    bool describe = false; // say what the import would do (--dry-run)
    std::string said;      // "would ...", one line each
    void say(std::string_view line) {
        said.append("would ");
        said.append(line);
        said.push_back('\n');
    }
};

struct Kind {
    std::vector<std::string> columns; // the columns an import takes
    std::set<std::string> optional;
    // Checks every row; on success leaves the plan that writes them.
    std::function<bool(const Table&, Refusal*, Plan*)> prepare;
    std::function<void(std::string*)> export_rows;
};

// ", name before -> after" when a value changes.
void append_number(std::string* s, long v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s->append(buf, static_cast<std::size_t>(r.ptr - buf));
}
void diff(std::string* s, const std::string& name, long before, long after) {
    if (before == after) return;
    s->append(s->empty() ? " " : ", ");
    s->append(name);
    s->push_back(' ');
    append_number(s, before);
    s->append(" -> ");
    append_number(s, after);
}

// Reports a failed store write during an import.
// Reports a failed store write during an import; the import's batch is
// then rolled back.
int write_failed(const char* op, int done) {
    std::fprintf(stderr, "import: %s failed (isam_err=%d isam_fil=%d: %s) at record %d of the import\n",
                 op, isam_err, isam_fil, store_error_text(isam_err), done + 1);
    return 1;
}

// -- tournaments

std::string date_of(int y, int m, int d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", y, m, d);
    return buf;
}

const std::vector<std::string> kTournamentColumns = {
    "tour", "start_year", "start_month", "start_day", "end_year", "end_month", "end_day", "rounds",
    "par1", "par2", "par3", "par4", "par5", "tournament_type", "name", "location"};

bool read_date(RowReader& rd, const char* prefix, std::int16_t* y, std::int16_t* m, std::int16_t* d) {
    const std::string p = prefix;
    if (!rd.integer_into(p + "_year", R::kYear, y) || !rd.integer_into(p + "_month", R::kMonth, m))
        return false;
    return rd.integer_into(p + "_day", R::kDay.low,
                           std::min<long>(R::kDay.high, days_in_month(1900 + *y, *m)), d);
}

bool prepare_tournaments(const Table& t, Refusal* err, Plan* plan) {
    std::vector<league::TournamentRecord> recs;
    recs.reserve(t.rows().size());
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        league::TournamentRecord r;
        if (!rd.integer_into("tour", R::kTour, &r.tour)) return false;
        if (!read_date(rd, "start", &r.start_year, &r.start_month, &r.start_day)) return false;
        if (!read_date(rd, "end", &r.end_year, &r.end_month, &r.end_day)) return false;
        if (std::tie(r.start_year, r.start_month, r.start_day) >
            std::tie(r.end_year, r.end_month, r.end_day))
            return rd.fail("the start date is after the end date");
        if (!rd.integer_into("rounds", R::kRounds, &r.rounds)) return false;
        for (int i = 0; i < 5; ++i) {
            const std::string col = "par" + std::to_string(i + 1);
            if (i < r.rounds) {
                if (!rd.integer_into(col, R::kPar, &r.par[i])) return false;
            } else if (!rd.integer_into(col, 0, 0, &r.par[i])) {
                return rd.fail(col + " must be 0 beyond the tournament's " + str(r.rounds) +
                               " rounds");
            }
        }
        if (!rd.integer_into("tournament_type", R::kTournamentType, &r.tournament_type))
            return false;
        if (!rd.text("name", 31, r.name) || !rd.text("location", 31, r.location))
            return false;
        recs.push_back(r);
        if (plan->describe) plan->say("add tournament of tour " + str(r.tour) + " ending " +
                              date_of(r.end_year, r.end_month, r.end_day) + ": " + text_of(r.name));
    }
    plan->write = [recs = std::move(recs)] {
        int done = 0;
        for (const auto& r : recs) {
            if (league::add_record(league::kTournamentFile, r) != 0) return write_failed("ADDREC", done);
            ++done;
        }
        return 0;
    };
    return true;
}

void export_tournaments(std::string* out) {
    put_row(out, kTournamentColumns);
    for (const auto& r : read_all<league::TournamentRecord>(league::kKeyTourDate)) {
        put_row(out, {str(r.tour), str(r.start_year), str(r.start_month), str(r.start_day),
                      str(r.end_year), str(r.end_month), str(r.end_day), str(r.rounds),
                      str(r.par[0]), str(r.par[1]), str(r.par[2]), str(r.par[3]), str(r.par[4]),
                      str(r.tournament_type), text_of(r.name), text_of(r.location)});
    }
}

// -- golfers

const std::vector<std::string> kGolferColumns = {
    "golfer_id", "tour", "last_name", "first_name", "age", "prev_events_entered",
    "prev_events_finished", "prev_first_places", "prev_second_places", "prev_third_places",
    "prev_money_won", "lifetime_money"};

constexpr long kMaxGolferId = R::kGolferId.high;

bool prepare_golfers(const Table& t, Refusal* err, Plan* plan) {
    // The IDs in use, by ID (they run from 1 to kMaxGolferId), and the highest.
    std::vector<char> in_use(kMaxGolferId + 1, 0);
    int highest = 0;
    auto use = [&](int id) {
        if (id >= 0 && id <= kMaxGolferId) in_use[static_cast<std::size_t>(id)] = 1;
        highest = std::max(highest, id);
    };
    auto used = [&](int id) { return id >= 0 && id <= kMaxGolferId && in_use[static_cast<std::size_t>(id)] != 0; };
    for (const auto& g : read_all<league::GolferRecord>(league::kKeyGolferId)) use(g.golfer_id);
    // What a row gives a new golfer; the rest of its record (the season's
    // rounds, places and money) starts as zeros. Kept small: a full record
    // per row would be 13 MB of memory to fill for a file of 9,999 golfers.
    struct Row {
        std::int16_t golfer_id = 0, tour = 0, age = 0, entered = 0, finished = 0, firsts = 0,
                     seconds = 0, thirds = 0;
        std::int32_t prev_money = 0, lifetime = 0;
        char last_name[16] = {}, first_name[16] = {};
    };
    std::vector<Row> rows;
    rows.reserve(t.rows().size());
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        Row r;
        if (rd.is_empty("golfer_id")) {
            const int next = highest + 1;
            if (next > kMaxGolferId) return rd.fail("no golfer ID is left for a new golfer");
            r.golfer_id = static_cast<std::int16_t>(next);
        } else {
            if (!rd.integer_into("golfer_id", R::kGolferId, &r.golfer_id)) return false;
            if (used(r.golfer_id))
                return rd.fail("golfer_id " + str(r.golfer_id) + " is already in use");
        }
        if (!rd.integer_into("tour", R::kTour, &r.tour)) return false;
        if (!rd.text("last_name", 15, r.last_name) || !rd.text("first_name", 15, r.first_name))
            return false;
        if (!rd.integer_into("age", R::kAge, &r.age) ||
            !rd.integer_into("prev_events_entered", R::kEvents, &r.entered) ||
            !rd.integer_into("prev_events_finished", R::kEvents, &r.finished) ||
            !rd.integer_into("prev_first_places", R::kPlaces, &r.firsts) ||
            !rd.integer_into("prev_second_places", R::kPlaces, &r.seconds) ||
            !rd.integer_into("prev_third_places", R::kPlaces, &r.thirds) ||
            !rd.integer_into("prev_money_won", R::kMoney, &r.prev_money) ||
            !rd.integer_into("lifetime_money", R::kMoney, &r.lifetime))
            return false;
        use(r.golfer_id);
        rows.push_back(r);
        if (plan->describe) plan->say("add golfer " + str(r.golfer_id) + " of tour " + str(r.tour) + ": " +
                              text_of(r.last_name) + ", " + text_of(r.first_name));
    }
    plan->write = [rows = std::move(rows)] {
        int done = 0;
        league::GolferRecord g; // every per-week entry and reserved field zero
        for (const Row& r : rows) {
            g.golfer_id = r.golfer_id;
            g.tour = r.tour;
            std::memcpy(g.last_name, r.last_name, sizeof g.last_name);
            std::memcpy(g.first_name, r.first_name, sizeof g.first_name);
            g.age = r.age;
            g.prev_events_entered = r.entered;
            g.prev_events_finished = r.finished;
            g.prev_first_places = r.firsts;
            g.prev_second_places = r.seconds;
            g.prev_third_places = r.thirds;
            g.prev_money_won = r.prev_money;
            g.lifetime_money = r.lifetime;
            if (league::add_record(league::kGolferFile, g) != 0) return write_failed("ADDREC", done);
            ++done;
        }
        return 0;
    };
    return true;
}

void export_golfers(std::string* out) {
    put_row(out, kGolferColumns);
    for (const auto& r : read_all<league::GolferRecord>(league::kKeyGolferId)) {
        put_row(out, {str(r.golfer_id), str(r.tour), text_of(r.last_name), text_of(r.first_name),
                      str(r.age), str(r.prev_events_entered), str(r.prev_events_finished),
                      str(r.prev_first_places), str(r.prev_second_places),
                      str(r.prev_third_places), str(r.prev_money_won), str(r.lifetime_money)});
    }
}

// -- league

const std::vector<std::string> kLeagueColumns = {
    "league_id", "league_name", "golfers_per_team", "pga_golfers", "lpga_golfers",
    "senior_golfers", "standard_draft", "top_three_finishers", "top_ten_finishers",
    "weekly_money_won", "weekly_scoring_avg", "major_tour_double_pts", "bonus_points",
    "penalty_points_if_cut", "penalty_pts_on_trades"};

bool prepare_league(const Table& t, Refusal* err, Plan* plan) {
    std::set<int> ids;
    for (const auto& l : read_all<league::LeagueRecord>(league::kKeyLeagueId)) ids.insert(l.league_id);
    std::vector<league::LeagueRecord> recs;
    recs.reserve(t.rows().size());
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        league::LeagueRecord r; // no teams, no commissioner, reserved bytes zero
        std::memcpy(r.zip_code, "00000", 6);
        if (!rd.integer_into("league_id", R::kLeagueId, &r.league_id)) return false;
        if (ids.count(r.league_id))
            return rd.fail("league_id " + str(r.league_id) + " is already in use");
        if (!rd.text("league_name", 15, r.league_name)) return false;
        if (!rd.integer_into("golfers_per_team", R::kGolfersPerTeam, &r.golfers_per_team) ||
            !rd.integer_into("pga_golfers", R::kTourGolfers, &r.pga_golfers) ||
            !rd.integer_into("lpga_golfers", R::kTourGolfers, &r.lpga_golfers) ||
            !rd.integer_into("senior_golfers", R::kTourGolfers, &r.senior_golfers))
            return false;
        if (r.pga_golfers + r.lpga_golfers + r.senior_golfers != r.golfers_per_team)
            return rd.fail("pga_golfers + lpga_golfers + senior_golfers is " +
                           str(r.pga_golfers + r.lpga_golfers + r.senior_golfers) +
                           ", not golfers_per_team " + str(r.golfers_per_team));
        std::int16_t* flags[] = {&r.standard_draft,      &r.top_three_finishers,
                                 &r.top_ten_finishers,   &r.weekly_money_won,
                                 &r.weekly_scoring_avg,  &r.major_tour_double_pts,
                                 &r.bonus_points,        &r.penalty_points_if_cut,
                                 &r.penalty_pts_on_trades};
        for (int i = 0; i < 9; ++i)
            if (!rd.integer_into(kLeagueColumns[6 + i], R::kFlag, flags[i])) return false;
        ids.insert(r.league_id);
        recs.push_back(r);
        if (plan->describe) plan->say("add league " + str(r.league_id) + ": " + text_of(r.league_name));
    }
    plan->write = [recs = std::move(recs)] {
        int done = 0;
        for (const auto& r : recs) {
            if (league::add_record(league::kLeagueFile, r) != 0) return write_failed("ADDREC", done);
            ++done;
        }
        return 0;
    };
    return true;
}

void export_league(std::string* out) {
    put_row(out, kLeagueColumns);
    for (const auto& r : read_all<league::LeagueRecord>(league::kKeyLeagueId)) {
        put_row(out, {str(r.league_id), text_of(r.league_name), str(r.golfers_per_team),
                      str(r.pga_golfers), str(r.lpga_golfers), str(r.senior_golfers),
                      str(r.standard_draft), str(r.top_three_finishers), str(r.top_ten_finishers),
                      str(r.weekly_money_won), str(r.weekly_scoring_avg),
                      str(r.major_tour_double_pts), str(r.bonus_points),
                      str(r.penalty_points_if_cut), str(r.penalty_pts_on_trades)});
    }
}

// -- owners

const std::vector<std::string> kOwnerColumns = {"owner_id", "last_name", "first_name", "phone",
                                                "street",   "city",      "state",      "zip",
                                                "league_id", "owner_kind"};

constexpr long kMaxOwnerId = R::kOwnerId.high;

bool prepare_owners(const Table& t, Refusal* err, Plan* plan) {
    std::set<int> ids;
    for (const auto& o : read_all<league::OwnerRecord>(league::kKeyOwnerId)) ids.insert(o.owner_id);
    std::map<int, league::LeagueRecord> leagues;
    for (const auto& l : read_all<league::LeagueRecord>(league::kKeyLeagueId)) leagues[l.league_id] = l;
    const std::map<int, league::LeagueRecord> stored_leagues = leagues;
    std::set<int> changed_leagues;
    std::vector<league::OwnerRecord> recs;
    recs.reserve(t.rows().size());
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        league::OwnerRecord r; // season figures, points and every roster entry zero
        if (rd.is_empty("owner_id")) {
            const int next = ids.empty() ? 1 : *ids.rbegin() + 1;
            if (next > kMaxOwnerId) return rd.fail("no team ID is left for a new team");
            r.owner_id = next;
        } else {
            if (!rd.integer_into("owner_id", R::kOwnerId, &r.owner_id)) return false;
            if (ids.count(r.owner_id))
                return rd.fail("owner_id " + str(r.owner_id) + " is already in use");
        }
        if (!rd.text("last_name", 15, r.last_name) || !rd.text("first_name", 15, r.first_name) ||
            !rd.digits("phone", 10, r.phone) || !rd.text("street", 24, r.street) ||
            !rd.text("city", 18, r.city) || !rd.text("state", 2, r.state) ||
            !rd.digits("zip", 5, r.zip))
            return false;
        if (!rd.integer_into("league_id", 0, R::kLeagueId.high, &r.league_id) ||
            !rd.integer_into("owner_kind", 1, 3, &r.owner_kind))
            return false;
        if (r.league_id == 0) {
            if (r.owner_kind != 1) return rd.fail("owner_kind " + str(r.owner_kind) + " needs a league");
        } else {
            const auto it = leagues.find(r.league_id);
            if (it == leagues.end()) return rd.fail("league_id " + str(r.league_id) + " is not on file");
            league::LeagueRecord& l = it->second;
            // The team takes the first free place of its league, as the team
            // owner screen's Add does.
            bool listed = false;
            for (const auto id : l.owner_ids) listed = listed || id == r.owner_id;
            if (!listed) {
                auto* free = std::find(std::begin(l.owner_ids), std::end(l.owner_ids), 0);
                if (free == std::end(l.owner_ids))
                    return rd.fail("league " + str(r.league_id) + " is full (" +
                                   str(league::kMaxTeams) + " teams)");
                *free = r.owner_id;
            }
            l.teams_in_league = static_cast<std::int16_t>(
                std::count_if(std::begin(l.owner_ids), std::end(l.owner_ids),
                              [](std::int32_t id) { return id != 0; }));
            if (r.owner_kind == 2) {
                if (l.commissioner_id != 0)
                    return rd.fail("league " + str(r.league_id) + " already has commissioner " +
                                   str(l.commissioner_id));
                // The commissioner's zip stands for the league's.
                l.commissioner_id = r.owner_id;
                std::memset(l.zip_code, 0, sizeof l.zip_code);
                std::memcpy(l.zip_code, r.zip, sizeof l.zip_code);
            }
            changed_leagues.insert(r.league_id);
        }
        ids.insert(r.owner_id);
        recs.push_back(r);
        if (plan->describe) plan->say("add team " + str(r.owner_id) + ": " + text_of(r.last_name) + ", " +
                              text_of(r.first_name) + ", league " + str(r.league_id));
    }
    std::vector<league::LeagueRecord> league_updates;
    for (const int id : changed_leagues) {
        league_updates.push_back(leagues[id]);
        const league::LeagueRecord& before = stored_leagues.at(id);
        const league::LeagueRecord& after = leagues[id];
        std::string d;
        diff(&d, "teams_in_league", before.teams_in_league, after.teams_in_league);
        diff(&d, "commissioner_id", before.commissioner_id, after.commissioner_id);
        if (std::memcmp(before.zip_code, after.zip_code, sizeof before.zip_code) != 0)
            d += (d.empty() ? " " : ", ") + std::string("zip_code ") + text_of(before.zip_code) +
                 " -> " + text_of(after.zip_code);
        plan->say("change league " + str(id) + ":" + d);
    }
    plan->write = [recs = std::move(recs), league_updates = std::move(league_updates)] {
        int done = 0;
        for (const auto& r : recs) {
            if (league::add_record(league::kOwnerFile, r) != 0) return write_failed("ADDREC", done);
            ++done;
        }
        for (const auto& l : league_updates) {
            league::LeagueRecord stored;
            if (find_by_id(league::kKeyLeagueId, l.league_id, &stored) != 0)
                return write_failed("reading the league", done);
            if (league::rewrite_record(league::kLeagueFile, l) != 0) return write_failed("RWTREC", done);
            ++done;
        }
        return 0;
    };
    return true;
}

void export_owners(std::string* out) {
    put_row(out, kOwnerColumns);
    for (const auto& r : read_all<league::OwnerRecord>(league::kKeyOwnerId)) {
        put_row(out, {str(r.owner_id), text_of(r.last_name), text_of(r.first_name),
                      text_of(r.phone), text_of(r.street), text_of(r.city), text_of(r.state),
                      text_of(r.zip), str(r.league_id), str(r.owner_kind)});
    }
}

// -- per-week kinds: rows name a record and a week; the records they touch
// are read, changed in memory and rewritten once each.

// Rows grouped by the ID of the record they change, in the order the IDs
// first appear.
template <class Change> struct Grouped {
    std::vector<int> order;
    std::map<int, std::vector<Change>> changes;
    void add(int id, const Change& c) {
        if (!changes.count(id)) order.push_back(id);
        changes[id].push_back(c);
    }
};

int id_of(const league::OwnerRecord& r) { return r.owner_id; }

// Applies the rows to the stored records (stored(id) gives one), keeps the
// records that change for the writes, and with plan->describe says for each
// row what it changes. diff gives what one change changes ("" for nothing),
// who the record and the week it is about. A record the rows leave as it
// is, is not written.
template <class R, class Change, class Lookup>
void plan_grouped(int key, int datfile, const Grouped<Change>& g, const Lookup& stored,
                  void (*apply)(R*, const Change&),
                  std::string (*changes)(const R& before, const R& after, const Change&),
                  std::string (*who)(const R&), Plan* plan) {
    std::vector<R> changed;
    changed.reserve(g.order.size());
    for (const int id : g.order) {
        R r = stored(id);
        bool any = false;
        for (const auto& c : g.changes.at(id)) {
            const R before = r;
            apply(&r, c);
            const std::string d = changes(before, r, c);
            any = any || !d.empty();
            if (plan->describe)
                plan->say("change " + who(r) + ", week " + str(c.week) + ":" +
                                      (d.empty() ? " unchanged" : d));
        }
        if (any) changed.push_back(r);
    }
    plan->write = [key, datfile, changed = std::move(changed)] {
        int done = 0;
        for (const R& r : changed) {
            R current;
            if (find_by_id(key, id_of(r), &current) != 0) return write_failed("reading a record", done);
            if (league::rewrite_record(datfile, r) != 0) return write_failed("RWTREC", done);
            ++done;
        }
        return 0;
    };
}

// -- results

const std::vector<std::string> kResultColumns = {"golfer_id", "week",   "round1", "round2",
                                                 "round3",    "round4", "round5", "money",
                                                 "place"};

struct ResultChange {
    int week = 0;
    std::int16_t rounds[5] = {};
    std::int32_t money = 0;
    std::int16_t place = 0;
};

void apply_result(league::GolferRecord* g, const ResultChange& c) {
    for (int r = 0; r < 5; ++r) g->round_scores[r][c.week] = c.rounds[r];
    g->money_by_week[c.week] = c.money;
    g->place_by_week[c.week] = c.place;
}

// Besides the columns it exports, the import takes a golfer's tour and names
// instead of golfer_id, so that a week's results copied from a table that
// names the golfers come in without our ID numbers; without a week column
// the rows go to the current week of curwk.dat.
const std::vector<std::string> kResultImportColumns = {
    "golfer_id", "tour",   "last_name", "first_name", "week", "round1",
    "round2",    "round3", "round4",    "round5",     "money", "place"};

// A name as the secretary may type it: blanks around it do not count, nor
// does the case of the letters a to z. Held in a fixed array (a stored name
// has at most 15 characters), NUL-filled, so that keys compare as bytes.
struct NameKey {
    char c[16] = {};
    bool empty() const { return c[0] == 0; }
    int compare(const NameKey& o) const { return std::memcmp(c, o.c, sizeof c); }
    bool operator==(const NameKey& o) const { return compare(o) == 0; }
};
NameKey name_key(const char* cp437, std::size_t n) {
    std::size_t b = 0, e = 0;
    while (e < n && cp437[e] != 0) ++e;
    while (b < e && cp437[b] == ' ') ++b;
    while (e > b && cp437[e - 1] == ' ') --e;
    NameKey k;
    std::memcpy(k.c, cp437 + b, std::min(e - b, sizeof k.c - 1));
    for (char& c : k.c) // all 16 bytes at once
        c = static_cast<char>(static_cast<unsigned char>(c) -
                              (static_cast<unsigned char>(c - 'a') < 26 ? 'a' - 'A' : 0));
    return k;
}
template <std::size_t N> NameKey name_key(const char (&s)[N]) { return name_key(s, N); }

// Who a golfer is: all the week's import needs of the golfer file before the
// rows are applied.
struct GolferIdent {
    std::int16_t golfer_id = 0;
    std::int16_t tour = 0;
    char last_name[16] = {};
    char first_name[16] = {};
    NameKey last_key, first_key; // name_key of last_name, first_name
};

// One line of what an import would do, built in place: long enough for
// any results line (two names of 15 characters of up to 3 bytes each in
// UTF-8, seven changes of two numbers each).
class LineBuilder {
public:
    LineBuilder& put(std::string_view s) {
        std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
        return *this;
    }
    template <std::size_t N> LineBuilder& put(const char (&s)[N]) { // a literal: its size known
        std::memcpy(p_, s, N - 1);
        p_ += N - 1;
        return *this;
    }
    LineBuilder& put(char c) {
        *p_++ = c;
        return *this;
    }
    LineBuilder& number(long v) {
        unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        if (v < 0) *p_++ = '-';
        int n = 1;
        for (unsigned long t = u; t >= 10; t /= 10) ++n;
        p_ += n;
        char* d = p_;
        do {
            *--d = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        return *this;
    }
    // A stored text field, as UTF-8.
    template <std::size_t N> LineBuilder& text(const char (&s)[N]) {
        const std::size_t n = strnlen(s, N);
        if (printable_ascii(s, n)) return put(std::string_view(s, n));
        return put(data_text::cp437_to_utf8(std::string(s, n)));
    }
    // "7 Smith, John (tour 1)"
    template <class G> LineBuilder& golfer_who(const G& g) {
        return number(g.golfer_id).put(' ').text(g.last_name).put(", ").text(g.first_name).put(" (tour ").number(g.tour).put(')');
    }
    std::size_t size() const { return static_cast<std::size_t>(p_ - buf_); }
    std::string_view view() const { return {buf_, size()}; }

private:
    char buf_[512];
    char* p_ = buf_;
};

template <class G> std::string golfer_name(const G& g) {
    return text_of(g.last_name) + ", " + text_of(g.first_name) + " (tour " + str(g.tour) + ")";
}
template <class G> std::string golfer_who(const G& g) { return str(g.golfer_id) + " " + golfer_name(g); }

// The current week, from curwk.dat (week, then year, little-endian int16s).
// A missing file or a week outside the season refuses rather than guesses.
bool week_of_curwk(int* week, std::string* why) {
    std::ifstream f("curwk.dat", std::ios::binary);
    unsigned char b[2] = {0, 0};
    if (!f) {
        *why = "the file has no week column and there is no curwk.dat to take the current week "
               "from (set the week first, or give a week column)";
        return false;
    }
    if (!f.read(reinterpret_cast<char*>(b), 2)) {
        *why = "the file has no week column and curwk.dat is too short to hold the current week";
        return false;
    }
    const auto w = static_cast<std::int16_t>(b[0] | (b[1] << 8));
    if (!R::kWeek.holds(w)) {
        *why = "the file has no week column and curwk.dat holds week " + str(w) + ", outside " +
               str(R::kWeek.low) + " to " + str(R::kWeek.high);
        return false;
    }
    *week = w;
    return true;
}

// The golfer a row names: by golfer_id (any tour or names given beside it
// must be that golfer's), or by tour, last name and, where needed, first
// name. No match, or more than one, refuses the row.
class GolferFinder {
public:
    // Reads who every golfer is, in ID order; the rows come from t.
    explicit GolferFinder(const Table& t)
        : tour_(t.col(kTourCol)), last_(t.col(kLastCol)), first_(t.col(kFirstCol)), id_(t.col(kIdCol)) {
        league::GolferBytes b{};
        league::GolferRecord r;
        int rc = store_first(league::kKeyGolferId, b.data());
        for (; rc == 0; rc = store_next(league::kKeyGolferId, b.data())) {
            league::decode_week(b.data(), -1, &r);
            GolferIdent g;
            g.golfer_id = r.golfer_id;
            g.tour = r.tour;
            std::memcpy(g.last_name, r.last_name, sizeof g.last_name);
            std::memcpy(g.first_name, r.first_name, sizeof g.first_name);
            g.last_key = name_key(g.last_name);
            g.first_key = name_key(g.first_name);
            golfers_.push_back(g);
        }
        if (rc != kStoreNoRecord && g_read_error == 0) {
            g_read_error = isam_err;
            g_read_fil = isam_fil;
        }
        // The name table: at most half full. Built from the highest ID down,
        // so that each chain runs in ID order.
        std::size_t size = 16;
        while (size < 2 * golfers_.size()) size *= 2;
        mask_ = size - 1;
        heads_.assign(size, 0);
        next_.assign(golfers_.size(), 0);
        for (std::size_t i = golfers_.size(); i-- > 0;) {
            std::uint32_t& head = *slot(golfers_[i].tour, golfers_[i].last_key);
            next_[i] = head;
            head = static_cast<std::uint32_t>(i + 1);
        }
    }

    const GolferIdent* find(const Table& t, const CsvRow& row, RowReader& rd) const {
        const bool named = !rd.is_empty(tour_) || !rd.is_empty(last_) || !rd.is_empty(first_);
        std::int16_t tour = 0;
        char last[16] = {};
        char first[16] = {};
        if (!rd.is_empty(tour_) && !rd.integer_into(tour_, R::kTour, &tour)) return nullptr;
        if (named && (!rd.text(last_, 15, last) || !rd.text(first_, 15, first)))
            return nullptr;
        const NameKey given_last = name_key(last), given_first = name_key(first);
        const auto shown = [&] {
            return data_text::quoted(std::string(t.get(row, last_)) +
                                     (given_first.empty() ? "" : ", " + std::string(t.get(row, first_))));
        };
        if (!rd.is_empty(id_)) {
            long id = 0;
            if (!rd.integer(id_, R::kGolferId.low, R::kGolferId.high, &id)) return nullptr;
            const auto it = std::lower_bound(golfers_.begin(), golfers_.end(), id,
                                             [](const GolferIdent& g, long v) { return g.golfer_id < v; });
            if (it == golfers_.end() || it->golfer_id != id)
                return none(rd, "golfer_id " + str(id) + " is not on file");
            const GolferIdent& g = *it;
            const bool same = (tour == 0 || tour == g.tour) &&
                              (given_last.empty() || given_last == g.last_key) &&
                              (given_first.empty() || given_first == g.first_key);
            if (named && !same)
                return none(rd, "golfer_id " + str(id) + " is " + golfer_name(g) + ", not the " +
                                    (tour ? "tour " + str(tour) + " golfer " : "golfer ") + shown());
            return &g;
        }
        if (!named) return none(rd, "the row names no golfer: give golfer_id, or tour and last_name");
        if (tour == 0) return none(rd, "tour is needed to find golfer " + shown() + " by name");
        if (given_last.empty()) return none(rd, "last_name is needed to find a golfer by name");
        // The first few golfers of that name (named in the reason), and how many.
        const GolferIdent* found[5] = {};
        std::size_t count = 0;
        for (std::uint32_t at = *slot(tour, given_last); at != 0; at = next_[at - 1]) {
            const GolferIdent& g = golfers_[at - 1];
            if (given_first.empty() || given_first == g.first_key) {
                if (count < std::size(found)) found[count] = &g;
                ++count;
            }
        }
        if (count == 0) return none(rd, "no golfer of tour " + str(tour) + " is named " + shown());
        if (count > 1) {
            std::string which;
            for (std::size_t i = 0; i < count && i < std::size(found); ++i)
                which += (i ? "; " : "") + golfer_who(*found[i]);
            if (count > std::size(found)) which += "; ...";
            return none(rd, str(static_cast<long>(count)) + " golfers of tour " + str(tour) + " are named " +
                                shown() + " (" + which + "): give " +
                                (given_first.empty() ? "first_name or " : "") + "golfer_id");
        }
        return found[0];
    }

private:
    // The place in heads_ of a tour and last name: the one that holds its
    // first golfer (1 up), or the empty one (0) where it goes.
    std::uint32_t* slot(int tour, const NameKey& last) {
        return const_cast<std::uint32_t*>(std::as_const(*this).slot(tour, last));
    }
    const std::uint32_t* slot(int tour, const NameKey& last) const {
        std::uint64_t hi, lo;
        std::memcpy(&hi, last.c, 8);
        std::memcpy(&lo, last.c + 8, 8);
        // Every byte of the name counts in the place (the mix of splitmix64).
        std::uint64_t h = hi ^ (lo * 0x9E3779B97F4A7C15u) ^ static_cast<std::uint64_t>(tour);
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
        h ^= h >> 31;
        for (std::size_t i = static_cast<std::size_t>(h) & mask_;; i = (i + 1) & mask_) {
            const std::uint32_t at = heads_[i];
            if (at == 0) return &heads_[i];
            const GolferIdent& g = golfers_[at - 1];
            if (g.tour == tour && g.last_key == last) return &heads_[i];
        }
    }
    static const GolferIdent* none(RowReader& rd, const std::string& why) {
        rd.fail(why);
        return nullptr;
    }
    static inline const std::string kTourCol = "tour", kLastCol = "last_name",
                                    kFirstCol = "first_name", kIdCol = "golfer_id";
    Table::Col tour_, last_, first_, id_;
    std::vector<GolferIdent> golfers_; // in ID order
    // Golfers by tour and last name: heads_ is an open-addressed table of
    // each name's first golfer, next_ the next golfer of the same name
    // (both 1 up into golfers_, 0 for none).
    std::vector<std::uint32_t> heads_, next_;
    std::size_t mask_ = 0;
};

// Puts what a row changes of the golfer's week, from what the golfer
// holds (nothing when it changes nothing).
void put_result_changes(LineBuilder& line, const league::GolferRecord& before, const ResultChange& c) {
    const int w = c.week;
    bool first = true;
    const auto change = [&](std::string_view name, long from, long to) {
        if (from == to) return;
        line.put(first ? " " : ", ").put(name).put(' ').number(from).put(" -> ").number(to);
        first = false;
    };
    static constexpr std::string_view kRound[5] = {"round1", "round2", "round3", "round4", "round5"};
    for (int r = 0; r < 5; ++r) change(kRound[r], before.round_scores[r][w], c.rounds[r]);
    change("money", before.money_by_week[w], c.money);
    change("place", before.place_by_week[w], c.place);
}

// Applies the rows to the golfers they name, in one walk of the golfer file
// in ID order: with said, says what each row changes ("would change ...",
// a line each); with write, rewrites every golfer that changes (only the
// bytes of the rows' weeks differ; a golfer the rows leave as it was is not
// written). Returns 0, or 1 when a golfer cannot be read or written.
int apply_results(const std::vector<std::pair<int, ResultChange>>& rows, std::string* said, bool write) {
    league::GolferBytes b{};
    league::GolferRecord r; // only the identity and the week's fields are used
    auto next = rows.begin();
    int done = 0;
    if (said) said->reserve(said->size() + rows.size() * 160);
    int rc = store_first(league::kKeyGolferId, b.data());
    for (; rc == 0 && next != rows.end(); rc = store_next(league::kKeyGolferId, b.data())) {
        const int id = static_cast<std::int16_t>(b[0] | (b[1] << 8));
        if (id != next->first) continue;
        bool any = false;
        for (; next != rows.end() && next->first == id; ++next) {
            const ResultChange& c = next->second;
            const int w = c.week;
            league::decode_week(b.data(), w, &r);
            bool same = r.money_by_week[w] == c.money && r.place_by_week[w] == c.place;
            for (int k = 0; k < 5; ++k) same = same && r.round_scores[k][w] == c.rounds[k];
            if (said) {
                LineBuilder line;
                line.put("would change golfer ").golfer_who(r).put(", week ").number(w).put(':');
                const std::size_t at = line.size();
                put_result_changes(line, r, c);
                if (line.size() == at) line.put(" unchanged");
                said->append(line.put('\n').view());
            }
            if (!same) {
                apply_result(&r, c);
                league::encode_week(r, w, b.data());
                any = true;
            }
        }
        if (any && write) {
            if (RWTREC(league::kGolferFile, b.data()) != 0) return write_failed("RWTREC", done);
            ++done;
        }
    }
    if (next != rows.end()) {
        if (rc == 0 || rc == kStoreNoRecord)
            std::fprintf(stderr, "import: golfer %d is no longer on file\n", next->first);
        return write_failed("reading the golfers", done);
    }
    return 0;
}

bool prepare_results(const Table& t, Refusal* err, Plan* plan) {
    int file_week = 0;
    if (!t.has("week") && !week_of_curwk(&file_week, &err->reason)) {
        err->line = 1;
        return false;
    }
    const GolferFinder finder(t);
    if (g_read_error != 0) return false;
    // The week's tournament of each tour, looked up once: a score in a round
    // beyond its number of rounds was never played. With no tournament of
    // the week on file the rounds are not held to one.
    load_current_week();
    struct WeekTournament {
        bool looked = false;
        int rounds = 0; // 0: none on file
        std::string name;
    };
    std::vector<WeekTournament> tournaments(static_cast<std::size_t>(R::kTour.high + 1) * league::kWeeks);
    const auto tournament_of = [&](int tour, int week) -> const WeekTournament& {
        static const WeekTournament kNone;
        if (!R::kTour.holds(tour)) return kNone; // a damaged golfer record
        WeekTournament& wt = tournaments[static_cast<std::size_t>(tour) * league::kWeeks + week];
        if (!wt.looked) {
            wt.looked = true;
            league::TournamentRecord tr;
            find_week_tournament(week, tour, &tr);
            if (tr.tour == tour && R::kRounds.holds(tr.rounds)) {
                wt.rounds = tr.rounds;
                wt.name = text_of(tr.name);
            }
        }
        return wt;
    };
    std::vector<bool> seen(static_cast<std::size_t>(R::kGolferId.high + 1) * league::kWeeks);
    std::vector<std::pair<int, ResultChange>> rows; // (golfer, row), sorted by golfer below
    rows.reserve(t.rows().size());
    static const std::string kRoundColumn[5] = {"round1", "round2", "round3", "round4", "round5"};
    static const std::string kWeekColumn = "week", kMoneyColumn = "money", kPlaceColumn = "place";
    const bool week_column = t.has(kWeekColumn);
    const Table::Col week_col = t.col(kWeekColumn), money_col = t.col(kMoneyColumn),
                     place_col = t.col(kPlaceColumn);
    const Table::Col round_col[5] = {t.col(kRoundColumn[0]), t.col(kRoundColumn[1]),
                                     t.col(kRoundColumn[2]), t.col(kRoundColumn[3]),
                                     t.col(kRoundColumn[4])};
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        ResultChange c;
        const GolferIdent* golfer = finder.find(t, row, rd);
        if (golfer == nullptr) return false;
        const int id = golfer->golfer_id;
        c.week = file_week;
        if (week_column && !rd.integer_into(week_col, R::kWeek, &c.week)) return false;
        const std::size_t at = static_cast<std::size_t>(id) * league::kWeeks + static_cast<std::size_t>(c.week);
        if (seen[at])
            return rd.fail("a second row for golfer " + golfer_who(*golfer) + " in week " + str(c.week));
        seen[at] = true;
        // Round 1 holds -1 for a missed cut, 0 when the golfer did not play.
        if (!rd.integer_into(round_col[0], R::kRound1, &c.rounds[0])) return false;
        for (int r = 1; r < 5; ++r)
            if (!rd.integer_into(round_col[r], R::kRound, &c.rounds[r])) return false;
        if (const WeekTournament& wt = tournament_of(golfer->tour, c.week); wt.rounds > 0)
            for (int r = wt.rounds; r < 5; ++r)
                if (c.rounds[r] != 0)
                    return rd.fail(kRoundColumn[r] + " " + str(c.rounds[r]) + " is beyond the " +
                                   str(wt.rounds) + " rounds of the week's tournament of tour " +
                                   str(golfer->tour) + ", " + data_text::quoted(wt.name));
        if (!rd.integer_into(money_col, R::kMoney, &c.money) ||
            !rd.integer_into(place_col, R::kPlace, &c.place))
            return false;
        rows.push_back({id, c});
    }
    // A file in ID order, as export writes one, is sorted already.
    const auto by_id = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(rows.begin(), rows.end(), by_id)) std::stable_sort(rows.begin(), rows.end(), by_id);
    if (plan->describe && apply_results(rows, &plan->said, false) != 0) {
        g_read_error = isam_err != 0 ? isam_err : kStoreReadFailed;
        g_read_fil = isam_fil;
        return false;
    }
    plan->write = [rows = std::move(rows)] { return apply_results(rows, nullptr, true); };
    return true;
}

void export_results(std::string* out) {
    put_row(out, kResultColumns);
    for (const auto& r : read_all<league::GolferRecord>(league::kKeyGolferId)) {
        for (int w = 0; w < league::kWeeks; ++w) {
            bool any = r.money_by_week[w] != 0 || r.place_by_week[w] != 0;
            for (int k = 0; k < 5; ++k) any = any || r.round_scores[k][w] != 0;
            if (!any) continue;
            put_row(out, {str(r.golfer_id), str(w), str(r.round_scores[0][w]),
                          str(r.round_scores[1][w]), str(r.round_scores[2][w]),
                          str(r.round_scores[3][w]), str(r.round_scores[4][w]),
                          str(r.money_by_week[w]), str(r.place_by_week[w])});
        }
    }
}

// -- rosters

const std::vector<std::string> kRosterColumns = {"owner_id", "week",  "slot1", "slot2",
                                                 "slot3",    "slot4", "slot5", "slot6",
                                                 "slot7",    "slot8", "slot9", "slot10"};

struct RosterChange {
    int week = 0;
    std::int16_t slots[league::kRosterSlots] = {};
};

void apply_roster(league::OwnerRecord* o, const RosterChange& c) {
    for (int s = 0; s < league::kRosterSlots; ++s) o->roster[s][c.week] = c.slots[s];
}

std::string roster_changes(const league::OwnerRecord& before, const league::OwnerRecord& after,
                           const RosterChange& c) {
    std::string d;
    for (int s = 0; s < league::kRosterSlots; ++s)
        diff(&d, "slot" + str(s + 1), before.roster[s][c.week], after.roster[s][c.week]);
    return d;
}
std::string team_line(const league::OwnerRecord& o) {
    return "team " + str(o.owner_id) + " " + text_of(o.last_name);
}

// The records a roster row is drafted against: golfers from the store, the
// teams as the file leaves them. A row is checked as if the secretary typed
// the rows in file order: teams with a row of the week before this one hold
// that row, teams with a row after it are not yet drafted that week (their
// row is checked against this one), the rest hold their stored roster.
class RosterImportRecords final : public draft::Records {
public:
    std::map<int, league::OwnerRecord> owners;
    std::map<int, league::LeagueRecord> leagues;
    std::map<std::pair<int, int>, std::pair<std::size_t, RosterChange>> rows; // (owner, week)
    std::size_t row = 0; // the row being checked
    int week = 0;

    int golfer(std::int16_t id, league::GolferRecord* out) override {
        err_ = 0; // the store's own numbers tell
        return draft::store_records().golfer(id, out);
    }
    int owner(std::int32_t id, league::OwnerRecord* out) override {
        const auto it = owners.find(id);
        if (it == owners.end()) return missing(league::kKeyOwnerId);
        *out = it->second;
        const auto r = rows.find({id, week});
        if (r != rows.end() && r->second.first != row) {
            for (int s = 0; s < league::kRosterSlots; ++s)
                out->roster[s][week] = r->second.first < row ? r->second.second.slots[s] : 0;
        }
        return 0;
    }
    int league(std::int32_t id, league::LeagueRecord* out) override {
        const auto it = leagues.find(id);
        if (it == leagues.end()) return missing(league::kKeyLeagueId);
        *out = it->second;
        return 0;
    }
    void error_numbers(int* err, int* fil) const override {
        *err = err_ ? err_ : isam_err;
        *fil = err_ ? fil_ : isam_fil;
    }

private:
    int missing(int key) {
        err_ = kStoreNoRecord;
        fil_ = key;
        return err_;
    }
    int err_ = 0, fil_ = 0;
};

// A roster row is drafted by the rules of the team's league (screens/draft.h),
// the same the owner screen applies when a slot is typed, and may fill no
// slot beyond the league's roster size.
bool prepare_rosters(const Table& t, Refusal* err, Plan* plan) {
    RosterImportRecords records;
    for (const auto& o : read_all<league::OwnerRecord>(league::kKeyOwnerId)) records.owners[o.owner_id] = o;
    for (const auto& l : read_all<league::LeagueRecord>(league::kKeyLeagueId)) records.leagues[l.league_id] = l;

    std::vector<std::pair<int, int>> order; // (owner, week) of each row
    Grouped<RosterChange> g;
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        long id = 0;
        RosterChange c;
        if (!rd.integer("owner_id", 1, kMaxOwnerId, &id) || !rd.integer_into("week", R::kWeek, &c.week))
            return false;
        if (!records.owners.count(static_cast<int>(id)))
            return rd.fail("owner_id " + str(id) + " is not on file");
        if (records.rows.count({static_cast<int>(id), c.week}))
            return rd.fail("a second row for team " + str(id) + " in week " + str(c.week));
        for (int s = 0; s < league::kRosterSlots; ++s)
            if (!rd.integer_into("slot" + std::to_string(s + 1), 0, kMaxGolferId, &c.slots[s]))
                return false;
        records.rows[{static_cast<int>(id), c.week}] = {order.size(), c};
        order.push_back({static_cast<int>(id), c.week});
        g.add(static_cast<int>(id), c);
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto [id, week] = order[i];
        records.row = i;
        records.week = week;
        draft::RosterRefusal refusal;
        if (!draft::check_roster(records, records.owners[id], week,
                                 records.rows[{id, week}].second.slots, &refusal)) {
            err->line = t.rows()[i].line;
            err->reason = "slot" + std::to_string(refusal.slot + 1) + ": " + refusal.message;
            return false;
        }
    }
    const auto stored = [&records](int id) -> const league::OwnerRecord& { return records.owners.at(id); };
    plan_grouped<league::OwnerRecord>(league::kKeyOwnerId, league::kOwnerFile, g, stored, apply_roster,
                                  roster_changes, team_line, plan);
    return true;
}

void export_rosters(std::string* out) {
    put_row(out, kRosterColumns);
    for (const auto& r : read_all<league::OwnerRecord>(league::kKeyOwnerId)) {
        for (int w = 0; w < league::kWeeks; ++w) {
            bool any = false;
            for (int s = 0; s < league::kRosterSlots; ++s) any = any || r.roster[s][w] != 0;
            if (!any) continue;
            std::vector<std::string> f = {str(r.owner_id), str(w)};
            for (int s = 0; s < league::kRosterSlots; ++s) f.push_back(str(r.roster[s][w]));
            put_row(out, f);
        }
    }
}

// -- points

const std::vector<std::string> kPointColumns = {"owner_id", "week", "points"};

struct PointChange {
    int week = 0;
    std::int16_t points = 0;
};

void apply_points(league::OwnerRecord* o, const PointChange& c) { o->points_by_week[c.week] = c.points; }

std::string points_changes(const league::OwnerRecord& before, const league::OwnerRecord& after,
                           const PointChange& c) {
    std::string d;
    diff(&d, "points", before.points_by_week[c.week], after.points_by_week[c.week]);
    return d;
}

bool prepare_points(const Table& t, Refusal* err, Plan* plan) {
    std::map<int, league::OwnerRecord> owners;
    for (const auto& o : read_all<league::OwnerRecord>(league::kKeyOwnerId)) owners[o.owner_id] = o;
    std::set<std::pair<int, int>> seen;
    Grouped<PointChange> g;
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        long id = 0;
        PointChange c;
        if (!rd.integer("owner_id", 1, kMaxOwnerId, &id) || !rd.integer_into("week", R::kWeek, &c.week))
            return false;
        if (!owners.count(static_cast<int>(id))) return rd.fail("owner_id " + str(id) + " is not on file");
        if (!seen.insert({static_cast<int>(id), c.week}).second)
            return rd.fail("a second row for team " + str(id) + " in week " + str(c.week));
        // Tenths of a point, an int16.
        if (!rd.integer_into("points", -32768, 32767, &c.points)) return false;
        g.add(static_cast<int>(id), c);
    }
    const auto stored = [&owners](int id) -> const league::OwnerRecord& { return owners.at(id); };
    plan_grouped<league::OwnerRecord>(league::kKeyOwnerId, league::kOwnerFile, g, stored, apply_points,
                                  points_changes, team_line, plan);
    return true;
}

void export_points(std::string* out) {
    put_row(out, kPointColumns);
    for (const auto& r : read_all<league::OwnerRecord>(league::kKeyOwnerId))
        for (int w = 0; w < league::kWeeks; ++w)
            if (r.points_by_week[w] != 0) put_row(out, {str(r.owner_id), str(w), str(r.points_by_week[w])});
}

const std::map<std::string, Kind>& kinds() {
    static const std::map<std::string, Kind> k = {
        {"tournaments", {kTournamentColumns, {}, prepare_tournaments, export_tournaments}},
        {"golfers", {kGolferColumns, {"golfer_id"}, prepare_golfers, export_golfers}},
        {"owners", {kOwnerColumns, {"owner_id"}, prepare_owners, export_owners}},
        {"league", {kLeagueColumns, {}, prepare_league, export_league}},
        {"results",
         {kResultImportColumns, {"golfer_id", "tour", "last_name", "first_name", "week"},
          prepare_results, export_results}},
        {"rosters", {kRosterColumns, {}, prepare_rosters, export_rosters}},
        {"points", {kPointColumns, {}, prepare_points, export_points}},
    };
    return k;
}

const Kind* find_kind(const char* name) {
    const auto it = kinds().find(name);
    if (it != kinds().end()) return &it->second;
    std::string names;
    for (const auto& [n, k] : kinds()) names += " " + n;
    std::fprintf(stderr, "unknown kind '%s'; the kinds are:%s\n", name, names.c_str());
    return nullptr;
}

// ---- the commands ---------------------------------------------------------

// fairquill-data import [--dry-run] KIND FILE.csv
int run_import(int argc, char** argv) {
    bool dry_run = false;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dry-run") == 0)
            dry_run = true;
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: fairquill-data import [--dry-run] KIND FILE.csv\n");
        return 2;
    }
    if (find_kind(args[0]) == nullptr) return 2;
    return import_csv(args[0], args[1], dry_run, stdout);
}

int run_export(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fairquill-data export KIND\n");
        return 2;
    }
    const Kind* kind = find_kind(argv[1]);
    if (kind == nullptr) return 2;
    OpenStore store;
    if (!store.ok("export")) return 1;
    std::string out;
    kind->export_rows(&out);
    if (read_failed("export")) return 1;
    store.close();
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "export: cannot write the standard output\n");
        return 1;
    }
    return 0;
}

const FairquillDataCommand import_command(
    "import", run_import,
    "import [--dry-run] KIND FILE.csv\n"
    "                        add or change records from a CSV file in UTF-8 (all rows or\n"
    "                        none); --dry-run checks it and says what it would do\n"
    "                        KIND: tournaments golfers league owners results rosters points");
const FairquillDataCommand export_command("export", run_export,
                                          "export KIND           write records as CSV to the standard output");

// Reads a whole file into *out, in as few reads as its size allows (a pipe
// is read to its end). False with errno set when it cannot be read.
bool read_whole_file(const char* path, std::string* out) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::size_t size = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        size = static_cast<std::size_t>(st.st_size);
    std::string text;
    text.resize(size + 1); // one byte more, to see the end in the same read
    std::size_t have = 0;
    for (;;) {
        if (have == text.size()) text.resize(text.size() * 2 + 65536);
        const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return false;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(have);
    *out = std::move(text);
    return true;
}

} // namespace

int import_csv(const char* kind_name, const char* path, bool dry_run, std::FILE* report,
               std::chrono::steady_clock::time_point* written) {
    const Kind* kind = find_kind(kind_name);
    if (kind == nullptr) return 2;
    std::string text;
    if (!read_whole_file(path, &text)) {
        std::fprintf(stderr, "import: cannot read %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    // A byte order mark, as spreadsheets write before UTF-8 text, is no column.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    CsvFile file;
    file.text = std::move(text);
    Refusal err;
    const auto refuse = [&] {
        std::fprintf(stderr, "import: %s line %d: %s; nothing was imported\n", path, err.line,
                     err.reason.c_str());
        return 1;
    };
    if (!parse_csv(&file, &err.line, &err.reason)) return refuse();
    Table table;
    if (!table.init(file, kind->columns, kind->optional, &err)) return refuse();
    OpenStore store;
    if (!store.ok("import")) return 1;
    g_read_error = 0;
    Plan plan;
    plan.describe = dry_run;
    const bool prepared = kind->prepare(table, &err, &plan);
    if (read_failed("import")) return 1;
    if (!prepared) return refuse();
    const std::size_t row_count = table.rows().size();
    if (dry_run) {
        if (report) {
            std::fwrite(plan.said.data(), 1, plan.said.size(), report);
            std::fprintf(report, "import --dry-run: %zu rows of %s in %s checked; nothing was written\n",
                         row_count, kind_name, path);
        }
        return store.close() ? 0 : 1;
    }
    // The plan holds all the writes need: the file's text goes now, so that
    // the store's batch can take its memory.
    std::string().swap(file.text);
    std::vector<CsvSpan>().swap(file.fields);
    // One batch of the store: every row's write or none, even when the
    // program is killed or the disk fills on the way.
    if (store_begin() != 0) {
        std::fprintf(stderr, "import: the store cannot begin the import (isam_err=%d isam_fil=%d: %s); "
                             "nothing was imported\n", isam_err, isam_fil, store_error_text(isam_err));
        return 1;
    }
    if (plan.write() != 0) {
        if (store_rollback() != 0)
            std::fprintf(stderr, "import: the data set could not be put back at once (isam_err=%d "
                                 "isam_fil=%d: %s): run qvlmend, which puts it back as it was before "
                                 "the import\n", isam_err, isam_fil, store_error_text(isam_err));
        else
            std::fprintf(stderr, "import: nothing was imported\n");
        return 1;
    }
    if (written) *written = std::chrono::steady_clock::now();
    if (store_commit() != 0) {
        std::fprintf(stderr, "import: saving the import failed (isam_err=%d isam_fil=%d: %s); nothing "
                             "was imported%s\n", isam_err, isam_fil, store_error_text(isam_err),
                     isam_err == kStoreNeedsRebuild ? ": run qvlmend, which puts the data set back "
                                                      "as it was before the import" : "");
        return 1;
    }
    if (!store.close()) {
        // The batch is on disk: the rows are in, but the files stay marked
        // open until qvlmend has seen them.
        std::fprintf(stderr, "import: %zu rows of %s imported from %s, but closing the data set "
                             "failed afterwards (isam_err=%d isam_fil=%d: %s): run qvlmend\n",
                     row_count, kind_name, path, isam_err, isam_fil, store_error_text(isam_err));
        return 1;
    }
    if (report)
        std::fprintf(report, "import: %zu rows of %s imported from %s\n", row_count,
                     kind_name, path);
    return 0;
}
