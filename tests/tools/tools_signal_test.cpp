// fairquill-data told to end while a print.conf command runs: it ends at
// once, and the command with everything it started goes with it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/tools/tool_run.h"

namespace {

using namespace tooltest;

// A process counts as ended once its stat text is empty or its state, the field after the
// parenthesised command name, is Z: killed, but not yet reaped by its parent.
bool ended(const std::string& pid) {
    const std::string stat = read_text("/proc/" + pid + "/stat");
    return stat.empty() || stat.find(") Z ") != std::string::npos;
}

TEST(ToolsSignal, ASignalDuringAPrintCommandEndsTheCommandToo) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir d;
        const fs::path league = d.path() / "league";
        ASSERT_EQ(run_in(d.path(), "bash '" + kDemo + "/setup.sh' '" FQ_BINARY_DIR "' '" +
                                       league.string() + "'")
                      .rc,
                  0);
        // A printer that takes its time, and the job it starts in the background.
        write_text(league / "slow", "#!/bin/sh\nsleep 60 &\necho $$ $! > \"$(dirname \"$0\")/printer.pids\"\nwait\n");
        fs::permissions(league / "slow", fs::perms::owner_all);
        write_text(league / "print.conf", "command = ./slow\n");

        // Forking here makes pid the tool itself once execl succeeds, so the signal goes straight
        // to it and waitpid sees how it died.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(league.c_str()) != 0)
                _exit(127);
            // Reached only if execl fails; _exit keeps the child from running on into the parent's
            // test code.
            execl(kTool.c_str(), kTool.c_str(), "report", "results", nullptr);
            _exit(127);
        }
        // Waits up to 5 s (200 × 25 ms) for the script to write its pids, so the signal arrives
        // while the command is running.
        for (int i = 0; i < 200 && read_text(league / "printer.pids").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::istringstream pids(read_text(league / "printer.pids"));
        std::string printer, started;
        pids >> printer >> started;
        ASSERT_FALSE(started.empty()) << "the printer command never ran";

        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(pid, sig), 0);
        int status = 0;
        waitpid(pid, &status, 0);
        const auto took = std::chrono::steady_clock::now() - start;
        // Far below the sleep's 60 s, so a tool that waited for its command to finish would fail
        // here.
        EXPECT_LT(took, std::chrono::seconds(3));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        // The printer and its sleep are not children of this test, so waitpid cannot cover them;
        // they are polled for up to 2 s.
        for (int i = 0; i < 100 && !(ended(printer) && ended(started)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(ended(printer) && ended(started));
        ::kill(std::stoi(started), SIGKILL); // whatever the outcome, nothing is left running
    }
}

} // namespace
