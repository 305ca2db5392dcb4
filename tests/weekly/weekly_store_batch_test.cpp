// The week's points are stored as one batch. Whichever write of the storing
// fails, once the store is opened again (after the repair when it asks for
// one) every team has its new points but those the run named as not
// rewritten, which keep their old ones; and when the batch itself could not
// be committed, every team keeps its old points.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/io.h"
#include "db/rebuild.h"
#include "db/store.h"
#include "scoring/scoring.h"
#include "season/week.h"
#include "tests/scoring/scoring_support.h"
#include "tests/weekly/weekly_support.h"
#include "tests/failing_io.h"

using namespace scoring_test;

namespace {

// Fails the k-th write (pwrite, truncate, remove) with ENOSPC; counts them.
class FullDiskAt final : public fqtest::FailingWritesIO {
public:
    explicit FullDiskAt(long k) : k_(k) {}
    long writes = 0;

private:
    int fault(Write) override { return ++writes == k_ ? ENOSPC : 0; }
    long k_;
};

std::vector<int> stored_points() {
    std::vector<int> points;
    for (std::int32_t id : {1, 2, 3}) {
        league::OwnerRecord o;
        league::decode(owner_bytes(id).data(), &o);
        points.push_back(o.points_by_week[kFixtureWeek]);
    }
    return points;
}

class Failures : public WeekObserver {
public:
    void failure(int, const std::string& text, bool) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// Scores the fixture week, then stores it with the k-th write failing (none
// for k = 0). Returns the writes of the storing.
long store_with_failure(long k, Failures* told) {
    LeagueWeek lw;
    EXPECT_TRUE(weekly_test::score_fixture_week(&lw));

    FullDiskAt io(k);
    db::set_store_io(&io);
    if (store_open("golf.par") == 0) {
        league::OwnerBytes again{};
        store_first(league::kKeyOwnerId, again.data());
        store_week_points(&lw, told);
        store_close();
    }
    if (store_is_open())
        store_abandon();
    db::set_store_io(nullptr);
    return io.writes;
}

TEST(WeekPointsBatch, AFailedWriteKeepsOldPointsOnlyForTheTeamsNamedOrForAllWhenNotCommitted) {
    const std::vector<int> before = {0, 0, 0};
    const std::vector<int> after = {160, 120, 60};
    long total = 0;
    {
        TempDataSet data;
        weekly_test::add_weekly_fixture();
        Failures told;
        total = store_with_failure(0, &told);
        EXPECT_TRUE(told.messages.empty());
        ASSERT_EQ(store_open("golf.par"), 0);
        ASSERT_EQ(stored_points(), after);
    }
    ASSERT_GT(total, 1);
    int kept_old = 0;
    int got_new = 0;
    for (long k = 1; k <= total; ++k) {
        TempDataSet data;
        weekly_test::add_weekly_fixture();
        Failures told;
        store_with_failure(k, &told);
        int rc = store_open("golf.par");
        if (rc != 0) {
            std::vector<std::string> log, errors;
            ASSERT_EQ(db::rebuild_data_set("golf.par", &log, &errors), 0) << "write " << k;
            rc = store_open("golf.par");
        }
        ASSERT_EQ(rc, 0) << "write " << k;
        const bool not_committed =
            std::find(told.messages.begin(), told.messages.end(),
                      "Can't store the week's points") != told.messages.end();
        std::vector<int> want = after;
        for (int i = 0; i < 3; ++i) {
            const std::string named = "Can't rewrite Team " + std::to_string(i + 1);
            if (not_committed ||
                std::find(told.messages.begin(), told.messages.end(), named) != told.messages.end())
                want[static_cast<std::size_t>(i)] = before[static_cast<std::size_t>(i)];
        }
        const std::vector<int> points = stored_points();
        EXPECT_EQ(points, want) << "write " << k << ", told:\n"
                                << ::testing::PrintToString(told.messages);
        if (points == after)
            ++got_new;
        else if (points == before)
            ++kept_old;
    }
    std::printf("%ld writes: %d stored no team, %d every team\n", total, kept_old, got_new);
    EXPECT_GT(kept_old, 0) << "a commit that fails stores no team";
}

} // namespace
