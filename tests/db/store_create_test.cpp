// Empty data sets as create_data_set lays them out, byte by byte.
#include <gtest/gtest.h>

#include "db/create.h"
#include "db/params.h"
#include "db/store.h"
#include "tests/db/store_test_support.h"

namespace {

using storetest::i16;
using storetest::i32;
using storetest::read_bytes;

// The three record lengths whose first slots the layout pins down, plus an
// index file with two members and a node of 8 sectors.
const char* kPar =
    "3 10 8 3\n"
    "5 golfer.dat 1344 2688 0 3\n"
    "6 golfer.idx 2 0 0 2 1024 0 0 0 1  0 2 1\n"
    "7 38 0 1 0 0 3  2 2 1  4 16 0  20 16 0\n"
    "8 38 0 1 0 0 3  4 16 0  20 16 0  2 2 1\n"
    "0 tourn.dat 96 960 0 1\n"
    "1 tourn.idx 12 0 1 0 1024 0 0 0 4  0 2 1  2 2 1  4 2 1  6 2 1\n"
    "2 league.dat 128 0 3 0\n";

// Reads each created file back and compares it field by field through i16 and i32 at fixed
// offsets. The size is asserted first, so no later offset can run past the end of a short file.
TEST(StoreCreate, EmptyFilesHaveTheirHeadersAndEndAtTheFirstSlot) {
    storetest::TempDir dir;
    db::ParamSpec spec;
    int fil = 0;
    ASSERT_EQ(db::parse_params(kPar, &spec, &fil), 0);
    ASSERT_EQ(db::create_data_set(spec, nullptr, &fil), 0);

    struct DataCase {
        const char* name;
        int record_length, extension, mode, first_slot;
    };
    // The expected first slot is the lowest multiple of the record length that is at least 128:
    // 1344 stays 1344, 128 stays 128, and 96 gives 192 because 96 itself is too low.
    for (const DataCase& c : {DataCase{"golfer.dat", 1344, 2688, 0, 1344}, DataCase{"tourn.dat", 96, 960, 0, 192},
                              DataCase{"league.dat", 128, 0, 3, 128}}) {
        const auto b = read_bytes(c.name);
        ASSERT_EQ(b.size(), static_cast<std::size_t>(c.first_slot)) << c.name;
        EXPECT_EQ(i16(b, 0), 0x61);
        EXPECT_EQ(i16(b, 2), 0);
        EXPECT_EQ(i16(b, 4), c.record_length);
        EXPECT_EQ(i16(b, 6), c.extension);
        EXPECT_EQ(i16(b, 8), c.mode);
        EXPECT_EQ(i16(b, 10), 0);
        EXPECT_EQ(b[16], 0);
        EXPECT_EQ(b[17], 0);
        EXPECT_EQ(b[18], 1);
        EXPECT_EQ(i32(b, 20), 0);
        EXPECT_EQ(i32(b, 24), 0);
        // Both fields hold the offset of the file's last byte, not its size: 191 for tourn.dat,
        // whose first slot is at 192.
        EXPECT_EQ(i32(b, 28), c.first_slot - 1);
        EXPECT_EQ(i32(b, 32), c.first_slot - 1);
        for (std::size_t i = 64; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << c.name << " byte " << i;
        for (int i : {12, 13, 14, 15, 19, 36, 37, 38, 39, 40, 44, 50, 58, 60, 62}) EXPECT_EQ(b[i], 0) << i;
    }

    // Golfer index: host key 6 (unique, L = 2) and members 7 and 8 (duplicates, L = 38).
    const auto g = read_bytes("golfer.idx");
    // An empty index is one node-sized block: 8 sectors of 128 bytes, holding the headers and no
    // node yet.
    ASSERT_EQ(g.size(), 1024u);
    EXPECT_EQ(i16(g, 0), 0x61);
    EXPECT_EQ(i16(g, 2), 1024);
    EXPECT_EQ(i16(g, 6), 1024);
    EXPECT_EQ(i16(g, 10), 1);
    EXPECT_EQ(g[17], 0);
    EXPECT_EQ(g[18], 0);
    EXPECT_EQ(i32(g, 28), 1023);
    EXPECT_EQ(i32(g, 32), 1023);
    EXPECT_EQ(i32(g, 40), 0);
    EXPECT_EQ(i16(g, 52), 1010);
    // 1010 is the 1024-byte node less 14. An entry of the unique key takes 2 key bytes and 4 more,
    // so 168 fit, and the field at 50 is 168 * 6 - 2 = 1006.
    EXPECT_EQ(i16(g, 56), 1010 / 6);
    EXPECT_EQ(i16(g, 54), 1010 / 6);
    EXPECT_EQ(i16(g, 50), (1010 / 6) * 6 - 2);
    EXPECT_EQ(i16(g, 58), 2);
    EXPECT_EQ(i16(g, 60), 2);
    EXPECT_EQ(i16(g, 62), 0);
    // Member headers follow the host's at 64 and 128. Sizes and file ends, which the host header
    // carries for the whole file, are -1 in them.
    for (int m = 1; m <= 2; ++m) {
        const std::size_t h = 64 * static_cast<std::size_t>(m);
        EXPECT_EQ(i16(g, h + 0), 0x61);
        EXPECT_EQ(i16(g, h + 6), -1);
        EXPECT_EQ(i16(g, h + 8), -1);
        EXPECT_EQ(i16(g, h + 10), 1);
        EXPECT_EQ(g[h + 18], 1);
        EXPECT_EQ(i32(g, h + 28), -1);
        EXPECT_EQ(i32(g, h + 32), -1);
        // With L = 38, an entry is 42 bytes here (24 fit), but the next field divides by 38 alone
        // (26), and the one at 50 is 25 * 38 = 950.
        EXPECT_EQ(i16(g, h + 56), 1010 / 42);
        EXPECT_EQ(i16(g, h + 54), 1010 / 38);
        EXPECT_EQ(i16(g, h + 50), (1010 / 38 - 1) * 38);
        EXPECT_EQ(i16(g, h + 58), 38);
        EXPECT_EQ(i16(g, h + 60), -1);
        EXPECT_EQ(i16(g, h + 62), m);
    }
    // Three headers of 64 bytes end at 192.
    for (std::size_t i = 192; i < g.size(); ++i) ASSERT_EQ(g[i], 0) << "gap byte " << i;

    const auto t = read_bytes("tourn.idx");
    ASSERT_EQ(t.size(), 1024u);
    // The field at 60 counts the members: 2 in golfer.idx, 0 here.
    EXPECT_EQ(i16(t, 60), 0);
    EXPECT_EQ(g[16], 0);
}

TEST(StoreCreate, RefusesWhenAnyFileExistsAndWritesNothing) {
    storetest::TempDir dir;
    db::ParamSpec spec;
    int fil = 0;
    ASSERT_EQ(db::parse_params(kPar, &spec, &fil), 0);
    storetest::write_text("tourn.idx", "keep me");
    EXPECT_EQ(db::create_data_set(spec, nullptr, &fil), kStoreFileExists);
    // fil names the file in the way. golfer.dat comes before it in the parameters, so its absence
    // shows that the check covers the whole set before anything is created.
    EXPECT_EQ(fil, 1);
    EXPECT_FALSE(std::filesystem::exists("golfer.dat"));
    EXPECT_FALSE(std::filesystem::exists("league.dat"));
    const auto kept = read_bytes("tourn.idx");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
}

TEST(StoreCreate, RefusesLayoutsItCannotWrite) {
    struct Case {
        const char* what;
        const char* par;
        int code;
    };
    // In the third case the segment ends at byte 11 of a 10-byte record. In the fourth, a 128-byte
    // node leaves 114 bytes, room for one 68-byte entry. In the last, 14 entries would fit, so the
    // key length alone is refused.
    const Case cases[] = {
        {"key type with bit 4", "3 2 8 1 0 a.dat 10 0 0 1 1 a.idx 2 4 0 0 0 0 0 0 1 0 2 1", kStoreKeyTypeUnsupported},
        {"segment mode 4", "3 2 8 1 0 a.dat 10 0 0 1 1 a.idx 2 0 0 0 0 0 0 0 1 0 2 4", kStoreSegmentModeUnsupported},
        {"segment outside the record", "3 2 8 1 0 a.dat 10 0 0 1 1 a.idx 2 0 0 0 0 0 0 0 1 9 2 0", kStoreHeaderMismatch},
        {"node too small for 3 entries", "3 2 1 1 0 a.dat 100 0 0 1 1 a.idx 64 0 0 0 0 0 0 0 1 0 64 0", kStoreBadSpec},
        {"key of 65 bytes", "3 2 8 1 0 a.dat 100 0 0 1 1 a.idx 65 0 0 0 0 0 0 0 1 0 65 0", kStoreBadSpec},
    };
    for (const Case& c : cases) {
        storetest::TempDir dir;
        db::ParamSpec spec;
        int fil = 0;
        // Parsing must accept the text, so that the refusal comes from create_data_set.
        ASSERT_EQ(db::parse_params(c.par, &spec, &fil), 0) << c.what;
        EXPECT_EQ(db::create_data_set(spec, nullptr, &fil), c.code) << c.what;
        EXPECT_FALSE(std::filesystem::exists("a.dat")) << c.what;
    }
}

} // namespace
