// The current week of the season and the week's tournament of a tour.
#pragma once

#include <cstdint>
#include <string>

#include "league/records.h"

// The week the program works on, 0 to 51; it indexes every per-week array.
extern std::int16_t CurrentWeek;
// The season year, full (for example 1991).
extern std::int16_t season_year;

// Reads curwk.dat: missing file gives week 0 and year 0; a short file the
// values of a failed read (week 0, year 1900 or 0 at the end of the file).
// A link, a FIFO or a folder at the name is not read (week 0 and year 1900,
// as for a failed read): the text returned says so, naming it; otherwise
// it is empty.
std::string load_current_week();
// Writes curwk.dat: 4 bytes, week then year, little-endian, synced and put
// in place whole (the old file or the new one survives a power cut).
// Returns 1 or 0. When a link or the like stands at curwk.dat or at its
// temporary name curwk.dat.new, nothing is written and *refused names it.
int save_current_week(std::string* refused = nullptr);

// Day of the year of a date (leap rule on the year as given), and the turn
// of a day count into month and day (day 0 gives month 1, day 0).
int day_of_year(int year, int month, int day);
void day_to_month_day(int year, int day_count, int* month, int* day);

// Fills buffer with this week's tournament of the tour, or sets its tour to 0
// when there is none. The store must be open.
void find_week_tournament(int week, int tour, league::TournamentRecord* buffer);
