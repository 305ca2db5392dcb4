// The league screen on the in-memory screen, over a scratch data set.
#include <gtest/gtest.h>

#include "screens/league_rules.h"
#include "screens/league_screen.h"
#include "screens/team_owner_screen.h"
#include "season/week.h"
#include "tests/screens/team_screens_support.h"

namespace {

using namespace screentest;

// Runs the league screen on scripted keys and compares what the user sees with what the data file
// holds afterwards. A DataSet supplies the files, Session::run feeds the keys, and its seen list
// holds one picture per key, taken as that key is about to be read; the effect of key i therefore
// shows in seen[i + 1]. Stored leagues are read back with all<> and compared by field or by
// encoded bytes. The last test also covers the team owner screen and takes its picture through a
// key probe, because it needs the attributes of single columns. messages_seen folds a message that
// stands over several keys into one entry.
std::vector<std::string> messages_seen(const std::vector<Seen>& seen) {
    std::vector<std::string> out;
    for (const auto& s : seen)
        if (!s.message.empty() && (out.empty() || out.back() != s.message))
            out.push_back(s.message);
    return out;
}

// Comparing the encoded form covers whatever encode writes in one step, so a test need not list
// the members to show that a record is unchanged.
league::LeagueBytes bytes_of(const league::LeagueRecord& l) {
    league::LeagueBytes b;
    league::encode(l, b.data());
    return b;
}

// Add is offered while the file is empty and withdrawn once a league is stored, so a second A must
// leave the file with one record.
TEST(LeagueScreen, AddOnlyOnAnEmptyFile) {
    DataSet data;
    Session s;
    // Eight keys give eight pictures: seen[2] is the screen after the save, seen[3] the one after
    // the second A, and seen[7] the one after F, K, N and P, as Q is read.
    s.run(league_screen, keys("A") + kSave + keys("AFKNPQ"));
    ASSERT_EQ(s.seen.size(), 8u);
    EXPECT_EQ(s.seen[0].command, "     (A)dd  (Q)uit");
    EXPECT_EQ(s.seen[2].command, "     (D)el  (E)dit  (Q)uit");
    EXPECT_EQ(s.seen[2].message, "Record has been ADDED");
    EXPECT_EQ(s.seen[2].message_attr, 7);
    // A does nothing now; F, K, N and P only sound the bell.
    EXPECT_EQ(s.seen[3].bells, s.seen[2].bells);
    // Four refused keys make four more bells. The message from the save must still stand, so a
    // refused key does not clear it.
    EXPECT_EQ(s.seen[7].bells, s.seen[3].bells + 4);
    EXPECT_EQ(s.seen[7].message, "Record has been ADDED");

    const auto leagues = all<league::LeagueRecord>(league::kKeyLeagueId);
    ASSERT_EQ(leagues.size(), 1u);
    // Saving the untouched form must store exactly the defaults, byte for byte.
    EXPECT_EQ(bytes_of(leagues[0]), bytes_of(league::new_league()));
}

TEST(LeagueScreen, ShowsTheLeagueAtItsPlaces) {
    DataSet data;
    league::LeagueRecord l = league::new_league();
    set(l.league_name, "Birdies");
    l.golfers_per_team = 6, l.pga_golfers = 4, l.lpga_golfers = 1, l.senior_golfers = 1;
    // One switch is turned off among seven left on, so a value drawn at the wrong label would
    // show.
    l.bonus_points = 0;
    l.teams_in_league = 2;
    // Two different IDs in the first slots show both the order of the slots and the padding: 3
    // becomes 00003 and 12 becomes 00012, while unused slots read 00000.
    l.owner_ids[0] = 3, l.owner_ids[1] = 12;
    add(league::kLeagueFile, l);
    Session s;
    s.run(league_screen, keys("Q"));
    ASSERT_EQ(s.seen.size(), 1u);
    // Rows and columns count from inside the window's border, so rows[0] is the blank line under
    // the top border and column 6 is where the left labels begin.
    const auto& rows = s.seen[0].rows;
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[1].substr(6, 28), "League Name  Birdies        ");
    EXPECT_EQ(rows[1].substr(44, 25), "League  ID  Num     00001");
    EXPECT_EQ(rows[2].substr(6, 15), "Golfers/Team 06");
    EXPECT_EQ(rows[2].substr(44, 25), "Standard  Draft         1");
    EXPECT_EQ(rows[3].substr(6, 26), "PGA 04  LPGA 01  SENIOR 01");
    // This takes 26 columns where the lines above take 25, because the team count has two digits
    // and starts in the column of the one-digit draft switch.
    EXPECT_EQ(rows[3].substr(44, 26), "Teams in League         02");
    EXPECT_EQ(rows[5].substr(6, 63),
              "------------------ Point Scoring Catagories -------------------");
    EXPECT_EQ(rows[7].substr(44, 25), "Bonus Points            0");
    EXPECT_EQ(rows[9].substr(6, 23), "Weekly Scoring Avg    1");
    EXPECT_EQ(rows[10].substr(6, 63), std::string(63, '-'));
    EXPECT_EQ(rows[11].substr(6, 63),
              "Owner ID Numbers  00003   00012   00000   00000   00000   00000");
    EXPECT_EQ(rows[12].substr(24, 45), "00000   00000   00000   00000   00000   00000");
}

TEST(LeagueScreen, FieldChecksKeepTheUserInTheField) {
    DataSet data;
    add(league::kLeagueFile, league::new_league());
    Session s;
    // Four entries are refused and typed again in the same field. 11 golfers is out of range and
    // becomes 6; after PGA 4, LPGA 3 makes 7 and becomes 1; SENIOR 0 makes 5, not 6, and becomes
    // 1; draft 2 becomes 0. If a refusal let the cursor move on, the later values would land in
    // the wrong fields and the stored record below would differ.
    s.run(league_screen, keys("E") + field("Birdies") + field("11") + field("6") + field("4") +
                             field("3") + field("1") + field("0") + field("1") + field("2") +
                             field("0") + keys("1") + kSave + keys("Q"));
    EXPECT_EQ(messages_seen(s.seen),
              (std::vector<std::string>{"Invalid, Select from 2 to 10 Golfers",
                                        "PGA+LPGA+SENIOR can't excede Golfers/Team",
                                        "PGA+LPGA+SENIOR must equal Golfers/Team",
                                        "Invalid, Select 0 to Disable or 1 to Enable",
                                        "Record has been Updated"}));
    // This counts pictures with a refusal on them, not refusals. One message can stand while
    // several keys are read, hence at least 4 here, while the bells below must be exactly 4.
    int refusals = 0;
    for (const auto& seen : s.seen)
        if (seen.message_attr == 13 && !seen.message.empty())
            ++refusals;
    EXPECT_GE(refusals, 4);
    EXPECT_EQ(s.seen.back().bells, 4);
    const auto leagues = all<league::LeagueRecord>(league::kKeyLeagueId);
    ASSERT_EQ(leagues.size(), 1u);
    EXPECT_STREQ(leagues[0].league_name, "Birdies");
    EXPECT_EQ(leagues[0].golfers_per_team, 6);
    EXPECT_EQ(leagues[0].pga_golfers, 4);
    EXPECT_EQ(leagues[0].lpga_golfers, 1);
    EXPECT_EQ(leagues[0].senior_golfers, 1);
    EXPECT_EQ(leagues[0].standard_draft, 0);
    EXPECT_EQ(leagues[0].top_three_finishers, 1);
}

TEST(LeagueScreen, EscRestoresTheStoredLeague) {
    DataSet data;
    add(league::kLeagueFile, league::new_league());
    Session s;
    // 8 is a valid team size, so the edit is accepted in its field and Esc is what discards it.
    s.run(league_screen, keys("E") + field("Other") + field("8") + kEsc + keys("Q"));
    // The key after Esc: the screen shows the stored league again.
    ASSERT_GE(s.seen.size(), 3u);
    // The second last picture is taken as Esc is about to be read and still shows the typed 08;
    // the last one, as Q is read, shows the result of Esc.
    const Seen& before_esc = s.seen[s.seen.size() - 2];
    const Seen& after_esc = s.seen.back();
    EXPECT_EQ(before_esc.rows[2].substr(6, 15), "Golfers/Team 08");
    EXPECT_EQ(after_esc.message, "Edit Aborted by User");
    EXPECT_EQ(after_esc.rows[1].substr(6, 28), "League Name                 ");
    EXPECT_EQ(after_esc.rows[2].substr(6, 15), "Golfers/Team 10");
    const auto leagues = all<league::LeagueRecord>(league::kKeyLeagueId);
    // The screen could show the old values and still have written the new ones, so the file itself
    // is compared too.
    EXPECT_EQ(bytes_of(leagues.at(0)), bytes_of(league::new_league()));
}

TEST(LeagueScreen, DeleteOnlyWithoutTeams) {
    DataSet data;
    league::LeagueRecord l = league::new_league();
    l.owner_ids[0] = 3;
    l.teams_in_league = 1;
    add(league::kLeagueFile, l);
    Session s;
    // The space answers the wait after the refusal. Without it Q would be taken by that wait and
    // the screen would not get its quit key.
    s.run(league_screen, keys("D") + keys(" ") + keys("Q"));
    // The refusal stands on the command line while the screen waits.
    ASSERT_EQ(s.seen.size(), 3u);
    EXPECT_EQ(s.seen[1].command, "     Can't DELETE a LEAGUE until all Teams are disassociated");
    EXPECT_EQ(s.seen[1].command_attr, 13);
    // The league must still be in the file after the refusal.
    EXPECT_EQ(all<league::LeagueRecord>(league::kKeyLeagueId).size(), 1u);

    // Without teams and commissioner the league goes, and Add comes back.
    l.owner_ids[0] = 0;
    // The count is lowered together with the owner slot to keep the record consistent.
    l.teams_in_league = 0;
    // The test opens the store itself for this change and closes it before the screen runs again.
    // The read fills stored, but what is written back is l, the copy with the owner taken out.
    ASSERT_EQ(store_open("golf.par"), 0);
    league::LeagueRecord stored;
    ASSERT_EQ(league::first_record(league::kKeyLeagueId, &stored), 0);
    ASSERT_EQ(league::rewrite_record(league::kLeagueFile, l), 0);
    ASSERT_EQ(store_close(), 0);
    s.run(league_screen, keys("DY") + keys("Q"));
    // The first run also left three pictures, so a count of three here shows that run starts a new
    // list and that the indexes below belong to the second run.
    ASSERT_EQ(s.seen.size(), 3u);
    // Just the fixed first 23 characters are compared; the rest of the message is left open.
    EXPECT_EQ(s.seen[2].message.substr(0, 23), "Data Base Empty or Err ");
    EXPECT_EQ(s.seen[2].message_attr, 13);
    EXPECT_EQ(s.seen[2].command, "     (A)dd  (Q)uit");
    EXPECT_TRUE(all<league::LeagueRecord>(league::kKeyLeagueId).empty());
    expect_sound_and_agreeing();
}

// The whole league screen: the league shown, and the Add form of the empty
// file with the new league's values.
TEST(LeagueScreen, WholeScreens) {
    {
        // The inner block ends this data set before the next one is created, so the Add form below
        // starts from an empty file.
        DataSet data;
        league::LeagueRecord l = league::new_league();
        set(l.league_name, "Birdies");
        l.golfers_per_team = 6, l.pga_golfers = 4, l.lpga_golfers = 1, l.senior_golfers = 1;
        l.bonus_points = 0;
        l.teams_in_league = 2;
        l.owner_ids[0] = 3, l.owner_ids[1] = 12;
        add(league::kLeagueFile, l);
        Session s;
        s.run(league_screen, keys("Q"));
        // The picture is the full 25 rows of 80 columns, frames included, so a shifted window
        // fails here even if its texts are right. The literal opens with a line break that is not
        // a screen row.
        expect_screen(R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║      The Original FAIRQUILL League Data Base                                 ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════< League Member >═══════════════════════════════╗
║                                                                              ║
║      League Name  Birdies                  League  ID  Num     00001         ║
║      Golfers/Team 06                       Standard  Draft         1         ║
║      PGA 04  LPGA 01  SENIOR 01            Teams in League         02        ║
║                                                                              ║
║      ------------------ Point Scoring Catagories -------------------         ║
║      Top Three Finishers   1               Major Tour Double Pts   1         ║
║      Top Ten   Finishers   1               Bonus Points            0         ║
║      Weekly Money Won      1               Penalty Points if Cut   1         ║
║      Weekly Scoring Avg    1               Penalty Pts on Trades   1         ║
║      ---------------------------------------------------------------         ║
║      Owner ID Numbers  00003   00012   00000   00000   00000   00000         ║
║                        00000   00000   00000   00000   00000   00000         ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔═════════════════════════════════< Commands >═════════════════════════════════╗
║                                                  Search Priority: ID Number  ║
║     (D)el  (E)dit  (Q)uit                                                    ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)",
                      s.seen.at(0).screen);
        // The 21 marks stand in the commands row, under "(D)el  (E)dit  (Q)uit": 5 + 2 + 6 + 2 + 6
        // columns starting at the same place. The blank lines before them hold the row position,
        // so none may be removed.
        expect_screen_attrs(R"(






















      iiiiiiiiiiiiiiiiiiiii


)",
                            kProgramAttrs, s.seen.at(0).screen);
    }
    DataSet data;
    Session s;
    // The form is on the screen as Esc is about to be read, which is picture 1. Esc and Q then
    // leave the screen without storing a league.
    s.run(league_screen, keys("A") + kEsc + keys("Q"));
    expect_screen(R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║      The Original FAIRQUILL League Data Base                                 ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════< League Member >═══════════════════════════════╗
║                                                                              ║
║      League Name                           League  ID  Num     00001         ║
║      Golfers/Team 10                       Standard  Draft         1         ║
║      PGA 10  LPGA 00  SENIOR 00            Teams in League         00        ║
║                                                                              ║
║      ------------------ Point Scoring Catagories -------------------         ║
║      Top Three Finishers   1               Major Tour Double Pts   1         ║
║      Top Ten   Finishers   1               Bonus Points            1         ║
║      Weekly Money Won      1               Penalty Points if Cut   1         ║
║      Weekly Scoring Avg    1               Penalty Pts on Trades   1         ║
║      ---------------------------------------------------------------         ║
║      Owner ID Numbers  00000   00000   00000   00000   00000   00000         ║
║                        00000   00000   00000   00000   00000   00000         ║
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

} // namespace

namespace {

// The screen's windows as the first key is read: the banner's row, the
// record window's top border and the commands window's first row, with the
// attribute of every column.
struct Windows {
    std::string banner, record_border, commands;
    // Entry c of both vectors belongs to character c of the matching string, counted from inside
    // the border.
    std::vector<int> banner_attr, commands_attr;
};

// Takes the screen function to run and returns the picture from its first key read. The key is
// queued before the call, since the screen function returns only after it has been told to quit.
Windows windows_of(void (*screen)()) {
    Windows w;
    Session s;
    ui::kit_push_keys(keys("Q"));
    ui::kit_set_key_probe([&w] {
        // The probe may run again at later reads; a filled banner marks the picture as taken, so
        // later calls leave it alone.
        if (!w.banner.empty())
            return;
        w.banner = screentest::screen_row(1, 1, 78);
        w.record_border = screentest::screen_row(3, 0, 80);
        w.commands = command_row(0);
        for (int c = 0; c < 78; ++c) {
            // screen_attr counts from the edge of the screen and needs 1 added for the border,
            // while command_attr already counts from inside its window.
            w.banner_attr.push_back(ui::screen_attr(1, 1 + c));
            w.commands_attr.push_back(command_attr(0, c));
        }
    });
    screen();
    // The probe holds a reference to w, so it is removed before this function returns.
    ui::kit_set_key_probe(nullptr);
    return w;
}

} // namespace

// Both screens share the same layout and differ in title, label and week, so one table drives
// them.
TEST(LeagueAndOwnerScreens, BannerLabelsAndSearchPriority) {
    struct Case {
        const char* what;
        void (*screen)();
        const char* title;
        const char* label;
        const char* week; // at column 61 in attribute 13, or nullptr
    };
    const Case cases[] = {
        {"league", league_screen, "The Original FAIRQUILL League Data Base", "< League Member >",
         nullptr},
        {"owners", team_owner_screen, "The Original FAIRQUILL Team Owners Data Base",
         "< Team Owner >", "Week: 07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet data;
        add(league::kLeagueFile, league::new_league());
        // The week is set to 7 for both cases, so the league's banner shows that its screen leaves
        // the week out, while the owners' banner must read "Week: 07".
        CurrentWeek = 7;
        // Priority 0 is what the owners screen must show as ID Number, so a value left by another
        // test would break the last text check.
        owner_priority = 0;
        const Windows w = windows_of(c.screen);
        // CurrentWeek is global, so it is put back to 0 as soon as the picture is taken, before
        // any expectation is checked.
        CurrentWeek = 0;
        const std::string title = c.title;
        EXPECT_EQ(w.banner.substr(6, title.size()), title);
        for (std::size_t col = 6; col < 6 + title.size(); ++col)
            EXPECT_EQ(w.banner_attr[col], 1) << col;
        if (c.week != nullptr) {
            EXPECT_EQ(w.banner.substr(61, 8), c.week);
            // Columns 61 to 68 are the eight characters of "Week: 07".
            for (std::size_t col = 61; col < 69; ++col)
                EXPECT_EQ(w.banner_attr[col], 13) << col;
        } else {
            // With no week expected, everything right of the title must be blank, wherever a stray
            // text might stand.
            EXPECT_EQ(w.banner.find_first_not_of(' ', 6 + title.size()), std::string::npos);
        }
        EXPECT_NE(w.record_border.find(c.label), std::string::npos) << w.record_border;
        EXPECT_EQ(w.commands.substr(50, 26), "Search Priority: ID Number");
        EXPECT_EQ(w.commands_attr[50], 1);
    }
}
