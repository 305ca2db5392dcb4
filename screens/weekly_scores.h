// The weekly scores entry: for each golfer of one tour, the strokes of each
// round of this week's tournament and the money won, stored at the current
// week of the golfer's season arrays. A round 1 of -1 marks a missed cut.
#pragma once

#include "league/records.h"
#include "screens/browser.h"

// The screen for one tour (1 PGA, 2 LPGA, 3 SENIOR), from the main menu.
void enter_weekly_scores(int tour);

// Its search priority: 0 by name (key "Tour/name"), 2 by ID number; kept
// between visits.
extern int scores_priority;

namespace screens {

// Total Strokes of a golfer's week: the sum of the five round scores of the
// week, whatever the tournament's number of rounds (a missed cut counts -1).
int total_strokes(const league::GolferRecord& g, int week);

} // namespace screens
