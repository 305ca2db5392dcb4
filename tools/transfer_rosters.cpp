// The rosters kind: a team's roster of a week a row, golfer IDs in its ten
// slots (0 an empty slot). An import drafts every row by the rules of the
// team's league, as the team owner screen does; the export lists each
// team's weeks that hold a golfer.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "league/draft.h"
#include "tools/transfer.h"
#include "tools/transfer_week.h"

namespace transfer {
namespace {

struct RosterChange {
    int week = 0;
    std::int16_t slots[league::kRosterSlots] = {};
};

using W = WeekColumns<RosterChange, league::OwnerRecord>;

constexpr league::FieldRange kSlot{0, R::kGolferId.high}; // a golfer's ID, 0 for none

constexpr W::Value kSlots[] = {
    W::value("slot1", TRANSFER_FIELD(slots[0]), TRANSFER_WEEK_FIELD(roster[0]), kSlot),
    W::value("slot2", TRANSFER_FIELD(slots[1]), TRANSFER_WEEK_FIELD(roster[1]), kSlot),
    W::value("slot3", TRANSFER_FIELD(slots[2]), TRANSFER_WEEK_FIELD(roster[2]), kSlot),
    W::value("slot4", TRANSFER_FIELD(slots[3]), TRANSFER_WEEK_FIELD(roster[3]), kSlot),
    W::value("slot5", TRANSFER_FIELD(slots[4]), TRANSFER_WEEK_FIELD(roster[4]), kSlot),
    W::value("slot6", TRANSFER_FIELD(slots[5]), TRANSFER_WEEK_FIELD(roster[5]), kSlot),
    W::value("slot7", TRANSFER_FIELD(slots[6]), TRANSFER_WEEK_FIELD(roster[6]), kSlot),
    W::value("slot8", TRANSFER_FIELD(slots[7]), TRANSFER_WEEK_FIELD(roster[7]), kSlot),
    W::value("slot9", TRANSFER_FIELD(slots[8]), TRANSFER_WEEK_FIELD(roster[8]), kSlot),
    W::value("slot10", TRANSFER_FIELD(slots[9]), TRANSFER_WEEK_FIELD(roster[9]), kSlot),
};
constexpr W kColumns = team_week_columns<RosterChange>(kSlots);
static_assert(league::kRosterSlots == 10, "a slot column for each roster slot");

// The records a roster row is drafted against: golfers from the store, the
// teams as the file leaves them. A row is checked as if the secretary typed
// the rows in file order: teams with a row of the week before this one hold
// that row, teams with a row after it are not yet drafted that week (their
// row is checked against this one), the rest hold their stored roster.
class RosterImportRecords final : public draft::Records {
public:
    Teams owners;
    std::map<int, league::LeagueRecord> leagues;
    std::map<std::pair<int, int>, std::pair<std::size_t, RosterChange>> rows; // (owner, week)
    std::size_t row = 0; // the row being checked
    int week = 0;

    int golfer(std::int16_t id, league::GolferRecord* out) override {
        err_ = 0; // the store's own numbers tell
        return draft::store_records().golfer(id, out);
    }
    int owner(std::int32_t id, league::OwnerRecord* out) override {
        const auto it = owners.find(id);
        if (it == owners.end()) return missing(league::kKeyOwnerId);
        *out = it->second;
        const auto r = rows.find({id, week});
        if (r != rows.end() && r->second.first != row) {
            for (int s = 0; s < league::kRosterSlots; ++s)
                out->roster[s][week] = r->second.first < row ? r->second.second.slots[s] : 0;
        }
        return 0;
    }
    int league(std::int32_t id, league::LeagueRecord* out) override {
        const auto it = leagues.find(id);
        if (it == leagues.end()) return missing(league::kKeyLeagueId);
        *out = it->second;
        return 0;
    }
    void error_numbers(int* err, int* fil) const override {
        *err = err_ ? err_ : isam_err;
        *fil = err_ ? fil_ : isam_fil;
    }

private:
    int missing(int key) {
        err_ = kStoreNoRecord;
        fil_ = key;
        return err_;
    }
    int err_ = 0, fil_ = 0;
};

// A roster row is drafted by the rules of the team's league (league/draft.h),
// the same the owner screen applies when a slot is typed, and may fill no
// slot beyond the league's roster size.
bool prepare(const Table& t, Refusal* err, Plan* plan) {
    RosterImportRecords records;
    for (const auto& o : read_all<league::OwnerRecord>(league::kKeyOwnerId)) records.owners[o.owner_id] = o;
    for (const auto& l : read_all<league::LeagueRecord>(league::kKeyLeagueId)) records.leagues[l.league_id] = l;

    TeamWeekReader<kColumns> reader(t, records.owners);
    std::vector<std::pair<int, int>> order; // (owner, week) of each row
    Grouped<RosterChange> g;
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        int id = 0;
        RosterChange c;
        if (!reader.read(rd, &id, &c)) return false;
        records.rows[{id, c.week}] = {order.size(), c};
        order.push_back({id, c.week});
        g.add(id, c);
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto [id, week] = order[i];
        records.row = i;
        records.week = week;
        draft::RosterRefusal refusal;
        if (!draft::check_roster(records, records.owners[id], week, records.rows[{id, week}].second.slots, &refusal)) {
            err->line = t.rows()[i].line;
            err->reason = "slot" + std::to_string(refusal.slot + 1) + ": " + refusal.message;
            return false;
        }
    }
    plan_team_weeks<kColumns>(g, records.owners, plan);
    return true;
}

const KindRegistration kind("rosters", kColumns.kind(league::kKeyOwnerId, prepare));

} // namespace
} // namespace transfer
