// Print jobs of the running program come out as PDFs beside them, drawn by
// the renderer beside the program while the secretary goes on, and a
// print.conf command that fails is shown on the screen; end to end in tmux.
#include <chrono>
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


// The program copied into a folder of its own, with a renderer of the test's
// (a shell script) beside it, where the program looks for its renderer.
std::string program_with_renderer(const fs::path& dir, const std::string& renderer_body) {
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    fs::copy_file(e2e::kFairquill, bin / "fairquill");
    std::ofstream(bin / "fairquill-pdf") << "#!/bin/sh\n" << renderer_body << "\n";
    fs::permissions(bin / "fairquill-pdf", fs::perms::owner_all);
    return (bin / "fairquill").string();
}

void start(Pane& pane, const std::string& program) {
    pane.type_line("sh -c 'echo $$ > fq.pid; exec " + program + "'; echo \"EXIT\"=$?");
}

// The test page's outcome comes while its PDF is still being drawn; the
// drawing fails, and the next key tells it, over the menu.
TEST(E2ePrintPdf, APdfThatFailsIsToldAtTheNextKey) {
    if (!e2e::tmux_available())
        GTEST_SKIP() << "tmux is not installed";
    Pane pane;
    const fs::path dir = pane.dir();
    start(pane, program_with_renderer(dir, "sleep 1\necho 'cannot draw: out of paper' >&2\n"
                                           "exit 1"));
    ASSERT_TRUE(pane.wait_text("The Current Week is:")) << pane.capture();
    pane.wait_quiet();

    pane.keys("u Enter t Enter");
    ASSERT_TRUE(pane.wait_text("(and .pdf)", std::chrono::milliseconds(900))) << pane.capture();
    const std::vector<fs::path> jobs = files_of(dir / "print", ".prn");
    ASSERT_EQ(jobs.size(), 1u);
    const std::string job = "print/" + jobs[0].filename().string();
    EXPECT_NE(pane.capture().find("Printed: " + job + " (and .pdf)"), std::string::npos);
    EXPECT_EQ(pane.capture().find("No PDF"), std::string::npos) << pane.capture();

    pane.wait_quiet(std::chrono::milliseconds(1500)); // the drawing ends meanwhile
    pane.keys("Escape");
    // Broken at a blank over two lines of the notice.
    ASSERT_TRUE(pane.wait_text("No PDF of " + job + " (the job is kept): cannot draw:"))
        << pane.capture();
    EXPECT_NE(pane.capture().find("║ out of paper  "), std::string::npos) << pane.capture();
    EXPECT_NE(pane.capture().find("Press any key to continue"), std::string::npos);
    pane.keys("x");
    bool gone = false;
    const std::string back = pane.wait_for(
        [](const std::string& s) { return s.find("No PDF") == std::string::npos; }, &gone);
    EXPECT_TRUE(gone) << back;
    pane.wait_quiet();
    pane.keys("q Enter");
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
    EXPECT_FALSE(fs::exists(fs::path(dir) / (job.substr(0, job.size() - 4) + ".pdf")));
}

// Quit while a PDF is being drawn: the program waits a moment for it, so the
// job has its PDF once the program has ended; a drawing that fails then is
// told on the terminal after the screen is gone.
TEST(E2ePrintPdf, QuitWhileAPdfIsDrawnLeavesItWholeOrSaysWhy) {
    if (!e2e::tmux_available())
        GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char* name;
        std::string renderer;
        bool drawn;
    };
    const Case cases[] = {
        {"drawn", "sleep 0.5\nexec '" FQ_BINARY_DIR "/shell/fairquill-pdf' \"$@\"", true},
        {"not drawn", "sleep 0.5\necho 'cannot draw: out of paper' >&2\nexit 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pane pane;
        const fs::path dir = pane.dir();
        start(pane, program_with_renderer(dir, c.renderer));
        ASSERT_TRUE(pane.wait_text("The Current Week is:")) << pane.capture();
        pane.wait_quiet();
        pane.keys("u Enter t Enter");
        ASSERT_TRUE(pane.wait_text("(and .pdf)")) << pane.capture();
        pane.keys("Escape q Enter");
        EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
        const std::vector<fs::path> jobs = files_of(dir / "print", ".prn");
        ASSERT_EQ(jobs.size(), 1u);
        fs::path pdf = jobs[0];
        pdf.replace_extension(".pdf");
        EXPECT_EQ(fs::exists(pdf), c.drawn);
        // The shell's lines as one: the terminal breaks the message at 80.
        std::string terminal = pane.capture();
        std::erase(terminal, '\n');
        const std::string told = "fairquill: No PDF of print/" + jobs[0].filename().string() +
                                 " (the job is kept): cannot draw: out of paper";
        EXPECT_EQ(terminal.find(told) != std::string::npos, !c.drawn) << pane.capture();
    }
}

} // namespace
