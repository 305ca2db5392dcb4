// The tournaments kind: the season's schedule, a tournament a row. An
// import adds every row as a new tournament; the export lists them by tour
// and end date.
#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "tools/transfer.h"
#include "tools/transfer_columns.h"

namespace transfer {
namespace {

using T = league::TournamentRecord;
using C = Columns<T>;

// Takes the full year, not the stored one, and a month from 1 to 12, since the month less one
// indexes the table. By the century rule 1900 has a 28-day February and 2000 a 29-day one.
int days_in_month(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A day is held to its month's length (the year and month are read before it).
bool read_day(RowReader& rd, const Table::Col& col, std::int16_t year, std::int16_t month, std::int16_t* day) {
    // The record's year counts from 1900, so a stored 100 means 2000 and February then allows day
    // 29. The smaller of the two upper bounds applies.
    return rd.integer_into(col, R::kDay.low, std::min<long>(R::kDay.high, days_in_month(1900 + year, month)), day);
}
bool read_start_day(RowReader& rd, const Table::Col& col, const C::Column&, T* r) {
    return read_day(rd, col, r->start_year, r->start_month, &r->start_day);
}
bool read_end_day(RowReader& rd, const Table::Col& col, const C::Column&, T* r) {
    return read_day(rd, col, r->end_year, r->end_month, &r->end_day);
}
bool starts_by_its_end(RowReader& rd, const T& r) {
    // The tuples compare year first, then month, then day, so a later month never outweighs an
    // earlier year. Equal dates pass, which allows a one-day tournament.
    if (std::tie(r.start_year, r.start_month, r.start_day) > std::tie(r.end_year, r.end_month, r.end_day))
        return rd.fail("the start date is after the end date");
    return true;
}

// A round's par, read after the rounds: 0 beyond the tournament's rounds.
template <int Round> bool read_par(RowReader& rd, const Table::Col& col, const C::Column& self, T* r) {
    // Round counts from 0 while the column names count from 1: with 3 rounds, par3 (Round 2) takes
    // the column's own range and par4 (Round 3) must be 0.
    if (Round < r->rounds) return rd.integer_into(col, self.range, &r->par[Round]);
    if (!rd.integer_into(col, 0, 0, &r->par[Round]))
        return rd.fail(std::string(col.name) + " must be 0 beyond the tournament's " + str(r->rounds) + " rounds");
    return true;
}

// The order matters: each day's reader uses the year and month already in the record, the date
// check on end_day needs all six date fields, and the par readers need rounds.
const std::vector<C::Column> kColumns = {
    C::number("tour", TRANSFER_FIELD(tour), R::kTour),
    C::number("start_year", TRANSFER_FIELD(start_year), R::kYear),
    C::number("start_month", TRANSFER_FIELD(start_month), R::kMonth),
    C::number("start_day", TRANSFER_FIELD(start_day), R::kDay).read_by(read_start_day),
    C::number("end_year", TRANSFER_FIELD(end_year), R::kYear),
    C::number("end_month", TRANSFER_FIELD(end_month), R::kMonth),
    C::number("end_day", TRANSFER_FIELD(end_day), R::kDay).read_by(read_end_day).then_check(starts_by_its_end),
    C::number("rounds", TRANSFER_FIELD(rounds), R::kRounds),
    C::number("par1", TRANSFER_FIELD(par[0]), R::kPar).read_by(read_par<0>),
    C::number("par2", TRANSFER_FIELD(par[1]), R::kPar).read_by(read_par<1>),
    C::number("par3", TRANSFER_FIELD(par[2]), R::kPar).read_by(read_par<2>),
    C::number("par4", TRANSFER_FIELD(par[3]), R::kPar).read_by(read_par<3>),
    C::number("par5", TRANSFER_FIELD(par[4]), R::kPar).read_by(read_par<4>),
    C::number("tournament_type", TRANSFER_FIELD(tournament_type), R::kTournamentType),
    C::text("name", TRANSFER_FIELD(name), 31),
    C::text("location", TRANSFER_FIELD(location), 31),
};
static_assert(league::kRounds == 5, "a par column for each round");

// The year is printed as stored, with two digits as a minimum: 99, 4, 8 gives 99/04/08, and 104
// gives 104/04/08.
std::string date_of(int y, int m, int d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", y, m, d);
    return buf;
}

// Stops at the first row that is refused, before plan->write is set, so a file with one bad row
// adds none of its rows.
bool prepare(const Table& t, Refusal* err, Plan* plan) {
    const ColumnReader<T, T> columns(t, kColumns);
    std::vector<T> recs;
    recs.reserve(t.rows().size());
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        T r;
        if (!columns.read(rd, &r)) return false;
        notice_stored_otherwise(plan, "tournament of tour " + str(r.tour) + " ending " +
                                          date_of(r.end_year, r.end_month, r.end_day));
        recs.push_back(r);
        if (plan->describe)
            plan->say("add tournament of tour " + str(r.tour) + " ending " +
                      date_of(r.end_year, r.end_month, r.end_day) + ": " + text_of(r.name));
    }
    // recs is given up here, so whatever needs the rows must come before this.
    plan->write = adding(league::kTournamentFile, std::move(recs));
    return true;
}

// Built during static initialisation, so it must stay below kColumns, which has to be constructed
// first.
const KindRegistration kind("tournaments", record_kind<T, T>(kColumns, league::kKeyTourDate, prepare));

} // namespace
} // namespace transfer
