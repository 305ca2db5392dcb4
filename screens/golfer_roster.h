// The golfer roster screen: the professional golfers that teams draft, with
// their tour, name, age, career money and previous years' statistics. Golfers
// are added and corrected here, never deleted; their weekly results come in
// through the weekly scores entry.
#pragma once

#include "league/records.h"
#include "screens/browser.h"

// The screen, from the main menu.
void golfer_roster_screen();

// Its search priority: 0 "Tour/name", 1 "Name/tour", 2 "ID Number"; kept
// between visits.
extern int golfer_priority;

namespace screens {

// The screen's table over the browser, and the buffer its form is bound to.
BrowserScreen golfer_roster_table();
league::GolferRecord& golfer_working();

// The text of an out-of-range number's refusal on the forms that check
// numbers against their ranges.
inline constexpr const char kRangeRefusal[] = "[Enter a number from %ld to %ld]";
// Add refused when every golfer ID is taken.
inline constexpr const char kNoGolferIdLeft[] = "No golfer ID is left, ADD Aborted (IDs end at %ld)";

} // namespace screens
