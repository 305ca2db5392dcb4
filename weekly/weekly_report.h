// The printed week of one league: the team weekly report (the tours'
// results pages, the rosters and trades of every team, one section per
// scoring category the league has on), the league summary with the season
// standings, the reporting team's mailing label, and the run of Print Weekly
// Report that prints them and stores the week's points last.
//
// The run goes one way: it retrieves the week, scores every category
// (score_league_week), prints every page from the scored table and then
// stores the points. The pages only read the table; which sections print,
// in which order and how, is the category table's (scoring/categories.h).
// Everything the run has to tell the user goes to its observer: the menu's
// run draws it in the status window and answers the Esc check there; the
// data tool prints it as lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "league/records.h"
#include "scoring/scoring.h"
#include "season/week_observer.h"
#include "season/week_results.h"

// What print_team_report gives back.
inline constexpr int kTeamReportDone = 0;
inline constexpr int kTeamReportStopped = -1; // Esc: nothing more was printed

// The team weekly report of the reporting team (entry 0 of lw) from a scored
// week (score_league_week), with the progress of each page and the Esc check
// after it. Needs the store open (a trade's golfer of last week is read from
// the golfer file).
int print_team_report(std::FILE* printer, const LeagueWeek& lw, const WeekResults& results,
                      WeekObserver& observer);

// The separator between two category sections (4 lines of the page).
void print_section_rule(std::FILE* printer);

// The owner's mailing label: six lines, the week stamp first.
void print_mailing_label(std::FILE* label, const league::OwnerRecord& owner);

// The summary page of a totalled week (total_week): the season standings
// with the points behind the leader, the week's tournaments of the reporting
// team's tours and the week's ranking. season_year gives the week's date.
void print_league_summary(std::FILE* printer, const LeagueWeek& lw, const WeekResults& results);

// How a run ended.
enum class WeeklyRun {
    kDone,        // printed whole; the points were stored (when asked)
    kStopped,     // Esc: the job so far kept, no points stored
    kNoTeams,     // no team, or the data set could not be opened: nothing printed
    kNoLeague,    // the reporting team's league could not be loaded: nothing printed
    kJobFailed,   // a stream could not be opened or the job not written: nothing stored
    kStoreFailed, // printed, but a team's points could not be stored
};

struct WeeklyRunResult {
    WeeklyRun outcome = WeeklyRun::kNoTeams;
    std::string job_path; // the print job written, when there is one
    int points_changed = 0; // teams whose stored points of the week changed
};

// The whole run for CurrentWeek on the data set of the current directory:
// the reporting team (the lowest owner_id), its label in alpt3, the results
// retrieval, the team weekly report and the league summary as one print job,
// then, once the job is written whole and when store is set, the week's
// points of every team of the league. A week stored before whose points
// changed then tells how many teams' points changed and waits for a key.
WeeklyRunResult run_weekly_report(WeekObserver& observer, bool store);

// The menu's " Print Weekly Report ": the run in its status window.
void print_weekly_report();
