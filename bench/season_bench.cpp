// The end of a season against one import of every golfer record, in the
// same run, and what the standings chart adds to a weekly report's PDF.
//
// Data set: a full league at the end of its season: 12 teams of 10 golfers
// (6 PGA, 2 LPGA, 2 SENIOR), 3,000 golfers (1,000 a tour), a tournament of
// every tour in each of the 52 weeks and a result of every golfer in every
// week (one in ten a missed cut), every team's points and roster of every
// week, curwk.dat at week 51 of 1991.
//
// BM_SeasonNew: fairquill-data's season new on a fresh copy of the data set
// (the copy is not timed): the look at the season that ends, then the
// archive written, synced and checked, the golfers' seasons counted week by
// week, the one batch of every golfer, team and tournament, its durable
// commit, curwk.dat and the history of the points cleared.
// BM_ImportEveryGolfer: fairquill-data's import of a golfers file of all
// 3,000 golfers into a data set that has none yet (made afresh for each,
// not timed): every golfer record written in one batch, committed durably.
// BM_WeeklyPdf / BM_WeeklyPdfWithChart: the weekly report's job of week 51
// (made by fairquill-data report weekly --no-store) drawn as a PDF in
// memory, without and with the standings chart page of its 12 teams and 51
// weeks.
// At the end: season new over the import (the goal: at most 3), and the
// chart page's cost in milliseconds (the goal: at most 10).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_data_set.h"
#include "bench/ratio_reporter.h"
#include "db/store.h"
#include "league/dataset.h"
#include "league/records.h"
#include "reports/pdf_render.h"
#include "reports/standings_chart.h"
#include "season/new_season.h"
#include "season/standings.h"
#include "season/week.h"
#include "tools/data_transfer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTeams = 12;
constexpr int kGolfersPerTour = 1000;
constexpr int kLastWeek = 51;

void set_text(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string golfers_csv() {
    std::string s = "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
                    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,"
                    "lifetime_money\n";
    for (int tour = 1; tour <= 3; ++tour)
        for (int i = 0; i < kGolfersPerTour; ++i)
            s += std::to_string((tour - 1) * kGolfersPerTour + i + 1) + "," + std::to_string(tour) +
                 ",Name" + std::to_string(i) + ",First" + std::to_string(tour) + "," +
                 std::to_string(25 + i % 20) + ",10,8,0,0,0,50000,500000\n";
    return s;
}

bool build() {
    if (league::create_program_data_set() != 0 || store_open("golf.par") != 0)
        return false;
    for (int tour = 1; tour <= 3; ++tour) {
        for (int i = 0; i < kGolfersPerTour; ++i) {
            league::GolferRecord g;
            g.golfer_id = static_cast<std::int16_t>((tour - 1) * kGolfersPerTour + i + 1);
            g.tour = static_cast<std::int16_t>(tour);
            set_text(g.last_name, sizeof g.last_name, "Name" + std::to_string(i));
            set_text(g.first_name, sizeof g.first_name, "First" + std::to_string(tour));
            g.age = static_cast<std::int16_t>(25 + i % 20);
            g.prev_events_entered = 10;
            g.prev_events_finished = 8;
            g.prev_money_won = 50000;
            g.lifetime_money = 500000;
            for (int w = 0; w < league::kWeeks; ++w) {
                const bool cut = (i + w) % 10 == 9;
                for (int r = 0; r < 4; ++r)
                    g.round_scores[r][w] = static_cast<std::int16_t>(cut ? (r == 0 ? -1 : 0) : 66 + (i * 7 + w + r) % 12);
                g.money_by_week[w] = cut ? 0 : (kGolfersPerTour - i) * 50 + w;
            }
            if (league::add_record(league::kGolferFile, g) != 0)
                return false;
        }
    }
    for (int tour = 1; tour <= 3; ++tour) {
        for (int w = 0; w < league::kWeeks; ++w) {
            // Ending on the last day of week w (day 7w, at least 1 January).
            int month = 0, day = 0;
            day_to_month_day(1991, std::max(1, 7 * w), &month, &day);
            league::TournamentRecord t;
            t.tour = static_cast<std::int16_t>(tour);
            t.start_year = t.end_year = 91;
            t.start_month = t.end_month = static_cast<std::int16_t>(month);
            t.start_day = t.end_day = static_cast<std::int16_t>(day);
            t.rounds = 4;
            t.tournament_type = 1;
            set_text(t.name, sizeof t.name, "Open " + std::to_string(tour) + "-" + std::to_string(w));
            if (league::add_record(league::kTournamentFile, t) != 0)
                return false;
        }
    }
    league::LeagueRecord lg;
    lg.league_id = 1;
    set_text(lg.league_name, sizeof lg.league_name, "Bench League");
    lg.teams_in_league = kTeams;
    lg.golfers_per_team = 10;
    lg.pga_golfers = 6;
    lg.lpga_golfers = 2;
    lg.senior_golfers = 2;
    lg.standard_draft = 1;
    lg.top_three_finishers = lg.top_ten_finishers = lg.weekly_money_won = lg.weekly_scoring_avg = 1;
    lg.bonus_points = lg.penalty_points_if_cut = lg.penalty_pts_on_trades = 1;
    for (int t = 0; t < kTeams; ++t)
        lg.owner_ids[t] = t + 1;
    if (league::add_record(league::kLeagueFile, lg) != 0)
        return false;
    for (int t = 0; t < kTeams; ++t) {
        league::OwnerRecord o;
        o.owner_id = t + 1;
        o.league_id = 1;
        o.owner_kind = 1;
        set_text(o.last_name, sizeof o.last_name, "Owner" + std::to_string(t + 1));
        set_text(o.first_name, sizeof o.first_name, "Pat");
        const int firsts[3] = {0, kGolfersPerTour, 2 * kGolfersPerTour};
        const int per_tour[3] = {6, 2, 2};
        for (int w = 0; w < league::kWeeks; ++w) {
            int slot = 0;
            for (int p = 0; p < 3; ++p)
                for (int k = 0; k < per_tour[p]; ++k)
                    o.roster[slot++][w] = static_cast<std::int16_t>(firsts[p] + t * per_tour[p] + k + 1);
            o.points_by_week[w] = static_cast<std::int16_t>((t * 37 + w * 11) % 400 - 50);
        }
        if (league::add_record(league::kOwnerFile, o) != 0)
            return false;
    }
    if (store_close() != 0)
        return false;
    const char week[4] = {kLastWeek, 0, static_cast<char>(0xC7), 0x07};
    std::ofstream("curwk.dat", std::ios::binary).write(week, 4);
    return true;
}

BenchDataSet* data_set = nullptr;
fs::path pristine; // the season that ends
fs::path no_golfers; // an empty data set and the golfers' file

// The data folder afresh from a copy, on the disk as a data folder that has
// stood a while is: the copy's writing is not the timed run's to wait for.
void reset_data_set(const fs::path& from) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::current_path()))
        fs::remove_all(e.path(), ec);
    fs::copy(from, fs::current_path(), fs::copy_options::recursive, ec);
    ::sync();
}

void BM_SeasonNew(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        reset_data_set(pristine);
        state.ResumeTiming();
        season::NewSeasonRequest request;
        const season::SeasonEnd end = season::look_at_season_end(request);
        const season::NewSeasonResult r = season::start_new_season(request, end);
        if (!r.ok || r.golfers != 3 * kGolfersPerTour) {
            state.SkipWithError(("season new failed: " + end.refusal + r.error).c_str());
            break;
        }
    }
}

void BM_ImportEveryGolfer(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        reset_data_set(no_golfers);
        state.ResumeTiming();
        if (import_csv("golfers", "golfers.csv", false, nullptr) != 0) {
            state.SkipWithError("the import was refused or failed");
            break;
        }
    }
}

std::string weekly_job;
season::Standings standings;

void weekly_pdf(benchmark::State& state, bool chart) {
    const reports::PrintDocument doc = reports::interpret_print_job(weekly_job);
    std::vector<reports::PdfPagePainter> pages;
    if (chart)
        pages.push_back([](cairo_t* cr) { reports::draw_standings_page(cr, standings, "Bench League", 1991); });
    std::string pdf, error;
    for (auto _ : state) {
        if (!reports::draw_pdf(doc, &pdf, &error, pages)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["pages"] = static_cast<double>(doc.pages.size() + pages.size());
}
void BM_WeeklyPdf(benchmark::State& state) {
    weekly_pdf(state, false);
}
void BM_WeeklyPdfWithChart(benchmark::State& state) {
    weekly_pdf(state, true);
}

BENCHMARK(BM_SeasonNew)->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);
BENCHMARK(BM_ImportEveryGolfer)->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);
BENCHMARK(BM_WeeklyPdf)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_WeeklyPdfWithChart)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The week's job as the data tool prints it, and the standings it ends with.
bool make_weekly_job() {
    const std::string tool = FQ_BINARY_DIR "/tools/fairquill-data";
    if (std::system(("'" + tool + "' report weekly --no-store >/dev/null 2>&1").c_str()) != 0)
        return false;
    for (const auto& e : fs::directory_iterator("print"))
        if (e.path().extension() == ".prn") {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            weekly_job = s.str();
        }
    fs::remove_all("print");
    if (store_open("golf.par") != 0)
        return false;
    league::LeagueRecord league;
    std::vector<league::OwnerRecord> teams;
    std::string error;
    const bool read = season::read_league_table(&league, &teams, &error);
    store_close();
    standings = season::standings_after(teams, kLastWeek);
    return read && !weekly_job.empty();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BenchDataSet set("fq_season_bench", build);
    if (!set.ok() || !make_weekly_job()) {
        std::fprintf(stderr, "season_bench: could not build the data set\n");
        return 1;
    }
    data_set = &set;
    const fs::path here = fs::current_path();
    pristine = here.parent_path() / (here.filename().string() + "-pristine");
    fs::copy(here, pristine, fs::copy_options::recursive);
    no_golfers = here.parent_path() / (here.filename().string() + "-no-golfers");
    fs::create_directory(no_golfers);
    fs::current_path(no_golfers);
    const bool empty_made = league::create_program_data_set() == 0;
    std::ofstream("golfers.csv", std::ios::binary) << golfers_csv();
    fs::current_path(here);
    if (!empty_made) {
        std::fprintf(stderr, "season_bench: could not make the empty data set\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::error_code ec;
    fs::remove_all(pristine, ec);
    fs::remove_all(no_golfers, ec);
    const double season_new = reporter.mean("BM_SeasonNew/iterations:8/repeats:5");
    const double import = reporter.mean("BM_ImportEveryGolfer/iterations:8/repeats:5");
    const double pdf = reporter.mean("BM_WeeklyPdf/repeats:3");
    const double with_chart = reporter.mean("BM_WeeklyPdfWithChart/repeats:3");
    if (season_new > 0 && import > 0)
        std::printf("season new %.1f ms, import of every golfer %.1f ms: ratio %.2f (at most 3)\n",
                    season_new * 1e3, import * 1e3, season_new / import);
    if (pdf > 0 && with_chart > 0)
        std::printf("weekly PDF %.2f ms, with the chart page %.2f ms: the page adds %.2f ms (at most 10)\n",
                    pdf * 1e3, with_chart * 1e3, (with_chart - pdf) * 1e3);
    data_set = nullptr;
    benchmark::Shutdown();
    return 0;
}
