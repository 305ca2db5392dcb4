/*
 * Drives a terminal program inside tmux and reads its screen back as text. Typed keys, captures
 * and queries all end in run(), which hands a command line to the shell; tmux() adds the pane's
 * own socket name, so they reach only that pane's server. Nothing tells the tests when the program
 * has answered, so the waiting methods poll capture() until a condition holds or the picture
 * stands still. The exit code comes back as text on the screen and the pid through a file, so
 * start_fairquill() has to come before wait_exit() and fairquill_pid().
 */
#include "tests/e2e/e2e_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace e2e {

namespace {
// Goes into the socket name after the pid: the pid keeps test processes running side by side
// apart, this number the panes within one process.
std::atomic<int> pane_count{0};
}

int run(const std::string& command, std::string* output) {
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return -1;
    }
    std::string out;
    char buf[4096];
    std::size_t n;
    // pclose() closes the pipe, so the output is read to its end first; a command still writing
    // would otherwise meet SIGPIPE and end with another status.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        out.append(buf, n);
    }
    int status = pclose(p);
    if (output != nullptr) {
        *output = out;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        // Inside single quotes the shell knows no escape, so the quoting is closed, an escaped
        // quote added and the quoting opened again: it's becomes 'it'\''s'.
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

bool tmux_available() {
    return run("command -v tmux >/dev/null 2>&1") == 0;
}

Pane::Pane() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? info->name() : "pane";
    for (char& c : name) {
        // The name becomes part of a socket file name, which cannot hold a '/', as the names of
        // parameterised tests do.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    socket_ =
        "fq_e2e_" + std::to_string(getpid()) + "_" + std::to_string(pane_count++) + "_" + name;
    std::string templ = (std::filesystem::temp_directory_path() / "fq_e2e_XXXXXX").string();
    // mkdtemp() writes the final name over the X's in place, so templ holds the real path
    // afterwards.
    if (mkdtemp(templ.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = templ;
    // The pane's shell gets a fixed, small environment.
    std::string shell = "env -i PATH=/usr/bin:/bin HOME=" + quote(dir_) +
                        " TERM=screen-256color LANG=C.UTF-8 TZ=UTC PS1='$ ' sh";
    tmux("-f /dev/null new-session -d -x 80 -y 25 -c " + quote(dir_) + " " + quote(shell));
    // With the status line off the program has all 25 rows.
    tmux("set-option -g status off");
    bool ok = false;
    wait_for([](const std::string& s) { return s.find('$') != std::string::npos; }, &ok);
}

Pane::~Pane() {
    // Ends the shell and whatever still runs in it before its folder is removed.
    tmux("kill-server");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string Pane::tmux(const std::string& args) const {
    std::string out;
    run("tmux -L " + quote(socket_) + " " + args + " 2>/dev/null", &out);
    return out;
}

void Pane::type_line(const std::string& line) {
    text(line);
    keys("Enter");
}

// The names go in unquoted, so the shell splits "q Enter" into two arguments and tmux sends two
// keys.
void Pane::keys(const std::string& key_names) {
    tmux("send-keys -t 0 " + key_names);
}

void Pane::text(const std::string& literal) {
    tmux("send-keys -t 0 -l -- " + quote(literal)); // "--": a text may start with "-"
}

std::string Pane::capture() {
    return tmux("capture-pane -p -t 0");
}

// The condition is tried before the clock is looked at, so even a deadline of zero takes one
// capture.
std::string Pane::wait_for(const std::function<bool(const std::string&)>& pred, bool* ok,
                           std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::string s;
    for (;;) {
        s = capture();
        if (pred(s)) {
            *ok = true;
            return s;
        }
        if (std::chrono::steady_clock::now() >= end) {
            *ok = false;
            return s;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool Pane::wait_text(const std::string& text, std::chrono::milliseconds deadline) {
    bool ok = false;
    wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; }, &ok,
             deadline);
    return ok;
}

std::string Pane::press(const std::string& key_names, std::chrono::milliseconds quiet) {
    const auto state = [this] {
        return capture() + tmux("display-message -p -t 0 '#{cursor_x},#{cursor_y}'");
    };
    // Taken before the keys are sent: a quick answer would otherwise already be in it, and the
    // loop would run its full two seconds.
    const std::string before = state();
    keys(key_names);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end && state() == before)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return wait_quiet(quiet);
}

// Each change starts the quiet period anew, and ten seconds bound a screen that never settles. A
// program that has not begun to answer looks quiet too, which is why press() first waits for a
// change.
std::string Pane::wait_quiet(std::chrono::milliseconds quiet) {
    std::string last = capture();
    auto since = std::chrono::steady_clock::now();
    const auto end = since + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::string now = capture();
        if (now != last) {
            last = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= quiet) {
            break;
        }
    }
    return last;
}

bool Pane::alternate_screen() {
    return tmux("display-message -p -t 0 '#{alternate_on}'").rfind("1", 0) == 0;
}

// The inner sh writes its own pid and then becomes the program through exec, so a signal sent to
// the pid in fq.pid reaches fairquill and not a shell around it.
void Pane::start_fairquill() {
    // The quotes keep the typed command line itself from showing "EXIT=".
    type_line("sh -c 'echo $$ > fq.pid; exec " + kFairquill + "'; echo \"EXIT\"=$?");
}

int Pane::fairquill_pid() const {
    std::ifstream in(dir_ + "/fq.pid");
    // Stays 0 when there is no pid to read. Callers check for that, since kill() with pid 0
    // signals the caller's whole process group.
    int pid = 0;
    in >> pid;
    return pid;
}

int Pane::wait_exit(std::chrono::milliseconds deadline) {
    static const std::regex exit_line("EXIT=([0-9]+)");
    std::smatch m;
    bool ok = false;
    std::string s = wait_for(
        [&](const std::string& c) { return std::regex_search(c, m, exit_line); }, &ok, deadline);
    // The match found while polling points into a string that wait_for() held, so the search is
    // repeated on s, which lives as long as m is read. The shell reports a death by signal as 128
    // plus its number, so an uncaught SIGTERM would give 143.
    if (!ok || !std::regex_search(s, m, exit_line)) {
        return -1;
    }
    return std::stoi(m[1].str());
}

std::string row_of(const std::string& capture, int row) {
    std::istringstream in(capture);
    std::string line;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i == row) {
            return line;
        }
    }
    return {};
}

} // namespace e2e
