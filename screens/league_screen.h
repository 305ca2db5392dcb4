// The league screen: the one league of the system, with its roster size, the
// tour quotas of a roster, the standard draft and the eight scoring
// switches. Its teams, their count and the commissioner are shown but kept
// by the team owner screen. Add works only while the league file is empty,
// so the league is always number 1.
#pragma once

#include "league/records.h"
#include "screens/browser.h"

// The screen, from the main menu.
void league_screen();

// Its search priority: always 0 ("ID Number"), as the screen has no Key.
extern int league_priority;

namespace screens {

// The screen's table over the browser, and the buffer its form is bound to.
BrowserScreen league_table();
league::LeagueRecord& league_working();

} // namespace screens
