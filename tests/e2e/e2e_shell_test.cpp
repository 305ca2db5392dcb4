// The fairquill program end to end in tmux: the start-up screen, the menu,
// Rebuild Directions, and every way out restoring the terminal.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::Pane;

// start() has to run before expect_restored(), because it writes the stty.before that the later
// check compares with. Each test makes its own Pane, so no settings file or week file carries over
// from one test to the next.
class E2eShell : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!e2e::tmux_available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }

    // Saves the pane's terminal settings, starts fairquill and waits for the
    // full first screen.
    void start(Pane& pane) {
        pane.type_line("stty -g > stty.before");
        pane.start_fairquill();
        ASSERT_TRUE(pane.wait_text("The Current Week is:")) << pane.capture();
        // The week line can appear while the rest is still being drawn, so the text is kept only
        // once the pane has stopped changing.
        screen = pane.wait_quiet();
    }

    // After the program has ended: the shell is back on the normal screen
    // with the terminal settings it had before.
    void expect_restored(Pane& pane) {
        EXPECT_FALSE(pane.alternate_screen());
        // The empty quotes split the word in the typed command. The shell joins the halves when it
        // runs echo, so SAMETTY can appear on the pane only as output, after cmp found both files
        // equal, and not as the echo of the typing.
        pane.type_line("stty -g > stty.after; cmp -s stty.before stty.after && echo SAME\"\"TTY");
        EXPECT_TRUE(pane.wait_text("SAMETTY")) << pane.capture();
        EXPECT_EQ(pane.capture().find("FAIRQUILL System"), std::string::npos) << pane.capture();
    }

    std::string screen;
};

TEST_F(E2eShell, WithoutWeekFileShowsYear0AndWeek00ThenQuitEndsWithCode0) {
    Pane pane;
    start(pane);
    // The space after the 0 makes the match end there, so a longer year cannot pass.
    EXPECT_NE(e2e::row_of(screen, 1).find("The Original FAIRQUILL System for 0 "),
              std::string::npos)
        << screen;
    EXPECT_NE(e2e::row_of(screen, 23).find("The Current Week is: 00"), std::string::npos) << screen;
    EXPECT_TRUE(pane.alternate_screen());

    // Esc at the top level only brings the menu back.
    pane.keys("Escape");
    // Waiting between the two keys lets each Esc arrive alone, not as the start of one escape
    // sequence.
    pane.wait_quiet();
    pane.keys("Escape");
    std::string after_esc = pane.wait_quiet();
    EXPECT_NE(after_esc.find("Set Current Week"), std::string::npos) << after_esc;
    // The shell prints EXIT= when the program ends, so its absence shows that Esc did not quit.
    EXPECT_EQ(after_esc.find("EXIT="), std::string::npos);

    pane.keys("q Enter");
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
    expect_restored(pane);
}

TEST_F(E2eShell, WeekFileOfWeek7Of1991ShowsThem) {
    Pane pane;
    // The octal bytes are two 16-bit numbers, low byte first: 7 and 0 give week 7, 0307 (199) and
    // 7 give 199 + 7 * 256 = 1991. The file must exist before start().
    pane.type_line("printf '\\007\\000\\307\\007' > curwk.dat");
    start(pane);
    EXPECT_NE(e2e::row_of(screen, 1).find("The Original FAIRQUILL System for 1991"),
              std::string::npos)
        << screen;
    EXPECT_NE(e2e::row_of(screen, 23).find("The Current Week is: 07"), std::string::npos) << screen;
    pane.keys("q Enter");
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
}

TEST_F(E2eShell, RebuildDirectionsShowsItsLinesAndReturnsOnAKey) {
    Pane pane;
    start(pane);
    pane.keys("u Enter r Enter");
    ASSERT_TRUE(pane.wait_text("Rebuild Directions >")) << pane.capture();
    std::string shown = pane.wait_quiet();
    EXPECT_NE(shown.find("If you encounter 'ISAM' errors while running FAIRQUILL then"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Exit this program and from a terminal prompt type:   qvlmend"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("in the league's data folder (the folder of golf.par)."), std::string::npos)
        << shown;

    pane.keys("x");
    bool gone = false;
    // The wait is for the text to go away, so the predicate holds on the first capture without it.
    std::string back = pane.wait_for(
        [](const std::string& s) { return s.find("If you encounter") == std::string::npos; },
        &gone);
    EXPECT_TRUE(gone) << back;
    EXPECT_NE(back.find("The Current Week is: 00"), std::string::npos) << back;

    // The menu still runs: close the submenu, then Quit.
    pane.keys("Escape");
    // Without this pause the Esc and the q could be read together as one Alt key.
    pane.wait_quiet();
    pane.keys("q Enter");
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
    expect_restored(pane);
}

TEST_F(E2eShell, SigtermEndsTheProgramWithTheTerminalRestored) {
    Pane pane;
    start(pane);
    int pid = pane.fairquill_pid();
    // kill() with 0 or a negative number would signal a whole group of processes, so the pid is
    // checked first.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // Any exit code will do here; only -1, the timeout, fails.
    EXPECT_GE(pane.wait_exit(), 0) << pane.capture();
    expect_restored(pane);
}

TEST_F(E2eShell, SighupEndsTheProgramWithTheTerminalRestored) {
    Pane pane;
    start(pane);
    int pid = pane.fairquill_pid();
    ASSERT_GT(pid, 0);
    // The signal goes to the program alone. The pane's shell lives on to print EXIT= and to run
    // the terminal comparison.
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    EXPECT_GE(pane.wait_exit(), 0) << pane.capture();
    expect_restored(pane);
}

} // namespace
