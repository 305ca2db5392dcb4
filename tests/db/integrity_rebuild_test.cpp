// The rebuild: what it repairs, what it keeps, and what it refuses.
#include "integrity_fixture.h"

#include <map>
#include <random>

namespace {

using namespace integrity_test;

struct Outcome {
    int rc = -1;
    std::vector<std::string> log, errors;
    std::string text() const { return joined(log) + "errors:\n" + joined(errors); }
};

Outcome rebuild() {
    Outcome o;
    o.rc = db::rebuild_data_set("golf.par", &o.log, &o.errors);
    return o;
}

std::int32_t slot(int i) { return kFirstSlot + i * kRecordLength; }

// The live records of t.dat as the header and the chain give them.
std::map<std::int32_t, Bytes> live_records() {
    const Bytes dat = read_bytes("t.dat");
    std::map<std::int32_t, Bytes> out;
    if (dat.size() < 64)
        return out;
    db::integrity::DataScan scan;
    db::integrity::scan_data_file(dat, kRecordLength, &scan);
    for (std::int32_t p : scan.live)
        out[p] = Bytes(dat.begin() + p, dat.begin() + p + kRecordLength);
    return out;
}

void expect_clean() {
    const std::vector<std::string> problems = check();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

const std::vector<int> kChain = {5, 17, 42, 100, 250};

TEST(IntegrityRebuild, SoundSetIsLeftAsItWas) {
    TempDir dir;
    write_data_set(population(300), kChain);
    const Bytes dat = read_bytes("t.dat"), t1 = read_bytes("t1.idx"), t2 = read_bytes("t2.idx");
    const Outcome o = rebuild();
    ASSERT_EQ(o.rc, 0) << o.text();
    EXPECT_EQ(read_bytes("t.dat"), dat);
    EXPECT_EQ(read_bytes("t1.idx"), t1);
    EXPECT_EQ(read_bytes("t2.idx"), t2);
    EXPECT_NE(joined(o.log).find("t.dat: 295 live records, 5 deleted (1 live records begin with 0xFF, "
                                 "kept); nothing to repair"),
              std::string::npos)
        << o.text();
}

// Indexes gone, cut short or full of noise come back from the records.
TEST(IntegrityRebuild, IndexesComeBackFromTheRecords) {
    TempDir dir;
    struct Case {
        const char* name;
        void (*damage)();
    };
    const Case cases[] = {
        {"removed", [] { std::filesystem::remove("t1.idx"); std::filesystem::remove("t2.idx"); }},
        {"cut short", [] { write_bytes("t1.idx", Bytes(70, 0x61)); write_bytes("t2.idx", {}); }},
        {"noise",
         [] {
             std::mt19937 rng(7);
             Bytes b = read_bytes("t1.idx");
             for (auto& c : b)
                 c = static_cast<std::uint8_t>(rng());
             write_bytes("t1.idx", b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_data_set(population(300), kChain);
        const Bytes t1 = read_bytes("t1.idx"), t2 = read_bytes("t2.idx");
        const auto before = live_records();
        c.damage();
        const Outcome o = rebuild();
        ASSERT_EQ(o.rc, 0) << o.text();
        expect_clean();
        EXPECT_EQ(live_records(), before);
        // The bulk loader writes the same trees whatever it found.
        EXPECT_EQ(read_bytes("t1.idx"), t1);
        EXPECT_EQ(read_bytes("t2.idx"), t2);
    }
}

TEST(IntegrityRebuild, HeaderCountsAndEndsAreRecomputed) {
    TempDir dir;
    write_data_set(population(50), {4, 9});
    const auto before = live_records();
    Bytes dat = read_bytes("t.dat");
    const std::int32_t le = L::get_i32(&dat[28]);
    dat[16] = 255;
    L::put_i32(&dat[20], 7);          // active count
    L::put_i32(&dat[28], le + 4000);  // logical end past the file
    L::put_i32(&dat[32], 12);         // physical end
    std::memset(&dat[36], 0xAB, 4);   // reserved bytes
    write_bytes("t.dat", dat);
    Bytes t2 = read_bytes("t2.idx");
    t2[16] = 255;
    write_bytes("t2.idx", t2);

    Outcome o = rebuild();
    ASSERT_EQ(o.rc, 0) << o.text();
    expect_clean();
    dat = read_bytes("t.dat");
    EXPECT_EQ(dat[16], 0);
    EXPECT_EQ(L::get_i32(&dat[20]), 48);
    EXPECT_EQ(L::get_i32(&dat[28]), le);
    EXPECT_EQ(L::get_i32(&dat[32]), static_cast<std::int32_t>(dat.size() - 1));
    EXPECT_EQ(L::get_i32(&dat[36]), 0);
    EXPECT_EQ(live_records(), before);
    const std::string text = joined(o.log);
    EXPECT_NE(text.find("state flag 255 -> 0"), std::string::npos) << text;
    EXPECT_NE(text.find("active records 7 -> 48"), std::string::npos) << text;
    EXPECT_NE(text.find("logical end " + std::to_string(le + 4000) + " -> " + std::to_string(le)),
              std::string::npos)
        << text;

    // Space added by a grow that the header never took in (a crash between
    // the two) is free space, not records: it gets its 0xFF marks.
    write_data_set(population(50), {4, 9});
    dat = read_bytes("t.dat");
    dat[16] = 255;
    dat.resize(dat.size() + 80, 0);
    write_bytes("t.dat", dat);
    o = rebuild();
    ASSERT_EQ(o.rc, 0) << o.text();
    expect_clean();
    dat = read_bytes("t.dat");
    EXPECT_EQ(L::get_i32(&dat[28]), le);
    EXPECT_EQ(dat[static_cast<std::size_t>(le) + 1], 0xFF);
    EXPECT_EQ(dat[static_cast<std::size_t>(le) + 41], 0xFF);
    EXPECT_EQ(live_records(), before);
    EXPECT_NE(joined(o.log).find("2 free slots past the logical end marked"), std::string::npos)
        << o.text();

    // A logical end inside the slots, with the active count to match (an
    // add that was undone), is taken from the header as it stands; an
    // unaligned one is rounded down to a whole slot.
    write_data_set(population(50), {4, 9});
    dat = read_bytes("t.dat");
    L::put_i32(&dat[28], slot(40) + 17);
    L::put_i32(&dat[20], 38);
    dat[16] = 255;
    write_bytes("t.dat", dat);
    ASSERT_EQ(rebuild().rc, 0);
    expect_clean();
    dat = read_bytes("t.dat");
    EXPECT_EQ(L::get_i32(&dat[28]), slot(40) - 1);
    EXPECT_EQ(live_records().size(), 38u);
    EXPECT_EQ(dat[slot(45)], 0xFF); // free slots past the end start with 0xFF
    EXPECT_FALSE(std::filesystem::exists("t.dat.damaged"));
}

// A header that cannot be trusted is rebuilt from golf.par and the file's
// size: every live record comes back from its slot, the deleted ones stay
// deleted, and the damaged file is kept beside the repaired one.
TEST(IntegrityRebuild, UntrustedHeaderIsSalvagedFromTheSlots) {
    TempDir dir;
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        const char* reason;
    };
    const Case cases[] = {
        {"version bit", [](Bytes& b) { b[1] ^= 0x04; }, "version is 1121, not 0x61"},
        {"file type", [](Bytes& b) { L::put_i16(&b[10], 1); }, "file type is 1"},
        {"record length", [](Bytes& b) { L::put_i16(&b[4], 44); },
         "record length in the header is 44, golf.par declares 40"},
        {"logical end cut", [](Bytes& b) { L::put_i32(&b[28], slot(40) + 17); },
         "header counts 295 live records"},
        {"header zeroed", [](Bytes& b) { std::fill(b.begin(), b.begin() + 64, 0); }, "version is 0"},
        {"header noise",
         [](Bytes& b) {
             std::mt19937 rng(99);
             for (int i = 0; i < 64; ++i)
                 b[i] = static_cast<std::uint8_t>(rng());
             b[0] = 0;
         },
         "version is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("t.dat.damaged");
        // 300 records: golfer-like id 255 begins with 0xFF and is live.
        write_data_set(population(300), kChain);
        const auto before = live_records();
        const Bytes sound = read_bytes("t.dat");
        Bytes dat = sound;
        c.damage(dat);
        // Free space the file grew by, never used.
        dat.resize(dat.size() + 3 * kRecordLength, 0);
        for (int i = 0; i < 3; ++i)
            dat[sound.size() + i * kRecordLength] = 0xFF;
        write_bytes("t.dat", dat);
        const Outcome o = rebuild();
        ASSERT_EQ(o.rc, 0) << o.text();
        expect_clean();
        EXPECT_NE(joined(o.log).find("t.dat: header could not be trusted (" + std::string(c.reason)),
                  std::string::npos)
            << o.text();
        EXPECT_NE(joined(o.log).find("kept as t.dat.damaged; 295 live records and 5 deleted"),
                  std::string::npos)
            << o.text();
        EXPECT_EQ(live_records(), before);
        EXPECT_EQ(read_bytes("t.dat.damaged"), dat);
        const Bytes repaired = read_bytes("t.dat");
        EXPECT_EQ(L::get_i32(&repaired[28]), static_cast<std::int32_t>(sound.size() - 1));
        EXPECT_EQ(L::get_i16(&repaired[6]), 400); // golf.par's extension size
        // Repaired once, it is sound: a second run changes nothing.
        ASSERT_EQ(rebuild().rc, 0);
        EXPECT_EQ(read_bytes("t.dat"), repaired);
        EXPECT_FALSE(std::filesystem::exists("t.dat.damaged-2"));
    }
}

// Slots that start with 0xFF and link like deleted records, but that no one
// chain reaches, cannot be told from live records: they are kept, and named.
TEST(IntegrityRebuild, SalvageNamesTheSlotsItCannotJudge) {
    TempDir dir;
    write_data_set(population(300), kChain); // 5 -> 17 -> 42 -> 100 -> 250
    const auto before = live_records();
    Bytes dat = read_bytes("t.dat");
    std::fill(dat.begin(), dat.begin() + 64, 0);
    L::put_i32(&dat[slot(17) + 1], 0); // the chain in two: 5 -> 17, 42 -> 100 -> 250
    write_bytes("t.dat", dat);
    write_bytes("t.dat.damaged", {1, 2, 3}); // an earlier copy stays
    const Outcome o = rebuild();
    // Both tails of the chain now read as ID 255 (0xFF, then a link of 0),
    // as the live record 255 does: the unique key cannot hold all three.
    EXPECT_EQ(o.rc, 1) << o.text();
    EXPECT_NE(joined(o.errors).find("has the same key as record " + std::to_string(slot(17))),
              std::string::npos)
        << o.text();
    EXPECT_EQ(read_bytes("t.dat.damaged"), Bytes({1, 2, 3}));
    EXPECT_EQ(read_bytes("t.dat.damaged-2"), dat);
    std::string positions;
    for (int i : kChain)
        positions += (positions.empty() ? "" : ", ") + std::to_string(slot(i));
    EXPECT_NE(joined(o.log).find("5 slots could not be judged"), std::string::npos) << o.text();
    EXPECT_NE(joined(o.log).find("at positions " + positions + ":"), std::string::npos) << o.text();
    const auto after = live_records();
    EXPECT_EQ(after.size(), 300u);
    for (const auto& [pos, bytes] : before)
        EXPECT_EQ(after.at(pos), bytes) << pos;
}

// The chain is followed from the header only; a live record that begins
// with 0xFF (id 255) stays live, and a broken link ends the chain.
TEST(IntegrityRebuild, BrokenChainEndsAtItsLastGoodLink) {
    TempDir dir;
    struct Case {
        const char* name;
        int records;
        std::vector<int> chain;
        int link_slot;            // the deleted slot whose link is broken (-1: the header)
        std::int32_t bad_link;
        std::size_t chain_kept;   // deleted records left on the chain
    };
    const Case cases[] = {
        {"to a live slot", 100, {5, 17, 42}, 5, slot(6), 1},
        {"out of range", 300, kChain, 250, 1 << 28, 5},
        {"off a slot", 300, kChain, 250, slot(17) + 3, 5},
        {"a cycle", 300, kChain, 250, slot(17), 5},
        {"head to a live slot", 100, {5, 17, 42}, -1, slot(3), 0},
        {"head off a slot", 100, {5, 17, 42}, -1, slot(17) - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_data_set(population(c.records), c.chain);
        const auto before = live_records();
        Bytes dat = read_bytes("t.dat");
        L::put_i32(&dat[c.link_slot < 0 ? 24 : slot(c.link_slot) + 1], c.bad_link);
        dat[16] = 255;
        write_bytes("t.dat", dat);
        const Outcome o = rebuild();
        ASSERT_EQ(o.rc, 0) << o.text();
        expect_clean();
        EXPECT_NE(joined(o.log).find("deleted chain ended after " + std::to_string(c.chain_kept)),
                  std::string::npos)
            << o.text();
        const auto after = live_records();
        for (const auto& [pos, bytes] : before)
            EXPECT_EQ(after.at(pos), bytes) << pos;
        // The slots behind the break are kept as records.
        EXPECT_EQ(after.size(), static_cast<std::size_t>(c.records) - c.chain_kept);
        if (c.records > 254) {
            EXPECT_EQ(after.count(slot(254)), 1u); // id 255, begins with 0xFF
        }
    }
}

// A deleted slot brought back by a broken chain is a record of noise: the
// last one of a chain reads as id 255 (0xFF, then a link of 0), which clashes
// with the real golfer 255 in the unique key. Both are kept, the user told.
TEST(IntegrityRebuild, SlotBroughtBackByABrokenChainCanClash) {
    TempDir dir;
    write_data_set(population(300), kChain);
    Bytes dat = read_bytes("t.dat");
    L::put_i32(&dat[slot(100) + 1], slot(101));
    write_bytes("t.dat", dat);
    const Outcome o = rebuild();
    EXPECT_EQ(o.rc, 1);
    EXPECT_NE(joined(o.errors).find("record " + std::to_string(slot(254)) +
                                    " has the same key as record " + std::to_string(slot(250))),
              std::string::npos)
        << o.text();
    EXPECT_EQ(live_records().size(), 296u);
}

void write_journal(const std::vector<std::pair<std::int32_t, Bytes>>& entries, bool good_sum) {
    Bytes j = {'F', 'Q', 'J', '1', 0, 0, 0, 0};
    L::put_i32(&j[4], static_cast<std::int32_t>(entries.size()));
    for (const auto& [pos, before] : entries) {
        std::uint8_t h[8];
        L::put_i32(h, pos);
        L::put_i32(h + 4, static_cast<std::int32_t>(before.size()));
        j.insert(j.end(), h, h + 8);
        j.insert(j.end(), before.begin(), before.end());
    }
    std::uint8_t sum[4];
    L::put_i32(sum, static_cast<std::int32_t>(L::fnv1a32(j.data(), j.size()) ^ (good_sum ? 0 : 1)));
    j.insert(j.end(), sum, sum + 4);
    write_bytes("t.dat.jnl", j);
}

TEST(IntegrityRebuild, JournalUndoesTheInterruptedChange) {
    TempDir dir;
    for (bool good : {true, false}) {
        SCOPED_TRACE(good ? "valid journal" : "damaged journal");
        write_data_set(population(60), {4});
        Bytes dat = read_bytes("t.dat");
        const Bytes header(dat.begin(), dat.begin() + 64);
        const Bytes rec(dat.begin() + slot(10), dat.begin() + slot(11));
        write_journal({{0, header}, {slot(10), rec}}, good);
        // The change half done: the state flag, a new active count and the
        // record rewritten.
        dat[16] = 255;
        L::put_i32(&dat[20], 99);
        dat[slot(10) + 4] = 'Z';
        write_bytes("t.dat", dat);
        const Outcome o = rebuild();
        ASSERT_EQ(o.rc, 0) << o.text();
        EXPECT_FALSE(std::filesystem::exists("t.dat.jnl"));
        expect_clean();
        dat = read_bytes("t.dat");
        EXPECT_EQ(dat[slot(10) + 4], good ? rec[4] : 'Z');
        EXPECT_NE(joined(o.log).find(good ? "undo journal played back (2 byte ranges"
                                          : "undoes nothing (checksum does not match)"),
                  std::string::npos)
            << o.text();
    }
    // A journal naming bytes the data file does not have is not ours: the
    // file is left alone and the user told.
    write_data_set(population(10));
    write_journal({{slot(50), Bytes(40, 1)}}, true);
    const Bytes dat = read_bytes("t.dat");
    const Outcome o = rebuild();
    EXPECT_EQ(o.rc, 1);
    EXPECT_NE(joined(o.errors).find("past the end of t.dat"), std::string::npos) << o.text();
    EXPECT_EQ(read_bytes("t.dat"), dat);
    EXPECT_TRUE(std::filesystem::exists("t.dat.jnl"));
}

// A redo journal as the store writes it: entries of byte ranges, each with
// its sequence number, salt and CRC32C.
Bytes redo_journal(const std::vector<std::vector<std::pair<std::int32_t, Bytes>>>& entries,
                   std::uint32_t salt = 0x5A17) {
    Bytes j(32, 0);
    std::memcpy(j.data(), "FQJ2", 4);
    L::put_i32(&j[4], static_cast<std::int32_t>(salt));
    L::put_i32(&j[28], static_cast<std::int32_t>(L::crc32c(j.data(), 28)));
    std::uint32_t seq = 0;
    for (const auto& ranges : entries) {
        Bytes e(28, 0);
        std::memcpy(e.data(), "FQJE", 4);
        L::put_i32(&e[4], static_cast<std::int32_t>(salt));
        L::put_i32(&e[8], static_cast<std::int32_t>(++seq));
        L::put_i32(&e[12], 1);
        for (const auto& [pos, bytes] : ranges) {
            std::uint8_t h[8];
            L::put_i32(h, pos);
            L::put_i32(h + 4, static_cast<std::int32_t>(bytes.size()));
            e.insert(e.end(), h, h + 8);
            e.insert(e.end(), bytes.begin(), bytes.end());
        }
        L::put_i32(&e[24], static_cast<std::int32_t>(e.size() - 28));
        std::uint8_t sum[4];
        L::put_i32(sum, static_cast<std::int32_t>(L::crc32c(e.data(), e.size())));
        e.insert(e.end(), sum, sum + 4);
        j.insert(j.end(), e.begin(), e.end());
    }
    return j;
}

// The store's journal is played forward: every sound entry in order, none
// after the first torn one; one naming bytes far past the file is refused.
TEST(IntegrityRebuild, RedoJournalPlaysTheSoundEntriesForward) {
    TempDir dir;
    write_data_set(population(60));
    Bytes dat = read_bytes("t.dat");
    dat[16] = 255;
    write_bytes("t.dat", dat);
    const Bytes first = population_record(70), second = population_record(71);
    Bytes j = redo_journal({{{slot(10), first}}, {{slot(11) + 4, Bytes{'Q'}}}, {{slot(12), second}}});
    j[j.size() - 3] ^= 1; // the last entry torn
    write_bytes("t.dat.jnl", j);
    EXPECT_FALSE(check().empty()) << "a journal with changes the data file lacks is reported";
    const Outcome o = rebuild();
    ASSERT_EQ(o.rc, 0) << o.text();
    expect_clean();
    EXPECT_FALSE(std::filesystem::exists("t.dat.jnl"));
    EXPECT_NE(joined(o.log).find("journal played back (2 batches"), std::string::npos) << o.text();
    dat = read_bytes("t.dat");
    EXPECT_EQ(Bytes(dat.begin() + slot(10), dat.begin() + slot(11)), first);
    EXPECT_EQ(dat[slot(11) + 4], 'Q');
    EXPECT_NE(Bytes(dat.begin() + slot(12), dat.begin() + slot(13)), second);

    write_data_set(population(10));
    write_bytes("t.dat.jnl", redo_journal({{{1 << 30, Bytes(40, 1)}}}));
    const Bytes before = read_bytes("t.dat");
    const Outcome far = rebuild();
    EXPECT_EQ(far.rc, 1);
    EXPECT_NE(joined(far.errors).find("far past the end of t.dat"), std::string::npos) << far.text();
    EXPECT_EQ(read_bytes("t.dat"), before);
}

TEST(IntegrityRebuild, RefusesWhatItCannotRepair) {
    TempDir dir;
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        const char* message;
    };
    const Case cases[] = {
        {"missing", nullptr, "t.dat: is missing"},
        {"short", [](Bytes& b) { b.resize(30); }, "too short for its header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_data_set(population(30));
        Bytes dat = read_bytes("t.dat");
        if (c.damage) {
            c.damage(dat);
            write_bytes("t.dat", dat);
        } else {
            std::filesystem::remove("t.dat");
        }
        const Bytes t1 = read_bytes("t1.idx");
        const Outcome o = rebuild();
        EXPECT_EQ(o.rc, 1);
        EXPECT_NE(joined(o.errors).find(c.message), std::string::npos) << o.text();
        if (c.damage) {
            EXPECT_EQ(read_bytes("t.dat"), dat);
        }
        EXPECT_EQ(read_bytes("t1.idx"), t1);
    }
    std::filesystem::remove("golf.par");
    EXPECT_EQ(rebuild().rc, 2);
}

TEST(IntegrityRebuild, UniqueKeyHeldTwiceIsReported) {
    TempDir dir;
    std::vector<Bytes> slots = population(30);
    slots[20] = record(3, 1, "twin", "T1"); // id 3 is slot 2's
    write_data_set(slots);
    const Outcome o = rebuild();
    EXPECT_EQ(o.rc, 1);
    EXPECT_NE(joined(o.errors).find("key 1: record 960 has the same key as record 240"),
              std::string::npos)
        << o.text();
    // Both records are kept; the data file is closed properly.
    EXPECT_EQ(live_records().size(), 30u);
    EXPECT_EQ(read_bytes("t.dat")[16], 0);
}

// Whatever the damage to the data file, a rebuild that says it repaired the
// set leaves it sound, and keeps every slot it counts as live unchanged.
TEST(IntegrityRebuild, RandomDamageIsRepairedOrRefused) {
    TempDir dir;
    const unsigned seed = fqtest::test_seed(4711);
    SCOPED_TRACE(fqtest::seed_trace(seed));
    std::mt19937 rng(seed);
    int repaired = 0;
    for (int round = 0; round < 200; ++round) {
        write_data_set(population(80), {3, 30, 60});
        Bytes dat = read_bytes("t.dat");
        for (int i = 0; i < 1 + static_cast<int>(rng() % 6); ++i) {
            const std::size_t at = round % 2 ? rng() % 64 : rng() % dat.size();
            dat[at] = static_cast<std::uint8_t>(rng());
        }
        if (round % 5 == 0)
            dat.resize(rng() % dat.size());
        write_bytes("t.dat", dat);
        const auto before = live_records();
        const Outcome o = rebuild();
        if (o.rc != 0)
            continue;
        ++repaired;
        const std::vector<std::string> problems = check();
        ASSERT_TRUE(problems.empty()) << "round " << round << "\n" << joined(problems);
        const auto after = live_records();
        for (const auto& [pos, bytes] : after)
            if (before.count(pos)) {
                EXPECT_EQ(before.at(pos), bytes) << "round " << round << " pos " << pos;
            }
        // A second rebuild finds nothing more to do.
        const Bytes d1 = read_bytes("t.dat");
        ASSERT_EQ(rebuild().rc, 0);
        EXPECT_EQ(read_bytes("t.dat"), d1);
    }
    EXPECT_GT(repaired, 60);
}

} // namespace
