// Golden print jobs of the weekly report tests.
#pragma once

#include <string>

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

} // namespace weekly_test
