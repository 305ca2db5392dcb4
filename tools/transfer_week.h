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

#include <cstring>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/csv.h"
#include "tools/transfer.h"
#include "tools/transfer_columns.h"

#define TRANSFER_WEEK_FIELD(member) [](auto& record, int week) -> auto& { return record.member[week]; }

namespace transfer {

// One number of a record's week that a row sets.
template <class Change, class Record> struct WeekValue {
    using Check = bool (*)(RowReader&, const Change&);

    std::string_view name; // a literal
    league::FieldRange range{0, 0};
    bool (*read)(RowReader&, const Table::Col&, const WeekValue&, Change*) = nullptr;
    long (*given)(const Change&) = nullptr;            // the row's value
    long (*stored)(const Record&, int week) = nullptr; // the record's
    void (*apply)(const Change&, Record*, int week) = nullptr;
    // A check of the row as read up to this value, run once it is read.
    Check then = nullptr;

    WeekValue then_check(Check check) const {
        WeekValue v = *this;
        v.then = check;
        return v;
    }
};

// A per-week kind's columns, in the order a file's header is checked.
template <class Change, class Record> struct WeekColumns {
    using Value = WeekValue<Change, Record>;

    Heading id;                        // the record's ID, which the export names it by
    league::FieldRange id_range;
    long (*id_of)(const Record&);
    std::vector<Heading> names;        // more columns that may name the record (import only)
    Heading week;
    std::vector<Value> values;

    // The week's value of a row: in the row at field, in the record at
    // record_field, in range.
    template <class F, class G>
    static Value value(std::string_view name, F, G, league::FieldRange range) {
        Value v;
        v.name = name;
        v.range = range;
        v.read = [](RowReader& rd, const Table::Col& col, const Value& self, Change* c) {
            return rd.integer_into(col, self.range, &F{}(*c));
        };
        v.given = [](const Change& c) -> long { return F{}(c); };
        v.stored = [](const Record& r, int week) -> long { return G{}(r, week); };
        v.apply = [](const Change& c, Record* r, int week) { G{}(*r, week) = F{}(c); };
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
        for (const Value& v : values) h.push_back({v.name, false});
        return h;
    }

    // The values of a row, in the table's order (cols: from value_cols).
    bool read_values(RowReader& rd, std::span<const Table::Col> cols, Change* c) const {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!values[i].read(rd, cols[i], values[i], c)) return false;
            if (values[i].then && !values[i].then(rd, *c)) return false;
        }
        return true;
    }
    std::vector<Table::Col> value_cols(const Table& t) const {
        std::vector<Table::Col> cols;
        for (const Value& v : values) cols.push_back(t.col(v.name));
        return cols;
    }
    // Whether the row leaves the record's week as it is.
    bool same(const Record& r, const Change& c) const {
        for (const Value& v : values)
            if (v.stored(r, c.week) != v.given(c)) return false;
        return true;
    }
    void apply(const Change& c, Record* r) const {
        for (const Value& v : values) v.apply(c, r, c.week);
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
        return put(data_text::cp437_to_utf8(std::string(s, n)));
    }
    std::size_t size() const { return static_cast<std::size_t>(p_ - buf_); }
    std::string_view view() const { return {buf_, size()}; }

private:
    char buf_[512];
    char* p_ = buf_;
};

// "change WHO, week W: name a -> b, ..." (or ": unchanged"): what a row
// changes of the record's week as the record holds it before the row.
template <class Change, class Record>
void put_week_changes(LineBuilder& line, const WeekColumns<Change, Record>& columns, const Record& before,
                      const Change& c) {
    line.put(':');
    bool first = true;
    for (const auto& v : columns.values) {
        const long from = v.stored(before, c.week), to = v.given(c);
        if (from == to) continue;
        line.put(first ? " " : ", ").put(v.name).put(' ').number(from).put(" -> ").number(to);
        first = false;
    }
    if (first) line.put(" unchanged");
}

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

// The columns of a per-week kind of team rows: owner_id, week, the values.
template <class Change>
WeekColumns<Change, league::OwnerRecord> team_week_columns(std::vector<WeekValue<Change, league::OwnerRecord>> values) {
    return {.id = {"owner_id"},
            .id_range = R::kOwnerId,
            .id_of = [](const league::OwnerRecord& o) -> long { return o.owner_id; },
            .names = {},
            .week = {"week"},
            .values = std::move(values)};
}

// The teams by ID, as a per-week kind of team rows reads them.
using Teams = std::map<int, league::OwnerRecord>;

// The rows of a per-week kind of team rows (rosters, points), read against
// the teams on file: each names a team on file and a week, no two the same
// team and week, and gives the week's values.
template <class Change> class TeamWeekReader {
public:
    using Columns = WeekColumns<Change, league::OwnerRecord>;
    TeamWeekReader(const Table& t, const Columns& columns, const Teams& teams)
        : columns_(columns), teams_(teams), id_(t.col(columns.id.name)), week_(t.col(columns.week.name)),
          values_(columns.value_cols(t)) {}

    // The row's team into *id and what it changes into *c, or false with
    // the reason in rd.
    bool read(RowReader& rd, int* id, Change* c) {
        long v = 0;
        if (!rd.integer(id_, columns_.id_range.low, columns_.id_range.high, &v) ||
            !rd.integer_into(week_, R::kWeek, &c->week))
            return false;
        const int team = static_cast<int>(v);
        if (!teams_.count(team)) return rd.fail(std::string(columns_.id.name) + " " + str(v) + " is not on file");
        if (!seen_.insert({team, c->week}).second)
            return rd.fail("a second row for team " + str(v) + " in week " + str(c->week));
        if (!columns_.read_values(rd, values_, c)) return false;
        *id = team;
        return true;
    }

private:
    const Columns& columns_;
    const Teams& teams_;
    Table::Col id_, week_;
    std::vector<Table::Col> values_;
    std::set<std::pair<int, int>> seen_; // (team, week) of the rows read
};

// The plan of a per-week kind of team rows: applies the rows to the teams as
// teams holds them, keeps the teams that change for the writes, and with
// plan->describe says for each row what it changes ("change team ..., week
// W: ..."). A team the rows leave as it is, is not written.
template <class Change>
void plan_team_weeks(const WeekColumns<Change, league::OwnerRecord>& columns, const Grouped<Change>& g,
                     const Teams& teams, Plan* plan) {
    std::vector<league::OwnerRecord> changed;
    changed.reserve(g.order.size());
    for (const int id : g.order) {
        league::OwnerRecord r = teams.at(id);
        bool any = false;
        for (const auto& c : g.changes.at(id)) {
            if (plan->describe) {
                LineBuilder line;
                line.put("change team ").number(r.owner_id).put(' ').text(r.last_name).put(", week ").number(c.week);
                put_week_changes(line, columns, r, c);
                plan->say(line.view());
            }
            any = any || !columns.same(r, c);
            columns.apply(c, &r);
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
