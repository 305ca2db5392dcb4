// The golfer draft: the rules that decide whether a golfer may go into a
// team's roster slot in a week.
//
// The golfer must exist; the team may hold no more golfers of a tour than the
// league allows for that tour; under the league's standard draft a golfer on
// another team of the league that week cannot be taken; and a team cannot hold
// the same golfer twice. Only the first golfers_per_team slots are used.
//
// The rules work on records in memory. Where the records come from (the
// store on the owner screen, the data set as an import will leave it) and
// where the refusals go (the owner window's message line, an import's error)
// are the caller's: see Records and Messages.
#pragma once

#include <cstdint>
#include <string>

#include "league/records.h"

namespace draft {

// A slot's display name: "(P) ", "(L) " or "(S) " by the golfer's tour, then
// "last, first"; at most 36 characters in a text of 40 bytes. The second
// character is the tour letter, which the quota count reads.
inline constexpr int kNameSize = 40;
using SlotNames = char[league::kRosterSlots][kNameSize];

inline constexpr const char kNameEmpty[] = "    <Empty>";      // a slot cleared to 0
inline constexpr const char kNameUnused[] = "---";             // beyond the league's roster
inline constexpr const char kNameMissing[] = "    ??????????"; // golfer not on file

// Where the draft reads golfers, teams and the league.
class Records {
  public:
    virtual ~Records() = default;
    // Each returns 0 and fills *out when the record is on file, else non-zero
    // with error_numbers() telling why. golfer() needs fill only the ID, the
    // tour and the names.
    virtual int golfer(std::int16_t golfer_id, league::GolferRecord* out) = 0;
    virtual int owner(std::int32_t owner_id, league::OwnerRecord* out) = 0;
    virtual int league(std::int32_t league_id, league::LeagueRecord* out) = 0;
    // The two numbers of the last failed look-up (the store's isam_err and
    // isam_fil).
    virtual void error_numbers(int* err, int* fil) const = 0;
    // Called around the reads of the other teams, so that the team on the
    // screen stays the owner file's current record.
    virtual void save_position() {}
    virtual void restore_position() {}
};

// Where the draft's messages go (the owner window's row 14 on the screen).
// bell: the bell sounds with the message.
class Messages {
  public:
    virtual ~Messages() = default;
    virtual void show(const std::string& text, bool bell) = 0;
};

// One other team of the league, with the display names of its golfers in
// the draft's week.
struct LeagueTeam {
    league::OwnerRecord team;
    char names[league::kRosterSlots][kNameSize] = {};
};

// The draft of one team: the team being edited (with its slot names) and its
// league as last loaded.
struct Draft {
    int week = 0;
    league::OwnerRecord* team = nullptr;    // the working team; its roster of `week` is drafted
    char (*names)[kNameSize] = nullptr; // the team's ten slot names
    league::LeagueRecord league;            // league_id 0: no league loaded
    LeagueTeam teams[league::kMaxTeams];    // the league's other teams
    int team_count = 0;
};

// The league's roster size, kept within the ten slots of a team even when the
// league record holds something else.
int used_slots(const league::LeagueRecord& league);

// Writes the golfer's display name into text (40 bytes) and returns 1; -1
// when the golfer is not on file, text left as it was.
int slot_display_name(Records& records, std::int16_t golfer_id, char* text);

// The Name column of a team in a week: "---" for an empty slot, the display
// name of a golfer on file, "    ??????????" for one that is not.
void fill_slot_names(Records& records, const league::OwnerRecord& team, int week,
                     char (*names)[kNameSize]);

// Reads the league into d->league and the league's other teams (every entry
// of the first teams_in_league owner IDs but the working team's) into
// d->teams, with the display names of their golfers in d->week. Empties the
// working team's slots from golfers_per_team on ("---", golfer 0) once the
// league is read. Returns 1 when the league and everything it names were
// found, 0 otherwise ("League ID Not in use": d->league.league_id is then 0;
// "Can't find owner %ld", "Can't find golfer %d on team %d": the loading goes
// on).
int load_league_teams(Records& records, Messages& messages, std::int32_t league_id, Draft* d);

// May golfer go into slot of the working team? The golfer is already in the
// team's roster of the week; the slot's name is set to the golfer's display
// name when the golfer exists. true accepts; a refusal's message is the last
// one shown.
bool draft_check(Records& records, Messages& messages, Draft& d, int slot, std::int16_t golfer_id);

// The check of a roster field being left: a team without league may only
// clear a slot; a slot cleared to 0 shows "    <Empty>"; any golfer goes
// through draft_check. true accepts.
bool roster_field_check(Records& records, Messages& messages, Draft& d, int slot);

// A whole roster of one week, checked as if the secretary typed it slot by
// slot into the form with that week emptied first: the same rules, and no
// golfer beyond the league's roster size. The team carries its owner_id and
// league_id; its roster is not used. Returns true when every slot is
// accepted, else false with the refused slot (0 to 9) and the message.
struct RosterRefusal {
    int slot = -1;
    std::string message;
};
bool check_roster(Records& records, const league::OwnerRecord& team, int week,
                  const std::int16_t (&slots)[league::kRosterSlots], RosterRefusal* refusal);

// The records of the open store: golfers by key 6, teams by key 11, the
// league by key 16; the owner file's current record is kept across the load.
Records& store_records();

} // namespace draft
