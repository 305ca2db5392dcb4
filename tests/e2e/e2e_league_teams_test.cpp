// Setting up a season in the program, end to end in tmux: the league, two
// teams drafted with a refusal of each kind, a trade in a later week and a
// team deleted; after every step the files are read back with fairquill-data
// (export, check) and the league's list of teams is held against the teams
// on file.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "league/records.h"
#include "db/store.h"
#include "tests/e2e/e2e_support.h"

namespace {

using e2e::Pane;

// Golfers 1 to 4 of the PGA tour, 20 and 21 of the LPGA, 40 and 41 of the
// SENIOR.
const char kGolfers[] =
    "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n"
    "1,1,Rosby,Grady,46,0,0,0,0,0,0,0\n"
    "2,1,Dunton,Merritt,40,0,0,0,0,0,0,0\n"
    "3,1,Ashford,Nolan,31,0,0,0,0,0,0,0\n"
    "4,1,Cortley,Ford,29,0,0,0,0,0,0,0\n"
    "20,2,Vance,Greta,27,0,0,0,0,0,0,0\n"
    "21,2,Okoye,Ada,33,0,0,0,0,0,0,0\n"
    "40,3,Dunmore,Hubert,58,0,0,0,0,0,0,0\n"
    "41,3,Selby,Grady,61,0,0,0,0,0,0,0\n";

std::string sh(const Pane& pane, const std::string& args, int* rc = nullptr) {
    std::string out;
    const int r = e2e::run("cd " + e2e::quote(pane.dir()) + " && " +
                               e2e::quote(e2e::kFairquillData) + " " + args + " 2>&1",
                           &out);
    if (rc)
        *rc = r;
    return out;
}

void set_week(const Pane& pane, int week) {
    const char bytes[4] = {static_cast<char>(week), 0, static_cast<char>(0xC7), 0x07}; // 1991
    std::ofstream(pane.dir() + "/curwk.dat", std::ios::binary).write(bytes, 4);
}

struct Files {
    league::LeagueRecord league;
    std::vector<league::OwnerRecord> owners;
};

// The league and the teams as the files hold them, read through the store.
Files read_files(const Pane& pane) {
    Files f;
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(pane.dir());
    EXPECT_EQ(store_open("golf.par"), 0);
    EXPECT_EQ(league::first_record(league::kKeyLeagueId, &f.league), 0);
    league::OwnerRecord o;
    for (int rc = league::first_record(league::kKeyOwnerId, &o); rc == 0;
         rc = league::next_record(league::kKeyOwnerId, &o))
        f.owners.push_back(o);
    store_close();
    std::filesystem::current_path(here);
    return f;
}

// The files are sound and the league lists exactly its teams on file.
Files expect_sound_and_agreeing(const Pane& pane, const char* step) {
    SCOPED_TRACE(step);
    int rc = 0;
    const std::string check = sh(pane, "check", &rc);
    EXPECT_EQ(rc, 0) << check;
    Files f = read_files(pane);
    std::set<int> listed, on_file;
    for (const std::int32_t id : f.league.owner_ids)
        if (id != 0)
            listed.insert(id);
    for (const auto& o : f.owners)
        if (o.league_id == f.league.league_id)
            on_file.insert(o.owner_id);
    EXPECT_EQ(listed, on_file);
    EXPECT_EQ(f.league.teams_in_league, static_cast<int>(listed.size()));
    return f;
}

class E2eLeagueTeams : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!e2e::tmux_available())
            GTEST_SKIP() << "tmux is not installed";
    }
    // Sends keys (tmux names) and waits until the screen settles.
    std::string press(Pane& pane, const std::string& keys) {
        return pane.press(keys);
    }
    // The same for a key that saves: the save is synced to disk, which may
    // take longer than the quiet time on a busy machine, so this waits for
    // the text that says it is done.
    std::string press_for(Pane& pane, const std::string& keys, const std::string& text) {
        pane.keys(keys);
        pane.wait_text(text);
        return pane.wait_quiet(std::chrono::milliseconds(150));
    }
    // Types a field's text and leaves it with Enter.
    std::string field(Pane& pane, const std::string& text) {
        pane.text(text);
        return press(pane, "Enter");
    }
    void open_menu_item(Pane& pane, const std::string& letter, const std::string& title) {
        pane.start_fairquill();
        ASSERT_TRUE(pane.wait_text("The Current Week is:")) << pane.capture();
        pane.wait_quiet();
        pane.keys(letter + " Enter");
        ASSERT_TRUE(pane.wait_text(title)) << pane.capture();
        pane.wait_quiet();
    }
    void quit_program(Pane& pane) {
        press(pane, "q");
        pane.keys("q Enter");
        ASSERT_EQ(pane.wait_exit(), 0) << pane.capture();
    }
};

TEST_F(E2eLeagueTeams, SeasonSetUpDraftTradeAndDelete) {
    Pane pane;
    std::ofstream(pane.dir() + "/golfers.csv") << kGolfers;
    ASSERT_EQ(e2e::run("cd " + e2e::quote(pane.dir()) + " && " + e2e::quote(e2e::kFairquillData) +
                       " init >/dev/null 2>&1 && " + e2e::quote(e2e::kFairquillData) +
                       " import golfers golfers.csv >/dev/null 2>&1"),
              0);
    set_week(pane, 0);

    // The league: rosters of 4 (2 PGA, 1 LPGA, 1 SENIOR), standard draft.
    open_menu_item(pane, "l", "The Original FAIRQUILL League Data Base");
    ASSERT_TRUE(pane.wait_text("(A)dd  (Q)uit"));
    press(pane, "a");
    field(pane, "Birdies");
    std::string s = field(pane, "11");
    EXPECT_NE(s.find("Invalid, Select from 2 to 10 Golfers"), std::string::npos) << s;
    field(pane, "4");
    field(pane, "2");
    field(pane, "1");
    field(pane, "1");
    s = press_for(pane, "C-j", "Record has been ADDED");
    EXPECT_NE(s.find("Record has been ADDED"), std::string::npos) << s;
    EXPECT_NE(s.find("(D)el  (E)dit  (Q)uit"), std::string::npos) << s;
    quit_program(pane);
    EXPECT_NE(sh(pane, "export league").find("1,Birdies,4,2,1,1,1,"), std::string::npos);
    expect_sound_and_agreeing(pane, "league added");

    // Team 1, with an unknown golfer, the same golfer twice, a third PGA
    // golfer and an empty slot refused on the way.
    open_menu_item(pane, "t", "The Original FAIRQUILL Team Owners Data Base");
    EXPECT_NE(pane.capture().find("Week: 00"), std::string::npos);
    press(pane, "a");
    field(pane, "Okafor");
    field(pane, "Grace");
    for (int i = 0; i < 5; ++i)
        press(pane, "Enter");
    s = field(pane, "88");
    EXPECT_NE(s.find("Can't find Golfer Num 88"), std::string::npos) << s;
    field(pane, "1");
    s = field(pane, "1");
    EXPECT_NE(s.find("You can't draft the same golfer twice!"), std::string::npos) << s;
    field(pane, "2");
    s = field(pane, "3");
    EXPECT_NE(s.find("You Can't draft any more PGA Tour players"), std::string::npos) << s;
    field(pane, "20");
    s = press_for(pane, "C-j", "Can't save until the Roster is full");
    EXPECT_NE(s.find("Can't save until the Roster is full"), std::string::npos) << s;
    for (int i = 0; i < 3; ++i)
        press(pane, "Enter");
    pane.text("40");
    s = press_for(pane, "C-j", "Record has been ADDED");
    EXPECT_NE(s.find("Record has been ADDED"), std::string::npos) << s;
    EXPECT_NE(s.find("(P) Rosby, Grady"), std::string::npos) << s;

    // Team 2: golfer 1 is team 1's under the standard draft.
    press(pane, "a");
    field(pane, "Lindqvist");
    for (int i = 0; i < 6; ++i)
        press(pane, "Enter");
    s = field(pane, "1");
    EXPECT_NE(s.find("Golfer [1] (P) Rosby, Grady was drafted by [1] Okafor"), std::string::npos)
        << s;
    field(pane, "3");
    field(pane, "4");
    field(pane, "21");
    pane.text("41");
    s = press_for(pane, "C-j", "Record has been ADDED");
    EXPECT_NE(s.find("Record has been ADDED"), std::string::npos) << s;
    quit_program(pane);
    EXPECT_NE(sh(pane, "export owners").find("2,Lindqvist,,,,,,,1,1"), std::string::npos);
    const std::string rosters = sh(pane, "export rosters");
    EXPECT_NE(rosters.find("1,0,1,2,20,40,0,0,0,0,0,0"), std::string::npos) << rosters;
    EXPECT_NE(rosters.find("2,51,3,4,21,41,0,0,0,0,0,0"), std::string::npos) << rosters;
    Files f = expect_sound_and_agreeing(pane, "two teams added");
    EXPECT_EQ(f.league.owner_ids[0], 1);
    EXPECT_EQ(f.league.owner_ids[1], 2);

    // Week 5: team 1 wants Ashford (3) for Rosby (1), but Ashford is team
    // 2's: refused, and Esc keeps the team as it was.
    set_week(pane, 5);
    open_menu_item(pane, "t", "The Original FAIRQUILL Team Owners Data Base");
    EXPECT_NE(pane.capture().find("Week: 05"), std::string::npos);
    press(pane, "e");
    for (int i = 0; i < 7; ++i)
        press(pane, "Enter");
    pane.text("3");
    s = press(pane, "Enter");
    EXPECT_NE(s.find("was drafted by [2] Lindqvist"), std::string::npos) << s;
    press(pane, "Escape");
    // Team 2 is deleted; its golfers are free again.
    press(pane, "n");
    s = press(pane, "d");
    EXPECT_NE(s.find("Are you sure you want to DELETE this record (Y/N) ?"), std::string::npos)
        << s;
    s = press_for(pane, "y", "Record DELETED, New current record shown");
    EXPECT_NE(s.find("Record DELETED, New current record shown"), std::string::npos) << s;
    quit_program(pane);
    f = expect_sound_and_agreeing(pane, "team 2 deleted");
    ASSERT_EQ(f.owners.size(), 1u);
    EXPECT_EQ(f.league.owner_ids[1], 0);

    // Now the trade goes through: Ashford for Rosby in the first slot from
    // week 5 on, earlier weeks as they were.
    open_menu_item(pane, "t", "The Original FAIRQUILL Team Owners Data Base");
    press(pane, "e");
    for (int i = 0; i < 7; ++i)
        press(pane, "Enter");
    pane.text("3");
    s = press_for(pane, "C-j", "Record has been Updated");
    EXPECT_NE(s.find("Record has been Updated"), std::string::npos) << s;
    EXPECT_NE(s.find("(P) Ashford, Nolan"), std::string::npos) << s;
    quit_program(pane);
    f = expect_sound_and_agreeing(pane, "trade");
    ASSERT_EQ(f.owners.size(), 1u);
    EXPECT_EQ(f.owners[0].trades_ytd, 1);
    EXPECT_EQ(f.owners[0].season_total_c, -200);
    const std::string after = sh(pane, "export rosters");
    EXPECT_NE(after.find("1,4,1,2,20,40,0,0,0,0,0,0"), std::string::npos) << after;
    EXPECT_NE(after.find("1,5,3,2,20,40,0,0,0,0,0,0"), std::string::npos) << after;
    EXPECT_NE(after.find("1,51,3,2,20,40,0,0,0,0,0,0"), std::string::npos) << after;

    // Back in week 2: a new phone number changes no week's roster, and a
    // trade there (Cortley for Dunton) goes over weeks 2 to 4 only, which
    // were copies; week 5 on keeps its own.
    set_week(pane, 2);
    open_menu_item(pane, "t", "The Original FAIRQUILL Team Owners Data Base");
    press(pane, "e");
    press(pane, "Enter");
    press(pane, "Enter");
    pane.text("3055551234");
    s = press_for(pane, "C-j", "Record has been Updated");
    EXPECT_NE(s.find("Record has been Updated  "), std::string::npos) << s;
    quit_program(pane);
    EXPECT_EQ(sh(pane, "export rosters"), after);
    open_menu_item(pane, "t", "The Original FAIRQUILL Team Owners Data Base");
    press(pane, "e");
    for (int i = 0; i < 8; ++i)
        press(pane, "Enter");
    pane.text("4");
    s = press_for(pane, "C-j", "keep their own rosters");
    EXPECT_NE(s.find("Record has been Updated; weeks 5-51 keep their own rosters"),
              std::string::npos)
        << s;
    quit_program(pane);
    expect_sound_and_agreeing(pane, "trade in an earlier week");
    const std::string earlier = sh(pane, "export rosters");
    EXPECT_NE(earlier.find("1,1,1,2,20,40,0,0,0,0,0,0"), std::string::npos) << earlier;
    EXPECT_NE(earlier.find("1,2,1,4,20,40,0,0,0,0,0,0"), std::string::npos) << earlier;
    EXPECT_NE(earlier.find("1,4,1,4,20,40,0,0,0,0,0,0"), std::string::npos) << earlier;
    EXPECT_NE(earlier.find("1,5,3,2,20,40,0,0,0,0,0,0"), std::string::npos) << earlier;
    EXPECT_NE(earlier.find("1,51,3,2,20,40,0,0,0,0,0,0"), std::string::npos) << earlier;
}

} // namespace
