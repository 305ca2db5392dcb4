// The CSV import of fairquill-data as a function, for the command and for
// the benchmarks that time it.
#pragma once

#include <chrono>
#include <cstdio>

// Imports the CSV file at path ("-": the standard input) as records of a
// kind (tournaments, golfers, league, owners, results, rosters, points) into
// the data set of the current directory: every row or none. With dry_run it
// checks the file and writes to report what it would add or change, writing
// nothing. Refusals and warnings go to stderr; report (may be null) gets the
// lines of a success. Returns 0 done, 1 refused or failed, 2 unknown kind.
// written, when given, is set when the import's batch is written and its
// commit begins, so that a benchmark can time the import's own work apart
// from the store's durable commit and close.
int import_csv(const char* kind, const char* path, bool dry_run, std::FILE* report,
               std::chrono::steady_clock::time_point* written = nullptr);

// A tour's leaderboard as a results page publishes it, imported as that
// week's results of the tour's golfers (tools/transfer_leaderboard.cpp).
struct LeaderboardImport {
    int tour = 0;           // 1 to 3
    int week = -1;          // -1: the current week of curwk.dat
    bool add_missing = false; // a player who is no golfer of the tour is added as one
};
// Imports the leaderboard at path ("-": the standard input), CSV or
// tab-separated, as import_csv imports a file of results.
int import_leaderboard(const LeaderboardImport& how, const char* path, bool dry_run, std::FILE* report,
                       std::chrono::steady_clock::time_point* written = nullptr);
