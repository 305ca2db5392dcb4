// Names folded through utf8proc and matched by their folded letters.
#include "tools/name_match.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <utf8proc.h>

#include "charset/cp437.h"

namespace names {
namespace {

// The compatibility decomposition, case folded, marks and the characters
// that show nothing stripped: "Å" is "a", "ﬁ" is "fi", "İ" is "i".
constexpr auto kFoldOptions = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE |
                                                             UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK | UTF8PROC_IGNORE);

// The plain reading of the letters (case folded) that no decomposition
// takes apart, as the names of the tours' players are written without them.
std::string_view plain_letters(char32_t cp) {
    switch (cp) {
    case U'ø': return "o";
    case U'ł': return "l";
    case U'đ': return "d";
    case U'ð': return "d";
    case U'ħ': return "h";
    case U'ı': return "i";
    case U'ŧ': return "t";
    case U'æ': return "ae";
    case U'œ': return "oe";
    case U'þ': return "th";
    case U'ß': return "ss";
    default: return {};
    }
}

bool is_blank(char32_t cp) {
    return cp == '\t' || cp == '\n' || cp == '\r' || utf8proc_category(static_cast<utf8proc_int32_t>(cp)) == UTF8PROC_CATEGORY_ZS;
}

bool is_letter_or_digit(char32_t cp) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
        return true;
    default:
        return false;
    }
}

// A word ends at a blank: one space between words, none at either end.
void word_break(std::string* out) {
    if (!out->empty() && out->back() != ' ') out->push_back(' ');
}

void end_words(std::string* out) {
    if (!out->empty() && out->back() == ' ') out->pop_back();
}

std::string without_blanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// Each code page 437 character folded (its letters and digits alone).
const std::array<std::string, 256>& cp437_folds() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int b = 0x20; b < 0x100; ++b) {
            if (b == 0x7F) continue; // the picture of DEL: no letter
            std::string utf8;
            charset::append_utf8(utf8, charset::cp437_to_unicode(static_cast<std::uint8_t>(b)));
            t[static_cast<std::size_t>(b)] = fold(utf8);
        }
        return t;
    }();
    return table;
}

std::u32string code_points(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        utf8proc_int32_t cp = 0;
        const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                                        static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
        if (n <= 0) break;
        out.push_back(static_cast<char32_t>(cp));
        i += static_cast<std::size_t>(n);
    }
    return out;
}

// More than a golfer's two names can hold (15 characters each, a few bytes
// a letter once folded), and more words than any name has.
constexpr std::size_t kMostLetters = 128;
constexpr long kMostWords = 12;

bool first_matches(const std::string& stored, bool cut, const std::string& given) {
    return stored.empty() || stored == given || (cut && given.size() > stored.size() && given.starts_with(stored));
}

// The name a page gives without what follows it in brackets (an amateur's
// "(a)", a country) or a mark of its own ("*"), and without blanks around it.
std::string_view bare(std::string_view p) {
    for (;;) {
        while (!p.empty() && (p.back() == ' ' || p.back() == '\t' || p.back() == '*')) p.remove_suffix(1);
        if (p.empty() || p.back() != ')') break;
        const std::size_t open = p.rfind('(');
        if (open == std::string_view::npos || open == 0) break;
        p = p.substr(0, open);
    }
    while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.remove_prefix(1);
    return p;
}

} // namespace

bool fold_words(std::string_view utf8, std::string* out) {
    out->clear();
    out->reserve(utf8.size());
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        for (const char c : utf8) {
            if (c >= 'A' && c <= 'Z')
                out->push_back(static_cast<char>(c - 'A' + 'a'));
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                out->push_back(c);
            else if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                word_break(out);
        }
        end_words(out);
        return true;
    }
    std::vector<utf8proc_int32_t> cps(utf8.size() + 8);
    utf8proc_ssize_t n = 0;
    for (;;) {
        n = utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                               static_cast<utf8proc_ssize_t>(utf8.size()), cps.data(),
                               static_cast<utf8proc_ssize_t>(cps.size()), kFoldOptions);
        if (n < 0) {
            out->clear();
            return false;
        }
        if (static_cast<std::size_t>(n) <= cps.size()) break;
        cps.resize(static_cast<std::size_t>(n));
    }
    for (utf8proc_ssize_t i = 0; i < n; ++i) {
        const auto cp = static_cast<char32_t>(cps[static_cast<std::size_t>(i)]);
        if (const std::string_view plain = plain_letters(cp); !plain.empty())
            out->append(plain);
        else if (is_letter_or_digit(cp))
            charset::append_utf8(*out, cp);
        else if (is_blank(cp))
            word_break(out);
    }
    end_words(out);
    return true;
}

std::string fold(std::string_view utf8) {
    std::string words;
    if (!fold_words(utf8, &words)) return {};
    return without_blanks(std::move(words));
}

std::string fold_cp437(const char* s, std::size_t n) {
    const auto& folds = cp437_folds();
    std::string out;
    for (std::size_t i = 0; i < n && s[i] != '\0'; ++i) out += folds[static_cast<unsigned char>(s[i])];
    return out;
}

int distance(std::string_view a8, std::string_view b8) {
    const std::u32string a = code_points(a8), b = code_points(b8);
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

TourNames::TourNames(const std::vector<Golfer>& golfers) {
    constexpr std::size_t kStoredChars = 15; // a stored name's most
    folded_.reserve(golfers.size());
    for (const Golfer& g : golfers) {
        Folded f;
        f.last = fold_cp437(g.last_name.data(), g.last_name.size());
        f.first = fold_cp437(g.first_name.data(), g.first_name.size());
        f.last_cut = strnlen(g.last_name.data(), g.last_name.size()) >= kStoredChars;
        f.first_cut = strnlen(g.first_name.data(), g.first_name.size()) >= kStoredChars;
        folded_.push_back(std::move(f));
    }
    by_last_.reserve(folded_.size());
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        if (folded_[i].last.empty()) continue;
        by_last_.emplace_back(folded_[i].last, static_cast<std::uint32_t>(i));
        if (folded_[i].last_cut) cut_.push_back(static_cast<std::uint32_t>(i));
    }
    std::sort(by_last_.begin(), by_last_.end());
}

void TourNames::add_matches(const std::string& last, const std::string& first, bool any_first,
                            std::vector<std::size_t>* found) const {
    if (last.empty()) return;
    const auto match = [&](std::uint32_t i) {
        const Folded& f = folded_[i];
        if (any_first || first_matches(f.first, f.first_cut, first)) found->push_back(i);
    };
    const auto [from, to] = std::equal_range(
        by_last_.begin(), by_last_.end(), std::string_view(last),
        [](const auto& x, const auto& y) {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string_view>)
                return x < y.first;
            else
                return x.first < y;
        });
    for (auto it = from; it != to; ++it) match(it->second);
    for (const std::uint32_t i : cut_) {
        const std::string& stored = folded_[i].last;
        if (last.size() > stored.size() && std::string_view(last).starts_with(stored)) match(i);
    }
}

std::vector<std::size_t> TourNames::find(std::string_view player) const {
    std::vector<std::size_t> found;
    const std::string_view p = bare(player);
    const std::size_t comma = p.find(',');
    if (comma != std::string_view::npos) {
        // "Last, First"
        const std::string last = fold(p.substr(0, comma)), first = fold(p.substr(comma + 1));
        add_matches(last, first, first.empty(), &found);
    } else {
        std::string folded;
        fold_words(p, &folded);
        // No golfer's two names come near this many letters or words: the
        // name names none (and the parts below are not tried, each a copy).
        if (folded.size() > kMostLetters || std::count(folded.begin(), folded.end(), ' ') >= kMostWords) return found;
        std::vector<std::string> words;
        for (std::size_t at = 0; at < folded.size();) {
            const std::size_t end = std::min(folded.find(' ', at), folded.size());
            words.push_back(folded.substr(at, end - at));
            at = end + 1;
        }
        const auto joined = [&](std::size_t from, std::size_t to) {
            std::string s;
            for (std::size_t k = from; k < to; ++k) s += words[k];
            return s;
        };
        // Every place the words may part at, the first name before the last
        // ("Sang Hyun Park"); where that names no golfer, after it ("PARK
        // Sang Hyun"), so that "John Paul" is John Paul even where the tour
        // also has a Paul John.
        for (std::size_t k = 1; k < words.size(); ++k) add_matches(joined(k, words.size()), joined(0, k), false, &found);
        if (found.empty())
            for (std::size_t k = 1; k < words.size(); ++k)
                add_matches(joined(0, k), joined(k, words.size()), false, &found);
        // A last name alone, where the tour has one golfer of it.
        if (found.empty()) add_matches(joined(0, words.size()), "", true, &found);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<std::size_t> TourNames::closest(std::string_view player, std::size_t n) const {
    if (n == 0) return {};
    const std::string_view p = bare(player);
    const std::size_t comma = p.find(',');
    std::string given =
        comma == std::string_view::npos ? fold(p) : fold(p.substr(comma + 1)) + fold(p.substr(0, comma));
    // Past a golfer's longest names, more letters only add to every distance.
    if (given.size() > kMostLetters) given.resize(kMostLetters);
    std::vector<std::pair<int, std::size_t>> best; // (distance, golfer), the n closest so far
    const int given_size = static_cast<int>(code_points(given).size());
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        const Folded& f = folded_[i];
        const std::string first_last = f.first + f.last;
        // Names whose lengths differ by more than the n-th distance so far
        // cannot come closer.
        const int size_apart = std::abs(static_cast<int>(code_points(first_last).size()) - given_size);
        if (best.size() == n && size_apart >= best.back().first) continue;
        const int d = std::min(distance(given, first_last), distance(given, f.last + f.first));
        if (best.size() == n && d >= best.back().first) continue;
        best.insert(std::upper_bound(best.begin(), best.end(), std::make_pair(d, i)), {d, i});
        if (best.size() > n) best.pop_back();
    }
    std::vector<std::size_t> out;
    for (const auto& [d, i] : best) out.push_back(i);
    return out;
}

} // namespace names
