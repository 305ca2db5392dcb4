// The end of a season and the start of the next, as fairquill-data season
// new and the Utilities menu's New Season run it.
//
// The season that ends is kept whole in seasons/YYYY (season/archive.h),
// checked, before anything changes. Then, in one batch of the store: every
// golfer's season added to the previous years' figures and the weekly
// arrays cleared (season/roll_over.h), every team's rosters, points, trades
// and season totals cleared (or its roster kept as week 0), every
// tournament removed; with the batch, curwk.dat at week 0 of the new year
// and a line in history.csv for each team's week of points that was
// cleared (season/points_history.h). A kill, a full disk or an error at any
// moment leaves the old season exactly as it was (and no archive), or the
// new season whole with its archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "season/points_history.h"
#include "season/roll_over.h"

namespace season {

struct NewSeasonRequest {
    int year = 0;              // the new season's; 0: the year after the one that ends
    bool keep_rosters = false; // the draft starts from the rosters of the last week played
};

// The tournaments' years are two digits (1900 + year): no season can go
// past 1999.
inline constexpr int kLastSeasonYear = 1999;

// The season that ends as the data set shows it, before anything changes.
struct SeasonEnd {
    std::string refusal; // why no new season can start now; "" when it can
    int ending_year = 0;
    int new_year = 0;
    int week = 0;      // the current week of curwk.dat
    int last_week = 0; // the week of the schedule's last tournament
    std::string archive;
    int teams = 0;
    int golfers = 0;
    int tournaments = 0;
    // Weeks of the season still to be played: starting the new season now
    // wants a confirmation (the tool's --force).
    bool at_end() const { return week >= last_week; }
};

// Reads curwk.dat and the data set (the store must be closed).
SeasonEnd look_at_season_end(const NewSeasonRequest& request);

struct NewSeasonResult {
    bool ok = false;
    std::string error;   // when not ok: why; nothing was changed
    std::string warning; // ok, but a part after the batch is left for the next start
    std::vector<RollOverNotice> notices;
    int golfers = 0;
    int teams = 0;
    int tournaments_removed = 0;
    int history_lines = 0;
};

// Starts the new season of end (from look_at_season_end, whose refusal must
// be empty). Reads curwk.dat again afterwards (CurrentWeek, season_year).
NewSeasonResult start_new_season(const NewSeasonRequest& request, const SeasonEnd& end);

} // namespace season
