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
    EXPECT_EQ(read_text(fs::path(pane.dir()) / "qvlprint.dat"),
              "Dot Matrix, no small print\n27 80 18\n27 77 18\n27 80 15\n27 77 15\n27 69\n"
              "27 70\n27 45 1\n27 45 0\n\n\n27 52\n27 53\n");
    pane.keys("x");
    bool gone = false;
    std::string back = pane.wait_for(
        [](const std::string& s) { return s.find("Fairquill is now") == std::string::npos; },
        &gone);
    EXPECT_TRUE(gone) << back;

    pane.keys("Escape");
    pane.wait_quiet();
    pane.keys("q Enter");
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
}

} // namespace
