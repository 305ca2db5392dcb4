// Batches of writes, and what survives the machine failing under them.
//
// A session of units runs over two data files (golfers and leagues): single
// writes (synced or not), batches committed (synced or not), a batch rolled
// back, an import of many golfers as one batch, and the close. It is run once
// undisturbed (the model: the data after each unit), and then for every write
// k of the session with the machine failing at k (tests/db/cut_io.h):
//   - killed after write k, or in the middle of it: every unit that had
//     returned is there, the one in flight whole or not at all;
//   - power cut after write k, losing every unsynced write, or a random
//     subset of them with the last one torn: every unit acknowledged as
//     durable (store_sync, store_commit) is there, and the data is exactly
//     the model after some unit between that one and the one in flight;
//   - every write from k on failing: the failing unit reports it, and the
//     data is the model before it (after the open, or after qvlmend).
// After each, the set opens clean, or is repaired by the rebuild, and the
// integrity check finds nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/check.h"
#include "db/io.h"
#include "db/rebuild.h"
#include "db/store.h"
#include "db/store_testing.h"
#include "tests/db/cut_io.h"
#include "tests/db/store_test_support.h"
#include "tests/test_seed.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using cuttest::CutIO;

// Golfers (file 5, unique key 6 on the id, key 7 on tour and names) and
// leagues (file 2, unique key 3 on the id, no growth margin).
const char* kPar =
    "3 10 8 3\n"
    "5 golfer.dat 1344 2688 0 2\n"
    "6 golfer.idx 2 0 0 1 1024 0 0 0 1  0 2 1\n"
    "7 38 0 1 0 0 3  2 2 1  4 16 0  20 16 0\n"
    "0 tourn.dat 96 960 0 1\n"
    "1 tourn.idx 12 0 1 0 1024 0 0 0 4  0 2 1  2 2 1  4 2 1  6 2 1\n"
    "2 league.dat 128 0 3 1\n"
    "3 league.idx 4 0 0 0 0 0 0 0 1  0 4 1\n";

const std::vector<std::string> kFiles = {"golfer.dat", "golfer.idx", "golfer.dat.jnl", "tourn.dat",
                                         "tourn.idx",  "league.dat", "league.idx",     "league.dat.jnl"};

constexpr int kGolfers = 5, kLeagues = 2;

Bytes golfer(int id, const char* last, int money = 0) {
    Bytes r(1344, 0);
    r[0] = static_cast<std::uint8_t>(id);
    r[1] = static_cast<std::uint8_t>(id >> 8);
    r[2] = 1;
    std::snprintf(reinterpret_cast<char*>(&r[4]), 16, "%s", last);
    std::snprintf(reinterpret_cast<char*>(&r[20]), 16, "G%d", id);
    std::memcpy(&r[600], &money, 4);
    r[1343] = static_cast<std::uint8_t>(id * 7);
    return r;
}

Bytes league(int id, std::uint8_t fill) {
    Bytes r(128, fill);
    std::memset(&r[0], 0, 4);
    r[0] = static_cast<std::uint8_t>(id);
    r[1] = static_cast<std::uint8_t>(id >> 8);
    return r;
}

using Key = std::pair<int, int>; // data file, id
using Model = std::map<Key, Bytes>;

struct Change {
    int file;
    int id;
    bool del;
    Bytes rec; // put: added when absent, else rewritten
};

struct Unit {
    enum Kind { Single, SingleSynced, Batch, BatchUnsynced, Rollback } kind;
    std::vector<Change> changes;
    bool durable() const { return kind == SingleSynced || kind == Batch; }
};

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += x + "\n";
    return s;
}

int key_of(int file) { return file == kGolfers ? 6 : 3; }

int find(int file, int id) {
    std::uint8_t k[4] = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 0, 0};
    store_key_value(key_of(file), k);
    Bytes buf(static_cast<std::size_t>(store_record_length(file)));
    return store_find_equal(key_of(file), k, buf.data());
}

// The record of that id as the open store reads it (empty when not found).
Bytes read_record(int file, int id) {
    std::uint8_t k[4] = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 0, 0};
    store_key_value(key_of(file), k);
    Bytes buf(static_cast<std::size_t>(store_record_length(file)));
    if (store_find_equal(key_of(file), k, buf.data()) != 0) buf.clear();
    return buf;
}

int apply_change(const Change& c, const Model& m) {
    const bool there = m.count({c.file, c.id}) != 0;
    if (c.del || there)
        if (int rc = find(c.file, c.id)) return rc == kStoreNoRecord ? -1 : rc;
    if (c.del) return DELREC(c.file);
    return there ? RWTREC(c.file, c.rec.data()) : ADDREC(c.file, c.rec.data());
}

void model_apply(const Change& c, Model* m) {
    if (c.del)
        m->erase({c.file, c.id});
    else
        (*m)[{c.file, c.id}] = c.rec;
}

// Runs a unit; 0 or the first failing code. *m follows the changes made.
int run(const Unit& u, Model* m) {
    Model work = *m;
    const bool batch = u.kind == Unit::Batch || u.kind == Unit::BatchUnsynced || u.kind == Unit::Rollback;
    if (batch)
        if (int rc = store_begin()) return rc;
    for (const Change& c : u.changes) {
        if (int rc = apply_change(c, work)) {
            if (batch) store_rollback();
            return rc;
        }
        model_apply(c, &work);
    }
    switch (u.kind) {
    case Unit::Single: break;
    case Unit::SingleSynced:
        if (int rc = store_sync()) return rc;
        break;
    case Unit::Batch:
        if (int rc = store_commit()) return rc;
        break;
    case Unit::BatchUnsynced:
        if (int rc = store_commit_unsynced()) return rc;
        break;
    case Unit::Rollback: return store_rollback();
    }
    *m = std::move(work);
    return 0;
}

std::vector<Unit> session() {
    std::vector<Unit> w;
    w.push_back({Unit::Single, {{kGolfers, 100, false, golfer(100, "Nordqvist")}}});
    w.push_back({Unit::SingleSynced, {{kGolfers, 3, false, golfer(3, "Three", 1200)}}});
    w.push_back({Unit::Batch,
                 {{kGolfers, 101, false, golfer(101, "Ko")},
                  {kLeagues, 2, false, league(2, 0x22)},
                  {kGolfers, 5, true, {}},
                  {kLeagues, 9, false, league(9, 0x99)},
                  // One record written twice: its money, then its name.
                  {kGolfers, 4, false, golfer(4, "Even", 777)},
                  {kGolfers, 4, false, golfer(4, "Four", 777)}}});
    w.push_back({Unit::Rollback,
                 {{kGolfers, 102, false, golfer(102, "Never")},
                  {kLeagues, 1, true, {}},
                  {kGolfers, 7, false, golfer(7, "Renamed", 5)}}});
    w.push_back({Unit::Single, {{kGolfers, 8, true, {}}}});
    // Committed but not synced: whole or absent after a power cut.
    w.push_back({Unit::BatchUnsynced,
                 {{kGolfers, 9, false, golfer(9, "Lazy", 9)}, {kLeagues, 4, false, league(4, 0x44)}, {kGolfers, 12, true, {}}}});
    Unit import{Unit::Batch, {}};
    for (int id = 200; id < 236; ++id) import.changes.push_back({kGolfers, id, false, golfer(id, "Imported", id)});
    w.push_back(import);
    w.push_back({Unit::SingleSynced, {{kGolfers, 10, false, golfer(10, "Aaron", 10)}}});
    Unit scores{Unit::Batch, {}};
    for (int id = 11; id < 26; ++id) scores.changes.push_back({kGolfers, id, false, golfer(id, "Old", 100 + id)});
    w.push_back(scores);
    w.push_back({Unit::Single, {{kLeagues, 10, false, league(10, 0x10)}}});
    // Batches that add more records than a cache chunk holds, so that (with
    // the limit lowered) some go to the data file before the commit: one
    // committed with records changed and deleted after they went ahead, one
    // rolled back, one committed without a sync.
    Unit ahead{Unit::Batch, {}};
    for (int id = 300; id < 380; ++id) ahead.changes.push_back({kGolfers, id, false, golfer(id, "Ahead", id)});
    ahead.changes.push_back({kGolfers, 305, false, golfer(305, "Changed", 1)});
    ahead.changes.push_back({kGolfers, 350, false, golfer(350, "Changed", 2)});
    ahead.changes.push_back({kGolfers, 345, true, {}});
    ahead.changes.push_back({kGolfers, 11, false, golfer(11, "Older", 3)});
    w.push_back(ahead);
    Unit undone{Unit::Rollback, {}};
    for (int id = 400; id < 480; ++id) undone.changes.push_back({kGolfers, id, false, golfer(id, "Undone", id)});
    undone.changes.push_back({kGolfers, 440, false, golfer(440, "Changed", 4)});
    w.push_back(undone);
    Unit lazy{Unit::BatchUnsynced, {}};
    for (int id = 500; id < 580; ++id) lazy.changes.push_back({kGolfers, id, false, golfer(id, "Lazy", id)});
    w.push_back(lazy);
    return w;
}

// Every record of both files, as the store reads them.
std::optional<Model> read_all(std::string* why, db::FileIO* io = nullptr) {
    db::set_store_io(io);
    if (int rc = store_open("golf.par")) {
        *why = "store_open gives " + std::to_string(rc);
        return std::nullopt;
    }
    Model m;
    for (int file : {kGolfers, kLeagues}) {
        Bytes buf(static_cast<std::size_t>(store_record_length(file)));
        for (int r = store_first(key_of(file), buf.data()); r == 0; r = store_next(key_of(file), buf.data()))
            m[{file, buf[0] | (buf[1] << 8)}] = buf;
    }
    store_close();
    return m;
}

std::string describe(const Model& want, const Model& got) {
    std::ostringstream s;
    for (const auto& [k, r] : want)
        if (!got.count(k))
            s << " " << k.first << "/" << k.second << " missing;";
        else if (got.at(k) != r)
            s << " " << k.first << "/" << k.second << " differs;";
    for (const auto& [k, r] : got)
        if (!want.count(k)) s << " " << k.first << "/" << k.second << " extra;";
    return s.str();
}

class StoreBatch : public ::testing::Test {
protected:
    void SetUp() override {
        saved_limit_ = db::store_testing::dirty_bytes_limit;
        saved_stream_ = db::store_testing::stream_bytes_limit;
        db::set_store_io(nullptr);
    }
    void TearDown() override {
        if (store_is_open()) store_abandon();
        db::set_store_io(nullptr);
        db::store_testing::dirty_bytes_limit = saved_limit_;
        db::store_testing::stream_bytes_limit = saved_stream_;
    }

    // A fresh set with 30 golfers and 5 leagues, closed (made once, then
    // copied back).
    Model fresh() {
        if (store_is_open()) store_abandon();
        db::set_store_io(nullptr);
        if (!base_files_.empty()) {
            for (const std::string& f : kFiles) cuttest::put_file(f, base_files_[f]);
            if (without_journals_)
                for (const char* j : {"golfer.dat.jnl", "league.dat.jnl"}) std::filesystem::remove(j);
            return base_model_;
        }
        for (const std::string& f : kFiles) std::filesystem::remove(f);
        EXPECT_EQ(storetest::make_data_set(kPar), 0);
        EXPECT_EQ(store_open("golf.par"), 0);
        Model m;
        for (int id = 1; id <= 30; ++id) {
            const Bytes r = golfer(id, id % 2 ? "Odd" : "Even", id);
            EXPECT_EQ(ADDREC(kGolfers, r.data()), 0);
            m[{kGolfers, id}] = r;
        }
        for (int id = 1; id <= 5; ++id) {
            const Bytes r = league(id, static_cast<std::uint8_t>(id));
            EXPECT_EQ(ADDREC(kLeagues, r.data()), 0);
            m[{kLeagues, id}] = r;
        }
        EXPECT_EQ(store_close(), 0);
        for (const std::string& f : kFiles) base_files_[f] = cuttest::file_bytes(f);
        base_model_ = m;
        return m;
    }
    std::map<std::string, std::optional<Bytes>> base_files_;
    Model base_model_;
    // The session starts on a set whose journals are yet to be made, so
    // that their names are new to the folder.
    bool without_journals_ = false;

    // The data after the machine failed, opened or repaired; nullopt (with
    // a failure recorded) when neither works or the check finds problems.
    std::optional<Model> recover(const std::string& where) {
        quiet_.arm(CutIO::Mode::None, -1, {});
        db::set_store_io(&quiet_);
        const int rc = store_open("golf.par");
        if (rc == 0) {
            store_close();
        } else if (rc == 14) {
            std::vector<std::string> log, errors;
            if (db::rebuild_data_set("golf.par", &log, &errors, quiet_) != 0) {
                ADD_FAILURE() << where << ": rebuild fails: " << joined(errors);
                return std::nullopt;
            }
        } else {
            ADD_FAILURE() << where << ": store_open gives " << rc << " fil " << isam_fil;
            return std::nullopt;
        }
        std::vector<std::string> problems;
        db::check_data_set("golf.par", &problems, quiet_);
        if (!problems.empty()) {
            ADD_FAILURE() << where << ": check: " << joined(problems);
            return std::nullopt;
        }
        std::string why;
        auto m = read_all(&why, &quiet_);
        db::set_store_io(nullptr);
        if (!m) ADD_FAILURE() << where << ": " << why;
        return m;
    }

    struct Run {
        std::vector<Model> snaps; // [i]: after i units
        std::size_t returned = 0; // units that returned 0 before the failure
        std::size_t durable = 0;  // units up to the last durable one that returned
        int failed_rc = 0;        // the failing unit's code (Fail mode)
    };

    // The session under io armed as given; the close is its last step.
    Run session_under(CutIO::Mode mode, int at, unsigned seed = 1) {
        Run r;
        r.snaps.push_back(fresh());
        const std::vector<Unit> w = session();
        Model m = r.snaps[0];
        for (const Unit& u : w) {
            model_apply_unit(u, &m);
            r.snaps.push_back(m);
        }
        io_.arm(mode, at, kFiles, seed);
        db::set_store_io(&io_);
        EXPECT_EQ(store_open("golf.par"), 0);
        Model live = r.snaps[0];
        for (const Unit& u : w) {
            const int rc = run(u, &live);
            if (io_.down()) return finish(r);
            if (rc != 0) {
                r.failed_rc = rc;
                EXPECT_TRUE(io_.failed()) << "unit " << r.returned << " fails with " << rc;
                store_close();
                return finish(r);
            }
            ++r.returned;
            if (u.durable()) r.durable = r.returned;
        }
        const int rc = store_close();
        if (!io_.down() && rc == 0) r.durable = r.returned; // the close makes it all durable
        if (rc != 0 && !io_.down()) r.failed_rc = rc;
        return finish(r);
    }

    static void model_apply_unit(const Unit& u, Model* m) {
        if (u.kind == Unit::Rollback) return;
        for (const Change& c : u.changes) model_apply(c, m);
    }

    Run finish(Run& r) {
        if (store_is_open()) store_abandon();
        db::set_store_io(nullptr);
        io_.cut();
        return r;
    }

    // Is got the model after some unit in [lo, hi]?
    static bool one_of(const Run& r, std::size_t lo, std::size_t hi, const Model& got) {
        hi = std::min(hi, r.snaps.size() - 1);
        for (std::size_t j = lo; j <= hi; ++j)
            if (r.snaps[j] == got) return true;
        return false;
    }

    void every_cut(CutIO::Mode mode, const char* name, int seeds = 1);

    CutIO io_;
    CutIO quiet_; // the repair and the reads after a failure, on the simulated disk
    std::size_t saved_limit_ = 0, saved_stream_ = 0;
    storetest::TempDir dir_;
};

TEST_F(StoreBatch, CommitKeepsAndRollbackUndoesEveryFile) {
    const Model base = fresh();
    ASSERT_EQ(store_open("golf.par"), 0);
    const Bytes g1_before = base.at({kGolfers, 1});
    const auto dat = storetest::read_bytes("golfer.dat"), ldat = storetest::read_bytes("league.dat");

    EXPECT_EQ(store_commit(), kStoreNoBatch);
    EXPECT_EQ(store_rollback(), kStoreNoBatch);
    ASSERT_EQ(store_begin(), 0);
    EXPECT_TRUE(store_in_batch());
    EXPECT_EQ(store_begin(), kStoreBatchOpen);
    const Bytes g40 = golfer(40, "Inside");
    ASSERT_EQ(ADDREC(kGolfers, g40.data()), 0);
    ASSERT_EQ(find(kGolfers, 1), 0);
    ASSERT_EQ(DELREC(kGolfers), 0);
    ASSERT_EQ(find(kLeagues, 3), 0);
    const Bytes l3 = league(3, 0x77);
    ASSERT_EQ(RWTREC(kLeagues, l3.data()), 0);
    // Inside the batch, reads see its changes; a refused write changes nothing.
    EXPECT_EQ(find(kGolfers, 40), 0);
    EXPECT_EQ(find(kGolfers, 1), kStoreNoRecord);
    EXPECT_EQ(ADDREC(kGolfers, golfer(2, "Dup").data()), kStoreDuplicateKey);
    ASSERT_EQ(store_rollback(), 0);
    EXPECT_FALSE(store_in_batch());
    EXPECT_EQ(store_current_position(kGolfers), 0) << "no current record after a rollback";
    EXPECT_EQ(find(kGolfers, 40), kStoreNoRecord);
    EXPECT_EQ(read_record(kGolfers, 1), g1_before) << "the deleted record read back whole in the session";
    EXPECT_EQ(read_record(kLeagues, 3), base.at({kLeagues, 3})) << "the rewrite undone in the session";
    // The slot the rolled-back add took is taken again by the next add.
    ASSERT_EQ(store_begin(), 0);
    ASSERT_EQ(ADDREC(kGolfers, g40.data()), 0);
    const std::int32_t pos40 = store_current_position(kGolfers);
    ASSERT_EQ(store_rollback(), 0);
    ASSERT_EQ(ADDREC(kGolfers, g40.data()), 0);
    EXPECT_EQ(store_current_position(kGolfers), pos40);
    ASSERT_EQ(find(kGolfers, 40), 0);
    ASSERT_EQ(DELREC(kGolfers), 0);
    ASSERT_EQ(store_close(), 0);
    EXPECT_EQ(storetest::read_bytes("league.dat"), ldat) << "rolled back: not a byte changed";
    std::string why;
    auto got = read_all(&why);
    ASSERT_TRUE(got) << why;
    EXPECT_EQ(describe(base, *got), "");
    std::vector<std::string> problems;
    db::check_data_set("golf.par", &problems);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    (void)dat;

    // Committed: every change of both files is there after the close.
    ASSERT_EQ(store_open("golf.par"), 0);
    ASSERT_EQ(store_begin(), 0);
    ASSERT_EQ(ADDREC(kGolfers, g40.data()), 0);
    ASSERT_EQ(find(kGolfers, 1), 0);
    ASSERT_EQ(DELREC(kGolfers), 0);
    ASSERT_EQ(find(kLeagues, 3), 0);
    ASSERT_EQ(RWTREC(kLeagues, l3.data()), 0);
    ASSERT_EQ(store_commit(), 0);
    ASSERT_EQ(store_close(), 0);
    Model want = base;
    want[{kGolfers, 40}] = g40;
    want.erase({kGolfers, 1});
    want[{kLeagues, 3}] = l3;
    got = read_all(&why);
    ASSERT_TRUE(got) << why;
    EXPECT_EQ(describe(want, *got), "");

    // A batch left open at the close is not kept.
    ASSERT_EQ(store_open("golf.par"), 0);
    ASSERT_EQ(store_begin(), 0);
    ASSERT_EQ(find(kGolfers, 2), 0);
    ASSERT_EQ(DELREC(kGolfers), 0);
    ASSERT_EQ(store_close(), 0);
    got = read_all(&why);
    ASSERT_TRUE(got) << why;
    EXPECT_EQ(describe(want, *got), "");
}

// seeds: how many random subsets are tried at each write (the power cut
// that keeps some unsynced writes), each from a seed of its own, made from
// the test's seed and the run's number.
void StoreBatch::every_cut(CutIO::Mode mode, const char* name, int seeds) {
    const unsigned base = fqtest::test_seed(1);
    SCOPED_TRACE(fqtest::seed_trace(base));
    const Run clean = session_under(CutIO::Mode::None, -1);
    ASSERT_EQ(clean.returned, session().size());
    const int total = io_.writes();
    {
        auto got = recover("undisturbed");
        ASSERT_TRUE(got);
        ASSERT_EQ(describe(clean.snaps.back(), *got), "");
    }
    int bad = 0, runs = 0;
    for (int run_no = 0; run_no < (total + 1) * seeds && bad < 5; ++run_no) {
        const int k = run_no / seeds;
        ++runs;
        const unsigned seed = static_cast<unsigned>(run_no) * 2654435761u + base;
        const Run r = session_under(mode, k, seed);
        const std::string where = std::string(name) + " at write " + std::to_string(k) + " of " +
                                  std::to_string(total) + " (subset seed " + std::to_string(seed) + "), " +
                                  std::to_string(r.returned) + " units returned";
        const auto got = recover(where);
        if (!got) {
            ++bad;
            continue;
        }
        std::size_t lo = 0, hi = 0;
        switch (mode) {
        case CutIO::Mode::Kill:
        case CutIO::Mode::TornKill:
            lo = r.returned;
            hi = r.returned + 1;
            break;
        case CutIO::Mode::PowerCut:
        case CutIO::Mode::PowerCutRandom:
            lo = r.durable;
            hi = r.returned + 1;
            break;
        default:
            // The failing unit is not there (a failing close keeps them all).
            lo = hi = r.returned;
            break;
        }
        lo = std::min(lo, r.snaps.size() - 1);
        if (!one_of(r, lo, hi, *got)) {
            ++bad;
            ADD_FAILURE() << where << ": the data is not the model after units " << lo << " to " << hi
                          << "; against " << lo << ":" << describe(r.snaps[lo], *got);
        }
    }
    std::printf("%s: %d runs over %d writes, wrong %d\n", name, runs, total + 1, bad);
}

TEST_F(StoreBatch, KilledAfterEveryWrite) { every_cut(CutIO::Mode::Kill, "kill"); }
TEST_F(StoreBatch, KilledInTheMiddleOfEveryWrite) { every_cut(CutIO::Mode::TornKill, "torn kill"); }
TEST_F(StoreBatch, PowerCutAfterEveryWrite) { every_cut(CutIO::Mode::PowerCut, "power cut"); }
TEST_F(StoreBatch, PowerCutKeepingSomeUnsyncedWrites) {
    every_cut(CutIO::Mode::PowerCutRandom, "power cut, random unsynced writes kept", 4);
}
TEST_F(StoreBatch, PowerCutWithIndexWriteBackInMidSession) {
    db::store_testing::dirty_bytes_limit = 1;
    every_cut(CutIO::Mode::PowerCutRandom, "power cut, index write-back after every operation");
}
TEST_F(StoreBatch, EveryWriteFailingFromThenOn) { every_cut(CutIO::Mode::Fail, "ENOSPC"); }
// A journal made in the session: a power cut loses its name unless the
// folder was synced after it was made, whatever was synced of its bytes.
TEST_F(StoreBatch, PowerCutLosingTheNamesOfNewJournals) {
    fresh();
    without_journals_ = true;
    every_cut(CutIO::Mode::PowerCut, "power cut, new journals' names lost");
    every_cut(CutIO::Mode::PowerCutRandom, "power cut, new journals' names kept at random", 2);
}
// The records a batch adds go to the data file a chunk at a time, before
// the commit.
TEST_F(StoreBatch, EveryCutWithAddedRecordsWrittenAhead) {
    db::store_testing::stream_bytes_limit = 1;
    every_cut(CutIO::Mode::TornKill, "torn kill, records written ahead");
    every_cut(CutIO::Mode::PowerCutRandom, "power cut, records written ahead", 2);
    every_cut(CutIO::Mode::Fail, "ENOSPC, records written ahead");
}

} // namespace

namespace {

// kill -9 of a real process in the middle of an import-sized batch, at
// random moments: after the repair the set is exactly as before the batch
// or exactly as after it, never in between.
TEST_F(StoreBatch, KillNineDuringAnImportLeavesItWholeOrAbsent) {
    // Low enough that the added records go to the data file in pieces
    // before the commit, as a large import's do.
    db::store_testing::stream_bytes_limit = 64 * 1024;
    const Model base = fresh();
    Model after = base;
    std::vector<Bytes> rows;
    for (int id = 300; id < 700; ++id) {
        rows.push_back(golfer(id, "Imported", id));
        after[{kGolfers, id}] = rows.back();
    }
    const Bytes l1 = league(1, 0x5C);
    after[{kLeagues, 1}] = l1;
    const unsigned seed = fqtest::test_seed(20261223);
    SCOPED_TRACE(fqtest::seed_trace(seed));
    std::mt19937 rng(seed); // how long each child runs before its kill
    int trials = 0, whole = 0, absent = 0;
    for (; trials < 60; ++trials) {
        fresh();
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            if (store_open("golf.par") != 0 || store_begin() != 0) _exit(3);
            if (write(ready[1], "g", 1) != 1) _exit(4);
            for (const Bytes& r : rows)
                if (ADDREC(kGolfers, r.data()) != 0) _exit(5);
            if (find(kLeagues, 1) != 0 || RWTREC(kLeagues, l1.data()) != 0) _exit(6);
            if (store_commit() != 0) _exit(7);
            for (;;) pause(); // killed after the commit, too, now and then
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);
        const auto got = recover("kill -9 trial " + std::to_string(trials));
        ASSERT_TRUE(got);
        if (*got == after)
            ++whole;
        else if (*got == base)
            ++absent;
        else
            ADD_FAILURE() << "trial " << trials << ": neither before nor after the batch:"
                          << describe(base, *got);
    }
    std::printf("kill -9 trials: %d, batch whole: %d, absent: %d\n", trials, whole, absent);
}

} // namespace

namespace {

// Kills the program in the middle of the first write after a checkpoint
// marked golfer.dat (the records the checkpoint rewrites in place), as a
// kill -9 during the close of an import does.
class KillAfterMarkIO final : public storetest::NamingIO {
public:
    long pwrite(int h, const void* buf, std::size_t n, std::int64_t off) override {
        if (dead_) return static_cast<long>(n);
        const auto* b = static_cast<const std::uint8_t*>(buf);
        if (marked_) {
            dead_ = true; // torn: half of it reaches the file
            return n / 2 == 0 ? static_cast<long>(n) : (real().pwrite(h, buf, n / 2, off), static_cast<long>(n));
        }
        if (name_of(h) == "golfer.dat" && off == 0 && n >= 64 && b[19] == 1) marked_ = true;
        return real().pwrite(h, buf, n, off);
    }
    int sync(int h) override { return dead_ ? 0 : real().sync(h); }
    bool dead() const { return dead_; }

private:
    bool marked_ = false, dead_ = false;
};

// A checkpoint cut short whose journal is then lost or damaged: qvlmend
// says it cannot recover the records and exits non-zero, and the check
// says the same; with the journal whole, qvlmend finishes the checkpoint.
TEST_F(StoreBatch, ACheckpointCutShortIsRepairedOnlyByItsJournal) {
    struct Case {
        const char* name;
        void (*damage)(Bytes* journal); // nullptr: the journal is removed
        bool recoverable;
    };
    const Case cases[] = {
        {"journal whole", [](Bytes*) {}, true},
        {"journal removed", nullptr, false},
        {"journal cut inside its entry", [](Bytes* j) { j->resize(40); }, false},
        {"journal zeroed", [](Bytes* j) { std::fill(j->begin(), j->end(), 0); }, false},
        {"one bit of its entry flipped", [](Bytes* j) { (*j)[40] ^= 0x10; }, false},
        {"one bit of its header flipped", [](Bytes* j) { (*j)[5] ^= 0x01; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model want = fresh();
        KillAfterMarkIO io;
        db::set_store_io(&io);
        ASSERT_EQ(store_open("golf.par"), 0);
        ASSERT_EQ(store_begin(), 0);
        for (int id = 1; id <= 30; ++id) {
            const Bytes r = golfer(id, "Scored", 1000 + id);
            ASSERT_EQ(find(kGolfers, id), 0);
            ASSERT_EQ(RWTREC(kGolfers, r.data()), 0);
            want[{kGolfers, id}] = r;
        }
        ASSERT_EQ(store_commit(), 0);
        store_close();
        ASSERT_TRUE(io.dead()) << "the checkpoint rewrote no records";
        if (store_is_open()) store_abandon();
        db::set_store_io(nullptr);
        if (c.damage == nullptr) {
            std::filesystem::remove("golfer.dat.jnl");
        } else {
            Bytes j = storetest::read_bytes("golfer.dat.jnl");
            c.damage(&j);
            storetest::write_bytes("golfer.dat.jnl", j);
        }
        std::vector<std::string> problems;
        db::check_data_set("golf.par", &problems);
        const std::string said = joined(problems);
        std::vector<std::string> log, errors;
        const int rc = db::rebuild_data_set("golf.par", &log, &errors);
        if (c.recoverable) {
            EXPECT_EQ(said.find("cannot be recovered whole"), std::string::npos) << said;
            EXPECT_NE(said.find("checkpoint mark set"), std::string::npos) << said;
            ASSERT_EQ(rc, 0) << joined(errors);
            std::string why;
            const auto got = read_all(&why);
            ASSERT_TRUE(got) << why;
            EXPECT_EQ(describe(want, *got), "");
        } else {
            EXPECT_NE(said.find("golfer.dat: cannot be recovered whole"), std::string::npos) << said;
            EXPECT_NE(rc, 0) << "qvlmend must not call it repaired";
            EXPECT_NE(joined(errors).find("golfer.dat: cannot be recovered whole"), std::string::npos)
                << joined(errors);
        }
    }
}

// The checkpoint's mark goes ahead of the records it covers with no sync of
// its own, so nothing but the order of the writes keeps it ahead: a kill at
// any write of the close (whole or torn), the journal then lost, must leave
// no record rewritten in place without the mark beside it until the close's
// own header is in, and the check and qvlmend must say so instead of
// calling the file sound.
TEST_F(StoreBatch, AKillAtAnyWriteOfTheCloseThenTheJournalLostIsTold) {
    CutIO io;
    // The session up to the close: every other golfer rewritten (one write
    // each, apart), committed; the close's writes counted from there.
    auto until_close = [&](CutIO::Mode mode, int at) {
        fresh();
        db::set_store_io(&io);
        io.arm(CutIO::Mode::None, -1, kFiles);
        ASSERT_EQ(store_open("golf.par"), 0);
        ASSERT_EQ(store_begin(), 0);
        for (int id = 2; id <= 30; id += 2) {
            ASSERT_EQ(find(kGolfers, id), 0);
            ASSERT_EQ(RWTREC(kGolfers, golfer(id, "Scored", 2000 + id).data()), 0);
        }
        ASSERT_EQ(store_commit(), 0);
        io.arm(mode, at, kFiles);
        store_close();
        if (store_is_open()) store_abandon();
        db::set_store_io(nullptr);
    };
    fresh();
    const Bytes before = storetest::read_bytes("golfer.dat");
    until_close(CutIO::Mode::None, -1);
    const int writes = io.writes();
    ASSERT_GT(writes, 15) << "the close rewrote the records one write each";
    int torn_files = 0;
    for (CutIO::Mode mode : {CutIO::Mode::Kill, CutIO::Mode::TornKill})
        for (int k = 1; k <= writes; ++k) {
            SCOPED_TRACE((mode == CutIO::Mode::Kill ? "kill after write " : "torn kill in write ") +
                         std::to_string(k));
            until_close(mode, k);
            std::filesystem::remove("golfer.dat.jnl");
            const Bytes now = storetest::read_bytes("golfer.dat");
            ASSERT_EQ(now.size(), before.size());
            if (std::equal(now.begin() + 1344, now.end(), before.begin() + 1344)) continue;
            std::vector<std::string> problems;
            db::check_data_set("golf.par", &problems);
            if (now[16] == 0) {
                // The close's own header went in, after the records' sync:
                // the file is whole without its journal.
                EXPECT_TRUE(problems.empty()) << joined(problems);
                continue;
            }
            ++torn_files;
            EXPECT_NE(joined(problems).find("golfer.dat: cannot be recovered whole"), std::string::npos)
                << joined(problems);
            std::vector<std::string> log, errors;
            EXPECT_NE(db::rebuild_data_set("golf.par", &log, &errors), 0) << "qvlmend must not call it repaired";
        }
    EXPECT_GT(torn_files, 0) << "no kill fell among the records";
}

} // namespace
