// The week's results imported by the golfers' names, against one read of the
// golfer file, in the same run.
//
// Data set: 1,000 golfers on each of the three tours (last names shared by
// a few golfers of a tour, told apart by first name), a four-round
// tournament of each tour in the week, and curwk.dat at week 10 of 1991. The files: a result for every one of the 3,000 golfers, found by tour,
// last and first name, no week column; two of them, alternately imported,
// so that every import changes every golfer (an unchanged one is not
// written).
//
// BM_ImportResultsByName: fairquill-data's import of that file, as the
// command runs it (read and check the file, open the store, find every
// golfer, rewrite each one, close).
// BM_ImportResultsByNameDryRun: the same with --dry-run (no writes).
// BM_ImportResultsByNameUntilCommit: the same import, timed until its batch
// is written and the store's durable commit of it begins: the import's own
// work (the commit and close run, untimed).
// BM_RewritesOfTheImport: the batch such an import leaves, made as the
// import makes it (one walk of the golfer file, every golfer's week
// rewritten with RWTREC); BM_CommitOfTheImport: the durable commit alone of
// that batch (store_commit, which syncs the store's journal);
// BM_CommitAndCloseOfTheImport: that commit and the store_close after it,
// which copies the batch into golfer.dat and syncs it. Only those calls are
// timed.
// BM_ReadEveryGolfer: every golfer record read once through the store
// (store_first / store_next on key 6), the store held open.
// BM_OpenReadEveryGolferClose: the same read in a store opened for it and
// closed after it, as a command that reads the golfers once does: the
// least an import that opens the store and reads every golfer can take.
// At the end each one's mean time is printed with its ratio to the read's,
// and the import's own work less the rewrites (measured apart above).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_data_set.h"
#include "bench/golfer_reads.h"
#include "bench/ratio_reporter.h"
#include "league/dataset.h"
#include "league/records.h"
#include "db/store.h"
#include "tools/data_transfer.h"

namespace {

constexpr int kWeek = 10;
constexpr int kGolfersPerTour = 1000;

void set_text(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Golfer i of a tour: every third last name is shared by three golfers.
std::string last_name_of(int i) {
    return "Name" + std::to_string(i / 3 * 3 + (i % 3 == 0 ? 0 : i));
}
std::string first_name_of(int i) {
    return "First" + std::to_string(i % 3);
}

// Builds the data set and the week's file in the current directory.
bool build() {
    if (league::create_program_data_set() != 0 || store_open("golf.par") != 0)
        return false;
    std::string csv[2];
    for (auto& c : csv)
        c = "tour,last_name,first_name,round1,round2,round3,round4,round5,money,place\n";
    for (int tour = 1; tour <= 3; ++tour) {
        for (int i = 0; i < kGolfersPerTour; ++i) {
            league::GolferRecord g;
            g.golfer_id = static_cast<std::int16_t>((tour - 1) * kGolfersPerTour + i + 1);
            g.tour = static_cast<std::int16_t>(tour);
            set_text(g.last_name, sizeof g.last_name, last_name_of(i));
            set_text(g.first_name, sizeof g.first_name, first_name_of(i));
            if (league::add_record(league::kGolferFile, g) != 0) {
                std::fprintf(stderr, "import_bench: adding a golfer failed (%d %d)\n", isam_err,
                             isam_fil);
                return false;
            }
            const int r = 62 + (i * 7) % 14;
            for (int f = 0; f < 2; ++f)
                csv[f] += std::to_string(tour) + "," + last_name_of(i) + "," + first_name_of(i) +
                          "," +
                          (i % 10 == 9 ? "-1,0,0,0"
                                       : std::to_string(r) + "," + std::to_string(r + 1) + "," +
                                             std::to_string(r + 2) + "," + std::to_string(r)) +
                          ",0," + std::to_string(i % 10 == 9 ? f : (1000 - i) * 100 + f) + "," +
                          std::to_string(i % 10 == 9 ? 0 : i % 100 + 1) + "\n";
        }
    }
    // Each tour's tournament of week 10 of 1991 (ending 10 March), of four
    // rounds: the import holds the rows' rounds to it.
    for (int tour = 1; tour <= 3; ++tour) {
        league::TournamentRecord t;
        t.tour = static_cast<std::int16_t>(tour);
        t.start_year = t.end_year = 91;
        t.start_month = t.end_month = 3;
        t.start_day = 7;
        t.end_day = 10;
        t.rounds = 4;
        t.tournament_type = 1;
        set_text(t.name, sizeof t.name, "Open " + std::to_string(tour));
        if (league::add_record(league::kTournamentFile, t) != 0)
            return false;
    }
    if (store_close() != 0)
        return false;
    std::ofstream("week_a.csv", std::ios::binary) << csv[0];
    std::ofstream("week_b.csv", std::ios::binary) << csv[1];
    const char week[4] = {kWeek, 0, static_cast<char>(0xC7), 0x07};
    std::ofstream("curwk.dat", std::ios::binary).write(week, 4);
    return true;
}

BenchDataSet* data_set = nullptr;

void import_by_name(benchmark::State& state, bool dry_run, bool until_commit = false) {
    if (data_set == nullptr || !data_set->ok()) {
        state.SkipWithError("data set not built");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point written{};
        if (import_csv("results", n++ % 2 ? "week_b.csv" : "week_a.csv", dry_run, nullptr,
                       &written) != 0) {
            state.SkipWithError("the import was refused or failed");
            break;
        }
        if (until_commit)
            state.SetIterationTime(std::chrono::duration<double>(written - start).count());
    }
    state.counters["rows"] = 3 * kGolfersPerTour;
}
void BM_ImportResultsByName(benchmark::State& state) {
    import_by_name(state, false);
}
void BM_ImportResultsByNameDryRun(benchmark::State& state) {
    import_by_name(state, true);
}
void BM_ImportResultsByNameUntilCommit(benchmark::State& state) {
    import_by_name(state, false, true);
}

// The batch of one import, written through the store as the import writes
// it (round 1 of the week turned between two values, so that every golfer
// changes), in a store opened for it as the import opens one. Timed: the
// commit alone, or the commit and the close after it (the store copies the
// batch from its journal into the data file there, and syncs it), or the
// rewrites alone.
enum class Timed { kRewrites, kCommit, kCommitAndClose };
void batch_of_the_import(benchmark::State& state, Timed timed) {
    if (data_set == nullptr || !data_set->ok()) {
        state.SkipWithError("data set not built");
        return;
    }
    league::GolferBytes bytes{};
    league::GolferRecord r;
    int n = 0;
    for (auto _ : state) {
        if (store_open("golf.par") != 0 || store_begin() != 0) {
            state.SkipWithError("store_open or store_begin failed");
            break;
        }
        const auto round1 = static_cast<std::int16_t>(60 + n++ % 2);
        const auto rewrites = std::chrono::steady_clock::now();
        int rc = store_first(league::kKeyGolferId, bytes.data());
        for (; rc == 0; rc = store_next(league::kKeyGolferId, bytes.data())) {
            league::decode_week(bytes.data(), kWeek, &r);
            r.round_scores[0][kWeek] = round1;
            league::encode_week(r, kWeek, bytes.data());
            if ((rc = RWTREC(league::kGolferFile, bytes.data())) != 0)
                break;
        }
        if (rc != kStoreNoRecord) {
            store_rollback();
            store_close();
            state.SkipWithError("rewriting the golfers failed");
            break;
        }
        auto start = std::chrono::steady_clock::now();
        auto end = start;
        if (timed == Timed::kRewrites)
            start = rewrites;
        rc = store_commit();
        if (timed == Timed::kCommit)
            end = std::chrono::steady_clock::now();
        const int closed = store_close();
        if (timed == Timed::kCommitAndClose)
            end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (rc != 0 || closed != 0) {
            state.SkipWithError("store_commit or store_close failed");
            break;
        }
    }
}
void BM_RewritesOfTheImport(benchmark::State& state) {
    batch_of_the_import(state, Timed::kRewrites);
}
void BM_CommitOfTheImport(benchmark::State& state) {
    batch_of_the_import(state, Timed::kCommit);
}
void BM_CommitAndCloseOfTheImport(benchmark::State& state) {
    batch_of_the_import(state, Timed::kCommitAndClose);
}

void BM_ReadEveryGolfer(benchmark::State& state) {
    read_every_golfer(state, data_set, league::kKeyGolferId);
}

void BM_OpenReadEveryGolferClose(benchmark::State& state) {
    open_read_every_golfer_close(state, data_set, league::kKeyGolferId);
}

BENCHMARK(BM_ImportResultsByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportResultsByNameDryRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportResultsByNameUntilCommit)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RewritesOfTheImport)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CommitOfTheImport)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CommitAndCloseOfTheImport)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadEveryGolfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReadEveryGolferClose)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (run_on_data_set(&argc, argv, "import_bench", build, &data_set, &reporter) != 0) return 1;
    const double read = reporter.mean("BM_ReadEveryGolfer");
    std::printf("golfer file read (store open): %.3f ms\n", read * 1e3);
    const char* const rows[][2] = {{"check only (--dry-run)", "BM_ImportResultsByNameDryRun"},
                                   {"full import", "BM_ImportResultsByName"},
                                   {"its rewrites into the batch", "BM_RewritesOfTheImport/manual_time"},
                                   {"its durable commit", "BM_CommitOfTheImport/manual_time"},
                                   {"commit and close", "BM_CommitAndCloseOfTheImport/manual_time"},
                                   {"open, read, close", "BM_OpenReadEveryGolferClose"}};
    const auto line = [read](const char* what, double t) {
        if (t > 0 && read > 0)
            std::printf("%-34s %8.3f ms  ratio to the read %7.2f\n", what, t * 1e3, t / read);
    };
    for (const auto& [what, name] : rows)
        line(what, reporter.mean(name));
    // The import's own work: opening the store, reading and checking the
    // file, finding the golfers, the rewrites into the batch. Less the
    // rewrites as measured above (a walk of the freshly opened file and the
    // RWTRECs), what is left is what the import does above the store, with
    // store_open and its second, warm walk.
    const double own = reporter.mean("BM_ImportResultsByNameUntilCommit/manual_time");
    const double rewrites = reporter.mean("BM_RewritesOfTheImport/manual_time");
    line("import until its commit", own);
    if (own > 0 && rewrites > 0)
        line("  less the rewrites", own - rewrites);
    benchmark::Shutdown();
    return 0;
}
