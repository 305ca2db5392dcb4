// qvlmend as the user runs it: in the data set's directory, no arguments.
#include "../db/integrity_fixture.h"

#include "league/dataset.h"
#include "league/records.h"
#include "db/store.h"

#include <cstdlib>
#include <map>
#include <sys/wait.h>

namespace {

using namespace integrity_test;

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the tool through the shell in the current directory, which must be the data set's. Both
// outputs land there as files and are removed once read, so they don't stay among the data files.
// The arguments are passed unquoted, so the shell splits them.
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
    // Of the 120 records two are deleted, which gives the 118 entries and 118 live records
    // expected below.
    write_data_set(population(120), {7, 70});
    Bytes dat = read_bytes("t.dat");
    // Byte 16 is the state flag that the report shows going from 255 back to 0. Together with the
    // missing t2.idx the tool has two kinds of damage to mend in one run.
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
    // The files are checked again from here, so success does not rest on the tool's own report.
    const std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(QvlmendRun, RefusalsExitNonZeroWithAReason) {
    TempDir dir;
    // The folder is still empty, so the first thing missing is golf.par.
    Outcome r = qvlmend();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("golf.par: cannot be opened"), std::string::npos) << r.err;

    write_data_set(population(10));
    std::filesystem::remove("t.dat");
    r = qvlmend();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("qvlmend: t.dat: is missing"), std::string::npos) << r.err;

    // The set still lacks t.dat, so a non-zero status alone could come from that; the message
    // shows that the argument was the reason.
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
    // Abandoning instead of closing leaves the set marked as in use, and the next open answers 14.
    // That assertion makes sure there is something to repair.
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
    // A proper close comes first, so the flipped bit is the only damage and the open below fails
    // with 43 rather than 14.
    ASSERT_EQ(store_close(), 0);
    Bytes dat = read_bytes("golfer.dat");
    // 0x61 is 97, and flipping the bit worth 2 makes it 99, the version quoted in the tool's
    // message.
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
    // The copy must equal the bytes as they were after the flip, which shows it was taken from the
    // damaged file and not from the rebuilt one.
    EXPECT_EQ(read_bytes("golfer.dat.damaged"), dat);
    expect_the_golfers();
}

// Every live record of a data file by the key given: its position and
// its bytes.
std::map<std::int32_t, Bytes> records_of(int file, int key) {
    std::map<std::int32_t, Bytes> out;
    if (store_open("golf.par") != 0) return out;
    Bytes b(static_cast<std::size_t>(store_record_length(file)), 0);
    for (int rc = store_first(key, b.data()); rc == 0; rc = store_next(key, b.data()))
        out[store_current_position(file)] = b;
    store_close();
    return out;
}

// One header byte, or a block of zeros where a disk lost it: qvlmend
// repairs from the slots, and a zeroed block loses only the records it
// held, counted in what qvlmend says.
TEST(QvlmendRun, AHeaderByteOrAZeroedBlockIsRepairedFromTheSlots) {
    struct Case {
        const char* name;
        const char* file;
        int number, key;
        std::int64_t at;  // the byte set, or the block of zeros
        int value;        // the byte's value; -1: a 4 KiB block of zeros at `at`
    };
    const Case cases[] = {
        {"league.dat byte 29 = 255", "league.dat", league::kLeagueFile, league::kKeyLeagueId, 29, 255},
        {"golfer.dat byte 30 = 0x7F", "golfer.dat", league::kGolferFile, league::kKeyGolferId, 30, 0x7F},
        {"a zeroed block in golfer.dat", "golfer.dat", league::kGolferFile, league::kKeyGolferId, 8192, -1},
        {"a zeroed block in owner.dat", "owner.dat", league::kOwnerFile, league::kKeyOwnerId, 4096, -1},
        {"a zeroed block in league.dat", "league.dat", league::kLeagueFile, league::kKeyLeagueId, 4096, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        add_golfers();
        Bytes r(league::kOwnerSize, 0);
        for (int id = 1; id <= 20; ++id) {
            L::put_i32(&r[0], id);
            std::snprintf(reinterpret_cast<char*>(&r[4]), 6, "T%d", id);
            ASSERT_EQ(ADDREC(league::kOwnerFile, r.data()), 0);
        }
        Bytes l(league::kLeagueSize, 0);
        for (int id = 1; id <= 60; ++id) {
            L::put_i32(&l[0], id);
            std::snprintf(reinterpret_cast<char*>(&l[4]), 6, "L%d", id);
            ASSERT_EQ(ADDREC(league::kLeagueFile, l.data()), 0);
        }
        ASSERT_EQ(store_close(), 0);
        const std::map<std::int32_t, Bytes> before = records_of(c.number, c.key);
        // As an earlier version leaves a set: no journal beside the files.
        for (const char* j : {"golfer.dat.jnl", "owner.dat.jnl", "league.dat.jnl"}) std::filesystem::remove(j);
        Bytes dat = read_bytes(c.file);
        const int rl = L::get_i16(&dat[4]);
        int lost = 0;
        if (c.value >= 0) {
            dat[static_cast<std::size_t>(c.at)] = static_cast<std::uint8_t>(c.value);
        } else {
            std::fill(dat.begin() + c.at, dat.begin() + c.at + 4096, 0);
            for (const auto& [pos, rec] : before)
                if (pos < c.at + 4096 && pos + rl > c.at) ++lost;
            ASSERT_GT(lost, 0);
        }
        write_bytes(c.file, dat);
        const Outcome o = qvlmend();
        EXPECT_EQ(o.status, 0) << o.out << o.err;
        std::vector<std::string> problems;
        EXPECT_EQ(db::check_data_set("golf.par", &problems), 0);
        EXPECT_TRUE(problems.empty()) << joined(problems);
        const std::map<std::int32_t, Bytes> after = records_of(c.number, c.key);
        EXPECT_EQ(after.size(), before.size() - static_cast<std::size_t>(lost));
        for (const auto& [pos, rec] : after) EXPECT_EQ(before.count(pos) ? before.at(pos) : Bytes{}, rec) << pos;
        if (lost > 0) {
            EXPECT_NE(o.out.find("slots lay in blocks that read back as zeros: the records they held are lost"),
                      std::string::npos)
                << o.out;
        }
    }
}

} // namespace
