// The integrity check on data sets built by hand: key building, limits, a
// clean set of several tree levels, and a table of single faults that each
// must be found. Damaged bytes anywhere must give problems, never a crash.
#include "integrity_fixture.h"

#include "db/create.h"

#include <functional>
#include <random>

namespace {

using namespace integrity_test;

// The record holds different bytes in each half of the id and the group, so a reversed segment
// cannot be mistaken for a plain copy. The little-endian id 0x0102 lies as 02 01 and its key reads
// 01 02, which makes byte order agree with number order.
TEST(IntegrityKeys, SegmentModesSuffixAndNullKey) {
    const db::ParamSpec par = params();
    // The first index file carries keys 1 and 2 (a host and its member), the second carries key 3
    // alone.
    const auto& t1 = par.data_files[0].index_files[0];
    const auto& t2 = par.data_files[0].index_files[1];
    Bytes rec = record(0x0102, 0x0304, "ab-z", "", 0);
    Bytes key;
    // Starts as true so that the first EXPECT_FALSE shows the call has set it.
    bool is_null = true;
    // Key 1: the id reversed.
    ASSERT_TRUE(db::integrity::build_key(t1.indexes[0], rec.data(), kRecordLength, 160, &key, &is_null));
    EXPECT_FALSE(is_null);
    EXPECT_EQ(key, (Bytes{0x01, 0x02}));
    // Key 2: the name upper-cased, the group reversed, the position MSB first.
    ASSERT_TRUE(db::integrity::build_key(t1.indexes[1], rec.data(), kRecordLength, 0x01020304,
                                         &key, &is_null));
    // 16 bytes of name, 2 of group and 4 of position make the 22 bytes of key 2. The position
    // comes last and differs for each record, so two records with the same name and group still
    // have different keys.
    Bytes want = {'A', 'B', '-', 'Z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x04,
                  0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(key, want);
    // Key 3: a blank code is the empty character throughout: no entry.
    ASSERT_TRUE(db::integrity::build_key(t2.indexes[0], rec.data(), kRecordLength, 160, &key, &is_null));
    EXPECT_TRUE(is_null);
    // Byte 27 is the last of the code field (bytes 20 to 27). One character other than the blank,
    // even at the very end, is enough to make the key count as present.
    rec[27] = 'x';
    ASSERT_TRUE(db::integrity::build_key(t2.indexes[0], rec.data(), kRecordLength, 160, &key, &is_null));
    EXPECT_FALSE(is_null);

    // Mode 3 reverses and upper-cases; mode 0 takes the bytes as they are.
    db::IndexSpec spec;
    spec.key_length = 4;
    // A segment is offset, length, mode. Bytes 4 and 5 are "ab", which mode 3 turns into "BA";
    // bytes 6 and 7 are "-z", which mode 0 leaves in lower case.
    spec.segments = {{4, 2, 3}, {6, 2, 0}};
    ASSERT_TRUE(db::integrity::build_key(spec, rec.data(), kRecordLength, 0, &key, &is_null));
    EXPECT_EQ(key, (Bytes{'B', 'A', '-', 'z'}));
    // Segments outside the record, or of modes this program's files do not
    // use, cannot build keys.
    spec.segments = {{38, 4, 0}};
    // The segment would end at byte 42 of a 40-byte record. The refusal comes back as false, with
    // no key to compare.
    EXPECT_FALSE(db::integrity::build_key(spec, rec.data(), kRecordLength, 0, &key, &is_null));
    spec.segments = {{0, 4, 4}};
    EXPECT_FALSE(db::integrity::build_key(spec, rec.data(), kRecordLength, 0, &key, &is_null));
}

// Type 1 treats the last byte as the most significant: {1, 2} against {2, 1} is decided by 2
// against 1 and comes out greater, where type 0 decides by the first byte and comes out less.
TEST(IntegrityKeys, KeyTypeOneComparesFromTheLastByte) {
    const Bytes a = {1, 2}, b = {2, 1};
    EXPECT_LT(db::integrity::compare_keys(0, a.data(), b.data(), 2), 0);
    EXPECT_GT(db::integrity::compare_keys(1, a.data(), b.data(), 2), 0);
    EXPECT_EQ(db::integrity::compare_keys(1, a.data(), a.data(), 2), 0);
}

// The check and the creator each work out the limits of a node. They must give the same numbers,
// or the check would report problems in files the creator has just made.
TEST(IntegrityKeys, LimitsAgreeWithTheCreator) {
    struct Case {
        int node_size, key_length;
        bool dup;
        int nonleaf, leaf, limit;
    };
    // Entries start 14 bytes into a node. With 128-byte nodes and a 22-byte duplicate key, a
    // non-leaf entry takes 4 + 22 bytes, so 114 / 26 gives 4, and a leaf entry is the key alone,
    // so 114 / 22 gives 5. A unique key has the 4-byte position beside it in the leaf too: 114 / 6
    // gives 19 for both. The leaf limit is one entry less, 4 * 22 = 88, and for unique keys 4
    // bytes more, 18 * 6 + 4 = 112.
    for (const Case& c : {Case{128, 22, true, 4, 5, 88}, Case{128, 2, false, 19, 19, 112},
                          Case{512, 38, true, 11, 13, 456}, Case{512, 4, false, 62, 62, 492}}) {
        db::integrity::IndexLimits lim;
        ASSERT_TRUE(db::integrity::index_limits(c.node_size, c.key_length, 0, c.dup, &lim));
        EXPECT_EQ(lim.nonleaf_entries, c.nonleaf);
        EXPECT_EQ(lim.leaf_entries, c.leaf);
        EXPECT_EQ(lim.leaf_limit, c.limit);
        const db::IndexHeaderLimits theirs = db::index_header_limits(c.node_size, c.key_length, 0, c.dup);
        EXPECT_EQ(theirs.nonleaf_entries, lim.nonleaf_entries);
        EXPECT_EQ(theirs.leaf_entries, lim.leaf_entries);
        EXPECT_EQ(theirs.leaf_limit, lim.leaf_limit);
        EXPECT_EQ(theirs.node_bytes, lim.node_bytes);
    }
    db::integrity::IndexLimits lim;
    // A non-leaf entry would take 35 + 4 = 39 bytes, and 114 / 39 gives only 2.
    EXPECT_FALSE(db::integrity::index_limits(128, 35, 0, false, &lim)); // 3 entries do not fit
    EXPECT_FALSE(db::integrity::index_limits(512, 4, 2, false, &lim));  // key type 2
    // Entries of this size would fit the node several times over; the key length itself is
    // refused.
    EXPECT_FALSE(db::integrity::index_limits(512, 65, 0, false, &lim));
    // With duplicates the 4-byte position is part of the key length, so a length of 4 leaves
    // nothing for the key proper.
    EXPECT_FALSE(db::integrity::index_limits(512, 4, 0, true, &lim));   // no room for a key
}

// Slots 5, 17, 42, 100 and 250 are deleted, in that order of the chain.
const std::vector<int> kChain = {5, 17, 42, 100, 250};

// The five deleted slots leave 295 entries for key 2. At 5 per leaf and 4 per non-leaf node that
// takes at least 59 leaves, then 15, 4 and 1 nodes above them, hence four levels. Key 1 needs at
// least 16 leaves of 19 entries and so a root over them.
TEST(IntegrityCheck, CleanSetOfSeveralLevels) {
    TempDir dir;
    write_data_set(population(300), kChain);
    const std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
    const Bytes t1 = read_bytes("t1.idx");
    EXPECT_GE(depth_of(t1, 1, 22), 4); // the duplicates member
    EXPECT_GE(depth_of(t1, 0, 2), 2);
    // The record of id 255 begins with 0xFF and is live.
    const Bytes dat = read_bytes("t.dat");
    // The low byte of id 255 looks just like the mark of a deleted slot. The first byte alone
    // therefore cannot tell a live record from a deleted one, and the clean result above shows
    // that the check does not take it so.
    EXPECT_EQ(dat[kFirstSlot + 254 * kRecordLength], 0xFF);
}

TEST(IntegrityCheck, EmptySetAsTheCreatorMakesIt) {
    TempDir dir;
    write_text("golf.par", kPar);
    ASSERT_EQ(db::create_data_set(params(), nullptr), 0);
    const std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(IntegrityCheck, UnreadableParameterFile) {
    TempDir dir;
    std::vector<std::string> problems;
    // 102 is the answer when the parameter file is not there, 103 when it is there but its text
    // breaks off too early. Both differ from 0, which the check returns even when it finds
    // problems in the data files.
    EXPECT_EQ(db::check_data_set("golf.par", &problems), 102);
    EXPECT_EQ(problems.size(), 1u);
    write_text("golf.par", "5 3 1");
    problems.clear();
    EXPECT_EQ(db::check_data_set("golf.par", &problems), 103);
}

// Byte position in t.dat of slot i, counted from 0. In a deleted slot the first byte is 0xFF and
// the link to the next deleted slot follows at + 1.
std::int32_t slot(int i) { return kFirstSlot + i * kRecordLength; }

// One row of the fault table. The change works on the whole file in memory and may also alter its
// length; the expected text has to be specific enough that another problem does not match it by
// chance.
struct Fault {
    const char* name;
    const char* file;
    std::function<void(Bytes&)> apply;
    const char* expect; // a problem must contain this
};

// Key 1: host of t1.idx, key length 2, unique. Key 2: member 1, 22 bytes
// with duplicates. Key 3: host of t2.idx, 8 bytes, key type 1.
std::vector<Fault> faults() {
    // The member's header follows the host's directly, so m + x is the same header field for key 2
    // as x is for key 1.
    constexpr int m = L::kHeaderSize; // member 1 header
    return {
        {"data version", "t.dat", [](Bytes& b) { L::put_i16(&b[0], 0x62); }, "version is 98"},
        {"data state 255", "t.dat", [](Bytes& b) { b[16] = 255; }, "state flag 255"},
        {"data state 99", "t.dat", [](Bytes& b) { b[16] = 99; }, "state flag 99"},
        {"data file type", "t.dat", [](Bytes& b) { L::put_i16(&b[10], 1); }, "file type is 1"},
        {"record length", "t.dat", [](Bytes& b) { L::put_i16(&b[4], 41); }, "record length is 41"},
        {"active count", "t.dat",
         [](Bytes& b) { L::put_i32(&b[20], L::get_i32(&b[20]) + 1); }, "active records is"},
        {"physical end", "t.dat",
         [](Bytes& b) { L::put_i32(&b[32], L::get_i32(&b[32]) - 1); }, "physical end is"},
        {"logical end off a slot", "t.dat",
         [](Bytes& b) { L::put_i32(&b[28], L::get_i32(&b[28]) - 1); }, "logical end"},
        {"logical end past the file", "t.dat",
         [](Bytes& b) { L::put_i32(&b[28], L::get_i32(&b[28]) + 40); }, "logical end"},
        {"chain to a live slot", "t.dat", [](Bytes& b) { L::put_i32(&b[slot(17) + 1], slot(18)); },
         "does not start with 0xFF"},
        {"chain cycle", "t.dat", [](Bytes& b) { L::put_i32(&b[slot(250) + 1], slot(17)); },
         "cycle"},
        {"chain out of range", "t.dat", [](Bytes& b) { L::put_i32(&b[slot(5) + 1], 999999); },
         "outside the slots in use"},
        {"chain off a slot", "t.dat", [](Bytes& b) { L::put_i32(&b[slot(5) + 1], slot(17) + 1); },
         "not at the start of a slot"},
        {"head to a live slot", "t.dat", [](Bytes& b) { L::put_i32(&b[24], slot(3)); },
         "does not start with 0xFF"},
        {"record changed under its keys", "t.dat", [](Bytes& b) { b[slot(8) + 4] = 'Q'; },
         "differs from the record's key"},
        {"blank code still indexed", "t.dat",
         [](Bytes& b) { std::memset(&b[slot(8) + 20], ' ', 8); }, "has a null key but an entry"},
        {"live record put on the chain", "t.dat",
         [](Bytes& b) {
             // Mark, link, head and count are all changed together, so the data file agrees with
             // itself and only the index entries still pointing at slot 9 give the fault away. The
             // old head must be copied into the slot before the head is overwritten, or the rest
             // of the chain would be lost.
             b[slot(9)] = 0xFF;
             L::put_i32(&b[slot(9) + 1], L::get_i32(&b[24]));
             L::put_i32(&b[24], slot(9));
             L::put_i32(&b[20], L::get_i32(&b[20]) - 1);
         },
         "which is not a live record"},
        {"free slot not marked", "t.dat",
         [](Bytes& b) {
             // Adds one 40-byte slot of zeros after the logical end. The physical end, which is
             // the file size less one, is moved along so that the missing 0xFF is the fault that
             // shows.
             b.resize(b.size() + 40, 0);
             L::put_i32(&b[32], static_cast<std::int32_t>(b.size() - 1));
         },
         "past the logical end do not start with 0xFF"},
        {"index node size", "t1.idx", [](Bytes& b) { L::put_i16(&b[2], 256); }, "node size is 256"},
        {"index key length", "t1.idx", [](Bytes& b) { L::put_i16(&b[58], 3); }, "key length is 3"},
        {"member key type", "t1.idx", [](Bytes& b) { b[m + 17] = 1; }, "key 2: key type is 1"},
        {"member duplicate flag", "t1.idx", [](Bytes& b) { b[m + 18] = 0; }, "duplicate flag"},
        {"member limits", "t1.idx", [](Bytes& b) { L::put_i16(&b[m + 54], 6); }, "entries per leaf"},
        {"member logical end", "t1.idx", [](Bytes& b) { L::put_i32(&b[m + 28], 0); },
         "key 2: logical end is 0"},
        {"members count", "t1.idx", [](Bytes& b) { L::put_i16(&b[60], 2); }, "additional indexes"},
        {"member number", "t1.idx", [](Bytes& b) { L::put_i16(&b[m + 62], 3); }, "member number"},
        {"member state", "t1.idx", [](Bytes& b) { b[m + 16] = 255; }, "state flag 255"},
        {"index state", "t2.idx", [](Bytes& b) { b[16] = 255; }, "state flag 255"},
        {"index key type", "t2.idx", [](Bytes& b) { b[17] = 0; }, "key type is 0"},
        {"index physical end", "t2.idx", [](Bytes& b) { L::put_i32(&b[32], 5000); }, "physical end"},
        {"index logical end", "t2.idx",
         [](Bytes& b) { L::put_i32(&b[28], L::get_i32(&b[28]) - 128); }, "is not a node of the file"},
        {"number of key values", "t1.idx",
         [](Bytes& b) { L::put_i32(&b[m + 20], L::get_i32(&b[m + 20]) + 1); },
         "number of key values"},
        {"root outside the file", "t1.idx", [](Bytes& b) { L::put_i32(&b[m + 40], 1 << 30); },
         "is not a node of the file"},
        {"root off a node", "t1.idx",
         [](Bytes& b) { L::put_i32(&b[m + 40], L::get_i32(&b[m + 40]) + 1); },
         "is not a node of the file"},
        {"root lost", "t1.idx", [](Bytes& b) { L::put_i32(&b[m + 40], 0); }, "has no entry"},
        {"leaf keys out of order", "t1.idx",
         [](Bytes& b) {
             // Swaps the first two entries. In a member with duplicates a leaf entry is just the
             // 22-byte key with the position inside it, so whole entries change places and each
             // still points to its own record.
             const std::int32_t leaf = leftmost_leaf(b, 1, 22);
             std::uint8_t* e = &b[leaf + 14];
             std::swap_ranges(e, e + 22, e + 22);
         },
         "is not above the key before it"},
        {"leaf next link", "t1.idx",
         [](Bytes& b) { L::put_i32(&b[leftmost_leaf(b, 1, 22) + 0], 0); }, "next link is 0"},
        {"leaf previous link", "t1.idx",
         [](Bytes& b) {
             // The second leaf is found through the next link at + 0 of the first; its previous
             // link at + 4 is then made to point to itself.
             const std::int32_t second = L::get_i32(&b[leftmost_leaf(b, 1, 22)]);
             L::put_i32(&b[second + 4], second);
         },
         "previous link is"},
        {"non-leaf next link", "t1.idx",
         [](Bytes& b) {
             // Key 2 has at least four levels, so the root's first child is itself a non-leaf
             // node. In a shallower tree this would hit a leaf, whose next link is checked by
             // another rule.
             const std::int32_t n = child_of(b, root_of(b, 1), 0, 22);
             L::put_i32(&b[n], 128);
         },
         "next link is 128"},
        {"bytes used", "t1.idx",
         [](Bytes& b) { L::put_i16(&b[leftmost_leaf(b, 0, 2) + 10], 7); }, "bytes used is 7"},
        {"count past the node", "t1.idx",
         [](Bytes& b) { L::put_i16(&b[leftmost_leaf(b, 1, 22) + 8], 100); }, "holds 100 entries"},
        {"empty leaf under a parent", "t1.idx",
         [](Bytes& b) { L::put_i16(&b[leftmost_leaf(b, 1, 22) + 8], 0); }, "holds 0 entries"},
        {"node of another member", "t1.idx",
         [](Bytes& b) { b[leftmost_leaf(b, 1, 22) + 13] = 0; }, "member number is 0"},
        {"leaf flag", "t1.idx", [](Bytes& b) { b[leftmost_leaf(b, 1, 22) + 12] = 7; },
         "leaf flag is 7"},
        {"non-leaf key not the child's highest", "t1.idx",
         [](Bytes& b) { b[root_of(b, 1) + 14 + 4 + 21] ^= 0x01; }, "differs from its parent's entry"},
        {"child back to the root", "t1.idx",
         [](Bytes& b) {
             // Entries of this tree's non-leaf nodes are 26 bytes, child first, so + 14 + 26 is
             // the child of the second entry. Following it without a record of the nodes seen
             // would never end.
             const std::int32_t r = root_of(b, 1);
             L::put_i32(&b[r + 14 + 26], r);
         },
         "is reached twice"},
        {"a leaf one level up", "t1.idx",
         [](Bytes& b) {
             // Goes down by the last child to the rightmost leaf and hangs it under the root's
             // first entry. That leaf is then met one step below the root, while the others lie at
             // least three steps down.
             const std::int32_t r = root_of(b, 1);
             std::int32_t n = r;
             while (!is_leaf(b, n))
                 n = child_of(b, n, entries_of(b, n) - 1, 22);
             L::put_i32(&b[r + 14], n);
         },
         "leaves at different depths"},
        {"entry to a deleted slot", "t1.idx",
         [](Bytes& b) { L::put_i32(&b[leftmost_leaf(b, 0, 2) + 14], slot(5)); },
         "which is not a live record"},
        {"entry left out", "t1.idx",
         [](Bytes& b) {
             // Drops the leaf's last entry by lowering the count by one and the bytes used by 6, a
             // 2-byte key and a 4-byte position. Both must change, or the node would already fail
             // on its bytes used.
             const std::int32_t leaf = leftmost_leaf(b, 0, 2);
             L::put_i16(&b[leaf + 8], static_cast<std::int16_t>(entries_of(b, leaf) - 1));
             L::put_i16(&b[leaf + 10], static_cast<std::int16_t>(L::get_i16(&b[leaf + 10]) - 6));
         },
         "has no entry"},
        {"free node not marked", "t2.idx",
         [](Bytes& b) {
             // Adds one 128-byte node of zeros and moves the physical end with it, as for the free
             // slot of the data file.
             b.resize(b.size() + 128, 0);
             L::put_i32(&b[32], static_cast<std::int32_t>(b.size() - 1));
         },
         "nodes past the logical end do not start with 0xFF"},
        {"index file cut short", "t1.idx", [](Bytes& b) { b.resize(100); }, "too short"},
    };
}

// The data set is written anew for each fault, so the faults do not add up. One change often
// breaks several rules at once; the test asks only that the expected problem is among those
// reported.
TEST(IntegrityCheck, EachFaultIsFound) {
    TempDir dir;
    for (const Fault& f : faults()) {
        SCOPED_TRACE(f.name);
        write_data_set(population(300), kChain);
        Bytes b = read_bytes(f.file);
        f.apply(b);
        write_bytes(f.file, b);
        const std::vector<std::string> problems = check();
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.find(f.expect) != std::string::npos;
        });
        EXPECT_TRUE(found) << "wanted \"" << f.expect << "\", got:\n" << joined(problems);
    }
}

// The missing index and the journal must both be reported by the same call: a file that cannot be
// opened does not end the check.
TEST(IntegrityCheck, MissingFilesAndLeftoverJournal) {
    TempDir dir;
    write_data_set(population(20));
    std::filesystem::remove("t2.idx");
    // A journal that would put 4 bytes of the header back.
    Bytes j = {'F', 'Q', 'J', '1', 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x61, 0, 0, 0, 0, 0, 0, 0};
    // The last 4 bytes are the checksum of the 20 before them. It has to be filled in after those
    // are final, or the journal would not count as one that undoes something.
    L::put_i32(&j[20], static_cast<std::int32_t>(L::fnv1a32(j.data(), 20)));
    write_bytes("t.dat.jnl", j);
    std::string all = joined(check());
    EXPECT_NE(all.find("t2.idx: cannot be opened"), std::string::npos) << all;
    EXPECT_NE(all.find("undo journal t.dat.jnl would undo a change"), std::string::npos) << all;
    // A journal that undoes nothing (empty, or ended with its magic cleared)
    // is what the store may leave after a change: no problem.
    write_data_set(population(20));
    write_bytes("t.dat.jnl", Bytes{});
    EXPECT_TRUE(check().empty());
    // Only the magic is cleared; the rest of the journal keeps its old bytes, checksum included.
    j[0] = j[1] = j[2] = j[3] = 0;
    write_bytes("t.dat.jnl", j);
    EXPECT_TRUE(check().empty());
    std::filesystem::remove("t.dat");
    all = joined(check());
    EXPECT_NE(all.find("t.dat: cannot be opened"), std::string::npos) << all;
}

// Random damage to any of the files: the check must report something or
// nothing, but never read outside the files (ASan) or loop.
TEST(IntegrityCheck, RandomDamageNeverCrashes) {
    TempDir dir;
    const unsigned seed = fqtest::test_seed(20261222);
    SCOPED_TRACE(fqtest::seed_trace(seed));
    std::mt19937 rng(seed);
    const char* files[] = {"t.dat", "t1.idx", "t2.idx"};
    int found = 0;
    for (int round = 0; round < 300; ++round) {
        write_data_set(population(120), {3, 30, 60});
        const std::string name = files[round % 3];
        Bytes b = read_bytes(name);
        const int kind = static_cast<int>(rng() % 3);
        if (kind == 0) {
            // The bound is drawn again on every pass, so the number of bytes changed is at least 1
            // and at most 8, with small numbers the more likely.
            for (int i = 0; i < 1 + static_cast<int>(rng() % 8); ++i)
                b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        } else if (kind == 1) {
            // Damage aimed at the headers, where counts and positions live.
            for (int i = 0; i < 4; ++i)
                b[rng() % std::min<std::size_t>(b.size(), 128)] = static_cast<std::uint8_t>(rng());
        } else {
            // The new length is from 0 to one less than the old, so the file always gets shorter
            // and may end up empty.
            b.resize(rng() % b.size());
        }
        write_bytes(name, b);
        std::vector<std::string> problems;
        // Damage to the data or index files goes into the list of problems; the return code stays
        // 0 because the parameter file is intact.
        ASSERT_EQ(db::check_data_set("golf.par", &problems), 0);
        // Counts rounds with at least one problem, not the problems themselves.
        found += problems.empty() ? 0 : 1;
    }
    // Most damage shows; a byte changed in a payload does not.
    EXPECT_GT(found, 200);
}

} // namespace
