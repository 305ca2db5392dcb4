// The column table of a kind whose rows are whole records (tournaments,
// golfers, league, owners): for each column its CSV name, the record's
// field, its range or length, how an import reads it and how an export
// writes it. Import and export both walk the one table, so a column is
// written once.
//
// A field is named by an accessor, TRANSFER_FIELD(member): a lambda that
// gives the member of whatever row it is handed. The same accessor serves
// the record the export reads and the row the import fills, which may be a
// smaller struct with the same member names (a golfer's import row holds
// only what the file gives).
#pragma once

#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tools/csv.h"
#include "tools/transfer.h"

// The member of a row or record, for a column table: TRANSFER_FIELD(tour),
// TRANSFER_FIELD(par[0]).
#define TRANSFER_FIELD(member) [](auto& row) -> auto& { return row.member; }

namespace transfer {

// Row: what the import reads a line into; Record: what the export writes
// from and the import stores (the same type but for the golfers).
template <class Row, class Record = Row> struct Column {
    using Read = bool (*)(RowReader&, const Table::Col&, const Column&, Row*);
    using Check = bool (*)(RowReader&, const Row&);

    std::string_view name;          // a literal
    league::FieldRange range{0, 0}; // a number's
    std::size_t width = 0;          // a text's characters, a digit string's digits
    bool optional = false;          // may be missing from the header
    // Read by the kind itself before the other columns: an ID that the
    // kind may give a row that leaves it empty.
    bool key = false;
    Read read = nullptr;
    void (*write)(csv::Writer&, const Record&) = nullptr;
    // Where Row is not Record: puts the row's field into the record.
    void (*copy)(const Row&, Record*) = nullptr;
    // A check of the row as read up to this column, run once it is read.
    Check then = nullptr;

    Column as_key() const {
        Column c = *this;
        c.key = true;
        return c;
    }
    Column as_optional() const {
        Column c = *this;
        c.optional = true;
        return c;
    }
    Column read_by(Read r) const {
        Column c = *this;
        c.read = r;
        return c;
    }
    Column then_check(Check check) const {
        Column c = *this;
        c.then = check;
        return c;
    }
};

namespace detail {
template <class T> void assign(T& to, const T& from) {
    if constexpr (std::is_array_v<T>)
        std::memcpy(to, from, sizeof to);
    else
        to = from;
}
} // namespace detail

// The columns' makers, for one kind's Row and Record.
template <class Row, class Record = Row> struct Columns {
    using Column = transfer::Column<Row, Record>;

    // A whole number in a range.
    template <class F> static Column number(std::string_view name, F, league::FieldRange range) {
        Column c = with_field<F>(name);
        c.range = range;
        c.read = [](RowReader& rd, const Table::Col& col, const Column& self, Row* r) {
            return rd.integer_into(col, self.range, &F{}(*r));
        };
        c.write = [](csv::Writer& w, const Record& r) { w.number(F{}(r)); };
        return c;
    }
    // UTF-8 text of at most max_chars characters, stored in code page 437;
    // exported marked where a spreadsheet would take it for a formula, and
    // imported with that mark taken off (csv::looks_like_formula).
    template <class F> static Column text(std::string_view name, F, std::size_t max_chars) {
        Column c = with_field<F>(name);
        c.width = max_chars;
        c.read = [](RowReader& rd, const Table::Col& col, const Column& self, Row* r) {
            return rd.text(col, self.width, F{}(*r));
        };
        c.write = [](csv::Writer& w, const Record& r) { w.text(text_of(F{}(r))); };
        return c;
    }
    // Empty, or exactly `count` decimal digits (a phone number, a zip code).
    template <class F> static Column digits(std::string_view name, F, std::size_t count) {
        Column c = text(name, F{}, count);
        c.read = [](RowReader& rd, const Table::Col& col, const Column& self, Row* r) {
            return rd.digits(col, self.width, F{}(*r));
        };
        return c;
    }

private:
    template <class F> static Column with_field(std::string_view name) {
        Column c;
        c.name = name;
        if constexpr (!std::is_same_v<Row, Record>)
            c.copy = [](const Row& row, Record* r) { detail::assign(F{}(*r), F{}(row)); };
        return c;
    }
};


// A table's columns found in a file once, to read its rows.
template <class Row, class Record> class ColumnReader {
public:
    ColumnReader(const Table& t, std::span<const Column<Row, Record>> columns) : columns_(columns) {
        for (const auto& c : columns) cols_.push_back(t.col(c.name));
    }
    // Every column of a row but the key columns, in the table's order.
    bool read(RowReader& rd, Row* row) const {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const auto& c = columns_[i];
            if (c.key) continue;
            if (!c.read(rd, cols_[i], c, row)) return false;
            if (c.then && !c.then(rd, *row)) return false;
        }
        return true;
    }
private:
    std::span<const Column<Row, Record>> columns_;
    std::vector<Table::Col> cols_;
};

// Puts a row's fields into the record it stores, where Row is not Record.
template <class Row, class Record>
void copy_row(std::span<const Column<Row, Record>> columns, const Row& row, Record* r) {
    for (const auto& c : columns) c.copy(row, r);
}

// The export of a whole-record kind: the header, then a row for each record
// in the order of key.
template <class Row, class Record>
void export_records(int key, std::span<const Column<Row, Record>> columns, std::string* out) {
    csv::Writer w(out);
    for (const auto& c : columns) w.field(c.name);
    w.end_row();
    for (const Record& r : read_all<Record>(key)) {
        for (const auto& c : columns) c.write(w, r);
        w.end_row();
    }
}

// A whole-record kind: its import takes the table's columns, its export
// writes them for every record in the order of key.
template <class Row, class Record>
Kind record_kind(std::span<const Column<Row, Record>> columns, int key,
                 bool (*prepare)(const Table&, Refusal*, Plan*)) {
    Kind k;
    for (const auto& c : columns) k.columns.push_back({c.name, c.optional});
    k.prepare = prepare;
    k.export_rows = [columns, key](std::string* out) { export_records(key, columns, out); };
    return k;
}

} // namespace transfer
