// The golfer a results row names: by golfer_id, or by tour and name as a
// week's results copied from a table that names the golfers give them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tools/transfer.h"

namespace transfer {

// A name as the secretary may type it: blanks around it do not count, nor
// does the case of the letters a to z. Held in a fixed array (a stored name
// has at most 15 characters), NUL-filled, so that keys compare as bytes.
struct NameKey {
    char c[16] = {};
    bool empty() const { return c[0] == 0; }
    int compare(const NameKey& o) const { return std::memcmp(c, o.c, sizeof c); }
    bool operator==(const NameKey& o) const { return compare(o) == 0; }
};

// Who a golfer is: all the week's import needs of the golfer file before the
// rows are applied.
struct GolferIdent {
    std::int16_t golfer_id = 0;
    std::int16_t tour = 0;
    char last_name[16] = {};
    char first_name[16] = {};
    NameKey last_key, first_key; // name_key of last_name, first_name
};

// "Smith, John (tour 1)", and with the ID before it "7 Smith, John (tour 1)".
std::string golfer_name(const GolferIdent& g);
std::string golfer_who(const GolferIdent& g);

// The golfer a row names: by golfer_id (any tour or names given beside it
// must be that golfer's), or by tour, last name and, where needed, first
// name. No match, or more than one, refuses the row.
class GolferFinder {
public:
    // The columns that name a golfer in a file.
    struct Columns {
        std::string_view id, tour, last_name, first_name;
    };
    // Reads who every golfer is, in ID order; the rows come from t. A read
    // of the golfer file that fails is noted (note_read_failure).
    GolferFinder(const Table& t, const Columns& columns);

    // The golfer of a row, or null with the reason in rd.
    const GolferIdent* find(const Table& t, const csv::Row& row, RowReader& rd) const;

private:
    // The place in heads_ of a tour and last name: the one that holds its
    // first golfer (1 up), or the empty one (0) where it goes.
    std::uint32_t* slot(int tour, const NameKey& last);
    const std::uint32_t* slot(int tour, const NameKey& last) const;

    Table::Col tour_, last_, first_, id_;
    std::vector<GolferIdent> golfers_; // in ID order
    // Golfers by tour and last name: heads_ is an open-addressed table of
    // each name's first golfer, next_ the next golfer of the same name
    // (both 1 up into golfers_, 0 for none).
    std::vector<std::uint32_t> heads_, next_;
    std::size_t mask_ = 0;
};

} // namespace transfer
