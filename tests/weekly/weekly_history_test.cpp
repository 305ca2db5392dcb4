// Every change of a team's stored points leaves its line in history.csv,
// written with the points (both or neither): a first run, a run again that
// changes nothing, a corrected week (which the run says), score --store and
// import points; a damaged history never stops a report; and the storing
// killed, torn or cut at any write leaves the points and their history
// together once the next start has run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/io.h"
#include "db/store.h"
#include "reports/printer_profile.h"
#include "reports/report_output.h"
#include "season/points_history.h"
#include "season/week.h"
#include "tests/db/cut_io.h"
#include "tests/scratch_files.h"
#include "tests/season/next_start.h"
#include "tests/reports/reports_support.h"
#include "tests/scoring/scoring_support.h"
#include "tests/weekly/weekly_support.h"
#include "weekly/weekly_report.h"

using namespace scoring_test;
using reports_test::read_file;

namespace {

namespace fs = std::filesystem;

// Stands in for the status window: it keeps the texts in the order they came and counts the waits
// for a key. acknowledge() returns at once, so a run that would wait for the user goes straight
// on.
class Recorder : public WeekObserver {
public:
    void failure(int, const std::string& text, bool) override { messages.push_back(text); }
    void progress(int, int, int, const std::string& text) override { progress_lines.push_back(text); }
    void acknowledge(int) override { ++acknowledged; }
    std::vector<std::string> messages;
    std::vector<std::string> progress_lines;
    int acknowledged = 0;
};

using fqtest::lines_of;

// A history line without its time, which is the run's own.
std::string untimed(const std::string& line) {
    // The time must carry a numeric offset, as in "+00:00", and end at a comma; a line with a bare
    // "Z" or no offset fails here.
    static const std::regex kWhen(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d,)");
    EXPECT_TRUE(std::regex_search(line, kWhen)) << line;
    // The time holds no comma, so the first one ends it. In a line with no comma at all, npos + 1
    // wraps to 0 and the whole line comes back, to show up in the caller's comparison.
    return line.substr(line.find(',') + 1);
}
// Every line is expected to start with a time, so callers cut the header, or the history they
// already know, off the text first.
std::vector<std::string> untimed_lines(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(text))
        out.push_back(untimed(l));
    return out;
}

// Each test gets its own data set with the weekly fixture in it. The tests close the store before
// their first run, because the helpers here and the tool's runs open it for themselves.
class WeeklyHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        weekly_test::add_weekly_fixture();
        load_current_week();
        load_printer_profile();
        // This count is a global that outlives a test, so it is reset lest an earlier test's page
        // position shift the page breaks of this one.
        page_lines_left = 0;
    }
    // The points come in the order of the owner ids, so index i belongs to team i + 1; the
    // corrected-week test builds its expected lines on that.
    std::vector<int> stored_points() {
        store_open("golf.par");
        std::vector<int> points;
        for (std::int32_t id : {1, 2, 3}) {
            league::OwnerRecord o;
            league::decode(owner_bytes(id).data(), &o);
            points.push_back(o.points_by_week[kFixtureWeek]);
        }
        store_close();
        return points;
    }
    // Gives Late (Baker's golfer) another week: the week's points change.
    void correct_the_week() {
        // A failed ASSERT leaves only this helper, not the test that called it. The test notices
        // anyway, because it goes on to require that the points differ after the next run.
        ASSERT_EQ(store_open("golf.par"), 0);
        auto key = league::golfer_key_id(5);
        store_key_value(league::kKeyGolferId, key.data());
        league::GolferRecord late;
        ASSERT_EQ(league::find_equal(league::kKeyGolferId, key.data(), &late), 0);
        late.round_scores[0][kFixtureWeek] = 62;
        late.money_by_week[kFixtureWeek] = 5000;
        ASSERT_EQ(league::rewrite_record(league::kGolferFile, late), 0);
        store_close();
    }

    // As a member it is constructed before SetUp() runs and destroyed after the test body, so the
    // fixture files are written into the temporary data set.
    TempDataSet data;
};

TEST_F(WeeklyHistoryTest, AFirstRunARunThatChangesNothingAndACorrectedWeek) {
    store_close();
    Recorder first;
    ASSERT_EQ(run_weekly_report(first, true).outcome, WeeklyRun::kDone);
    const std::string history = read_file("history.csv");
    const std::vector<std::string> lines = lines_of(history);
    // The header and one line for each of the three teams, all of which go from 0 to some points.
    ASSERT_EQ(lines.size(), 4u) << history;
    EXPECT_EQ(lines[0] + "\n", season::kHistoryHeader) << "a missing history is started anew";
    EXPECT_EQ(untimed_lines(history.substr(history.find('\n') + 1)),
              (std::vector<std::string>{"weekly report,2,1,\"Adams, Pat\",0.0,16.0",
                                        "weekly report,2,2,\"Baker, Pat\",0.0,12.0",
                                        "weekly report,2,3,\"Clark, Jo, Jr\",0.0,6.0"}));
    // A first run says nothing more and waits for no key.
    EXPECT_EQ(first.acknowledged, 0);
    EXPECT_TRUE(std::none_of(first.progress_lines.begin(), first.progress_lines.end(),
                             [](const std::string& l) { return l.find("stored before") != std::string::npos; }));

    Recorder again;
    const WeeklyRunResult same = run_weekly_report(again, true);
    ASSERT_EQ(same.outcome, WeeklyRun::kDone);
    // A team counts as changed when its new points differ from the stored ones, not because it was
    // written again.
    EXPECT_EQ(same.points_changed, 0);
    EXPECT_EQ(read_file("history.csv"), history) << "a run that changes nothing adds nothing";
    EXPECT_EQ(again.acknowledged, 0);

    // Has to be read before the next run, which overwrites these points; the history's old and new
    // figures are both checked against the stored records.
    const std::vector<int> before = stored_points();
    correct_the_week();
    Recorder corrected;
    const WeeklyRunResult r = run_weekly_report(corrected, true);
    ASSERT_EQ(r.outcome, WeeklyRun::kDone);
    const std::vector<int> after = stored_points();
    ASSERT_NE(after, before);
    const std::string now = read_file("history.csv");
    ASSERT_EQ(now.compare(0, history.size(), history), 0) << "the history is only appended to";
    std::vector<std::string> want;
    const char* names[] = {"\"Adams, Pat\"", "\"Baker, Pat\"", "\"Clark, Jo, Jr\""};
    // The expected lines come from the points themselves, so the test need not know which teams
    // the correction touches. A team going from 120 to 135 would give "12.0,13.5", and a team with
    // equal points gives no line.
    for (int i = 0; i < 3; ++i)
        if (before[static_cast<std::size_t>(i)] != after[static_cast<std::size_t>(i)])
            want.push_back("weekly report,2," + std::to_string(i + 1) + "," + names[i] + "," +
                           season::points_text(before[static_cast<std::size_t>(i)]) + "," +
                           season::points_text(after[static_cast<std::size_t>(i)]));
    EXPECT_EQ(untimed_lines(now.substr(history.size())), want);
    EXPECT_EQ(r.points_changed, static_cast<int>(want.size()));
    // The status window says so, and waits for a key.
    const std::string count = want.size() == 1 ? "the points of 1 team changed"
                                               : "the points of " + std::to_string(want.size()) +
                                                     " teams changed";
    const std::vector<std::string>& said = corrected.progress_lines;
    // Without this guard, size() - 2 would wrap around on a shorter list and index far outside it.
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[said.size() - 2], "Week 02 was stored before:");
    EXPECT_EQ(said.back(), count);
    EXPECT_EQ(corrected.acknowledged, 1);
}

TEST_F(WeeklyHistoryTest, ADamagedHistoryIsAppendedToAndReadLeniently) {
    store_close();
    // Edited by hand: a quote never closed, a line of control bytes, and no
    // line end after the last line.
    reports_test::write_file("history.csv", "not,a\"line\n\x01\x02 junk");
    Recorder run;
    ASSERT_EQ(run_weekly_report(run, true).outcome, WeeklyRun::kDone);
    const std::string history = read_file("history.csv");
    // The missing line end is added before the first new line; otherwise that line would be joined
    // to "junk" and lost to the reader.
    ASSERT_EQ(history.rfind("not,a\"line\n\x01\x02 junk\n", 0), 0u) << history;
    // Two damaged lines and three new ones: a file that already has content gets no header.
    EXPECT_EQ(lines_of(history).size(), 5u);

    const weekly_test::ToolRun shown = weekly_test::run_data_tool("history --team 3");
    EXPECT_EQ(shown.status, 0) << shown.err;
    const std::vector<std::string> table = lines_of(shown.out);
    // The heading and Clark's one line. The quote left open in the first line must not swallow the
    // lines after it, so each line is read by itself.
    ASSERT_EQ(table.size(), 2u) << shown.out;
    EXPECT_EQ(table[0].substr(0, 4), "When");
    EXPECT_NE(table[1].find("weekly report     2     3  Clark, Jo, Jr"), std::string::npos) << table[1];
    EXPECT_NE(table[1].find("     0.0       6.0"), std::string::npos) << table[1];
    // Unreadable lines are counted on standard error, while the table and the exit status 0 stay
    // as they would be without them.
    EXPECT_NE(shown.err.find("2 lines of history.csv could not be read"), std::string::npos) << shown.err;
}

TEST_F(WeeklyHistoryTest, ScoreStoreAndImportPointsSayWhatStoredThePoints) {
    store_close();
    const weekly_test::ToolRun score = weekly_test::run_data_tool("score --store");
    ASSERT_EQ(score.status, 0) << score.err;
    // The file gives points in tenths, so 75 is 7.5. Team 1 is given the 160 it already has, and
    // so leaves no line in the history below.
    reports_test::write_file("points.csv", "owner_id,week,points\n3,2,75\n1,2,160\n");
    const weekly_test::ToolRun import = weekly_test::run_data_tool("import points points.csv");
    ASSERT_EQ(import.status, 0) << import.err;
    EXPECT_EQ(untimed_lines(read_file("history.csv").substr(std::string(season::kHistoryHeader).size())),
              (std::vector<std::string>{"score --store,2,1,\"Adams, Pat\",0.0,16.0",
                                        "score --store,2,2,\"Baker, Pat\",0.0,12.0",
                                        "score --store,2,3,\"Clark, Jo, Jr\",0.0,6.0",
                                        "import points,2,3,\"Clark, Jo, Jr\",6.0,7.5"}));
    // Only week 2 was stored, so the filter leaves the heading alone.
    const weekly_test::ToolRun week1 = weekly_test::run_data_tool("history --week 1");
    EXPECT_EQ(lines_of(week1.out).size(), 1u) << week1.out;
}

// The storing killed, torn or cut by a power failure at each of its writes.
TEST_F(WeeklyHistoryTest, StoringCutAtAnyWriteKeepsThePointsAndTheirHistoryTogether) {
    // An earlier line is put in so that the test can tell a history that was appended to from one
    // that was rewritten or lost.
    reports_test::write_file("history.csv", std::string(season::kHistoryHeader) +
                                                "2026-01-01T00:00:00+00:00,weekly report,1,3,Clark,0.0,-6.5\n");
    store_close();
    LeagueWeek lw;
    ASSERT_TRUE(weekly_test::score_fixture_week(&lw));

    const fs::path here = fs::current_path();
    fqtest::ScratchDir pristine("fq-history-pristine", false);
    // Each trial starts from this copy, taken while the store is closed and before anything has
    // been stored.
    fs::copy(here, pristine.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string old_history = read_file("history.csv");
    const std::vector<int> old_points = stored_points();
    const std::vector<int> new_points = {160, 120, 60};
    const std::vector<std::string> new_lines = {
        "weekly report,2,1,\"Adams, Pat\",0.0,16.0", "weekly report,2,2,\"Baker, Pat\",0.0,12.0",
        "weekly report,2,3,\"Clark, Jo, Jr\",0.0,6.0"};

    // Runs one storing with all the store's file access going through io. Opening may already fail
    // at the cut, so the rest depends on it. The normal access is put back before a store left
    // open is abandoned, and the points are stored from a copy so that lw stays the same for every
    // trial.
    auto store_through = [&](cuttest::CutIO* io) {
        db::set_store_io(io);
        if (store_open("golf.par") == 0) {
            league::OwnerBytes again{};
            store_first(league::kKeyOwnerId, again.data());
            LeagueWeek copy = lw;
            store_week_points(&copy, nullptr);
            store_close();
        }
        db::set_store_io(nullptr);
        if (store_is_open())
            store_abandon();
    };
    // A run with no cut counts the writes, which sets the range of k below. It changes the live
    // folder, but each trial restores that first.
    cuttest::CutIO counting;
    counting.arm(cuttest::CutIO::Mode::None, 0, {});
    store_through(&counting);
    const int writes = counting.writes();
    ASSERT_GT(writes, 5);

    using Mode = cuttest::CutIO::Mode;
    for (const Mode mode : {Mode::Kill, Mode::TornKill, Mode::PowerCut}) {
        int kept_old = 0, got_new = 0;
        for (int k = 0; k < writes; ++k) {
            SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + ", write " + std::to_string(k));
            // Emptying the folder matters as much as the copy: a file left by the last trial, such
            // as the pending file, would otherwise be picked up by the next start.
            for (const auto& e : fs::directory_iterator(here))
                fs::remove_all(e.path());
            fs::copy(pristine.path(), here, fs::copy_options::recursive);
            std::vector<std::string> files;
            for (const auto& e : fs::directory_iterator(here))
                if (e.is_regular_file())
                    files.push_back(e.path().filename().string());
            cuttest::CutIO io;
            io.arm(mode, k, files);
            store_through(&io);
            io.cut();
            season_test::next_start();
            season_test::next_start(); // a second start finds nothing more to do
            // The pending file must be gone after recovery, or a later start would act on it
            // again.
            EXPECT_FALSE(fs::exists(season::kPendingFile));
            const std::vector<int> points = stored_points();
            const std::string history = read_file("history.csv");
            // Either outcome is right, but only whole: the old points with the history byte for
            // byte as it was, or 160, 120 and 60 with exactly three lines added. Any mixture fails
            // in one branch or the other.
            if (points == old_points) {
                ++kept_old;
                EXPECT_EQ(history, old_history);
            } else {
                ++got_new;
                EXPECT_EQ(points, new_points);
                ASSERT_EQ(history.compare(0, old_history.size(), old_history), 0) << history;
                EXPECT_EQ(untimed_lines(history.substr(old_history.size())), new_lines);
            }
        }
        // Both outcomes must turn up in each mode. If one never did, the cuts would not have
        // reached both sides of the moment from which the storing is carried through.
        EXPECT_GT(kept_old, 0);
        EXPECT_GT(got_new, 0);
    }
}

} // namespace
