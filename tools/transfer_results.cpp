// The results kind: a golfer's week a row (the rounds, the money won, the
// place). An import sets the rows' weeks of the golfers they name, by ID or
// by tour and name, in the current week of curwk.dat when the file has no
// week column, and warns of rows that will count for nothing; the export
// lists every golfer's weeks that hold a result.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "db/safe_files.h"
#include "league/records.h"
#include "season/week.h"
#include "tools/golfer_finder.h"
#include "tools/transfer.h"
#include "tools/transfer_results.h"
#include "tools/transfer_week.h"
#include "tools/data_text.h"

namespace transfer {
namespace results {

// Rounds are counted from 0, so for a tournament of 3 rounds the scan starts at rounds[3], the
// round4 column. It reads through c.tournament, which must be set.
int round_beyond(const ResultChange& c) {
    const WeekTournament& wt = *c.tournament;
    if (wt.rounds > 0)
        for (int r = wt.rounds; r < league::kRounds; ++r)
            if (c.rounds[r] != 0) return r;
    return -1;
}

std::string beyond_reason(std::string_view column, const ResultChange& c, int round) {
    const WeekTournament& wt = *c.tournament;
    return std::string(column) + " " + str(c.rounds[round]) + " is beyond the " + str(wt.rounds) +
           " rounds of the week's tournament of tour " + str(c.tour) + ", " + data_text::quoted(wt.name);
}

// Runs as the check on the round5 column. The index from round_beyond also picks the column's
// name, which holds only while the five rounds stand first, in order, in kValues.
bool rounds_played(RowReader& rd, const ResultChange& c) {
    const int r = round_beyond(c);
    if (r < 0) return true;
    return rd.fail(beyond_reason(kColumns.values[static_cast<std::size_t>(r)].name, c, r));
}

// *week is written only on success; on every refusal *why holds the reason and the caller's week
// stays as it was.
bool week_of_curwk(int* week, std::string* why, const char* or_else) {
    std::string bytes, refused;
    if (!db::read_regular("curwk.dat", &bytes, &refused)) {
        // A link, a FIFO or the like at its name is never read (nor waited on).
        *why = !refused.empty() ? refused + ", so there is no current week to take"
                                : std::string("there is no curwk.dat to take the current week from (set the "
                                              "week first, or ") + or_else + ")";
        return false;
    }
    if (bytes.size() < 2) {
        *why = "curwk.dat is too short to hold the current week";
        return false;
    }
    // The bytes go through unsigned char so that a low byte of 0x80 or more does not spread its
    // sign into the high byte. Bytes 0C 00 give week 12; FF FF gives -1.
    const auto w = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[0]) |
                                             (static_cast<unsigned char>(bytes[1]) << 8));
    if (!R::kWeek.holds(w)) {
        *why = "curwk.dat holds week " + str(w) + ", outside " + str(R::kWeek.low) + " to " + str(R::kWeek.high);
        return false;
    }
    *week = w;
    return true;
}

WeekTournaments::WeekTournaments() : table_(static_cast<std::size_t>(R::kTour.high + 1) * league::kWeeks) {
    data_text::load_current_week_telling("import");
}

// The reference points into table_, which keeps the size the constructor gave it, so it stays good
// as long as this object lives. A tour or week out of range gets kNone, whose 0 rounds read as no
// tournament, and never indexes the table.
const WeekTournament& WeekTournaments::of(int tour, int week) {
    static const WeekTournament kNone;
    if (!R::kTour.holds(tour) || !R::kWeek.holds(week)) return kNone; // a damaged golfer record
    WeekTournament& wt = table_[static_cast<std::size_t>(tour) * league::kWeeks + static_cast<std::size_t>(week)];
    if (!wt.looked) {
        // Marked before the search, so that a week without a tournament is remembered too and not
        // searched for again on the next row.
        wt.looked = true;
        league::TournamentRecord tr;
        find_week_tournament(week, tour, &tr);
        // The lookup's outcome is judged by the record: another tour in it, or a number of rounds
        // out of range, leaves rounds at 0, the same as none on file.
        if (tr.tour == tour && R::kRounds.holds(tr.rounds)) {
            wt.rounds = tr.rounds;
            wt.name = text_of(tr.name);
        }
    }
    return wt;
}

// The order matters: a missing tournament is the reason given even when round 1 is 0 or -1. With a
// tournament, round 1 of 0 and money 500 is kDidNotPlay, while a place alone with round 1 of 0 is
// not idle. A null tournament skips the first test, so this must run before prepare clears the
// pointer.
Idle idle_of(const ResultChange& c) {
    bool later = false;
    for (int r = 1; r < league::kRounds; ++r) later = later || c.rounds[r] != 0;
    const bool given = c.rounds[0] != 0 || later || c.money != 0 || c.place != 0;
    if (given && c.tournament != nullptr && c.tournament->rounds == 0) return Idle::kNoTournament;
    if (c.rounds[0] == 0 && (later || c.money != 0)) return Idle::kDidNotPlay;
    if (c.rounds[0] == -1 && (later || c.money != 0)) return Idle::kAfterCut;
    return Idle::kNone;
}

void IdleRows::add(int line, const ResultChange& c) {
    if (c.idle == Idle::kNone) return;
    const bool by_tour = c.idle == Idle::kNoTournament;
    // Only a missing tournament is keyed by tour and week, since its warning names them; the other
    // reasons use 0, 0 and so gather in one warning each.
    lines_[{c.idle, by_tour ? c.tour : 0, by_tour ? c.week : 0}].push_back(line);
}

std::string IdleRows::warnings() const {
    constexpr std::size_t kLinesShown = 10;
    std::string out;
    for (const auto& [key, lines] : lines_) {
        const auto& [why, tour, week] = key;
        const std::string rows = count_of(lines.size(), "row", "rows");
        out += "import: warning: ";
        switch (why) {
        case Idle::kDidNotPlay:
            out += "the money and later rounds of " + rows +
                   " will count for nothing: round1 0 means the golfer did not play";
            break;
        case Idle::kAfterCut:
            out += "the later rounds and money of " + rows + " will count for nothing: round1 -1 is a missed cut";
            break;
        case Idle::kNoTournament:
            out += rows + " will count for nothing: tour " + str(tour) + " has no tournament in week " + str(week);
            break;
        case Idle::kNone:
            break;
        }
        out += lines.size() == 1 ? " (line " : " (lines ";
        // Twelve rows list their first ten lines and then ", ...", while the count before them
        // still says 12.
        for (std::size_t i = 0; i < lines.size() && i < kLinesShown; ++i) out += (i ? ", " : "") + str(lines[i]);
        if (lines.size() > kLinesShown) out += ", ...";
        out += ")\n";
    }
    return out;
}

std::string idle_note(const ResultChange& c) {
    switch (c.idle) {
    case Idle::kDidNotPlay:
        return " (the money and later rounds count for nothing: round1 0, the golfer did not play)";
    case Idle::kAfterCut:
        return " (the later rounds and money count for nothing after a missed cut)";
    case Idle::kNoTournament:
        return " (counts for nothing: tour " + str(c.tour) + " has no tournament in week " + str(c.week) + ")";
    case Idle::kNone:
        break;
    }
    return "";
}

void sort_by_golfer(GolferRows* rows) {
    // A file in ID order, as export writes one, is sorted already.
    const auto by_id = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Stable, so a golfer's rows for several weeks stay in file order and are told in that order.
    if (!std::is_sorted(rows->begin(), rows->end(), by_id)) std::stable_sort(rows->begin(), rows->end(), by_id);
}

// Walks two sequences in step, the store and the rows, both by golfer ID. Rows out of order, or
// for a golfer not in the store, would leave next standing there until the store runs out.
int apply_results(const GolferRows& rows, std::uint32_t kept, std::string* said, bool write) {
    league::GolferBytes b{};
    league::GolferRecord r; // only the identity and the week's fields are used
    auto next = rows.begin();
    int done = 0;
    if (said) said->reserve(said->size() + rows.size() * 160);
    int rc = store_first(league::kKeyGolferId, b.data());
    for (; rc == 0 && next != rows.end(); rc = store_next(league::kKeyGolferId, b.data())) {
        // The ID is taken from the record's first two bytes, so golfers without a row are passed
        // over without decoding.
        const int id = static_cast<std::int16_t>(b[0] | (b[1] << 8));
        if (id != next->first) continue;
        bool any = false;
        // All rows of one golfer go into the same bytes b before the write, so three weeks of a
        // golfer cost one rewrite.
        for (; next != rows.end() && next->first == id; ++next) {
            const ResultChange& c = next->second;
            const int w = c.week;
            league::decode_week(b.data(), w, &r);
            LineBuilder line;
            if (said) { // "would change golfer 7 Smith, John (tour 1), week 3: ..."
                line.put("would change golfer ").number(r.golfer_id).put(' ').text(r.last_name).put(", ");
                line.text(r.first_name).put(" (tour ").number(r.tour).put("), week ").number(w);
            }
            // The change is encoded back into b at once, because r is decoded afresh for the next
            // row.
            if (ValueWalk<kColumns>::merge(c, &r, kept, said ? &line : nullptr)) {
                league::encode_week(r, w, b.data());
                any = true;
            }
            if (said) {
                said->append(line.view());
                if (!c.note.empty()) said->append(c.note);
                if (c.idle != Idle::kNone) said->append(idle_note(c));
                said->push_back('\n');
            }
        }
        if (any && write) {
            if (RWTREC(league::kGolferFile, b.data()) != 0) return write_failed("RWTREC", done);
            ++done;
        }
    }
    // Rows left over mean the walk stopped before reaching their golfer. When none are left, rc is
    // not looked at: the end of the file just after the last golfer is no failure.
    if (next != rows.end()) {
        if (rc == 0 || rc == kStoreNoRecord) std::fprintf(stderr, "import: golfer %d is no longer on file\n", next->first);
        return write_failed("reading the golfers", done);
    }
    return 0;
}

void merge_new(const ResultChange& c, league::GolferRecord* g, LineBuilder* line) {
    // Nothing is kept (0): a new golfer has no stored place for a missing column to leave
    // standing.
    ValueWalk<kColumns>::merge(c, g, 0, line);
}

} // namespace results

namespace {

using namespace results;

bool prepare(const Table& t, Refusal* err, Plan* plan) {
    int file_week = 0;
    const bool week_column = t.has(kColumns.week.name);
    // The reason is written straight into err->reason, then put behind the words about the missing
    // column.
    if (!week_column && !week_of_curwk(&file_week, &err->reason, "give a week column")) {
        err->line = 1;
        err->reason = "the file has no week column and " + err->reason;
        return false;
    }
    const GolferFinder finder(t, {kColumns.id.name, kTour.name, kLastName.name, kFirstName.name});
    if (read_failure_noted()) return false;
    WeekTournaments tournaments;
    std::vector<bool> seen(static_cast<std::size_t>(R::kGolferId.high + 1) * league::kWeeks);
    GolferRows rows; // (golfer, row), sorted by golfer below
    rows.reserve(t.rows().size());
    const Table::Col week_col = t.col(kColumns.week.name);
    const std::vector<Table::Col> value_cols = kColumns.value_cols(t);
    IdleRows idle;
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        ResultChange c;
        const GolferIdent* golfer = finder.find(t, row, rd);
        forget_stored_otherwise(); // the names find the golfer: nothing of them is stored
        if (golfer == nullptr) return false;
        const int id = golfer->golfer_id;
        c.week = file_week;
        if (week_column && !rd.integer_into(week_col, R::kWeek, &c.week)) return false;
        const std::size_t at = static_cast<std::size_t>(id) * league::kWeeks + static_cast<std::size_t>(c.week);
        // Checked by the golfer's ID, so a golfer named once by ID and once by tour and name is
        // still caught as a duplicate.
        if (seen[at]) return rd.fail("a second row for golfer " + golfer_who(*golfer) + " in week " + str(c.week));
        seen[at] = true;
        c.tour = golfer->tour;
        // Tour and tournament must be set before the values are read, since rounds_played looks at
        // both.
        c.tournament = &tournaments.of(golfer->tour, c.week);
        if (!ValueWalk<kColumns>::read(rd, value_cols, &c)) return false;
        c.idle = idle_of(c);
        // The tournament lives in the local table, but the rows move into plan->write and outlast
        // it, so the pointer is dropped once idle_of has used it.
        c.tournament = nullptr;
        idle.add(row.line, c);
        rows.push_back({id, c});
    }
    sort_by_golfer(&rows);
    const std::uint32_t kept = kColumns.kept(t);
    // The dry run's text comes from the same walk as the import, with write false. It must come
    // before the rows are moved into plan->write below. A failure without an ISAM number is noted
    // as kStoreReadFailed.
    if (plan->describe && apply_results(rows, kept, &plan->said, false) != 0) {
        note_read_failure(isam_err != 0 ? isam_err : kStoreReadFailed, isam_fil);
        return false;
    }
    plan->notices = idle.warnings();
    plan->write = [rows = std::move(rows), kept] { return apply_results(rows, kept, nullptr, true); };
    return true;
}

const KindRegistration kind("results", kColumns.kind(league::kKeyGolferId, prepare));

} // namespace
} // namespace transfer
