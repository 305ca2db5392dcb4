// The syncs and the bytes of the secretary's saves, counted through the
// store's I/O interface so that they cannot creep back: each save does the
// syncs its durability needs and no more, and a checkpoint writes the
// records that changed, never a whole file again.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "db/io.h"
#include "db/store.h"
#include "league/dataset.h"
#include "league/records.h"
#include "tests/db/store_test_support.h"
#include "tests/scratch_dir.h"

namespace {

class CountingIO final : public storetest::NamingIO {
public:
    long pwrite(int h, const void* b, std::size_t n, std::int64_t o) override {
        const long r = real().pwrite(h, b, n, o);
        if (r > 0) bytes[name_of(h)] += r;
        return r;
    }
    int sync(int h) override {
        ++syncs;
        return real().sync(h);
    }
    int sync_folder(const char* p) override {
        ++syncs;
        return FileIO::sync_folder(p);
    }
    void reset() {
        syncs = 0;
        bytes.clear();
    }
    int syncs = 0;
    std::map<std::string, long> bytes; // written, by file
};

class StoreSyncs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(league::create_program_data_set(), 0);
        db::set_store_io(&io);
    }
    void TearDown() override {
        if (store_is_open()) store_abandon();
        db::set_store_io(nullptr);
    }
    // golfers 1..n and teams 1..teams, added and closed (their journals made).
    void fill(int golfers, int teams) {
        ASSERT_EQ(store_open("golf.par"), 0);
        ASSERT_EQ(store_begin(), 0);
        for (int id = 1; id <= golfers; ++id) {
            league::GolferRecord g;
            g.golfer_id = static_cast<std::int16_t>(id);
            g.tour = static_cast<std::int16_t>(1 + id % 3);
            std::snprintf(g.last_name, sizeof g.last_name, "Name%d", id);
            ASSERT_EQ(league::add_record(league::kGolferFile, g), 0);
        }
        for (int id = 1; id <= teams; ++id) {
            league::OwnerRecord o;
            o.owner_id = id;
            std::snprintf(o.last_name, sizeof o.last_name, "Team%d", id);
            ASSERT_EQ(league::add_record(league::kOwnerFile, o), 0);
        }
        ASSERT_EQ(store_commit(), 0);
        ASSERT_EQ(store_close(), 0);
    }
    // Rewrites the week-4 results of golfers 1..n (a results import).
    void score_golfers(int n) {
        for (int id = 1; id <= n; ++id) {
            league::GolferRecord g;
            auto key = league::golfer_key_id(static_cast<std::int16_t>(id));
            store_key_value(league::kKeyGolferId, key.data());
            ASSERT_EQ(league::find_equal(league::kKeyGolferId, key.data(), &g), 0);
            g.round_scores[0][4] = static_cast<std::int16_t>(70 + id % 5);
            g.money_by_week[4] = 1000 + id;
            ASSERT_EQ(league::rewrite_record(league::kGolferFile, g), 0);
        }
    }
    CountingIO io;
    fqtest::ScratchDir dir_{};
};

// A screen's save: one sync, the journal's.
TEST_F(StoreSyncs, AScreenSaveSyncsTheJournalOnly) {
    fill(30, 2);
    ASSERT_EQ(store_open("golf.par"), 0);
    io.reset();
    score_golfers(1);
    ASSERT_EQ(store_sync(), 0);
    EXPECT_EQ(io.syncs, 1) << "the save";
    ASSERT_EQ(store_close(), 0);
    // The close: the record the checkpoint rewrote in place, with the mark
    // written ahead of it, in one sync.
    EXPECT_EQ(io.syncs, 2);
}

// The weekly storing (every team's points, one batch): the commit syncs the
// journal (the save survives a power cut from then on), the close syncs the
// records it rewrote in place, with the checkpoint's mark written ahead of
// them, before its header names the journal spent.
TEST_F(StoreSyncs, TheWeeklyStoringSyncsTwice) {
    fill(30, 12);
    ASSERT_EQ(store_open("golf.par"), 0);
    io.reset();
    ASSERT_EQ(store_begin(), 0);
    for (int id = 1; id <= 12; ++id) {
        league::OwnerRecord o;
        auto key = league::owner_key_id(id);
        store_key_value(league::kKeyOwnerId, key.data());
        ASSERT_EQ(league::find_equal(league::kKeyOwnerId, key.data(), &o), 0);
        o.points_by_week[4] = 10 * id;
        ASSERT_EQ(league::rewrite_record(league::kOwnerFile, o), 0);
    }
    ASSERT_EQ(store_commit(), 0);
    EXPECT_EQ(io.syncs, 1) << "the commit";
    ASSERT_EQ(store_close(), 0);
    EXPECT_EQ(io.syncs, 2);
    EXPECT_LE(io.bytes["owner.dat"], 12 * league::kOwnerSize + 3 * 64) << "the records changed and the header";
}

// A week's results of 3,000 golfers, and of 1,000 of them: the syncs of the
// weekly storing, and the checkpoint writes the records that changed.
TEST_F(StoreSyncs, AResultsImportWritesTheRecordsItChangedOnly) {
    for (int changed : {3000, 1000}) {
        SCOPED_TRACE(changed);
        fqtest::ScratchDir fresh;
        ASSERT_EQ(league::create_program_data_set(), 0);
        fill(3000, 2);
        ASSERT_EQ(store_open("golf.par"), 0);
        io.reset();
        ASSERT_EQ(store_begin(), 0);
        score_golfers(changed);
        ASSERT_EQ(store_commit(), 0);
        EXPECT_EQ(io.syncs, 1);
        const long journal = io.bytes["golfer.dat.jnl"];
        ASSERT_EQ(store_close(), 0);
        EXPECT_EQ(io.syncs, 2);
        EXPECT_LE(io.bytes["golfer.dat"], static_cast<long>(changed) * league::kGolferSize + 3 * 64);
        EXPECT_LE(journal, static_cast<long>(changed) * 64) << "the journal holds the bytes that changed";
    }
}

// 9,999 golfers into an empty set: the records go straight to the data
// file, the journal is made (its folder synced) and takes the header.
TEST_F(StoreSyncs, AGolfersImportSyncsFiveTimes) {
    ASSERT_EQ(store_open("golf.par"), 0);
    io.reset();
    ASSERT_EQ(store_begin(), 0);
    for (int id = 1; id <= 9999; ++id) {
        league::GolferRecord g;
        g.golfer_id = static_cast<std::int16_t>(id);
        g.tour = static_cast<std::int16_t>(1 + id % 3);
        std::snprintf(g.last_name, sizeof g.last_name, "Name%d", id);
        ASSERT_EQ(league::add_record(league::kGolferFile, g), 0);
    }
    ASSERT_EQ(store_commit(), 0);
    ASSERT_EQ(store_close(), 0);
    // Each sync orders writes of its own file before writes elsewhere:
    //   - the state flag 255, before the first records go ahead past the
    //     end (a file found longer than its header says is then one that
    //     the rebuild is told to see);
    //   - the records, before the journal entry that counts them;
    //   - the journal's name in the folder, made in this session, before
    //     its entry is relied on;
    //   - the journal's entry: the commit;
    //   - the index nodes at the close, before their state flags say 0.
    EXPECT_EQ(io.syncs, 5);
}

} // namespace
