// fairquill-data report: the same print jobs as the menu items, from a script.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/store.h"
#include "reports/print_job.h"
#include "tests/reports/reports_support.h"
#include "tests/scoring/scoring_support.h"
#include "tests/weekly/weekly_support.h"

using namespace scoring_test;
using namespace weekly_test;
using reports_test::read_file;
using reports_test::same_bytes;

namespace {

// The print jobs of print/, each of which has its PDF beside it, and nothing
// else is there.
std::vector<std::string> print_jobs() {
    for (const std::string& f : reports_test::print_folder_files())
        EXPECT_TRUE(f.ends_with(".prn")) << f;
    const std::vector<std::string> jobs = reports_test::print_jobs();
    // The last four characters are the ".prn" checked above, so a job "x.prn" must have "x.pdf"
    // next to it.
    for (const std::string& j : jobs)
        EXPECT_TRUE(reports_test::file_exists(j.substr(0, j.size() - 4) + ".pdf")) << j;
    return jobs;
}

// Opens and closes the store itself, so it is called only between runs of the tool. The points are
// whole tenths: 160 stands for 16.0.
int stored_points(std::int32_t id) {
    store_open("golf.par");
    league::OwnerRecord o;
    league::decode(owner_bytes(id).data(), &o);
    store_close();
    return o.points_by_week[kFixtureWeek];
}

// The three runs share one data set, so their jobs pile up in print/ and each run is checked
// through the last job of the list. That works only while print_jobs() gives the jobs oldest
// first.
TEST(ReportCli, WeeklyPrintsTheMenusJobAndStoresUnlessNoStore) {
    TempDataSet data;
    add_weekly_fixture();
    const std::string job = print_job_bytes(golden_bytes("week2_results.golden", 2, 1) +
                                            golden_bytes("week2_weekly_pages.golden", 2, 1));

    // The run without storing has to come first: once a storing run had written 160 for team 1,
    // points left at 0 could no longer be seen.
    ToolRun r = run_data_tool("report weekly --no-store");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> jobs = print_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    // Standard output carries the job's path and nothing else, so a script can take it as it is;
    // the messages go to standard error.
    EXPECT_EQ(r.out, jobs[0] + "\n");
    EXPECT_TRUE(same_bytes(job, read_file(jobs[0])));
    EXPECT_EQ(stored_points(1), 0);
    // The status window's messages as lines on the standard error.
    EXPECT_NE(r.err.find("report: PGA Pga Open, ending 91/01/13\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("report: League 1: Team 1 Adams\nreport: Printing PGA Tour results ...\n"),
              std::string::npos)
        << r.err;

    r = run_data_tool("report weekly");
    ASSERT_EQ(r.status, 0) << r.err;
    jobs = print_jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(r.out, jobs[1] + "\n");
    EXPECT_EQ(read_file(jobs[1]), read_file(jobs[0]));
    EXPECT_EQ(stored_points(1), 160);
    EXPECT_EQ(stored_points(2), 120);
    EXPECT_EQ(stored_points(3), 60);
    EXPECT_TRUE(same_bytes(golden_bytes("label_week2.golden", 2, 1), read_file("alpt3")));

    r = run_data_tool("report results");
    ASSERT_EQ(r.status, 0) << r.err;
    jobs = print_jobs();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(r.out, jobs[2] + "\n");
    EXPECT_TRUE(same_bytes(print_job_bytes(golden_bytes("week2_results.golden", 2, 0)),
                           read_file(jobs[2])));
}

TEST(ReportCli, FailuresAreLinesAndAnExitStatus) {
    TempDataSet data;
    add_weekly_fixture();
    // Status 2 is for a command line that is not accepted: no report named, an unknown switch, a
    // switch that "report results" does not take. Status 1, further down, is for a run that
    // failed.
    EXPECT_EQ(run_data_tool("report").status, 2);
    EXPECT_EQ(run_data_tool("report weekly --store").status, 2);
    EXPECT_EQ(run_data_tool("report results --no-store").status, 2);

    // The print folder cannot be made: nothing printed, nothing stored.
    reports_test::write_file("print", "");
    ToolRun r = run_data_tool("report weekly");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("report: The print job was not written whole\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("report: Nothing printed, no points stored\n"), std::string::npos);
    // Points are stored only after the job is written, so a failed print leaves team 1 at 0.
    EXPECT_EQ(stored_points(1), 0);

    // No data set here: the messages of the menu's runs.
    std::rename("golf.par", "golf.par.away");
    // The plain file named print is still in the way, yet the message expected is the one about
    // the league's files.
    r = run_data_tool("report weekly");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("report: Can't open the league's files: no league in this folder: run "
                         "fairquill-data init [102 0]\n"),
              std::string::npos)
        << r.err;
    r = run_data_tool("report results");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("report: Can't open ISAM files !\n"), std::string::npos) << r.err;
    std::rename("golf.par.away", "golf.par");
}

} // namespace
