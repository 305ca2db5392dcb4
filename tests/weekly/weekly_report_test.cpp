// Print Weekly Report on the fixture league of the scoring tests: whole
// print jobs against golden files worked out by hand, the label, the stored
// points, Esc, and the runs that print nothing.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "db/store.h"
#include "reports/print_job.h"
#include "reports/printer_profile.h"
#include "reports/report_output.h"
#include "reports/results_report.h"
#include "reports/status_window.h"
#include "season/week.h"
#include "tests/reports/reports_support.h"
#include "tests/scoring/scoring_support.h"
#include "tests/weekly/weekly_support.h"
#include "ui/backend.h"
#include "ui/kit.h"
#include "weekly/weekly_report.h"

using namespace scoring_test;
using reports_test::print_folder_files;
using reports_test::read_file;
using reports_test::same_bytes;
using weekly_test::golden_bytes;

namespace {

// Every message the run tells, and an Esc at the check of a given number.
class Recorder : public WeekObserver {
public:
    // Just the text is kept; the number and the flag are dropped, so the tests compare the wording
    // and the order of the messages.
    void failure(int, const std::string& text, bool) override { messages.push_back(text); }
    void progress(int, int, int, const std::string& text) override {
        // The trailing blanks of a progress line are cut off. For a text of blanks alone the
        // search gives npos, and npos + 1 wraps to 0, so an empty line is recorded.
        progress_lines.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    // The count goes up before it is compared, so the first check is number 1 and a stop_at of 0
    // never matches. Exactly one check answers true; any later one would answer false again.
    bool stop_requested() override { return ++checks == stop_at; }
    std::vector<std::string> messages;
    std::vector<std::string> progress_lines;
    int checks = 0;
    int stop_at = 0; // 0 = never
};

// Each test gets a fresh object, and with it its own data set and an empty recorder. SetUp leaves
// the store closed, so a test that edits records opens it first and closes it again before the
// run.
class WeeklyRunTest : public ::testing::Test {
protected:
    // The fixture league of the golden files (weekly_support.h).
    void SetUp() override {
        // The fixture writes the current week file, so it has to come before load_current_week,
        // which would otherwise not see week 2 of the fixture season.
        weekly_test::add_weekly_fixture();
        load_current_week();
        load_printer_profile();
        page_lines_left = 0; // whatever an earlier run left
    }
    void TearDown() override {
        // The write hook outlives a test, so it is put back here even when a failed assertion left
        // the test early. The store is opened again while the data member still exists, since
        // TearDown runs before members are destroyed.
        set_print_job_write(nullptr);
        if (!store_is_open())
            store_open("golf.par");
    }

    // Returns the record as stored, for comparing byte for byte. It opens the store only when it
    // is closed and then closes it again, so a test can call it before or after a run without
    // changing the state the run finds.
    std::vector<std::uint8_t> owner(std::int32_t id) {
        const bool was_open = store_is_open();
        if (!was_open)
            store_open("golf.par");
        std::vector<std::uint8_t> bytes = owner_bytes(id);
        if (!was_open)
            store_close();
        return bytes;
    }
    int week_points(std::int32_t id) {
        league::OwnerRecord o;
        // The temporary vector lives until the end of this statement, which is long enough for
        // decode to read through its pointer.
        league::decode(owner(id).data(), &o);
        return o.points_by_week[kFixtureWeek];
    }
    // The expected job is the results pages followed directly by the weekly pages, both with stamp
    // 1 in their page headers, turned into job bytes in one go.
    std::string whole_job() {
        return print_job_bytes(golden_bytes("week2_results.golden", kFixtureWeek, 1) +
                               golden_bytes("week2_weekly_pages.golden", kFixtureWeek, 1));
    }

    TempDataSet data;
    Recorder recorder;
};

TEST_F(WeeklyRunTest, PrintsTheWholeJobAndTheLabelThenStoresThePointsAndAgainTheSame) {
    {
        // A longer label of an earlier run: none of it is left after the new one.
        std::FILE* old = std::fopen("alpt3", "w");
        ASSERT_NE(old, nullptr);
        // Forty lines make the old label longer than the new one, so a file that was overwritten
        // without being cut would show a leftover tail in the comparison below.
        for (int i = 0; i < 40; ++i)
            std::fputs("an earlier, longer label\n", old);
        std::fclose(old);
    }
    // The second argument says whether the points are stored; the tests that pass false look only
    // at the printed pages and the label.
    const WeeklyRunResult r = run_weekly_report(recorder, true);
    ASSERT_EQ(r.outcome, WeeklyRun::kDone)
        << (recorder.messages.empty() ? "" : recorder.messages[0]);
    EXPECT_TRUE(recorder.messages.empty());
    // The folder must hold this one job and nothing else, so a leftover temporary file would fail
    // here too.
    ASSERT_EQ(print_folder_files(), std::vector<std::string>{r.job_path});
    EXPECT_TRUE(same_bytes(whole_job(), read_file(r.job_path)));
    const std::string label = golden_bytes("label_week2.golden", kFixtureWeek, 1);
    EXPECT_TRUE(same_bytes(label, read_file("alpt3"))) << "plain text, Linux line ends";
    EXPECT_FALSE(reports_test::file_exists("lpt2"));
    EXPECT_EQ(week_points(1), 160);
    EXPECT_EQ(week_points(2), 120);
    EXPECT_EQ(week_points(3), 60);
    EXPECT_EQ(week_points(4), 0) << "another league is neither printed nor scored";
    EXPECT_EQ(recorder.progress_lines,
              (std::vector<std::string>{
                  "League 1: Team 1 Adams", "Printing PGA Tour results ...",
                  "Printing SENIOR Tour results ...", "Printing Team Roster ...",
                  "Printing Team Trade Report ...", "Printing Team 1st,2nd,3rd Report ...",
                  "Printing Team Money Won Report ...", "Printing Team Weekly Averages ...",
                  "Printing Top Ten Report ...", "Printing Team Bonus Points ...",
                  "Printing Team Penalty Points ..."}));

    // Again for the same week: the same bytes, the same slots, one label.
    const std::vector<std::uint8_t> stored = owner(3);
    const WeeklyRunResult again = run_weekly_report(recorder, true);
    ASSERT_EQ(again.outcome, WeeklyRun::kDone);
    // The second run gets a job file of its own and leaves the first in place, which is why both
    // can still be read and compared.
    EXPECT_NE(again.job_path, r.job_path);
    EXPECT_EQ(read_file(again.job_path), read_file(r.job_path));
    // The whole record is compared, not just the points: storing sets the week's slot and does not
    // add to it, so team 3 stays at 60 and does not go to 120.
    EXPECT_EQ(owner(3), stored);
    EXPECT_EQ(read_file("alpt3"), label);
}

TEST_F(WeeklyRunTest, TournamentResultsPrintTheSamePagesWithStampZero) {
    std::string path;
    ASSERT_EQ(run_tournament_results(&recorder, &path), 1);
    // The same golden file serves both reports; only the stamp put into its page headers differs,
    // 0 here and 1 in the weekly run.
    EXPECT_TRUE(same_bytes(print_job_bytes(golden_bytes("week2_results.golden", kFixtureWeek, 0)),
                           read_file(path)));
    EXPECT_EQ(week_points(1), 0) << "the results report stores nothing";
}

TEST_F(WeeklyRunTest, EscStopsAtOnceKeepsTheJobSoFarAndStoresNothing) {
    const std::vector<std::uint8_t> before[] = {owner(1), owner(2), owner(3)};
    // Checks: before the PGA pages, after its finishers, after its cuts.
    recorder.stop_at = 3;
    const WeeklyRunResult r = run_weekly_report(recorder, true);
    EXPECT_EQ(r.outcome, WeeklyRun::kStopped);
    const std::string results = golden_bytes("week2_results.golden", kFixtureWeek, 1);
    // The search starts at 1 to pass over the header at the very beginning, so this cuts at the
    // second header and leaves the first page alone.
    const std::string pga =
        results.substr(0, results.find(reports_test::golden_header(kFixtureWeek, 1), 1));
    // This cuts at the header that is followed by the bold Senior title, so it keeps every page
    // before the Senior results, however many there are.
    const std::string pga_pages =
        results.substr(0, results.find(reports_test::golden_header(kFixtureWeek, 1) +
                                       reports_test::codes::kBoldOn + "\n       Senior"));
    ASSERT_FALSE(r.job_path.empty());
    EXPECT_TRUE(same_bytes(print_job_bytes(pga_pages), read_file(r.job_path)));
    // Guards the golden file itself: the PGA results must run past their first page, or stopping
    // after the cuts would prove no more than stopping after one page.
    EXPECT_GT(pga_pages.size(), pga.size());
    EXPECT_EQ(owner(1), before[0]);
    EXPECT_EQ(owner(2), before[1]);
    EXPECT_EQ(owner(3), before[2]);

    // Esc already waiting at the first check: nothing printed, no job, and
    // the keys typed meanwhile are not left for the menu.
    std::filesystem::remove_all("print");
    // The x stands before Esc and must not hide it; y and z come after it and are the keys that
    // must be gone once the report returns.
    ui::kit_init_memory({'x', kKeyEsc, 'y', 'z'});
    // The result is thrown away: this takes any outcome told earlier, so that the one read below
    // belongs to this run.
    take_report_outcome();
    print_weekly_report();
    EXPECT_FALSE(key_ready());
    EXPECT_TRUE(print_folder_files().empty());
    EXPECT_EQ(owner(1), before[0]);
    EXPECT_EQ(take_report_outcome(), "Stopped: nothing printed");
    ui::kit_reset();
}

// Stands in for the system's write and fails at once, with errno set because the run tells the
// system's text for it as its second message.
ssize_t disk_full(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

// Three runs in one test, each failing at a different stage. The changes pile up: the league
// number set for the second run is still there in the third, until the teams are deleted.
TEST_F(WeeklyRunTest, NothingStoredWhenTheJobCannotBeWrittenOrTheLeagueLoadedOrNoTeam) {
    const std::vector<std::uint8_t> before[] = {owner(1), owner(2), owner(3)};
    auto unchanged = [&] {
        return owner(1) == before[0] && owner(2) == before[1] && owner(3) == before[2];
    };

    set_print_job_write(disk_full);
    WeeklyRunResult r = run_weekly_report(recorder, true);
    // Put back at once, so that the next two runs fail for their own reasons and not for a full
    // disk.
    set_print_job_write(nullptr);
    EXPECT_EQ(r.outcome, WeeklyRun::kJobFailed);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"The print job was not written whole",
                                                           "No space left on device",
                                                           "Nothing printed, no points stored"}));
    EXPECT_TRUE(print_folder_files().empty());
    EXPECT_TRUE(unchanged());

    // The reporting team's league is not in the league file.
    store_open("golf.par");
    league::OwnerRecord adams;
    league::decode(owner_bytes(1).data(), &adams);
    // Team 1 is the reporting team, and no league 9 is on file. The record is decoded, changed and
    // rewritten whole, so its other fields stay as they were.
    adams.league_id = 9;
    ASSERT_EQ(league::rewrite_record(league::kOwnerFile, adams), 0);
    // Team 1 now differs from before[0], so the run is measured against this newer copy.
    const std::vector<std::uint8_t> moved = owner_bytes(1);
    store_close();
    // The recorder adds to its list over all runs, so it is emptied to compare the messages of one
    // run alone.
    recorder.messages.clear();
    r = run_weekly_report(recorder, true);
    EXPECT_EQ(r.outcome, WeeklyRun::kNoLeague);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"League ID Not in use",
                                                           "Error Geting Leage data for team 1",
                                                           "Nothing printed, no points stored"}));
    EXPECT_TRUE(print_folder_files().empty());
    EXPECT_EQ(owner(1), moved);
    EXPECT_EQ(owner(2), before[1]);
    EXPECT_EQ(owner(3), before[2]);

    // No team at all.
    store_open("golf.par");
    for (std::int32_t id : {1, 2, 3, 4}) {
        auto key = league::owner_key_id(id);
        store_key_value(league::kKeyOwnerId, key.data());
        league::OwnerBytes bytes{};
        // DELREC is given just the file, so the record it deletes is the one this search has just
        // found; the search must succeed first.
        ASSERT_EQ(store_find_equal(league::kKeyOwnerId, key.data(), bytes.data()), 0);
        ASSERT_EQ(DELREC(league::kOwnerFile), 0);
    }
    store_close();
    recorder.messages.clear();
    r = run_weekly_report(recorder, true);
    EXPECT_EQ(r.outcome, WeeklyRun::kNoTeams);
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"There are no TEAMS defined yet"});
    EXPECT_TRUE(print_folder_files().empty());
    EXPECT_EQ(read_file("alpt3"), "") << "the earlier runs' label is emptied, none written";
}

TEST_F(WeeklyRunTest, ATradeFromAGolferNoLongerOnFileShowsQuestionMarks) {
    // Team 1's first slot held golfer 999, whom the golfer file does not
    // know, last week.
    store_open("golf.par");
    league::OwnerRecord adams;
    league::decode(owner_bytes(1).data(), &adams);
    // The second index is the week. Slot 0 holds 999 in week 1 and still holds Abe in week 2, and
    // that difference is what makes a trade.
    adams.roster[0][kFixtureWeek - 1] = 999;
    ASSERT_EQ(league::rewrite_record(league::kOwnerFile, adams), 0);
    store_close();
    const WeeklyRunResult r = run_weekly_report(recorder, false);
    // An unknown golfer in last week's slot does not stop the run; one in the current week's slot
    // does, as the test with golfer 999 on team 2 shows.
    ASSERT_EQ(r.outcome, WeeklyRun::kDone);
    const std::string job = read_file(r.job_path);
    const std::size_t trades = job.find("TEAM TRADES");
    ASSERT_NE(trades, std::string::npos);
    // The search begins at the trades heading, so a similar line on an earlier page cannot satisfy
    // it.
    EXPECT_NE(
        job.find(std::string(9, ' ') + "1  ???????? for Abe" + std::string(10, ' ') + "1 ", trades),
        std::string::npos)
        << job.substr(trades, 600);
}

TEST_F(WeeklyRunTest, WeekZeroPrintsNoTradesPageAndDayZeroOfTheYear) {
    write_current_week(0, kFixtureSeason);
    // SetUp has already loaded week 2, so the week file just written must be read again.
    load_current_week();
    const WeeklyRunResult r = run_weekly_report(recorder, false);
    ASSERT_EQ(r.outcome, WeeklyRun::kDone);
    const std::string job = read_file(r.job_path);
    EXPECT_EQ(job.find("TOURNAMENT RESULTS"), std::string::npos) << "no tournament in week 0";
    EXPECT_NE(job.find("TEAM ROSTER"), std::string::npos);
    EXPECT_EQ(job.find("TEAM TRADES"), std::string::npos);
    EXPECT_NE(job.find("TEAM SCORES YEAR TO DATE 01/00/91"), std::string::npos);
    EXPECT_NE(read_file("alpt3").find("00-00001"), std::string::npos);
    EXPECT_EQ(week_points(1), 0) << "--no-store stores nothing";
}

TEST_F(WeeklyRunTest, NoCategoryOnPutsTheSummaryRightUnderThePageHeader) {
    store_open("golf.par");
    auto key = league::league_key_id(1);
    store_key_value(league::kKeyLeagueId, key.data());
    league::LeagueRecord league;
    ASSERT_EQ(league::find_equal(league::kKeyLeagueId, key.data(), &league), 0);
    // Zero in a category's field switches that category off.
    league.top_three_finishers = league.top_ten_finishers = league.weekly_money_won = 0;
    league.weekly_scoring_avg = league.bonus_points = 0;
    league.penalty_points_if_cut = league.penalty_pts_on_trades = 0;
    ASSERT_EQ(league::rewrite_record(league::kLeagueFile, league), 0);
    store_close();
    const WeeklyRunResult r = run_weekly_report(recorder, true);
    ASSERT_EQ(r.outcome, WeeklyRun::kDone);
    const std::string header = reports_test::golden_header(kFixtureWeek, 1);
    const std::string trades_end = reports_test::codes::kNormal + "\f";
    // After the form feed that ends the trades page come two headers with nothing between them,
    // where category lines would otherwise stand. The text goes through print_job_bytes because
    // the file holds the job in that form.
    EXPECT_NE(
        read_file(r.job_path)
            .find(print_job_bytes(trades_end + header + header + reports_test::codes::kNormal)),
        std::string::npos);
    // Storing was asked for, yet teams 1 and 3 stay at 0 instead of 160 and 60, as no category
    // gives points.
    EXPECT_EQ(week_points(1), 0);
    EXPECT_EQ(week_points(3), 0);
}

} // namespace

namespace {

TEST_F(WeeklyRunTest, ARosteredGolferFoundNowhereStopsTheRunBeforeAnythingIsPrinted) {
    store_open("golf.par");
    league::OwnerRecord baker;
    league::decode(owner_bytes(2).data(), &baker);
    // The bad golfer is on team 2 while team 1 is the reporting team: the whole league must load
    // before a page is printed.
    baker.roster[1][kFixtureWeek] = 999;
    ASSERT_EQ(league::rewrite_record(league::kOwnerFile, baker), 0);
    store_close();
    // Taken after the edit, so team 2's changed record is the one that must stay untouched.
    const std::vector<std::uint8_t> before[] = {owner(1), owner(2), owner(3)};
    const WeeklyRunResult r = run_weekly_report(recorder, true);
    EXPECT_EQ(r.outcome, WeeklyRun::kNoLeague);
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{"Can't find golfer 999 on team 2",
                                        "Error Geting Leage data for team 1",
                                        "Nothing printed, no points stored"}));
    EXPECT_TRUE(print_folder_files().empty());
    EXPECT_EQ(owner(1), before[0]);
    EXPECT_EQ(owner(2), before[1]);
    EXPECT_EQ(owner(3), before[2]);
}

} // namespace

// A link planted at the label file's name is not written through: the run
// names what stands there, prints nothing and stores nothing.
TEST_F(WeeklyRunTest, ALinkAtTheLabelFileIsRefusedAndNothingIsWrittenThroughIt) {
    reports_test::write_file("elsewhere.txt", "not the program's");
    ASSERT_EQ(::symlink("elsewhere.txt", "alpt3"), 0);
    const std::vector<std::uint8_t> before = owner(1);
    const WeeklyRunResult r = run_weekly_report(recorder, true);
    EXPECT_EQ(r.outcome, WeeklyRun::kJobFailed);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages[0], "alpt3 is a link, not a file");
    EXPECT_EQ(read_file("elsewhere.txt"), "not the program's");
    // The link must still be a link: the run neither writes to its target nor replaces it with a
    // file of its own.
    EXPECT_TRUE(std::filesystem::is_symlink("alpt3"));
    EXPECT_TRUE(print_folder_files().empty());
    EXPECT_EQ(owner(1), before);
}

// A folder where the store cannot be opened says why, not that there are no
// teams: here golf.par is gone.
TEST_F(WeeklyRunTest, AStoreThatCannotBeOpenedIsToldInWords) {
    if (store_is_open())
        store_close();
    std::filesystem::rename("golf.par", "golf.par.away");
    const WeeklyRunResult r = run_weekly_report(recorder, true);
    // The file goes back before anything is checked, because TearDown opens the store from it.
    std::filesystem::rename("golf.par.away", "golf.par");
    // The outcome is the same as for a league without teams; only the message tells the two cases
    // apart.
    EXPECT_EQ(r.outcome, WeeklyRun::kNoTeams);
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{"Can't open the league's files: no league in this folder: "
                                        "run fairquill-data init [102 0]"}));
    EXPECT_TRUE(print_folder_files().empty());
}
