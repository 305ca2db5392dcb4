// The week's results of the three tours: the week's tournament of each tour,
// the golfers who finished it (sorted, with their places) and those who
// missed the cut.
//
// One retrieval fills the program-wide week_results for CurrentWeek; the
// tournament results report, the weekly scoring and the weekly report all
// read what the last retrieval left there.
#pragma once

#include <cstdint>
#include <vector>

#include "league/records.h"
#include "season/week_observer.h"

inline constexpr int kTourCount = 3;

// "PGA", "LPGA", "SENIOR" by tour index 0 to 2; "" for any other index.
const char* tour_name(int tour_index);

// What one golfer did this week.
struct GolferWeekResult {
    std::int16_t golfer_id = 0;
    char last_name[16] = {};
    char first_name[16] = {};
    std::int32_t money = 0;                       // dollars won this week
    std::int16_t round_strokes[league::kRounds] = {}; // 0 = no score; round 1 -1 = missed cut
    std::int16_t total_strokes = 0; // sum of the rounds; -1 missed the cut, 0 did not play
    std::int16_t place = 0;         // among the finishers; -1 missed the cut, -2 did not play
    std::int16_t tour_index = 0;    // 0 PGA, 1 LPGA, 2 SENIOR
};

// A golfer who missed the week's cut.
struct CutEntry {
    std::int16_t golfer_id = 0;
    char last_name[16] = {};
    char first_name[16] = {};
    std::int16_t tour_index = 0;
};

struct WeekResults {
    // Index = tour index; an entry whose tour is 0 means no tournament this week.
    league::TournamentRecord tournaments[kTourCount] = {};
    // Finishers in result order (see compare_finishers) with dense places.
    std::vector<GolferWeekResult> finishers[kTourCount];
    // Golfers who missed the cut, in key-7 order (last name, first name).
    std::vector<CutEntry> cuts[kTourCount];

    bool has_tournament(int tour_index) const { return tournaments[tour_index].tour != 0; }
    void clear(); // no tournaments, empty lists
};

// The program-wide results of the last retrieval.
extern WeekResults week_results;

// A finisher's entry built from the golfer's record for week w.
GolferWeekResult make_finisher(const league::GolferRecord& golfer, int week, int tour_index);
// Negative when a comes before b: fewer strokes, then more money, then last
// name byte by byte. The first name is not compared.
int compare_finishers(const GolferWeekResult& a, const GolferWeekResult& b);
// Sorts a tour's finishers (stable: equal entries keep their order of
// retrieval, that is by first name among equal last names) and gives the dense
// places that follow the money: the first entry is 1, and each further entry
// takes the place of the one before it when its money is the same, else the
// next place.
void sort_and_place_finishers(std::vector<GolferWeekResult>* finishers);

// Fills week_results for CurrentWeek. Opens the store through golf.par and
// closes it again, so a caller holding the store open closes it first. Tells
// week_observer() what it does (the screen shows its own status window).
// Returns 1, or 0 when the store could not be opened (the user was told and
// acknowledged; the results are empty).
int retrieve_week_results();
// The same for any week, into any results, told to any observer (nullptr:
// told to nobody).
int retrieve_week_results(int week, WeekResults* results, WeekObserver* observer = nullptr);
// The same on a store the caller holds open (a run that reads and stores
// around the retrieval opens the store once): the store is neither opened
// nor closed here, and the current record of the golfer and tournament keys
// is moved. Returns 1, or 0 for a week outside the season (told, results
// empty).
int retrieve_week_results_open(int week, WeekResults* results, WeekObserver* observer = nullptr);
