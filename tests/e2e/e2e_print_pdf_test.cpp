// Print jobs of the running program come out as PDFs beside them, and a
// print.conf command that fails is shown on the screen; end to end in tmux.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::Pane;

// Gives an empty list when the directory doesn't exist, so a run that printed nothing fails on the
// count in the test and doesn't throw here. The ending is compared with the dot, as in ".prn", and
// the order of the result is unspecified.
std::vector<fs::path> files_of(const fs::path& dir, const std::string& ending) {
    std::vector<fs::path> out;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ending)
                out.push_back(e.path());
    return out;
}

TEST(E2ePrintPdf, TestPrinterJobHasItsPdfAndAFailingCommandIsShown) {
    if (!e2e::tmux_available())
        GTEST_SKIP() << "tmux is not installed";
    Pane pane;
    const fs::path dir = pane.dir();
    // Written before the program starts, so the setting is there whenever the program reads it.
    // The relative command names a program that isn't in the pane's directory, which makes running
    // it fail.
    std::ofstream(dir / "print.conf") << "command = ./no-such-lp -d office\n";
    pane.start_fairquill();
    ASSERT_TRUE(pane.wait_text("The Current Week is:")) << pane.capture();
    pane.wait_quiet();

    pane.keys("u Enter t Enter");
    ASSERT_TRUE(pane.wait_text("Can't run ./no-such-lp: No such file or directory"))
        << pane.capture();
    EXPECT_NE(pane.capture().find("Press any key to continue"), std::string::npos);

    // The failed command must not cost the job its files. The assertion also guards jobs[0] below.
    const std::vector<fs::path> jobs = files_of(dir / "print", ".prn");
    ASSERT_EQ(jobs.size(), 1u);
    fs::path pdf = jobs[0];
    pdf.replace_extension(".pdf");
    ASSERT_TRUE(fs::exists(pdf));
    std::string text;
    ASSERT_EQ(e2e::run("pdftotext -layout " + e2e::quote(pdf.string()) + " -", &text), 0);
    EXPECT_NE(text.find("Fairquill Printer Options Test:"), std::string::npos) << text;
    EXPECT_NE(text.find("----- END of TEST -----"), std::string::npos) << text;

    // The key only dismisses the message; waiting until it has gone keeps the following Escape
    // from being taken as that key.
    pane.keys("x");
    bool gone = false;
    const std::string back = pane.wait_for(
        [](const std::string& s) { return s.find("no-such-lp") == std::string::npos; }, &gone);
    EXPECT_TRUE(gone) << back;
    pane.keys("Escape");
    pane.wait_quiet();
    pane.keys("q Enter");
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
}

} // namespace
