// Golden print jobs of the weekly report tests.
#pragma once

#include <string>

#include "scoring/scoring.h"
#include "tests/data_tool.h"

namespace weekly_test {

// The bytes a report sends, from a golden file written by hand in a readable
// form: text as it is printed, one line per line feed, and
//   <HEADER>                 the page header of the week and stamp given
//   <NORMAL> <P12> <P17> <BON> <BOFF> <UON> <UOFF> <SUBON> <SUBOFF>
//                            the default printer codes
//   <FF>                     a form feed
//   <SPn>                    n spaces
//   | at the end of a line   marks where it ends (after trailing blanks)
//   \ at the end of a line   no line feed there
std::string golden_bytes(const std::string& golden_name, int week, long stamp);

// The text of a file of tests/weekly/golden.
std::string golden_text(const std::string& golden_name);

// The scoring tests' fixture league (week 2 of 1991) added to the open store,
// with an address for Adams (the reporting team) and Clark's week 1 at -6.5
// points, so that his season total is -0.5; then the store is closed, as the
// menu leaves it, and curwk.dat is written for the week.
void add_weekly_fixture();

// The fixture week scored for the first team on file, as the weekly run
// scores it, without storing it: the store opened for it and closed again.
// False when any step failed.
bool score_fixture_week(LeagueWeek* lw);

// fairquill-data run in the current directory: exit status, standard output
// and standard error.
using fqtest::ToolRun;
using fqtest::run_data_tool;

} // namespace weekly_test
