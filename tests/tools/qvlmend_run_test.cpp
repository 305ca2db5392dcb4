// qvlmend as the user runs it: in the data set's directory, no arguments.
#include "../db/integrity_fixture.h"

#include "league/dataset.h"
#include "league/records.h"
#include "db/store.h"

#include <cstdlib>
#include <sys/wait.h>

namespace {

using namespace integrity_test;

struct Outcome {
    int status = -1;
    std::string out, err;
};

Outcome qvlmend(const std::string& args = "") {
    const std::string cmd = std::string("'") + FQ_BINARY_DIR + "/tools/qvlmend' " + args +
                            " > qvlmend.out 2> qvlmend.err";
    Outcome r;
    const int s = std::system(cmd.c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    const Bytes out = read_bytes("qvlmend.out"), err = read_bytes("qvlmend.err");
    r.out.assign(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    std::filesystem::remove("qvlmend.out");
    std::filesystem::remove("qvlmend.err");
    return r;
}

TEST(QvlmendRun, RepairsAndSaysWhatItDid) {
    TempDir dir;
    write_data_set(population(120), {7, 70});
    Bytes dat = read_bytes("t.dat");
    dat[16] = 255;
    write_bytes("t.dat", dat);
    std::filesystem::remove("t2.idx");
    const Outcome r = qvlmend();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("t1.idx: rebuilt, key 1 118 entries, key 2 118 entries"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("t2.idx: rebuilt, key 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("t.dat: 118 live records, 2 deleted; state flag 255 -> 0"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(QvlmendRun, RefusalsExitNonZeroWithAReason) {
    TempDir dir;
    Outcome r = qvlmend();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("golf.par: cannot be opened"), std::string::npos) << r.err;

    write_data_set(population(10));
    std::filesystem::remove("t.dat");
    r = qvlmend();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("qvlmend: t.dat: is missing"), std::string::npos) << r.err;

    r = qvlmend("golf.par");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("takes no arguments"), std::string::npos) << r.err;
}

// The program's own data set with 300 golfers added and every tenth deleted
// again, golfer 255 among the live ones; the store is left open.
void add_golfers() {
    ASSERT_EQ(league::create_program_data_set(), 0);
    ASSERT_EQ(store_open("golf.par"), 0);
    Bytes g(league::kGolferSize, 0);
    for (int id = 1; id <= 300; ++id) {
        L::put_i16(&g[0], static_cast<std::int16_t>(id));
        L::put_i16(&g[2], static_cast<std::int16_t>(1 + id % 3));
        std::snprintf(reinterpret_cast<char*>(&g[4]), 16, "Name%d", id % 37);
        std::snprintf(reinterpret_cast<char*>(&g[20]), 16, "F%d", id);
        ASSERT_EQ(ADDREC(league::kGolferFile, g.data()), 0) << id;
    }
    for (int id = 10; id <= 300; id += 10) {
        std::uint8_t key[2];
        L::put_i16(key, static_cast<std::int16_t>(id));
        store_key_value(league::kKeyGolferId, key);
        ASSERT_EQ(store_find_equal(league::kKeyGolferId, key, g.data()), 0);
        ASSERT_EQ(DELREC(league::kGolferFile), 0);
    }
}

// After a repair: the set is sound and holds the 270 live golfers.
void expect_the_golfers() {
    Bytes g(league::kGolferSize, 0);
    std::vector<std::string> problems;
    EXPECT_EQ(db::check_data_set("golf.par", &problems), 0);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    ASSERT_EQ(store_open("golf.par"), 0);
    int count = 0;
    bool saw_255 = false;
    for (int rc = store_first(league::kKeyGolferId, g.data()); rc == 0;
         rc = store_next(league::kKeyGolferId, g.data())) {
        ++count;
        saw_255 = saw_255 || L::get_i16(&g[0]) == 255;
    }
    EXPECT_EQ(count, 270);
    EXPECT_TRUE(saw_255);
    EXPECT_EQ(store_close(), 0);
}

// Left open after changes (state flag 255).
TEST(QvlmendRun, ProgramDataSetLeftOpen) {
    TempDir dir;
    add_golfers();
    store_abandon();
    ASSERT_EQ(store_open("golf.par"), 14);
    const Outcome r = qvlmend();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    expect_the_golfers();
}

// One flipped bit in the golfer file's version: the header is rebuilt from
// golf.par and every golfer comes back from its slot.
TEST(QvlmendRun, ProgramDataSetWithADamagedHeader) {
    TempDir dir;
    add_golfers();
    ASSERT_EQ(store_close(), 0);
    Bytes dat = read_bytes("golfer.dat");
    dat[0] ^= 0x02;
    write_bytes("golfer.dat", dat);
    ASSERT_EQ(store_open("golf.par"), 43);
    const Outcome r = qvlmend();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("golfer.dat: header could not be trusted (version is 99, not 0x61)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("kept as golfer.dat.damaged; 270 live records and 30 deleted"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(read_bytes("golfer.dat.damaged"), dat);
    expect_the_golfers();
}

} // namespace
