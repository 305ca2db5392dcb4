// One Next on the golfer roster screen over a full golfer file (9,999
// golfers, as many as the four-digit ID holds), on a real terminal: the
// store read, the form's redraw and the bytes curses sends for it.
//
// fairquill runs under an 80x25 pseudo-terminal (TERM=xterm-256color) in a
// scratch folder whose data set is built directly through the store. The
// roster screen is opened once; each iteration sends N and reads the answer
// until the output has been quiet for a while. The time of an iteration is
// from the key to the last byte of the answer (the quiet spell not counted);
// the counter bytes_per_next is the bytes of the answer.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "league/dataset.h"
#include "league/records.h"
#include "db/store.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kProgram = FQ_BINARY_DIR "/shell/fairquill";
constexpr int kGolfers = 9999;
constexpr int kQuietMs = 40;

bool build_golfers(const std::string& dir) {
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    bool ok = league::create_program_data_set() == 0 && store_open("golf.par") == 0;
    for (int id = 1; ok && id <= kGolfers; ++id) {
        league::GolferRecord g;
        g.golfer_id = static_cast<std::int16_t>(id);
        g.tour = static_cast<std::int16_t>(1 + id % 3);
        std::snprintf(g.last_name, sizeof g.last_name, "Golfer%05d", (id * 7919) % 100000);
        std::snprintf(g.first_name, sizeof g.first_name, "First%d", id % 97);
        g.age = static_cast<std::int16_t>(20 + id % 50);
        g.lifetime_money = 10000 + (id * 7717) % 9000000;
        g.prev_money_won = (id * 331) % 500000;
        g.prev_events_entered = static_cast<std::int16_t>(id % 900);
        g.prev_events_finished = static_cast<std::int16_t>(id % 700);
        g.prev_first_places = static_cast<std::int16_t>(id % 11);
        g.prev_second_places = static_cast<std::int16_t>(id % 13);
        g.prev_third_places = static_cast<std::int16_t>(id % 17);
        ok = league::add_record(league::kGolferFile, g) == 0;
    }
    ok = store_close() == 0 && ok;
    std::filesystem::current_path(here);
    return ok;
}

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
    if (c.pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("TZ", "UTC", 1);
        execl(kProgram, "fairquill", static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

// Reads until `until` (when given) has come and the output stays quiet.
std::string read_answer(int fd, const char* until, Clock::time_point* last) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    *last = Clock::now();
    for (;;) {
        const bool seen = until == nullptr || out.find(until) != std::string::npos;
        struct pollfd p {
            fd, POLLIN, 0
        };
        const int r = poll(&p, 1, seen ? kQuietMs : 50);
        if (r > 0) {
            char buf[8192];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                return out;
            out.append(buf, static_cast<std::size_t>(n));
            *last = Clock::now();
        } else if (r == 0 && seen) {
            return out;
        }
        if (Clock::now() > deadline)
            return out;
    }
}

void send(int fd, const char* s) {
    if (write(fd, s, std::strlen(s)) < 0)
        std::perror("write");
}

void BM_RosterNext(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "fq_rosterbench_XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr || !build_golfers(dir)) {
        state.SkipWithError("could not build the golfer file");
        return;
    }
    Child c = start(dir);
    Clock::time_point last;
    read_answer(c.fd, "The Current Week is:", &last);
    send(c.fd, "rr\r"); // the second R of the menu: " Roster of Golfers"
    const std::string roster = read_answer(c.fd, "Search Priority", &last);
    if (roster.find("Roster Member") == std::string::npos) {
        state.SkipWithError("the roster screen did not open");
    }
    std::size_t bytes = 0;
    std::size_t nexts = 0;
    for (auto _ : state) {
        const auto sent = Clock::now();
        send(c.fd, "n");
        const std::string answer = read_answer(c.fd, nullptr, &last);
        state.SetIterationTime(std::chrono::duration<double>(last - sent).count());
        bytes += answer.size();
        ++nexts;
    }
    state.counters["bytes_per_next"] = nexts ? static_cast<double>(bytes) / nexts : 0;
    send(c.fd, "q");
    read_answer(c.fd, nullptr, &last);
    send(c.fd, "q\r");
    read_answer(c.fd, nullptr, &last);
    int status = 0;
    if (waitpid(c.pid, &status, WNOHANG) != c.pid) {
        kill(c.pid, SIGTERM);
        waitpid(c.pid, &status, 0);
    }
    close(c.fd);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_RosterNext)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
