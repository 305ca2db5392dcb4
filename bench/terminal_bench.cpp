// The program on a real terminal: how long from start to the first full
// screen, set against a bare ncursesw program that draws the same screen the
// way the window kit does (bench/bare_screen.cpp); how many bytes one
// keystroke that moves the menu highlight costs; and the weekly report as
// the secretary sees it, from the key that starts it to the menu back with
// the report's outcome on the status line, with its PDF and without.
//
// Each program runs under a pseudo-terminal of 80x25 opened here, with
// TERM=xterm-256color, in a scratch folder. A screen is complete when the
// text it waits for has arrived and the output has been quiet for a while;
// the time taken is that of the last byte before the quiet spell.
//
// The weekly report runs on the demo league (week 4 of 1991), made with
// fairquill-data in a folder that each run gets a fresh copy of. Without
// the PDF, the program runs from a copy of it beside a renderer that draws
// nothing (/bin/true), so that the same program does all but the drawing.
//
// Usage: terminal_bench [runs [FAIRQUILL [FAIRQUILL_WITHOUT_PDF]]]
//   runs of each measure (default 15); the program (default the build's);
//   the program to run without the PDF (default: the copy beside /bin/true).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kProgram = FQ_BINARY_DIR "/shell/fairquill";
const char* const kBareScreen = FQ_BINARY_DIR "/bench/bare_screen";
const char* const kDataTool = FQ_BINARY_DIR "/tools/fairquill-data";
constexpr const char kFirstScreen[] = "The Current Week is:";
constexpr int kQuietMs = 150;
constexpr int kDeadlineMs = 10000;

// xterm in keypad-transmit mode, as curses puts it.
constexpr const char kDown[] = "\x1bOB";
constexpr const char kUp[] = "\x1bOA";

struct Child {
    pid_t pid = -1;
    int fd = -1;
};

Child start(const std::string& program, const std::string& dir) {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    Child c;
    c.pid = forkpty(&c.fd, nullptr, nullptr, &ws);
    if (c.pid < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (c.pid == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("TZ", "UTC", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

// Reads until the output holds `until` (when given) and then stays quiet for
// kQuietMs. Returns the bytes read; *last gets the time of the last byte.
std::string read_screen(int fd, const char* until, Clock::time_point* last) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
    *last = Clock::now();
    for (;;) {
        bool seen = until == nullptr || out.find(until) != std::string::npos;
        struct pollfd p {
            fd, POLLIN, 0
        };
        int wait = seen ? kQuietMs : 50;
        int r = poll(&p, 1, wait);
        if (r > 0) {
            char buf[8192];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) {
                return out; // the program ended
            }
            out.append(buf, static_cast<std::size_t>(n));
            *last = Clock::now();
        } else if (r == 0 && seen) {
            return out;
        }
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "terminal_bench: no complete screen within %d ms\n", kDeadlineMs);
            return out;
        }
    }
}

void send(int fd, const char* s) {
    if (write(fd, s, std::strlen(s)) < 0) {
        std::perror("write");
    }
}

int finish(Child& c) {
    send(c.fd, "q\r");
    Clock::time_point last;
    read_screen(c.fd, nullptr, &last);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
            close(c.fd);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(10000);
    }
    kill(c.pid, SIGTERM);
    waitpid(c.pid, &status, 0);
    close(c.fd);
    return -1;
}

template <typename T> T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Starts the program in dir and waits for its first full screen; returns
// the time to it, or a negative time when it never came (the program is
// stopped then).
double first_screen(const std::string& program, const std::string& dir, Child* c,
                    std::size_t* bytes = nullptr) {
    const auto t0 = Clock::now();
    *c = start(program, dir);
    Clock::time_point last;
    const std::string first = read_screen(c->fd, kFirstScreen, &last);
    if (first.find(kFirstScreen) == std::string::npos) {
        std::fprintf(stderr, "terminal_bench: %s: the first screen never completed\n",
                     program.c_str());
        kill(c->pid, SIGTERM);
        waitpid(c->pid, nullptr, 0);
        close(c->fd);
        return -1;
    }
    if (bytes != nullptr)
        *bytes = first.size();
    return ms_between(t0, last);
}

bool run_quietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The demo league at week 4 of 1991, as the tests make it.
bool make_demo_league(const fs::path& dir) {
    fs::create_directories(dir);
    const std::string in_dir = "cd '" + dir.string() + "' && '" + kDataTool + "' ";
    if (!run_quietly(in_dir + "init"))
        return false;
    for (const char* kind : {"tournaments", "golfers", "league", "owners", "rosters", "results"})
        if (!run_quietly(in_dir + "import " + kind + " '" FQ_SOURCE_DIR "/data/demo/" + kind +
                         ".csv'"))
            return false;
    std::ofstream(dir / "curwk.dat", std::ios::binary) << std::string("\x04\x00\xc7\x07", 4);
    return true;
}

// Print Weekly Report on a fresh copy of the league: from its key to the
// menu back with the outcome. Negative when the report never ended.
double weekly_report(const std::string& program, const fs::path& league, const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::copy(league, dir, fs::copy_options::recursive);
    Child c;
    if (first_screen(program, dir.string(), &c) < 0)
        return -1;
    Clock::time_point last;
    const auto t0 = Clock::now();
    send(c.fd, "r\r");
    const std::string report = read_screen(c.fd, "Printed:", &last);
    const bool printed = report.find("Printed:") != std::string::npos;
    if (!printed)
        std::fprintf(stderr, "terminal_bench: %s: the weekly report never ended\n",
                     program.c_str());
    if (finish(c) != 0 || !printed)
        return -1;
    return ms_between(t0, last);
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    if (runs < 1) {
        runs = 1;
    }
    const std::string program = argc > 2 ? argv[2] : kProgram;
    std::string without_pdf = argc > 3 ? argv[3] : "";
    for (const std::string& p : {program, std::string(kBareScreen), std::string(kDataTool)}) {
        if (access(p.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "terminal_bench: %s is not built\n", p.c_str());
            return 1;
        }
    }
    std::string scratch = (fs::temp_directory_path() / "fq_termbench_XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = scratch;
    const std::string dir = (root / "empty").string();
    fs::create_directories(dir);
    if (without_pdf.empty()) {
        fs::create_directories(root / "bin");
        fs::copy_file(program, root / "bin/fairquill");
        fs::create_symlink("/bin/true", root / "bin/fairquill-pdf");
        without_pdf = (root / "bin/fairquill").string();
    }

    // The first screen, the program's and the bare one's in turn.
    std::vector<double> start_ms, bare_ms;
    std::vector<std::size_t> start_bytes, bare_bytes;
    std::vector<std::size_t> move_bytes;
    int bad_exits = 0;
    for (int run = 0; run < runs; ++run) {
        Child c;
        std::size_t bytes = 0;
        const double bare = first_screen(kBareScreen, dir, &c, &bytes);
        if (bare < 0)
            return 1;
        bare_ms.push_back(bare);
        bare_bytes.push_back(bytes);
        bad_exits += finish(c) != 0;

        const double ms = first_screen(program, dir, &c, &bytes);
        if (ms < 0)
            return 1;
        start_ms.push_back(ms);
        start_bytes.push_back(bytes);
        // Down and Up in turn, so the highlight moves on every key.
        Clock::time_point last;
        for (int i = 0; i < 10; ++i) {
            send(c.fd, i % 2 == 0 ? kDown : kUp);
            move_bytes.push_back(read_screen(c.fd, nullptr, &last).size());
        }
        bad_exits += finish(c) != 0;
    }

    // The weekly report, with its PDF and without, in turn.
    const fs::path league = root / "league";
    if (!make_demo_league(league)) {
        std::fprintf(stderr, "terminal_bench: the demo league could not be made\n");
        return 1;
    }
    std::vector<double> with_ms, without_ms;
    for (int run = 0; run < runs; ++run) {
        const double with = weekly_report(program, league, root / "run");
        const double without = weekly_report(without_pdf, league, root / "run");
        if (with < 0 || without < 0)
            return 1;
        with_ms.push_back(with);
        without_ms.push_back(without);
    }
    std::error_code ec;
    fs::remove_all(root, ec);

    std::printf("terminal_bench: %d runs of each on an 80x25 pty, TERM=xterm-256color\n", runs);
    std::printf("start to first full screen: median %.1f ms, min %.1f ms (%zu bytes)\n",
                median(start_ms), *std::min_element(start_ms.begin(), start_ms.end()),
                median(start_bytes));
    std::printf("  bare ncurses program:     median %.1f ms, min %.1f ms (%zu bytes)\n",
                median(bare_ms), *std::min_element(bare_ms.begin(), bare_ms.end()),
                median(bare_bytes));
    std::printf("  fairquill / bare:         %.2fx\n", median(start_ms) / median(bare_ms));
    std::printf("bytes per highlight move:   median %zu, min %zu, max %zu (%zu moves)\n",
                median(move_bytes), *std::min_element(move_bytes.begin(), move_bytes.end()),
                *std::max_element(move_bytes.begin(), move_bytes.end()), move_bytes.size());
    std::printf("weekly report, key to menu back: with its PDF median %.1f ms (min %.1f)\n",
                median(with_ms), *std::min_element(with_ms.begin(), with_ms.end()));
    std::printf("  without the PDF:          median %.1f ms (min %.1f)\n", median(without_ms),
                *std::min_element(without_ms.begin(), without_ms.end()));
    std::printf("  with / without:           %.2fx\n", median(with_ms) / median(without_ms));
    if (bad_exits != 0) {
        std::printf("%d runs did not end with exit code 0 after Quit\n", bad_exits);
        return 1;
    }
    return 0;
}
