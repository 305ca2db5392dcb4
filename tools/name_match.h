// Players' names as results pages print them, matched to a tour's golfers
// as the data files hold them.
//
// Both names are folded first (fold): the Unicode compatibility
// decomposition, case folding and the marks stripped, by utf8proc; the few
// letters no decomposition reaches (ø, ł, đ, æ, œ, þ, ...) by a short table;
// then only the letters and digits are kept, so that "Åberg" and "Aberg",
// "Højgaard" and "Hojgaard", "J.B." and "JB", "Sang-hyun" and "Sang Hyun"
// fold alike. A page's player is one text ("First Last", "Last, First",
// "LAST First"): it is tried at each place its words may part into a first
// and a last name, the first name first, then, where that finds no golfer,
// the last name first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace names {

// A UTF-8 text folded, its blanks kept as single spaces between words (no
// blank at either end). False for bytes that are not UTF-8.
bool fold_words(std::string_view utf8, std::string* out);
// A UTF-8 text folded to its letters and digits alone ("" for bytes that
// are not UTF-8).
std::string fold(std::string_view utf8);
// A stored name (code page 437, up to its NUL) folded to its letters and
// digits alone.
std::string fold_cp437(const char* s, std::size_t n);

// The edit distance between two folded names: the letters to add, drop or
// change to make one the other.
int distance(std::string_view a, std::string_view b);

// A golfer's names as the data file holds them, and its ID.
struct Golfer {
    std::int16_t golfer_id = 0;
    std::string last_name, first_name; // code page 437
};

// The golfers of a tour by their folded names.
class TourNames {
public:
    explicit TourNames(const std::vector<Golfer>& golfers);

    // The golfers a player's name names (indexes into golfers): none, one,
    // or, for a name that does not tell them apart, several.
    std::vector<std::size_t> find(std::string_view player) const;
    // Up to n golfers whose names are the closest to the player's, closest
    // first (ties in golfers' order).
    std::vector<std::size_t> closest(std::string_view player, std::size_t n) const;

private:
    struct Folded {
        std::string last, first;
        bool last_cut = false, first_cut = false; // 15 characters: maybe cut short of the real name
    };
    // Adds to *found each golfer of that folded last and first name.
    void add_matches(const std::string& last, const std::string& first, bool any_first,
                     std::vector<std::size_t>* found) const;

    std::vector<Folded> folded_;
    // (folded last name, golfer), sorted: a name's golfers in golfers' order.
    std::vector<std::pair<std::string_view, std::uint32_t>> by_last_;
    std::vector<std::uint32_t> cut_; // golfers whose last name may be cut short
};

} // namespace names
