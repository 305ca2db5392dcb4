// fairquill-data import leaderboard --tour N FILE: a tour's week from its
// leaderboard as a results page publishes it, saved or pasted (CSV or
// tab-separated, told apart by the header line).
//
// The columns are found by the headers such pages give them, in any case
// and spacing (POS, PLAYER, R1 ... R5, TOT, EARNINGS and their other
// names); any other column (TO PAR, THRU, TODAY, FEDEX PTS, a blank one) is
// passed over. A row becomes the tour golfer's week as `import results`
// takes it: POS "1", "T4" or "=4" is the place; CUT and MC are a missed cut
// (round 1 -1, the other rounds 0), and WD, DQ and MDF count as one too, as
// most leagues count them; a player with no rounds did not play. The player
// is found by the folded forms of the names (tools/name_match.h), and every
// row whose player is no golfer of the tour, or more than one, is listed at
// once; with --add-missing a player who is none is added as a new golfer of
// the tour in the same batch. The rest is the results import's: all or
// nothing, the week of curwk.dat unless --week gives one, the rows that
// will count for nothing warned of.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <utf8proc.h>

#include "charset/cp437.h"
#include "db/store.h"
#include "league/records.h"
#include "tools/data_text.h"
#include "tools/data_transfer.h"
#include "tools/name_match.h"
#include "tools/transfer.h"
#include "tools/transfer_results.h"

namespace transfer {
namespace {

using namespace results;

// ---- the columns ----------------------------------------------------------

enum class Field { kPlace, kPlayer, kRound, kTotal, kMoney };

// The names results pages give the columns, as header_key makes them.
struct Synonym {
    std::string_view key;
    Field field;
    int round = 0; // of a round column, 0 up
};
constexpr Synonym kSynonyms[] = {
    {"pos", Field::kPlace},       {"position", Field::kPlace}, {"place", Field::kPlace},
    {"player", Field::kPlayer},   {"name", Field::kPlayer},    {"golfer", Field::kPlayer},
    {"tot", Field::kTotal},       {"total", Field::kTotal},    {"strokes", Field::kTotal},
    {"earnings", Field::kMoney},  {"money", Field::kMoney},    {"prize", Field::kMoney},
    {"purse", Field::kMoney},     {"prizemoney", Field::kMoney}, {"winnings", Field::kMoney},
};
// A round's column: R1, Rd1, Rnd1, Round 1 (to 5).
constexpr std::string_view kRoundPrefixes[] = {"r", "rd", "rnd", "round"};

// A header as it is looked up: its ASCII letters and digits in lower case
// ("Round 1" is "round1", "Pos." is "pos", "TO PAR" is "topar").
std::string header_key(std::string_view s) {
    std::string k;
    for (const char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return k;
}

// The field of a header, or false for a column the import passes over.
bool field_of(std::string_view header, Field* field, int* round) {
    const std::string k = header_key(header);
    for (const Synonym& s : kSynonyms)
        if (s.key == k) {
            *field = s.field;
            *round = 0;
            return true;
        }
    for (const std::string_view p : kRoundPrefixes)
        if (k.size() == p.size() + 1 && k.starts_with(p) && k.back() >= '1' && k.back() <= '0' + league::kRounds) {
            *field = Field::kRound;
            *round = k.back() - '1';
            return true;
        }
    return false;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// What a page prints for nothing: a blank, a dash or two.
bool none_shown(std::string_view s) {
    return s.empty() || s == "-" || s == "--" || s == "\u2013" || s == "\u2014";
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

long digits_value(std::string_view s) { // at most 9 digits: the callers see to it
    long v = 0;
    for (const char c : s) v = v * 10 + (c - '0');
    return v;
}

// ---- the fields -----------------------------------------------------------

// A POS: a place, a missed cut (with what it was called), or none.
struct Position {
    enum Kind { kNone, kPlace, kCut } kind = kNone;
    int place = 0;
    std::string_view note; // for the dry run's line
};

bool read_position(std::string_view s, Position* p) {
    s = trimmed(s);
    if (none_shown(s)) return true;
    std::string up(s);
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Cut {
        std::string_view shown;
        std::string_view note;
    };
    static constexpr Cut kCuts[] = {{"CUT", ""}, {"MC", ""},
                                    {"WD", " (WD: counted as a missed cut)"},
                                    {"W/D", " (WD: counted as a missed cut)"},
                                    {"DQ", " (DQ: counted as a missed cut)"},
                                    {"MDF", " (MDF: counted as a missed cut)"}};
    for (const Cut& c : kCuts)
        if (up == c.shown) {
            p->kind = Position::kCut;
            p->note = c.note;
            return true;
        }
    std::string_view n = up;
    if (n.front() == 'T' || n.front() == '=') n.remove_prefix(1); // a tie
    if (!all_digits(n) || n.size() > 3 || digits_value(n) < 1) return false;
    p->kind = Position::kPlace;
    p->place = static_cast<int>(digits_value(n));
    return true;
}

// A round's strokes or a total: a whole number, or none shown (0).
bool read_strokes(std::string_view s, long high, long* out) {
    s = trimmed(s);
    *out = 0;
    if (none_shown(s)) return true;
    if (!all_digits(s) || s.size() > 5 || digits_value(s) > high) return false;
    *out = digits_value(s);
    return true;
}

// Money in whole dollars: "$1,935,000", "1,935,000", "1935000", none shown;
// cents are rounded to the dollar.
bool read_money(std::string_view s, long* out) {
    s = trimmed(s);
    *out = 0;
    if (none_shown(s)) return true;
    if (s.front() == '$') s = trimmed(s.substr(1));
    std::string_view cents;
    if (const std::size_t dot = s.find('.'); dot != std::string_view::npos) {
        cents = s.substr(dot + 1);
        s = s.substr(0, dot);
        if (!all_digits(cents)) return false;
    }
    std::string digits;
    if (s.find(',') != std::string_view::npos) {
        // Thousands apart: 1 to 3 digits, then groups of 3.
        std::size_t at = 0;
        for (;;) {
            const std::size_t comma = std::min(s.find(',', at), s.size());
            const std::string_view group = s.substr(at, comma - at);
            if (!all_digits(group) || group.size() > 3 || (at > 0 && group.size() != 3)) return false;
            digits += group;
            if (comma == s.size()) break;
            at = comma + 1;
        }
    } else {
        if (!all_digits(s)) return false;
        digits = s;
    }
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 9) return false;
    long v = digits_value(digits);
    if (!cents.empty() && cents[0] >= '5') ++v; // half a dollar and more rounds up
    *out = v;
    return true;
}

// ---- a new golfer's names -------------------------------------------------

// The words that belong to the last name that follows them ("van Rooyen",
// "De La Cruz") and the ones after a last name that belong to it ("Love III").
bool is_particle(std::string_view w) {
    static constexpr std::string_view kParticles[] = {"van", "von", "de",  "der", "den", "du", "da", "di",
                                                      "del", "della", "le", "la", "ten", "ter", "dos", "das"};
    return std::find(std::begin(kParticles), std::end(kParticles), header_key(w)) != std::end(kParticles);
}
bool is_suffix(std::string_view w) {
    const std::string k = header_key(w);
    return k == "jr" || k == "sr" || k == "ii" || k == "iii" || k == "iv";
}

// The code points of UTF-8 text, each handed to f; false for bytes that are
// not UTF-8.
template <class F> bool each_code_point(std::string_view w, F f) {
    for (std::size_t i = 0; i < w.size();) {
        utf8proc_int32_t cp = 0;
        const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(w.data() + i),
                                        static_cast<utf8proc_ssize_t>(w.size() - i), &cp);
        if (n <= 0) return false;
        f(cp);
        i += static_cast<std::size_t>(n);
    }
    return true;
}

// A word in capitals (two letters or more, none small), as "SCHEFFLER Scottie".
bool in_capitals(std::string_view w) {
    int capitals = 0, small = 0;
    if (!each_code_point(w, [&](utf8proc_int32_t cp) {
            capitals += utf8proc_isupper(cp) ? 1 : 0;
            small += utf8proc_islower(cp) ? 1 : 0;
        }))
        return false;
    return capitals >= 2 && small == 0;
}

// "SCHEFFLER" as "Scheffler", "O'NEIL-SMITH" as "O'Neil-Smith".
std::string title_case(std::string_view w) {
    std::string out;
    bool word_start = true;
    each_code_point(w, [&](utf8proc_int32_t cp) {
        const bool letter = utf8proc_isupper(cp) || utf8proc_islower(cp);
        if (letter && !word_start) cp = utf8proc_tolower(cp);
        word_start = !letter;
        utf8proc_uint8_t buf[4];
        out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(utf8proc_encode_char(cp, buf)));
    });
    return out;
}

std::string joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t k = from; k < to; ++k) {
        if (k > from) s += ' ';
        s.append(words[k]);
    }
    return s;
}

// A player's name as the page prints it parted into a last and a first name.
void split_name(std::string_view player, std::string* last, std::string* first) {
    player = trimmed(player);
    if (const std::size_t comma = player.find(','); comma != std::string_view::npos) {
        *last = trimmed(player.substr(0, comma));
        *first = trimmed(player.substr(comma + 1));
        return;
    }
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < player.size();) {
        const std::size_t end = std::min(player.find(' ', at), player.size());
        if (end > at) words.push_back(player.substr(at, end - at));
        at = end + 1;
    }
    const std::size_t n = words.size();
    if (n <= 1) {
        *last = joined(words, 0, n);
        first->clear();
        return;
    }
    // "SCHEFFLER Scottie": the words in capitals first are the last name.
    std::size_t caps = 0;
    while (caps < n && in_capitals(words[caps])) ++caps;
    if (caps > 0 && caps < n) {
        last->clear();
        for (std::size_t k = 0; k < caps; ++k) {
            if (k > 0) *last += ' ';
            *last += title_case(words[k]);
        }
        *first = joined(words, caps, n);
        return;
    }
    std::size_t from = n - 1;
    if (from > 1 && is_suffix(words[from])) --from;
    while (from > 1 && is_particle(words[from - 1])) --from;
    *last = joined(words, from, n);
    *first = joined(words, 0, from);
}

// ---- the leaderboard ------------------------------------------------------

class Leaderboard {
public:
    explicit Leaderboard(const LeaderboardImport& how) : how_(how) {}
    bool header(const csv::File& f, Refusal* err);
    bool prepare(Refusal* err, Plan* plan);
    std::size_t rows() const { return rows_.size(); }

private:
    struct Row {
        int line = 0;
        std::vector<std::string_view> fields; // as wide as the header
    };
    // A column found: its index and the header as the file names it.
    struct Col {
        int index = -1;
        std::string name;
        bool found() const { return index >= 0; }
    };
    std::string_view get(const Row& r, const Col& c) const {
        return c.found() ? r.fields[static_cast<std::size_t>(c.index)] : std::string_view();
    }
    bool read_row(const Row& r, Refusal* err, ResultChange* c, std::string_view* player) const;
    static bool fail(Refusal* err, int line, std::string reason) {
        err->line = line;
        err->reason = std::move(reason);
        return false;
    }

    LeaderboardImport how_;
    Col place_, player_, total_, money_;
    std::array<Col, league::kRounds> rounds_;
    std::vector<Row> rows_;
};

bool Leaderboard::header(const csv::File& f, Refusal* err) {
    if (f.rows.empty()) return fail(err, 1, "the file has no header row");
    const csv::Row& head = f.rows[0];
    for (std::uint32_t i = 0; i < head.count; ++i) {
        const std::string_view name = f.field(head, i);
        Field field;
        int round = 0;
        if (!field_of(name, &field, &round)) continue;
        Col* c = field == Field::kPlace    ? &place_
                 : field == Field::kPlayer ? &player_
                 : field == Field::kTotal  ? &total_
                 : field == Field::kMoney  ? &money_
                                           : &rounds_[static_cast<std::size_t>(round)];
        if (c->found())
            return fail(err, head.line, "columns " + data_text::quoted(c->name) + " and " +
                                            data_text::quoted(std::string(name)) + " are the same column");
        c->index = static_cast<int>(i);
        c->name = trimmed(name);
    }
    if (!player_.found()) return fail(err, head.line, "the file has no player column (PLAYER, Player or Name)");
    if (!rounds_[0].found())
        return fail(err, head.line, "the file has no column of round 1 (R1, Rd1 or Round 1)");
    const std::size_t width = head.count;
    std::vector<std::string_view> header_fields;
    for (std::uint32_t i = 0; i < head.count; ++i) header_fields.push_back(f.field(head, i));
    for (std::size_t k = 1; k < f.rows.size(); ++k) {
        const csv::Row& r = f.rows[k];
        Row row;
        row.line = r.line;
        bool blank = true;
        for (std::uint32_t i = 0; i < r.count; ++i) {
            const std::string_view v = f.field(r, i);
            if (!trimmed(v).empty()) {
                blank = false;
                // A cell past the header's columns: the row does not line up
                // with the header (blank ones, trailing tabs, are nothing).
                if (i >= width)
                    return fail(err, r.line, "the row has " + str(r.count) + " fields and something in field " +
                                                 str(i + 1) + ", the header " + str(static_cast<long>(width)));
            }
            if (i < width) row.fields.push_back(v);
        }
        if (blank) continue; // a blank line of the paste
        row.fields.resize(width);
        if (row.fields == header_fields) continue; // the header again, as a long page repeats it
        rows_.push_back(std::move(row));
    }
    return true;
}

// A row's values as the results import takes them (the golfer not yet
// found), and the player it names.
bool Leaderboard::read_row(const Row& r, Refusal* err, ResultChange* c, std::string_view* player) const {
    *player = trimmed(get(r, player_));
    if (player->empty()) return fail(err, r.line, "the row names no player");
    std::string words;
    if (!names::fold_words(*player, &words))
        return fail(err, r.line, player_.name + " " + data_text::quoted(std::string(*player)) + " is not UTF-8 text");
    Position pos;
    if (!read_position(get(r, place_), &pos))
        return fail(err, r.line, place_.name + " " + data_text::quoted(std::string(get(r, place_))) +
                                     " is not a place (1, T4 or =4), CUT, MC, WD, DQ or MDF");
    long strokes[league::kRounds] = {};
    bool any_round = false;
    for (std::size_t i = 0; i < rounds_.size(); ++i) {
        if (!read_strokes(get(r, rounds_[i]), R::kRound.high, &strokes[i]))
            return fail(err, r.line, rounds_[i].name + " " + data_text::quoted(std::string(get(r, rounds_[i]))) +
                                         " is not a round's strokes (a whole number up to " + str(R::kRound.high) + ")");
        any_round = any_round || strokes[i] != 0;
    }
    long money = 0;
    if (!read_money(get(r, money_), &money))
        return fail(err, r.line, money_.name + " " + data_text::quoted(std::string(get(r, money_))) +
                                     " is not an amount of money ($1,935,000, 1935000 or none)");
    if (!R::kMoney.holds(money))
        return fail(err, r.line, money_.name + " " + str(money) + " is outside " + str(R::kMoney.low) + " to " +
                                     str(R::kMoney.high));
    if (pos.kind == Position::kCut) {
        // Round 1 holds the missed cut; what was played before it, and any
        // money, do not count.
        c->rounds[0] = -1;
        c->note = pos.note;
        c->place = 0;
        return true;
    }
    if (pos.kind == Position::kPlace && !any_round)
        return fail(err, r.line, place_.name + " " + data_text::quoted(std::string(get(r, place_))) +
                                     " gives a place, but the row has no rounds");
    long sum = 0;
    for (std::size_t i = 0; i < rounds_.size(); ++i) {
        c->rounds[i] = static_cast<std::int16_t>(strokes[i]);
        sum += strokes[i];
    }
    long total = 0;
    if (!read_strokes(get(r, total_), 9999, &total))
        return fail(err, r.line, total_.name + " " + data_text::quoted(std::string(get(r, total_))) +
                                     " is not a number of strokes");
    if (total != 0 && total != sum)
        return fail(err, r.line, "the rounds add up to " + str(sum) + ", but " + total_.name + " is " + str(total));
    c->money = static_cast<std::int32_t>(money);
    c->place = static_cast<std::int16_t>(pos.place);
    return true;
}

// A golfer as a line names it: "412 Hojgaard, Nicolai".
std::string golfer_line(const names::Golfer& g) {
    return str(g.golfer_id) + " " + charset::cp437_to_utf8(g.last_name) + ", " +
           charset::cp437_to_utf8(g.first_name);
}

// A stored name field (code page 437) from UTF-8 text: the letters code
// page 437 lacks as their closest ones, cut to the first 15 characters.
// *otherwise tells whether it is stored otherwise than given; false with
// *why for text code page 437 cannot hold.
bool stored_name(const std::string& given, char (&out)[16], std::string* why, bool* otherwise) {
    std::string cp437;
    data_text::TextError bad;
    bool changed = false;
    if (!data_text::utf8_to_cp437(given, &cp437, &bad, &changed)) {
        *why = data_text::quoted(given) + ", character " + str(bad.character) + ": " + bad.reason;
        return false;
    }
    *otherwise = changed || cp437.size() > sizeof out - 1;
    std::memset(out, 0, sizeof out);
    std::memcpy(out, cp437.data(), std::min(cp437.size(), sizeof out - 1));
    return true;
}

bool Leaderboard::prepare(Refusal* err, Plan* plan) {
    const int tour = how_.tour;
    int week = how_.week;
    if (week < 0 && !week_of_curwk(&week, &err->reason, "give --week N")) {
        err->line = 1;
        return false;
    }
    // Who every golfer is: the tour's by their names, the highest ID for a
    // new one.
    std::vector<names::Golfer> golfers;
    int highest = 0;
    {
        league::GolferBytes b{};
        league::GolferRecord g;
        int rc = store_first(league::kKeyGolferId, b.data());
        for (; rc == 0; rc = store_next(league::kKeyGolferId, b.data())) {
            league::decode_week(b.data(), -1, &g);
            highest = std::max<int>(highest, g.golfer_id);
            if (g.tour != tour) continue;
            golfers.push_back({g.golfer_id, std::string(g.last_name, strnlen(g.last_name, sizeof g.last_name)),
                               std::string(g.first_name, strnlen(g.first_name, sizeof g.first_name))});
        }
        if (rc != kStoreNoRecord) {
            note_read_failure(isam_err, isam_fil);
            return false;
        }
    }
    const names::TourNames tour_names(golfers);
    WeekTournaments tournaments;
    const WeekTournament& wt = tournaments.of(tour, week);

    GolferRows rows;
    std::vector<league::GolferRecord> added;
    std::set<std::int16_t> seen;       // golfers of the rows
    std::set<std::string> new_players; // folded names of the players added
    std::vector<Refusal::Row> unmatched;
    std::size_t unmatched_rows = 0, not_found = 0;
    IdleRows idle;
    std::string notices;
    for (const Row& r : rows_) {
        ResultChange c;
        c.week = week;
        c.tour = static_cast<std::int16_t>(tour);
        c.tournament = &wt;
        std::string_view player;
        if (!read_row(r, err, &c, &player)) return false;
        if (const int beyond = round_beyond(c); beyond >= 0)
            return fail(err, r.line, beyond_reason(rounds_[static_cast<std::size_t>(beyond)].name, c, beyond));
        c.idle = idle_of(c);
        c.tournament = nullptr;
        const std::vector<std::size_t> found = tour_names.find(player);
        const std::string who = data_text::quoted(std::string(player));
        if (found.size() == 1) {
            const names::Golfer& g = golfers[found[0]];
            if (!seen.insert(g.golfer_id).second)
                return fail(err, r.line, "a second row for golfer " + golfer_line(g) + " (" + who + ")");
            idle.add(r.line, c);
            rows.push_back({g.golfer_id, c});
            continue;
        }
        if (found.empty() && how_.add_missing) {
            if (!new_players.insert(names::fold(player)).second)
                return fail(err, r.line, "a second row for the new player " + who);
            if (highest >= R::kGolferId.high) return fail(err, r.line, "no golfer ID is left for " + who);
            league::GolferRecord g; // every season array clear, as the roster screen adds one
            g.golfer_id = static_cast<std::int16_t>(++highest);
            g.tour = static_cast<std::int16_t>(tour);
            std::string last, first, why;
            split_name(player, &last, &first);
            bool last_otherwise = false, first_otherwise = false;
            if (!stored_name(last, g.last_name, &why, &last_otherwise) ||
                !stored_name(first, g.first_name, &why, &first_otherwise))
                return fail(err, r.line, "the new golfer " + who + " cannot be stored: " + why);
            // A name longer than the file holds is kept to its first 15
            // characters, which the matching takes for the whole name later.
            const std::string id = "import: golfer " + str(g.golfer_id) + ": ";
            if (last_otherwise) notices += id + last + " stored as " + text_of(g.last_name) + "\n";
            if (first_otherwise) notices += id + first + " stored as " + text_of(g.first_name) + "\n";
            LineBuilder line;
            if (plan->describe)
                line.put("would add golfer ").number(g.golfer_id).put(" of tour ").number(tour).put(": ")
                    .text(g.last_name).put(", ").text(g.first_name).put(", week ").number(week);
            merge_new(c, &g, plan->describe ? &line : nullptr);
            if (plan->describe) {
                plan->said.append(line.view()).append(c.note);
                if (c.idle != Idle::kNone) plan->said.append(idle_note(c));
                plan->said.push_back('\n');
            }
            idle.add(r.line, c);
            added.push_back(g);
            continue;
        }
        // Listed with the others once every row is read.
        ++unmatched_rows;
        if (found.empty()) ++not_found;
        constexpr std::size_t kListed = 100;
        if (unmatched.size() >= kListed) continue;
        std::string reason;
        if (found.empty()) {
            reason = who + " matches no golfer of tour " + str(tour);
            const std::vector<std::size_t> near = tour_names.closest(player, 3);
            for (std::size_t k = 0; k < near.size(); ++k)
                reason += (k ? "; " : "; the closest: ") + golfer_line(golfers[near[k]]);
        } else {
            reason = who + " matches " + str(static_cast<long>(found.size())) + " golfers of tour " + str(tour) + ": ";
            for (std::size_t k = 0; k < found.size() && k < 5; ++k) reason += (k ? "; " : "") + golfer_line(golfers[found[k]]);
            if (found.size() > 5) reason += "; ...";
        }
        unmatched.push_back({r.line, reason});
    }
    if (unmatched_rows > 0) {
        err->line = 0;
        err->reason = count_of(unmatched_rows, "player does", "players do") + " not match one golfer of tour " +
                      str(tour);
        err->rows = std::move(unmatched);
        if (unmatched_rows > err->rows.size())
            err->rows.push_back({0, "and " + count_of(unmatched_rows - err->rows.size(), "row", "rows") + " more"});
        if (not_found > 0 && !how_.add_missing)
            err->hint = "--add-missing adds the players who match no golfer as new golfers of tour " + str(tour);
        return false;
    }
    sort_by_golfer(&rows);
    // Without a POS column the places stay as the golfers' weeks hold them.
    const std::uint32_t kept = place_.found() ? 0 : 1u << 6;
    static_assert(kColumns.values[6].name == "place");
    if (plan->describe && apply_results(rows, kept, &plan->said, false) != 0) {
        note_read_failure(isam_err != 0 ? isam_err : kStoreReadFailed, isam_fil);
        return false;
    }
    plan->notices = notices + idle.warnings();
    if (!added.empty()) plan->added = "; " + count_of(added.size(), "new golfer", "new golfers") + " added";
    plan->write = [rows = std::move(rows), added = std::move(added), kept] {
        int done = 0;
        if (add_all(league::kGolferFile, added, &done) != 0) return 1;
        return apply_results(rows, kept, nullptr, true);
    };
    return true;
}

} // namespace
} // namespace transfer

int import_leaderboard(const LeaderboardImport& how, const char* path, bool dry_run, std::FILE* report,
                       std::chrono::steady_clock::time_point* written) {
    transfer::Leaderboard board(how);
    transfer::ImportSteps steps;
    steps.kind = "the leaderboard";
    steps.pasted = true;
    steps.header = [&](const csv::File& f, transfer::Refusal* err) { return board.header(f, err); };
    steps.prepare = [&](transfer::Refusal* err, transfer::Plan* plan) { return board.prepare(err, plan); };
    steps.rows = [&] { return board.rows(); };
    return transfer::run_import(steps, path, dry_run, report, written);
}
