// The draft rules over records in memory: no store, no terminal.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "db/store.h"
#include "league/draft.h"

namespace {

// The week the tests draft in. It must be above 0, since set_league() also fills the week before
// it.
constexpr int kWeek = 3;

// Golfers 1 to 19 play the PGA tour, 20 to 39 the LPGA, 40 to 59 the
// SENIOR; each is named after its number ("P17, First").
class MemoryRecords final : public draft::Records {
  public:
    MemoryRecords() {
        for (int id = 1; id < 60; ++id) {
            league::GolferRecord g;
            g.golfer_id = static_cast<std::int16_t>(id);
            // Golfer 17 gets tour 1, golfer 25 tour 2 and golfer 45 tour 3; tour - 1 then picks
            // the letter from "PLS", which makes the last names P17, L25 and S45.
            g.tour = static_cast<std::int16_t>(id < 20 ? 1 : id < 40 ? 2 : 3);
            std::snprintf(g.last_name, sizeof g.last_name, "%c%d", "PLS"[g.tour - 1], id);
            std::strcpy(g.first_name, "First");
            golfers[g.golfer_id] = g;
        }
    }
    int golfer(std::int16_t id, league::GolferRecord* out) override {
        return found(golfers, id, out, league::kKeyGolferId);
    }
    int owner(std::int32_t id, league::OwnerRecord* out) override {
        return found(owners, id, out, league::kKeyOwnerId);
    }
    int league(std::int32_t id, league::LeagueRecord* out) override {
        return found(leagues, id, out, league::kKeyLeagueId);
    }
    // Gives the numbers of the last lookup that failed. A later success does not reset them, so
    // they mean something only right after a failure.
    void error_numbers(int* err, int* fil) const override {
        *err = err_;
        *fil = fil_;
    }
    std::map<int, league::GolferRecord> golfers;
    std::map<int, league::OwnerRecord> owners;
    std::map<int, league::LeagueRecord> leagues;

  private:
    // A miss leaves *out as it was and notes the error with the key that was searched; a hit
    // copies the record, so a caller's changes do not reach the map.
    template <class M, class R> int found(const M& m, int id, R* out, int key) {
        const auto it = m.find(id);
        if (it == m.end()) {
            err_ = kStoreNoRecord;
            fil_ = key;
            return err_;
        }
        *out = it->second;
        return 0;
    }
    int err_ = 0, fil_ = 0;
};

struct Shown {
    std::string text;
    bool bell;
};
class RecordedMessages final : public draft::Messages {
  public:
    void show(const std::string& text, bool bell) override { shown.push_back({text, bell}); }
    // Gives an empty text when nothing was shown, which is how the case tables write "no message".
    std::string last() const { return shown.empty() ? "" : shown.back().text; }
    std::vector<Shown> shown;
};

// Builds an owner whose listed golfers go into slots 0, 1, 2 and on, in one week only: {10, 11,
// 17} puts golfer 17 in roster[2][3]. The other slots and weeks stay as a new record has them.
league::OwnerRecord team(std::int32_t id, const char* last, std::int32_t league,
                     std::vector<int> week_slots, int week = kWeek) {
    league::OwnerRecord o;
    o.owner_id = id;
    std::strcpy(o.last_name, last);
    o.league_id = league;
    for (std::size_t s = 0; s < week_slots.size(); ++s)
        o.roster[s][week] = static_cast<std::int16_t>(week_slots[s]);
    return o;
}

struct LeagueRules {
    // The default quotas add up to the roster size, 4 + 2 + 0 = 6, so a single SENIOR golfer is
    // already over. With standard at 1, a golfer held by another team of the league is refused.
    int golfers_per_team = 6, pga = 4, lpga = 2, senior = 0, standard = 1;
};

// League 1 holds team 5 (golfer 17 in slot 2 this week), team 6 (golfer 25
// only in an earlier week) and the team on the screen, 7.
void set_league(MemoryRecords* r, LeagueRules rules) {
    league::LeagueRecord l;
    l.league_id = 1;
    l.golfers_per_team = static_cast<std::int16_t>(rules.golfers_per_team);
    l.pga_golfers = static_cast<std::int16_t>(rules.pga);
    l.lpga_golfers = static_cast<std::int16_t>(rules.lpga);
    l.senior_golfers = static_cast<std::int16_t>(rules.senior);
    l.standard_draft = static_cast<std::int16_t>(rules.standard);
    l.teams_in_league = 3;
    l.owner_ids[0] = 5;
    // Team 7 stands between the others and has no record in owners. A loader that looked it up
    // instead of skipping it would report a missing owner.
    l.owner_ids[1] = 7;
    l.owner_ids[2] = 6;
    r->leagues[1] = l;
    r->owners[5] = team(5, "Okafor", 1, {10, 11, 17});
    // Golfer 25 is held in week 2 only, so he is still free in week 3.
    r->owners[6] = team(6, "Lindqvist", 1, {25}, kWeek - 1);
}

// The owner screen's state for the team on the screen.
struct Screen {
    league::OwnerRecord working;
    draft::SlotNames names = {};
    // open_team() points d at working and names of this same Screen, so a Screen must stay where
    // it is once it is opened; a copy would still point into the first one.
    draft::Draft d;
    RecordedMessages messages;
};

// Brings a team to the state it has before the user types: the pointers are set first, then the
// slot names, then the other teams of the league. A team with league 0 skips the load, so d keeps
// its initial league and teams.
void open_team(MemoryRecords& r, Screen* s, league::OwnerRecord t) {
    s->working = t;
    s->d.week = kWeek;
    s->d.team = &s->working;
    s->d.names = s->names;
    draft::fill_slot_names(r, s->working, kWeek, s->names);
    if (t.league_id != 0)
        draft::load_league_teams(r, s->messages, t.league_id, &s->d);
    // Drops what the loading reported, so that a test sees only the messages of the check it makes
    // next.
    s->messages.shown.clear();
}

TEST(DraftRules, SlotTypedIntoTheForm) {
    struct Case {
        const char* what;
        LeagueRules rules;
        // The golfers here avoid 10, 11 and 17, which team 5 holds, unless the case is about that
        // clash.
        std::vector<int> before; // the team's slots this week before the typing
        int slot;
        int golfer;
        bool accepted;
        const char* message; // the last one shown, "" for none
        const char* name;    // the slot's name afterwards
        std::int32_t league = 1;
    };
    const LeagueRules std_on{}, std_off{6, 4, 2, 0, 0};
    // The quota cases count the team as it stands after the typing. With 1, 4, 5, 6 and 20 in
    // place, golfer 8 in slot 0 replaces a PGA golfer and leaves four, which is allowed; in slot 4
    // he replaces the LPGA golfer and makes five, which is refused.
    const std::vector<Case> cases = {
        {"first golfer", std_on, {}, 0, 1, true, "", "(P) P1, First"},
        {"third LPGA",
         std_on,
         {1, 20, 21},
         3,
         22,
         false,
         "You Can't draft any more LPGA Tour players",
         "(L) L22, First"},
        {"any SENIOR",
         std_on,
         {1},
         1,
         40,
         false,
         "You Can't draft any more SENIOR Tour players",
         "(S) S40, First"},
        {"fifth PGA",
         std_on,
         {1, 4, 5, 6},
         4,
         8,
         false,
         "You Can't draft any more PGA Tour players",
         "(P) P8, First"},
        {"PGA replaced by PGA at the quota",
         std_on,
         {1, 4, 5, 6, 20},
         0,
         8,
         true,
         "",
         "(P) P8, First"},
        {"LPGA replaced by PGA beyond the quota",
         std_on,
         {1, 4, 5, 6, 20},
         4,
         8,
         false,
         "You Can't draft any more PGA Tour players",
         "(P) P8, First"},
        {"on another team, standard draft",
         std_on,
         {},
         0,
         17,
         false,
         "Golfer [17] (P) P17, First was drafted by [5] Okafor",
         "(P) P17, First"},
        {"on another team, no standard draft", std_off, {}, 0, 17, true, "", "(P) P17, First"},
        {"another team's golfer of an earlier week", std_on, {}, 0, 25, true, "", "(L) L25, First"},
        {"the same golfer twice",
         std_on,
         {1},
         1,
         1,
         false,
         "You can't draft the same golfer twice!",
         "(P) P1, First"},
        {"twice and on another team: the last message stays",
         std_on,
         {17},
         1,
         17,
         false,
         "You can't draft the same golfer twice!",
         "(P) P17, First"},
        {"slot cleared", std_on, {1, 2}, 1, 0, true, "", "    <Empty>"},
        {"unknown golfer", std_on, {1}, 1, 88, false, "Can't find Golfer Num 88: no golfer of that number  [201] [6]", "---"},
        {"team without league, a golfer",
         std_on,
         {},
         0,
         1,
         false,
         "Can't Draft Golfers until Leauge ID is SET!",
         "---",
         0},
        {"team without league, slot cleared",
         std_on,
         {},
         0,
         0,
         true,
         "Can't Draft Golfers until Leauge ID is SET!",
         "---",
         0},
        {"a golfer missing from the file in another slot",
         std_on,
         {99, 1},
         2,
         2,
         true,
         "",
         "(P) P2, First"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRecords r;
        set_league(&r, c.rules);
        Screen s;
        open_team(r, &s, team(7, "Shown", c.league, c.before));
        // The number goes into the roster before the check, as roster_field_check() takes only the
        // slot and reads the golfer from the team that d points at.
        s.working.roster[c.slot][kWeek] = static_cast<std::int16_t>(c.golfer);
        EXPECT_EQ(draft::roster_field_check(r, s.messages, s.d, c.slot), c.accepted);
        // One check can show more than one message, so only the last is compared.
        EXPECT_EQ(s.messages.last(), c.message);
        // A refused golfer who is on file still has his name shown in the slot; the number that is
        // not on file shows "---".
        EXPECT_STREQ(s.names[c.slot], c.name);
        for (const auto& m : s.messages.shown)
            EXPECT_FALSE(m.bell) << m.text;
    }
}

TEST(DraftRules, LoadOfTheLeague) {
    MemoryRecords r;
    // A league of four slots: two PGA, one LPGA and one SENIOR, with the standard draft on.
    set_league(&r, {4, 2, 1, 1, 1});
    // The team on the screen holds golfers beyond the league's four slots.
    Screen s;
    s.working = team(7, "Shown", 1, {1, 2, 20, 40, 3, 4, 5, 6, 7, 8});
    s.d.week = kWeek;
    s.d.team = &s.working;
    s.d.names = s.names;
    draft::fill_slot_names(r, s.working, kWeek, s.names);
    // The result is 1 when the league and all its other teams and golfers were found; the loads
    // below with something missing give 0.
    EXPECT_EQ(draft::load_league_teams(r, s.messages, 1, &s.d), 1);
    EXPECT_TRUE(s.messages.shown.empty());
    ASSERT_EQ(s.d.team_count, 2); // 5 and 6; the team itself is skipped
    EXPECT_EQ(s.d.teams[0].team.owner_id, 5);
    EXPECT_STREQ(s.d.teams[0].names[2], "(P) P17, First");
    EXPECT_EQ(s.d.teams[1].team.owner_id, 6);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_NE(s.working.roster[slot][kWeek], 0) << slot;
    for (int slot = 4; slot < 10; ++slot) {
        // The load itself empties slots 4 to 9 of the team on the screen, number and name both,
        // since the league has only four.
        EXPECT_EQ(s.working.roster[slot][kWeek], 0) << slot;
        EXPECT_STREQ(s.names[slot], "---") << slot;
    }

    // A team listed but not on file, and a golfer of another team missing:
    // both reported, the loading goes on with the rest.
    r.leagues[1].owner_ids[2] = 9;
    // The list is now 5, 7, 9, 6. Team 6 comes after the missing owner, so finding it loaded shows
    // that the loop went past the gap.
    r.leagues[1].owner_ids[3] = 6;
    r.leagues[1].teams_in_league = 4;
    // Golfer numbers end at 59, so 77 is not on file.
    r.owners[5].roster[1][kWeek] = 77;
    RecordedMessages m;
    EXPECT_EQ(draft::load_league_teams(r, m, 1, &s.d), 0);
    ASSERT_EQ(m.shown.size(), 2u);
    EXPECT_EQ(m.shown[0].text, "Can't find golfer 77 on team 5");
    // A missing golfer is reported without the bell, a missing owner or league with it.
    EXPECT_FALSE(m.shown[0].bell);
    EXPECT_EQ(m.shown[1].text, "Can't find owner 9");
    EXPECT_TRUE(m.shown[1].bell);
    // The same Draft is loaded a second time. A count of 2 and not 4 shows that each load starts
    // its list anew.
    ASSERT_EQ(s.d.team_count, 2);
    EXPECT_STREQ(s.d.teams[0].names[1], "    ??????????");
    EXPECT_EQ(s.d.teams[1].team.owner_id, 6);

    // A league that is not on file leaves no quotas behind.
    RecordedMessages none;
    EXPECT_EQ(draft::load_league_teams(r, none, 2, &s.d), 0);
    ASSERT_EQ(none.shown.size(), 1u);
    EXPECT_EQ(none.shown[0].text, "League ID Not in use");
    EXPECT_TRUE(none.shown[0].bell);
    // d still held league 1 from the loads above, so the zeros show that a failed lookup clears
    // the old record.
    EXPECT_EQ(s.d.league.league_id, 0);
    EXPECT_EQ(s.d.league.pga_golfers, 0);
    EXPECT_EQ(s.d.team_count, 0);
}

TEST(DraftRules, NamesOfADisplayedTeam) {
    MemoryRecords r;
    draft::SlotNames names;
    // One slot of each kind: a golfer on file, an empty slot, a number that is not on file and a
    // SENIOR golfer. Unlike the empty slot, the unknown number gets question marks.
    draft::fill_slot_names(r, team(7, "Shown", 1, {1, 0, 99, 45}), kWeek, names);
    EXPECT_STREQ(names[0], "(P) P1, First");
    EXPECT_STREQ(names[1], "---");
    EXPECT_STREQ(names[2], "    ??????????");
    EXPECT_STREQ(names[3], "(S) S45, First");
    // The longest names fit the 40 bytes with room to spare.
    league::GolferRecord& g = r.golfers[1];
    // The text comes to 4 + 15 + 2 + 15 = 36 characters, 37 bytes with the ending zero.
    std::memset(g.last_name, 'L', 15);
    std::memset(g.first_name, 'F', 15);
    char text[draft::kNameSize];
    ASSERT_EQ(draft::slot_display_name(r, 1, text), 1);
    EXPECT_EQ(std::string(text), "(P) " + std::string(15, 'L') + ", " + std::string(15, 'F'));
    // The marker text shows that a failed lookup returns -1 without writing to the buffer.
    std::strcpy(text, "kept");
    EXPECT_EQ(draft::slot_display_name(r, 88, text), -1);
    EXPECT_STREQ(text, "kept");
}

// A whole week's roster at once, as an import checks it.
TEST(DraftRules, WholeRosterOfAWeek) {
    struct Case {
        const char* what;
        std::int32_t league;
        std::vector<int> slots;
        int refused_slot; // -1: accepted
        const char* message;
    };
    // Slots are judged in order and the first one that breaks a rule is named: in {20, 1, 21, 22}
    // the third LPGA golfer stands in slot 3. In the seven-golfer case, golfer 5 would also be a
    // fifth PGA golfer, but the roster size is the reason given. Empty slots are passed over, so a
    // league that is not on file matters only once a golfer is met.
    const std::vector<Case> cases = {
        {"a full roster", 1, {1, 2, 3, 4, 20, 21}, -1, ""},
        {"a golfer beyond the roster size",
         1,
         {1, 2, 3, 4, 20, 21, 5},
         6,
         "beyond the league's 6 golfers per team"},
        {"the second of a pair is refused",
         1,
         {1, 2, 1},
         2,
         "You can't draft the same golfer twice!"},
        {"the slot that goes over the quota",
         1,
         {20, 1, 21, 22},
         3,
         "You Can't draft any more LPGA Tour players"},
        {"another team's golfer",
         1,
         {1, 17},
         1,
         "Golfer [17] (P) P17, First was drafted by [5] Okafor"},
        {"an unknown golfer", 1, {1, 88}, 1, "Can't find Golfer Num 88: no golfer of that number  [201] [6]"},
        {"a league not on file", 3, {0, 1}, 1, "League ID Not in use"},
        {"a league not on file, empty roster", 3, {}, -1, ""},
        {"no league", 0, {1}, 0, "Can't Draft Golfers until Leauge ID is SET!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRecords r;
        set_league(&r, {});
        // All slots start at 0, so those a case does not list count as empty.
        std::int16_t slots[league::kRosterSlots] = {};
        for (std::size_t s = 0; s < c.slots.size(); ++s)
            slots[s] = static_cast<std::int16_t>(c.slots[s]);
        // What the team held before does not count: the week is drafted anew.
        const league::OwnerRecord t = team(7, "Shown", c.league, {20, 21, 22});
        draft::RosterRefusal refusal;
        // The new slots are passed beside the team, not written into it. Were the team's old 20,
        // 21 and 22 counted too, the full roster would break the LPGA quota.
        EXPECT_EQ(draft::check_roster(r, t, kWeek, slots, &refusal), c.refused_slot < 0);
        // An accepted roster has slot -1 and an empty message, so both are compared in every case.
        EXPECT_EQ(refusal.slot, c.refused_slot);
        EXPECT_EQ(refusal.message, c.message);
    }
}

} // namespace
