// Builders of small leagues and week results for the scoring tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "league/records.h"
#include "scoring/scoring.h"
#include "scoring/week_results.h"
#include "tests/scratch_dir.h"

namespace scoring_test {

// A league with every category off, n teams of `slots` golfers, playing the
// PGA tour only.
league::LeagueRecord make_league(int league_id, int n, int slots);

league::OwnerRecord make_owner(std::int32_t owner_id, const char* last_name,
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
league::GolferRecord make_golfer(std::int16_t id, int tour, const char* last_name,
                             const char* first_name, int week, std::vector<int> rounds,
                             std::int32_t money);

league::TournamentRecord make_tournament(int tour, int year, int month, int day, int type,
                                     const char* name);

// A temporary directory that becomes the current directory for the test's
// life, with the program's empty data set created in it and the store open.
class TempDataSet {
public:
    TempDataSet();
    ~TempDataSet();
    TempDataSet(const TempDataSet&) = delete;
    TempDataSet& operator=(const TempDataSet&) = delete;
private:
    fqtest::ScratchDir dir_; // the current directory while the data set lives
};

} // namespace scoring_test

namespace scoring_test {

// The fixture league of week 2 of 1991, added to the open store:
//   tournaments: PGA ends 91/01/13, SENIOR 91/01/12 (both standard), LPGA
//   only later in the year, so LPGA has none this week;
//   PGA golfers 1 Abe and 2 Zed (70 70 70 70, $1000), 3 Moe (cut), 4 Nop (did
//   not play), 5 Late (65, $50), 6 Beta and 7 Alpha (cut); LPGA 8 Lpga (results
//   but no tournament); SENIOR 9 Sen (66 70 70 70, $3000);
//   league 1 of 3 teams, 2 golfers each (1 PGA, 1 SENIOR), every category on,
//   owner_ids 2, 1, 3; owners 1 Adams (Abe, Sen; one trade), 2 Baker (Late,
//   Moe), 3 Clark "Jo, Jr" (Zed, Nop; one trade), with week 1 points 100, 50
//   and 0; owner 4 Other of league 2.
inline constexpr int kFixtureWeek = 2;
inline constexpr int kFixtureSeason = 1991;
void add_week_fixture();
// Writes curwk.dat for the week and season year.
void write_current_week(int week, int year);
// The raw bytes of an owner's record as the store holds it (empty when missing).
std::vector<std::uint8_t> owner_bytes(std::int32_t owner_id);

} // namespace scoring_test
