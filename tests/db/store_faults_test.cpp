// Write failures under the store: the k-th write fails (EIO, ENOSPC, or a
// short write that cannot be completed) for every k of a workload. The
// failing operation must return non-zero, and the files must afterwards be
// either sound and equal to what the operations that returned 0 did, or
// marked for rebuild (state flag 255, so the next open refuses with 14).
// The index files are written back at the close, so the failing write may
// be one of the close's: then store_close must fail, the set must be refused
// with 14, and the rebuild must bring back exactly what was done.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "db/check.h"
#include "db/create.h"
#include "db/io.h"
#include "db/params.h"
#include "db/rebuild.h"
#include "db/store.h"
#include "db/store_testing.h"
#include "tests/db/store_test_support.h"
#include "tests/failing_io.h"
#include "tests/db/store_validate.h"

namespace {

const char* kPar =
    "3 10 1 1\n"
    "1 t.dat 24 48 0 3\n"
    "2 t.idx 2 0 0 2 128 0 0 0 1  0 2 1\n"
    "3 14 0 1 0 0 2  2 2 1  4 8 0\n"
    "4 12 0 1 1 0 1  4 8 0\n";

enum class Fault { kEio, kNoSpace, kShortThenFail, kShortThenOk };

class FaultyIO final : public fqtest::PassThroughIO {
public:
    FaultyIO(long fail_at, Fault fault) : fail_at_(fail_at), fault_(fault) {}
    long writes = 0;
    bool failed_remove = false;

    long pwrite(int h, const void* b, std::size_t n, std::int64_t o) override {
        if (fault_ == Fault::kShortThenOk && n > 1 && !split_) {
            split_ = true;
            const long r = real().pwrite(h, b, n / 2, o);
            return r;
        }
        split_ = false;
        if (++writes != fail_at_) return real().pwrite(h, b, n, o);
        switch (fault_) {
        case Fault::kEio:
            errno = EIO;
            return -1;
        case Fault::kNoSpace:
            errno = ENOSPC;
            return -1;
        case Fault::kShortThenFail:
            if (n > 1) {
                fail_at_ = writes + 1; // the rest fails
                return real().pwrite(h, b, n / 2, o);
            }
            errno = EIO;
            return -1;
        case Fault::kShortThenOk:
            return real().pwrite(h, b, n, o);
        }
        return -1;
    }
    int truncate(int h, std::int64_t s) override {
        if (++writes == fail_at_ && fault_ != Fault::kShortThenOk) {
            errno = EIO;
            return -1;
        }
        return real().truncate(h, s);
    }
    int remove(const char* p) override {
        if (++writes == fail_at_ && fault_ != Fault::kShortThenOk) {
            failed_remove = true;
            errno = EIO;
            return -1;
        }
        return real().remove(p);
    }

private:
    long fail_at_;
    Fault fault_;
    bool split_ = false;
};

using Rec = std::vector<std::uint8_t>;

Rec make(int id, int group, const char* name) {
    Rec r(24, 0);
    r[0] = static_cast<std::uint8_t>(id);
    r[2] = static_cast<std::uint8_t>(group);
    std::strncpy(reinterpret_cast<char*>(&r[4]), name, 7);
    r[23] = static_cast<std::uint8_t>(id * 3);
    return r;
}

int find_id(int id, Rec* out) {
    std::uint8_t k[2] = {0, static_cast<std::uint8_t>(id)};
    out->assign(24, 0);
    return store_find_equal(2, k, out->data());
}

const char* kNames[] = {"ANN", "BOB", "", "CY"};

// Runs the workload until an operation fails; the model holds, by id, the
// records as the operations that returned 0 left them. Returns the code of
// the failed operation (0 when none failed).
int workload(std::map<int, Rec>* model) {
    for (int id = 1; id <= 40; ++id) {
        const Rec r = make(id, id % 3, kNames[id % 4]);
        if (int rc = ADDREC(1, r.data())) return rc;
        (*model)[id] = r;
    }
    Rec buf;
    for (int id = 1; id <= 40; id += 3) {
        if (find_id(id, &buf) != 0) return -1;
        if (int rc = DELREC(1)) return rc;
        model->erase(id);
    }
    for (int id = 2; id <= 40; id += 3) { // never one deleted above
        if (find_id(id, &buf) != 0) return -1;
        const Rec r = make(id, 5, kNames[(id + 1) % 4]);
        if (int rc = RWTREC(1, r.data())) return rc;
        (*model)[id] = r;
    }
    for (int id = 41; id <= 52; ++id) {
        const Rec r = make(id, 1, "REUSE");
        if (int rc = ADDREC(1, r.data())) return rc;
        (*model)[id] = r;
    }
    // A durable batch adding records past the end of the file.
    if (int rc = store_begin()) return rc;
    std::map<int, Rec> added;
    for (int id = 53; id <= 64; ++id) {
        const Rec r = make(id, 2, "BATCH");
        if (int rc = ADDREC(1, r.data())) {
            store_rollback();
            return rc;
        }
        added[id] = r;
    }
    if (int rc = store_commit()) return rc;
    model->insert(added.begin(), added.end());
    return store_close();
}

std::map<int, Rec> read_all() {
    std::map<int, Rec> got;
    Rec r(24);
    for (int rc = store_first(2, r.data()); rc == 0; rc = store_next(2, r.data())) got[r[0]] = r;
    return got;
}

void run_faults(Fault fault, const char* name) {
    db::ParamSpec spec;
    int fil = 0;
    ASSERT_EQ(db::parse_params(kPar, &spec, &fil), 0);
    long total = 0;
    {
        storetest::TempDir dir;
        ASSERT_EQ(storetest::make_data_set(kPar), 0);
        FaultyIO counting(-1, Fault::kEio);
        db::set_store_io(&counting);
        ASSERT_EQ(store_open("golf.par"), 0);
        std::map<int, Rec> model;
        const int rc = workload(&model);
        if (store_is_open()) store_abandon();
        db::set_store_io(nullptr);
        ASSERT_EQ(rc, 0);
        total = counting.writes;
    }
    ASSERT_GT(total, 100);
    int marked = 0, clean = 0;
    for (long k = 1; k <= total; ++k) {
        storetest::TempDir dir;
        ASSERT_EQ(storetest::make_data_set(kPar), 0);
        FaultyIO io(k, fault);
        db::set_store_io(&io);
        ASSERT_EQ(store_open("golf.par"), 0);
        std::map<int, Rec> model;
        const int rc = workload(&model);
        if (store_is_open()) store_close();
        if (store_is_open()) store_abandon();
        db::set_store_io(nullptr);
        // Removing the emptied journal at close is the one write whose
        // failure harms nothing: an empty journal undoes nothing.
        if (!io.failed_remove) {
            ASSERT_NE(rc, 0) << name << " write " << k << " failed unnoticed";
            ASSERT_GT(rc, 0) << name << " write " << k;
        }
        const int open_rc = store_open("golf.par");
        if (open_rc == 14) {
            ++marked;
            continue;
        }
        ASSERT_EQ(open_rc, 0) << name << " write " << k;
        ++clean;
        EXPECT_EQ(read_all(), model) << name << " write " << k << ": a clean failure changed the records";
        store_close();
        const auto problems = storetest::validate(spec);
        ASSERT_TRUE(problems.empty()) << name << " write " << k << ":\n" << storetest::joined(problems);
        std::vector<std::string> found;
        EXPECT_EQ(db::check_data_set("golf.par", &found), 0);
        ASSERT_TRUE(found.empty()) << name << " write " << k << " (check):\n" << storetest::joined(found);
    }
    std::printf("%s: %ld writes, %d left clean, %d marked for rebuild\n", name, total, clean, marked);
    EXPECT_GT(clean, 0);
    EXPECT_GT(marked, 0);
}

// Sets the bound on dirty index nodes for one scope.
class DirtyLimit {
public:
    explicit DirtyLimit(std::size_t bytes) : old_(db::store_testing::dirty_bytes_limit) {
        db::store_testing::dirty_bytes_limit = bytes;
    }
    ~DirtyLimit() { db::store_testing::dirty_bytes_limit = old_; }

private:
    std::size_t old_;
};

TEST(StoreFaults, EveryFailedWriteIsReportedAndLeavesFilesSoundOrMarked) {
    run_faults(Fault::kEio, "EIO");
    run_faults(Fault::kNoSpace, "ENOSPC");
    run_faults(Fault::kShortThenFail, "short write");
}

// The same with the index files written back after every operation (the
// bound on dirty nodes reached at once), so that index writes fail in the
// middle of a session too.
TEST(StoreFaults, FailedWritesWithIndexWriteBackAfterEveryOperation) {
    DirtyLimit limit(0);
    run_faults(Fault::kEio, "EIO, write-back each time");
    run_faults(Fault::kShortThenFail, "short write, write-back each time");
}

// Fails the k-th write of the index files (t.idx) from the moment it is
// armed: EIO, or half the bytes and then ENOSPC.
class IndexFaultIO final : public fqtest::PassThroughIO {
public:
    void arm(long k, bool short_write) {
        armed_ = true;
        fail_at_ = k;
        short_ = short_write;
        index_writes = 0;
    }
    long index_writes = 0;
    bool failed = false;

    int open(const char* p, bool w, bool c) override {
        const int h = real().open(p, w, c);
        if (h >= 0) index_handle_[h] = std::string(p).ends_with(".idx");
        return h;
    }
    int close(int h) override {
        index_handle_.erase(h);
        return real().close(h);
    }
    long pwrite(int h, const void* b, std::size_t n, std::int64_t o) override {
        if (!armed_ || !index_handle_[h]) return real().pwrite(h, b, n, o);
        if (++index_writes < fail_at_) return real().pwrite(h, b, n, o);
        failed = true;
        if (short_ && index_writes == fail_at_ && n > 1) return real().pwrite(h, b, n / 2, o);
        errno = short_ ? ENOSPC : EIO;
        return -1;
    }

private:
    std::map<int, bool> index_handle_;
    bool armed_ = false;
    long fail_at_ = 0;
    bool short_ = false;
};

// Adds, deletes and rewrites that leave many dirty nodes (splits, emptied
// and moved nodes) for the close to write.
void close_workload(std::map<int, Rec>* model) {
    for (int id = 1; id <= 120; ++id) {
        const Rec r = make(id, id % 3, kNames[id % 4]);
        ASSERT_EQ(ADDREC(1, r.data()), 0) << id;
        (*model)[id] = r;
    }
    Rec buf;
    for (int id = 1; id <= 120; id += 2) {
        ASSERT_EQ(find_id(id, &buf), 0) << id;
        ASSERT_EQ(DELREC(1), 0) << id;
        model->erase(id);
    }
    for (int id = 2; id <= 120; id += 4) {
        ASSERT_EQ(find_id(id, &buf), 0) << id;
        const Rec r = make(id, 4, "MOVED");
        ASSERT_EQ(RWTREC(1, r.data()), 0) << id;
        (*model)[id] = r;
    }
}

TEST(StoreFaults, IndexWriteFailureAtCloseIsReportedAndTheRebuildRestoresTheSet) {
    db::ParamSpec spec;
    int fil = 0;
    ASSERT_EQ(db::parse_params(kPar, &spec, &fil), 0);
    // How many index writes the close makes (nodes, headers, state flags).
    long close_writes = 0;
    {
        storetest::TempDir dir;
        ASSERT_EQ(storetest::make_data_set(kPar), 0);
        IndexFaultIO io;
        db::set_store_io(&io);
        ASSERT_EQ(store_open("golf.par"), 0);
        std::map<int, Rec> model;
        close_workload(&model);
        io.arm(1L << 30, false);
        ASSERT_EQ(store_close(), 0);
        db::set_store_io(nullptr);
        close_writes = io.index_writes;
    }
    ASSERT_GE(close_writes, 3) << "nodes, the header block and the state flags";
    std::printf("index writes of the close: %ld\n", close_writes);
    for (const bool short_write : {false, true}) {
        for (long k = 1; k <= close_writes; ++k) {
            const std::string where = std::string(short_write ? "short write" : "EIO") + " at index write " +
                                      std::to_string(k) + " of " + std::to_string(close_writes) + " of the close";
            storetest::TempDir dir;
            ASSERT_EQ(storetest::make_data_set(kPar), 0);
            IndexFaultIO io;
            db::set_store_io(&io);
            ASSERT_EQ(store_open("golf.par"), 0);
            std::map<int, Rec> model;
            close_workload(&model);
            io.arm(k, short_write);
            EXPECT_EQ(store_close(), kStoreWriteFailed) << where;
            EXPECT_EQ(isam_err, kStoreWriteFailed) << where;
            EXPECT_FALSE(store_is_open()) << where;
            EXPECT_TRUE(io.failed) << where;
            db::set_store_io(nullptr);

            EXPECT_EQ(store_open("golf.par"), 14) << where << ": the set must stay marked for rebuild";
            if (store_is_open()) store_abandon();
            std::vector<std::string> log, errors;
            ASSERT_EQ(db::rebuild_data_set("golf.par", &log, &errors), 0) << where << ": " << storetest::joined(errors);
            ASSERT_EQ(store_open("golf.par"), 0) << where << " after the rebuild";
            EXPECT_EQ(read_all(), model) << where << ": the rebuild must restore every record";
            ASSERT_EQ(store_close(), 0);
            const auto problems = storetest::validate(spec);
            EXPECT_TRUE(problems.empty()) << where << ":\n" << storetest::joined(problems);
            std::vector<std::string> found;
            EXPECT_EQ(db::check_data_set("golf.par", &found), 0) << where;
            EXPECT_TRUE(found.empty()) << where << " (check):\n" << storetest::joined(found);
            if (HasFailure()) return;
        }
    }
}

TEST(StoreFaults, ShortWritesThatMakeProgressAreCompleted) {
    storetest::TempDir dir;
    db::ParamSpec spec;
    ASSERT_EQ(storetest::make_data_set(kPar, &spec), 0);
    FaultyIO io(-1, Fault::kShortThenOk);
    db::set_store_io(&io);
    ASSERT_EQ(store_open("golf.par"), 0);
    std::map<int, Rec> model;
    EXPECT_EQ(workload(&model), 0);
    if (store_is_open()) store_abandon();
    db::set_store_io(nullptr);
    ASSERT_EQ(store_open("golf.par"), 0);
    EXPECT_EQ(read_all(), model);
    ASSERT_EQ(store_close(), 0);
    EXPECT_TRUE(storetest::validate(spec).empty()) << storetest::joined(storetest::validate(spec));
}

} // namespace
