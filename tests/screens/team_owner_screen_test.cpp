// The team owner screen on the in-memory screen, over a scratch data set:
// the draft on the roster fields, the weekly copy and the trades, and the
// league's list of teams kept true by Add and Delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "db/io.h"
#include "db/rebuild.h"

#include "screens/league_rules.h"
#include "screens/team_owner_screen.h"
#include "season/week.h"
#include "tests/screens/team_screens_support.h"
#include "tests/failing_io.h"

namespace {

using namespace screentest;

constexpr int kWeek = 10;

// From field 0 (Last) through the six other address fields to slot 0.
const std::vector<int> kToRoster = {kKeyEnter, kKeyEnter, kKeyEnter, kKeyEnter,
                                    kKeyEnter, kKeyEnter, kKeyEnter};

// Lists the messages in the order they appeared, a run of equal ones once. Empty messages are
// skipped without ending the run, so two saves that both say "Record has been Updated" give one
// entry even if the line was blank between them. Tests that need to tell such saves apart must
// look at the records.
std::vector<std::string> messages_seen(const std::vector<Seen>& seen) {
    std::vector<std::string> out;
    for (const auto& s : seen)
        if (!s.message.empty() && (out.empty() || out.back() != s.message))
            out.push_back(s.message);
    return out;
}

// League 1: rosters of 4 (2 PGA, 1 LPGA, 1 SENIOR) under the standard draft.
league::LeagueRecord the_league(std::vector<int> teams = {}) {
    league::LeagueRecord l = league::new_league();
    set(l.league_name, "Birdies");
    l.golfers_per_team = 4, l.pga_golfers = 2, l.lpga_golfers = 1, l.senior_golfers = 1;
    // The IDs fill owner_ids from slot 0 without gaps, so {1, 2, 3} sets the first three and a
    // count of 3. The list must not be longer than owner_ids; the longest used here is the full
    // league of 12.
    for (std::size_t i = 0; i < teams.size(); ++i)
        l.owner_ids[i] = teams[i];
    l.teams_in_league = static_cast<std::int16_t>(teams.size());
    return l;
}

// A team of league 1 holding the golfers from week `from` on.
league::OwnerRecord a_team(int id, const char* last, std::vector<int> golfers, int from = 0) {
    league::OwnerRecord o;
    o.owner_id = id;
    set(o.last_name, last);
    set(o.zip, "33012");
    // The same league and kind that the screen's own Add stores, as AddDraftsUnderTheLeaguesRules
    // checks. A test that wants a team outside the league sets league_id to 0 afterwards.
    o.league_id = 1;
    o.owner_kind = 1;
    // Slots past the list and weeks before `from` keep the new record's values. With four golfers
    // and from = 10, slots 0 to 3 are filled from week 10 to the last week and nothing else is
    // touched.
    for (std::size_t s = 0; s < golfers.size(); ++s)
        for (int w = from; w < league::kWeeks; ++w)
            o.roster[s][w] = static_cast<std::int16_t>(golfers[s]);
    return o;
}

// CurrentWeek and owner_priority are globals that the screen reads and may change, so each test
// starts them at week 10 and the ID key. The data set is declared before the session and therefore
// outlives it.
class TeamOwnerScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        CurrentWeek = kWeek;
        owner_priority = 0;
    }
    // The week is global to the test program; a week left at 10 would reach tests that do not set
    // one.
    void TearDown() override { CurrentWeek = 0; }
    DataSet data;
    Session s;
};

// Enter leaves a field as it is and goes to the next: seven of them lead from Last to roster slot
// 0, and six do after a last name has been entered.
std::vector<int> enters(int n) {
    return std::vector<int>(static_cast<std::size_t>(n), kKeyEnter);
}

TEST_F(TeamOwnerScreen, AddDraftsUnderTheLeaguesRules) {
    add(league::kLeagueFile, the_league());
    // Slot 0 refuses 88 and takes 1, slot 1 refuses the second 1 and takes 2, slot 2 refuses 3 as
    // a third PGA golfer and takes 20. The first save then finds slot 3 empty. The refusal puts
    // the cursor back on slot 0, so three Enters lead to slot 3 for golfer 40 and the second save
    // goes through.
    s.run(team_owner_screen, keys("A") + field("Okafor") + field("Grace") + enters(5) +
                                 field("88") + field("1") + field("1") + field("2") + field("3") +
                                 field("20") + kSave + enters(3) + keys("40") + kSave + keys("Q"));
    EXPECT_EQ(messages_seen(s.seen),
              (std::vector<std::string>{
                  "Can't find Golfer Num 88: no golfer of that number  [201] [6]", "You can't draft the same golfer twice!",
                  "You Can't draft any more PGA Tour players",
                  "Can't save until the Roster is full", "Record has been ADDED"}));
    // One bell for each of the four refusals; the successful save adds none. The last entry of
    // seen is the screen at the wait for Q, the last key read.
    EXPECT_EQ(s.seen.back().bells, 4);
    // Every refusal stands in attribute 13, the success in 7.
    for (const auto& seen : s.seen) {
        // Screens without a message are passed over, as their attribute says nothing about a
        // refusal or a success.
        if (seen.message.empty()) continue;
        EXPECT_EQ(seen.message_attr, seen.message == "Record has been ADDED" ? 7 : 13)
            << seen.message;
    }
    EXPECT_EQ(s.seen.back().command, "     (A)dd (D)el (E)dit (F)ind (K)ey (N)ext (P)rev (Q)uit");
    // The roster and its names as saved; the slots beyond the league's four
    // show "---".
    const auto& rows = s.seen.back().rows;
    // Window rows 8 to 12 hold slots 0 to 4 in the left column, and the next five slots stand
    // beside them from column 41. So row 11 is slot 3, and row 12 on the right is the last slot.
    EXPECT_EQ(rows[8].substr(6, 33), "ID#   1  Name (P) P1, First      ");
    EXPECT_EQ(rows[11].substr(6, 33), "ID#  40  Name (S) S40, First     ");
    EXPECT_EQ(rows[8].substr(41, 17), "ID#   0  Name ---");
    EXPECT_EQ(rows[12].substr(41, 17), "ID#   0  Name ---");
    EXPECT_EQ(rows[1].substr(50, 19), "ID Number         1");
    EXPECT_EQ(rows[6].substr(6, 63),
              "----------------------- Team Roster ---------------------------");

    const auto owners = all<league::OwnerRecord>(league::kKeyOwnerId);
    ASSERT_EQ(owners.size(), 1u);
    const league::OwnerRecord& t = owners[0];
    EXPECT_EQ(t.owner_id, 1);
    EXPECT_STREQ(t.last_name, "Okafor");
    EXPECT_EQ(t.league_id, 1);
    EXPECT_EQ(t.owner_kind, 1);
    // The draft made in week 10 runs from that week to the end of the season. Weeks 0 to 9 stay 0,
    // since the team held nobody then, and so do the slots past the league's four in every week.
    const int drafted[4] = {1, 2, 20, 40};
    for (int w = 0; w < league::kWeeks; ++w)
        for (int slot = 0; slot < league::kRosterSlots; ++slot)
            EXPECT_EQ(t.roster[slot][w], w >= kWeek && slot < 4 ? drafted[slot] : 0)
                << "slot " << slot << " week " << w;
    const auto leagues = all<league::LeagueRecord>(league::kKeyLeagueId);
    ASSERT_EQ(leagues.size(), 1u);
    // Add writes two files: the team itself and the league's list and count. Both are checked
    // here, as a team missing from the list would not belong to its league's standings of IDs.
    EXPECT_EQ(leagues[0].owner_ids[0], 1);
    EXPECT_EQ(leagues[0].teams_in_league, 1);
    expect_sound_and_agreeing();
}

// The whole team owner screen: a team of the league with its address and its
// four golfers this week, the week on the banner; then the Add form, blank
// but for the new ID and with the league's four slots to draft.
TEST_F(TeamOwnerScreen, WholeScreens) {
    add(league::kLeagueFile, the_league({1}));
    league::OwnerRecord o = a_team(1, "Okafor", {1, 2, 20, 40});
    set(o.first_name, "Grace");
    set(o.phone, "3055551234");
    set(o.street, "12 Fairway Drive");
    set(o.city, "Miami");
    set(o.state, "FL");
    add(league::kOwnerFile, o);
    // Three keys give three waits: entry 0 is the team shown on opening, entry 1 the Add form
    // after A, entry 2 the wait for Q after Esc. The two screens compared below are the first two.
    s.run(team_owner_screen, keys("A") + kEsc + keys("Q"));
    expect_screen(R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║      The Original FAIRQUILL Team Owners Data Base           Week: 10         ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔════════════════════════════════< Team Owner >════════════════════════════════╗
║                                                                              ║
║      Last   Okafor                               ID Number         1         ║
║      First  Grace                                Phone (305)555-1234         ║
║      Street 12 Fairway Drive                                                 ║
║      City   Miami             State FL  Zip  33012                           ║
║                                                                              ║
║      ----------------------- Team Roster ---------------------------         ║
║                                                                              ║
║      ID#   1  Name (P) P1, First        ID#   0  Name ---                    ║
║      ID#   2  Name (P) P2, First        ID#   0  Name ---                    ║
║      ID#  20  Name (L) L20, First       ID#   0  Name ---                    ║
║      ID#  40  Name (S) S40, First       ID#   0  Name ---                    ║
║      ID#   0  Name ---                  ID#   0  Name ---                    ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔═════════════════════════════════< Commands >═════════════════════════════════╗
║                                                  Search Priority: ID Number  ║
║     (A)dd (D)el (E)dit (F)ind (K)ey (N)ext (P)rev (Q)uit                     ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)",
                  s.seen.at(0).screen);
    expect_screen_attrs(R"(

                                                              eeeeeeee




















      iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii


)",
                        kProgramAttrs, s.seen.at(0).screen);
    // The new form already carries ID 2, one above the only team on file. The four slots open to
    // the draft have an empty name, while the six closed ones show "---".
    expect_screen(R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║      The Original FAIRQUILL Team Owners Data Base           Week: 10         ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔════════════════════════════════< Team Owner >════════════════════════════════╗
║                                                                              ║
║      Last                                        ID Number         2         ║
║      First                                       Phone (   )   -             ║
║      Street                                                                  ║
║      City                     State     Zip                                  ║
║                                                                              ║
║      ----------------------- Team Roster ---------------------------         ║
║                                                                              ║
║      ID#   0  Name                      ID#   0  Name ---                    ║
║      ID#   0  Name                      ID#   0  Name ---                    ║
║      ID#   0  Name                      ID#   0  Name ---                    ║
║      ID#   0  Name                      ID#   0  Name ---                    ║
║      ID#   0  Name ---                  ID#   0  Name ---                    ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔═════════════════════════════════< Commands >═════════════════════════════════╗
║                                                  Search Priority: ID Number  ║
║      <Ctrl-Enter> to ADD, <Esc> to abort                                     ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)",
                  s.seen.at(1).screen);
}

TEST_F(TeamOwnerScreen, StandardDraftAgainstTheOtherTeamsThisWeek) {
    add(league::kLeagueFile, the_league({1}));
    // Team 1 holds golfer 3 only before this week.
    league::OwnerRecord one = a_team(1, "Okafor", {1, 2, 20, 40}, kWeek);
    // Slot 0 gets golfer 3 for weeks 0 to 9 and keeps golfer 1 from week 10 on. The draft must
    // look at the current week only: golfer 3 is free to the new team, golfer 1 is not.
    for (int w = 0; w < kWeek; ++w)
        one.roster[0][w] = 3;
    add(league::kOwnerFile, one);
    // Slot 0 refuses golfer 1, who is held by team 1 this week, and then takes 3. After that 4, 21
    // and 41 fill slots 1 to 3, which meets the league's 2 PGA, 1 LPGA and 1 SENIOR.
    s.run(team_owner_screen, keys("A") + field("Lindqvist") + enters(6) + field("1") + field("3") +
                                 field("4") + field("21") + keys("41") + kSave + keys("Q"));
    EXPECT_EQ(messages_seen(s.seen),
              (std::vector<std::string>{"Golfer [1] (P) P1, First was drafted by [1] Okafor",
                                        "Record has been ADDED"}));
    const auto leagues = all<league::LeagueRecord>(league::kKeyLeagueId);
    // The new team takes the first free place in the list, after team 1 in place 0.
    EXPECT_EQ(leagues.at(0).owner_ids[1], 2);
    EXPECT_EQ(leagues.at(0).teams_in_league, 2);
    expect_sound_and_agreeing();
}

TEST_F(TeamOwnerScreen, AddRefusedWithNothingWritten) {
    // Each case is one reason for Add to refuse before its form opens. The message column differs
    // between them, so it belongs to the case, and `waits` adds the one key that the league
    // refusals read before the team comes back.
    struct Case {
        const char* what;
        bool league_on_file;
        std::vector<int> teams; // of the league, all on file
        int highest_id;         // one more team on file outside the league, 0: none
        int col;
        const char* message;
        bool waits; // for a key after the message
    };
    const std::vector<Case> cases = {
        {"ID 901", true, {1}, 900, 5, "Can't ADD another record, Call Quorvin", false},
        {"league full",
         true,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         0,
         6,
         "The Selected League is Full",
         true},
        {"league missing", false, {}, 0, 6, "League ID Not in use", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A data set for this case alone, made the current one, so that the add() calls below
        // write to it and not to the fixture's.
        DataSet fresh;
        if (c.league_on_file)
            add(league::kLeagueFile, the_league(c.teams));
        std::vector<league::OwnerRecord> teams;
        // Each team holds one golfer whose number is its own ID, so no golfer is held by two teams
        // even with all twelve on file.
        for (const int id : c.teams)
            teams.push_back(a_team(id, "Team", {id, 0, 0, 0}));
        add(league::kOwnerFile, teams);
        if (c.highest_id) {
            league::OwnerRecord outside = a_team(c.highest_id, "Outside", {});
            // Team 900 is in no league, so the league's list of teams stays true without it. It is
            // there to make the next ID 901, which Add refuses.
            outside.league_id = 0;
            add(league::kOwnerFile, outside);
        }
        if (!c.league_on_file)
            add(league::kOwnerFile, [] {
                // Without a league there is no team from the list to show, so a team in no league
                // is put on file. The screen then has a record to show before the refusal and to
                // come back to after it.
                league::OwnerRecord o = a_team(5, "Alone", {});
                o.league_id = 0;
                return o;
            }());
        // Taken after the set-up, so that any difference at the end comes from the screen itself.
        const auto before = snapshot(fresh.path());
        Session session;
        session.run(team_owner_screen,
                    keys("A") + (c.waits ? keys(" ") : std::vector<int>{}) + keys("Q"));
        // seen has one entry for each key read: A and Q give two, and the key awaited after a
        // league refusal makes three. Entry 1 is the refusal in both cases.
        ASSERT_EQ(session.seen.size(), c.waits ? 3u : 2u);
        const Seen& shown = session.seen[1];
        EXPECT_EQ(shown.rows[14].substr(static_cast<std::size_t>(c.col), std::strlen(c.message)),
                  c.message);
        EXPECT_EQ(shown.message_attr, 13);
        // The team shown before comes back.
        EXPECT_NE(session.seen.back().rows[1].find("ID Number"), std::string::npos);
        EXPECT_EQ(snapshot(fresh.path()), before);
    }
}

TEST_F(TeamOwnerScreen, KeyAndFindOnTheThreeKeys) {
    add(league::kLeagueFile, the_league({1, 2, 3}));
    std::vector<league::OwnerRecord> teams = {a_team(1, "Okafor", {1, 2, 20, 40}),
                                          a_team(2, "Lindqvist", {3, 4, 21, 41}),
                                          a_team(3, "Abbott", {})};
    set(teams[1].zip, "10001");
    set(teams[2].zip, "94110");
    add(league::kOwnerFile, teams);
    // KN selects the name key, KZ the zip key and KI the ID key. The Find by name reads two
    // fields, last and first, hence the extra Enter after L; zip and ID read one.
    s.run(team_owner_screen, keys("KNNP") + keys("F") + field("L") + kEnter + keys("KZF") +
                                 field("94") + keys("KIF") + field("3") + keys("F") + field("7") +
                                 keys("Q"));
    struct Step {
        std::size_t at; // index of the key read after the command
        const char* message;
        const char* last_name; // of the team shown
    };
    // By name the order is Abbott, Lindqvist, Okafor, so Next from Okafor finds nothing and Prev
    // leads to Lindqvist. By zip, 94 is below only 94110, which is Abbott's. The failed Find for
    // ID 7 leaves Abbott on the screen.
    const std::vector<Step> steps = {
        {3, "No NEXT record for present Index: 201  13", "Okafor"},
        {4, "PREVIOUS record found and displayed", "Lindqvist"},
        {8, "First Record >= L", "Lindqvist"},
        {14, "First Record >= 94", "Abbott"},
        {19, "Record Found", "Abbott"},
        {22, "ID Number NOT in use", "Abbott"},
    };
    // Fixes the number of keys read, since the indexes in the steps are only right if every key
    // went where it was meant to go.
    ASSERT_EQ(s.seen.size(), 23u);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.message);
        const Seen& seen = s.seen[step.at];
        EXPECT_EQ(seen.message, step.message);
        std::string name = seen.rows[1].substr(13, 15);
        // Drops the padding of the name field. For a blank field find_last_not_of gives npos, and
        // npos + 1 is 0, so the whole string is erased and compares as empty.
        EXPECT_EQ(name.erase(name.find_last_not_of(' ') + 1), step.last_name);
    }
    // KI was the last choice of key, and it leaves the ID key's value, 0, in the global.
    EXPECT_EQ(owner_priority, 0);
}

TEST_F(TeamOwnerScreen, EditCopiesTheRosterOnAndCountsTrades) {
    add(league::kLeagueFile, the_league({1}));
    add(league::kOwnerFile, a_team(1, "Okafor", {1, 2, 20, 40}));
    // An empty slot is refused; then golfer 3 replaces last week's golfer 1
    // (a trade), and 4 replaces 3 in the same week (another).
    s.run(team_owner_screen, keys("E") + enters(7) + keys("0") + kSave + keys("3") + kSave +
                                 keys("E") + enters(7) + keys("4") + kSave + keys("Q"));
    EXPECT_EQ(messages_seen(s.seen), (std::vector<std::string>{"Can't save until Roster is full!",
                                                               "Record has been Updated"}));
    auto t = all<league::OwnerRecord>(league::kKeyOwnerId).at(0);
    EXPECT_EQ(t.trades_ytd, 2);
    // Each of the two trades takes 200 off season_total_c, the same step that
    // AFailedSaveSavedAgainCountsTheTradeOnce finds for one.
    EXPECT_EQ(t.season_total_c, -400);
    for (int w = 0; w < league::kWeeks; ++w) {
        // Weeks 0 to 9 are history and keep golfer 1. Golfer 3 was replaced within week 10 and is
        // left in no week, although his trade still counts.
        EXPECT_EQ(t.roster[0][w], w < kWeek ? 1 : 4) << w;
        EXPECT_EQ(t.roster[3][w], 40) << w;
    }
    // Last week's golfer put back: no trade.
    s.run(team_owner_screen, keys("E") + enters(7) + keys("1") + kSave + keys("Q"));
    t = all<league::OwnerRecord>(league::kKeyOwnerId).at(0);
    // Slot 0 goes from 4 back to 1, the golfer of week 9. That adds no trade, but it does not take
    // back the two counted before either.
    EXPECT_EQ(t.trades_ytd, 2);
    EXPECT_EQ(t.season_total_c, -400);
    // The golfer put back is carried to week 51 as well, not only to the current week.
    EXPECT_EQ(t.roster[0][51], 1);
    expect_sound_and_agreeing();
}

// A save in week 10 carries its roster over the later weeks that were
// copies of week 10; week 12's trade (slot 1: golfer 2 for 8) stands, and a
// save that changed no slot (the phone only) changes no other week.
TEST_F(TeamOwnerScreen, ASaveKeepsTheTradesOfLaterWeeks) {
    struct Case {
        const char* what;
        // Two Enters lead from Last over First to Phone, so the first case changes the phone and
        // reaches no roster slot.
        std::vector<int> typed;
        std::vector<int> week10, week11; // the rosters on file after the save
        const char* message;
        int trades;
    };
    const std::vector<Case> cases = {
        {"the phone only", keys("E") + kEnter + kEnter + keys("3055550000") + kSave,
         {1, 2, 20, 40}, {1, 2, 20, 40}, "Record has been Updated", 0},
        {"a trade this week", keys("E") + enters(7) + keys("3") + kSave, {3, 2, 20, 40},
         {3, 2, 20, 40}, "Record has been Updated; weeks 12-51 keep their own rosters", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet fresh;
        add(league::kLeagueFile, the_league({1}));
        league::OwnerRecord t = a_team(1, "Okafor", {1, 2, 20, 40});
        // Weeks 10 and 11 stay equal and weeks 12 on differ from them in slot 1. A save in week 10
        // may therefore change week 11 as its copy, but must stop before week 12.
        for (int w = kWeek + 2; w < league::kWeeks; ++w)
            t.roster[1][w] = 8;
        add(league::kOwnerFile, t);
        Session session;
        session.run(team_owner_screen, c.typed + keys("Q"));
        EXPECT_EQ(session.seen.back().message, c.message);
        const auto after = all<league::OwnerRecord>(league::kKeyOwnerId).at(0);
        for (int w = 0; w < league::kWeeks; ++w) {
            // Four stretches of weeks: the past, the week saved, its one copy, and the weeks with
            // a roster of their own. In the second case golfer 3 shows in weeks 10 and 11 only,
            // and week 12 still starts with golfer 1.
            const std::vector<int> want = w < kWeek        ? std::vector<int>{1, 2, 20, 40}
                                          : w == kWeek     ? c.week10
                                          : w == kWeek + 1 ? c.week11
                                                           : std::vector<int>{1, 8, 20, 40};
            for (int slot = 0; slot < league::kRosterSlots; ++slot)
                EXPECT_EQ(after.roster[slot][w], slot < 4 ? want[static_cast<std::size_t>(slot)] : 0)
                    << "slot " << slot << " week " << w;
        }
        // The golfers 2 and 8 that differ between weeks 11 and 12 are not counted by this save;
        // only the change typed in week 10 is.
        EXPECT_EQ(after.trades_ytd, c.trades);
        expect_sound_and_agreeing();
    }
}

// The first writes of the store fail with the disk full.
class DiskFullAtFirst final : public fqtest::FailingWritesIO {
  public:
    // The number of writes to fail, counted from the first one made after the object is installed.
    explicit DiskFullAtFirst(long failing) : failing_(failing) {}
    long failed = 0;

  private:
    // The result is the error code for this write, 0 for none. With failing_ = 1 the first write
    // raises `failed` to 1 and gets ENOSPC; from then on 1 < 1 is false and writes go through.
    int fault(Write) override { return failed < failing_ ? (++failed, ENOSPC) : 0; }
    long failing_;
};

// On a full disk the Add keeps its form as typed and says so; a second
// Ctrl-Enter, once the disk takes writes, adds the team as typed.
TEST_F(TeamOwnerScreen, AddOnAFullDiskKeepsTheFormAsTyped) {
    add(league::kLeagueFile, the_league({1}));
    add(league::kOwnerFile, a_team(1, "Okafor", {1, 2, 20, 40}));
    DiskFullAtFirst io(1);
    // Installed only after the set-up, so that the first write to fail is one of the screen's. It
    // is taken out again before the records are read, because the store would otherwise keep a
    // pointer to a local object.
    db::set_store_io(&io);
    s.run(team_owner_screen, keys("A") + field("Lindqvist") + field("Ann") + enters(5) +
                                 field("3") + field("4") + field("21") + keys("41") + kSave +
                                 kSave + keys("Q"));
    db::set_store_io(nullptr);
    // Shows that the fault was really met; without it the test could pass with no write having
    // failed.
    EXPECT_EQ(io.failed, 1);
    const Seen& failed = s.seen[s.seen.size() - 2]; // after the first Ctrl-Enter
    // Only the fixed start of the message is compared, up to the bracket that opens the details.
    EXPECT_EQ(failed.message.substr(0, 50), "not saved: the disk is full or cannot be written [");
    EXPECT_EQ(failed.message_attr, 13);
    EXPECT_EQ(failed.command, "      <Ctrl-Enter> to ADD, <Esc> to abort");
    EXPECT_EQ(failed.rows[1].substr(6, 16), "Last   Lindqvist");
    EXPECT_EQ(failed.rows[2].substr(6, 10), "First  Ann");
    // The form keeps the ID it was given, so the second save adds the team as 2 and does not move
    // on to another number.
    EXPECT_EQ(failed.rows[1].substr(50, 19), "ID Number         2");
    EXPECT_EQ(failed.rows[8].substr(6, 33), "ID#   3  Name (P) P3, First      ");
    EXPECT_EQ(failed.rows[9].substr(6, 33), "ID#   4  Name (P) P4, First      ");
    EXPECT_EQ(failed.rows[10].substr(6, 33), "ID#  21  Name (L) L21, First     ");
    EXPECT_EQ(failed.rows[11].substr(6, 33), "ID#  41  Name (S) S41, First     ");
    EXPECT_EQ(s.seen.back().message, "Record has been ADDED");
    const auto owners = all<league::OwnerRecord>(league::kKeyOwnerId);
    // Exactly two teams: the failed attempt left no half-added record beside the one that the
    // second save wrote.
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_STREQ(owners[1].last_name, "Lindqvist");
    EXPECT_STREQ(owners[1].first_name, "Ann");
    for (int w = kWeek; w < league::kWeeks; ++w)
        EXPECT_EQ(owners[1].roster[3][w], 41) << w;
    expect_sound_and_agreeing();
}

// A trade whose save failed and was saved again counts once.
TEST_F(TeamOwnerScreen, AFailedSaveSavedAgainCountsTheTradeOnce) {
    add(league::kLeagueFile, the_league({1}));
    add(league::kOwnerFile, a_team(1, "Okafor", {1, 2, 20, 40}));
    DiskFullAtFirst io(1);
    db::set_store_io(&io);
    // Both saves come from the same edit, the second with nothing typed in between, so any trade
    // counted twice would come from state left behind by the first.
    s.run(team_owner_screen, keys("E") + enters(7) + keys("3") + kSave + kSave + keys("Q"));
    db::set_store_io(nullptr);
    EXPECT_EQ(io.failed, 1);
    EXPECT_EQ(messages_seen(s.seen).back(), "Record has been Updated");
    const auto t = all<league::OwnerRecord>(league::kKeyOwnerId).at(0);
    EXPECT_EQ(t.trades_ytd, 1);
    // One trade's 200. Had the failed attempt kept its count in the working record, this would be
    // -400 and the trades 2.
    EXPECT_EQ(t.season_total_c, -200);
    EXPECT_EQ(t.roster[0][51], 3);
    expect_sound_and_agreeing();
}

TEST_F(TeamOwnerScreen, EscRestoresEveryFieldOfTheStoredTeam) {
    add(league::kLeagueFile, the_league({1}));
    add(league::kOwnerFile, a_team(1, "Okafor", {1, 2, 20, 40}));
    // The name and two roster slots changed (one of them refused), then Esc.
    s.run(team_owner_screen, keys("E") + field("Zed") + enters(6) + field("3") + keys("21") +
                                 kEnter + kEsc + keys("Q"));
    // The wait for Esc, just before Q, so this is the edited form with the refusal still showing.
    // It proves that there were changes for Esc to undo.
    const Seen& before_esc = s.seen[s.seen.size() - 2];
    const Seen& after_esc = s.seen.back();
    EXPECT_EQ(before_esc.rows[1].substr(6, 10), "Last   Zed");
    EXPECT_EQ(before_esc.rows[8].substr(6, 33), "ID#   3  Name (P) P3, First      ");
    EXPECT_EQ(before_esc.message, "You Can't draft any more LPGA Tour players");
    EXPECT_EQ(after_esc.message, "Edit Aborted by User");
    EXPECT_EQ(after_esc.message_attr, 7);
    EXPECT_EQ(after_esc.rows[1].substr(6, 13), "Last   Okafor");
    EXPECT_EQ(after_esc.rows[8].substr(6, 33), "ID#   1  Name (P) P1, First      ");
    EXPECT_EQ(after_esc.rows[9].substr(6, 33), "ID#   2  Name (P) P2, First      ");
    EXPECT_EQ(after_esc.rows[10].substr(6, 33), "ID#  20  Name (L) L20, First     ");
    // The file is read too, since the screen could show the old values while the changes had been
    // stored.
    const auto t = all<league::OwnerRecord>(league::kKeyOwnerId).at(0);
    EXPECT_STREQ(t.last_name, "Okafor");
    EXPECT_EQ(t.roster[0][kWeek], 1);
    EXPECT_EQ(t.trades_ytd, 0);
}

TEST_F(TeamOwnerScreen, DeleteTakesTheTeamOutOfTheLeague) {
    league::LeagueRecord l = the_league({1, 2, 3});
    // Team 3 is the commissioner, so its deletion has to clear more than its place in the list.
    l.commissioner_id = 3;
    set(l.zip_code, "33012");
    add(league::kLeagueFile, l);
    for (const int id : {1, 2, 3})
        add(league::kOwnerFile, a_team(id, "Team", {id, 0, 0, 0}));
    // N goes from team 1 to team 2, and DY deletes it. The screen then shows team 3, so the second
    // DY deletes the commissioner's team.
    s.run(team_owner_screen, keys("NDY") + keys("DY") + keys("Q"));
    // Entry 3 is the wait for the second D, after N, D and Y, so the message belongs to the first
    // deletion.
    EXPECT_EQ(s.seen.at(3).message, "Record DELETED, New current record shown");
    EXPECT_EQ(s.seen.at(3).message_attr, 7);
    const auto leagues = all<league::LeagueRecord>(league::kKeyLeagueId);
    EXPECT_EQ(leagues.at(0).owner_ids[0], 1);
    EXPECT_EQ(leagues.at(0).owner_ids[1], 0);
    EXPECT_EQ(leagues.at(0).teams_in_league, 1);
    // The commissioner's ID goes back to 0 and the league's zip, 33012 before, to "00000" with it.
    EXPECT_EQ(leagues.at(0).commissioner_id, 0);
    EXPECT_STREQ(leagues.at(0).zip_code, "00000");
    expect_sound_and_agreeing();
}

TEST_F(TeamOwnerScreen, DeleteWithAGolferMissingFromTheFile) {
    add(league::kLeagueFile, the_league({1, 2}));
    add(league::kOwnerFile, a_team(1, "Okafor", {1, 2, 20, 40}));
    add(league::kOwnerFile, a_team(2, "Lindqvist", {77, 3, 21, 41}));
    // Team 2's golfer 77 is not on file: the team shows "??????????", and
    // deleting team 1 still takes it out of the league.
    s.run(team_owner_screen, keys("DY") + keys("DY") + keys("Q"));
    // Entry 2 is the screen after the first DY, now on team 2. Its slot 0 keeps the number 77 and
    // shows question marks for the name.
    EXPECT_EQ(s.seen.at(2).rows[8].substr(6, 33), "ID#  77  Name     ??????????     ");
    const auto msgs = messages_seen(s.seen);
    EXPECT_EQ(msgs.at(0), "Record DELETED, New current record shown");
    EXPECT_EQ(msgs.at(1).substr(0, 23), "Data Base Empty or Err ");
    const auto leagues = all<league::LeagueRecord>(league::kKeyLeagueId);
    // Every place is looked at, not just the first two, so an ID moved elsewhere in the list would
    // be found.
    for (const std::int32_t id : leagues.at(0).owner_ids)
        EXPECT_EQ(id, 0);
    EXPECT_EQ(leagues.at(0).teams_in_league, 0);
    EXPECT_TRUE(all<league::OwnerRecord>(league::kKeyOwnerId).empty());
    expect_sound_and_agreeing();

    // A team its league does not list is deleted all the same, the league
    // left alone.
    add(league::kOwnerFile, a_team(4, "Stray", {}));
    const auto league_before = all<league::LeagueRecord>(league::kKeyLeagueId).at(0);
    s.run(team_owner_screen, keys("DY") + keys("Q"));
    // Entry 0 is this run's message although the session has run before, as seen starts afresh
    // with each run.
    EXPECT_EQ(messages_seen(s.seen).at(0).substr(0, 23), "Data Base Empty or Err ");
    EXPECT_TRUE(all<league::OwnerRecord>(league::kKeyOwnerId).empty());
    league::LeagueBytes a, b;
    // Comparing the encoded records covers all stored fields at once, including those that no test
    // names.
    league::encode(league_before, a.data());
    league::encode(all<league::LeagueRecord>(league::kKeyLeagueId).at(0), b.data());
    EXPECT_EQ(a, b);
}

// The k-th write of the store fails with EIO.
class FailingWrite final : public fqtest::FailingWritesIO {
  public:
    explicit FailingWrite(long fail_at) : fail_at_(fail_at) {}
    // Counts every write, the failed one and those after it included, so a caller can tell from it
    // whether the run got as far as the failing one.
    long writes = 0;

  private:
    // Numbered from 1, and only that one write fails. With fail_at_ = 3 writes 1 and 2 go through,
    // 3 gets EIO, and 4 goes through again.
    int fault(Write) override { return ++writes == fail_at_ ? EIO : 0; }
    long fail_at_;
};

// Runs the screen with every write failing in turn, until a run meets no
// failure; after each, the data set repaired as the user would (qvlmend) is
// sound and the league lists exactly its teams on file. `done` tells
// whether the screen reported the change as made.
// Returns the number of runs in which a write failed.
long each_failing_write(const std::function<void()>& set_up, const std::vector<int>& keys_typed,
                        const std::function<void(const std::vector<std::string>&)>& after) {
    for (long k = 1;; ++k) {
        SCOPED_TRACE("write " + std::to_string(k) + " fails");
        // Each round starts from the same fresh files; damage left by one failing write must not
        // reach the next round.
        DataSet data;
        set_up();
        FailingWrite io(k);
        // After set_up, so that its writes are not counted and write 1 is the first one the screen
        // makes.
        db::set_store_io(&io);
        std::vector<std::string> msgs;
        {
            // The session ends with this block, while the failing object is still installed and
            // before the files are checked.
            Session s;
            s.run(team_owner_screen, keys_typed);
            msgs = messages_seen(s.seen);
        }
        db::set_store_io(nullptr);
        std::vector<std::string> problems;
        // The rebuild runs only when the check reports something. A failure that left the files
        // sound must stand as it is, and one that did not must be repairable.
        if (db::check_data_set("golf.par", &problems) != 0 || !problems.empty()) {
            std::vector<std::string> log, errors;
            EXPECT_EQ(db::rebuild_data_set("golf.par", &log, &errors), 0);
        }
        expect_sound_and_agreeing();
        // Called after the repair, so the callback compares the messages with the files as the
        // user would end up with them. It also runs for the last round, in which nothing failed.
        after(msgs);
        // If the screen makes 12 writes in a full run, rounds 1 to 12 each fail one. Round 13
        // counts 12, which is below 13, and the result is 12.
        if (io.writes < k)
            return k - 1; // no write failed: every write was tried
    }
}

// Matches whole messages only, so a longer message that merely contains the text does not count.
bool said(const std::vector<std::string>& msgs, const std::string& text) {
    return std::find(msgs.begin(), msgs.end(), text) != msgs.end();
}

TEST_F(TeamOwnerScreen, AddWithAFailingWriteLeavesBothFilesAgreeing) {
    int refused = 0;
    const long runs = each_failing_write(
        [] {
            add(league::kLeagueFile, the_league({1}));
            add(league::kOwnerFile, a_team(1, "Okafor", {1, 2, 20, 40}));
        },
        // Esc leaves an Add whose write failed (at the command line it only
        // sounds the bell).
        keys("A") + field("Lindqvist") + enters(6) + field("3") + field("4") + field("21") +
            keys("41") + kSave + kEsc + keys("Q"),
        [&refused](const std::vector<std::string>& msgs) {
            // One team was there before, so two on file means the new one was stored. The screen
            // must say ADDED exactly when that is so: a claim without the record fails, and so
            // does a record without the claim.
            const bool on_file = all<league::OwnerRecord>(league::kKeyOwnerId).size() == 2;
            EXPECT_EQ(on_file, said(msgs, "Record has been ADDED"));
            refused += !on_file;
        });
    // Failures in the team's add and in the league's rewrite both refused it.
    EXPECT_GT(runs, 10);
    // Loose lower limits, so the number of writes in an Add may change without breaking the test,
    // while a run that fails too few writes to mean anything is still caught.
    EXPECT_GE(refused, 2);
}

TEST_F(TeamOwnerScreen, DeleteWithAFailingWriteLeavesBothFilesAgreeing) {
    int refused = 0;
    const long runs = each_failing_write(
        [] {
            add(league::kLeagueFile, the_league({1, 2}));
            add(league::kOwnerFile, a_team(1, "Okafor", {1, 2, 20, 40}));
            add(league::kOwnerFile, a_team(2, "Lindqvist", {3, 4, 21, 41}));
        },
        keys("NDY") + keys("Q"),
        [&refused](const std::vector<std::string>& msgs) {
            // Two teams at the start and one left means team 2 is gone. As in the Add test, the
            // message and the file must agree in every round.
            const bool gone = all<league::OwnerRecord>(league::kKeyOwnerId).size() == 1;
            EXPECT_EQ(gone, said(msgs, "Record DELETED, New current record shown"));
            refused += !gone;
        });
    EXPECT_GT(runs, 5);
    EXPECT_GE(refused, 2);
}

// A Delete that failed shows the team as it stands on file, the golfers
// beyond the league's roster size included (the league's load empties them
// in the working copy only).
TEST_F(TeamOwnerScreen, FailedDeleteShowsTheStoredTeam) {
    int failed = 0;
    // Normally the break below ends the loop; the limit of 40 keeps it finite if the screen should
    // never make fewer than k writes.
    for (long k = 1; k < 40; ++k) {
        SCOPED_TRACE("write " + std::to_string(k) + " fails");
        DataSet data;
        add(league::kLeagueFile, the_league({1, 2}));
        // Five golfers in a league of four: golfer 3 in slot 4 is the one that the league's load
        // empties in the working copy.
        add(league::kOwnerFile, a_team(1, "Okafor", {1, 2, 20, 40, 3}));
        add(league::kOwnerFile, a_team(2, "Lindqvist", {5, 6, 21, 41}));
        FailingWrite io(k);
        db::set_store_io(&io);
        Session session;
        session.run(team_owner_screen, keys("DY") + keys("Q"));
        db::set_store_io(nullptr);
        const Seen& after = session.seen.back();
        // True only when the message starts with this text. Rounds that end with another message
        // are passed over, so only a deletion reported as failed is checked.
        if (after.message.rfind("not deleted: ", 0) == 0) {
            ++failed;
            EXPECT_EQ(after.rows[1].substr(6, 13), "Last   Okafor");
            // Row 12 is slot 4. Golfer 3 can show here only if the team was read again from the
            // file after the failure.
            EXPECT_EQ(after.rows[12].substr(6, 27), "ID#   3  Name (P) P3, First");
        }
        if (io.writes < k)
            break; // no write failed: every write was tried
    }
    // Without this the test would pass even if no round had reported a failed deletion and nothing
    // had been compared.
    EXPECT_GE(failed, 1);
}

} // namespace
