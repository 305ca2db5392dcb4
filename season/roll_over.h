// The end of a season for the golfers and the teams: the season's figures
// of every golfer added to the previous years' ones, and the weekly arrays
// of both cleared for the season that begins.
//
// A golfer's season is counted week by week from the week's results as the
// tournament results report prints them (season/week_results.h): a week
// counts only for a tour that had a tournament that week, so a result
// stored in a week without one counts for nothing. Of each week:
//   events entered   the golfer is in the finishers or in the cut list
//   events finished  the golfer is in the finishers list
//   first, second and third places
//                    the golfer's place in the finishers list is 1, 2 or 3
//                    (the places follow the money, so golfers who won the
//                    same money share a place)
//   money won        the money of the weeks in the finishers list (the cut
//                    list shows none)
// The season's money is added to both prev_money_won and lifetime_money.
// A figure that would pass its field's maximum (league/field_ranges.h) stops
// there, with a notice.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "league/records.h"
#include "season/week_results.h"

namespace season {

// What one golfer did in the season that ends.
struct GolferSeason {
    int events_entered = 0;
    int events_finished = 0;
    int first_places = 0;
    int second_places = 0;
    int third_places = 0;
    std::int64_t money_won = 0;
    bool operator==(const GolferSeason&) const = default;
};

// For each week, whether each tour (index 0 PGA, 1 LPGA, 2 SENIOR) had its
// tournament of the week.
using TournamentWeeks = std::array<std::array<bool, kTourCount>, league::kWeeks>;

// The week's tournament of each tour for every week of the season
// (find_week_tournament with season_year). The store must be open.
TournamentWeeks read_tournament_weeks();

// The season of each golfer, in the order of golfers. golfers: every golfer
// of the season, each tour's in the order of key 7 (last name, first name),
// as the week's retrieval reads them.
std::vector<GolferSeason> count_golfer_seasons(std::span<const league::GolferRecord> golfers,
                                               const TournamentWeeks& weeks);

// A figure that stopped at its field's maximum.
struct RollOverNotice {
    std::int16_t golfer_id = 0;
    std::string figure;      // "events entered", "lifetime money", ...
    std::int64_t wanted = 0; // what the sum would have been
    std::int64_t kept = 0;   // the maximum it stopped at
};

// The golfer as the new season begins: the season added to the previous
// years' figures (a notice for each figure that stops at its maximum), and
// every weekly array cleared with the season's other data (the rounds,
// places, money and reserved values of every week, reserved_a and
// reserved_b), as a golfer just added has them.
void roll_over_golfer(league::GolferRecord* golfer, const GolferSeason& season,
                      std::vector<RollOverNotice>* notices);

// The team as the new season begins: no roster, points, trades or season
// totals of any week; with keep_roster, the roster of week last_week in
// every week, as a draft of week 0 copied into the later weeks.
void roll_over_team(league::OwnerRecord* team, bool keep_roster, int last_week);

} // namespace season
