// The run of Print Weekly Report: its streams and the reporting team, then
// one way through the week: the retrieval, the scoring of every category,
// the report and summary as one print job, the week's points stored last.
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include <unistd.h>

#include "db/safe_files.h"
#include "db/store.h"
#include "league/store_words.h"
#include "reports/pdf_pages.h"
#include "reports/print_job.h"
#include "reports/results_report.h"
#include "reports/standings_chart.h"
#include "reports/status_window.h"
#include "reports/text_format.h"
#include "season/standings.h"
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

// The chart page of the week's standings, with the points of this week as
// the run scored them.
reports::AddedPage standings_chart_page(const LeagueWeek& lw) {
    const season::Standings standings = season::standings_after(
        std::span<const league::OwnerRecord>(lw.teams, static_cast<std::size_t>(lw.team_count())),
        lw.week);
    const std::string league_name(reports::RecordText::of(lw.league.league_name));
    return reports::standings_added_page(standings, league_name, season_year);
}

// A week stored again whose points changed says so before the run ends,
// so that a correction never passes unnoticed.
void tell_points_changed(WeekObserver& o, const LeagueWeek& lw) {
    const auto n = static_cast<int>(lw.points_changed.size());
    if (!lw.stored_before || n == 0)
        return;
    o.clear();
    o.progress(1, 2, kAttrInfo, week_message("Week %02d was stored before:", lw.week));
    o.progress(2, 2, kAttrInfo,
               n == 1 ? std::string("the points of 1 team changed")
                      : week_message("the points of %d teams changed", n));
    o.acknowledge(3);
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
    // The job's PDF ends with the season standings as a chart (the job
    // itself is as printed); a job stopped part way has no standings.
    std::optional<reports::PagesOfNextPdf> chart;
    if (report != kTeamReportStopped)
        chart.emplace(std::vector<reports::AddedPage>{standings_chart_page(league_week)});
    // The week's points are stored only once the whole job is on disk.
    const PrintJobResult job = streams.printer.close();
    chart.reset();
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
    if (store) {
        result.points_changed = static_cast<int>(league_week.points_changed.size());
        tell_points_changed(o, league_week);
    }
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
