// The team owner screen: the teams of the league, each an owner with an
// address and a roster of golfers for every week. Adding a team links it to
// the league, the roster of the current week is drafted here (and copied into
// the later weeks, with the trades counted), and deleting a team takes it out
// of the league.
#pragma once

#include "league/records.h"
#include "screens/browser.h"
#include "league/draft.h"

// The screen, from the main menu.
void team_owner_screen();

// Its search priority: 0 "ID Number", 1 "Owner Name", 2 "ZipCode"; kept
// between visits.
extern int owner_priority;

namespace screens {

// The buffer the form is bound to, its slot names and the draft's state.
league::OwnerRecord& owner_working();
draft::Draft& owner_draft();

} // namespace screens
