// The week's tournament, the results retrieval and the league's scoring run
// through the store, on small data sets made in a temporary directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "league/records.h"
#include "db/store.h"
#include "scoring/scoring.h"
#include "reports/status_window.h"
#include "scoring/week_results.h"
#include "season/week.h"
#include "tests/scoring/scoring_support.h"
#include "ui/backend.h"
#include "ui/kit.h"

using namespace scoring_test;

namespace {

// The run's status window on the in-memory screen, keeping every failure
// message it is told as well.
class RecordingStatusWindow : public StatusWindowObserver {
public:
    // The vector is held by pointer and not owned, so it must outlive the window. Tests read and
    // clear that same vector directly.
    explicit RecordingStatusWindow(std::vector<std::string>* messages) : messages_(messages) {}
    // Saves the text first and then hands the call on to the base class, so a test can check the
    // exact message list and also look for the text on the in-memory screen.
    void failure(int row, const std::string& text, bool bell) override {
        messages_->push_back(text);
        StatusWindowObserver::failure(row, text, bell);
    }

private:
    std::vector<std::string>* messages_;
};

// The kit on its in-memory screen, and every failure message of the run.
class ScoringStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The kit comes up on its in-memory screen before the observer is registered, so a failure
        // reported by the code under test has a screen to go to.
        ui::kit_init_memory();
        set_week_observer(&status);
    }
    void TearDown() override {
        // Unregisters first, because status is a member of this fixture and dies with it; a
        // registration left in place would outlive the object it points to.
        set_week_observer(nullptr);
        // This runs after every test, including those that never opened the window and those that
        // closed it themselves.
        status.close_run_window();
        ui::kit_reset();
    }
    // Declared ahead of status, whose initializer takes this address. Members are destroyed in
    // reverse order, so the vector also outlives the window that writes to it.
    std::vector<std::string> messages;
    RecordingStatusWindow status{&messages};
};

// ---- the week's tournament ----------------------------------------------------

struct WeekCase {
    // The full year, copied into season_year. The schedule's records carry two-digit years
    // instead.
    int season;
    int week;
    int tour;
    const char* want; // tournament name, "" for none
};

class WeekTournamentTest : public ScoringStoreTest {};

// With d the day of the year on which a tournament ends, week w accepts it when d lies from 7w - 7
// to 7w, both included. Week 3 of 1991 ends on day 21, so days 17 and 20 both qualify and the
// later wins; week 6 starts its window at day 35, so day 28 is too old.
TEST_F(WeekTournamentTest, LatestEndingInTheEightDaysUpToTheWeeksLastDay) {
    TempDataSet data;
    struct T {
        int tour, y, m, d;
        const char* name;
    };
    const T schedule[] = {
        {1, 91, 1, 6, "P 01/06"},   {1, 91, 1, 13, "P 01/13"}, {1, 91, 1, 17, "P 01/17"},
        {1, 91, 1, 20, "P 01/20"},  {1, 91, 1, 28, "P 01/28"}, {2, 90, 12, 30, "L 90/12/30"},
        {2, 91, 2, 3, "L 02/03"},   {3, 92, 3, 4, "S 92/03/04"},
    };
    for (const T& t : schedule) {
        ASSERT_EQ(league::add_record(league::kTournamentFile, make_tournament(t.tour, t.y, t.m, t.d, 1, t.name)), 0);
    }
    // The rows sit on the edges of the window. 90/12/30 is day 364 of its own year, which is not
    // below 7 * 1 - 7 = 0, so week 1 of 1991 still accepts it. For tour 2 in week 5 the window is
    // days 28 to 35, and February 3 is day 34.
    const WeekCase cases[] = {
        {1991, 1, 1, "P 01/06"},   // day 7: ends on day 6
        {1991, 2, 1, "P 01/13"},
        {1991, 3, 1, "P 01/20"},   // two in the window (17 and 20): the later one
        {1991, 4, 1, "P 01/28"},   // ends on the week's last day itself
        {1991, 5, 1, "P 01/28"},   // ends exactly on day 7w - 7
        {1991, 6, 1, ""},          // ended more than 7 days before the week's end
        {1991, 0, 1, ""},          // week 0: nothing of tour 1 before 91/01/00
        {1991, 0, 2, "L 90/12/30"}, // week 0: a tournament of an earlier year
        {1991, 1, 2, "L 90/12/30"}, // any week: the year is not compared
        {1991, 0, 3, ""},          // the read finds a tournament of another tour
        {1991, 5, 2, "L 02/03"},
        // 1992 is a leap year: day 63 is March 3, so 92/03/04 has not ended yet.
        {1992, 9, 3, ""},
        {1992, 10, 3, "S 92/03/04"},
    };
    for (const WeekCase& c : cases) {
        // The search takes only the week and the tour as arguments; the season reaches it through
        // this global, which therefore has to be set before each call.
        season_year = static_cast<std::int16_t>(c.season);
        league::TournamentRecord t;
        find_week_tournament(c.week, c.tour, &t);
        // A search without a match is recognised by tour 0, so the name is only printed here and
        // not compared.
        if (c.want[0] == '\0') {
            EXPECT_EQ(t.tour, 0) << c.season << " week " << c.week << " tour " << c.tour
                                 << " found " << t.name;
        } else {
            EXPECT_EQ(t.tour, c.tour) << c.season << " week " << c.week << " tour " << c.tour;
            EXPECT_STREQ(t.name, c.want) << c.season << " week " << c.week << " tour " << c.tour;
        }
    }
}

// Two calendars meet in this test. The week's last day is turned into a date with the full year
// 1900, which has no February 29, while a tournament's day number is worked out from its stored
// year 00, which counts as a leap year.
TEST_F(WeekTournamentTest, LeapRuleOnTheFullYearForTheDateOnTheTwoDigitYearForTheTest) {
    TempDataSet data;
    // Tour 1 gets both neighbouring dates so that the name shows which calendar was used: day 63
    // is March 4 in a common year and March 3 in a leap year.
    ASSERT_EQ(league::add_record(league::kTournamentFile, make_tournament(1, 0, 3, 3, 1, "P 00/03/03")), 0);
    ASSERT_EQ(league::add_record(league::kTournamentFile, make_tournament(1, 0, 3, 4, 1, "P 00/03/04")), 0);
    // Tour 3 has this single tournament, so the result depends on the age test alone and no later
    // record can take its place.
    ASSERT_EQ(league::add_record(league::kTournamentFile, make_tournament(3, 0, 3, 3, 1, "S 00/03/03")), 0);
    season_year = 1900;
    league::TournamentRecord t;
    // 1900 is no leap year: week 9 ends on day 63, March 4 (in a leap year it
    // would be March 3).
    find_week_tournament(9, 1, &t);
    EXPECT_STREQ(t.name, "P 00/03/04");
    // The two-digit year 00 is divisible by 400, so 00/03/03 is day 63 of its
    // year, exactly 7 * 10 - 7: still week 10's, not week 11's.
    find_week_tournament(10, 3, &t);
    // Counted as a common year, 00/03/03 would be day 62, one short of the limit of 63, and week
    // 10 would come back without a tournament.
    EXPECT_EQ(t.tour, 3);
    find_week_tournament(11, 3, &t);
    // Week 11 needs day 7 * 11 - 7 = 70 or later. The same record t held tour 3 a moment ago, so
    // this also shows that a failed search resets it.
    EXPECT_EQ(t.tour, 0);
}

// ---- the week's results ----------------------------------------------------------

class RetrieveTest : public ScoringStoreTest {};

TEST_F(RetrieveTest, FinishersSortedAndPlacedCutsInKeyOrderToursWithoutTournamentEmpty) {
    TempDataSet data;
    add_week_fixture();
    // retrieve_week_results opens the store itself and closes it again, so the one left open by
    // TempDataSet is closed first.
    store_close();
    season_year = kFixtureSeason;
    WeekResults week;
    ASSERT_EQ(retrieve_week_results(kFixtureWeek, &week, &status), 1);
    EXPECT_FALSE(store_is_open());
    EXPECT_TRUE(messages.empty());

    EXPECT_STREQ(week.tournaments[0].name, "Pga Open");
    // The fixture's only tournament of tour 2 ends on 91/03/03, long after the fixture week, so
    // this entry stays at tour 0.
    EXPECT_EQ(week.tournaments[1].tour, 0);
    EXPECT_STREQ(week.tournaments[2].name, "Senior Classic");

    std::vector<std::string> names;
    std::vector<int> places;
    for (const auto& r : week.finishers[0]) {
        names.emplace_back(r.last_name);
        places.push_back(r.place);
    }
    // Late has a single round of 65 and just 50 in money, so first place shows that strokes decide
    // and not winnings. Abe and Zed are level at 280 strokes and 1000 in money and share place 2.
    // Nop, whose first round is 0, is in neither list.
    EXPECT_EQ(names, (std::vector<std::string>{"Late", "Abe", "Zed"}));
    EXPECT_EQ(places, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(week.finishers[0][1].total_strokes, 280);
    EXPECT_EQ(week.finishers[0][1].money, 1000);
    EXPECT_EQ(week.finishers[0][0].total_strokes, 65);

    std::vector<std::string> cuts;
    for (const auto& c : week.cuts[0]) cuts.emplace_back(c.last_name);
    // The fixture adds these golfers as Moe, Beta, Alpha with rising ids, so this order can come
    // neither from the ids nor from the order of adding.
    EXPECT_EQ(cuts, (std::vector<std::string>{"Alpha", "Beta", "Moe"}));

    EXPECT_TRUE(week.finishers[1].empty()); // LPGA golfer with results, no tournament
    EXPECT_TRUE(week.cuts[1].empty());
    ASSERT_EQ(week.finishers[2].size(), 1u);
    // The index counts from 0 while the record's tour counts from 1, so tour 3 becomes 2.
    EXPECT_EQ(week.finishers[2][0].tour_index, 2);
    EXPECT_EQ(week.finishers[2][0].place, 1);
}

// A run that holds the store open gets the same lists and keeps its store.
TEST_F(RetrieveTest, OnAnOpenStoreSameListsAndTheStoreStaysOpen) {
    TempDataSet data;
    add_week_fixture();
    store_close();
    season_year = kFixtureSeason;
    WeekResults opened;
    // This call, which opens and closes the store itself, provides the lists that the second call
    // is measured against.
    ASSERT_EQ(retrieve_week_results(kFixtureWeek, &opened, &status), 1);

    ASSERT_EQ(store_open("golf.par"), 0);
    WeekResults held;
    ASSERT_EQ(retrieve_week_results_open(kFixtureWeek, &held, &status), 1);
    EXPECT_TRUE(store_is_open());
    EXPECT_TRUE(messages.empty());
    for (int p = 0; p < kTourCount; ++p) {
        EXPECT_EQ(held.tournaments[p].tour, opened.tournaments[p].tour) << p;
        ASSERT_EQ(held.finishers[p].size(), opened.finishers[p].size()) << p;
        for (std::size_t i = 0; i < held.finishers[p].size(); ++i) {
            EXPECT_EQ(held.finishers[p][i].golfer_id, opened.finishers[p][i].golfer_id);
            EXPECT_EQ(held.finishers[p][i].place, opened.finishers[p][i].place);
        }
        ASSERT_EQ(held.cuts[p].size(), opened.cuts[p].size()) << p;
    }
    EXPECT_EQ(held.finishers[0].size(), 3u);

    // A week outside the season is told and leaves the store open too.
    EXPECT_EQ(retrieve_week_results_open(league::kWeeks, &held, &status), 0);
    EXPECT_TRUE(store_is_open());
    EXPECT_EQ(messages.size(), 1u);
    // The list held three finishers from the call before, so finding it empty shows that a refused
    // week clears old results too.
    EXPECT_TRUE(held.finishers[0].empty());
    store_close();
}

TEST_F(RetrieveTest, ListsHoldEveryGolferOfATourWithoutACap) {
    TempDataSet data;
    const int week = 2;
    // Without a tournament the tour's lists stay empty whatever the golfers scored. January 13 is
    // day 13, inside week 2's window of days 7 to 14.
    ASSERT_EQ(league::add_record(league::kTournamentFile, make_tournament(1, 91, 1, 13, 1, "Big")), 0);
    const int finishers = 230;
    const int cuts = 170;
    for (int i = 0; i < finishers + cuts; ++i) {
        char name[16];
        // The zero-padded number makes the order of the names the same as the order of i, so the
        // last cut golfer is known in advance.
        std::snprintf(name, sizeof name, "G%04d", i);
        // The first 230 golfers finish and the other 170 miss the cut, marked by -1 in the first
        // round and no money.
        const bool cut = i >= finishers;
        // Money falls with the strokes, every tenth pair equal.
        ASSERT_EQ(league::add_record(league::kGolferFile,
                                 make_golfer(static_cast<std::int16_t>(i + 1), 1, name, "X", week,
                                             cut ? std::vector<int>{-1}
                                                 : std::vector<int>{60 + i / 2, 70, 70, 70},
                                             cut ? 0 : 100000 - (i / 2) * 100)),
                  0);
    }
    store_close();
    season_year = 1991;
    WeekResults results;
    ASSERT_EQ(retrieve_week_results(week, &results, &status), 1);
    ASSERT_EQ(results.finishers[0].size(), static_cast<std::size_t>(finishers));
    ASSERT_EQ(results.cuts[0].size(), static_cast<std::size_t>(cuts));
    EXPECT_EQ(results.finishers[0].front().place, 1);
    // Places do not skip after a tie. Golfers i and i + 1 with i even have equal strokes and
    // money, so 230 finishers form 115 pairs and the last pair gets place 115; with skipping it
    // would be 229.
    EXPECT_EQ(results.finishers[0].back().place, finishers / 2);
    EXPECT_STREQ(results.cuts[0].back().last_name, "G0399");
}

TEST_F(RetrieveTest, StoreThatCannotBeOpenedLeavesNoTournamentsAndEmptyLists) {
    TempDataSet data;
    store_close();
    // The store is closed before its parameter file is removed, so the retrieval has to open it
    // anew and fails there.
    std::remove("golf.par");
    // Filled with three tournaments and a finisher beforehand, so the empty result below must come
    // from the failed call and not from a fresh object.
    WeekResults week = make_week(1, 1, 1);
    week.finishers[0].push_back(make_result(1, "Old", {70}, 0, 1));
    ASSERT_EQ(retrieve_week_results(3, &week, &status), 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"Can't open ISAM files !"}));
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(week.tournaments[p].tour, 0);
        EXPECT_TRUE(week.finishers[p].empty());
        EXPECT_TRUE(week.cuts[p].empty());
    }
}

// ---- the scoring run -----------------------------------------------------------

class ScoringRunTest : public ScoringStoreTest {
protected:
    // Retrieves the fixture week and leaves the store open, the reporting team
    // (the first by key 11) read into the owner file's current record.
    league::OwnerRecord prepare(int week = kFixtureWeek) {
        // The retrieval opens and closes the store on its own. A test can call prepare() a second
        // time while its store is still open, so it is closed here first.
        store_close();
        season_year = kFixtureSeason;
        // EXPECT is used because a fatal ASSERT returns without a value and cannot stand in a
        // function that returns a record.
        EXPECT_EQ(retrieve_week_results(week, &results, &status), 1);
        EXPECT_EQ(store_open("golf.par"), 0);
        // This read comes last, since scoring expects the reporting team to be the owner file's
        // current record. A lookup of another owner after prepare() would move it.
        EXPECT_EQ(store_first(league::kKeyOwnerId, reporting_bytes.data()), 0);
        league::OwnerRecord team;
        league::decode(reporting_bytes.data(), &team);
        return team;
    }
    // Opens the window so that failure texts also reach the screen, where ui::screen_text() can
    // find them. Tests that use it close it again at their end.
    WeekObserver* status_window() {
        status.open_run_window();
        return &status;
    }
    WeekResults results;
    // Receives the raw record from store_first; prepare() decodes the reporting team from these
    // bytes.
    league::OwnerBytes reporting_bytes{};
    LeagueWeek lw;
};

// Scores the fixture week from start to end, with figures that can be worked out by hand, and then
// reads the owner file back to see what was stored.
TEST_F(ScoringRunTest, WorkedWeekThroughTheStore) {
    TempDataSet data;
    add_week_fixture();
    const league::OwnerRecord reporting = prepare();
    ASSERT_EQ(reporting.owner_id, 1);
    ASSERT_EQ(score_league_week(&lw, results, reporting, kFixtureWeek, true, &status), 1);
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Entry 0 the reporting team, then the league's owner_ids in order.
    ASSERT_EQ(lw.team_count(), 3);
    // The league's owner_ids are 2, 1, 3. Adams moves to the front as the reporting team and is
    // not loaded a second time in the list's second place.
    EXPECT_EQ(lw.teams[0].owner_id, 1);
    EXPECT_EQ(lw.teams[1].owner_id, 2);
    EXPECT_EQ(lw.teams[2].owner_id, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lw.scores[i].owner_id, lw.teams[i].owner_id);

    // Slot results: finisher from the list, cut, golfer who did not play.
    EXPECT_EQ(lw.results[1][1].place, -1);          // Baker's Moe
    EXPECT_EQ(lw.results[1][1].total_strokes, -1);
    EXPECT_STREQ(lw.results[2][1].last_name, "Nop"); // read from the golfer file
    EXPECT_EQ(lw.results[2][1].place, -2);
    EXPECT_EQ(lw.results[2][1].total_strokes, 0);
    EXPECT_EQ(lw.results[0][1].place, 1); // Sen, SENIOR winner

    // Teams in table order: Adams, Baker, Clark.
    EXPECT_EQ(std::vector<int>(lw.trades, lw.trades + 3), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(field_of(lw, &TeamWeekScore::top_three_points), (std::vector<int>{60, 40, 20}));
    // The teams' golfers won 4000, 50 and 1000, so the points follow the order of the sums and not
    // their size.
    EXPECT_EQ(field_of(lw, &TeamWeekScore::money_points), (std::vector<int>{30, 10, 20}));
    // The lowest average earns the most. Baker's one played round is 65, Adams averages 69.5 and
    // Clark's played rounds are all 70.
    EXPECT_EQ(field_of(lw, &TeamWeekScore::average_points), (std::vector<int>{20, 30, 10}));
    // Abe's 280 and Sen's 276 make 556 strokes over eight rounds, and 556 / 8 = 69.5.
    EXPECT_DOUBLE_EQ(lw.team_average[0], 69.5);
    EXPECT_EQ(field_of(lw, &TeamWeekScore::top_ten_points), (std::vector<int>{30, 20, 10}));
    // Late's round of 65 earns this for Baker; Sen's best round of 66 earns Adams nothing.
    EXPECT_EQ(field_of(lw, &TeamWeekScore::bonus_round_points), (std::vector<int>{0, 20, 0}));
    // Adams has two finishers, Baker a finisher and a cut golfer, Clark a finisher and one who did
    // not play. Baker ending below Clark shows that a cut costs points while sitting out does not.
    EXPECT_EQ(field_of(lw, &TeamWeekScore::cut_points), (std::vector<int>{40, 0, 20}));
    EXPECT_EQ(field_of(lw, &TeamWeekScore::trade_points), (std::vector<int>{-20, 0, -20}));
    // For Adams the parts add up to 60 + 30 + 20 + 30 + 0 + 40 - 20 = 160.
    EXPECT_EQ(std::vector<int>(lw.week_points, lw.week_points + 3), (std::vector<int>{160, 120, 60}));
    // Adams has 100 stored for week 1, giving 100 + 160 = 260. The 7 stored for week 0 is left
    // out; counting it would give 267.
    EXPECT_EQ(std::vector<int>(lw.season_points, lw.season_points + 3),
              (std::vector<int>{260, 170, 60}));
    EXPECT_EQ(owners_of(lw, lw.standings), (std::vector<std::int32_t>{1, 2, 3}));

    // Stored: the week's slot of each team, nothing else of the record.
    const std::vector<std::uint8_t> clark = owner_bytes(3);
    ASSERT_EQ(clark.size(), static_cast<std::size_t>(league::kOwnerSize));
    league::OwnerRecord stored;
    league::decode(clark.data(), &stored);
    EXPECT_EQ(stored.points_by_week[kFixtureWeek], 60);
    EXPECT_EQ(stored.reserved[0], 0xAB);
    EXPECT_EQ(stored.season_total_c, -400);
    for (std::int32_t id : {1, 2}) {
        league::OwnerRecord o;
        league::decode(owner_bytes(id).data(), &o);
        EXPECT_EQ(o.points_by_week[kFixtureWeek], id == 1 ? 160 : 120);
        EXPECT_EQ(o.points_by_week[1], id == 1 ? 100 : 50);
    }
    // Owner 4 has golfer 1, who scores for Adams, on this week's roster. The 0 therefore comes
    // from belonging to league 2 and not from an empty roster.
    league::OwnerRecord other;
    league::decode(owner_bytes(4).data(), &other);
    EXPECT_EQ(other.points_by_week[kFixtureWeek], 0); // another league: not scored
}

TEST_F(ScoringRunTest, StoringChangesOnlyTheWeeksSlotAndRunningTwiceStoresTheSame) {
    TempDataSet data;
    add_week_fixture();
    const std::vector<std::uint8_t> before = owner_bytes(3);
    league::OwnerRecord reporting = prepare();
    ASSERT_EQ(score_league_week(&lw, results, reporting, kFixtureWeek, true, &status), 1);
    const std::vector<std::uint8_t> once = owner_bytes(3);
    const std::vector<int> season_once(lw.season_points, lw.season_points + 3);
    ASSERT_EQ(once.size(), before.size());
    for (std::size_t b = 0; b < before.size(); ++b) {
        // The week's points take two bytes, and the slots start at byte 134 of the stored record.
        // For week 2 that makes bytes 138 and 139, the only ones allowed to change.
        const std::size_t slot = 134 + 2 * kFixtureWeek;
        if (b == slot || b == slot + 1) continue;
        EXPECT_EQ(once[b], before[b]) << "byte " << b;
    }
    // The low byte is stored first, and 60 fits into it.
    EXPECT_EQ(once[134 + 2 * kFixtureWeek], 60);

    // The reporting team is read again and now carries the points stored by the first run. The
    // season total must replace this week's slot and not add to it: Adams stays at 260 and does
    // not grow to 420.
    reporting = prepare();
    ASSERT_EQ(score_league_week(&lw, results, reporting, kFixtureWeek, true, &status), 1);
    EXPECT_EQ(owner_bytes(3), once);
    EXPECT_EQ(std::vector<int>(lw.season_points, lw.season_points + 3), season_once);
}

TEST_F(ScoringRunTest, LoadingAndStoringPutBackTheOwnerFilesCurrentRecord) {
    TempDataSet data;
    add_week_fixture();
    const league::OwnerRecord reporting = prepare();
    ASSERT_EQ(score_league_week(&lw, results, reporting, kFixtureWeek, true, &status), 1);
    league::OwnerRecord next;
    // Scoring looks up owners 2 and 3 along the way. Unless the position is put back to owner 1, a
    // caller walking the owner file by this key would go on from the wrong team and skip some.
    ASSERT_EQ(league::next_record(league::kKeyOwnerId, &next), 0);
    EXPECT_EQ(next.owner_id, 2);
}

TEST_F(ScoringRunTest, WeekZeroCountsNoTradesAndTheSeasonIsTheWeek) {
    TempDataSet data;
    add_week_fixture();
    // The week 2 rosters and results moved to week 0, with a "trade" from a
    // week -1 that does not exist.
    for (std::int32_t id : {1, 2, 3}) {
        // Rewriting names only the file, so it works on the record read last; owner_bytes() has
        // just made this owner the current one.
        league::OwnerRecord o;
        league::decode(owner_bytes(id).data(), &o);
        for (int s = 0; s < 2; ++s) o.roster[s][0] = o.roster[s][kFixtureWeek];
        ASSERT_EQ(league::rewrite_record(league::kOwnerFile, o), 0);
    }
    for (std::int16_t id = 1; id <= 9; ++id) {
        auto key = league::golfer_key_id(id);
        store_key_value(league::kKeyGolferId, key.data());
        league::GolferRecord g;
        ASSERT_EQ(league::find_equal(league::kKeyGolferId, key.data(), &g), 0);
        // All five rounds are copied, so the cut marker and the zero of a golfer who did not play
        // move to week 0 as well.
        for (int r = 0; r < 5; ++r) g.round_scores[r][0] = g.round_scores[r][kFixtureWeek];
        g.money_by_week[0] = g.money_by_week[kFixtureWeek];
        ASSERT_EQ(league::rewrite_record(league::kGolferFile, g), 0);
    }
    // Week 0 ends on day 0: only tournaments of an earlier year count.
    ASSERT_EQ(league::add_record(league::kTournamentFile, make_tournament(1, 90, 12, 30, 1, "Pga 90")), 0);
    ASSERT_EQ(league::add_record(league::kTournamentFile, make_tournament(3, 90, 12, 29, 1, "Sen 90")), 0);

    const league::OwnerRecord reporting = prepare(0);
    ASSERT_EQ(score_league_week(&lw, results, reporting, 0, true, &status), 1);
    EXPECT_EQ(std::vector<int>(lw.trades, lw.trades + 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(field_of(lw, &TeamWeekScore::trade_points), (std::vector<int>{0, 0, 0}));
    // As the worked week, less the two trades' penalties.
    EXPECT_EQ(std::vector<int>(lw.week_points, lw.week_points + 3), (std::vector<int>{180, 120, 80}));
    // Adams's old 7 in slot 0 is replaced by 180, and the 100 already stored for week 1 is not
    // counted because that week comes later.
    EXPECT_EQ(std::vector<int>(lw.season_points, lw.season_points + 3),
              (std::vector<int>{180, 120, 80}));
    league::OwnerRecord adams;
    league::decode(owner_bytes(1).data(), &adams);
    EXPECT_EQ(adams.points_by_week[0], 180);
}

TEST_F(ScoringRunTest, TeamThatCannotBeReadBackKeepsItsPointsAndTheOthersAreStored) {
    TempDataSet data;
    add_week_fixture();
    const league::OwnerRecord reporting = prepare();
    // With false the points are worked out but not written, which leaves room to change the owner
    // file before store_week_points() is called directly.
    ASSERT_EQ(score_league_week(&lw, results, reporting, kFixtureWeek, false, &status), 1);
    // Baker leaves the owner file between the scoring and the storing.
    auto key = league::owner_key_id(2);
    store_key_value(league::kKeyOwnerId, key.data());
    league::OwnerBytes bytes{};
    // The deletion below names only the file, so Baker has to be made the current record first.
    ASSERT_EQ(store_find_equal(league::kKeyOwnerId, key.data(), bytes.data()), 0);
    ASSERT_EQ(DELREC(league::kOwnerFile), 0);
    // Puts the reporting team back as the current record, as it was before the lookup of Baker.
    ASSERT_EQ(store_first(league::kKeyOwnerId, reporting_bytes.data()), 0);

    WeekObserver* win = status_window();
    // The result is 0 as soon as one team fails, even though the other teams' points are written.
    EXPECT_EQ(store_week_points(&lw, win), 0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Cant reread Team 2");
    // Only the beginning is compared: rfind with position 0 tests for a prefix, and what follows
    // is left open.
    EXPECT_EQ(messages[1].rfind("Stat=", 0), 0u) << messages[1];
    EXPECT_NE(ui::screen_text().find("Cant reread Team 2"), std::string::npos);
    league::OwnerRecord o;
    league::decode(owner_bytes(1).data(), &o);
    EXPECT_EQ(o.points_by_week[kFixtureWeek], 160);
    // Clark comes after Baker in the table, so his stored 60 shows that the loop goes on past the
    // failed team.
    league::decode(owner_bytes(3).data(), &o);
    EXPECT_EQ(o.points_by_week[kFixtureWeek], 60);
    status.close_run_window();
}

// One way of damaging the fixture, with the messages expected for it in order. The first names the
// cause and the second reports the failed load.
struct FailureCase {
    const char* what;
    std::int32_t league_id;        // of the reporting team
    std::int32_t missing_owner;    // put into the league's owner_ids, 0 = none
    std::int16_t missing_golfer;   // put into Baker's slot 1, 0 = none
    std::vector<std::string> messages;
};

TEST_F(ScoringRunTest, LeagueThatCannotBeLoadedStoresNothing) {
    const std::vector<FailureCase> cases = {
        {"league missing", 9, 0, 0,
         {"League ID Not in use", "Error Geting Leage data for team 1"}},
        {"owner missing", 1, 77, 0, {"Can't find owner 77", "Error Geting Leage data for team 1"}},
        {"golfer missing", 1, 0, 999,
         {"Can't find golfer 999 on team 2", "Error Geting Leage data for team 1"}},
    };
    for (const FailureCase& c : cases) {
        // The cases share one test object, so messages of the previous case would still be in the
        // list.
        messages.clear();
        // Each pass builds its own data set and drops it at the end, so the damage done by one
        // case cannot reach the next.
        TempDataSet data;
        add_week_fixture();
        league::OwnerRecord o;
        league::decode(owner_bytes(1).data(), &o);
        o.league_id = c.league_id;
        ASSERT_EQ(league::rewrite_record(league::kOwnerFile, o), 0);
        if (c.missing_owner != 0) {
            auto key = league::league_key_id(1);
            store_key_value(league::kKeyLeagueId, key.data());
            league::LeagueRecord league;
            ASSERT_EQ(league::find_equal(league::kKeyLeagueId, key.data(), &league), 0);
            // The first entry was Baker's id 2; owner 77 does not exist in the fixture.
            league.owner_ids[0] = c.missing_owner;
            ASSERT_EQ(league::rewrite_record(league::kLeagueFile, league), 0);
        }
        if (c.missing_golfer != 0) {
            league::decode(owner_bytes(2).data(), &o);
            // The fixture's golfers are numbered 1 to 9, so 999 is on the roster but has no
            // record.
            o.roster[1][kFixtureWeek] = c.missing_golfer;
            ASSERT_EQ(league::rewrite_record(league::kOwnerFile, o), 0);
        }
        // Taken after the damage is done, so that the comparison shows only what the scoring run
        // changes. It also has to come before prepare(), because owner_bytes() moves the owner
        // file's current record.
        std::vector<std::vector<std::uint8_t>> before;
        for (std::int32_t id : {1, 2, 3}) before.push_back(owner_bytes(id));

        const league::OwnerRecord reporting = prepare();
        WeekObserver* win = status_window();
        EXPECT_EQ(score_league_week(&lw, results, reporting, kFixtureWeek, true, win), 0) << c.what;
        EXPECT_EQ(messages, c.messages) << c.what;
        EXPECT_NE(ui::screen_text().find(c.messages.front()), std::string::npos)
            << c.what << "\n" << ui::screen_text();
        for (std::int32_t id : {1, 2, 3}) {
            // Owner ids start at 1 and the saved copies at index 0.
            EXPECT_EQ(owner_bytes(id), before[static_cast<std::size_t>(id - 1)]) << c.what;
        }
        status.close_run_window();
    }
}

} // namespace
