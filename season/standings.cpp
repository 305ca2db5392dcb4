// The season standings from the points on file.
#include "season/standings.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "db/store.h"
#include "season/points_history.h"

namespace season {

Standings standings_after(std::span<const league::OwnerRecord> teams, int week) {
    Standings s;
    s.last_week = std::clamp(week, 0, league::kWeeks - 1);
    // Week 0 stands alone: week 3 gives first_week 1 and three entries per team, while week 0
    // gives first_week 0 and a single entry.
    s.first_week = s.last_week == 0 ? 0 : 1;
    for (const league::OwnerRecord& t : teams) {
        TeamStanding row;
        row.owner_id = t.owner_id;
        row.name = team_name(t);
        // The length is bounded by the field, so a name that fills it without a terminating zero
        // is not read past its end.
        row.last_name.assign(t.last_name, strnlen(t.last_name, sizeof t.last_name));
        std::int32_t total = 0;
        for (int w = s.first_week; w <= s.last_week; ++w) {
            row.points.push_back(t.points_by_week[w]);
            total += t.points_by_week[w];
            // Running sum: weekly points of 100, 50 and 25 tenths give totals of 100, 150 and 175,
            // and the last one ranks the team.
            row.totals.push_back(total);
        }
        s.teams.push_back(std::move(row));
    }
    // A stable sort keeps the league table's order among teams equal on both.
    std::stable_sort(s.teams.begin(), s.teams.end(), [](const TeamStanding& a, const TeamStanding& b) {
        return a.total() != b.total() ? a.total() > b.total() : a.last_name < b.last_name;
    });
    // Needs the sort above, which puts the leader in front; with no teams the loop body never
    // runs, so front() is not called on an empty list.
    for (TeamStanding& row : s.teams)
        row.behind = s.teams.front().total() - row.total();
    return s;
}

bool read_league_table(league::LeagueRecord* league, std::vector<league::OwnerRecord>* teams,
                       std::string* error) {
    teams->clear();
    // Ordered by owner_id, so begin() below is the team with the lowest id; the map also serves
    // the lookups of the league's other teams.
    std::map<std::int32_t, league::OwnerRecord> on_file;
    league::OwnerRecord t;
    for (int rc = league::first_record(league::kKeyOwnerId, &t); rc == 0;
         rc = league::next_record(league::kKeyOwnerId, &t))
        on_file.emplace(t.owner_id, t);
    if (on_file.empty()) {
        *error = "There are no TEAMS defined yet";
        return false;
    }
    const league::OwnerRecord& reporting = on_file.begin()->second;
    auto key = league::league_key_id(reporting.league_id);
    store_key_value(league::kKeyLeagueId, key.data());
    if (league::find_equal(league::kKeyLeagueId, key.data(), league) != 0) {
        *error = "League ID " + std::to_string(reporting.league_id) + " Not in use";
        return false;
    }
    const int n = std::clamp(static_cast<int>(league->teams_in_league), 0, league::kMaxTeams);
    teams->push_back(reporting);
    // The reporting team already takes one of the n places. With n = 3, reporting team 1 and
    // owner_ids 5, 1, 7, the table becomes 1, 5, 7; were the ids 5, 7, 9, it would stop at 1, 5,
    // 7.
    for (int e = 0; e < n && static_cast<int>(teams->size()) < n; ++e) {
        const std::int32_t id = league->owner_ids[e];
        if (id == reporting.owner_id)
            continue;
        const auto found = on_file.find(id);
        if (found == on_file.end()) {
            *error = "Can't find owner " + std::to_string(id);
            return false;
        }
        teams->push_back(found->second);
    }
    // Matters only when n is 0: the reporting team was added before the count was looked at, and
    // is dropped again here.
    teams->resize(std::min(teams->size(), static_cast<std::size_t>(n)));
    return true;
}

} // namespace season
