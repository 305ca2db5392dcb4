// The week's tournament results: for every tour with a tournament this week
// a finishers page (grouped under the money won, ordered by strokes) and a
// cut page. The weekly report prints the same pages for the tours its league
// plays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "season/week_results.h"

// The menu's " Tournament Results": retrieves the week's results and prints
// both pages of every tour with a tournament as one print job, stamp 0.
void tournament_results_report();
// The same without the menu: told to the observer; returns 1 when the job
// was written (its path in job_path) or there was nothing to print (no job,
// job_path empty), 0 when the retrieval or the job failed.
int run_tournament_results(WeekObserver* observer, std::string* job_path = nullptr);

// One finishers page in two columns, each entry's golfer line under its
// money line. When a full field leaves finishers after the right column's
// lines, further pages with the same heading carry them on, so every
// finisher is printed.
void print_finishers_page(std::FILE* printer, int tour_index, std::int32_t stamp);
void print_finishers_page(std::FILE* printer, const WeekResults& results, int tour_index,
                          std::int32_t stamp);
// The cut page: the names in up to three columns of 52 rows.
void print_cut_page(std::FILE* printer, int tour_index, std::int32_t stamp);
void print_cut_page(std::FILE* printer, const WeekResults& results, int tour_index,
                    std::int32_t stamp);

// Tells the observer that a job was not written: the cause, that nothing
// was printed (nothing_done says it) and waits for the user to acknowledge.
struct PrintJobResult;
void tell_print_job_failure(WeekObserver& observer, const PrintJobResult& result,
                            const char* nothing_done);
