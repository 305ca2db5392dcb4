// fairquill-data report weekly [--no-store] / report results: the week's
// printed reports without the screen, for a secretary who runs the week from
// a script. They run the same code as the menu items and write the same
// print job into print/ (and, for weekly, the label into alpt3); the
// messages the menu shows in its status window are written to the standard
// error as lines, and the path of the job written to the standard output.
//
// weekly: Print Weekly Report for CurrentWeek of curwk.dat, with the printer
// codes of qvlprint.dat; the week's points are stored as the menu stores them
// unless --no-store is given.
// results: the Tournament Results report of the week.
#include <cstdio>
#include <cstring>
#include <string>

#include "reports/print_job.h"
#include "reports/printer_profile.h"
#include "reports/results_report.h"
#include "season/week.h"
#include "season/week_observer.h"
#include "tools/data_commands.h"
#include "tools/data_text.h"
#include "weekly/weekly_report.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: fairquill-data report weekly [--no-store]\n"
                         "       fairquill-data report results\n");
    return 2;
}

int report_weekly(bool store) {
    WeekMessageLines lines(data_text::utf8_stderr(), "report");
    const WeeklyRunResult r = run_weekly_report(lines, store);
    if (!r.job_path.empty())
        std::printf("%s\n", r.job_path.c_str());
    switch (r.outcome) {
    case WeeklyRun::kDone:
        if (store)
            std::fprintf(stderr, "report: the week's points are stored\n");
        return 0;
    case WeeklyRun::kStopped:
        return 1;
    case WeeklyRun::kStoreFailed:
        std::fprintf(stderr, "report: printed, but not every team's points were stored\n");
        return 1;
    default:
        return 1;
    }
}

int report_results() {
    WeekMessageLines lines(data_text::utf8_stderr(), "report");
    std::string path;
    if (run_tournament_results(&lines, &path) == 0)
        return 1;
    if (path.empty())
        std::fprintf(stderr, "report: no tour has a tournament this week; nothing printed\n");
    else
        std::printf("%s\n", path.c_str());
    return 0;
}

int run_report(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const bool weekly = std::strcmp(argv[1], "weekly") == 0;
    const bool results = std::strcmp(argv[1], "results") == 0;
    bool store = true;
    if (weekly && argc == 3 && std::strcmp(argv[2], "--no-store") == 0) {
        store = false;
    } else if (!(weekly || results) || argc != 2) {
        return usage();
    }
    data_text::load_current_week_telling("report");
    if (const std::string refused = load_printer_profile(); !refused.empty())
        std::fprintf(stderr, "report: %s: it was not read, and the built-in printer codes are used\n",
                     refused.c_str());
    return weekly ? report_weekly(store) : report_results();
}

const FairquillDataCommand
    report_command("report", run_report,
                   "report weekly [--no-store]\n"
                   "                        print the weekly report into print/ and store the\n"
                   "                        week's points (--no-store: print only)\n"
                   "  report results        print the week's tournament results into print/");

} // namespace
