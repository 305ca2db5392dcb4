// The B+tree indexes under load: deep trees of small nodes with members,
// duplicates and the null-key rule, deletes and re-adds, and a randomized
// run against a model, each checked by the independent validator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "db/check.h"
#include "db/create.h"
#include "db/params.h"
#include "db/store.h"
#include "tests/db/store_test_support.h"
#include "tests/db/store_validate.h"
#include "tests/test_seed.h"

namespace {

// Data file 1, records of 24 bytes: id (int16 at 0), group (int16 at 2),
// name (char[8] at 4), filler. Nodes of 128 bytes.
//   key 2: id, unique                         (19 entries a node)
//   key 3: group, name, duplicates (member 1) (6 non-leaf, 8 leaf entries)
//   key 4: name, duplicates, null key: an empty name is not indexed (member 2)
//   key 5: bytes 0 to 21 as stored, duplicates (member 3): the fewest
//          entries a node may have, 3 non-leaf and 4 leaf entries
const char* kPar =
    "3 10 1 1\n"
    "1 t.dat 24 240 0 4\n"
    "2 t.idx 2 0 0 3 256 0 0 0 1  0 2 1\n"
    "3 14 0 1 0 0 2  2 2 1  4 8 0\n"
    "4 12 0 1 1 0 1  4 8 0\n"
    "5 26 0 1 0 0 1  0 22 0\n";

constexpr int kFile = 1;
// Must agree with the record length of 24 on the t.dat line of kPar: the buffers handed to the
// store are sized by it.
constexpr int kLen = 24;

using Rec = std::vector<std::uint8_t>;

// The id and group go in low byte first, so id 300 becomes 2C 01. The name is cut to 7 characters,
// which leaves byte 11 zero as its terminator. The fill survives only in bytes 12 to 23; since key
// 5 covers bytes 0 to 21, a different fill changes key 5 but not keys 2 to 4.
Rec make(int id, int group, const char* name, std::uint8_t fill = 0) {
    Rec r(kLen, fill);
    r[0] = static_cast<std::uint8_t>(id);
    r[1] = static_cast<std::uint8_t>(id >> 8);
    r[2] = static_cast<std::uint8_t>(group);
    r[3] = static_cast<std::uint8_t>(group >> 8);
    // Clears the fill from the name field, so a short name is padded with zeros and an empty one
    // is eight zero bytes, the value key 4 leaves out.
    std::memset(&r[4], 0, 8);
    std::memcpy(&r[4], name, std::min<std::size_t>(std::strlen(name), 7));
    return r;
}

int id_of(const Rec& r) { return r[0] | (r[1] << 8); }

// The directory member is built before SetUp runs and destroyed after TearDown, so the relative
// names golf.par, t.dat and t.idx stay inside it for as long as the store is open.
class StoreTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(storetest::make_data_set(kPar, &spec), 0);
        ASSERT_EQ(store_open("golf.par"), 0) << isam_err << " " << isam_fil;
    }
    void TearDown() override {
        // A test may end with the store already closed, or leave it open when an assertion stops
        // it early.
        if (store_is_open()) store_close();
    }
    // The files as the close leaves them (the index files are written back
    // at the close) checked by the independent reader and by the tools'
    // integrity check; an open store is closed for it and opened again.
    void expect_valid(const char* when) {
        // Works from either state and restores it. A failed ASSERT in here leaves only this
        // method, not the calling test, so a caller that must stop has to look at HasFailure
        // itself.
        const bool was_open = store_is_open();
        if (was_open) {
            ASSERT_EQ(store_close(), 0) << when << " err " << isam_err;
        }
        // Refills stats, so the tree heights a test reads afterwards are those of its latest
        // expect_valid call.
        const auto problems = storetest::validate(spec, &stats);
        EXPECT_TRUE(problems.empty()) << when << ":\n" << storetest::joined(problems);
        std::vector<std::string> found;
        EXPECT_EQ(db::check_data_set("golf.par", &found), 0) << when;
        EXPECT_TRUE(found.empty()) << when << " (check):\n" << storetest::joined(found);
        if (was_open) {
            ASSERT_EQ(store_open("golf.par"), 0) << when << " err " << isam_err;
        }
    }
    // Looks the record up by its unique id and makes it the current one, which DELREC and RWTREC
    // then act on. The id is laid out low byte first as in a record and passed through
    // store_key_value before the search.
    int find_id(int id, Rec* out) {
        std::uint8_t k[2] = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
        store_key_value(2, k);
        out->assign(kLen, 0);
        return store_find_equal(2, k, out->data());
    }
    // Every record in one key's order, forwards, checked against a walk
    // backwards.
    std::vector<Rec> walk(int key) {
        // Both loops end on any nonzero code, an error as well as the end of the key, so callers
        // compare the number of records with the count they expect.
        std::vector<Rec> fwd, back;
        Rec r(kLen);
        for (int rc = store_first(key, r.data()); rc == 0; rc = store_next(key, r.data())) fwd.push_back(r);
        for (int rc = store_last(key, r.data()); rc == 0; rc = store_previous(key, r.data())) back.push_back(r);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(fwd, back) << "key " << key;
        return fwd;
    }
    db::ParamSpec spec;
    std::map<int, storetest::TreeStats> stats;
    storetest::TempDir dir;
};

// The empty name at index 5 is what exercises the null-key rule of key 4.
const char* kNames[] = {"ANN", "BOB", "CY", "DEE", "ED", "", "FAY", "GUS"};

TEST_F(StoreTree, DeepTreesWithDuplicatesDeletesAndReadds) {
    // 600 records: key 2 reaches three levels, keys 3 and 4 more.
    for (int id = 1; id <= 600; ++id) {
        // 7919 and 600 share no factor, so this visits each id from 1 to 600 once: id 1 gives 120,
        // id 2 gives 239, id 600 gives 1.
        const int spread = (id * 7919) % 600 + 1; // add out of order
        Rec r = make(spread, spread % 3, kNames[spread % 8], static_cast<std::uint8_t>(id));
        ASSERT_EQ(ADDREC(kFile, r.data()), 0) << spread << " err " << isam_err;
    }
    expect_valid("after adds");
    const std::size_t data_size = storetest::read_bytes("t.dat").size();
    // These heights follow from the node capacities, even with one child more than entries in a
    // non-leaf node. Key 2 holds at most 20 * 19 = 380 entries in two levels, key 3 at most 7 * 7
    // * 8 = 392 in three, key 5 at most 4 * 4 * 4 * 4 = 256 in four; 600 need one level more each
    // time.
    EXPECT_GE(stats[2].height, 3);
    EXPECT_GE(stats[3].height, 4);
    EXPECT_GE(stats[5].height, 5);
    const auto by_group = walk(3);
    ASSERT_EQ(by_group.size(), 600u);
    for (std::size_t i = 1; i < by_group.size(); ++i) {
        // The low byte alone is enough here, as the groups are 0 to 2.
        const int g0 = by_group[i - 1][2], g1 = by_group[i][2];
        ASSERT_LE(g0, g1);
        if (g0 == g1) {
            ASSERT_LE(std::memcmp(&by_group[i - 1][4], &by_group[i][4], 8), 0);
        }
    }
    // Of the ids 1 to 600, 75 leave remainder 5 when divided by 8 and so got the empty name.
    EXPECT_EQ(walk(4).size(), 600u - 75u) << "empty names are not indexed";

    // Delete two thirds, in a scattered order; the trees shrink and stay valid.
    Rec r;
    for (int id = 1; id <= 600; ++id)
        if (id % 3 != 0) {
            ASSERT_EQ(find_id(id, &r), 0) << id;
            ASSERT_EQ(DELREC(kFile), 0) << id << " err " << isam_err;
        }
    expect_valid("after deletes");
    EXPECT_EQ(walk(2).size(), 200u);
    // Re-add them (reusing every deleted slot) and check again.
    for (int id = 1; id <= 600; ++id)
        if (id % 3 != 0) {
            // Groups 3 to 7 and a different choice of names give the returning records other
            // values than they had, so their entries go to new places in keys 3 and 4 rather than
            // back to the old ones.
            ASSERT_EQ(ADDREC(kFile, make(id, 7 - id % 5, kNames[id % 7]).data()), 0) << id;
        }
    expect_valid("after re-adds");
    EXPECT_EQ(walk(2).size(), 600u);
    EXPECT_EQ(storetest::read_bytes("t.dat").size(), data_size) << "re-adds reuse the deleted slots";
    // Delete everything: every tree empties and the index body shrinks to nothing.
    for (int id = 1; id <= 600; ++id) {
        ASSERT_EQ(find_id(id, &r), 0) << id;
        ASSERT_EQ(DELREC(kFile), 0) << id;
    }
    expect_valid("after deleting all");
    const auto x = storetest::read_bytes("t.idx");
    EXPECT_EQ(storetest::i32(x, 28), 255) << "logical end back at the first node - 1";
    EXPECT_EQ(storetest::i32(x, 40), 0);
    EXPECT_EQ(store_first(2, r.data()), kStoreNoRecord);
    // From here the store stays closed: expect_valid does not reopen it, and the header byte below
    // is read from the file as the close left it.
    ASSERT_EQ(store_close(), 0);
    expect_valid("after close");
    EXPECT_EQ(storetest::read_bytes("t.idx")[16], 0);
}

TEST_F(StoreTree, AddDeleteCyclesDoNotGrowTheIndexFile) {
    const unsigned seed = fqtest::test_seed(7);
    SCOPED_TRACE(fqtest::seed_trace(seed));
    std::mt19937 rng(seed);
    std::int32_t first_pe = 0;
    for (int cycle = 0; cycle < 8; ++cycle) {
        std::vector<int> ids(300);
        for (int i = 0; i < 300; ++i) ids[static_cast<std::size_t>(i)] = i + 1;
        std::shuffle(ids.begin(), ids.end(), rng);
        // Shifting the name by the cycle number gives an id a different name in each of the eight
        // cycles, so the name keys are not rebuilt with the same contents.
        for (int id : ids) ASSERT_EQ(ADDREC(kFile, make(id, id % 4, kNames[(id + cycle) % 8]).data()), 0);
        std::shuffle(ids.begin(), ids.end(), rng);
        Rec r;
        for (int id : ids) {
            ASSERT_EQ(find_id(id, &r), 0);
            ASSERT_EQ(DELREC(kFile), 0);
        }
        // The close writes the index file back, so the header fields read below are current; the
        // reopened store serves the next cycle.
        ASSERT_EQ(store_close(), 0);
        ASSERT_EQ(store_open("golf.par"), 0);
        const auto x = storetest::read_bytes("t.idx");
        if (cycle == 0) first_pe = storetest::i32(x, 32);
        EXPECT_EQ(storetest::i32(x, 28), 255) << "cycle " << cycle;
        // The first cycle sets the yardstick. Half as much again is allowed because each cycle
        // shuffles its adds and deletes differently, which can split nodes differently.
        EXPECT_LE(storetest::i32(x, 32), first_pe + first_pe / 2) << "cycle " << cycle;
    }
    expect_valid("after cycles");
    // 300 records take 7200 bytes and 480 are left for the rest, 7680 in all; eight cycles without
    // reuse would need 57600 for the records alone.
    EXPECT_LE(storetest::read_bytes("t.dat").size(), 240u + 300u * 24u + 240u) << "deleted slots are reused";
}

// A model of the live records: position -> bytes.
struct Model {
    // Position 0 is used by the test for "no record", both as the exception passed to has_id and
    // as the wanted position when nothing matches.
    std::map<std::int32_t, Rec> live;

    // Builds the bytes by which the index is expected to sort, so that a plain byte comparison of
    // two results gives the key order. The null flag can become true only for key 4.
    static std::vector<std::uint8_t> key_of(int key, const Rec& r, std::int32_t pos, bool* null) {
        std::vector<std::uint8_t> k;
        *null = false;
        if (key == 2) {
            // High byte first, so that byte order is numeric order: 00 FF for 255 comes before 01
            // 00 for 256.
            k = {r[1], r[0]};
        } else if (key == 3) {
            k.resize(10);
            k[0] = r[3];
            k[1] = r[2];
            std::copy(r.begin() + 4, r.begin() + 12, k.begin() + 2);
        } else if (key == 4) {
            k.assign(r.begin() + 4, r.begin() + 12);
            *null = std::all_of(k.begin(), k.end(), [](std::uint8_t b) { return b == 0; });
        } else {
            // Taken as stored, with the id low byte first, so id 256 (00 01) sorts before id 1 (01
            // 00).
            k.assign(r.begin(), r.begin() + 22);
        }
        // Keys with duplicates get the position appended, high byte first, which orders equal
        // values by position and makes each entry distinct. Position 600 adds 00 00 02 58.
        if (key != 2)
            for (int sh = 24; sh >= 0; sh -= 8) k.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(pos) >> sh));
        return k;
    }
    std::vector<std::pair<std::vector<std::uint8_t>, std::int32_t>> order(int key) const {
        std::vector<std::pair<std::vector<std::uint8_t>, std::int32_t>> v;
        for (const auto& [pos, r] : live) {
            bool null;
            auto k = key_of(key, r, pos, &null);
            if (!null) v.emplace_back(k, pos);
        }
        std::sort(v.begin(), v.end());
        return v;
    }
    // The exception is the record being rewritten, which may keep its own id without counting as a
    // duplicate.
    bool has_id(int id, std::int32_t except) const {
        for (const auto& [pos, r] : live)
            if (pos != except && id_of(r) == id) return true;
        return false;
    }
};

TEST_F(StoreTree, RandomOperationsAgreeWithAModel) {
    const unsigned seed = fqtest::test_seed(std::random_device{}());
    SCOPED_TRACE(fqtest::seed_trace(seed));
    // The trace shows the seed only beside a failure; this puts it in the output of a passing run
    // too.
    std::printf("StoreTree.RandomOperationsAgreeWithAModel seed %u\n", seed);
    std::mt19937 rng(seed);
    // Gives 0 to n - 1. It divides by n, so n must not be 0, which is why the branches that pick a
    // live record first check that there is one.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Model model;
    Rec buf(kLen);
    for (int step = 0; step < 4000; ++step) {
        // With records present the shares are 40 add, 15 rewrite, 20 delete, 15 find and 10 step.
        // With an empty model, values 40 to 89 all fall through to the find branch, and 90 and up
        // do nothing.
        const int op = pick(100);
        if (op < 40) { // add
            const int id = 1 + pick(500);
            Rec r = make(id, pick(4), kNames[pick(8)], static_cast<std::uint8_t>(pick(256)));
            const int rc = ADDREC(kFile, r.data());
            if (model.has_id(id, 0)) {
                ASSERT_EQ(rc, kStoreDuplicateKey) << "step " << step;
            } else {
                ASSERT_EQ(rc, 0) << "step " << step << " err " << isam_err;
                // A successful add leaves the new record current, which is how the model learns
                // where the store put it. That place must not belong to a live record.
                const std::int32_t pos = store_current_position(kFile);
                ASSERT_EQ(model.live.count(pos), 0u);
                model.live[pos] = r;
            }
        } else if (op < 55 && !model.live.empty()) { // rewrite
            auto it = std::next(model.live.begin(), pick(static_cast<int>(model.live.size())));
            ASSERT_EQ(find_id(id_of(it->second), &buf), 0);
            ASSERT_EQ(store_current_position(kFile), it->first);
            Rec r = it->second;
            const int what = pick(3);
            // Changes the id, and the zero fill also clears bytes 12 to 23, so keys 2 and 5 can
            // move while 3 and 4 stay. The old name can be passed as a string because its eighth
            // byte is zero.
            if (what == 0) r = make(1 + pick(500), r[2], reinterpret_cast<const char*>(&r[4]));
            // Changes group and name, so a record can enter or leave key 4 as its name stops or
            // starts being empty.
            if (what == 1) r = make(id_of(r), pick(4), kNames[pick(8)]);
            // Byte 20 lies in key 5 only, so the other three indexes must stay as they are.
            if (what == 2) r[20] = static_cast<std::uint8_t>(pick(256));
            const int rc = RWTREC(kFile, r.data());
            if (model.has_id(id_of(r), it->first)) {
                ASSERT_EQ(rc, kStoreDuplicateKey);
            } else {
                ASSERT_EQ(rc, 0) << "step " << step << " err " << isam_err;
                // A rewrite keeps the record at its position; after a refused one the model keeps
                // the old bytes.
                it->second = r;
            }
        } else if (op < 75 && !model.live.empty()) { // delete
            auto it = std::next(model.live.begin(), pick(static_cast<int>(model.live.size())));
            ASSERT_EQ(find_id(id_of(it->second), &buf), 0);
            ASSERT_EQ(DELREC(kFile), 0) << "step " << step;
            model.live.erase(it);
        } else if (op < 90) { // find_ge / find_le / find_equal on key 3 or 4
            const int key = 3 + pick(2);
            std::vector<std::uint8_t> value(10, 0);
            if (key == 3) {
                // Records have groups 0 to 3, so a 4 searches beyond the last group. The value is
                // in key form, high byte first, and needs no conversion.
                value[1] = static_cast<std::uint8_t>(pick(5));
                std::strncpy(reinterpret_cast<char*>(&value[2]), kNames[pick(8)], 7);
            } else {
                value.resize(8);
                std::strncpy(reinterpret_cast<char*>(&value[0]), kNames[pick(8)], 7);
            }
            const auto ord = model.order(key);
            const std::size_t vl = value.size();
            const int how = pick(3);
            Rec before = buf;
            const std::int32_t cur_before = store_current_position(kFile);
            int rc;
            std::int32_t want = 0;
            if (how == 0) {
                rc = store_find_ge(key, value.data(), buf.data());
                // Only the value's length is compared, leaving out the appended position, so among
                // duplicates the one with the lowest position is wanted.
                for (const auto& [k, pos] : ord)
                    if (std::vector<std::uint8_t>(k.begin(), k.begin() + static_cast<long>(vl)) >= value) {
                        want = pos;
                        break;
                    }
            } else if (how == 1) {
                rc = store_find_le(key, value.data(), buf.data());
                // No break here: the last match is kept, so among duplicates the one with the
                // highest position is wanted.
                for (const auto& [k, pos] : ord)
                    if (std::vector<std::uint8_t>(k.begin(), k.begin() + static_cast<long>(vl)) <= value) want = pos;
            } else {
                rc = store_find_equal(key, value.data(), buf.data());
                for (const auto& [k, pos] : ord)
                    if (std::vector<std::uint8_t>(k.begin(), k.begin() + static_cast<long>(vl)) == value) {
                        want = pos;
                        break;
                    }
            }
            if (want == 0) {
                ASSERT_EQ(rc, kStoreNoRecord) << "step " << step;
                ASSERT_EQ(buf, before) << "a failed read leaves the buffer";
                ASSERT_EQ(store_current_position(kFile), cur_before) << "a failed read leaves the current record";
            } else {
                ASSERT_EQ(rc, 0) << "step " << step;
                ASSERT_EQ(store_current_position(kFile), want) << "step " << step << " how " << how;
                ASSERT_EQ(buf, model.live[want]);
            }
        } else if (!model.live.empty()) { // step from a record reached by another key
            auto it = std::next(model.live.begin(), pick(static_cast<int>(model.live.size())));
            ASSERT_EQ(find_id(id_of(it->second), &buf), 0);
            // The record was reached by key 2, so the store must find its place in another index
            // before it can step.
            const int key = 3 + pick(3);
            const bool forward = pick(2) == 0;
            const auto ord = model.order(key);
            bool null;
            // An empty name has no entry in key 4, but its zero bytes sort before every entry
            // there: the next record is then the first indexed one, and there is no previous one.
            const auto k = Model::key_of(key, it->second, it->first, &null);
            std::int32_t want = 0;
            if (forward) {
                for (const auto& e : ord)
                    if (e.first > k) {
                        want = e.second;
                        break;
                    }
            } else {
                for (const auto& e : ord)
                    if (e.first < k) want = e.second;
            }
            const int rc = forward ? store_next(key, buf.data()) : store_previous(key, buf.data());
            if (want == 0) {
                ASSERT_EQ(rc, kStoreNoRecord) << "step " << step;
                ASSERT_EQ(store_current_position(kFile), it->first);
            } else {
                ASSERT_EQ(rc, 0) << "step " << step;
                ASSERT_EQ(store_current_position(kFile), want) << "step " << step;
            }
        }
        if (step % 500 == 499) {
            for (int key = 2; key <= 5; ++key) {
                const auto ord = model.order(key);
                const auto got = walk(key);
                ASSERT_EQ(got.size(), ord.size()) << "key " << key;
                // Comparing whole records in order also checks how duplicates are arranged among
                // themselves.
                for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], model.live[ord[i].second]);
            }
            expect_valid("during the random run");
            // Failures inside walk and expect_valid do not end this test, so it stops here rather
            // than go on with a store that disagrees with the model.
            if (HasFailure()) return;
        }
    }
    ASSERT_EQ(store_close(), 0);
    expect_valid("after close");
    ASSERT_EQ(store_open("golf.par"), 0);
    // Key 3 has no null rule, so this counts all the live records after a close and a reopen.
    EXPECT_EQ(walk(3).size(), model.order(3).size());
}

} // namespace
