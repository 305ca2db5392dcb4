// A print.conf command while it runs, end to end: the screen says the job is
// being sent, and a signal that ends the program ends it at once, with the
// command and all it started, the terminal given back and the store closed.
// Also: a PDF writer killed on the way leaves nothing half-made in print/.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"
#include "tests/scratch_files.h"

namespace {

namespace fs = std::filesystem;
using e2e::Pane;

// A printer that takes its time: it and the job it starts in the background
// write their process ids, then wait.
void make_slow_printer(const fs::path& dir) {
    std::ofstream(dir / "slow") << "#!/bin/sh\n"
                                   "sleep 60 &\n"
                                   "echo $$ $! > \"$(dirname \"$0\")/printer.pids\"\n"
                                   "wait\n";
    fs::permissions(dir / "slow", fs::perms::owner_all);
    std::ofstream(dir / "print.conf") << "command = ./slow\n";
}

// Whether a process has ended (gone, or a zombie left for the system to reap).
bool ended(const std::string& pid) {
    const std::string stat = fqtest::read_file("/proc/" + pid + "/stat");
    return stat.empty() || stat.find(") Z ") != std::string::npos;
}

bool printer_ended(const fs::path& dir) {
    std::istringstream pids(fqtest::read_file(dir / "printer.pids"));
    std::string printer, started;
    pids >> printer >> started;
    return !printer.empty() && ended(printer) && ended(started);
}

class E2ePrintCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!e2e::tmux_available())
            GTEST_SKIP() << "tmux is not installed";
    }

    // Starts fairquill and chooses an item of the menu whose job goes to the
    // slow printer; returns once the screen says the job is being sent.
    void send_a_job(Pane& pane, const std::string& item_keys) {
        pane.type_line("stty -g > stty.before");
        pane.start_fairquill();
        ASSERT_TRUE(pane.wait_text("The Current Week is:")) << pane.capture();
        pane.wait_quiet();
        pane.keys(item_keys);
        ASSERT_TRUE(pane.wait_text("Sending to the printer...")) << pane.capture();
        for (int i = 0; i < 100 && !fs::exists(fs::path(pane.dir()) / "printer.pids"); ++i)
            pane.wait_quiet(std::chrono::milliseconds(50));
    }

    // Ends the program with the signal: it is gone within the time a user
    // waits, with the printer gone and the terminal restored.
    void expect_ended_at_once(Pane& pane, int sig) {
        const int pid = pane.fairquill_pid();
        ASSERT_GT(pid, 0);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(pid, sig), 0);
        // Watched by its process: a shell skips the rest of its command line
        // after a program ended by SIGINT, so no exit line comes then.
        while (!ended(std::to_string(pid)) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            pane.wait_quiet(std::chrono::milliseconds(20));
        EXPECT_TRUE(ended(std::to_string(pid))) << pane.capture();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        for (int i = 0; i < 100 && !printer_ended(pane.dir()); ++i)
            pane.wait_quiet(std::chrono::milliseconds(20));
        EXPECT_TRUE(printer_ended(pane.dir()))
            << fqtest::read_file(fs::path(pane.dir()) / "printer.pids");
        EXPECT_FALSE(pane.alternate_screen());
        pane.type_line("stty -g > stty.after; cmp -s stty.before stty.after && echo SAME\"\"TTY");
        EXPECT_TRUE(pane.wait_text("SAMETTY")) << pane.capture();
    }
};

TEST_F(E2ePrintCommand, EachEndingSignalEndsTheProgramAndThePrinterAtOnce) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(sig));
        Pane pane;
        make_slow_printer(pane.dir());
        send_a_job(pane, "u Enter t Enter"); // Test Printer
        expect_ended_at_once(pane, sig);
    }
}

// The weekly report sends its job with the data set open: the program ends
// at once all the same, and closes the data set on its way out.
TEST_F(E2ePrintCommand, TheWeeklyReportEndsAtOnceAndLeavesTheDataSetClosed) {
    Pane pane;
    const std::string tool = e2e::quote(e2e::kFairquillData);
    const std::string in_dir = "cd " + e2e::quote(pane.dir()) + " && ";
    std::string out;
    ASSERT_EQ(e2e::run(in_dir + tool + " init", &out), 0) << out;
    for (const char* kind : {"tournaments", "golfers", "league", "owners", "rosters", "results"})
        ASSERT_EQ(e2e::run(in_dir + tool + " import " + kind + " " FQ_SOURCE_DIR "/data/demo/" +
                               kind + ".csv",
                           &out),
                  0)
            << out;
    ASSERT_EQ(e2e::run(in_dir + "printf '\\004\\000\\307\\007' >curwk.dat"), 0);
    make_slow_printer(pane.dir());
    send_a_job(pane, "r Enter"); // Print Weekly Report
    expect_ended_at_once(pane, SIGTERM);
    EXPECT_EQ(e2e::run(in_dir + tool + " check", &out), 0) << out;
}

// Killed at each step of writing a job's PDF (its bytes, its link into the
// folder), the writer leaves the job alone in print/: no part of a PDF.
TEST(E2ePdfKilled, NoPartOfAPdfIsLeftBehind) {
    if (e2e::run("strace -o /dev/null true") != 0)
        GTEST_SKIP() << "strace cannot run here";
    // The calls the writer makes on the way: the PDF's bytes (its first
    // write), then the link that names it.
    for (const char* call : {"write", "linkat"}) {
        SCOPED_TRACE(call);
        const fs::path dir =
            fs::temp_directory_path() / ("fq-pdf-killed-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "print");
        std::ofstream(dir / "print/a.prn") << "Week 7\r\nresults\r\n\f";
        const int status = e2e::run("cd " + e2e::quote(dir.string()) +
                                    " && strace -f -o /dev/null -e trace=" + call +
                                    " -e inject=" + call + ":signal=KILL:when=1 " +
                                    e2e::quote(e2e::kFairquillData) + " render print/a.prn");
        EXPECT_EQ(status, 128 + SIGKILL) << "the writer was not killed at " << call;
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "print"))
            names.insert(e.path().filename().string());
        EXPECT_EQ(names, std::set<std::string>{"a.prn"});
        fs::remove_all(dir);
    }
}

} // namespace
