// The results kind: a golfer's week a row (the rounds, the money won, the
// place). An import sets the rows' weeks of the golfers they name, by ID or
// by tour and name, in the current week of curwk.dat when the file has no
// week column; the export lists every golfer's weeks that hold a result.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "league/records.h"
#include "season/week.h"
#include "tools/golfer_finder.h"
#include "tools/transfer.h"
#include "tools/transfer_week.h"

namespace transfer {
namespace {

// The week's tournament of a tour, as far as a results row is held to it.
struct WeekTournament {
    bool looked = false;
    int rounds = 0; // 0: none on file
    std::string name;
};

struct ResultChange {
    int week = 0;
    std::int16_t rounds[league::kRounds] = {};
    std::int32_t money = 0;
    std::int16_t place = 0;
    // While the row is read: its golfer's tour and that tour's tournament of
    // the week, which the rounds are checked against.
    std::int16_t tour = 0;
    const WeekTournament* tournament = nullptr;
};

// A score in a round beyond the number of rounds of the week's tournament
// was never played. With no tournament of the week on file the rounds are
// not held to one.
bool rounds_played(RowReader& rd, const ResultChange& c);

using W = WeekColumns<ResultChange, league::GolferRecord>;

// Besides the columns it exports, the import takes a golfer's tour and names
// instead of golfer_id, so that a week's results copied from a table that
// names the golfers come in without our ID numbers; without a week column
// the rows go to the current week of curwk.dat.
constexpr Heading kTour{"tour", true}, kLastName{"last_name", true}, kFirstName{"first_name", true};
constexpr Heading kNames[] = {kTour, kLastName, kFirstName};

constexpr W::Value kValues[] = {
    // Round 1 holds -1 for a missed cut, 0 when the golfer did not play.
    W::value("round1", TRANSFER_FIELD(rounds[0]), TRANSFER_WEEK_FIELD(round_scores[0]), R::kRound1),
    W::value("round2", TRANSFER_FIELD(rounds[1]), TRANSFER_WEEK_FIELD(round_scores[1]), R::kRound),
    W::value("round3", TRANSFER_FIELD(rounds[2]), TRANSFER_WEEK_FIELD(round_scores[2]), R::kRound),
    W::value("round4", TRANSFER_FIELD(rounds[3]), TRANSFER_WEEK_FIELD(round_scores[3]), R::kRound),
    W::value("round5", TRANSFER_FIELD(rounds[4]), TRANSFER_WEEK_FIELD(round_scores[4]), R::kRound)
        .then_check(rounds_played),
    W::value("money", TRANSFER_FIELD(money), TRANSFER_WEEK_FIELD(money_by_week), R::kMoney),
    W::value("place", TRANSFER_FIELD(place), TRANSFER_WEEK_FIELD(place_by_week), R::kPlace),
};

constexpr W kColumns = {
    .id = {"golfer_id", true},
    .id_range = R::kGolferId,
    .id_of = [](const league::GolferRecord& g) -> long { return g.golfer_id; },
    .names = kNames,
    .week = {"week", true},
    .values = kValues,
};
static_assert(league::kRounds == 5, "a round column for each round");

bool rounds_played(RowReader& rd, const ResultChange& c) {
    const WeekTournament& wt = *c.tournament;
    if (wt.rounds > 0)
        for (int r = wt.rounds; r < league::kRounds; ++r)
            if (c.rounds[r] != 0)
                return rd.fail(std::string(kColumns.values[static_cast<std::size_t>(r)].name) + " " + str(c.rounds[r]) +
                               " is beyond the " + str(wt.rounds) + " rounds of the week's tournament of tour " +
                               str(c.tour) + ", " + data_text::quoted(wt.name));
    return true;
}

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
        *why = "the file has no week column and curwk.dat holds week " + str(w) + ", outside " + str(R::kWeek.low) +
               " to " + str(R::kWeek.high);
        return false;
    }
    *week = w;
    return true;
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
            LineBuilder line;
            if (said) { // "would change golfer 7 Smith, John (tour 1), week 3: ..."
                line.put("would change golfer ").number(r.golfer_id).put(' ').text(r.last_name).put(", ");
                line.text(r.first_name).put(" (tour ").number(r.tour).put("), week ").number(w);
            }
            if (ValueWalk<kColumns>::merge(c, &r, said ? &line : nullptr)) {
                league::encode_week(r, w, b.data());
                any = true;
            }
            if (said) said->append(line.put('\n').view());
        }
        if (any && write) {
            if (RWTREC(league::kGolferFile, b.data()) != 0) return write_failed("RWTREC", done);
            ++done;
        }
    }
    if (next != rows.end()) {
        if (rc == 0 || rc == kStoreNoRecord) std::fprintf(stderr, "import: golfer %d is no longer on file\n", next->first);
        return write_failed("reading the golfers", done);
    }
    return 0;
}

bool prepare(const Table& t, Refusal* err, Plan* plan) {
    int file_week = 0;
    const bool week_column = t.has(kColumns.week.name);
    if (!week_column && !week_of_curwk(&file_week, &err->reason)) {
        err->line = 1;
        return false;
    }
    const GolferFinder finder(t, {kColumns.id.name, kTour.name, kLastName.name, kFirstName.name});
    if (read_failure_noted()) return false;
    // The week's tournament of each tour, looked up once.
    load_current_week();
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
    const Table::Col week_col = t.col(kColumns.week.name);
    const std::vector<Table::Col> value_cols = kColumns.value_cols(t);
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        ResultChange c;
        const GolferIdent* golfer = finder.find(t, row, rd);
        if (golfer == nullptr) return false;
        const int id = golfer->golfer_id;
        c.week = file_week;
        if (week_column && !rd.integer_into(week_col, R::kWeek, &c.week)) return false;
        const std::size_t at = static_cast<std::size_t>(id) * league::kWeeks + static_cast<std::size_t>(c.week);
        if (seen[at]) return rd.fail("a second row for golfer " + golfer_who(*golfer) + " in week " + str(c.week));
        seen[at] = true;
        c.tour = golfer->tour;
        c.tournament = &tournament_of(golfer->tour, c.week);
        if (!ValueWalk<kColumns>::read(rd, value_cols, &c)) return false;
        c.tournament = nullptr;
        rows.push_back({id, c});
    }
    // A file in ID order, as export writes one, is sorted already.
    const auto by_id = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(rows.begin(), rows.end(), by_id)) std::stable_sort(rows.begin(), rows.end(), by_id);
    if (plan->describe && apply_results(rows, &plan->said, false) != 0) {
        note_read_failure(isam_err != 0 ? isam_err : kStoreReadFailed, isam_fil);
        return false;
    }
    plan->write = [rows = std::move(rows)] { return apply_results(rows, nullptr, true); };
    return true;
}

const KindRegistration kind("results", kColumns.kind(league::kKeyGolferId, prepare));

} // namespace
} // namespace transfer
