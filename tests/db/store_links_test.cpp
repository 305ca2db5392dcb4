// A league folder where a file's name holds a symbolic link or a FIFO: the
// store, the check and the rebuild refuse it, naming the file, and neither
// hang nor write through the link.
#include "integrity_fixture.h"

#include "db/check.h"
#include "db/rebuild.h"
#include "db/store.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace integrity_test;

const std::string kVictim = "victim.txt"; // what a planted link points to
const std::string kVictimText = "the secretary's own file";

enum class Plant { kLink, kFifo };

void plant(const std::string& name, Plant how) {
    std::filesystem::remove(name);
    if (how == Plant::kLink)
        ASSERT_EQ(symlink(kVictim.c_str(), name.c_str()), 0);
    else
        ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
}

std::string victim() {
    const Bytes b = read_bytes(kVictim);
    return std::string(b.begin(), b.end());
}

struct Case {
    const char* file;
    Plant how;
};
const Case kCases[] = {
    {"t.dat", Plant::kLink},      {"t.dat", Plant::kFifo},     {"t1.idx", Plant::kLink},
    {"t2.idx", Plant::kFifo},     {"t.dat.jnl", Plant::kLink}, {"t.dat.jnl", Plant::kFifo},
};

const char* how_name(Plant p) { return p == Plant::kLink ? "a symbolic link" : "a FIFO"; }

// A sound set of 20 records, the victim, and the case's file planted.
void set_up(const Case& c) {
    write_text(kVictim, kVictimText);
    write_data_set(population(20));
    plant(c.file, c.how);
}

// The store refuses to open the set, naming the file; the check reports it;
// nothing is written through the link.
TEST(StoreLinks, TheStoreAndTheCheckRefuseALinkOrAFifoNamingIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.file) + " is " + how_name(c.how));
        TempDir dir;
        set_up(c);
        EXPECT_EQ(store_open("golf.par"), kStoreNotRegular);
        EXPECT_STREQ(store_failed_file(), c.file);
        EXPECT_FALSE(store_is_open());
        std::vector<std::string> problems;
        db::check_data_set("golf.par", &problems);
        const std::string said = joined(problems);
        const std::string named = std::string(c.file) == "t.dat.jnl" ? "t.dat: journal t.dat.jnl is " : std::string(c.file) + ": is ";
        EXPECT_NE(said.find(named + (c.how == Plant::kLink ? "a symbolic link" : "not a regular file")),
                  std::string::npos)
            << said;
        EXPECT_EQ(victim(), kVictimText);
    }
}

// qvlmend refuses what it would have to write through a link, names it,
// and writes nothing through it; a link at the name of the damaged copy is
// passed over for a name of its own.
TEST(StoreLinks, TheRebuildWritesNothingThroughALink) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.file) + " is " + how_name(c.how));
        TempDir dir;
        set_up(c);
        std::vector<std::string> log, errors;
        EXPECT_NE(db::rebuild_data_set("golf.par", &log, &errors), 0);
        EXPECT_NE(joined(errors).find(std::string(c.file) + ": is "), std::string::npos) << joined(errors);
        EXPECT_EQ(victim(), kVictimText);
    }
    TempDir dir;
    write_text(kVictim, kVictimText);
    write_data_set(population(20));
    Bytes dat = read_bytes("t.dat");
    dat[0] = 0x22; // a version that makes the header untrusted: the damaged file is kept
    write_bytes("t.dat", dat);
    plant("t.dat.damaged", Plant::kLink);
    std::vector<std::string> log, errors;
    EXPECT_EQ(db::rebuild_data_set("golf.par", &log, &errors), 0) << joined(errors);
    EXPECT_NE(joined(log).find("kept as t.dat.damaged-2"), std::string::npos) << joined(log);
    EXPECT_EQ(victim(), kVictimText);
    EXPECT_TRUE(check().empty()) << joined(check());
}

// golf.par itself as a FIFO or a link: refused at once, nothing read.
TEST(StoreLinks, AParameterFileThatIsNoRegularFileIsRefused) {
    for (Plant how : {Plant::kLink, Plant::kFifo}) {
        SCOPED_TRACE(how_name(how));
        TempDir dir;
        write_text(kVictim, small_set::kPar);
        plant("golf.par", how);
        EXPECT_EQ(store_open("golf.par"), kStoreParUnreadable);
        std::vector<std::string> problems;
        EXPECT_EQ(db::check_data_set("golf.par", &problems), kStoreParUnreadable);
        std::vector<std::string> log, errors;
        EXPECT_EQ(db::rebuild_data_set("golf.par", &log, &errors), 2);
    }
}

} // namespace
