// A new season from the last: the look at the season that ends, then the
// archive, the pending history and the one batch of the store.
#include "season/new_season.h"

#include <filesystem>
#include <unordered_map>

#include "db/store.h"
#include "season/archive.h"
#include "season/files_internal.h"
#include "season/week.h"

namespace season {

namespace {

constexpr const char kParFile[] = "golf.par";

std::string store_failure(const std::string& what) {
    return what + " (isam_err=" + std::to_string(isam_err) + " isam_fil=" + std::to_string(isam_fil) +
           ": " + store_error_text(isam_err) + ")";
}

// The data set open while the object lives.
class Open {
public:
    Open() : ok_(store_open(kParFile) == 0) {}
    ~Open() {
        if (ok_ && store_is_open())
            store_close();
    }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;
    bool ok() const { return ok_; }
    bool close() {
        ok_ = false;
        return store_close() == 0;
    }

private:
    bool ok_;
};

// Records of a data file counted along a key.
int count_records(int key) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(store_record_length(store_key_datfile(key))));
    int n = 0;
    for (int rc = store_first(key, bytes.data()); rc == 0; rc = store_next(key, bytes.data()))
        ++n;
    return n;
}

// The week in which a tournament ending on day `day` of the season's year
// is first the week's tournament: the first week whose last day it ends by.
int week_of_day(int day) {
    return std::min((day + 6) / 7, league::kWeeks - 1);
}

// What the season's read leaves for the batch.
template <class Id, class Record> struct Records {
    std::vector<Record> records;
    std::unordered_map<Id, std::size_t> at; // by the record's ID
    void add(Id id, Record r) {
        at.emplace(id, records.size());
        records.push_back(std::move(r));
    }
};
struct NextSeason {
    Records<std::int16_t, league::GolferRecord> golfers;
    Records<std::int32_t, league::OwnerRecord> teams;
};

// Every golfer rolled over and every team cleared, as the batch writes them;
// the points cleared go to the history.
bool read_next_season(const NewSeasonRequest& request, const SeasonEnd& end, NextSeason* next,
                      PendingChanges* history, std::vector<RollOverNotice>* notices,
                      std::string* error) {
    std::vector<league::GolferRecord>& golfers = next->golfers.records;
    golfers.reserve(static_cast<std::size_t>(end.golfers));
    league::GolferRecord g;
    int rc = league::first_record(league::kKeyGolferTourName, &g);
    for (; rc == 0; rc = league::next_record(league::kKeyGolferTourName, &g))
        next->golfers.add(g.golfer_id, g);
    if (rc != kStoreNoRecord) {
        *error = store_failure("Can't read the golfers");
        return false;
    }
    // The weeks' tournaments of the season that ends, in its own year.
    season_year = static_cast<std::int16_t>(end.ending_year);
    const std::vector<GolferSeason> seasons = count_golfer_seasons(golfers, read_tournament_weeks());
    for (std::size_t i = 0; i < golfers.size(); ++i)
        roll_over_golfer(&golfers[i], seasons[i], notices);

    league::OwnerRecord t;
    rc = league::first_record(league::kKeyOwnerId, &t);
    for (; rc == 0; rc = league::next_record(league::kKeyOwnerId, &t)) {
        for (int w = 0; w < league::kWeeks; ++w)
            history->add(t, w, t.points_by_week[w], 0);
        roll_over_team(&t, request.keep_rosters, end.week);
        next->teams.add(t.owner_id, t);
    }
    if (rc != kStoreNoRecord) {
        *error = store_failure("Can't read the teams");
        return false;
    }
    return true;
}

// Rewrites every record of the data file reached along key with the one of
// `next` of its ID (read from the record's first bytes).
template <class Id, class Record>
bool rewrite_all(int key, int datfile, const Records<Id, Record>& next, int* written,
                 std::string* error) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(store_record_length(datfile)));
    int rc = store_first(key, bytes.data());
    for (; rc == 0; rc = store_next(key, bytes.data())) {
        // The ID is the record's first field, little-endian.
        std::uint32_t raw = 0;
        for (std::size_t b = 0; b < sizeof(Id); ++b)
            raw |= static_cast<std::uint32_t>(bytes[b]) << (8 * b);
        const auto id = static_cast<Id>(raw);
        const auto it = next.at.find(id);
        if (it == next.at.end())
            continue;
        league::encode(next.records[it->second], bytes.data());
        if (RWTREC(datfile, bytes.data()) != 0) {
            *error = store_failure("Can't rewrite record " + std::to_string(id));
            return false;
        }
        ++*written;
    }
    if (rc != kStoreNoRecord) {
        *error = store_failure("Can't read the records to rewrite");
        return false;
    }
    return true;
}

// The batch of the new season: every write, or none of them.
bool write_next_season(const NextSeason& next, NewSeasonResult* r) {
    if (store_begin() != 0) {
        r->error = store_failure("Can't begin the new season");
        return false;
    }
    bool ok = rewrite_all(league::kKeyGolferId, league::kGolferFile, next.golfers, &r->golfers,
                          &r->error) &&
              rewrite_all(league::kKeyOwnerId, league::kOwnerFile, next.teams, &r->teams, &r->error);
    league::TournamentBytes t{};
    while (ok && store_first(league::kKeyTourDate, t.data()) == 0) {
        if (DELREC(league::kTournamentFile) != 0) {
            r->error = store_failure("Can't remove a tournament");
            ok = false;
        }
        ++r->tournaments_removed;
    }
    if (!ok) {
        store_rollback();
        return false;
    }
    if (store_commit() != 0) {
        r->error = store_failure("Can't store the new season");
        return false;
    }
    return true;
}

} // namespace

SeasonEnd look_at_season_end(const NewSeasonRequest& request) {
    SeasonEnd e;
    load_current_week();
    e.week = CurrentWeek;
    const int file_year = season_year;
    Open store;
    if (!store.ok()) {
        e.refusal = store_failure("Can't open the data set");
        return e;
    }
    league::LeagueRecord league;
    if (league::first_record(league::kKeyLeagueId, &league) != 0) {
        e.refusal = "There is no league yet: there is no season to end";
        return e;
    }
    league::TournamentRecord first, last;
    if (league::first_record(league::kKeyTourDate, &first) != 0 ||
        league::last_record(league::kKeyDateTour, &last) != 0) {
        e.refusal = "There are no tournaments: there is no season to end";
        return e;
    }
    e.tournaments = count_records(league::kKeyTourDate);
    e.golfers = count_records(league::kKeyGolferId);
    e.teams = count_records(league::kKeyOwnerId);
    // The season's year as the weeks use it (curwk.dat), or as Set Week
    // takes it from the schedule when curwk.dat has none.
    e.ending_year = file_year >= 1900 && file_year <= kLastSeasonYear ? file_year : 1900 + first.end_year;
    const int last_year = 1900 + last.end_year;
    e.last_week = last_year < e.ending_year   ? 0
                  : last_year > e.ending_year ? league::kWeeks
                                              : week_of_day(day_of_year(last_year, last.end_month,
                                                                        last.end_day));
    e.new_year = request.year != 0 ? request.year : e.ending_year + 1;
    e.archive = archive_folder(e.ending_year);
    std::error_code ec;
    if (e.new_year <= e.ending_year || e.new_year > kLastSeasonYear) {
        e.refusal = "The new season's year is " + std::to_string(e.ending_year + 1) + " to " +
                    std::to_string(kLastSeasonYear) + " (the season that ends is " +
                    std::to_string(e.ending_year) + "), not " + std::to_string(e.new_year);
    } else if (files::exists(kPendingFile)) {
        e.refusal = std::string(kPendingFile) + " of an interrupted run is not finished yet: start "
                                                "the program again (after qvlmend, when it asks)";
    } else if (std::filesystem::exists(kSeasonsFolder, ec) &&
               !std::filesystem::is_directory(kSeasonsFolder, ec)) {
        e.refusal = std::string(kSeasonsFolder) + " is not a folder: the season cannot be kept there";
    } else if (std::filesystem::exists(std::filesystem::symlink_status(e.archive, ec))) {
        e.refusal = e.archive + " exists already, and an archive is never overwritten: move it "
                                "elsewhere first";
    }
    return e;
}

NewSeasonResult start_new_season(const NewSeasonRequest& request, const SeasonEnd& end) {
    NewSeasonResult r;
    if (!end.refusal.empty()) {
        r.error = end.refusal;
        return r;
    }
    remove_unfinished_archives();
    // The season that ends, kept whole before anything changes: copied, and
    // on its way to the disk while the new season is worked out.
    SeasonCopy copy;
    if (!copy_season(end.ending_year, &copy, &r.error)) {
        load_current_week();
        return r;
    }
    const std::string& made = copy.folder;
    // One session of the store, from the season's read to the batch's commit.
    Open store;
    NextSeason next;
    PendingChanges history(kByNewSeason);
    FolderId id;
    if (!store.ok())
        r.error = store_failure("Can't open the data set");
    if (!store.ok() || !read_next_season(request, end, &next, &history, &r.notices, &r.error) ||
        !seal_season_copy(copy, &id, &r.error)) {
        store.close();
        remove_archive(made);
        load_current_week();
        return r;
    }
    r.history_lines = static_cast<int>(history.changes().size());
    history.start_season(end.new_year, end.archive, id);
    if (!history.prepare(&r.error)) {
        store.close();
        remove_archive(made);
        load_current_week();
        return r;
    }
    if (!put_archive_in_place(made, end.ending_year, &r.error)) {
        store.close();
        history.abandon();
        remove_archive(made);
        load_current_week();
        return r;
    }
    if (!write_next_season(next, &r)) {
        // Nothing of the new season was stored: neither is its archive.
        store.close();
        history.abandon();
        remove_archive(end.archive);
        r.golfers = r.teams = r.tournaments_removed = 0;
        load_current_week();
        return r;
    }
    if (!store.close())
        r.warning = store_failure("The new season is stored, but the data set did not close "
                                  "cleanly: run qvlmend");
    std::string error;
    if (!history.finish(&error))
        r.warning += (r.warning.empty() ? "" : "; ") + std::string("The new season is stored, but ") +
                     error + ": the next start of fairquill or fairquill-data finishes it";
    load_current_week();
    r.ok = true;
    return r;
}

} // namespace season
