// The league's own rules over the records on file, for the check: what every
// screen and import keeps, verified the way db::check_data_set reports the
// files (one line a problem, naming the file and the record).
#pragma once

#include <string>
#include <vector>

namespace league {

// Over the open store: every team a league names in its owner IDs is a team
// on file, and named once. Appends one line per problem to *problems
// ("league.dat: league 1 names team 99 among its owner IDs, and no team 99
// is on file"). Returns 0, or the store's code when the records cannot be
// read.
int check_league_rules(std::vector<std::string>* problems);

} // namespace league
