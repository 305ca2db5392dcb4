// The program on a real terminal: how long from start to the first full
// screen, and how many bytes one keystroke that moves the menu highlight
// costs.
//
// fairquill runs under a pseudo-terminal of 80x25 opened here, with
// TERM=xterm-256color, in a scratch folder. A screen is complete when the
// status line has arrived and the output has been quiet for a while; the
// time taken is that of the last byte before the quiet spell.
//
// Usage: terminal_bench [runs]   (default 15)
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
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kProgram = FQ_BINARY_DIR "/shell/fairquill";
constexpr int kQuietMs = 150;
constexpr int kDeadlineMs = 10000;

// xterm in keypad-transmit mode, as curses puts it.
constexpr const char kDown[] = "\x1bOB";
constexpr const char kUp[] = "\x1bOA";

struct Child {
    pid_t pid = -1;
    int fd = -1;
};

Child start(const std::string& dir) {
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
        execl(kProgram, "fairquill", static_cast<char*>(nullptr));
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

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    if (runs < 1) {
        runs = 1;
    }
    if (access(kProgram, X_OK) != 0) {
        std::fprintf(stderr, "terminal_bench: %s is not built\n", kProgram);
        return 1;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "fq_termbench_XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }

    std::vector<double> start_ms;
    std::vector<std::size_t> start_bytes;
    std::vector<std::size_t> move_bytes;
    int bad_exits = 0;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = Clock::now();
        Child c = start(dir);
        Clock::time_point last;
        std::string first = read_screen(c.fd, "The Current Week is:", &last);
        if (first.find("The Current Week is:") == std::string::npos) {
            std::fprintf(stderr, "terminal_bench: the first screen never completed\n");
            kill(c.pid, SIGTERM);
            waitpid(c.pid, nullptr, 0);
            return 1;
        }
        start_ms.push_back(std::chrono::duration<double, std::milli>(last - t0).count());
        start_bytes.push_back(first.size());
        // Down and Up in turn, so the highlight moves on every key.
        for (int i = 0; i < 10; ++i) {
            send(c.fd, i % 2 == 0 ? kDown : kUp);
            move_bytes.push_back(read_screen(c.fd, nullptr, &last).size());
        }
        if (finish(c) != 0) {
            ++bad_exits;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    std::printf("terminal_bench: %d runs of fairquill on an 80x25 pty, TERM=xterm-256color\n",
                runs);
    std::printf("start to first full screen: median %.1f ms, min %.1f ms (%zu bytes)\n",
                median(start_ms), *std::min_element(start_ms.begin(), start_ms.end()),
                median(start_bytes));
    std::printf("bytes per highlight move:   median %zu, min %zu, max %zu (%zu moves)\n",
                median(move_bytes), *std::min_element(move_bytes.begin(), move_bytes.end()),
                *std::max_element(move_bytes.begin(), move_bytes.end()), move_bytes.size());
    if (bad_exits != 0) {
        std::printf("%d runs did not end with exit code 0 after Quit\n", bad_exits);
        return 1;
    }
    return 0;
}
