// What the results kind and the leaderboard share: a golfer's week as a
// row changes it, the column table of those values, the week's tournaments
// the rows are held to, the rows that will count for nothing, and the walk
// of the golfer file that applies the rows.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "league/records.h"
#include "tools/transfer.h"
#include "tools/transfer_week.h"

namespace transfer::results {

// The week's tournament of a tour, as far as a results row is held to it.
struct WeekTournament {
    bool looked = false;
    int rounds = 0; // 0: none on file
    std::string name;
};

// Why a row the import takes will count for nothing in the week's scoring,
// which reads a golfer's week by its round 1.
enum class Idle : std::uint8_t {
    kNone,
    kDidNotPlay,   // round 1 is 0, yet money or later rounds are given
    kAfterCut,     // round 1 is -1 (a missed cut), yet later rounds or money are given
    kNoTournament, // the tour has no tournament that week, yet the row gives results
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
    Idle idle = Idle::kNone; // set once the row is read (idle_of)
    std::string_view note;   // what a dry run's line of the row adds (a literal)
};

// A score in a round beyond the number of rounds of the week's tournament
// was never played. With no tournament of the week on file the rounds are
// not held to one. The first such round (0 up), or -1; and the reason a
// row with it is refused, its column named as the file names it.
int round_beyond(const ResultChange& c);
std::string beyond_reason(std::string_view column, const ResultChange& c, int round);
bool rounds_played(RowReader& rd, const ResultChange& c);

using W = WeekColumns<ResultChange, league::GolferRecord>;

// Besides the columns it exports, the import takes a golfer's tour and names
// instead of golfer_id, so that a week's results copied from a table that
// names the golfers come in without our ID numbers; without a week column
// the rows go to the current week of curwk.dat.
inline constexpr Heading kTour{"tour", true}, kLastName{"last_name", true}, kFirstName{"first_name", true};
inline constexpr Heading kNames[] = {kTour, kLastName, kFirstName};

// Only round 1 must be given: a round left out is 0, money left out is 0,
// and a place left out is what the golfer's week holds.
inline constexpr W::Value kValues[] = {
    // Round 1 holds -1 for a missed cut, 0 when the golfer did not play.
    W::value("round1", TRANSFER_FIELD(rounds[0]), TRANSFER_WEEK_FIELD(round_scores[0]), R::kRound1),
    W::value("round2", TRANSFER_FIELD(rounds[1]), TRANSFER_WEEK_FIELD(round_scores[1]), R::kRound)
        .when_absent(Absent::kZero),
    W::value("round3", TRANSFER_FIELD(rounds[2]), TRANSFER_WEEK_FIELD(round_scores[2]), R::kRound)
        .when_absent(Absent::kZero),
    W::value("round4", TRANSFER_FIELD(rounds[3]), TRANSFER_WEEK_FIELD(round_scores[3]), R::kRound)
        .when_absent(Absent::kZero),
    W::value("round5", TRANSFER_FIELD(rounds[4]), TRANSFER_WEEK_FIELD(round_scores[4]), R::kRound)
        .when_absent(Absent::kZero)
        .then_check(rounds_played),
    W::value("money", TRANSFER_FIELD(money), TRANSFER_WEEK_FIELD(money_by_week), R::kMoney)
        .when_absent(Absent::kZero),
    W::value("place", TRANSFER_FIELD(place), TRANSFER_WEEK_FIELD(place_by_week), R::kPlace)
        .when_absent(Absent::kKept),
};

inline constexpr W kColumns = {
    .id = {"golfer_id", true},
    .id_range = R::kGolferId,
    .id_of = [](const league::GolferRecord& g) -> long { return g.golfer_id; },
    .names = kNames,
    .week = {"week", true},
    .values = kValues,
};
static_assert(league::kRounds == 5, "a round column for each round");

// The current week, from curwk.dat (week, then year, little-endian int16s).
// A missing file or a week outside the season refuses rather than guesses
// (*why: the reason, for a file that gives no week of its own; or_else:
// how else to give one, "give a week column").
bool week_of_curwk(int* week, std::string* why, const char* or_else);

// The week's tournament of each tour, each looked up once.
class WeekTournaments {
public:
    WeekTournaments();
    const WeekTournament& of(int tour, int week);

private:
    std::vector<WeekTournament> table_; // by tour and week
};

// Why a row read (its tournament set) will count for nothing.
Idle idle_of(const ResultChange& c);

// The rows that will count for nothing, gathered by their reason, and the
// warnings that say so.
class IdleRows {
public:
    void add(int line, const ResultChange& c);
    // A line for each reason: "import: warning: ...".
    std::string warnings() const;

private:
    std::map<std::tuple<Idle, int, int>, std::vector<int>> lines_; // (why, tour, week) -> lines
};

// What a dry run's line of the row adds when it counts for nothing.
std::string idle_note(const ResultChange& c);

// Rows of golfers on file, by golfer ID (sorted, as apply_results walks
// the golfer file in ID order).
using GolferRows = std::vector<std::pair<int, ResultChange>>;
void sort_by_golfer(GolferRows* rows);

// Applies the rows to the golfers they name, in one walk of the golfer file
// in ID order, but the values of the bits of kept (W::kept): with said, says
// what each row changes ("would change ...", a line each); with write,
// rewrites every golfer that changes (only the bytes of the rows' weeks
// differ; a golfer the rows leave as it was is not written). Returns 0, or 1
// when a golfer cannot be read or written.
int apply_results(const GolferRows& rows, std::uint32_t kept, std::string* said, bool write);

// A new golfer's record with a row's week in it, and with line the row's
// change (": round1 0 -> 68, ...").
void merge_new(const ResultChange& c, league::GolferRecord* g, LineBuilder* line);

} // namespace transfer::results
