// What every kind of fairquill-data's import and export shares: the table
// of named columns over a CSV file, the reader of a row's fields with the
// reasons it refuses them, the plan an import leaves for its writes (or for
// --dry-run to describe), and the kinds' registry. The column tables of the
// kinds are in tools/transfer_columns.h and tools/transfer_week.h; each kind
// is a tools/transfer_KIND.cpp file.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset/cp437.h"
#include "db/store.h"
#include "league/field_ranges.h"
#include "league/records.h"
#include "tools/csv.h"
#include "tools/data_text.h"

namespace transfer {

namespace R = league::range;

// The first bad row of a file: its line and why it is refused. A refusal
// of several rows at once (names that match no golfer) gives the reason
// for them all, line 0, and a line for each row.
struct Refusal {
    int line = 0;
    std::string reason;
    struct Row {
        int line = 0;
        std::string reason;
    };
    std::vector<Row> rows;
    std::string hint; // a last line: what the secretary may do about it
};

// A column of a kind's files, as the header row may name it. Column names
// are literals of the kinds' tables: views of them are kept.
struct Heading {
    std::string_view name;
    bool optional = false; // may be missing from the header (then empty in every row)
};

// The rows of a CSV file under its header row.
class Table {
public:
    // columns: the kind's, in export order. The table reads the rows of f,
    // which must outlive it.
    bool init(const csv::File& f, std::span<const Heading> columns, Refusal* err);
    std::span<const csv::Row> rows() const { return rows_; }
    bool has(std::string_view name) const { return column(name) >= 0; }
    // A column found once for every row of the file: its name (for the
    // reasons) and its place in the rows, -1 when an optional column is absent.
    struct Col {
        std::string_view name;
        int index;
    };
    Col col(std::string_view name) const { return {name, column(name)}; }
    // The field of a column, empty when an optional column is absent (a
    // view of "", never of no text: it may be copied from).
    std::string_view get(const csv::Row& r, const Col& c) const {
        return c.index < 0 ? std::string_view("", 0) : field(r, c.index);
    }

private:
    std::string_view field(const csv::Row& r, int i) const {
        const csv::Span& f = fields_[r.first + static_cast<std::uint32_t>(i)];
        return {text_ + f.at, f.size};
    }
    // The field of a column in each row, or -1.
    int column(std::string_view name) const {
        for (const auto& [n, i] : index_)
            if (n == name) return i;
        return -1;
    }
    std::vector<std::pair<std::string, int>> index_; // a few columns: looked up in order
    std::size_t width_ = 0;
    const char* text_ = nullptr;
    const csv::Span* fields_ = nullptr;
    std::span<const csv::Row> rows_;
};

// Field readers: each returns false with the reason filled in.
class RowReader {
public:
    RowReader(const Table& t, const csv::Row& r, Refusal* err) : t_(t), r_(r), err_(err) {}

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
    template <class C, class T> [[gnu::always_inline]] bool integer_into(const C& col, long lo, long hi, T* out) {
        long v = 0;
        if (!integer(col, lo, hi, &v)) return false;
        *out = static_cast<T>(v);
        return true;
    }
    template <class C, class T>
    [[gnu::always_inline]] bool integer_into(const C& col, const league::FieldRange& r, T* out) {
        return integer_into(col, r.low, r.high, out);
    }
    bool is_empty(const Col& c) const { return t_.get(r_, c).empty(); }
    // UTF-8 text of at most max_chars characters into a char[N] field in
    // code page 437 (NUL-filled). The ' an export puts before a text that
    // looks like a formula is taken off.
    template <std::size_t N> bool text(const Col& c, std::size_t max_chars, char (&out)[N]) {
        static_assert(N > 0);
        const std::string_view s = csv::unmark_formula(t_.get(r_, c));
        // Printable ASCII is the same byte in code page 437.
        if (s.size() <= max_chars && s.size() < N &&
            std::all_of(s.begin(), s.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; })) {
            std::memset(out, 0, N);
            std::memcpy(out, s.data(), s.size());
            return true;
        }
        return converted_text(c, s, max_chars, out);
    }
    // Empty, or exactly `count` decimal digits.
    template <std::size_t N> bool digits(const Col& c, std::size_t count, char (&out)[N]) {
        const std::string_view s = t_.get(r_, c);
        if (!s.empty() && (s.size() != count || s.find_first_not_of("0123456789") != std::string::npos))
            return fail(std::string(c.name) + " " + quoted(s) + " is not " + std::to_string(count) + " digits");
        return text(c, count, out);
    }
    bool fail(const std::string& reason) {
        err_->line = r_.line;
        err_->reason = reason;
        return false;
    }
    int line() const { return r_.line; }

private:
    // The refusals, apart from the checks that every row passes.
    [[gnu::noinline, gnu::cold]] bool not_whole(const Col& c, std::string_view s) {
        return fail(std::string(c.name) + " " + quoted(s) + " is not a whole number");
    }
    [[gnu::noinline, gnu::cold]] bool outside(const Col& c, long v, long lo, long hi) {
        return fail(std::string(c.name) + " " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
                    std::to_string(hi));
    }
    template <std::size_t N>
    [[gnu::noinline]] bool converted_text(const Col& c, std::string_view s, std::size_t max_chars, char (&out)[N]) {
        std::string stored;
        if (!to_cp437(c, s, max_chars, N - 1, &stored)) return false;
        std::memset(out, 0, N);
        std::memcpy(out, stored.data(), stored.size());
        return true;
    }
    // s in code page 437, of at most max_chars and room characters.
    bool to_cp437(const Col& c, std::string_view s, std::size_t max_chars, std::size_t room, std::string* out);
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
    const csv::Row& r_;
    Refusal* err_;
};

// ---- text -----------------------------------------------------------------

inline std::string str(long v) { return std::to_string(v); }
// A count and its noun in the right number: "1 row", "2 rows".
inline std::string count_of(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}
// Bytes 0x20 to 0x7E stand for the same characters in code page 437 and in
// UTF-8 (below and at 0x7F the code page draws pictures).
inline bool printable_ascii(const char* s, std::size_t n) {
    return std::all_of(s, s + n, [](char c) { return c >= 0x20 && c < 0x7F; });
}
// A stored text field (code page 437) as the CSV's UTF-8.
template <std::size_t N> std::string text_of(const char (&s)[N]) {
    const std::size_t n = strnlen(s, N);
    if (printable_ascii(s, n)) return std::string(s, n);
    return charset::cp437_to_utf8(std::string(s, n));
}

// ---- the store ------------------------------------------------------------

inline constexpr const char* kParFile = "golf.par";

// The data set of the current directory, open while the object lives.
class OpenStore {
public:
    OpenStore() { rc_ = store_open(kParFile); }
    ~OpenStore() {
        if (rc_ == 0) store_close();
    }
    OpenStore(const OpenStore&) = delete;
    OpenStore& operator=(const OpenStore&) = delete;
    // True when open; else says so on stderr, the command ("import") leading
    // the line.
    bool ok(const char* command) const;
    // Closes now and tells whether that worked.
    bool close() {
        if (rc_ != 0) return true;
        rc_ = -1;
        return store_close() == 0;
    }

private:
    int rc_ = -1;
};

// A failure of the store, on stderr: "COMMAND: WORDS: WHAT (DETAIL;
// isam_err=N isam_fil=M)", the secretary's words for the store's code first
// (league::store_failure_words, as the screens say them), what that means
// for the command after them, the codes last for those who know them
// (detail may be empty).
void store_failure(const char* command, const std::string& what, int err, int fil,
                   const std::string& detail = "");

// A read that failed for another reason than the end of the key: the walk
// stopped short, so what it gave must not be trusted. The first one is kept
// (its store codes) until read_failed reports it; clear_read_failure starts
// afresh.
void note_read_failure(int err, int fil);
bool read_failure_noted();
void clear_read_failure();
// Says on stderr that reading failed, when it did, the command leading.
bool read_failed(const char* command);

// Every record of a data file in the order of a key.
template <class Rec> std::vector<Rec> read_all(int key) {
    std::vector<Rec> out;
    Rec r;
    int rc = league::first_record(key, &r);
    for (; rc == 0; rc = league::next_record(key, &r)) out.push_back(r);
    if (rc != kStoreNoRecord) note_read_failure(isam_err, isam_fil);
    return out;
}

// A record found by its ID: key is kKeyGolferId, kKeyOwnerId or kKeyLeagueId.
template <class Rec> int find_by_id(int key, std::int32_t id, Rec* r) {
    if (key == league::kKeyGolferId) {
        auto kv = league::golfer_key_id(static_cast<std::int16_t>(id));
        store_key_value(key, kv.data());
        return league::find_equal(key, kv.data(), r);
    }
    auto kv = key == league::kKeyOwnerId ? league::owner_key_id(id) : league::league_key_id(id);
    store_key_value(key, kv.data());
    return league::find_equal(key, kv.data(), r);
}

// Notes a failed store write during an import (op, at record done + 1 of
// its writes), for the import to report once its batch is rolled back.
// Returns 1.
int write_failed(const char* op, int done);

// The writes of a plan, each counting the records it writes in *done (for
// write_failed). Returns 0, or 1 when a write failed.
// Adds every record to a data file in turn.
template <class Rec> int add_all(int datfile, const std::vector<Rec>& recs, int* done) {
    for (const Rec& r : recs) {
        if (league::add_record(datfile, r) != 0) return write_failed("ADDREC", *done);
        ++*done;
    }
    return 0;
}
// The writes of an import that adds records and changes nothing else.
template <class Rec> std::function<int()> adding(int datfile, std::vector<Rec> recs) {
    return [datfile, recs = std::move(recs)] {
        int done = 0;
        return add_all(datfile, recs, &done);
    };
}
// Rewrites every record in turn, each found first by its ID on key (which
// the rewrite needs); reading names that find in the message of a failure.
template <class Rec>
int rewrite_all(int key, int datfile, const std::vector<Rec>& recs, std::int32_t (*id_of)(const Rec&),
                const char* reading, int* done) {
    for (const Rec& r : recs) {
        Rec current;
        if (find_by_id(key, id_of(r), &current) != 0) return write_failed(reading, *done);
        if (league::rewrite_record(datfile, r) != 0) return write_failed("RWTREC", *done);
        ++*done;
    }
    return 0;
}

// ---- the kinds ------------------------------------------------------------

struct Plan;

// A text field stored otherwise than the file gives it (a letter code page
// 437 lacks stored as its closest letters), noted by the row's reader as it
// reads the field. Once the kind knows the row's record, it turns the notes
// of the row into notices ("golfer 412: Højgaard stored as Hojgaard", a
// line each); a kind that stores no text of the row forgets them.
void note_stored_otherwise(std::string_view given, std::string_view stored);
void notice_stored_otherwise(Plan* plan, const std::string& record);
void forget_stored_otherwise();

// What an import will do: the writes, and one line for each record it adds
// or changes (what --dry-run prints instead of writing).
struct Plan {
    std::function<int()> write;
    // What goes with the batch outside the store (the points' history), run
    // around its commit: before it (false refuses the import, the reason
    // said on stderr), and after it with whether it was committed.
    std::function<bool()> before_commit;
    std::function<void(bool committed)> after_commit;
    bool describe = false; // say what the import would do (--dry-run)
    std::string said;      // "would ...", one line each
    // Lines for stderr, with a dry run or without: what the import does not
    // refuse but the secretary should know (rows that will count for
    // nothing, a name stored otherwise than given), each line whole.
    std::string notices;
    std::string added; // what the line of a success adds: "; 3 new golfers added"
    void say(std::string_view line) {
        said.append("would ");
        said.append(line);
        said.push_back('\n');
    }
};

// A kind of record a file holds (tournaments, golfers, ...).
struct Kind {
    std::vector<Heading> columns; // the columns an import takes
    // Checks every row; on success leaves the plan that writes them.
    bool (*prepare)(const Table&, Refusal*, Plan*) = nullptr;
    // Appends the export: the header row, then a row for each record.
    std::function<void(std::string*)> export_rows;
};

// Each tools/transfer_KIND.cpp registers its kind with a static one.
struct KindRegistration {
    KindRegistration(const char* name, Kind kind);
};

// The kind of that name, or null after saying on stderr which kinds there are.
const Kind* find_kind(const char* name);

// ---- the import's run -----------------------------------------------------

// The steps of an import between reading its file and writing its plan.
struct ImportSteps {
    const char* kind = "";   // the rows' kind, in the line of a success
    bool pasted = false;     // CSV or tab-separated, told by the first line
    // The header and the shape of the rows, before the store is opened.
    std::function<bool(const csv::File&, Refusal*)> header;
    // Every row against the data set, the store open; leaves the plan.
    std::function<bool(Refusal*, Plan*)> prepare;
    // The rows the file holds, for the line of a success.
    std::function<std::size_t()> rows;
};

// Reads the file at path ("-": the standard input), parses it, runs the
// steps and writes the plan as one batch of the store (with dry_run says
// what it would do instead). Returns 0 done, 1 refused or failed.
int run_import(const ImportSteps& steps, const char* path, bool dry_run, std::FILE* report,
               std::chrono::steady_clock::time_point* written);

} // namespace transfer
