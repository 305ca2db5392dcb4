// The printed roster listing of a large tour, against one ordered walk of the
// golfer file by the same key.
//
// Data set: 3,000 PGA golfers with distinct names and filled statistics.
//
// BM_RosterListingToJob: the PGA roster listing to a print job as the
// Printer choice prints it, the store held open: the first golfer of the
// tour on key 7, then page by page (heading, golfer lines, page ends, the
// Esc check between lines) with store_next_in_set, the end note, and the
// job written to print/ (removed again outside the timing).
// BM_RosterListingToMemory: the same pages to a stream in memory, without a
// job file: what the listing costs before the job is written.
// BM_WalkGolfersByTourName: every golfer record read once in key-7 order
// (store_first / store_next), the store held open.
// The same two with the store opened and closed around each run, as the
// menu item and a program that starts from a closed store pay it.
// At the end the ratios of the mean times are printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_data_set.h"
#include "bench/ratio_reporter.h"
#include "db/dataset.h"
#include "db/records.h"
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
    if (db::create_program_data_set() != 0 || store_open("golf.par") != 0)
        return false;
    std::mt19937 rng(7);
    static const char* const kSyllables[] = {"Ash", "Brack", "Cal", "Dun", "Elm", "Fen",
                                             "Gar", "Hol",   "Ing", "Kel", "Lor", "Mar"};
    for (int i = 1; i <= kGolfers; ++i) {
        db::GolferRecord g;
        g.golfer_id = static_cast<std::int16_t>(i);
        g.tour = db::kPga;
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
        if (db::add_record(db::kGolferFile, g) != 0) {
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
        ListingSource source = roster_source(db::kPga);
        if (!job.is_open() || source.read_first() != 0) {
            state.SkipWithError("no job or no first golfer");
            break;
        }
        ListingIo io;
        io.stream = job.stream();
        io.output = kOutputPrinter;
        io.stop_requested = [] { return key_ready() && key_read() == kKeyEsc; };
        const int counter = print_listing_pages(io, *source.kind, source.print_line,
                                                [&] { return source.read_next() == 0; });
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
    if (data_set == nullptr || !data_set->ok() || store_open("golf.par") != 0) {
        state.SkipWithError("data set not built");
        return;
    }
    db::GolferBytes bytes{};
    std::int64_t read = 0;
    for (auto _ : state) {
        int rc = store_first(db::kKeyGolferTourName, bytes.data());
        while (rc == 0) {
            ++read;
            benchmark::DoNotOptimize(bytes.data());
            rc = store_next(db::kKeyGolferTourName, bytes.data());
        }
    }
    store_close();
    state.counters["golfers"] =
        benchmark::Counter(static_cast<double>(read), benchmark::Counter::kAvgIterations);
}

void BM_RosterListingToMemory(benchmark::State& state) {
    if (data_set == nullptr || !data_set->ok() || store_open("golf.par") != 0) {
        state.SkipWithError("data set not built");
        return;
    }
    for (auto _ : state) {
        char* buf = nullptr;
        std::size_t size = 0;
        std::FILE* f = open_memstream(&buf, &size);
        ListingSource source = roster_source(db::kPga);
        source.read_first();
        ListingIo io;
        io.stream = f;
        io.output = kOutputPrinter;
        io.stop_requested = [] { return key_ready() && key_read() == kKeyEsc; };
        const int counter = print_listing_pages(io, *source.kind, source.print_line,
                                                [&] { return source.read_next() == 0; });
        print_listing_end(io.stream, io.output, counter);
        std::fclose(f);
        std::free(buf);
    }
    store_close();
}
BENCHMARK(BM_RosterListingToMemory)->Unit(benchmark::kMillisecond);
// The walk with the store's opening and closing around it.
void BM_WalkGolfersByTourNameOpenClose(benchmark::State& state) {
    if (data_set == nullptr || !data_set->ok()) {
        state.SkipWithError("data set not built");
        return;
    }
    db::GolferBytes bytes{};
    for (auto _ : state) {
        if (store_open("golf.par") != 0) {
            state.SkipWithError("store_open failed");
            break;
        }
        int rc = store_first(db::kKeyGolferTourName, bytes.data());
        while (rc == 0) {
            benchmark::DoNotOptimize(bytes.data());
            rc = store_next(db::kKeyGolferTourName, bytes.data());
        }
        store_close();
    }
}

BENCHMARK(BM_RosterListingToJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkGolfersByTourName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RosterListingToJobOpenClose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkGolfersByTourNameOpenClose)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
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
    data_set = nullptr;
    benchmark::Shutdown();
    return 0;
}
