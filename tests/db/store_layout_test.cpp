// The store's files byte by byte: first record positions, growth by the
// extension size, state flags, node entries, the deleted chain, and the
// header checks that refuse a file on opening.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/create.h"
#include "db/layout.h"
#include "db/params.h"
#include "db/store.h"
#include "db/store_testing.h" // store_checkpoint: the data files brought up to date in mid-session
#include "tests/db/store_test_support.h"
#include "tests/db/store_validate.h"

namespace {

using storetest::i16;
using storetest::i32;
using storetest::read_bytes;
using Bytes = std::vector<std::uint8_t>;

// Golfers (1344 bytes, file 5, keys 6 and member 7), tournaments (96 bytes,
// file 0, key 1) and leagues (128 bytes, file 2, key 3, no growth margin).
const char* kPar =
    "3 10 8 3\n"
    "5 golfer.dat 1344 2688 0 2\n"
    "6 golfer.idx 2 0 0 1 1024 0 0 0 1  0 2 1\n"
    "7 38 0 1 0 0 3  2 2 1  4 16 0  20 16 0\n"
    "0 tourn.dat 96 960 0 1\n"
    "1 tourn.idx 12 0 1 0 1024 0 0 0 4  0 2 1  2 2 1  4 2 1  6 2 1\n"
    "2 league.dat 128 0 3 1\n"
    "3 league.idx 4 0 0 0 0 0 0 0 1  0 4 1\n";

// Builds a whole 1344-byte record. The id goes in low byte first, so 256 is stored as 00 01. The
// names are copied up to 15 bytes into zeroed 16-byte fields, which keeps a terminating zero in
// each. The 0x5A in the last byte makes a comparison of whole records fail if the tail was not
// carried over.
Bytes golfer(int id, int tour, const char* last, const char* first) {
    Bytes r(1344, 0);
    r[0] = static_cast<std::uint8_t>(id);
    r[1] = static_cast<std::uint8_t>(id >> 8);
    r[2] = static_cast<std::uint8_t>(tour);
    std::strncpy(reinterpret_cast<char*>(&r[4]), last, 15);
    std::strncpy(reinterpret_cast<char*>(&r[20]), first, 15);
    r[1343] = 0x5A;
    return r;
}

// The key is the four bytes at offset 0, of which only the low two come from id. The 0x11 filler
// differs from both 0x00 and 0xFF, so a delete mark or a chain link written over a record stands
// out.
Bytes league(int id) {
    Bytes r(128, 0x11);
    r[0] = static_cast<std::uint8_t>(id);
    r[1] = static_cast<std::uint8_t>(id >> 8);
    r[2] = r[3] = 0;
    return r;
}

// Four two-byte fields, one for each segment of key 1. Only the low byte of each is set, so every
// value must stay below 256; that is why years are passed as two digits.
Bytes tournament(int tour, int y, int m, int d) {
    Bytes r(96, 0);
    const int v[4] = {tour, y, m, d};
    for (int i = 0; i < 4; ++i) r[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(v[i]);
    return r;
}

// The folder member is constructed before SetUp runs and destroyed after TearDown, so the data set
// is made inside it and the store is closed before it goes.
class StoreLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(storetest::make_data_set(kPar, &spec), 0);
    }
    // A failed ASSERT leaves the test body at once, possibly with the store open. Closing it here
    // keeps that failure from spreading to the next test.
    void TearDown() override {
        if (store_is_open()) store_close();
    }
    // Looks a league up by id through key 3. The key is laid out as in the record, low byte first,
    // and store_key_value turns it in place into index order, which the search expects. A hit also
    // makes the record current, and the tests rely on that when they call DELREC(2) straight
    // afterwards.
    int find_league(int id, Bytes* out) {
        std::uint8_t k[4] = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 0, 0};
        store_key_value(3, k);
        out->assign(128, 0);
        return store_find_equal(3, k, out->data());
    }
    storetest::TempDir dir;
    db::ParamSpec spec;
};

TEST_F(StoreLayout, FirstRecordsGrowthAndStateFlags) {
    ASSERT_EQ(store_open("golf.par"), 0);
    const Bytes g1 = golfer(1, 2, "Smith", "Al");
    ASSERT_EQ(ADDREC(5, g1.data()), 0);
    // Records sit at multiples of their own length, starting with the first multiple that clears
    // the header. That is 1344 for golfers and 128 for leagues; for tournaments 96 is too early,
    // so they start at 2 x 96 = 192.
    EXPECT_EQ(store_current_position(5), 1344);
    ASSERT_EQ(ADDREC(0, tournament(2, 91, 3, 10).data()), 0);
    EXPECT_EQ(store_current_position(0), 192);
    ASSERT_EQ(ADDREC(2, league(1).data()), 0);
    EXPECT_EQ(store_current_position(2), 128);

    // Golfers grow by 2688 bytes: one record slot in use, the next one
    // marked 0xFF, the file exactly physical end + 1 long.
    ASSERT_EQ(db::store_testing::store_checkpoint(), 0);
    auto g = read_bytes("golfer.dat");
    // One header slot of 1344 bytes plus one extension of 2688 gives 4032, so the last byte of the
    // file is 4031.
    ASSERT_EQ(g.size(), 1344u + 2688u + 0u);
    EXPECT_EQ(g[16], 255) << "state flag set at the first change";
    // In the header, offset 20 counts the live records, 28 holds the last byte in use and 32 the
    // last byte of the file. One golfer at 1344 ends at 1344 + 1344 - 1 = 2687.
    EXPECT_EQ(i32(g, 20), 1);
    EXPECT_EQ(i32(g, 28), 2687);
    EXPECT_EQ(i32(g, 32), 4031);
    EXPECT_TRUE(std::equal(g1.begin(), g1.end(), g.begin() + 1344));
    EXPECT_EQ(g[2688], 0xFF);
    // Tournaments grow by 960: slots 288 ... 1056 start with 0xFF.
    const auto t = read_bytes("tourn.dat");
    // 192 bytes before the first record plus the extension of 960 make 1152. The one record ends
    // at 192 + 96 - 1 = 287, leaving nine unused slots.
    ASSERT_EQ(t.size(), 1152u);
    EXPECT_EQ(i32(t, 28), 287);
    for (std::size_t q = 288; q < 1152; q += 96) EXPECT_EQ(t[q], 0xFF) << q;
    // Leagues have no margin: the file ends with the record.
    const auto l = read_bytes("league.dat");
    ASSERT_EQ(l.size(), 256u);
    EXPECT_EQ(i32(l, 28), 255);
    EXPECT_EQ(i32(l, 32), 255);

    // The second golfer takes bytes 2688 to 4031 and fills the file exactly, so it does not grow.
    // The third starts at 4032 and brings another 2688 bytes, of which the slot at 4032 + 1344 =
    // 5376 stays unused.
    ASSERT_EQ(ADDREC(5, golfer(2, 1, "Jones", "Bo").data()), 0);
    EXPECT_EQ(store_current_position(5), 2688);
    EXPECT_EQ(read_bytes("golfer.dat").size(), 4032u) << "fits before the physical end";
    ASSERT_EQ(ADDREC(5, golfer(3, 1, "Jones", "Bo").data()), 0);
    EXPECT_EQ(store_current_position(5), 4032);
    g = read_bytes("golfer.dat");
    ASSERT_EQ(g.size(), 4032u + 2688u);
    EXPECT_EQ(g[5376], 0xFF);

    // While the store is open the index files are marked (every header at
    // 255); their nodes and headers are written at the close.
    for (const char* f : {"golfer.idx", "tourn.idx", "league.idx"}) {
        const auto open_idx = read_bytes(f);
        EXPECT_EQ(open_idx[16], 255) << f << ": state flag set at the first change";
    }
    // An index file holds one 64-byte header per key, back to back. Key 6 is the host at 0 and key
    // 7 its member at 64, so a field at offset n of the member is read at 64 + n.
    EXPECT_EQ(read_bytes("golfer.idx")[64 + 16], 255) << "the member's state flag too";
    ASSERT_EQ(store_close(), 0);

    // Node entries: key 6 leaf (unique) = position then the key, MSB first;
    // key 7 leaf (duplicates) = tour, names, then the position MSB first.
    const auto x = read_bytes("golfer.idx");
    // Offset 40 of each key's header holds the position of its root node. With three golfers the
    // root is itself the leaf, so the entries can be read from it directly.
    const std::int32_t root6 = i32(x, 40), root7 = i32(x, 64 + 40);
    ASSERT_NE(root6, 0);
    ASSERT_NE(root7, 0);
    EXPECT_EQ(i32(x, 20), 3);
    EXPECT_EQ(i32(x, 64 + 20), 3);
    // Entries begin 14 bytes into a node, and offset 10 holds the bytes they take up. A key 6
    // entry is a 4-byte position and a 2-byte key, so three of them make 18.
    const std::size_t r6 = static_cast<std::size_t>(root6);
    EXPECT_EQ(x[r6 + 12], 1);
    EXPECT_EQ(x[r6 + 13], 0);
    EXPECT_EQ(i16(x, r6 + 8), 3);
    EXPECT_EQ(i16(x, r6 + 10), 18);
    EXPECT_EQ(i32(x, r6 + 14), 1344);
    EXPECT_EQ(x[r6 + 18], 0);
    EXPECT_EQ(x[r6 + 19], 1);
    // A key 7 entry is 2 + 16 + 16 bytes of segments and a 4-byte position, 38 in all. Ending with
    // the position, most significant byte first, puts equal keys in position order: the two Jones
    // Bo entries differ only there.
    const std::size_t r7 = static_cast<std::size_t>(root7);
    EXPECT_EQ(x[r7 + 13], 1);
    EXPECT_EQ(i16(x, r7 + 10), 3 * 38);
    // Key 7 order: tour 1 Jones Bo (2688), tour 1 Jones Bo (4032), tour 2 Smith (1344).
    const std::uint8_t* e0 = &x[r7 + 14];
    EXPECT_EQ(e0[0], 0);
    EXPECT_EQ(e0[1], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e0 + 2)), "Jones");
    // The position follows the 34 key bytes. 00 00 0A 80 is 2688, the second golfer added.
    EXPECT_EQ(e0[34], 0);
    EXPECT_EQ(e0[35], 0);
    EXPECT_EQ(e0[36], 0x0A);
    EXPECT_EQ(e0[37], 0x80);
    // The third entry starts two entries of 38 bytes further on. Its second byte is the low byte
    // of the tour, 2, which is Smith's, although that record was added first.
    EXPECT_EQ(x[r7 + 14 + 2 * 38 + 1], 2);
    EXPECT_TRUE(storetest::validate(spec).empty()) << storetest::joined(storetest::validate(spec));

    for (const char* f : {"golfer.dat", "tourn.dat", "league.dat", "tourn.idx", "league.idx"})
        EXPECT_EQ(read_bytes(f)[16], 0) << f;
    const auto xc = read_bytes("golfer.idx");
    EXPECT_EQ(xc[16], 0);
    EXPECT_EQ(xc[64 + 16], 0);
    // The journal stays beside its data file, spent: the header names its salt.
    const auto jnl = read_bytes("golfer.dat.jnl");
    ASSERT_GE(jnl.size(), 32u);
    EXPECT_EQ(std::string(jnl.begin(), jnl.begin() + 4), "FQJ2");
    EXPECT_EQ(i32(read_bytes("golfer.dat"), 36), i32(jnl, 4)) << "the journal is named spent";
    EXPECT_EQ(read_bytes("golfer.dat")[19], 0) << "no checkpoint mark after the close";
}

// Follows the chain of deleted slots through two deletes and three adds. The header's offset 24
// points at the slot deleted last, and each deleted slot holds 0xFF and then the position of the
// next one, with 0 ending the chain.
TEST_F(StoreLayout, DeletedChainIsKeptAndReused) {
    ASSERT_EQ(store_open("golf.par"), 0);
    // The three leagues land at 128, 256 and 384, and the positions checked below follow from
    // that.
    for (int id = 1; id <= 3; ++id) ASSERT_EQ(ADDREC(2, league(id).data()), 0);
    Bytes r;
    ASSERT_EQ(find_league(2, &r), 0);
    ASSERT_EQ(DELREC(2), 0);
    ASSERT_EQ(db::store_testing::store_checkpoint(), 0);
    auto l = read_bytes("league.dat");
    EXPECT_EQ(l[256], 0xFF);
    // The link sits right behind the 0xFF mark, at 256 + 1. It is 0 because this is the first slot
    // in the chain.
    EXPECT_EQ(i32(l, 257), 0);
    EXPECT_EQ(i32(l, 24), 256);
    EXPECT_EQ(i32(l, 20), 2);
    // The current position still stands on the slot just deleted. Chaining it a second time would
    // link 256 to itself, and following the chain would then never end.
    EXPECT_EQ(DELREC(2), 32) << "the chain head deleted again";
    EXPECT_EQ(isam_err, 32);
    ASSERT_EQ(find_league(1, &r), 0);
    ASSERT_EQ(DELREC(2), 0);
    ASSERT_EQ(db::store_testing::store_checkpoint(), 0);
    l = read_bytes("league.dat");
    EXPECT_EQ(l[128], 0xFF);
    // The newer slot goes in front: the header now names 128, and 128 links on to 256.
    EXPECT_EQ(i32(l, 129), 256);
    EXPECT_EQ(i32(l, 24), 128);
    EXPECT_EQ(i32(l, 20), 1);
    EXPECT_EQ(RRDREC(2, r.data()), kStoreCurrentDeleted);

    // Adds take slots from the head of the chain, so 128 comes back before 256. Only when the
    // chain is empty does the third add go to the end, at 512, after league 3 at 384.
    ASSERT_EQ(ADDREC(2, league(4).data()), 0);
    EXPECT_EQ(store_current_position(2), 128);
    ASSERT_EQ(ADDREC(2, league(5).data()), 0);
    EXPECT_EQ(store_current_position(2), 256);
    ASSERT_EQ(ADDREC(2, league(6).data()), 0);
    EXPECT_EQ(store_current_position(2), 512);
    ASSERT_EQ(db::store_testing::store_checkpoint(), 0);
    l = read_bytes("league.dat");
    EXPECT_EQ(i32(l, 24), 0);
    // One league was left and three were added, which makes 4. The last one ends at 512 + 128 - 1
    // = 639.
    EXPECT_EQ(i32(l, 20), 4);
    EXPECT_EQ(i32(l, 28), 639);
    const auto jnl = read_bytes("league.dat.jnl");
    ASSERT_GE(jnl.size(), 32u);
    EXPECT_EQ(std::string(jnl.begin(), jnl.begin() + 4), "FQJ2") << "the changes went through the journal";

    // A chain head that does not start with 0xFF is refused, nothing added.
    ASSERT_EQ(find_league(4, &r), 0);
    // League 4 lives in the reused slot at 128, so deleting it makes 128 the chain head that is
    // damaged next.
    ASSERT_EQ(DELREC(2), 0);
    ASSERT_EQ(store_close(), 0);
    l = read_bytes("league.dat");
    l[128] = 0x00;
    storetest::write_bytes("league.dat", l);
    ASSERT_EQ(store_open("golf.par"), 0);
    EXPECT_EQ(ADDREC(2, league(7).data()), 31);
    EXPECT_EQ(isam_fil, 2);
    EXPECT_EQ(find_league(7, &r), kStoreNoRecord);
    ASSERT_EQ(store_close(), 0);
    // The comparison is with the patched image and covers the header too, so the refused add may
    // not even have set the state flag.
    EXPECT_EQ(read_bytes("league.dat"), l) << "the refused add wrote nothing";
}

// An id of 255 puts 0xFF in a live record's first byte, the value that also marks a deleted slot.
// A slot therefore counts as free only when the chain from the header leads to it.
TEST_F(StoreLayout, GolferWhoseFirstByteIs0xFFStaysLive) {
    ASSERT_EQ(store_open("golf.par"), 0);
    const Bytes g255 = golfer(255, 1, "Ffff", "Al");
    ASSERT_EQ(g255[0], 0xFF);
    ASSERT_EQ(ADDREC(5, g255.data()), 0);
    ASSERT_EQ(ADDREC(5, golfer(256, 1, "Zed", "Bo").data()), 0);
    Bytes r(1344);
    std::uint8_t k[2] = {1, 0}; // 256, index order (most significant byte first)
    // Golfer 256 is at 2688, behind golfer 255 at 1344. After the delete and a reopening, the next
    // add must take 2688 and leave 1344 alone.
    ASSERT_EQ(store_find_equal(6, k, r.data()), 0);
    ASSERT_EQ(DELREC(5), 0);
    ASSERT_EQ(store_close(), 0);
    ASSERT_EQ(store_open("golf.par"), 0);
    ASSERT_EQ(ADDREC(5, golfer(300, 2, "New", "Cy").data()), 0);
    EXPECT_EQ(store_current_position(5), 2688) << "the chain is followed from the header only";
    std::uint8_t k255[2] = {0, 255};
    ASSERT_EQ(store_find_equal(6, k255, r.data()), 0);
    EXPECT_EQ(r, g255);
    EXPECT_EQ(store_current_position(5), 1344);
    ASSERT_EQ(store_close(), 0);
    EXPECT_TRUE(storetest::validate(spec).empty()) << storetest::joined(storetest::validate(spec));
}

TEST_F(StoreLayout, RefusedAddOrRewriteChangesNoByte) {
    ASSERT_EQ(store_open("golf.par"), 0);
    ASSERT_EQ(ADDREC(5, golfer(1, 1, "A", "A").data()), 0);
    ASSERT_EQ(ADDREC(5, golfer(2, 1, "B", "B").data()), 0);
    // Both images are taken with the store open and after the two adds, so the index file already
    // carries its state flag and any later difference comes from the refused calls.
    const auto dat = read_bytes("golfer.dat"), idx = read_bytes("golfer.idx");
    // Only the id collides: key 6 is unique, while key 7 allows duplicates and would be new here
    // anyway. isam_fil therefore names key 6, not the data file 5.
    EXPECT_EQ(ADDREC(5, golfer(1, 3, "C", "C").data()), kStoreDuplicateKey);
    EXPECT_EQ(isam_fil, 6);
    EXPECT_EQ(store_current_position(5), 2688) << "the current record stays";
    // The current record is still golfer 2, so giving it id 1 would make two entries for the same
    // unique key.
    EXPECT_EQ(RWTREC(5, golfer(1, 1, "B", "B").data()), kStoreDuplicateKey);
    EXPECT_EQ(read_bytes("golfer.dat"), dat);
    EXPECT_EQ(read_bytes("golfer.idx"), idx);
}

// A rewrite that moves no key (a week's money) touches no index file: they
// are not even marked changed, and the close leaves them as they were.
TEST_F(StoreLayout, RewriteOfNoKeyTouchesNoIndex) {
    ASSERT_EQ(store_open("golf.par"), 0);
    ASSERT_EQ(ADDREC(5, golfer(1, 1, "A", "A").data()), 0);
    ASSERT_EQ(ADDREC(5, golfer(2, 1, "B", "B").data()), 0);
    ASSERT_EQ(store_close(), 0);
    // The image is taken after a close, when the state flags are back to 0. Taken earlier it would
    // already hold 255, and a later marking would not show.
    const auto idx = read_bytes("golfer.idx");
    ASSERT_EQ(store_open("golf.par"), 0);
    Bytes g2 = golfer(2, 1, "B", "B");
    std::uint8_t k[2] = {2, 0};
    store_key_value(6, k);
    Bytes buf(1344);
    ASSERT_EQ(store_find_equal(6, k, buf.data()), 0);
    // Key 6 covers bytes 0 and 1 and key 7 bytes 2 to 35, so a change at 700 moves neither.
    g2[700] = 0x42;
    ASSERT_EQ(RWTREC(5, g2.data()), 0);
    EXPECT_EQ(read_bytes("golfer.idx"), idx) << "no index file marked";
    ASSERT_EQ(store_close(), 0);
    EXPECT_EQ(read_bytes("golfer.idx"), idx);
    EXPECT_EQ(read_bytes("golfer.dat")[2688 + 700], 0x42);
}

// One damaged header and the refusal it must give. fil is the number expected in isam_fil; for an
// index file with members it is the key whose header is at fault, so golfer.idx can give 6 or 7.
struct Refusal {
    const char* what;
    const char* file;
    std::function<void(Bytes&)> patch;
    int code;
    int fil;
};

TEST_F(StoreLayout, OpeningRefusesBadHeaders) {
    // Both helpers return a patch that runs later, in the loop. It must hold copies of the offset
    // and the value, since the parameters are gone by then.
    auto set16 = [](std::size_t at, int v) {
        return [=](Bytes& b) {
            b[at] = static_cast<std::uint8_t>(v);
            b[at + 1] = static_cast<std::uint8_t>(v >> 8);
        };
    };
    auto set8 = [](std::size_t at, int v) { return [=](Bytes& b) { b[at] = static_cast<std::uint8_t>(v); }; };
    // Each row spoils one thing in an otherwise sound set, so the code returned belongs to that
    // check. Offsets written as 64 + n reach the header of member 7. The logical end becomes
    // 0x10FF = 4351 in a file without records, and the root becomes 0x4000 = 16384 with an entry
    // count of 1, so that the index claims to hold something.
    const Refusal cases[] = {
        {"version", "golfer.dat", set16(0, 0x60), 43, 5},
        {"file type 3", "golfer.dat", set16(10, 3), 13, 5},
        {"file type 2", "tourn.dat", set16(10, 2), kStoreFileTypeUnsupported, 0},
        {"index file as data file", "league.dat", set16(10, 1), kStoreHeaderMismatch, 2},
        {"state flag 255", "golfer.dat", set8(16, 255), 14, 5},
        {"state flag 99", "league.dat", set8(16, 99), 15, 2},
        {"index state flag 255", "tourn.idx", set8(16, 255), 14, 1},
        {"member state flag 255", "golfer.idx", set8(64 + 16, 255), 14, 7},
        {"node size above sectors x 128", "golfer.idx", set16(2, 2048), 40, 6},
        {"key length 65", "golfer.idx", set16(58, 65), 45, 6},
        {"32 members", "golfer.idx", set16(60, 32), 23, 6},
        {"host with member number 1", "golfer.idx", set16(62, 1), 23, 6},
        {"member with wrong number", "golfer.idx", set16(64 + 62, 2), 23, 7},
        {"member count not as golf.par", "golfer.idx", set16(60, 0), 23, 6},
        {"key type 2", "league.idx", set8(17, 2), 52, 3},
        {"key type 3 in a member", "golfer.idx", set8(64 + 17, 3), 52, 7},
        {"key type with bit 4", "league.idx", set8(17, 4), kStoreKeyTypeUnsupported, 3},
        {"logical end past the physical end", "league.dat", [](Bytes& b) { b[28] = 0xFF; b[29] = 0x10; },
         kStoreHeaderDamaged, 2},
        {"root outside the body", "league.idx", [](Bytes& b) { b[40] = 0; b[41] = 0x40; b[20] = 1; },
         kStoreIndexDamaged, 3},
        {"file cut short", "golfer.idx", [](Bytes& b) { b.resize(40); }, kStoreHeaderDamaged, 6},
    };
    for (const Refusal& c : cases) {
        // The original bytes go back after each case, which keeps the rows independent. The
        // successful reopening then shows that the refused attempt left nothing in the other files
        // that would stop the next one.
        const Bytes keep = read_bytes(c.file);
        Bytes b = keep;
        c.patch(b);
        storetest::write_bytes(c.file, b);
        EXPECT_EQ(store_open("golf.par"), c.code) << c.what;
        EXPECT_EQ(isam_err, c.code) << c.what;
        EXPECT_EQ(isam_fil, c.fil) << c.what;
        EXPECT_FALSE(store_is_open()) << c.what;
        storetest::write_bytes(c.file, keep);
        ASSERT_EQ(store_open("golf.par"), 0) << c.what << ": the set opens again";
        ASSERT_EQ(store_close(), 0);
    }
    // This comes last because the index file is not put back.
    std::filesystem::remove("tourn.idx");
    EXPECT_EQ(store_open("golf.par"), 12);
    EXPECT_EQ(isam_fil, 1);
    EXPECT_FALSE(store_is_open());
}

TEST_F(StoreLayout, ParameterFileAgainstTheHeaders) {
    // Here the headers stay as they were made and the parameter text changes. The first occurrence
    // of from is replaced by to; an empty from stands for a parameter file that does not exist.
    struct Case {
        const char* what;
        std::string from, to;
        int code, fil;
    };
    // The key length row alters the segment as well, from 2 to 3, so the text agrees with itself
    // and only the header contradicts it. The segment at 126 with 4 bytes would end at 130, beyond
    // the 128-byte record.
    const Case cases[] = {
        {"segment mode 4", "0 4 1\n", "0 4 4\n", kStoreSegmentModeUnsupported, 3},
        {"key type 8 in golf.par", "3 league.idx 4 0", "3 league.idx 4 8", kStoreKeyTypeUnsupported, 3},
        {"key length other than the header's", "6 golfer.idx 2 0 0 1 1024 0 0 0 1  0 2 1",
         "6 golfer.idx 3 0 0 1 1024 0 0 0 1  0 3 1", kStoreHeaderMismatch, 6},
        {"segment past the record", "0 4 1\n", "126 4 1\n", kStoreHeaderMismatch, 3},
        // Buffers are as long as golf.par says: a header that disagrees is refused.
        {"record length other than the header's", "2 league.dat 128 0 3 1", "2 league.dat 100 0 3 1",
         kStoreHeaderMismatch, 2},
        {"golf.par missing", "", "", 102, 0},
    };
    for (const Case& c : cases) {
        std::string par = kPar;
        // The text in from must occur in kPar. Otherwise find gives npos and replace throws
        // std::out_of_range, so the two have to be changed together.
        if (!c.from.empty()) par.replace(par.find(c.from), c.from.size(), c.to);
        storetest::write_text("other.par", par);
        EXPECT_EQ(store_open(c.from.empty() ? "missing.par" : "other.par"), c.code) << c.what;
        EXPECT_EQ(isam_fil, c.fil) << c.what;
        EXPECT_FALSE(store_is_open());
    }
    // A file mode other than the header's is written into the header; the
    // extension size comes from the header.
    std::string par = kPar;
    // 22 is the length of the text being replaced. The new line asks for an extension of 512 and
    // file mode 7, where the header has 0 and 3.
    par.replace(par.find("2 league.dat 128 0 3 1"), 22, "2 league.dat 128 512 7 1");
    storetest::write_text("other.par", par);
    ASSERT_EQ(store_open("other.par"), 0);
    EXPECT_EQ(store_record_length(2), 128);
    EXPECT_EQ(i16(read_bytes("league.dat"), 8), 7);
    ASSERT_EQ(ADDREC(2, league(1).data()), 0);
    // One 128-byte record behind 128 bytes of header makes 256. An extension of 512 would have
    // given 640.
    EXPECT_EQ(read_bytes("league.dat").size(), 256u) << "header extension size 0 used";
    ASSERT_EQ(store_close(), 0);
}

} // namespace

namespace {

// A data file's bytes 19, 36-39 and 44-47 are its checkpoint mark and
// journal salt (db/layout.h); the rest of the reserved bytes, and all of
// them in an index file, are never trusted.
TEST(StoreLayoutReserved, ReservedHeaderBytesAreWrittenAsZero) {
    storetest::TempDir dir;
    ASSERT_EQ(storetest::make_data_set(kPar), 0);
    // The lists are samples of the reserved offsets. 19, 36, 39 and 44 appear only in the index
    // list because a data file uses those bytes.
    const std::vector<std::size_t> data_reserved = {12u, 15u, 48u, 49u};
    const std::vector<std::size_t> index_reserved = {12u, 15u, 19u, 36u, 39u, 44u, 49u};
    {
        Bytes b = read_bytes("golfer.dat");
        for (std::size_t at : data_reserved) b[at] = 0xAA;
        db::layout::put_i32(&b[36], 0x51); // a journal salt, of no journal
        storetest::write_bytes("golfer.dat", b);
        b = read_bytes("golfer.idx");
        for (std::size_t at : index_reserved) b[at] = 0xAA;
        b[64 + 12] = b[64 + 44] = 0xAA;
        storetest::write_bytes("golfer.idx", b);
    }
    ASSERT_EQ(store_open("golf.par"), 0) << "reserved bytes are not trusted";
    // An add changes both files, so the close writes their headers afresh. Files left unchanged
    // would keep the 0xAA bytes.
    ASSERT_EQ(ADDREC(5, golfer(1, 1, "A", "B").data()), 0);
    ASSERT_EQ(store_close(), 0);
    {
        const Bytes b = read_bytes("golfer.dat");
        for (std::size_t at : data_reserved) EXPECT_EQ(b[at], 0) << "golfer.dat " << at;
        EXPECT_EQ(b[19], 0) << "no checkpoint mark";
        // The header named salt 0x51, so the journal made for this add takes the next value, and
        // the close records that one as spent.
        EXPECT_EQ(i32(b, 36), 0x52) << "the journal that follows the one named";
        EXPECT_EQ(i32(b, 44), 0);
        const Bytes x = read_bytes("golfer.idx");
        for (std::size_t at : index_reserved) EXPECT_EQ(x[at], 0) << "golfer.idx " << at;
    }
    // A checkpoint mark refuses the file as not closed.
    {
        Bytes b = read_bytes("golfer.dat");
        // The state flag at 16 is still 0 from the close, so the mark at 19 alone causes the
        // refusal.
        b[19] = 1;
        storetest::write_bytes("golfer.dat", b);
    }
    EXPECT_EQ(store_open("golf.par"), kStoreFileMarked);
    const Bytes x = read_bytes("golfer.idx");
    EXPECT_EQ(x[64 + 12], 0);
    EXPECT_EQ(x[64 + 44], 0);
}

} // namespace

// The journals' CRC32C: the standard check value, the processor's
// instruction and the tables giving the same values at every length and
// alignment, and a CRC carried on over pieces equal to the whole.
TEST(StoreLayoutCrc, Crc32cFormsAgree) {
    const char* check = "123456789";
    const auto* c = reinterpret_cast<const std::uint8_t*>(check);
    EXPECT_EQ(db::layout::crc32c(c, 9), 0xE3069283u);
    EXPECT_EQ(db::layout::crc32c_portable(c, 9), 0xE3069283u);
    std::vector<std::uint8_t> bytes(300);
    // The values wrap modulo 256. As 131 is odd, the first 256 bytes are all different, so a byte
    // taken from the wrong place changes the input.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    // Nine starting offsets cover each alignment within an 8-byte word. Lengths run from 0 in
    // steps of 13, which leaves every remainder modulo 8 and so exercises the odd bytes after
    // whole words.
    for (std::size_t at = 0; at < 9; ++at)
        for (std::size_t n = 0; at + n <= bytes.size(); n += 13) {
            const std::uint32_t whole = db::layout::crc32c(bytes.data() + at, n);
            ASSERT_EQ(whole, db::layout::crc32c_portable(bytes.data() + at, n)) << at << " " << n;
            // The finished CRC of the first half is passed unchanged as the starting value for the
            // second. For n = 13 the pieces are 6 and 7 bytes; for n = 0 both are empty.
            const std::size_t half = n / 2;
            ASSERT_EQ(db::layout::crc32c(bytes.data() + at + half, n - half,
                                         db::layout::crc32c(bytes.data() + at, half)),
                      whole);
        }
}
