// The data-entry screens end to end in tmux on a small data set made with
// fairquill-data: a walk through each screen, what it saved read back with
// fairquill-data export, and the ends by signal in the middle of an edit.
#include <signal.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::Pane;

// Week 2 of 1991 ends on 14 January and takes the tournaments ending from
// 7 January on.
const char kTournaments[] =
    "tour,start_year,start_month,start_day,end_year,end_month,end_day,rounds,"
    "par1,par2,par3,par4,par5,tournament_type,name,location\n"
    "1,91,1,10,91,1,13,4,72,72,72,72,0,1,Winter Open,Palm Springs\n"
    "1,91,1,24,91,1,27,4,71,71,71,71,0,1,Desert Classic,Tucson\n"
    "2,91,1,11,91,1,13,3,72,72,72,0,0,1,Ladies Cup,Orlando\n";

// Tour 1 has Adams and Baker and tour 2 has only Cole, so stepping through the PGA golfers goes
// from number 1 to 3 and then finds no next one. The highest number is 3, which is why the golfer
// added in the roster test is expected as 4.
const char kGolfers[] =
    "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n"
    "1,1,Adams,Al,30,10,8,1,0,0,1000,5000\n"
    "2,2,Cole,Cy,28,9,9,0,1,0,2000,6000\n"
    "3,1,Baker,Bo,35,20,15,0,0,1,3000,7000\n";

// Each test gets its own pane and data set, and begins with the program already at its main menu.
// A test must quit or end the program before it reads the files back or types shell commands into
// the pane.
class E2eScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!e2e::tmux_available())
            GTEST_SKIP() << "tmux is not installed";
        std::ofstream(pane.dir() + "/tournaments.csv") << kTournaments;
        std::ofstream(pane.dir() + "/golfers.csv") << kGolfers;
        // Two little-endian 16-bit numbers: 02 00 is week 2, and C7 07 is 0x07C7, or 1991. The
        // length 4 is needed because the second byte is zero and would otherwise end the string
        // after one byte.
        std::ofstream(pane.dir() + "/curwk.dat", std::ios::binary)
            << std::string("\x02\x00\xC7\x07", 4); // week 2 of 1991
        ASSERT_EQ(data("init >/dev/null 2>&1"), 0);
        ASSERT_EQ(data("import tournaments tournaments.csv >/dev/null 2>&1"), 0);
        ASSERT_EQ(data("import golfers golfers.csv >/dev/null 2>&1"), 0);
        // The terminal settings are saved before the program can change them, for
        // expect_sound_and_restored to compare with.
        pane.type_line("stty -g > stty.before");
        pane.start_fairquill();
        ASSERT_TRUE(pane.wait_text("The Current Week is: 02")) << pane.capture();
        pane.wait_quiet();
    }

    int data(const std::string& args, std::string* out = nullptr) {
        return e2e::run("cd " + e2e::quote(pane.dir()) + " && " + e2e::quote(e2e::kFairquillData) +
                            " " + args,
                        out);
    }
    void expect(const std::string& text) { EXPECT_TRUE(pane.wait_text(text)) << pane.capture(); }
    // From the menu, with or without a submenu open.
    void quit_program() {
        pane.keys("Escape");
        pane.wait_quiet();
        pane.keys("Home q Enter");
        EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
    }
    // Call this only after the program has ended, since it types a command at the shell. The
    // output of check is searched as well as its status, so a mention of a state flag fails the
    // test even when check returns 0.
    void expect_sound_and_restored() {
        std::string out;
        EXPECT_EQ(data("check 2>&1", &out), 0) << out;
        EXPECT_EQ(out.find("state flag"), std::string::npos) << out;
        EXPECT_FALSE(pane.alternate_screen());
        // The shell joins SAME""TTY into SAMETTY when it runs the echo. The typed command still
        // shows the quotes on the screen, so the wait below can't be satisfied by the command line
        // itself.
        pane.type_line("stty -g > stty.after; cmp -s stty.before stty.after && echo SAME\"\"TTY");
        EXPECT_TRUE(pane.wait_text("SAMETTY")) << pane.capture();
    }

    Pane pane;
};

TEST_F(E2eScreens, RosterAddIsInTheGolferFile) {
    pane.keys("r r Enter");
    expect("< Roster Member >");
    expect("Search Priority: Tour/name");
    pane.keys("n");
    expect("NEXT record found and displayed");
    pane.keys("a");
    expect("<Ctrl-Enter> to ADD, <Esc> to abort");
    pane.text("2");
    pane.keys("Enter");
    pane.text("Newman");
    pane.keys("Enter");
    pane.text("Nia");
    pane.keys("Enter");
    // The age is saved straight from its field, with no Enter first, so the save has to take in
    // the field still being edited.
    pane.text("29");
    pane.keys("C-j");
    expect("Record has been ADDED");
    pane.keys("q");
    expect("The Current Week is: 02");
    quit_program();
    std::string out;
    ASSERT_EQ(data("export golfers", &out), 0);
    // The leading newline ties the match to the start of a row. The columns that weren't typed in
    // are expected as zeros.
    EXPECT_NE(out.find("\n4,2,Newman,Nia,29,0,0,0,0,0,0,0\n"), std::string::npos) << out;
    expect_sound_and_restored();
}

// A name typed (or pasted) with a letter code page 437 lacks: the closest
// letter goes in and shows as it will be stored, and that is what is saved;
// a letter the code page has stays as typed.
TEST_F(E2eScreens, RosterTakesAndShowsTheClosestLetterOfANameTyped) {
    pane.keys("r r Enter");
    expect("< Roster Member >");
    pane.keys("a");
    expect("<Ctrl-Enter> to ADD, <Esc> to abort");
    pane.text("1");
    pane.keys("Enter");
    pane.text("Højgaard");
    expect("Last      Hojgaard");
    pane.keys("Enter");
    pane.text("Nicolaï");
    expect("First     Nicolaï");
    pane.keys("C-j");
    expect("Record has been ADDED");
    expect("Last      Hojgaard");
    pane.keys("q");
    expect("The Current Week is: 02");
    quit_program();
    std::string out;
    ASSERT_EQ(data("export golfers", &out), 0);
    EXPECT_NE(out.find("\n4,1,Hojgaard,Nicolaï,"), std::string::npos) << out;
    expect_sound_and_restored();
}

TEST_F(E2eScreens, WeeklyScoresAreTheWeeksResults) {
    pane.keys("s Enter");
    pane.wait_quiet();
    pane.keys("p Enter");
    expect("< P. G. A.  Tournament Info >");
    expect("Winter Open");
    expect("Adams");
    // Adams misses the cut; Baker plays four rounds and wins money.
    pane.keys("e");
    expect("<Ctrl-Enter> to SAVE Edits,  <Esc> to abort");
    pane.text("-1");
    pane.keys("C-j");
    pane.wait_quiet();
    pane.keys("n");
    expect("Baker");
    pane.keys("e");
    pane.wait_quiet();
    // Tab moves from round to round. The tournament has four rounds, so the fourth Tab leads to
    // the money field, and the fifth round stays 0 in the exported row. The total checked below is
    // 70 + 71 + 72 + 73 = 286.
    for (const char* v : {"70", "71", "72", "73"}) {
        pane.text(v);
        pane.keys("Tab");
    }
    pane.text("125000");
    // F10 saves here where the first golfer was saved with Ctrl-Enter, so both keys are covered.
    pane.keys("F10");
    expect("Total Strokes: 286");
    pane.keys("n");
    expect("No NEXT record for this League");
    pane.keys("q");
    expect("The Current Week is: 02");
    quit_program();
    std::string out;
    ASSERT_EQ(data("export results", &out), 0);
    // Golfer, week, five rounds and then the money: the -1 typed for the missed cut is kept as the
    // first round, and the rest stay 0.
    EXPECT_NE(out.find("\n1,2,-1,0,0,0,0,0,0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n3,2,70,71,72,73,0,125000,0\n"), std::string::npos) << out;
    expect_sound_and_restored();
}

TEST_F(E2eScreens, TournamentScheduleFindsByTourAndDate) {
    pane.keys("s s Enter");
    expect("< Tournament Record >");
    expect("Winter Open");
    pane.keys("f");
    expect("Enter Search Tour (1,2,or 3)");
    pane.text("2");
    pane.keys("Enter");
    expect("Enter Search Date (mm/dd/yy)");
    // No tournament has this date, so the search must land on the first later one of tour 2, which
    // is the Ladies Cup.
    pane.text("01/01/91");
    pane.keys("Enter");
    expect("First Record >= 2 01/01/91");
    expect("Ladies Cup");
    expect("------ LADIES   P G A  TOUR ------");
    pane.keys("k d");
    expect("Search Priority: Date/tour");
    // In tour and date order the record before the Ladies Cup would be the Desert Classic, the
    // last of tour 1. Reaching the Winter Open shows that the new order is in use.
    pane.keys("p");
    expect("Winter Open"); // ends the same day, lower tour first
    pane.keys("q");
    expect("The Current Week is: 02");
    quit_program();
    expect_sound_and_restored();
}

// A signal in the middle of an edit ends the program with the store closed
// and the terminal given back, whatever the signal.
TEST_F(E2eScreens, SignalsInTheMiddleOfAnEditLeaveNoFileOpen) {
    pane.keys("r r Enter");
    expect("< Roster Member >");
    pane.keys("e");
    expect("<Ctrl-Enter> to SAVE Edits,  <Esc> to abort");
    pane.text("Changed");
    // Lets the typed text reach the screen first, so that the signal really arrives in the middle
    // of an edit.
    pane.wait_quiet();
    const int pid = pane.fairquill_pid();
    // kill with 0 or a negative number signals whole groups of processes, so the test must stop
    // here if no process was found.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    // Any status that isn't negative will do after a signal, while an ordinary quit must give 0.
    EXPECT_GE(pane.wait_exit(), 0) << pane.capture();
    expect_sound_and_restored();
    std::string out;
    ASSERT_EQ(data("export golfers", &out), 0);
    EXPECT_EQ(out.find("Changed"), std::string::npos) << out; // the edit was never saved

    for (const int sig : {SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGQUIT");
        // Clears away the SAMETTY of the check before, which could otherwise satisfy the next
        // wait. The data set is the same one, so each round also shows that the program starts
        // again on the files the last signal left.
        pane.type_line("clear");
        pane.start_fairquill();
        ASSERT_TRUE(pane.wait_text("The Current Week is: 02")) << pane.capture();
        pane.wait_quiet();
        pane.keys("s Enter");
        pane.wait_quiet();
        pane.keys("l Enter");
        expect("< LADIES  P G A  Tournament Info >");
        pane.keys("e");
        expect("<Ctrl-Enter> to SAVE Edits,  <Esc> to abort");
        pane.text("68");
        pane.wait_quiet();
        ASSERT_EQ(kill(pane.fairquill_pid(), sig), 0);
        EXPECT_GE(pane.wait_exit(), 0) << pane.capture();
        expect_sound_and_restored();
    }
}

} // namespace
