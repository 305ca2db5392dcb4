// The printed roster listing of a large tour, against one ordered walk of the
// golfer file by the same key.
//
// Data set: 3,000 PGA golfers with distinct names and filled statistics.
//
// BM_RosterListingToJob: the PGA roster listing to a print job as the
// Printer choice prints it, the store held open: the first golfer of the
// tour on key 7, then page by page (heading, golfer lines, page ends, the
// Esc check between lines) with store_next_in_set, the end note, and the
// job written to print/ (removed again outside the timing). No print job
// hook is set: the PDF the program draws beside each job is not in these
// times (bench/pdf_render_bench.cpp times the drawing).
// BM_WalkGolfersByTourName: every golfer record read once in key-7 order
// (store_first / store_next), the store held open.
// The same two with the store opened and closed around each run, as the
// menu item and a program that starts from a closed store pay it.
// BM_RosterListingUnwritten: the listing's pages into a print job whose
// writes take the bytes and keep none (made before and discarded after the
// timing): what the listing costs before its job is written.
// BM_RosterListingToJobOnTerminal: the listing to a job as the program runs
// it, on a real terminal: the window kit on a pseudo-terminal of 80x25 in a
// child process, the "Printing" window up, and the Esc check between lines
// looking at the terminal (it shows the screen and polls the keyboard). The
// child times each listing; the job files are removed outside the timing.
// BM_RosterListingReads: the listing's reads alone (first golfer of the tour,
// then store_next_in_set, each record decoded), nothing printed.
// BM_RosterJobWrite: the listing's finished text (made once, outside the
// timing) written to a print job's stream a page at a time, as the listing
// writes its pages, and the job closed: the job write alone.
// Each runs 5 times, the benchmarks' runs in a random order, so that a busy
// spell of the machine does not fall on one side of a ratio; the median of
// the runs counts. At the end the ratios are printed, and the listing to a
// job broken down into its reads, its pages (unwritten, less the reads) and
// its job write. (--benchmark_repetitions=N overrides the 5.)
#include <benchmark/benchmark.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_data_set.h"
#include "bench/golfer_reads.h"
#include "bench/ratio_reporter.h"
#include "league/dataset.h"
#include "league/records.h"
#include "db/store.h"
#include "reports/listings.h"
#include "reports/print_job.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace {

constexpr int kGolfers = 3000;

void set_text(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Builds the data set in the current directory; the store is closed after.
bool build_data_set() {
    if (league::create_program_data_set() != 0 || store_open("golf.par") != 0)
        return false;
    std::mt19937 rng(7);
    static const char* const kSyllables[] = {"Ash", "Brack", "Cal", "Dun", "Elm", "Fen",
                                             "Gar", "Hol",   "Ing", "Kel", "Lor", "Mar"};
    for (int i = 1; i <= kGolfers; ++i) {
        league::GolferRecord g;
        g.golfer_id = static_cast<std::int16_t>(i);
        g.tour = league::kPga;
        std::string last = std::string(kSyllables[rng() % 12]) + kSyllables[rng() % 12];
        for (char& c : last)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        last[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(last[0])));
        set_text(g.last_name, sizeof g.last_name, last + std::to_string(i));
        set_text(g.first_name, sizeof g.first_name, kSyllables[rng() % 12]);
        g.age = static_cast<std::int16_t>(20 + rng() % 40);
        g.prev_events_entered = static_cast<std::int16_t>(rng() % 600);
        g.prev_events_finished = static_cast<std::int16_t>(g.prev_events_entered / 2);
        g.prev_first_places = static_cast<std::int16_t>(rng() % 10);
        g.prev_money_won = static_cast<std::int32_t>(rng() % 2000000);
        g.lifetime_money = static_cast<std::int32_t>(rng() % 20000000);
        if (league::add_record(league::kGolferFile, g) != 0) {
            std::fprintf(stderr, "listing_bench: adding golfer %d failed (%d %d)\n", i, isam_err,
                         isam_fil);
            return false;
        }
    }
    return store_close() == 0;
}

BenchDataSet* data_set = nullptr;

// The listing to a job; with open_close the store is opened and closed
// around it, as the menu item does.
void roster_listing_to_job(benchmark::State& state, bool open_close) {
    if (data_set == nullptr || !data_set->ok() || (!open_close && store_open("golf.par") != 0)) {
        state.SkipWithError("data set not built");
        return;
    }
    std::int64_t bytes = 0;
    for (auto _ : state) {
        if (open_close && store_open("golf.par") != 0) {
            state.SkipWithError("store_open failed");
            break;
        }
        PrintJob job;
        ListingSource source = roster_source(league::kPga);
        if (!job.is_open() || source.read_first() != 0) {
            state.SkipWithError("no job or no first golfer");
            break;
        }
        ListingIo io;
        io.stream = job.stream();
        io.output = kOutputPrinter;
        io.stop_requested = [] { return key_ready() && key_read() == kKeyEsc; };
        const int counter = print_source_pages(io, source);
        print_listing_end(io.stream, io.output, counter);
        if (open_close) {
            store_close();
        }
        PrintJobResult r = job.close();
        state.PauseTiming();
        if (!r.ok) {
            state.SkipWithError(r.message.c_str());
            break;
        }
        std::error_code ec;
        bytes += static_cast<std::int64_t>(std::filesystem::file_size(r.path, ec));
        std::filesystem::remove(r.path, ec);
        state.ResumeTiming();
    }
    if (!open_close) {
        store_close();
    }
    state.counters["job_bytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_RosterListingToJob(benchmark::State& state) {
    roster_listing_to_job(state, false);
}
void BM_RosterListingToJobOpenClose(benchmark::State& state) {
    roster_listing_to_job(state, true);
}

void BM_WalkGolfersByTourName(benchmark::State& state) {
    read_every_golfer(state, data_set, league::kKeyGolferTourName);
}

// A disk that takes every byte and keeps none.
ssize_t write_nowhere(int, const void*, std::size_t size) {
    return static_cast<ssize_t>(size);
}

void BM_RosterListingUnwritten(benchmark::State& state) {
    if (data_set == nullptr || !data_set->ok() || store_open("golf.par") != 0) {
        state.SkipWithError("data set not built");
        return;
    }
    set_print_job_write(write_nowhere);
    for (auto _ : state) {
        state.PauseTiming();
        auto job = std::make_unique<PrintJob>();
        state.ResumeTiming();
        ListingSource source = roster_source(league::kPga);
        source.read_first();
        ListingIo io;
        io.stream = job->stream();
        io.output = kOutputPrinter;
        io.stop_requested = [] { return key_ready() && key_read() == kKeyEsc; };
        const int counter = print_source_pages(io, source);
        print_listing_end(io.stream, io.output, counter);
        std::fflush(io.stream);
        state.PauseTiming();
        job->discard();
        job.reset();
        state.ResumeTiming();
    }
    set_print_job_write(nullptr);
    store_close();
}
BENCHMARK(BM_RosterListingUnwritten)->Unit(benchmark::kMillisecond);

// The child's side of BM_RosterListingToJobOnTerminal: a listing for each
// byte read from go, its time in nanoseconds written to done.
[[noreturn]] void terminal_listings(int go, int done) {
    setenv("TERM", "xterm-256color", 1);
    ui::kit_init_terminal();
    const int win = win_create(2, 42, 7, true);
    win_move(win, 10, 20);
    win_set_border(win, 7, kWindowBox);
    win_show(win, true, true);
    win_puts(win, 0, 2, 1, "Printing:     Please Wait ...........");
    win_puts(win, 1, 2, 1, "( Press <Esc> key to abort printing )");
    char c;
    if (store_open("golf.par") == 0) {
        while (::read(go, &c, 1) == 1) {
            const auto start = std::chrono::steady_clock::now();
            PrintJob job;
            ListingSource source = roster_source(league::kPga);
            if (source.read_first() != 0)
                break;
            ListingIo io;
            io.stream = job.stream();
            io.output = kOutputPrinter;
            io.stop_requested = [] { return key_ready() && key_read() == kKeyEsc; };
            const int counter = print_source_pages(io, source);
            print_listing_end(io.stream, io.output, counter);
            const PrintJobResult r = job.close();
            const double ns =
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                    .count();
            if (!r.ok)
                break;
            std::error_code ec;
            std::filesystem::remove(r.path, ec);
            if (::write(done, &ns, sizeof ns) != static_cast<ssize_t>(sizeof ns))
                break;
        }
        store_close();
    }
    ui::kit_reset();
    _exit(0);
}

void BM_RosterListingToJobOnTerminal(benchmark::State& state) {
    int go[2], done[2];
    if (data_set == nullptr || !data_set->ok() || ::pipe(go) != 0 || ::pipe(done) != 0) {
        state.SkipWithError("data set not built");
        return;
    }
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &ws);
    if (pid == 0) {
        ::close(go[1]);
        ::close(done[0]);
        terminal_listings(go[0], done[1]);
    }
    ::close(go[0]);
    ::close(done[1]);
    if (pid < 0) {
        state.SkipWithError("forkpty failed");
        ::close(go[1]);
        ::close(done[0]);
        return;
    }
    // What the child shows on its terminal is read and dropped while it
    // lists, so that its writes never wait.
    auto wait_for = [&](double* ns) {
        char buf[4096];
        for (;;) {
            struct pollfd p[2] = {{done[0], POLLIN, 0}, {terminal, POLLIN, 0}};
            if (::poll(p, 2, 10000) <= 0)
                return false;
            if ((p[1].revents & POLLIN) != 0 && ::read(terminal, buf, sizeof buf) <= 0)
                return false;
            if ((p[0].revents & (POLLIN | POLLHUP)) != 0)
                return ::read(done[0], ns, sizeof *ns) == static_cast<ssize_t>(sizeof *ns);
        }
    };
    for (auto _ : state) {
        double ns = 0;
        if (::write(go[1], "g", 1) != 1 || !wait_for(&ns)) {
            state.SkipWithError("the listing on the terminal failed");
            break;
        }
        state.SetIterationTime(ns * 1e-9);
    }
    ::close(go[1]);
    char buf[4096];
    while (::read(terminal, buf, sizeof buf) > 0) {
    }
    ::close(terminal);
    ::close(done[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
}
BENCHMARK(BM_RosterListingToJobOnTerminal)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RosterListingReads(benchmark::State& state) {
    if (data_set == nullptr || !data_set->ok() || store_open("golf.par") != 0) {
        state.SkipWithError("data set not built");
        return;
    }
    for (auto _ : state) {
        ListingSource source = roster_source(league::kPga);
        int rc = source.read_first();
        while (rc == 0)
            rc = source.read_next();
    }
    store_close();
}
BENCHMARK(BM_RosterListingReads)->Unit(benchmark::kMillisecond);

// The text of the PGA roster listing as the Printer choice writes it.
std::string roster_listing_text() {
    std::string text;
    if (store_open("golf.par") != 0)
        return text;
    PrintJob job;
    ListingSource source = roster_source(league::kPga);
    if (job.is_open() && source.read_first() == 0) {
        ListingIo io;
        io.stream = job.stream();
        io.output = kOutputPrinter;
        io.stop_requested = [] { return false; };
        const int counter = print_source_pages(io, source);
        print_listing_end(io.stream, io.output, counter);
        text = job.text();
    }
    job.discard();
    store_close();
    return text;
}

void BM_RosterJobWrite(benchmark::State& state) {
    const std::string text =
        data_set != nullptr && data_set->ok() ? roster_listing_text() : std::string();
    if (text.empty()) {
        state.SkipWithError("no listing text");
        return;
    }
    for (auto _ : state) {
        PrintJob job;
        // A page at a time, as the listing writes its pages.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t next = std::min(text.find('\f', at + 1), text.size());
            std::fwrite(text.data() + at, 1, next - at, job.stream());
            at = next;
        }
        PrintJobResult r = job.close();
        state.PauseTiming();
        if (!r.ok) {
            state.SkipWithError(r.message.c_str());
            break;
        }
        std::error_code ec;
        std::filesystem::remove(r.path, ec);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RosterJobWrite)->Unit(benchmark::kMillisecond);
// The walk with the store's opening and closing around it.
void BM_WalkGolfersByTourNameOpenClose(benchmark::State& state) {
    open_read_every_golfer_close(state, data_set, league::kKeyGolferTourName);
}

BENCHMARK(BM_RosterListingToJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkGolfersByTourName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RosterListingToJobOpenClose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkGolfersByTourNameOpenClose)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The defaults go first: flags given on the command line come after
    // them and win.
    std::vector<char*> args{argv[0]};
    char repetitions[] = "--benchmark_repetitions=5";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions);
    args.push_back(interleaving);
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    ui::kit_init_memory();
    BenchDataSet set("fq_listing_bench", build_data_set);
    if (!set.ok()) {
        std::fprintf(stderr, "listing_bench: could not build the data set\n");
        return 1;
    }
    data_set = &set;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double listing = reporter.mean("BM_RosterListingToJob");
    const double walk = reporter.mean("BM_WalkGolfersByTourName");
    if (listing > 0 && walk > 0) {
        std::printf("roster listing to a job %.3f ms, walk by key 7 %.3f ms, ratio %.2f\n",
                    listing * 1e3, walk * 1e3, listing / walk);
    }
    const double listing_oc = reporter.mean("BM_RosterListingToJobOpenClose");
    const double walk_oc = reporter.mean("BM_WalkGolfersByTourNameOpenClose");
    if (listing_oc > 0 && walk_oc > 0) {
        std::printf("with the store opened and closed: listing %.3f ms, walk %.3f ms, ratio %.2f\n",
                    listing_oc * 1e3, walk_oc * 1e3, listing_oc / walk_oc);
    }
    const double on_terminal = reporter.mean("BM_RosterListingToJobOnTerminal/manual_time");
    if (on_terminal > 0 && walk > 0) {
        std::printf("on a terminal: listing to a job %.3f ms, ratio to the walk %.2f\n",
                    on_terminal * 1e3, on_terminal / walk);
    }
    const double unwritten = reporter.mean("BM_RosterListingUnwritten");
    const double reads = reporter.mean("BM_RosterListingReads");
    const double job_write = reporter.mean("BM_RosterJobWrite");
    if (listing > 0 && unwritten > 0 && reads > 0 && job_write > 0) {
        std::printf("listing to a job %.3f ms: reads %.3f ms, lines and pages %.3f ms, "
                    "job write %.3f ms\n",
                    listing * 1e3, reads * 1e3, (unwritten - reads) * 1e3, job_write * 1e3);
    }
    data_set = nullptr;
    benchmark::Shutdown();
    return 0;
}
