// The column table of a kind whose rows change one week of a record
// (results: a golfer's week; rosters and points: a team's): the record's
// ID column, the week column, and the week's values, each with its CSV
// name, its range, where the row holds it and where the record does. The
// import reads, applies and describes the values from the table, and the
// export writes them from it.
//
// A value is named by two accessors: TRANSFER_FIELD(member) of the row's
// change, TRANSFER_WEEK_FIELD(member) of the record's week (member[week]).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset/cp437.h"
#include "tools/csv.h"
#include "tools/transfer.h"
#include "tools/transfer_columns.h"

#define TRANSFER_WEEK_FIELD(member) [](auto& record, int week) -> auto& { return record.member[week]; }

namespace transfer {

// One line of what an import would do, built in place: 512 bytes, long
// enough for any line of a per-week kind (two names of 15 characters of up
// to 3 bytes each in UTF-8, at most ten changes of two numbers each).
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
        return put(charset::cp437_to_utf8(std::string(s, n)));
    }
    std::size_t size() const { return static_cast<std::size_t>(p_ - buf_); }
    std::string_view view() const { return {buf_, size()}; }

private:
    char buf_[512];
    char* p_ = buf_;
};

// What a file that leaves out a value's column means by it.
enum class Absent : std::uint8_t {
    kRefused, // the column must be there
    kZero,    // the value is 0
    kKept,    // the record keeps what it holds
};

// One number of a record's week that a row sets.
template <class Change, class Record> struct WeekValue {
    using Check = bool (*)(RowReader&, const Change&);

    std::string_view name; // a literal
    league::FieldRange range{0, 0};
    Absent absent = Absent::kRefused;
    bool (*read)(RowReader&, const Table::Col&, const WeekValue&, Change*) = nullptr;
    long (*stored)(const Record&, int week) = nullptr; // the record's
    // Puts the row's value into the record's week. When it differs from
    // what the record held and line is given, says so: " name from -> to",
    // ", " before all but the first (*first tells). Returns whether it
    // differed.
    bool (*merge)(const WeekValue&, const Change&, Record*, int week, LineBuilder* line, bool* first) = nullptr;
    // A check of the row as read up to this value, run once it is read.
    Check then = nullptr;

    constexpr WeekValue then_check(Check check) const {
        WeekValue v = *this;
        v.then = check;
        return v;
    }
    constexpr WeekValue when_absent(Absent a) const {
        WeekValue v = *this;
        v.absent = a;
        return v;
    }
};

// A per-week kind's columns, in the order a file's header is checked. A
// kind's table is a constant expression (its values a constexpr array too),
// so that ValueWalk can walk a row's values as code written out for each.
template <class Change, class Record> struct WeekColumns {
    using Value = WeekValue<Change, Record>;

    Heading id;                        // the record's ID, which the export names it by
    league::FieldRange id_range;
    long (*id_of)(const Record&);
    std::span<const Heading> names;    // more columns that may name the record (import only)
    Heading week;
    std::span<const Value> values;

    // A value of the week: where the row's change holds it (F, a
    // TRANSFER_FIELD), where the record's week does (G, a
    // TRANSFER_WEEK_FIELD), and its range.
    template <class F, class G>
    static constexpr Value value(std::string_view name, F, G, league::FieldRange range) {
        Value v;
        v.name = name;
        v.range = range;
        v.read = [](RowReader& rd, const Table::Col& col, const Value& self, Change* c) {
            return rd.integer_into(col, self.range, &F{}(*c));
        };
        v.stored = [](const Record& r, int week) -> long { return G{}(r, week); };
        v.merge = [](const Value& self, const Change& c, Record* r, int week, LineBuilder* line, bool* first) {
            auto& to = G{}(*r, week);
            const long from = to, given = F{}(c);
            if (from == given) return false;
            to = F{}(c);
            if (line) {
                line->put(*first ? " " : ", ").put(self.name).put(' ').number(from).put(" -> ").number(given);
                *first = false;
            }
            return true;
        };
        return v;
    }

    // The kind of these columns: its import takes them, its export writes
    // the records' weeks in the order of key. The columns outlive it.
    Kind kind(int key, bool (*prepare)(const Table&, Refusal*, Plan*)) const {
        return {headings(), prepare, [this, key](std::string* out) { export_weeks(key, out); }};
    }

    std::vector<Heading> headings() const {
        std::vector<Heading> h = {id};
        h.insert(h.end(), names.begin(), names.end());
        h.push_back(week);
        for (const Value& v : values) h.push_back({v.name, v.absent != Absent::kRefused});
        return h;
    }

    // The values a file leaves out and the records keep (Absent::kKept): bit
    // i for values[i], for ValueWalk::merge.
    std::uint32_t kept(const Table& t) const {
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i].absent == Absent::kKept && !t.has(values[i].name)) bits |= 1u << i;
        return bits;
    }

    std::vector<Table::Col> value_cols(const Table& t) const {
        std::vector<Table::Col> cols;
        for (const Value& v : values) cols.push_back(t.col(v.name));
        return cols;
    }
    // The export: the header (ID, week, values), then a row for each week
    // of each record (in the order of key) that holds a value.
    void export_weeks(int key, std::string* out) const {
        csv::Writer w(out);
        w.field(id.name).field(week.name);
        for (const Value& v : values) w.field(v.name);
        w.end_row();
        for (const Record& r : read_all<Record>(key)) {
            for (int wk = 0; wk < league::kWeeks; ++wk) {
                bool any = false;
                for (const Value& v : values) any = any || v.stored(r, wk) != 0;
                if (!any) continue;
                w.number(id_of(r)).number(wk);
                for (const Value& v : values) w.number(v.stored(r, wk));
                w.end_row();
            }
        }
    }
};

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

// The walks of a row's values that run for every row of a file, over a
// kind's table given as a constant (Columns: a constexpr WeekColumns): the
// loop unrolled and each value's step a direct call, inlined into the walk
// and the walk into its caller, as code written out for each value would be.
template <const auto& Columns> struct ValueWalk {
    static constexpr std::size_t kCount = Columns.values.size();

    static_assert(kCount <= 32, "ValueWalk::merge takes the kept values as bits of 32");

    // The values of a row, in the table's order (cols: from value_cols); a
    // value whose column the file leaves out stays as the change holds it
    // (0), and its check runs all the same.
    template <class Change>
    [[gnu::always_inline]] static bool read(RowReader& rd, std::span<const Table::Col> cols, Change* c) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) __attribute__((always_inline)) {
            return (read_one<I>(rd, cols[I], c) && ...);
        }(std::make_index_sequence<kCount>{});
    }

    // Puts a row's values into the record's week, but those of the bits of
    // kept (WeekColumns::kept); with line, says what they change (": name
    // from -> to, ...", or ": unchanged"). Returns whether anything changed.
    template <class Change, class Record>
    [[gnu::always_inline]] static bool merge(const Change& c, Record* r, std::uint32_t kept, LineBuilder* line) {
        if (line) line->put(':');
        bool first = true, any = false;
        [&]<std::size_t... I>(std::index_sequence<I...>) __attribute__((always_inline)) {
            ((any = (((kept >> I) & 1u) == 0 && merge_one<I>(c, r, line, &first)) || any), ...);
        }(std::make_index_sequence<kCount>{});
        if (line && !any) line->put(" unchanged");
        return any;
    }

private:
    template <std::size_t I, class Change> static bool read_one(RowReader& rd, const Table::Col& col, Change* c) {
        constexpr auto& v = Columns.values[I];
        constexpr auto read = v.read;
        if constexpr (v.absent != Absent::kRefused) {
            if (col.index < 0) {
                if constexpr (v.then != nullptr) {
                    constexpr auto then = v.then;
                    return then(rd, *c);
                }
                return true;
            }
        }
        if (!read(rd, col, v, c)) return false;
        if constexpr (v.then != nullptr) {
            constexpr auto then = v.then;
            return then(rd, *c);
        }
        return true;
    }
    template <std::size_t I, class Change, class Record>
    static bool merge_one(const Change& c, Record* r, LineBuilder* line, bool* first) {
        constexpr auto& v = Columns.values[I];
        constexpr auto merge = v.merge;
        return merge(v, c, r, c.week, line, first);
    }
};

// The columns of a per-week kind of team rows: owner_id, week, the values.
template <class Change>
constexpr WeekColumns<Change, league::OwnerRecord> team_week_columns(
    std::span<const WeekValue<Change, league::OwnerRecord>> values) {
    return {.id = {"owner_id"},
            .id_range = R::kOwnerId,
            .id_of = [](const league::OwnerRecord& o) -> long { return o.owner_id; },
            .names = {},
            .week = {"week"},
            .values = values};
}

// The teams by ID, as a per-week kind of team rows reads them.
using Teams = std::map<int, league::OwnerRecord>;

// The rows of a per-week kind of team rows (rosters, points), read against
// the teams on file: each names a team on file and a week, no two the same
// team and week, and gives the week's values.
template <const auto& Columns> class TeamWeekReader {
public:
    explicit TeamWeekReader(const Table& t, const Teams& teams)
        : teams_(teams), id_(t.col(Columns.id.name)), week_(t.col(Columns.week.name)), values_(Columns.value_cols(t)) {}

    // The row's team into *id and what it changes into *c, or false with
    // the reason in rd.
    template <class Change> bool read(RowReader& rd, int* id, Change* c) {
        long v = 0;
        if (!rd.integer(id_, Columns.id_range.low, Columns.id_range.high, &v) ||
            !rd.integer_into(week_, R::kWeek, &c->week))
            return false;
        const int team = static_cast<int>(v);
        if (!teams_.count(team)) return rd.fail(std::string(Columns.id.name) + " " + str(v) + " is not on file");
        if (!seen_.insert({team, c->week}).second)
            return rd.fail("a second row for team " + str(v) + " in week " + str(c->week));
        if (!ValueWalk<Columns>::read(rd, values_, c)) return false;
        *id = team;
        return true;
    }

private:
    const Teams& teams_;
    Table::Col id_, week_;
    std::vector<Table::Col> values_;
    std::set<std::pair<int, int>> seen_; // (team, week) of the rows read
};

// The plan of a per-week kind of team rows: applies the rows to the teams as
// teams holds them, keeps the teams that change for the writes, and with
// plan->describe says for each row what it changes ("change team ..., week
// W: ..."). A team the rows leave as it is, is not written.
template <const auto& Columns, class Change>
void plan_team_weeks(const Grouped<Change>& g, const Teams& teams, Plan* plan) {
    std::vector<league::OwnerRecord> changed;
    changed.reserve(g.order.size());
    for (const int id : g.order) {
        league::OwnerRecord r = teams.at(id);
        bool any = false;
        for (const auto& c : g.changes.at(id)) {
            LineBuilder line;
            if (plan->describe)
                line.put("change team ").number(r.owner_id).put(' ').text(r.last_name).put(", week ").number(c.week);
            any = ValueWalk<Columns>::merge(c, &r, 0, plan->describe ? &line : nullptr) || any;
            if (plan->describe) plan->say(line.view());
        }
        if (any) changed.push_back(r);
    }
    plan->write = [changed = std::move(changed)] {
        int done = 0;
        return rewrite_all<league::OwnerRecord>(
            league::kKeyOwnerId, league::kOwnerFile, changed,
            [](const league::OwnerRecord& o) { return o.owner_id; }, "reading a record", &done);
    };
}

} // namespace transfer
