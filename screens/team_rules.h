// A team's own rules, apart from the terminal: its place in the league's
// list of teams, the weekly roster copy, the counting of trades, and the
// writes that keep the owner file and the league's list of teams agreeing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "league/records.h"

namespace team {

inline constexpr std::int32_t kMaxOwnerId = 900;

// A new team before the user types it: no text, league 0, kind Standard,
// every season figure, point and roster entry 0.
league::OwnerRecord blank_team();

// Puts the team into the first free entry of the league's owner IDs and
// counts the teams again; false when the league is full.
bool join_league(league::LeagueRecord* league, std::int32_t owner_id);

// Takes the team out of the league's owner IDs (every entry that holds it),
// closes the gaps and counts the teams again; a commissioner stops being one
// (commissioner 0, zip code "00000"). false when no entry held the team.
bool leave_league(league::LeagueRecord* league, std::int32_t owner_id);

// The first of the league's used slots that is empty in the week, or -1.
int first_empty_slot(const league::OwnerRecord& t, int used_slots, int week);

// Carries the week's roster forward over the later weeks that were copies of
// it. A later week whose roster (all its slots) equalled the week's roster as
// it stood before the edit (`before`) takes the new roster; a later week with
// a roster of its own, a trade made there, keeps it. Earlier weeks stay.
// Returns the later weeks that kept their own roster, in order; none when
// the edit changed no slot of the week (then no other week changes).
std::vector<int> copy_roster_forward(league::OwnerRecord* t, const league::OwnerRecord& before,
                                     int week);

// The status line's words for the weeks a save left alone: "week 5 keeps
// its own roster", "weeks 2-3 and 7 keep their own rosters"; "" for none.
std::string kept_rosters_note(const std::vector<int>& weeks);

// Counts the trades of an edit in the week: a slot whose golfer differs from
// the week before and from what the slot held before the edit (`before`)
// adds 1 to trades_ytd and takes 200 off season_total_c. No trades in week
// 0. Returns the number counted.
int count_trades(league::OwnerRecord* t, const league::OwnerRecord& before, int week);

// What a failed write was, for the screen's message.
struct WriteFailure {
    int err = 0, fil = 0; // isam_err and isam_fil of the failure
};

// Adds the team to the owner file and rewrites the league that now lists it,
// as one batch of the store: both files change or neither. The league must
// be the league file's current record. 0 on success; after a failure no
// record of either file is current.
int add_team_and_league(const league::OwnerRecord& t, const league::LeagueRecord& league,
                        WriteFailure* failure);

// Deletes the team (the owner file's current record) and, when `league` is
// not nullptr, rewrites the league without it (the league file's current
// record), as one batch: both or neither. 0 on success, and the deleted
// team's place stays current for a step to the next team; after a failure
// no record of either file is current.
int delete_team_and_league(const league::LeagueRecord* league, WriteFailure* failure);

} // namespace team
