// The league's own rules, apart from the terminal: what a new league holds,
// the checks of the league form's fields, and when a league may be deleted.
#pragma once

#include "league/records.h"

namespace league {

// Fields of the league form, by place.
enum LeagueField : int {
    kFieldName = 0,
    kFieldGolfersPerTeam = 1,
    kFieldPga = 2,
    kFieldLpga = 3,
    kFieldSenior = 4,
    kFieldStandardDraft = 5,
    kFieldTeams = 6,
    kFieldFirstSwitch = 7, // Top Three Finishers ... Penalty Pts on Trades: 7 to 14
    kFieldLastSwitch = 14,
    kFieldFirstOwner = 17, // the twelve owner IDs: 17 to 28
    kFieldLeagueId = 29,
    kFieldPlaces = 30,
};

// The one league of the system, as Add starts it: ID 1, ten PGA golfers per
// team, the standard draft and every scoring category on, no team.
league::LeagueRecord new_league();

// The check of a field being left, on the values already in the record:
// nullptr accepts, else the refusal's message. The tour counts are checked
// against Golfers/Team when one of them is left (and the sum must be reached
// when SENIOR, the last, is left), not when Golfers/Team changes afterwards.
const char* field_check(const league::LeagueRecord& l, int field);

// A league is deleted only when no team and no commissioner is linked to it.
bool can_delete(const league::LeagueRecord& l);

} // namespace league
