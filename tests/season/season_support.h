// The season tests' fixture: a small league at the end of its 1991 season,
// made with fairquill-data in a folder of its own, and what a data set holds
// read back in the test's own process.
//
// The league plays one PGA and one LPGA golfer a team. Three teams, whose
// names hold a comma, quotes and a letter of code page 437; seven golfers
// (1-4 PGA, 5-7 LPGA). The schedule: a PGA tournament in week 1, a PGA and
// an LPGA tournament in week 2 (its last week, the current one). Week 1
// has an LPGA result stored though the tour had no tournament; each team
// has points in weeks 1 and 2. Beside the data set: curwk.dat, qvlprint.dat,
// prlist.dat and a print job in print/.
#pragma once

#include <filesystem>
#include <string>

namespace season_test {

namespace fs = std::filesystem;

// Makes the fixture in dir (an empty folder).
void make_fixture(const fs::path& dir);

// Every live record of the four data files in key order, then curwk.dat and
// history.csv (each line's time left out), of the data set of the current
// directory (the store closed before and after): equal exactly when the
// secretary's data is.
std::string contents();
// The same for the data set in another folder.
std::string contents_of(const fs::path& dir);

// The problems check_data_set finds in the current directory (none: "").
std::string check_problems();

// Copies every file of one folder into another (emptied first), print/ and
// seasons/ included.
void copy_folder(const fs::path& from, const fs::path& to);

// fairquill-data in dir: its exit code, standard output and error.
struct Run {
    int rc = -1;
    std::string out, err;
};
Run tool(const fs::path& dir, const std::string& args);

} // namespace season_test
