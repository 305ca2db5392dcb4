// Choosing a printer and printing the test page, end to end in tmux on the
// demo league's printer list.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::Pane;

// Binary mode keeps carriage returns, form feeds and escape codes as they are in the file, since
// the tests compare them byte for byte. A file that can't be opened reads as an empty string.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class E2ePrinter : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!e2e::tmux_available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }
    void start(Pane& pane) {
        pane.start_fairquill();
        ASSERT_TRUE(pane.wait_text("The Current Week is:")) << pane.capture();
        pane.wait_quiet();
    }
};

TEST_F(E2ePrinter, SelectPrinterWritesTheChoice) {
    Pane pane;
    // The list has to be in place before the program is started, because the Select Printer screen
    // is checked against its entries.
    fs::copy_file(FQ_SOURCE_DIR "/data/demo/prlist.dat", fs::path(pane.dir()) / "prlist.dat");
    start(pane);

    pane.keys("u Enter s Enter");
    ASSERT_TRUE(pane.wait_text("<Select Printer>")) << pane.capture();
    std::string list = pane.wait_quiet();
    EXPECT_NE(e2e::row_of(list, 5).find("Dot Matrix (built-in)"), std::string::npos) << list;
    EXPECT_NE(e2e::row_of(list, 7).find("Plain Text (no codes)"), std::string::npos) << list;

    pane.keys("Down Enter");
    ASSERT_TRUE(pane.wait_text("Are you sure you wish to make: Dot Matrix, no small print"))
        << pane.capture();
    EXPECT_NE(pane.capture().find("The new printer type (Y/N) ?"), std::string::npos);
    pane.keys("y");
    ASSERT_TRUE(pane.wait_text("Fairquill is now setup for: Dot Matrix, no small print"))
        << pane.capture();
    // The chosen name comes first, then one code a line as decimal bytes, with an empty line where
    // the printer has no code. For example 27 80 18 is the "\x1bP\x12" and 27 69 the "\x1b" "E"
    // looked for in the test page below.
    EXPECT_EQ(read_text(fs::path(pane.dir()) / "qvlprint.dat"),
              "Dot Matrix, no small print\n27 80 18\n27 77 18\n27 80 15\n27 77 15\n27 69\n"
              "27 70\n27 45 1\n27 45 0\n\n\n27 52\n27 53\n");
    // Any key closes the message. The wait makes sure it has gone before "t" is sent, or that key
    // could be used up here.
    pane.keys("x");
    bool gone = false;
    std::string back = pane.wait_for(
        [](const std::string& s) { return s.find("Fairquill is now") == std::string::npos; },
        &gone);
    EXPECT_TRUE(gone) << back;

    // The test page goes out with the codes just chosen: bold, but no small
    // print.
    pane.keys("t Enter");
    // Polls for the job for up to 100 rounds, with wait_quiet as the pause between them. The error
    // code lets the loop run over nothing while the print directory doesn't exist yet, and a file
    // that is still empty doesn't count as printed.
    bool printed = false;
    std::string job;
    for (int i = 0; i < 100 && !printed; ++i) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(pane.dir()) / "print", ec)) {
            if (e.path().extension() == ".prn") {
                job = read_text(e.path());
                printed = !job.empty();
            }
        }
        if (!printed) {
            pane.wait_quiet(std::chrono::milliseconds(100));
        }
    }
    ASSERT_TRUE(printed) << pane.capture();
    // rfind with position 0 can match only at the start, so this checks that the job begins with
    // this text.
    EXPECT_EQ(
        job.rfind("\r\n\r\nFairquill Printer Options Test:\r\n\x1bP\x12\r\n|<--- 2  inches --->|",
                  0),
        0u);
    // The literals are split because a hex escape takes in every hex digit that follows: E and F
    // are hex digits, so "\x1bE" would be read as one escape. P and M aren't, so the codes with
    // them need no split.
    EXPECT_NE(job.find("\x1b"
                       "E\r\nThis line is 10 CPI and BOLD PRINT\x1b"
                       "F"),
              std::string::npos);
    EXPECT_NE(job.find("\x1bM\x0f\r\nTHIS LINE IS 20 CPI SUBSCRIPT\x1bP\x12"), std::string::npos);
    // The expected ending is 30 characters long: 4 for the line ends, 23 for the text, 2 for the
    // last line end and 1 for the form feed.
    EXPECT_EQ(job.substr(job.size() - 30), "\r\n\r\n----- END of TEST -----\r\n\f");

    pane.keys("Escape");
    pane.wait_quiet();
    pane.keys("q Enter");
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
}

// The PGA roster of the demo league on the console: 120 golfers, 20 a page.
TEST_F(E2ePrinter, ConsoleRosterListingPageByPage) {
    Pane pane;
    // The script fills a demo directory below the pane's own, so the pane's shell has to change
    // into it before the program is started.
    ASSERT_EQ(e2e::run("bash " FQ_SOURCE_DIR "/data/demo/setup.sh " FQ_BINARY_DIR " " +
                       e2e::quote(pane.dir() + "/demo") + " >/dev/null"),
              0);
    pane.type_line("cd demo");
    start(pane);

    pane.keys("m Enter r Enter Enter"); // Misc Reports, Display Roster, PGA
    ASSERT_TRUE(pane.wait_text(" Console ")) << pane.capture();
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_text("Press any key to continue or \"Q\" to Quit")) << pane.capture();
    std::string page = pane.wait_quiet();
    // The listing is written to the normal screen while the menus use the alternate one, so this
    // flag tells the two apart; it must be true again after Q.
    EXPECT_FALSE(pane.alternate_screen());
    EXPECT_EQ(e2e::row_of(page, 0), std::string(79, '-')) << page;
    EXPECT_EQ(e2e::row_of(page, 1).substr(0, 27), "Tour Name                ID") << page;
    // Rows 3 to 22 hold the 20 golfers of a page. They run by name and not by number: 25 comes
    // first and 62 last.
    EXPECT_EQ(e2e::row_of(page, 3).substr(0, 31), "PGA  Ashby, Orrin            25") << page;
    EXPECT_EQ(e2e::row_of(page, 22).substr(0, 31), "PGA  Corholt, Irving         62") << page;
    EXPECT_EQ(e2e::row_of(page, 24).rfind("Press any key to continue", 0), 0u) << page;

    pane.keys("Space");
    bool next = false;
    // Waits for a name that belongs at the top of page two, because text common to both pages
    // could still be that of the first.
    page = pane.wait_for(
        [](const std::string& s) { return e2e::row_of(s, 3).find("Cormore") != std::string::npos; },
        &next);
    ASSERT_TRUE(next) << page;
    EXPECT_EQ(e2e::row_of(page, 22).substr(0, 31), "PGA  Fenworth, Emmett        31") << page;

    // Q stops at the page end, and the menu is drawn again.
    pane.keys("q");
    ASSERT_TRUE(pane.wait_text("The Current Week is: 04")) << pane.capture();
    EXPECT_TRUE(pane.alternate_screen());
    EXPECT_NE(pane.wait_quiet().find("PGA    Roster"), std::string::npos);

    pane.keys("Escape Escape Escape");
    pane.wait_quiet();
    pane.keys("q Enter");
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
}

} // namespace
