// A team's own rules (see team_rules.h).
#include "screens/team_rules.h"

#include <cstring>
#include <utility>

#include "db/store.h"

namespace team {

// Changes team and league records in memory, then writes both files in a single batch. Joining and
// leaving edit the league's owner list and recount its teams. Carrying a roster forward and
// counting trades both compare the edited team with its state before the edit, so the caller must
// keep that earlier copy. The write functions take finished records and report failures through
// the store's two error numbers.
league::OwnerRecord blank_team() {
    league::OwnerRecord t;
    t.owner_kind = 1;
    return t;
}

namespace {

// Recounting from the list, rather than adding or subtracting one, keeps the count in step with
// the IDs.
void count_teams(league::LeagueRecord* league) {
    league->teams_in_league = 0;
    for (const std::int32_t id : league->owner_ids)
        league->teams_in_league += id != 0;
}

} // namespace

// Takes the first zero place; a full list returns false with the league unchanged.
bool join_league(league::LeagueRecord* league, std::int32_t owner_id) {
    for (std::int32_t& id : league->owner_ids) {
        if (id != 0)
            continue;
        id = owner_id;
        count_teams(league);
        return true;
    }
    return false;
}

bool leave_league(league::LeagueRecord* league, std::int32_t owner_id) {
    bool held = false;
    // Runs through the whole list, so an ID entered twice is removed twice.
    for (std::int32_t& id : league->owner_ids) {
        if (id != owner_id)
            continue;
        id = 0;
        held = true;
    }
    if (!held)
        return false;
    // A commissioner link left behind would keep can_delete false even after the last team had
    // gone. The zip returns to its new-league value.
    if (league->commissioner_id == owner_id) {
        league->commissioner_id = 0;
        std::memcpy(league->zip_code, "00000", 6);
    }
    // Closes the gaps in place: 5, 0, 7 becomes 5, 7, 0. The write position never passes the read
    // position, and the tail must be zeroed or moved IDs would be counted twice.
    int to = 0;
    for (int from = 0; from < league::kMaxTeams; ++from)
        if (league->owner_ids[from] != 0)
            league->owner_ids[to++] = league->owner_ids[from];
    for (; to < league::kMaxTeams; ++to)
        league->owner_ids[to] = 0;
    count_teams(league);
    return true;
}

// Slots beyond the league's roster size are ignored, and -1 means that no slot in use is empty.
int first_empty_slot(const league::OwnerRecord& t, int used_slots, int week) {
    for (int s = 0; s < used_slots && s < league::kRosterSlots; ++s)
        if (t.roster[s][week] == 0)
            return s;
    return -1;
}

namespace {

bool same_roster(const league::OwnerRecord& a, int week_a, const league::OwnerRecord& b,
                 int week_b) {
    for (int s = 0; s < league::kRosterSlots; ++s)
        if (a.roster[s][week_a] != b.roster[s][week_b])
            return false;
    return true;
}

} // namespace

// Later weeks that still match the old roster follow the change; others stay and are returned. If
// week 3 goes from A to B while weeks 4 and 6 hold A and week 5 holds C, then 4 and 6 become B and
// 5 is returned.
std::vector<int> copy_roster_forward(league::OwnerRecord* t, const league::OwnerRecord& before,
                                     int week) {
    std::vector<int> kept;
    if (same_roster(*t, week, before, week))
        return kept;
    for (int w = week + 1; w < league::kWeeks; ++w) {
        if (!same_roster(*t, w, before, week)) {
            kept.push_back(w);
            continue;
        }
        for (int s = 0; s < league::kRosterSlots; ++s)
            t->roster[s][w] = t->roster[s][week];
    }
    return kept;
}

std::string kept_rosters_note(const std::vector<int>& weeks) {
    if (weeks.empty())
        return "";
    if (weeks.size() == 1)
        return "week " + std::to_string(weeks[0]) + " keeps its own roster";
    // Runs of consecutive weeks as "2-3", joined as "2-3, 7 and 9".
    std::vector<std::string> runs;
    // Needs ascending weeks, as copy_roster_forward returns them. For 2, 3, 7, 9 the first pass
    // ends at 3 and yields "2-3", and the next starts at 7.
    for (std::size_t i = 0; i < weeks.size();) {
        std::size_t j = i;
        while (j + 1 < weeks.size() && weeks[j + 1] == weeks[j] + 1)
            ++j;
        std::string run = std::to_string(weeks[i]);
        if (j > i)
            run.append(1, '-').append(std::to_string(weeks[j]));
        runs.push_back(std::move(run));
        i = j + 1;
    }
    std::string list = runs[0];
    for (std::size_t r = 1; r < runs.size(); ++r)
        list += (r + 1 == runs.size() ? " and " : ", ") + runs[r];
    // The message line has room for a few runs; past that, the count.
    if (list.size() > 24)
        return std::to_string(weeks.size()) + " later weeks keep their own rosters";
    return "weeks " + list + " keep their own rosters";
}

int count_trades(league::OwnerRecord* t, const league::OwnerRecord& before, int week) {
    // Week 0 has no earlier week to compare with, and week - 1 would index before the array.
    if (week == 0)
        return 0;
    int trades = 0;
    for (int s = 0; s < league::kRosterSlots; ++s) {
        const std::int16_t now = t->roster[s][week];
        // Both tests are needed. If last week and the file hold 12 and the slot now holds 30, one
        // trade is counted; saving 30 again counts none, because the file already has it.
        if (now != t->roster[s][week - 1] && now != before.roster[s][week]) {
            ++t->trades_ytd;
            t->season_total_c -= 200;
            ++trades;
        }
    }
    return trades;
}

namespace {

// Returns nonzero even when the error number is 0, so callers can't mistake a failure for success.
int failed(WriteFailure* f, int err, int fil) {
    f->err = err;
    f->fil = fil;
    return err != 0 ? err : -1;
}

// Ends a batch that failed: undone, with the failure's numbers kept.
int undo(WriteFailure* f) {
    // Saved first because the rollback may overwrite these globals; they are put back for callers
    // that read them.
    const int err = isam_err, fil = isam_fil;
    if (store_in_batch())
        store_rollback();
    isam_err = err;
    isam_fil = fil;
    return failed(f, err, fil);
}

} // namespace

int add_team_and_league(const league::OwnerRecord& t, const league::LeagueRecord& league,
                        WriteFailure* failure) {
    if (store_begin() != 0)
        return failed(failure, isam_err, isam_fil);
    if (league::add_record(league::kOwnerFile, t) != 0)
        return undo(failure);
    // The league must be its file's current record here. If this write fails, the team added above
    // is undone with it.
    if (league::rewrite_record(league::kLeagueFile, league) != 0)
        return undo(failure);
    if (store_commit() != 0)
        return failed(failure, isam_err, isam_fil);
    return 0;
}

// A null league means no league record needs changing, and only the team is deleted.
int delete_team_and_league(const league::LeagueRecord* league, WriteFailure* failure) {
    if (store_begin() != 0)
        return failed(failure, isam_err, isam_fil);
    if (league != nullptr && league::rewrite_record(league::kLeagueFile, *league) != 0)
        return undo(failure);
    // No key is given: the owner file's current record is deleted, so the caller must have made
    // the right team current.
    if (DELREC(league::kOwnerFile) != 0)
        return undo(failure);
    if (store_commit() != 0)
        return failed(failure, isam_err, isam_fil);
    return 0;
}

} // namespace team
