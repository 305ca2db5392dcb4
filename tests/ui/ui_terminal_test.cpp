// The real terminal backend, driven through tmux: the screen as drawn, keys,
// the size request, and the terminal given back on every way out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the demo inside a private tmux server and judges it from outside, by its screen and by the
// files it leaves. start() launches a shell script that records the terminal modes before and
// after, the exit status and standard error in a scratch directory. The demo is a separate
// process, so a test sends keys, waits for their effect on the screen or on disk, and only then
// goes on. The fixture's set-up and tear-down create and remove the server name and directory they
// all use.
std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class TerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp here, leaving tmux_ empty, which tells TearDown there is
        // nothing to clean up.
        if (std::system("tmux -V > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "tmux is not installed";
        // Process id and test name together keep parallel runs and the tests of one run out of
        // each other's files.
        dir_ = fs::temp_directory_path() /
               ("fq-ui-term-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The -L socket name gives these tests their own server, so kill-server can't end the
        // user's sessions.
        tmux_ = "tmux -L fq-ui-" + std::to_string(::getpid()) + " ";
    }
    void TearDown() override {
        if (tmux_.empty())
            return;
        run(tmux_ + "kill-server 2>/dev/null");
        fs::remove_all(dir_);
    }
    void start(int cols = 80, int rows = 25) {
        const std::string demo = std::string(FQ_BINARY_DIR) + "/tests/ui/ui_terminal_demo";
        const std::string d = dir_.string();
        // The script passes through an outer shell in double quotes, so the escaped $? is left for
        // the inner shell to expand after the demo ends. after.txt appears by a rename, last of
        // all, so once it exists it is complete and exit.txt is written too. The final sleep keeps
        // the pane open meanwhile.
        const std::string script =
            "cd '" + d + "'; stty -g > before.txt; TERM=xterm-256color '" + demo +
            "' 2> err.txt; echo \\$? > exit.txt; stty -g > after.tmp; mv after.tmp after.txt; sleep 60";
        run(tmux_ + "new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
            " \"" + script + "\"");
    }
    std::string screen() { return run(tmux_ + "capture-pane -p"); }
    void keys(const std::string& k) { run(tmux_ + "send-keys " + k); }
    // Polls up to 100 times with 50 ms between, so it gives up after about 5 seconds plus the time
    // the checks themselves take.
    bool wait_for(const std::function<bool()>& ok) {
        for (int i = 0; i < 100; ++i) {
            if (ok())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool wait_screen(const std::string& text) {
        return wait_for([&] { return screen().find(text) != std::string::npos; });
    }
    bool wait_exit() {
        return wait_for([&] { return fs::exists(dir_ / "after.txt"); });
    }
    std::string exit_code() {
        std::string s = slurp(dir_ / "exit.txt");
        while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
            s.pop_back();
        return s;
    }
    // The check for empty matters: two missing files would both read as "" and compare equal.
    bool terminal_modes_restored() {
        return slurp(dir_ / "before.txt") == slurp(dir_ / "after.txt") &&
               !slurp(dir_ / "before.txt").empty();
    }

    fs::path dir_;
    std::string tmux_;
};

} // namespace

TEST_F(TerminalTest, DrawsKeysAndQuitRestores) {
    start();
    ASSERT_TRUE(wait_screen("Terminal demo")) << screen();
    const std::string s = screen();
    EXPECT_NE(s.find("╔══════"), std::string::npos) << s;
    EXPECT_NE(s.find("│ Keys   │"), std::string::npos) << s;
    EXPECT_TRUE(slurp(dir_ / "err.txt").empty()); // standard error is held

    // Ctrl-Enter however the terminal sends it, and the other keys.
    keys("K Enter");
    ASSERT_TRUE(wait_screen("Press keys"));
    // With -H tmux sends raw bytes: these are ESC [ 1 3 ; 5 u, which the decoder turns into
    // Ctrl-Enter, 0x000A.
    keys("-H 1b 5b 31 33 3b 35 75");
    ASSERT_TRUE(wait_screen("key: 0x000A"));
    keys("BTab");
    ASSERT_TRUE(wait_screen("key: 0x0F00"));
    keys("-H 7f");
    ASSERT_TRUE(wait_screen("key: 0x0008"));
    keys("Escape");
    // The key window must be gone before the next keys are sent, or it would echo them instead of
    // the menu taking them.
    ASSERT_TRUE(wait_for([&] { return screen().find("Press keys") == std::string::npos; }));

    // A form: typed text and money, saved with Ctrl-J.
    keys("F Enter");
    ASSERT_TRUE(wait_screen("Money"));
    keys("Jones Tab 1234567 C-j");
    ASSERT_TRUE(wait_screen("form: 0 name=[Jones] money=1234567")) << screen();

    keys("Q Enter");
    ASSERT_TRUE(wait_exit());
    EXPECT_EQ(exit_code(), "0");
    EXPECT_TRUE(terminal_modes_restored());
    EXPECT_EQ(slurp(dir_ / "exit-hook.txt"), "closed\n");
    EXPECT_EQ(slurp(dir_ / "err.txt"), "held until the end\n");
}

TEST_F(TerminalTest, SigtermEndsInOrder) {
    start();
    ASSERT_TRUE(wait_screen("Terminal demo"));
    // The shell reads the process id from the demo's own file, so the signal reaches the demo and
    // not the script around it.
    run("kill -TERM $(cat '" + (dir_ / "demo.pid").string() + "')");
    ASSERT_TRUE(wait_exit());
    // The shell reports death by a signal as 128 plus its number: 128 + 15 = 143.
    EXPECT_EQ(exit_code(), "143"); // died of SIGTERM, after the orderly exit
    EXPECT_TRUE(terminal_modes_restored());
    EXPECT_EQ(slurp(dir_ / "exit-hook.txt"), "closed\n");
    EXPECT_EQ(slurp(dir_ / "err.txt"), "held until the end\n");
}

TEST_F(TerminalTest, ClosedTerminalRunsTheExitHook) {
    start();
    ASSERT_TRUE(wait_screen("Terminal demo"));
    run(tmux_ + "kill-server"); // the terminal goes away: SIGHUP
    // Waits for the hook's file rather than after.txt, because the script loses its terminal along
    // with the demo.
    EXPECT_TRUE(wait_for([&] { return fs::exists(dir_ / "exit-hook.txt"); }));
}

TEST_F(TerminalTest, CrashRestoresTheTerminal) {
    start();
    ASSERT_TRUE(wait_screen("Terminal demo"));
    keys("C Enter");
    ASSERT_TRUE(wait_exit());
    // 128 + 6, the number of SIGABRT.
    EXPECT_EQ(exit_code(), "134"); // SIGABRT, raised again after the restore
    EXPECT_TRUE(terminal_modes_restored());
    // After a crash the data may be damaged: the exit hook (which would close
    // the store as clean) is not run.
    EXPECT_FALSE(fs::exists(dir_ / "exit-hook.txt"));
}

TEST_F(TerminalTest, SmallTerminalAsksToBeEnlarged) {
    start(70, 20);
    ASSERT_TRUE(wait_screen("Please enlarge the terminal to 80x25 (now 70x20)")) << screen();
    EXPECT_EQ(screen().find("Terminal demo"), std::string::npos);
    run(tmux_ + "resize-window -x 100 -y 30");
    ASSERT_TRUE(wait_screen("Terminal demo")) << screen();
    EXPECT_EQ(screen().find("enlarge"), std::string::npos);
    // rfind with position 0 can only match at the very start, so 0 means the corner is the first
    // character of the capture.
    EXPECT_EQ(screen().rfind("╔", 0), 0u); // the 80x25 screen sits at the top left
    keys("Q Enter");
    ASSERT_TRUE(wait_exit());
    EXPECT_EQ(exit_code(), "0");
}

TEST_F(TerminalTest, SuspendGivesPlainOutput) {
    start();
    ASSERT_TRUE(wait_screen("Terminal demo"));
    keys("S Enter");
    ASSERT_TRUE(wait_screen("Press a key"));
    EXPECT_NE(screen().find("plain line one"), std::string::npos);
    // Answers the key_read in the suspended listing, after which the demo resumes the screen.
    keys("x");
    ASSERT_TRUE(wait_screen("Terminal demo"));
    EXPECT_EQ(screen().find("plain line"), std::string::npos); // the full screen is back
    keys("Q Enter");
    ASSERT_TRUE(wait_exit());
}
