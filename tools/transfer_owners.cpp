// The owners kind: a team a row (its owner's name and address, its league,
// whether the owner is the league's commissioner). An import adds every row
// as a new team (a row without owner_id gets the next free one) and enters
// it in its league as the team owner screen's Add does; the export lists
// the teams by ID.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/transfer.h"
#include "tools/transfer_columns.h"

namespace transfer {
namespace {

using O = league::OwnerRecord;
using C = Columns<O>;

constexpr long kMaxOwnerId = R::kOwnerId.high;
// A team of no league yet (0), or of one on file.
constexpr league::FieldRange kTeamLeague{0, R::kLeagueId.high};
constexpr league::FieldRange kOwnerKind{1, 3}; // 1 standard, 2 commissioner, 3 report copy

const C::Column kId = C::number("owner_id", TRANSFER_FIELD(owner_id), R::kOwnerId).as_key().as_optional();

const std::vector<C::Column> kColumns = {
    kId,
    C::text("last_name", TRANSFER_FIELD(last_name), 15),
    C::text("first_name", TRANSFER_FIELD(first_name), 15),
    C::digits("phone", TRANSFER_FIELD(phone), 10),
    C::text("street", TRANSFER_FIELD(street), 24),
    C::text("city", TRANSFER_FIELD(city), 18),
    C::text("state", TRANSFER_FIELD(state), 2),
    C::digits("zip", TRANSFER_FIELD(zip), 5),
    C::number("league_id", TRANSFER_FIELD(league_id), kTeamLeague),
    C::number("owner_kind", TRANSFER_FIELD(owner_kind), kOwnerKind),
};

// ", name before -> after" when a value changes (" name ..." first).
void diff(std::string* s, const std::string& name, long before, long after) {
    if (before == after) return;
    *s += (s->empty() ? " " : ", ") + name + " " + str(before) + " -> " + str(after);
}

bool prepare(const Table& t, Refusal* err, Plan* plan) {
    std::set<int> ids;
    for (const auto& o : read_all<O>(league::kKeyOwnerId)) ids.insert(o.owner_id);
    std::map<int, league::LeagueRecord> leagues;
    for (const auto& l : read_all<league::LeagueRecord>(league::kKeyLeagueId)) leagues[l.league_id] = l;
    const std::map<int, league::LeagueRecord> stored_leagues = leagues;
    std::set<int> changed_leagues;
    const ColumnReader<O, O> columns(t, kColumns);
    const Table::Col id_col = t.col(kId.name);
    std::vector<O> recs;
    recs.reserve(t.rows().size());
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        O r; // season figures, points and every roster entry zero
        if (rd.is_empty(id_col)) {
            const int next = ids.empty() ? 1 : *ids.rbegin() + 1;
            if (next > kMaxOwnerId) return rd.fail("no team ID is left for a new team");
            r.owner_id = next;
        } else {
            if (!kId.read(rd, id_col, kId, &r)) return false;
            if (ids.count(r.owner_id)) return rd.fail("owner_id " + str(r.owner_id) + " is already in use");
        }
        if (!columns.read(rd, &r)) return false;
        if (r.league_id == 0) {
            if (r.owner_kind != 1) return rd.fail("owner_kind " + str(r.owner_kind) + " needs a league");
        } else {
            const auto it = leagues.find(r.league_id);
            if (it == leagues.end()) return rd.fail("league_id " + str(r.league_id) + " is not on file");
            league::LeagueRecord& l = it->second;
            // The team takes the first free place of its league, as the team
            // owner screen's Add does.
            bool listed = false;
            for (const auto id : l.owner_ids) listed = listed || id == r.owner_id;
            if (!listed) {
                auto* free = std::find(std::begin(l.owner_ids), std::end(l.owner_ids), 0);
                if (free == std::end(l.owner_ids))
                    return rd.fail("league " + str(r.league_id) + " is full (" + str(league::kMaxTeams) + " teams)");
                *free = r.owner_id;
            }
            l.teams_in_league = static_cast<std::int16_t>(std::count_if(
                std::begin(l.owner_ids), std::end(l.owner_ids), [](std::int32_t id) { return id != 0; }));
            if (r.owner_kind == 2) {
                if (l.commissioner_id != 0)
                    return rd.fail("league " + str(r.league_id) + " already has commissioner " +
                                   str(l.commissioner_id));
                // The commissioner's zip stands for the league's.
                l.commissioner_id = r.owner_id;
                std::memset(l.zip_code, 0, sizeof l.zip_code);
                std::memcpy(l.zip_code, r.zip, sizeof l.zip_code);
            }
            changed_leagues.insert(r.league_id);
        }
        notice_stored_otherwise(plan, "team " + str(r.owner_id));
        ids.insert(r.owner_id);
        recs.push_back(r);
        if (plan->describe)
            plan->say("add team " + str(r.owner_id) + ": " + text_of(r.last_name) + ", " + text_of(r.first_name) +
                      ", league " + str(r.league_id));
    }
    std::vector<league::LeagueRecord> league_updates;
    for (const int id : changed_leagues) {
        league_updates.push_back(leagues[id]);
        const league::LeagueRecord& before = stored_leagues.at(id);
        const league::LeagueRecord& after = leagues[id];
        std::string d;
        diff(&d, "teams_in_league", before.teams_in_league, after.teams_in_league);
        diff(&d, "commissioner_id", before.commissioner_id, after.commissioner_id);
        if (std::memcmp(before.zip_code, after.zip_code, sizeof before.zip_code) != 0)
            d += (d.empty() ? " " : ", ") + std::string("zip_code ") + text_of(before.zip_code) + " -> " +
                 text_of(after.zip_code);
        plan->say("change league " + str(id) + ":" + d);
    }
    plan->write = [recs = std::move(recs), league_updates = std::move(league_updates)] {
        int done = 0;
        if (add_all(league::kOwnerFile, recs, &done) != 0) return 1;
        return rewrite_all<league::LeagueRecord>(
            league::kKeyLeagueId, league::kLeagueFile, league_updates,
            [](const league::LeagueRecord& l) { return l.league_id; }, "reading the league", &done);
    };
    return true;
}

const KindRegistration kind("owners", record_kind<O, O>(kColumns, league::kKeyOwnerId, prepare));

} // namespace
} // namespace transfer
