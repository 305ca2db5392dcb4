// The week's tournament of a tour, and the calendar arithmetic behind it.
//
// Week w of the season ends on day 7 * w of the season year (day 1 is
// 1 January). A tour's tournament of the week is its latest tournament that
// ends on or before that day, provided it ends no earlier than day 7 * w - 7:
// so a tournament that ended on the last day of the previous week still counts
// when nothing later has ended.
#include <cstdint>

#include "league/records.h"
#include "db/store.h"
#include "season/week.h"

namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int month_length(int year, int month) { // month 1 to 12
    return month == 2 && is_leap_year(year) ? 29 : kMonthDays[month - 1];
}

} // namespace

int day_of_year(int year, int month, int day) {
    int total = day;
    // Months outside 1 to 12 only come from damaged records; they add no more
    // than the twelve months of a year.
    for (int m = 1; m < month && m <= 12; ++m) {
        total += month_length(year, m);
    }
    return total;
}

void day_to_month_day(int year, int day_count, int* month, int* day) {
    int m = 1;
    int n = day_count;
    while (m < 12 && n > month_length(year, m)) {
        n -= month_length(year, m);
        ++m;
    }
    *month = m;
    *day = n;
}

void find_week_tournament(int week, int tour, league::TournamentRecord* buffer) {
    const int last_day = 7 * week;
    int month = 0;
    int day = 0;
    // The week's date is worked out in the full season year; the tournament
    // found is tested in its own two-digit end year.
    day_to_month_day(season_year, last_day, &month, &day);

    auto key = league::tournament_key_tour_date(
        static_cast<std::int16_t>(tour), static_cast<std::int16_t>(season_year - 1900),
        static_cast<std::int16_t>(month), static_cast<std::int16_t>(day));
    store_key_value(league::kKeyTourDate, key.data());

    league::TournamentRecord found = *buffer;
    const bool read = league::find_le(league::kKeyTourDate, key.data(), &found) == 0;
    if (read) {
        *buffer = found;
    }
    if (read && found.tour == tour &&
        day_of_year(found.end_year, found.end_month, found.end_day) >= last_day - 7) {
        return;
    }
    buffer->tour = 0;
}
