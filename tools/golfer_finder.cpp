// Golfers found by ID or by tour and name, against one read of the golfer
// file: a sorted list for the IDs and a hash table of tour and last name,
// whose chains run in ID order.
#include "tools/golfer_finder.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "db/store.h"
#include "league/records.h"

namespace transfer {
namespace {

// Makes the form in which names are compared: the text up to the first NUL or n, without outer
// spaces, cut to 15 bytes, with a to z raised to capitals. "  Smith " and "SMITH" give the same
// key; a field of spaces gives an empty one.
NameKey name_key(const char* cp437, std::size_t n) {
    std::size_t b = 0, e = 0;
    while (e < n && cp437[e] != 0) ++e;
    while (b < e && cp437[b] == ' ') ++b;
    while (e > b && cp437[e - 1] == ' ') --e;
    NameKey k;
    std::memcpy(k.c, cp437 + b, std::min(e - b, sizeof k.c - 1));
    // The unsigned cast makes one comparison test both ends of a to z: 'c' gives 2 and is lowered
    // by 32 to 'C', while 'A' wraps to 224 and stays. Bytes above 127 stay as they are.
    for (char& c : k.c) // all 16 bytes at once
        c = static_cast<char>(static_cast<unsigned char>(c) -
                              (static_cast<unsigned char>(c - 'a') < 26 ? 'a' - 'A' : 0));
    return k;
}
// Takes the bound from the array, so a name that fills its field without a NUL is not read past
// its end.
template <std::size_t N> NameKey name_key(const char (&s)[N]) { return name_key(s, N); }

// Lets a refusal be recorded and returned as null in one statement.
const GolferIdent* none(RowReader& rd, const std::string& why) {
    rd.fail(why);
    return nullptr;
}

} // namespace

std::string golfer_name(const GolferIdent& g) {
    return text_of(g.last_name) + ", " + text_of(g.first_name) + " (tour " + str(g.tour) + ")";
}
std::string golfer_who(const GolferIdent& g) { return str(g.golfer_id) + " " + golfer_name(g); }

GolferFinder::GolferFinder(const Table& t, const Columns& columns)
    : tour_(t.col(columns.tour)), last_(t.col(columns.last_name)), first_(t.col(columns.first_name)),
      id_(t.col(columns.id)) {
    league::GolferBytes b{};
    league::GolferRecord r;
    int rc = store_first(league::kKeyGolferId, b.data());
    // Reading by the ID key leaves golfers_ in ascending ID order, which the binary search in
    // find() and the order of the name chains rely on.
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
    // Any nonzero code ends the loop, but only kStoreNoRecord means the file was read to its end.
    if (rc != kStoreNoRecord) note_read_failure(isam_err, isam_fil);
    // The name table: at most half full. Built from the highest ID down,
    // so that each chain runs in ID order.
    std::size_t size = 16;
    while (size < 2 * golfers_.size()) size *= 2;
    // The size is a power of two, so the mask can stand in for a modulo: 8 golfers get 16 slots, 9
    // get 32.
    mask_ = size - 1;
    // 0 marks a free slot or the end of a chain, so both tables hold golfer index + 1.
    heads_.assign(size, 0);
    next_.assign(golfers_.size(), 0);
    for (std::size_t i = golfers_.size(); i-- > 0;) {
        // One slot serves all golfers of a tour and last name. For indexes 2 and 5, 5 goes in
        // first (head 6), then 2 links to it (next_[2] = 6, head 3).
        std::uint32_t& head = *slot(golfers_[i].tour, golfers_[i].last_key);
        next_[i] = head;
        head = static_cast<std::uint32_t>(i + 1);
    }
}

// A golfer_id decides alone, and the tour and names given beside it must agree with it; without
// one, tour and last name must lead to a single golfer. The pointer returned points into golfers_,
// so it must not outlive the finder.
const GolferIdent* GolferFinder::find(const Table& t, const csv::Row& row, RowReader& rd) const {
    const bool named = !rd.is_empty(tour_) || !rd.is_empty(last_) || !rd.is_empty(first_);
    std::int16_t tour = 0;
    char last[16] = {};
    char first[16] = {};
    if (!rd.is_empty(tour_) && !rd.integer_into(tour_, R::kTour, &tour)) return nullptr;
    if (named && (!rd.text(last_, 15, last) || !rd.text(first_, 15, first))) return nullptr;
    const NameKey given_last = name_key(last), given_first = name_key(first);
    // A lambda, so that the text is built only for a row that is refused.
    const auto shown = [&] {
        return data_text::quoted(std::string(t.get(row, last_)) +
                                 (given_first.empty() ? "" : ", " + std::string(t.get(row, first_))));
    };
    if (!rd.is_empty(id_)) {
        long id = 0;
        if (!rd.integer(id_, R::kGolferId.low, R::kGolferId.high, &id)) return nullptr;
        // Finds the first ID not below the one asked for: with 3, 7 and 9 on file, 8 lands on 9
        // and is refused, and 10 lands on the end, which must be tested before it is read.
        const auto it = std::lower_bound(golfers_.begin(), golfers_.end(), id,
                                         [](const GolferIdent& g, long v) { return g.golfer_id < v; });
        if (it == golfers_.end() || it->golfer_id != id) return none(rd, "golfer_id " + str(id) + " is not on file");
        const GolferIdent& g = *it;
        // A field left empty agrees with any golfer.
        const bool same = (tour == 0 || tour == g.tour) && (given_last.empty() || given_last == g.last_key) &&
                          (given_first.empty() || given_first == g.first_key);
        if (named && !same)
            return none(rd, "golfer_id " + str(id) + " is " + golfer_name(g) + ", not the " +
                                (tour ? "tour " + str(tour) + " golfer " : "golfer ") + shown());
        return &g;
    }
    if (!named) return none(rd, "the row names no golfer: give golfer_id, or tour and last_name");
    // The tour is part of the hash, so a name alone cannot be looked up.
    if (tour == 0) return none(rd, "tour is needed to find golfer " + shown() + " by name");
    if (given_last.empty()) return none(rd, "last_name is needed to find a golfer by name");
    // The first few golfers of that name (named in the reason), and how many.
    const GolferIdent* found[5] = {};
    std::size_t count = 0;
    // The chain holds just this tour and last name, so only the first name is left to compare.
    for (std::uint32_t at = *slot(tour, given_last); at != 0; at = next_[at - 1]) {
        const GolferIdent& g = golfers_[at - 1];
        if (given_first.empty() || given_first == g.first_key) {
            // Counting goes on past the five kept, so 7 matches are reported as 7, with five
            // listed and "; ..." after them.
            if (count < std::size(found)) found[count] = &g;
            ++count;
        }
    }
    if (count == 0) return none(rd, "no golfer of tour " + str(tour) + " is named " + shown());
    if (count > 1) {
        std::string which;
        for (std::size_t i = 0; i < count && i < std::size(found); ++i) which += (i ? "; " : "") + golfer_who(*found[i]);
        if (count > std::size(found)) which += "; ...";
        return none(rd, str(static_cast<long>(count)) + " golfers of tour " + str(tour) + " are named " + shown() +
                            " (" + which + "): give " + (given_first.empty() ? "first_name or " : "") + "golfer_id");
    }
    return found[0];
}

std::uint32_t* GolferFinder::slot(int tour, const NameKey& last) {
    // as_const picks the const overload; without it this function would call itself.
    return const_cast<std::uint32_t*>(std::as_const(*this).slot(tour, last));
}

// Returns the slot that holds this tour and last name, or the free one where they would go, so the
// constructor can fill it and find() reads 0 there as no match.
const std::uint32_t* GolferFinder::slot(int tour, const NameKey& last) const {
    std::uint64_t hi, lo;
    std::memcpy(&hi, last.c, 8);
    std::memcpy(&lo, last.c + 8, 8);
    // Every byte of the name counts in the place (the mix of splitmix64).
    std::uint64_t h = hi ^ (lo * 0x9E3779B97F4A7C15u) ^ static_cast<std::uint64_t>(tour);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
    h ^= h >> 31;
    // Steps to the next slot on a collision, wrapping from the last to the first. The loop ends
    // because at least half of the slots stay free.
    for (std::size_t i = static_cast<std::size_t>(h) & mask_;; i = (i + 1) & mask_) {
        const std::uint32_t at = heads_[i];
        if (at == 0) return &heads_[i];
        const GolferIdent& g = golfers_[at - 1];
        if (g.tour == tour && g.last_key == last) return &heads_[i];
    }
}

} // namespace transfer
