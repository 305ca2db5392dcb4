// The points' history and the pending file that carries it across a batch.
//
// history.pending, all text but the history's own bytes:
//     FAIRQUILL PENDING 1
//     base 1234                    history.csv's size when it was prepared
//     season 1992 2049 1311 seasons/1991   a new season: its year, the archive's
//                                  device, inode and folder
//     points 5 4 131               a team's week and its points after the batch
//     lines 85 0                   the bytes that go at base of history.csv,
//     ...those bytes...            of which the first (0 here) lead them in: the
//                                  header row of a new file, or a line end
//     end 9a3f04c1                 CRC32C of everything before this line
// A file that does not read whole, up to a matching end line, was never
// finished: its batch was never begun, and it is dropped.
#include "season/points_history.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "charset/cp437.h"
#include "db/layout.h"
#include "db/store.h"
#include "season/archive.h"
#include "season/files_internal.h"

namespace season {

namespace {

constexpr const char kMagic[] = "FAIRQUILL PENDING 1";
constexpr const char kWeekFile[] = "curwk.dat";

std::uint32_t checksum(std::string_view bytes) {
    return db::layout::crc32c(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// RFC 4180: a field with a comma, a quote or a line end is quoted.
std::string csv_field(std::string_view s) {
    if (s.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(s);
    std::string q = "\"";
    for (const char c : s) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

// What a pending file says.
struct Pending {
    std::int64_t base = 0;
    bool season = false;
    int year = 0;
    FolderId archive_id;
    std::string archive;
    struct Points {
        std::int32_t owner_id = 0;
        int week = 0;
        std::int16_t after = 0;
    };
    std::vector<Points> points;
    std::string lines;         // what goes at base of history.csv
    std::size_t lead_size = 0; // of which the header row or line end before the lines
};

std::string encode(const Pending& p) {
    std::string s = std::string(kMagic) + "\n";
    s += "base " + std::to_string(p.base) + "\n";
    if (p.season)
        s += "season " + std::to_string(p.year) + " " + std::to_string(p.archive_id.device) + " " +
             std::to_string(p.archive_id.inode) + " " + p.archive + "\n";
    for (const Pending::Points& x : p.points)
        s += "points " + std::to_string(x.owner_id) + " " + std::to_string(x.week) + " " +
             std::to_string(x.after) + "\n";
    s += "lines " + std::to_string(p.lines.size()) + " " + std::to_string(p.lead_size) + "\n" + p.lines;
    char end[32];
    std::snprintf(end, sizeof end, "end %08" PRIx32 "\n", checksum(s));
    return s + end;
}

// False for anything but a whole pending file.
bool decode(const std::string& text, Pending* p) {
    const std::size_t end = text.rfind("end ");
    if (end == std::string::npos || text.size() < end + 13 || text.back() != '\n')
        return false;
    std::uint32_t sum = 0;
    if (std::sscanf(text.c_str() + end, "end %8" SCNx32, &sum) != 1 ||
        sum != checksum(std::string_view(text).substr(0, end)))
        return false;
    std::istringstream in(text.substr(0, end));
    std::string line;
    if (!std::getline(in, line) || line != kMagic)
        return false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "base") {
            words >> p->base;
        } else if (word == "season") {
            p->season = true;
            words >> p->year >> p->archive_id.device >> p->archive_id.inode;
            std::getline(words >> std::ws, p->archive);
        } else if (word == "points") {
            Pending::Points x;
            words >> x.owner_id >> x.week >> x.after;
            p->points.push_back(x);
        } else if (word == "lines") {
            std::size_t n = 0;
            words >> n >> p->lead_size;
            const auto at = static_cast<std::size_t>(in.tellg());
            if (!words || at + n != end || p->lead_size > n)
                return false;
            p->lines = text.substr(at, n);
            return p->base >= 0;
        } else {
            return false;
        }
        if (!words)
            return false;
    }
    return false;
}

// What goes before the lines at `at` of history.csv (whose bytes are
// `file`): the header row in a new file, a line end after a last line
// that has none.
std::string lead_at(const std::string& file, std::size_t at) {
    if (at == 0)
        return kHistoryHeader;
    return file[at - 1] == '\n' ? "" : "\n";
}

// The lines into history.csv, once. They go at base; when the file is no
// longer what it was there (cut short or written since by another hand),
// at its end.
bool append_history(const Pending& p, std::string* error) {
    constexpr bool kSynced = false; // with curwk.dat, by finish_pending
    std::string file;
    if (!files::read(kHistoryFile, &file))
        file.clear(); // a missing history is started anew
    const auto base = static_cast<std::size_t>(p.base);
    if (file.size() >= base) {
        const std::string_view there = std::string_view(file).substr(base, p.lines.size());
        if (there == p.lines)
            return true; // written before
        if (std::string_view(p.lines).substr(0, there.size()) == there)
            return files::write_at(kHistoryFile, p.base, p.lines, true, error, kSynced);
    }
    const std::string body = p.lines.substr(p.lead_size);
    return files::write_at(kHistoryFile, static_cast<std::int64_t>(file.size()),
                           lead_at(file, file.size()) + body, false, error, kSynced);
}

bool write_week_file(int year, std::string* error) {
    const auto y = static_cast<std::uint16_t>(year);
    const char bytes[4] = {0, 0, static_cast<char>(y & 0xFF), static_cast<char>(y >> 8)};
    return files::write(kWeekFile, std::string_view(bytes, 4), error, false);
}

// After the commit: everything in place and on the disk (both files
// written, then both synced: the second sync finds the first's work done),
// then the pending file gone.
bool finish_pending(const Pending& p, std::string* error) {
    if (p.season && !write_week_file(p.year, error))
        return false;
    if (!p.lines.empty() && !append_history(p, error))
        return false;
    if (p.season && !files::sync_file(kWeekFile, error))
        return false;
    if (!p.lines.empty() && !files::sync_file(kHistoryFile, error))
        return false;
    // Not synced: a pending file that comes back after a power cut finds
    // its work done at the next start.
    return files::remove(kPendingFile, error);
}

// Whether the store holds what the pending file's batch stored.
bool batch_was_committed(const Pending& p) {
    if (p.season) {
        league::TournamentRecord t;
        if (league::first_record(league::kKeyTourDate, &t) != kStoreNoRecord)
            return false;
    }
    for (const Pending::Points& x : p.points) {
        league::OwnerRecord team;
        auto key = league::owner_key_id(x.owner_id);
        store_key_value(league::kKeyOwnerId, key.data());
        if (x.week < 0 || x.week >= league::kWeeks ||
            league::find_equal(league::kKeyOwnerId, key.data(), &team) != 0 ||
            team.points_by_week[x.week] != x.after)
            return false;
    }
    return true;
}

} // namespace

std::string team_name(const league::OwnerRecord& team) {
    std::string name(team.last_name, strnlen(team.last_name, sizeof team.last_name));
    const std::size_t first = strnlen(team.first_name, sizeof team.first_name);
    if (first > 0)
        name.append(", ").append(team.first_name, first);
    return name;
}

std::string points_text(int tenths) {
    const int whole = tenths < 0 ? -tenths : tenths;
    std::string text = tenths < 0 ? std::string(1, '-') : std::string();
    text.append(std::to_string(whole / 10)).append(1, '.').append(1, static_cast<char>('0' + whole % 10));
    return text;
}

std::string local_time_text(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // %z gives +0100; ISO 8601 writes the offset +01:00.
    std::string s = text;
    if (s.size() >= 5)
        s.insert(s.size() - 2, 1, ':');
    return s;
}

std::string history_line(const std::string& when, std::string_view what, const PointsChange& c) {
    return when + "," + csv_field(what) + "," + std::to_string(c.week) + "," +
           std::to_string(c.owner_id) + "," + csv_field(c.team) + "," + points_text(c.before) + "," +
           points_text(c.after) + "\n";
}

PendingChanges::PendingChanges(std::string what) : what_(std::move(what)) {}

void PendingChanges::add(const league::OwnerRecord& team, int week, std::int16_t before,
                         std::int16_t after) {
    if (before == after)
        return;
    changes_.push_back({week, team.owner_id, charset::cp437_to_utf8(team_name(team)), before, after});
}

void PendingChanges::start_season(int year, const std::string& archive, const FolderId& id) {
    season_ = true;
    year_ = year;
    archive_ = archive;
    archive_id_ = id;
}

bool PendingChanges::prepare(std::string* error) {
    if (files::exists(kPendingFile)) {
        *error = std::string(kPendingFile) +
                 " of an earlier run is not finished yet: start the program again (after qvlmend, "
                 "when it asks for it)";
        return false;
    }
    Pending p;
    std::string history;
    if (!files::read(kHistoryFile, &history))
        history.clear();
    p.base = static_cast<std::int64_t>(history.size());
    p.season = season_;
    p.year = year_;
    p.archive = archive_;
    p.archive_id = archive_id_;
    if (!changes_.empty()) {
        when_ = local_time_text(std::time(nullptr));
        p.lines = lead_at(history, history.size());
        p.lead_size = p.lines.size();
        for (const PointsChange& c : changes_) {
            p.points.push_back({c.owner_id, c.week, c.after});
            p.lines += history_line(when_, what_, c);
        }
    }
    const std::string bytes = encode(p);
    std::string back;
    // Read back, so that a write the disk did not keep is seen before the
    // batch relies on it.
    if (!files::write(kPendingFile, bytes, error))
        return false;
    if (!files::read(kPendingFile, &back) || back != bytes) {
        *error = std::string(kPendingFile) + ": written, but it does not read back as written";
        std::string ignored;
        files::remove(kPendingFile, &ignored);
        return false;
    }
    files::sync_folder(".");
    prepared_ = true;
    return true;
}

bool PendingChanges::finish(std::string* error) {
    std::string text;
    Pending p;
    if (!prepared_ || !files::read(kPendingFile, &text) || !decode(text, &p)) {
        *error = std::string(kPendingFile) + " cannot be read back";
        return false;
    }
    prepared_ = false;
    return finish_pending(p, error);
}

void PendingChanges::abandon() {
    if (!prepared_)
        return;
    prepared_ = false;
    // Not synced: one that comes back after a power cut is dropped at the
    // next start, its batch not being on file.
    std::string ignored;
    files::remove(kPendingFile, &ignored);
}

std::vector<std::string> finish_interrupted_changes() {
    std::vector<std::string> said;
    std::string text;
    if (!files::exists(kPendingFile) || !files::read(kPendingFile, &text))
        return said;
    Pending p;
    std::string error;
    if (!decode(text, &p)) {
        // Never finished: the run stopped before its batch began.
        files::remove(kPendingFile, &error);
        files::sync_folder(".");
        return said;
    }
    if (store_open("golf.par") != 0) {
        said.push_back(std::string(kPendingFile) + " is left for later: the data set cannot be opened (" +
                       store_error_text(isam_err) + ")");
        return said;
    }
    const bool committed = batch_was_committed(p);
    store_close();
    if (committed) {
        if (!finish_pending(p, &error)) {
            said.push_back("An interrupted run is not finished yet: " + error);
            return said;
        }
        said.push_back(p.season ? "The new season of an interrupted run is finished: curwk.dat and "
                                  "history.csv are written"
                                : "The points' history of an interrupted run is written to history.csv");
        return said;
    }
    // The batch never reached the disk: the old season, and the points as
    // they were, stand; so does nothing of what the run had begun.
    FolderId now;
    if (p.season && folder_id(p.archive, &now) && now == p.archive_id)
        remove_archive(p.archive);
    files::remove(kPendingFile, &error);
    files::sync_folder(".");
    said.push_back(p.season ? "A new season that an interrupted run had begun was not stored: the "
                              "season is as it was"
                            : "Points that an interrupted run was storing were not stored: nothing "
                              "was changed");
    return said;
}

} // namespace season
