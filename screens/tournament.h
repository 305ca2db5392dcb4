// The tournament schedule screen: the season's tournaments of the three
// tours, one at a time, by tour and date or by date and tour. It only shows
// them; the schedule comes in through fairquill-data.
#pragma once

#include "league/records.h"
#include "screens/browser.h"

// The screen, from the main menu.
void tournament_screen();

// Its search priority: 0 "Tour/date", 1 "Date/tour"; kept between visits.
extern int tournament_priority;

namespace screens {

// The screen's table over the browser, and the buffer its form is bound to
// (tests edit the form through them).
BrowserScreen tournament_table();
league::TournamentRecord& tournament_working();

} // namespace screens
