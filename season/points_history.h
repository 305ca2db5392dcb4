// The history of the teams' stored points, and what goes with a store batch
// outside the store's own files.
//
// Every change of a team's stored points of a week (the weekly report,
// fairquill-data score --store and import points, a new season) appends one
// line to history.csv in the data folder:
//     when,what,week,team_id,team,before,after
//     2026-12-23T20:45:01+01:00,weekly report,4,1,"Pemberton, Harold",120.5,131.0
// when is the local time with its offset (ISO 8601), what names the program
// or command that stored the points, team is "Last, First" in UTF-8, and the
// points are whole points with their tenth. A team whose points stay as they
// were gets no line. The program only ever appends to the file: it never
// reads it back for a report, so a line edited by hand or a damaged file
// cannot stop one (fairquill-data history reads it, leniently).
//
// history.csv is no file of the store, yet its lines must be there exactly
// when the points are: both or neither. A PendingChanges goes around the
// store's batch in two steps:
//   1. before the commit, prepare(): the lines (and, for a new season, the
//      curwk.dat it starts with) are written to history.pending, synced and
//      read back, with the points the batch stores (the after values) and,
//      for a new season, that the tournament file is empty;
//   2. after the commit, finish(): curwk.dat is written, the lines appended
//      to history.csv and synced, and history.pending removed.
// A run stopped anywhere in between leaves history.pending behind. At their
// next start the programs call finish_interrupted_changes(), which finishes
// the work when the store shows that the batch was committed (every point
// equals its after value, the schedule is empty for a new season) and drops
// it otherwise; a new season's archive is then removed as well, so that the
// data folder holds the old season exactly as it was. Finishing twice
// writes the lines once: they go at the place history.csv ended when they
// were prepared, and lines already there are not written again.
//
// Every file is written through the store's I/O (db/io.h), so that the
// tests can kill the run or fill the disk at any of these writes too.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "league/records.h"
#include "season/archive.h"

namespace season {

inline constexpr const char kHistoryFile[] = "history.csv";
inline constexpr const char kPendingFile[] = "history.pending";
inline constexpr const char kHistoryHeader[] = "when,what,week,team_id,team,before,after\n";

// What stored the points, as the history's what column says it.
inline constexpr const char kByWeeklyReport[] = "weekly report";
inline constexpr const char kByScoreStore[] = "score --store";
inline constexpr const char kByImportPoints[] = "import points";
inline constexpr const char kByNewSeason[] = "season new";

// One change of a team's stored points of a week.
struct PointsChange {
    int week = 0;
    std::int32_t owner_id = 0;
    std::string team; // "Last, First" in UTF-8
    std::int16_t before = 0;
    std::int16_t after = 0;
};

// The team's name as the history and the standings give it: "Last, First",
// or the last name alone when the first is empty; code page 437 as stored.
std::string team_name(const league::OwnerRecord& team);

// Points in tenths as the history writes them: "131.0", "-6.5", "0.5".
std::string points_text(int tenths);
// The local time of t as ISO 8601 with the offset from UTC.
std::string local_time_text(std::time_t t);
// One line of history.csv, its line feed included.
std::string history_line(const std::string& when, std::string_view what, const PointsChange& c);

class PendingChanges {
public:
    // what: one of the kBy... names.
    explicit PendingChanges(std::string what);

    // Notes the change of one team's points of a week (nothing when before
    // equals after).
    void add(const league::OwnerRecord& team, int week, std::int16_t before, std::int16_t after);
    const std::vector<PointsChange>& changes() const { return changes_; }

    // A new season: its curwk.dat (week 0 and the year) is written after the
    // commit, and the batch counts as committed only when the tournament file
    // is empty. archive: the folder of the season that ends (id: the
    // folder, which is put in place between prepare and the batch); it is
    // removed when the batch turns out not to have been committed.
    void start_season(int year, const std::string& archive, const FolderId& id);

    // Nothing to write beside the batch: no pending file is needed.
    bool empty() const { return changes_.empty() && !season_; }

    // Before the store's commit. False, with the reason in *error, when the
    // pending file cannot be written (the batch must then be rolled back) or
    // one of an earlier run is still there.
    bool prepare(std::string* error);
    // After the commit. False, with the reason in *error, when a part could
    // not be written: history.pending then stays, and the next start of a
    // program finishes the work.
    bool finish(std::string* error);
    // The batch was not committed: the pending file goes.
    void abandon();

private:
    std::string what_;
    std::vector<PointsChange> changes_;
    bool season_ = false;
    int year_ = 0;
    std::string archive_;
    FolderId archive_id_;
    std::string when_;
    bool prepared_ = false;
};

// What an interrupted run left in history.pending: finished when its batch
// was committed, dropped otherwise (see above). The programs call it at
// start-up, before anything reads the data set; the store must be closed.
// Returns one message for the user for each thing done, none when there was
// nothing to do. When the store cannot be opened, history.pending is left
// for a later start (after qvlmend) and a message says so.
std::vector<std::string> finish_interrupted_changes();

} // namespace season
