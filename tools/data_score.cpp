// fairquill-data score [--store] / week: the week's scoring sheet and the
// week's results as CSV, without a printer.
//
// Both work for CurrentWeek of curwk.dat on the data set of the current
// directory and run the same functions as Print Weekly Report: the results
// retrieval, then (score) the league of the reporting team, the first team
// in owner ID order, with every category that the league has on and the
// week's totals. Every message that the run shows in its status window is
// written to the standard error as a line "COMMAND: message".
//
// score: one row per team of the league in standings order: rank, owner_id,
// last_name, first_name, trades (this week's), then the columns of every
// scoring category in the order of the category table (scoring/categories.h),
// then week_points and season_points. Points are in tenths of a point; a
// category's points are those that enter the week's total (cut_points and
// trade_points are 0 when both penalty categories are off); a figure (the
// average the Weekly Scoring Avg category ranked by, 0.00 when the category
// is off) has two decimals. --store also writes each team's points of the
// week, as the weekly report does.
//
// week: one row per finisher and then one per missed cut of each tour, PGA,
// LPGA, SENIOR, in list order; a cut has place -1, round 1 -1 and total -1. A
// tour without a tournament this week has no rows. The week's tournament of
// each tour (or <None>) is written to the standard error.
#include <cstdio>
#include <cstring>
#include <string>

#include "charset/cp437.h"
#include "league/records.h"
#include "db/store.h"
#include "scoring/categories.h"
#include "scoring/scoring.h"
#include "scoring/week_results.h"
#include "season/week.h"
#include "season/week_observer.h"
#include "tools/data_commands.h"
#include "tools/csv.h"
#include "tools/data_text.h"

namespace {

constexpr const char* kParFile = "golf.par";

// A name of the team as a CSV field: UTF-8, marked where a spreadsheet would
// take it for a formula, quoted where it needs it.
std::string csv_text(const char* text, std::size_t max) {
    return csv::quote_text(charset::cp437_to_utf8(std::string(text, strnlen(text, max))));
}

bool week_usable(const char* command) {
    data_text::load_current_week_telling(command);
    if (CurrentWeek < 0 || CurrentWeek >= league::kWeeks) {
        std::fprintf(stderr, "%s: curwk.dat holds week %d, not a week of the season\n", command,
                     CurrentWeek);
        return false;
    }
    return true;
}

// The reporting team's record stays in this buffer for the whole run: it is the
// owner file's current record that the loading and the storing put back.
league::OwnerBytes reporting_team_bytes{};

int score_week(bool store) {
    if (!week_usable("score"))
        return 1;
    if (store_open(kParFile) != 0) {
        std::fprintf(stderr, "score: Can't open ISAM files ! (isam_err=%d isam_fil=%d: %s)\n", isam_err,
                     isam_fil, store_error_text(isam_err));
        return 1;
    }
    if (store_first(league::kKeyOwnerId, reporting_team_bytes.data()) != 0) {
        std::fprintf(stderr, "score: There are no TEAMS defined yet\n");
        store_close();
        return 1;
    }
    league::OwnerRecord reporting;
    league::decode(reporting_team_bytes.data(), &reporting);
    store_close();

    WeekMessageLines lines(data_text::utf8_stderr(), "score");
    if (retrieve_week_results(CurrentWeek, &week_results, &lines) == 0)
        return 1;
    if (store_open(kParFile) != 0) {
        std::fprintf(stderr, "score: Can't open ISAM files ! (isam_err=%d isam_fil=%d: %s)\n", isam_err,
                     isam_fil, store_error_text(isam_err));
        return 1;
    }

    int rc = 0;
    if (score_league_week(&league_week, week_results, reporting, CurrentWeek, false, &lines) == 0) {
        rc = 1;
    } else if (store && store_week_points(&league_week, &lines, season::kByScoreStore) == 0) {
        rc = 1;
    }
    if (store_close() != 0 && store) {
        std::fprintf(stderr, "score: closing the data set failed: isam_err=%d isam_fil=%d (%s)\n",
                     isam_err, isam_fil, store_error_text(isam_err));
        rc = 1;
    }
    if (rc != 0)
        return rc;

    const LeagueWeek& lw = league_week;
    std::printf("rank,owner_id,last_name,first_name,trades");
    for (const ScoringCategory& c : scoring_categories()) {
        for (const CategoryPoints& p : c.fields())
            std::printf(",%s", p.column);
        if (c.figure.column != nullptr)
            std::printf(",%s", c.figure.column);
    }
    std::printf(",week_points,season_points\n");
    int rank = 0;
    for (int i : lw.standings) {
        const league::OwnerRecord& team = lw.teams[i];
        std::printf("%d,%ld,%s,%s,%d", ++rank, static_cast<long>(team.owner_id),
                    csv_text(team.last_name, sizeof team.last_name).c_str(),
                    csv_text(team.first_name, sizeof team.first_name).c_str(), lw.trades[i]);
        for (const ScoringCategory& c : scoring_categories()) {
            const bool counts = c.counts(lw.league);
            for (const CategoryPoints& p : c.fields())
                std::printf(",%d", counts ? lw.scores[i].*p.field : 0);
            if (c.figure.column != nullptr)
                std::printf(",%.2f", c.figure.of(lw, i));
        }
        std::printf(",%d,%ld\n", lw.week_points[i], static_cast<long>(lw.season_points[i]));
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "score: cannot write the standard output\n");
        return 1;
    }
    return 0;
}

int run_score(int argc, char** argv) {
    const bool store = argc == 2 && std::strcmp(argv[1], "--store") == 0;
    if (argc > 2 || (argc == 2 && !store)) {
        std::fprintf(stderr, "usage: fairquill-data score [--store]\n");
        return 2;
    }
    return score_week(store);
}

int list_week() {
    if (!week_usable("week"))
        return 1;
    WeekMessageLines lines(data_text::utf8_stderr(), "week");
    if (retrieve_week_results(CurrentWeek, &week_results, &lines) == 0)
        return 1;
    std::printf("tour,place,golfer_id,last_name,first_name,round1,round2,round3,round4,round5,"
                "total_strokes,money\n");
    for (int p = 0; p < kTourCount; ++p) {
        for (const GolferWeekResult& r : week_results.finishers[p]) {
            std::printf("%s,%d,%d,%s,%s,%d,%d,%d,%d,%d,%d,%ld\n", tour_name(p), r.place,
                        r.golfer_id, csv_text(r.last_name, sizeof r.last_name).c_str(),
                        csv_text(r.first_name, sizeof r.first_name).c_str(), r.round_strokes[0],
                        r.round_strokes[1], r.round_strokes[2], r.round_strokes[3],
                        r.round_strokes[4], r.total_strokes, static_cast<long>(r.money));
        }
        for (const CutEntry& c : week_results.cuts[p]) {
            std::printf("%s,-1,%d,%s,%s,-1,0,0,0,0,-1,0\n", tour_name(p), c.golfer_id,
                        csv_text(c.last_name, sizeof c.last_name).c_str(),
                        csv_text(c.first_name, sizeof c.first_name).c_str());
        }
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "week: cannot write the standard output\n");
        return 1;
    }
    return 0;
}

int run_week(int argc, char** /*argv*/) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: fairquill-data week\n");
        return 2;
    }
    return list_week();
}

const FairquillDataCommand
    score_command("score", run_score,
                  "score [--store]       the week's scoring of the first team's league as CSV\n"
                  "                        (--store also stores each team's points of the week)");
const FairquillDataCommand
    week_command("week", run_week,
                 "week                  the week's finishers and cuts of each tour as CSV");

} // namespace
