// Weekly team scoring: the teams of one league, what each team's golfers did
// this week, the points of every scoring category, the week's and season's
// totals and the storing of each team's points of the week.
//
// All points are int16 tenths of a point (10 = one point).
//
// The league table and everything the scoring steps compute live in one
// LeagueWeek. The rules are functions over a LeagueWeek and the week's
// WeekResults, so they can be run on tables made in memory. After each step
// its ranking (or, for the top three, its scoring notes in print order) stays
// in the LeagueWeek for the page that prints it.
//
// The categories, their flags, steps and fields are the table of
// scoring/categories.h. One run, for the reporting team (the first team of
// the owner file):
//   start_league_week(reporting team); load_league_week();
//   score_week_categories(): the trades, the step of every category the
//   league has on in table order, total_week();
//   store_week_points().
// score_league_week() runs all of it but the storing, which it does on request.
#pragma once

#include <cstdint>
#include <vector>

#include "league/records.h"
#include "scoring/week_results.h"
#include "season/points_history.h"

// The points of one team for the week, by category.
struct TeamWeekScore {
    std::int32_t owner_id = 0;
    // While trades are counted: the number of trades this week; after the
    // penalty step: the penalty points for trades.
    std::int16_t trade_points = 0;
    // While loading: the number of golfers who missed the cut; after the
    // penalty step: the points of the cut category.
    std::int16_t cut_points = 0;
    std::int16_t finisher_count = 0; // golfers who finished; never part of a total
    std::int16_t top_three_points = 0;
    std::int16_t money_points = 0;
    std::int16_t average_points = 0;
    std::int16_t top_ten_points = 0;
    std::int16_t bonus_round_points = 0;
};

// One owned golfer of the top group of a tour: a line of the top three
// section when it scores.
struct TopThreeNote {
    int tour_index = 0;
    std::int16_t place = 0; // 1, 2 or 3
    std::int16_t golfer_id = 0;
    std::int32_t owner_id = 0;
    int team = 0; // index into LeagueWeek::teams
    std::int16_t points = 0;
    // False for the thirds after two or more owned golfers tied second: they
    // score nothing and print no line.
    bool scores = false;
};

struct LeagueWeek {
    int week = 0; // CurrentWeek of the run

    // ---- the league table ----
    league::LeagueRecord league{};
    // Entry 0 is the reporting team, then the other teams of its league in the
    // order of the league's owner_ids.
    league::OwnerRecord teams[league::kMaxTeams] = {};
    // The week's result of the golfer in each roster slot; all zero (empty
    // names) for a slot without a golfer.
    GolferWeekResult results[league::kMaxTeams][league::kRosterSlots] = {};
    TeamWeekScore scores[league::kMaxTeams] = {};

    // ---- what the steps leave for the pages (team indexes into teams) ----
    // Trades this week per team (count_trades_this_week); kept apart from
    // trade_points, which the penalty step turns into points.
    std::int16_t trades[league::kMaxTeams] = {};
    // Top three: for each tour in order PGA, LPGA, SENIOR, its notes sorted by
    // place, then golfer ID (then team order), i.e. in print order.
    std::vector<TopThreeNote> top_three_notes;
    std::int64_t team_money[league::kMaxTeams] = {};
    std::vector<int> money_ranking;
    double team_average[league::kMaxTeams] = {}; // 0.0 = no finisher's round
    std::vector<int> average_ranking;
    int top_ten_count[league::kMaxTeams] = {};
    int top_ten_sum[league::kMaxTeams] = {}; // sum of 11 - place
    std::vector<int> top_ten_ranking;
    std::vector<int> bonus_ranking;   // bonus points descending, last name
    std::vector<int> penalty_ranking; // cut + trade points ascending, last name

    // ---- totals (total_week) ----
    std::int16_t week_points[league::kMaxTeams] = {};
    std::int32_t season_points[league::kMaxTeams] = {};
    std::vector<int> standings;    // season points descending, last name
    std::vector<int> week_ranking; // week points descending, last name

    // ---- what store_week_points stored ----
    // Each team whose stored points of the week it changed, and whether any
    // team held points of this week before (the week is being stored again).
    std::vector<season::PointsChange> points_changed;
    bool stored_before = false;

    // n: the league's number of teams, 0 to 12.
    int team_count() const;
    // Roster slots in use: golfers_per_team, 0 to 10.
    int slot_count() const;
};

// The program-wide league table of the weekly report run. The calls without
// arguments tell their failures to week_observer().
extern LeagueWeek league_week;

// ---- the rules, over any table ---------------------------------------------

// 20 in a major week (a tour the league plays has a tournament this week of
// type 2), else 10. major_tour_double_pts is not consulted.
int week_multiplier(const league::LeagueRecord& league, const WeekResults& results);
// True when the league plays the tour (its golfer count for the tour is not 0).
bool plays_tour(const league::LeagueRecord& league, int tour_index);
// -40 in a major week, else -20.
int penalty_unit(const league::LeagueRecord& league, const WeekResults& results);
// The place points of the top three for n teams (0 to 12), in whole points.
int first_place_points(int n);
int second_place_points(int n);
int third_place_points(int n);

// A roster slot holds a trade in week w (w >= 1) when last week's golfer is not
// 0 and differs from this week's.
bool slot_traded(const league::OwnerRecord& team, int slot, int week);
// Trades of the season up to week w over all ten slots (the "Trades YTD").
int season_trades(const league::OwnerRecord& team, int week);

// Zeroes every score, ranking and total, puts the reporting team into entry 0
// and sets the week.
void start_league_week(LeagueWeek* lw, const league::OwnerRecord& reporting_team, int week);
// Gives each of the twelve scores the owner_id of the table entry of its index.
void assign_score_owners(LeagueWeek* lw);
// The week's result of a golfer: from the finishers lists, else the cut lists
// (PGA, LPGA, SENIOR each time), else the golfer file (a golfer who did not
// play; needs the store open). Returns 1, or 0 when the golfer is nowhere.
int find_golfer_week_result(const WeekResults& results, std::int16_t golfer_id,
                            GolferWeekResult* result);
// Reads the league and its other teams from the store and fills every slot's
// result; returns 1, or 0 after a failure (told to the observer; nullptr:
// told to nobody).
int load_league_week(LeagueWeek* lw, const WeekResults& results, WeekObserver* observer);
// The loading's last step, on teams already in the table: every used slot's
// result, and each team's cuts (in cut_points) and finishers. Returns 1, or 0
// when a rostered golfer was found nowhere ("Can't find golfer ..." shown).
int fill_team_results(LeagueWeek* lw, const WeekResults& results, WeekObserver* observer);
void count_trades_this_week(LeagueWeek* lw);
void score_top_three(LeagueWeek* lw, const WeekResults& results);
void score_money(LeagueWeek* lw, const WeekResults& results);
void score_average(LeagueWeek* lw, const WeekResults& results);
void score_top_ten(LeagueWeek* lw, const WeekResults& results);
void score_bonus(LeagueWeek* lw, const WeekResults& results);
void score_penalties(LeagueWeek* lw, const WeekResults& results);
// The week's and season's points of every team and their rankings: the sum
// of the fields of every category that counts (categories.h), this week's
// slot of points_by_week set to it.
void total_week(LeagueWeek* lw);
// The scoring of a loaded table: the trades of the week, the step of every
// category the league has on, in table order, and the totals.
void score_week_categories(LeagueWeek* lw, const WeekResults& results);
// Rewrites points_by_week[week] of every team from the file's own record, all
// of them in one store batch (committed here unless a batch is already open);
// returns 1 when every team was stored, else 0 (each failure told to the
// observer, which the run waits on before it goes on with the next team). A
// team that cannot be read back or rewritten keeps its old points; a batch
// that cannot be committed stores no team's. In a batch of its own, the
// history of the changed points (season/points_history.h, `what` in its
// what column) is written with the batch: when it cannot be, no team's
// points are stored. In a caller's batch, points_changed is left for the
// caller to write.
int store_week_points(LeagueWeek* lw, WeekObserver* observer,
                      const char* what = season::kByWeeklyReport);

// The whole scoring of the week for the reporting team, as the weekly report
// runs it: start, load, score_week_categories, and, when store is set, the
// storing. week_results must hold the week's results and the store must be
// open. Returns 1; or 0 when the league could not be loaded ("Error Geting
// Leage data for team %d" told on line 2, then `outcome` on line 3 when
// given, then acknowledged), and then nothing is stored.
int score_league_week(LeagueWeek* lw, const WeekResults& results,
                      const league::OwnerRecord& reporting_team, int week, bool store,
                      WeekObserver* observer, const char* outcome = nullptr);

// ---- the same on the program-wide state ------------------------------------
int find_golfer_week_result(std::int16_t golfer_id, GolferWeekResult* result);
int load_league_week();
void count_trades_this_week();
void total_week();
int store_week_points();
