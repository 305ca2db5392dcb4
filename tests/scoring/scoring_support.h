// Builders of small leagues and week results for the scoring tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/records.h"
#include "scoring/scoring.h"
#include "scoring/week_results.h"

namespace scoring_test {

// A league with every category off, n teams of `slots` golfers, playing the
// PGA tour only.
db::LeagueRecord make_league(int league_id, int n, int slots);

db::OwnerRecord make_owner(std::int32_t owner_id, const char* last_name,
                           std::int32_t league_id = 1);

// A golfer's result as the retrieval makes it: the rounds given (up to five),
// their sum as total strokes, the money and the place.
GolferWeekResult make_result(std::int16_t golfer_id, const char* last_name,
                             std::vector<int> rounds, std::int32_t money, int place = 0,
                             int tour_index = 0);

// A table of n teams named "T0", "T1"... (or the names given), owner IDs
// 101, 102 ..., league with `slots` golfers per team, for week `week`.
LeagueWeek make_table(int n, int slots, int week, std::vector<std::string> names = {});

// Puts a golfer into slot j of team i for the table's week and its result
// into the slot.
void own(LeagueWeek* lw, int team, int slot, const GolferWeekResult& result);

// The scores of one field for the n teams, in team order.
std::vector<int> field_of(const LeagueWeek& lw, std::int16_t TeamWeekScore::*field);

// Owner IDs of a ranking, for readable expectations.
std::vector<std::int32_t> owners_of(const LeagueWeek& lw, const std::vector<int>& ranking);

// A week with one tournament on the given tours (types 1 standard, 2 major;
// 0 = no tournament).
WeekResults make_week(int pga_type, int lpga_type = 0, int senior_type = 0);

// A golfer record of the tour with the week's rounds and money.
db::GolferRecord make_golfer(std::int16_t id, int tour, const char* last_name,
                             const char* first_name, int week, std::vector<int> rounds,
                             std::int32_t money);

db::TournamentRecord make_tournament(int tour, int year, int month, int day, int type,
                                     const char* name);

// A temporary directory that becomes the current directory for the test's
// life, with the program's empty data set created in it and the store open.
class TempDataSet {
public:
    TempDataSet();
    ~TempDataSet();
    TempDataSet(const TempDataSet&) = delete;
    TempDataSet& operator=(const TempDataSet&) = delete;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::string old_cwd_;
};

} // namespace scoring_test
