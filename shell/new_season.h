// Utilities, New Season: the end of the season and the start of the next,
// as fairquill-data season new does it (season/new_season.h), after the
// year of the new season is asked and the start confirmed.
#pragma once

// The menu handler.
void new_season();
