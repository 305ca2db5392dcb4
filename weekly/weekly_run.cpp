// The run of Print Weekly Report: its streams and the reporting team, then
// one way through the week: the retrieval, the scoring of every category,
// the report and summary as one print job, the week's points stored last.
#include <cstdio>
#include <string>

#include <unistd.h>

#include "db/safe_files.h"
#include "db/store.h"
#include "league/store_words.h"
#include "reports/print_job.h"
#include "reports/results_report.h"
#include "reports/status_window.h"
#include "season/week.h"
#include "ui/kit.h"
#include "weekly/weekly_report.h"

namespace {

constexpr const char* kParFile = "golf.par";
// What a run that fails before its job is written tells last.
constexpr const char* kNothingPrinted = "Nothing printed, no points stored";

// The reporting team's record stays in this buffer for the whole run: it is
// the owner file's current record that the loading and the storing put back.
league::OwnerBytes reporting_team_bytes{};

// The label file, opened for writing from its start. It is not emptied on
// opening but cut to what the run wrote when it is closed (close_label_file):
// a file emptied on opening is pushed out to the disk when it is closed,
// which costs more than the rest of writing the label. A link or anything
// but a regular file at the name is refused (*refused says so) and left as
// it is.
std::FILE* open_label_file(std::string* refused) {
    const int fd = db::open_regular_rw(kLabelFile, true, refused);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "w+");
    if (f == nullptr)
        ::close(fd);
    return f;
}

// Ends the label file after what was written (nothing when the run stopped
// before the label): whatever an earlier, longer label left is cut off. As
// with the label's own writes, a failure here is not the run's.
void close_label_file(std::FILE* f) {
    if (std::fflush(f) == 0) {
        const long written = std::ftell(f);
        if (written >= 0)
            static_cast<void>(::ftruncate(::fileno(f), written));
    }
    std::fclose(f);
}

// The three streams of a run, closed whatever happens.
struct Streams {
    PrintJob printer;           // "PRN"
    std::FILE* lpt2 = nullptr;  // opened, never written
    std::FILE* label = nullptr; // alpt3
    ~Streams() {
        if (lpt2 != nullptr)
            std::fclose(lpt2);
        if (label != nullptr)
            close_label_file(label);
        if (printer.is_open())
            printer.discard();
    }
};

void no_teams(WeekObserver& o) {
    o.failure(1, "There are no TEAMS defined yet", true);
    o.acknowledge(3);
}

// The store could not be opened: why, in words.
void cannot_open(WeekObserver& o) {
    o.failure(1, "Can't open the league's files: " + league::store_failure_text(isam_err, isam_fil),
              true);
    o.acknowledge(4);
}

} // namespace

WeeklyRunResult run_weekly_report(WeekObserver& o, bool store) {
    WeeklyRunResult result;
    Streams streams;
    const bool store_opened = store_open(kParFile) == 0;
    streams.lpt2 = open_null_device();
    std::string label_refused;
    streams.label = open_label_file(&label_refused);

    if (!store_opened) {
        cannot_open(o);
        result.outcome = WeeklyRun::kNoTeams;
        return result;
    }
    if (store_first(league::kKeyOwnerId, reporting_team_bytes.data()) != 0) {
        no_teams(o);
        if (store_opened)
            store_close();
        result.outcome = WeeklyRun::kNoTeams;
        return result;
    }
    if (!streams.printer.is_open() || streams.lpt2 == nullptr || streams.label == nullptr) {
        const std::string why = streams.label != nullptr ? "Can't open the printer"
                                : label_refused.empty() ? "Can't open the label file alpt3"
                                                        : label_refused;
        o.failure(1, why.c_str(), true);
        o.failure(2, kNothingPrinted, false);
        o.acknowledge(3);
        store_close();
        result.outcome = WeeklyRun::kJobFailed;
        return result;
    }
    league::OwnerRecord reporting;
    league::decode(reporting_team_bytes.data(), &reporting);

    // The week: the store stays open for the whole run, the retrieval reads
    // on it. The owner file's current record is the reporting team again
    // afterwards, for the loading and the storing to put back.
    retrieve_week_results_open(CurrentWeek, &week_results, &o);
    store_first(league::kKeyOwnerId, reporting_team_bytes.data());

    o.clear();
    // The label needs the reporting team alone: it is written before the
    // scoring, so that a league that cannot be loaded still leaves it.
    print_mailing_label(streams.label, reporting);

    // Every category scored and totalled, then every page printed from the
    // scored table, then (below) the points stored.
    if (score_league_week(&league_week, week_results, reporting, CurrentWeek, false, &o,
                          kNothingPrinted) == 0) {
        streams.printer.discard(); // nothing was printed
        store_close();
        result.outcome = WeeklyRun::kNoLeague;
        return result;
    }
    const int report = print_team_report(streams.printer.stream(), league_week, week_results, o);
    if (report != kTeamReportStopped)
        print_league_summary(streams.printer.stream(), league_week, week_results);

    // Stopped before the first page: there is no job to keep.
    if (report == kTeamReportStopped && streams.printer.text().empty()) {
        streams.printer.discard();
        store_close();
        result.outcome = WeeklyRun::kStopped;
        return result;
    }
    // The week's points are stored only once the whole job is on disk.
    const PrintJobResult job = streams.printer.close();
    if (!job.ok) {
        tell_print_job_failure(o, job, kNothingPrinted);
        store_close();
        result.outcome = WeeklyRun::kJobFailed;
        return result;
    }
    result.job_path = job.path;
    if (report == kTeamReportStopped) {
        store_close();
        result.outcome = WeeklyRun::kStopped;
        return result;
    }
    result.outcome = WeeklyRun::kDone;
    if (store && store_week_points(&league_week, &o) == 0)
        result.outcome = WeeklyRun::kStoreFailed;
    if (store_close() != 0 && store)
        result.outcome = WeeklyRun::kStoreFailed;
    return result;
}

void print_weekly_report() {
    StatusWindowObserver status;
    status.open_run_window();
    const WeeklyRunResult r = run_weekly_report(status, true);
    // A job that was written says "Printed: ..." by itself when it closes.
    if (r.outcome == WeeklyRun::kStopped && r.job_path.empty())
        set_report_outcome("Stopped: nothing printed");
    if (r.outcome == WeeklyRun::kStopped) {
        // The keys typed while the report was stopping are not left for the menu.
        while (key_ready())
            key_read();
    }
}
