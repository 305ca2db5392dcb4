// The weekly scoring run on a large league, against one read of the golfer file.
//
// Data set: 1,000 golfers on each of the three tours, every one with a result
// for the week (a few missed cuts), a tournament on each tour this week, and
// one league of 12 teams of 10 golfers (4 PGA, 3 LPGA, 3 SENIOR).
//
// BM_ScoringRun: the whole run as Print Weekly Report does it, from the
// results retrieval (which opens and closes the store itself) to the stored
// points: reopen, read the reporting team, load the league, count trades,
// score every category, total, store, close.
// BM_WeeklyReportRun: the whole Print Weekly Report run (run_weekly_report),
// from the first read to the stored points: the label, the retrieval, every
// page of the team weekly report and the league summary written as one print
// job into print/, then the points stored as one batch.
// BM_WeeklyReportNoStore: the same without the storing; BM_WeeklyJobWrite:
// the run's job alone written as a print job (what print/ costs).
// BM_ReadEveryGolfer: every golfer record read once through the store
// (store_first / store_next on key 6), the store held open; with the
// opening and closing (...OpenClose), and so in key 7 order (...ByName...).
// The parts of the weekly run, each alone: BM_StoreOpenClose (the store
// opened and closed, nothing read), BM_WeeklyPages (the league loaded,
// scored and every page printed, into a stream that keeps nothing, on a
// store held open with the results retrieved); the storing is what the run
// takes more than the run without it (its syncs vary too much with what
// ran before them to be measured alone).
// At the end the ratios to one read of the golfer file are printed, and the
// weekly run's time split into its parts; with --benchmark_repetitions=N
// every figure is the median of its N runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
#include "reports/print_job.h"
#include "scoring/scoring.h"
#include "scoring/week_results.h"
#include "season/week.h"
#include "ui/backend.h"
#include "weekly/weekly_report.h"

namespace {

constexpr int kWeek = 10;
constexpr int kGolfersPerTour = 1000;
constexpr int kTeams = 12;
constexpr int kSlots = 10;

void set_text(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(std::strlen(text), size - 1));
}

bool add_or_report(int rc, const char* what) {
    if (rc != 0)
        std::fprintf(stderr, "scoring_bench: adding %s failed (%d %d)\n", what, isam_err, isam_fil);
    return rc == 0;
}

// Builds the data set in the current directory; the store is closed after.
bool build_data_set() {
    if (league::create_program_data_set() != 0 || store_open("golf.par") != 0)
        return false;
    for (int tour = 1; tour <= 3; ++tour) {
        league::TournamentRecord t;
        t.tour = static_cast<std::int16_t>(tour);
        t.end_year = 91, t.end_month = 3, t.end_day = 9; // day 68: week 10 ends on day 70
        t.start_year = 91, t.start_month = 3, t.start_day = 6;
        t.rounds = 4;
        t.tournament_type = tour == 2 ? 2 : 1;
        set_text(t.name, sizeof t.name, "Bench Open");
        if (!add_or_report(league::add_record(league::kTournamentFile, t), "a tournament"))
            return false;
    }
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int tour = 1; tour <= 3; ++tour) {
        for (int i = 0; i < kGolfersPerTour; ++i) {
            league::GolferRecord g;
            g.golfer_id = static_cast<std::int16_t>((tour - 1) * kGolfersPerTour + i + 1);
            g.tour = static_cast<std::int16_t>(tour);
            char name[16];
            std::snprintf(name, sizeof name, "N%05u", next() % 30000);
            set_text(g.last_name, sizeof g.last_name, name);
            set_text(g.first_name, sizeof g.first_name, "Bench");
            if (i % 10 == 9) {
                g.round_scores[0][kWeek] = -1;
            } else {
                for (int r = 0; r < 4; ++r) {
                    g.round_scores[r][kWeek] = static_cast<std::int16_t>(62 + next() % 14);
                }
                g.money_by_week[kWeek] = static_cast<std::int32_t>(next() % 200) * 1000;
            }
            if (!add_or_report(league::add_record(league::kGolferFile, g), "a golfer"))
                return false;
        }
    }
    league::LeagueRecord league;
    league.league_id = 1;
    set_text(league.zip_code, sizeof league.zip_code, "00000");
    set_text(league.league_name, sizeof league.league_name, "Bench League");
    league.teams_in_league = kTeams;
    league.golfers_per_team = kSlots;
    league.pga_golfers = 4, league.lpga_golfers = 3, league.senior_golfers = 3;
    league.standard_draft = 1;
    league.top_three_finishers = league.top_ten_finishers = league.weekly_money_won = 1;
    league.weekly_scoring_avg = league.major_tour_double_pts = league.bonus_points = 1;
    league.penalty_points_if_cut = league.penalty_pts_on_trades = 1;
    for (int i = 0; i < kTeams; ++i)
        league.owner_ids[i] = i + 1;
    if (!add_or_report(league::add_record(league::kLeagueFile, league), "the league"))
        return false;
    for (int i = 0; i < kTeams; ++i) {
        league::OwnerRecord o;
        o.owner_id = i + 1;
        set_text(o.zip, sizeof o.zip, "12345");
        char name[16];
        std::snprintf(name, sizeof name, "Owner%02d", i);
        set_text(o.last_name, sizeof o.last_name, name);
        set_text(o.first_name, sizeof o.first_name, "Bench");
        o.league_id = 1;
        o.owner_kind = 1;
        for (int s = 0; s < kSlots; ++s) {
            const int tour = s < 4 ? 0 : s < 7 ? 1 : 2;
            const int golfer = tour * kGolfersPerTour + (i * kSlots + s) * 7 % kGolfersPerTour + 1;
            for (int w = 0; w <= kWeek; ++w)
                o.roster[s][w] = static_cast<std::int16_t>(golfer);
            if (s == 0)
                o.roster[s][kWeek - 1] = static_cast<std::int16_t>(golfer + 1); // a trade
        }
        for (int w = 1; w < kWeek; ++w)
            o.points_by_week[w] = static_cast<std::int16_t>(10 * w + i);
        if (!add_or_report(league::add_record(league::kOwnerFile, o), "an owner"))
            return false;
    }
    return store_close() == 0;
}

BenchDataSet* data_set = nullptr;

void BM_ScoringRun(benchmark::State& state) {
    if (data_set == nullptr || !data_set->ok()) {
        state.SkipWithError("data set not built");
        return;
    }
    season_year = 1991;
    CurrentWeek = kWeek;
    league::OwnerBytes reporting_bytes{};
    std::int64_t stored = 0;
    for (auto _ : state) {
        if (retrieve_week_results() != 1 || store_open("golf.par") != 0 ||
            store_first(league::kKeyOwnerId, reporting_bytes.data()) != 0) {
            state.SkipWithError("retrieval or store failed");
            break;
        }
        league::OwnerRecord reporting;
        league::decode(reporting_bytes.data(), &reporting);
        if (score_league_week(&league_week, week_results, reporting, CurrentWeek, true, nullptr) != 1) {
            state.SkipWithError("league not loaded");
            break;
        }
        store_close();
        stored += league_week.team_count();
    }
    state.counters["teams_stored"] =
        benchmark::Counter(static_cast<double>(stored), benchmark::Counter::kAvgIterations);
    state.counters["finishers"] =
        static_cast<double>(week_results.finishers[0].size() + week_results.finishers[1].size() +
                            week_results.finishers[2].size());
}

void BM_ReadEveryGolfer(benchmark::State& state) {
    read_every_golfer(state, data_set, league::kKeyGolferId);
}

// The retrieval alone (it opens and closes the store).
void BM_RetrieveWeekResults(benchmark::State& state) {
    if (data_set == nullptr || !data_set->ok()) {
        state.SkipWithError("data set not built");
        return;
    }
    season_year = 1991;
    CurrentWeek = kWeek;
    for (auto _ : state) {
        if (retrieve_week_results() != 1) {
            state.SkipWithError("retrieval failed");
            break;
        }
    }
}

// The read of the golfer file with the store's opening and closing around it,
// as a run that starts from a closed store pays them.
void BM_ReadEveryGolferOpenClose(benchmark::State& state) {
    open_read_every_golfer_close(state, data_set, league::kKeyGolferId);
}

// The same read in the order of key 7 (tour, last name, first name), the
// order the retrieval reads each tour's golfers in: the records come from
// all over the file.
void BM_ReadEveryGolferByNameOpenClose(benchmark::State& state) {
    open_read_every_golfer_close(state, data_set, league::kKeyGolferTourName);
}

// The store opened and closed with nothing read: what every run that starts
// from a closed store pays at least.
void BM_StoreOpenClose(benchmark::State& state) {
    if (data_set == nullptr || !data_set->ok()) {
        state.SkipWithError("data set not built");
        return;
    }
    for (auto _ : state) {
        if (store_open("golf.par") != 0 || store_close() != 0) {
            state.SkipWithError("store_open or store_close failed");
            break;
        }
    }
}

// The reporting team's record, read from a store held open.
bool read_reporting_team(league::OwnerRecord* reporting) {
    league::OwnerBytes bytes{};
    if (store_first(league::kKeyOwnerId, bytes.data()) != 0)
        return false;
    league::decode(bytes.data(), reporting);
    return true;
}

// The pages of the weekly run into memory: loading, scoring and printing,
// with the store held open and the week's results retrieved once before.
// A stream that only counts what is written to it: the pages' own cost,
// without a print job's file (BM_WeeklyJobWrite is that).
ssize_t count_bytes(void* count, const char* /*text*/, std::size_t size) {
    *static_cast<std::int64_t*>(count) += static_cast<std::int64_t>(size);
    return static_cast<ssize_t>(size);
}

void BM_WeeklyPages(benchmark::State& state) {
    if (data_set == nullptr || !data_set->ok()) {
        state.SkipWithError("data set not built");
        return;
    }
    season_year = 1991;
    CurrentWeek = kWeek;
    WeekObserver quiet;
    league::OwnerRecord reporting;
    if (store_open("golf.par") != 0 || !read_reporting_team(&reporting) ||
        retrieve_week_results_open(kWeek, &week_results, &quiet) != 1) {
        state.SkipWithError("store or retrieval failed");
        if (store_is_open())
            store_close();
        return;
    }
    std::int64_t bytes = 0;
    cookie_io_functions_t io{};
    io.write = count_bytes;
    for (auto _ : state) {
        bytes = 0;
        std::FILE* out = fopencookie(&bytes, "w", io);
        const int scored =
            score_league_week(&league_week, week_results, reporting, kWeek, false, &quiet);
        const int printed = scored == 1
                                ? print_team_report(out, league_week, week_results, quiet)
                                : kTeamReportStopped;
        if (printed == kTeamReportDone)
            print_league_summary(out, league_week, week_results);
        std::fclose(out);
        if (printed != kTeamReportDone) {
            state.SkipWithError("the team report was not printed");
            break;
        }
    }
    store_close();
    state.counters["text_bytes"] = static_cast<double>(bytes);
}

// The job of the last weekly report run, for BM_WeeklyJobWrite.
std::string last_job_text;

void weekly_run(benchmark::State& state, bool store) {
    if (data_set == nullptr || !data_set->ok()) {
        state.SkipWithError("data set not built");
        return;
    }
    season_year = 1991;
    CurrentWeek = kWeek;
    WeekObserver quiet;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const WeeklyRunResult r = run_weekly_report(quiet, store);
        if (r.outcome != WeeklyRun::kDone) {
            state.SkipWithError("the weekly report run failed");
            break;
        }
        state.PauseTiming();
        std::error_code ec;
        bytes = static_cast<std::int64_t>(std::filesystem::file_size(r.job_path, ec));
        if (last_job_text.empty()) {
            std::FILE* f = std::fopen(r.job_path.c_str(), "rb");
            if (f != nullptr) {
                char buf[65536];
                std::size_t n;
                while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                    last_job_text.append(buf, n);
                std::fclose(f);
            }
        }
        std::filesystem::remove(r.job_path, ec);
        state.ResumeTiming();
    }
    state.counters["job_bytes"] = static_cast<double>(bytes);
}

void BM_WeeklyReportRun(benchmark::State& state) {
    weekly_run(state, true);
}
void BM_WeeklyReportNoStore(benchmark::State& state) {
    weekly_run(state, false);
}

void BM_WeeklyJobWrite(benchmark::State& state) {
    if (last_job_text.empty()) {
        state.SkipWithError("no job of a weekly run to write");
        return;
    }
    for (auto _ : state) {
        PrintJob job;
        std::fwrite(last_job_text.data(), 1, last_job_text.size(), job.stream());
        const PrintJobResult r = job.close();
        if (!r.ok) {
            state.SkipWithError("the job was not written");
            break;
        }
        state.PauseTiming();
        std::filesystem::remove(r.path);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ScoringRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeeklyReportRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeeklyReportNoStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeeklyJobWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetrieveWeekResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryGolfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryGolferOpenClose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryGolferByNameOpenClose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreOpenClose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeeklyPages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ui::kit_init_memory();
    BenchDataSet set("fq_scoring_bench", build_data_set);
    if (!set.ok()) {
        std::fprintf(stderr, "scoring_bench: could not build the data set\n");
        return 1;
    }
    data_set = &set;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double run = reporter.mean("BM_ScoringRun");
    const double read = reporter.mean("BM_ReadEveryGolfer");
    const double read_cold = reporter.mean("BM_ReadEveryGolferOpenClose");
    if (run > 0 && read > 0) {
        std::printf("scoring run %.3f ms, golfer file read %.3f ms (store open), ratio %.2f\n",
                    run * 1e3, read * 1e3, run / read);
    }
    if (run > 0 && read_cold > 0) {
        std::printf(
            "scoring run %.3f ms, golfer file read with open and close %.3f ms, ratio %.2f\n",
            run * 1e3, read_cold * 1e3, run / read_cold);
    }
    const double weekly = reporter.mean("BM_WeeklyReportRun");
    const double job_write = reporter.mean("BM_WeeklyJobWrite");
    const double retrieval = reporter.mean("BM_RetrieveWeekResults");
    const double open_close = reporter.mean("BM_StoreOpenClose");
    const double pages = reporter.mean("BM_WeeklyPages");
    const double no_store = reporter.mean("BM_WeeklyReportNoStore");
    if (weekly > 0 && read > 0) {
        std::printf("weekly report run %.3f ms, golfer file read %.3f ms (store open), ratio %.2f"
                    " (goal 3)\n",
                    weekly * 1e3, read * 1e3, weekly / read);
    }
    const double read_by_name = reporter.mean("BM_ReadEveryGolferByNameOpenClose");
    if (weekly > 0 && open_close > 0 && read_by_name > 0 && retrieval > 0 && pages > 0 &&
        no_store > 0 && job_write > 0) {
        // Each part alone, less what another part already counts: the
        // store's opening and closing, which the run pays once, and the
        // cold read of every golfer in key 7 order, which the retrieval is
        // built on.
        const double cold_read = read_by_name - open_close;
        const double filing = retrieval - read_by_name;
        const double store_points = weekly - no_store;
        const double rest =
            weekly - open_close - cold_read - filing - pages - job_write - store_points;
        auto part = [weekly](const char* what, double t) {
            std::printf("  %-60s %7.3f ms %5.1f%%\n", what, t * 1e3, 100 * t / weekly);
        };
        std::printf("  of which:\n");
        part("the store opened and closed", open_close);
        part("every golfer record read through the store, cold, by name", cold_read);
        part("the retrieval's own work (filing the golfers, sorting)", filing);
        part("loading, scoring and printing the pages", pages);
        part("writing the job into print/", job_write);
        part("storing the points (one batch, committed, synced, closed)", store_points);
        part("the rest (label, streams, what the parts alone miss)", rest);
        const double store_part = open_close + cold_read + store_points;
        std::printf("  the store's part (opening, cold read, storing) %.3f ms, ratio %.2f;"
                    " the rest %.3f ms, ratio %.2f\n",
                    store_part * 1e3, store_part / read, (weekly - store_part) * 1e3,
                    (weekly - store_part) / read);
    }
    data_set = nullptr;
    benchmark::Shutdown();
    return 0;
}
