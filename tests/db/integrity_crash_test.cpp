// Crash safety and write failures of the store, through its I/O interface.
//
// Crash: a workload of adds, rewrites and deletes runs with every write after
// the k-th dropped (the machine died there), for every k; the store is then
// abandoned, the rebuild repairs the files, and the data must hold every
// record whose operation had returned, the in-flight one before or after,
// nothing else, with the integrity check clean.
//
// Write failures: the write of index k fails (EIO once, ENOSPC from then on,
// or a short write and ENOSPC from then on). The operation must fail (or, if
// it says it succeeded, the set must open with its change done), and the
// files must then either open with the data of the model, or be refused with
// 14 until the rebuild, after which the data is the model with the failed
// operation done or not. Never silently wrong.
//
// Each is run with the index files written back at the close (the store's
// default) and after every operation (a low dirty-bytes bound).
#include "integrity_fixture.h"

#include "db/create.h"
#include "db/io.h"
#include "db/store.h"
#include "db/store_testing.h" // dirty_bytes_limit: index write-back in mid-session
#include "tests/failing_io.h"

#include <cerrno>
#include <map>
#include <optional>
#include <sstream>

namespace {

using namespace integrity_test;

// Counts the writes (pwrite, truncate, remove) and injects faults at one.
class FaultIO : public fqtest::PassThroughIO {
public:
    // Crash: writes from index at on are dropped. TornCrash: the write of
    // index at keeps only its first half (the machine died in the middle of
    // it), later ones are dropped.
    enum class Fault { None, Crash, TornCrash, FailOnce, FailFromThen, ShortThenFail };

    void arm(Fault f, int at) {
        fault_ = f;
        at_ = at;
        writes_ = 0;
        crashed_ = false;
        failed_ = false;
    }
    int writes() const { return writes_; }
    bool crashed() const { return crashed_; }
    bool failed() const { return failed_; }

    int sync(int h) override { return crashed_ ? 0 : real().sync(h); }

    long pwrite(int h, const void* buf, std::size_t n, std::int64_t off) override {
        switch (next()) {
        case Act::Pass: return real().pwrite(h, buf, n, off);
        case Act::Drop: return static_cast<long>(n);
        case Act::Torn:
            if (n / 2 > 0 && real().pwrite(h, buf, n / 2, off) < 0)
                return -1;
            return static_cast<long>(n);
        case Act::Fail: return -1;
        case Act::Short: {
            const std::size_t half = n / 2;
            return half == 0 ? (errno = ENOSPC, -1) : real().pwrite(h, buf, half, off);
        }
        }
        return -1;
    }
    int truncate(int h, std::int64_t size) override {
        switch (next()) {
        case Act::Pass: return real().truncate(h, size);
        case Act::Drop:
        case Act::Torn: return 0;
        default: return -1;
        }
    }
    int remove(const char* path) override {
        switch (next()) {
        case Act::Pass: return real().remove(path);
        case Act::Drop:
        case Act::Torn: return 0;
        default: return -1;
        }
    }

private:
    enum class Act { Pass, Drop, Fail, Short, Torn };

    Act next() {
        const int i = writes_++;
        switch (fault_) {
        case Fault::None: return Act::Pass;
        case Fault::Crash:
        case Fault::TornCrash:
            if (i < at_)
                return Act::Pass;
            crashed_ = true;
            return i == at_ && fault_ == Fault::TornCrash ? Act::Torn : Act::Drop;
        case Fault::FailOnce:
            if (i != at_)
                return Act::Pass;
            failed_ = true;
            errno = EIO;
            return Act::Fail;
        case Fault::FailFromThen:
        case Fault::ShortThenFail:
            if (i < at_)
                return Act::Pass;
            errno = ENOSPC;
            if (i == at_ && fault_ == Fault::ShortThenFail) {
                failed_ = true;
                return Act::Short;
            }
            failed_ = true;
            return Act::Fail;
        }
        return Act::Pass;
    }

    Fault fault_ = Fault::None;
    int at_ = -1;
    int writes_ = 0;
    bool crashed_ = false;
    bool failed_ = false;
};

struct Op {
    enum Kind { Add, Rewrite, Delete } kind;
    int id;
    Bytes image; // Add, Rewrite: the record written
    std::string describe() const {
        static const char* const names[] = {"ADDREC", "RWTREC", "DELREC"};
        return std::string(names[kind]) + " id " + std::to_string(id);
    }
};

using Model = std::map<int, Bytes>;

void apply_op(Model* m, const Op& op) {
    if (op.kind == Op::Delete)
        m->erase(op.id);
    else
        (*m)[op.id] = op.image;
}

// Adds that grow the file and split nodes, rewrites that move keys (into the
// null key of key 3 and out of it), deletes that empty leaves, and adds that
// reuse the deleted slots.
std::vector<Op> workload(int adds) {
    std::vector<Op> w;
    for (int i = 0; i < adds; ++i)
        w.push_back({Op::Add, i + 1, population_record(i)});
    for (int i = 1; i <= adds; i += 4) {
        Bytes r = population_record(i - 1);
        std::memcpy(&r[4], i % 8 == 1 ? "zed\0\0" : "AAA\0\0", 5);
        std::memset(&r[20], ' ', 8);
        if (i % 3 != 0)
            std::memcpy(&r[20], ("K" + std::to_string(i)).c_str(), 3);
        r[30] = static_cast<std::uint8_t>(0xA0 + i);
        w.push_back({Op::Rewrite, i, r});
    }
    for (int i = 2; i <= adds; i += 3)
        w.push_back({Op::Delete, i, {}});
    for (int i = 0; i < adds / 4; ++i)
        w.push_back({Op::Add, 1000 + i, record(1000 + i, 2, "new" + std::to_string(i), "N" + std::to_string(i), 7)});
    w.push_back({Op::Delete, 1, {}});
    return w;
}

std::int16_t id_of(const Bytes& r) { return L::get_i16(r.data()); }

int find_id(int id, Bytes* buf) {
    std::uint8_t key[2];
    L::put_i16(key, static_cast<std::int16_t>(id));
    store_key_value(1, key);
    return store_find_equal(1, key, buf->data());
}

// Runs one operation of the workload: 0 or the store's code; -1 when the
// record to change is not found (the store lost it).
int run(const Op& op) {
    Bytes buf(kRecordLength);
    switch (op.kind) {
    case Op::Add: return ADDREC(0, op.image.data());
    case Op::Rewrite:
        if (find_id(op.id, &buf) != 0)
            return -1;
        return RWTREC(0, op.image.data());
    case Op::Delete:
        if (find_id(op.id, &buf) != 0)
            return -1;
        return DELREC(0);
    }
    return -1;
}

// Every record of the data set as the store reads it by key 1.
std::optional<Model> read_all(std::string* why) {
    db::set_store_io(nullptr);
    const int rc = store_open("golf.par");
    if (rc != 0) {
        *why = "store_open gives " + std::to_string(rc) + " (fil " + std::to_string(isam_fil) + ")";
        return std::nullopt;
    }
    Model m;
    Bytes buf(kRecordLength);
    for (int r = store_first(1, buf.data()); r == 0; r = store_next(1, buf.data())) {
        if (!m.emplace(id_of(buf), buf).second) {
            *why = "id " + std::to_string(id_of(buf)) + " read twice";
            store_close();
            return std::nullopt;
        }
        if (m.size() > 100000)
            break;
    }
    store_close();
    return m;
}

std::string diff(const Model& want, const Model& got) {
    std::ostringstream s;
    for (const auto& [id, r] : want) {
        auto it = got.find(id);
        if (it == got.end())
            s << " id " << id << " missing;";
        else if (it->second != r)
            s << " id " << id << " differs;";
    }
    for (const auto& [id, r] : got)
        if (!want.count(id))
            s << " id " << id << " should not be there;";
    return s.str();
}

class IntegrityCrash : public ::testing::Test {
protected:
    void SetUp() override {
        db::set_store_io(nullptr);
        saved_limit_ = db::store_testing::dirty_bytes_limit;
    }
    void TearDown() override {
        if (store_is_open())
            store_abandon();
        db::set_store_io(nullptr);
        db::store_testing::dirty_bytes_limit = saved_limit_;
    }
    std::size_t saved_limit_ = 0;

    // A fresh empty data set in the scratch directory.
    void fresh() {
        if (store_is_open())
            store_abandon();
        db::set_store_io(nullptr);
        for (const char* f : {"t.dat", "t1.idx", "t2.idx", "t.dat.jnl"})
            std::filesystem::remove(f);
        write_text("golf.par", kPar);
        ASSERT_EQ(db::create_data_set(params(), nullptr), 0);
    }

    void crash_after_every_write(FaultIO::Fault fault);
    void write_failures();

    std::vector<std::string> findings_;
    void finding(const std::string& s) {
        findings_.push_back(s);
        ADD_FAILURE() << s;
    }

    TempDir dir_;
    FaultIO io_;
};

// The workload, undisturbed, gives the model and is sound; it counts the
// writes that the crash and failure runs go over.
int count_writes(FaultIO& io, const std::vector<Op>& w, Model* model) {
    io.arm(FaultIO::Fault::None, -1);
    db::set_store_io(&io);
    EXPECT_EQ(store_open("golf.par"), 0);
    for (const Op& op : w) {
        EXPECT_EQ(run(op), 0) << op.describe() << " isam_err " << isam_err;
        apply_op(model, op);
    }
    EXPECT_EQ(store_close(), 0);
    db::set_store_io(nullptr);
    return io.writes();
}

TEST_F(IntegrityCrash, CrashAfterEveryWrite) { crash_after_every_write(FaultIO::Fault::Crash); }

TEST_F(IntegrityCrash, CrashInTheMiddleOfEveryWrite) {
    crash_after_every_write(FaultIO::Fault::TornCrash);
}

// The index files written back after every operation rather than at the
// close: crashes in the middle of a session's write-back.
TEST_F(IntegrityCrash, CrashDuringWriteBackInMidSession) {
    db::store_testing::dirty_bytes_limit = 1;
    crash_after_every_write(FaultIO::Fault::Crash);
    crash_after_every_write(FaultIO::Fault::TornCrash);
}

void IntegrityCrash::crash_after_every_write(FaultIO::Fault fault) {
    const std::vector<Op> w = workload(28);
    fresh();
    Model full;
    const int total = count_writes(io_, w, &full);
    ASSERT_GT(total, 50);
    {
        std::string why;
        auto got = read_all(&why);
        ASSERT_TRUE(got) << why;
        EXPECT_EQ(diff(full, *got), "");
        const std::vector<std::string> problems = check();
        ASSERT_TRUE(problems.empty()) << joined(problems);
    }

    int bad = 0, runs = 0;
    for (int k = 0; k <= total && bad < 5; ++k) {
        ++runs;
        fresh();
        io_.arm(fault, k);
        db::set_store_io(&io_);
        Model before, after;
        std::optional<Op> in_flight;
        ASSERT_EQ(store_open("golf.par"), 0) << "k " << k;
        std::size_t done = 0;
        for (; done < w.size(); ++done) {
            const int rc = run(w[done]);
            if (io_.crashed()) {
                in_flight = w[done];
                break;
            }
            ASSERT_EQ(rc, 0) << "k " << k << " " << w[done].describe();
            apply_op(&before, w[done]);
        }
        if (!io_.crashed())
            store_close(); // the crash may come during the close
        if (store_is_open())
            store_abandon();
        db::set_store_io(nullptr);
        after = before;
        if (in_flight)
            apply_op(&after, *in_flight);
        const std::string where = std::string(fault == FaultIO::Fault::TornCrash ? "torn " : "") +
                                  "crash after write " + std::to_string(k) + " of " +
                                  std::to_string(total) + ", in " +
                                  (in_flight ? in_flight->describe() : std::string("store_close")) +
                                  " (operation " + std::to_string(done) + ")";

        std::vector<std::string> log, errors;
        if (db::rebuild_data_set("golf.par", &log, &errors) != 0) {
            finding(where + ": rebuild fails: " + joined(errors));
            ++bad;
            continue;
        }
        const std::vector<std::string> problems = check();
        if (!problems.empty()) {
            finding(where + ": check after rebuild: " + joined(problems));
            ++bad;
            continue;
        }
        std::string why;
        const auto got = read_all(&why);
        if (!got) {
            finding(where + ": " + why);
            ++bad;
            continue;
        }
        if (*got != before && *got != after) {
            finding(where + ": data is neither before nor after the operation:" + diff(before, *got) +
                    " (against before) /" + diff(after, *got) + " (against after)");
            ++bad;
        }
    }
    std::printf("crash runs: %d (writes 0 to %d), wrong: %d\n", runs, total, bad);
}

TEST_F(IntegrityCrash, WriteFailuresAreReportedAndNeverSilent) { write_failures(); }

TEST_F(IntegrityCrash, WriteFailuresDuringWriteBackInMidSession) {
    db::store_testing::dirty_bytes_limit = 1;
    write_failures();
}

void IntegrityCrash::write_failures() {
    const std::vector<Op> w = workload(12);
    fresh();
    Model full;
    const int total = count_writes(io_, w, &full);
    ASSERT_GT(total, 30);

    struct Kind {
        FaultIO::Fault fault;
        const char* name;
    };
    const Kind kinds[] = {{FaultIO::Fault::FailOnce, "EIO once"},
                          {FaultIO::Fault::FailFromThen, "ENOSPC from then on"},
                          {FaultIO::Fault::ShortThenFail, "short write, then ENOSPC"}};
    int runs = 0, bad = 0, rebuilt = 0;
    for (const Kind& kind : kinds) {
        for (int k = 0; k < total && bad < 8; ++k) {
            fresh();
            io_.arm(kind.fault, k);
            db::set_store_io(&io_);
            ++runs;
            Model before;
            std::optional<Op> failed_op;
            int failed_rc = 0;
            const int open_rc = store_open("golf.par");
            std::string where = std::string(kind.name) + " at write " + std::to_string(k) + " of " +
                                std::to_string(total);
            if (open_rc != 0) {
                // Only the open's own writes (none before a change) can fail here.
                finding(where + ": store_open gives " + std::to_string(open_rc));
                ++bad;
                continue;
            }
            for (const Op& op : w) {
                const int rc = run(op);
                if (io_.failed()) {
                    failed_op = op;
                    failed_rc = rc;
                    break;
                }
                ASSERT_EQ(rc, 0) << where << " " << op.describe();
                apply_op(&before, op);
            }
            Model after = before;
            if (failed_op) {
                apply_op(&after, *failed_op);
                where += ", in " + failed_op->describe();
            } else {
                where += ", in store_close";
            }
            int close_rc = store_close();
            if (store_is_open())
                store_abandon();
            db::set_store_io(nullptr);
            // Success reported in spite of the failed write is sound only when
            // the write did not matter (a retry, or a journal left behind
            // that undoes nothing): the set must open with the change done.
            const bool said_ok = failed_op ? failed_rc == 0 : close_rc == 0;
            const Model& want = failed_op && failed_rc == 0 ? after : before;
            const int reopen = store_open("golf.par");
            if (reopen == 0) {
                store_close();
                std::string why;
                const auto got = read_all(&why);
                const std::vector<std::string> problems = check();
                if (!got || *got != want || !problems.empty()) {
                    finding(where + ": the files open but are wrong" +
                            (said_ok ? " (the operation returned 0):" : ":") +
                            (got ? diff(want, *got) : why) + " " + joined(problems));
                    ++bad;
                }
                continue;
            }
            if (said_ok) {
                finding(where + ": " + (failed_op ? "the operation" : "store_close") +
                        " returned 0, and then store_open gives " + std::to_string(reopen));
                ++bad;
                continue;
            }
            if (reopen != 14) {
                finding(where + ": reopen gives " + std::to_string(reopen) + ", not 0 or 14");
                ++bad;
                continue;
            }
            ++rebuilt;
            std::vector<std::string> log, errors;
            if (db::rebuild_data_set("golf.par", &log, &errors) != 0) {
                finding(where + ": rebuild fails: " + joined(errors));
                ++bad;
                continue;
            }
            std::string why;
            const auto got = read_all(&why);
            const std::vector<std::string> problems = check();
            if (!got || (*got != before && *got != after) || !problems.empty()) {
                finding(where + ": after the rebuild:" + (got ? diff(before, *got) : why) + " " +
                        joined(problems));
                ++bad;
            }
        }
    }
    RecordProperty("runs", runs);
    RecordProperty("rebuilt", rebuilt);
    std::printf("write failure runs: %d, refused until rebuilt: %d, wrong: %d\n", runs, rebuilt, bad);
}

} // namespace
