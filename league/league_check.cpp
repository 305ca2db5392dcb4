// The league's rules over the records on file (league/league_check.h).
#include "league/league_check.h"

#include <set>

#include "db/store.h"
#include "league/records.h"

namespace league {

// Gathers the team IDs on file in one walk of the owners, then walks the leagues and holds every
// nonzero owner ID against that set, so the owner walk must finish first.
int check_league_rules(std::vector<std::string>* problems) {
    std::set<std::int32_t> teams;
    OwnerRecord o;
    int rc = first_record(kKeyOwnerId, &o);
    for (; rc == 0; rc = next_record(kKeyOwnerId, &o)) teams.insert(o.owner_id);
    // Any other code means the walk broke off, and a partial set would report existing teams as
    // missing.
    if (rc != kStoreNoRecord) return rc;
    LeagueRecord l;
    rc = first_record(kKeyLeagueId, &l);
    for (; rc == 0; rc = next_record(kKeyLeagueId, &l)) {
        // Fresh for each league: two leagues may name the same team.
        std::set<std::int32_t> named;
        for (const std::int32_t id : l.owner_ids) {
            if (id == 0) continue;
            const std::string league = "league.dat: league " + std::to_string(l.league_id);
            if (teams.count(id) == 0)
                problems->push_back(league + " names team " + std::to_string(id) +
                                    " among its owner IDs, and no team " + std::to_string(id) + " is on file");
            else if (!named.insert(id).second)
                problems->push_back(league + " names team " + std::to_string(id) + " twice among its owner IDs");
        }
    }
    return rc == kStoreNoRecord ? 0 : rc;
}

} // namespace league
