// The workload that the store comparison runs on every engine: the golfer
// records, the order of the finds, rewrites and deletes, and the figures each
// engine hands back so that the runs can be checked against each other.
//
// Everything here is deterministic: every engine builds the same records and
// visits the same IDs in the same order, so equal checksums mean equal work.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/layout.h"

namespace bench {

inline constexpr int kRecordSize = 1344;
inline constexpr int kDefaultRecords = 30000;
inline constexpr int kMaxRecords = 32767; // golfer_id is an int16
inline constexpr int kDurableCycles = 200; // durable saves: add, rewrite, delete

// Byte offsets of the GolferRecord fields the workload fills or reads.
inline constexpr int kOffId = 0;
inline constexpr int kOffTour = 2;
inline constexpr int kOffLast = 4;
inline constexpr int kOffFirst = 20;
inline constexpr int kOffRoundScores = 36;
inline constexpr int kOffMoney = 660;
inline constexpr int kOffAge = 1284;
inline constexpr int kOffLifetime = 1300;
inline constexpr int kNameField = 16;

// Key 7 and key 8 values as every engine compares them: integers most
// significant byte first, text fields whole (NUL and the zeros behind it).
inline constexpr int kNameKeyLength = 34;

struct SplitMix64 {
    std::uint64_t state;
    explicit SplitMix64(std::uint64_t seed) : state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A value in [0, n).
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
};

inline constexpr const char* kLastNames[] = {
    "Abernathy",  "Barlow",    "Castillo",   "Dunmore",   "Ellery",    "Fairbank",  "Garrow",
    "Hallam",     "Ingersol",  "Jessop",     "Kettering", "Lomax",     "Marchetti", "Norcross",
    "Oakley",     "Pellham",   "Quarles",    "Redfern",   "Stannard",  "Thorley",   "Underhill",
    "Vickers",    "Wetherby",  "Yardley",    "Ashgrove",  "Brennock",  "Coldwell",  "Dravis",
    "Eastwick",   "Fenwright", "Gillmore",   "Hartigan",  "Iverson",   "Jardine",   "Kinloch",
    "Larkspur",   "Merriman",  "Nettleton",  "Ormsby",    "Penhallow", "Ridgeway",  "Sorensen",
    "Tremaine",   "Upshaw",    "Vanterpool", "Whitcombe", "Yelland",   "Zeller",    "Ambrose",
    "Birchall",   "Corrigan",  "Delacroix",  "Eversley",  "Fitzalan",  "Greaves",   "Holloway",
    "Ivanova",    "Jennings",  "Kowalczyk",  "Lindqvist", "Montague",  "Nakamura",  "Okafor",
    "Prendergast"};
inline constexpr const char* kFirstNames[] = {
    "Alan",  "Beth",  "Carl",  "Dora",   "Evan",   "Fiona",   "Glen",   "Hilda", "Ivor",   "Jill",
    "Kurt",  "Lena",  "Miles", "Nora",   "Owen",   "Paula",   "Quinn",  "Rosa",  "Seth",   "Tara",
    "Uri",   "Vera",  "Wade",  "Yvonne", "Abel",   "Bridget", "Colin",  "Delia", "Emmett", "Freya",
    "Gavin", "Hazel", "Isaac", "Juno",   "Kieran", "Lorna",   "Marcus", "Nadia", "Oscar",  "Petra",
    "Rufus", "Sally", "Toby",  "Una",    "Victor", "Wilma",   "Xavier", "Zelda"};
inline constexpr std::uint32_t kLastCount = sizeof(kLastNames) / sizeof(kLastNames[0]);
inline constexpr std::uint32_t kFirstCount = sizeof(kFirstNames) / sizeof(kFirstNames[0]);

inline std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    SplitMix64 g(a * 0x100000001B3ull ^ b);
    return g.next();
}

// The golfer's tour and name indexes: generation 0 when added, 1 after the
// rewrite, which always gives another last name (so key 7 and key 8 move).
struct GolferNames {
    std::int16_t tour;
    std::uint32_t last;
    std::uint32_t first;
};
inline GolferNames golfer_names(int id, int generation) {
    const std::uint64_t h = mix(static_cast<std::uint64_t>(id), 0);
    GolferNames n{static_cast<std::int16_t>(1 + h % 3),
                  static_cast<std::uint32_t>((h >> 8) % kLastCount),
                  static_cast<std::uint32_t>((h >> 24) % kFirstCount)};
    if (generation > 0) {
        const std::uint64_t r = mix(static_cast<std::uint64_t>(id), 1);
        n.tour = static_cast<std::int16_t>(1 + r % 3);
        n.last =
            (n.last + 1 + static_cast<std::uint32_t>((r >> 8) % (kLastCount - 1))) % kLastCount;
    }
    return n;
}

inline void put_name(std::uint8_t* field, const char* s) {
    std::memset(field, 0, kNameField);
    std::size_t n = std::strlen(s);
    if (n > kNameField - 1)
        n = kNameField - 1;
    std::memcpy(field, s, n);
}

inline std::int32_t lifetime_money_of(int id) {
    return 100000 + 37 * id;
}

// The byte image of golfer `id` as added: names, tour, age, a season of
// round scores and money for the first weeks, everything else zero.
inline void make_golfer(int id, std::uint8_t* rec) {
    using db::layout::put_i16;
    using db::layout::put_i32;
    std::memset(rec, 0, kRecordSize);
    const GolferNames n = golfer_names(id, 0);
    put_i16(rec + kOffId, static_cast<std::int16_t>(id));
    put_i16(rec + kOffTour, n.tour);
    put_name(rec + kOffLast, kLastNames[n.last]);
    put_name(rec + kOffFirst, kFirstNames[n.first]);
    for (int w = 0; w < 12; ++w) {
        for (int r = 0; r < 4; ++r)
            put_i16(rec + kOffRoundScores + 104 * r + 2 * w,
                    static_cast<std::int16_t>(66 + (id + 3 * w + 7 * r) % 11));
        put_i32(rec + kOffMoney + 4 * w, (id * 131 + w * 977) % 500000);
    }
    put_i16(rec + kOffAge, static_cast<std::int16_t>(20 + id % 45));
    put_i32(rec + kOffLifetime, lifetime_money_of(id));
}

// The change a rewrite makes to a record read back: the generation-1 tour
// and last name, and one dollar more lifetime money.
inline void change_golfer(std::uint8_t* rec) {
    using db::layout::get_i16;
    using db::layout::get_i32;
    using db::layout::put_i16;
    using db::layout::put_i32;
    const int id = get_i16(rec + kOffId);
    const GolferNames n = golfer_names(id, 1);
    put_i16(rec + kOffTour, n.tour);
    put_name(rec + kOffLast, kLastNames[n.last]);
    put_i32(rec + kOffLifetime, get_i32(rec + kOffLifetime) + 1);
}

inline void key_tour_name(const std::uint8_t* rec, std::uint8_t* key) {
    key[0] = rec[kOffTour + 1];
    key[1] = rec[kOffTour];
    std::memcpy(key + 2, rec + kOffLast, 2 * kNameField);
}
inline void key_name_tour(const std::uint8_t* rec, std::uint8_t* key) {
    std::memcpy(key, rec + kOffLast, 2 * kNameField);
    key[32] = rec[kOffTour + 1];
    key[33] = rec[kOffTour];
}

// What a record read contributes to a checksum: fields from its start,
// middle and end, so the whole record has to arrive.
inline std::uint64_t record_sum(const std::uint8_t* rec) {
    using db::layout::get_i16;
    using db::layout::get_i32;
    return static_cast<std::uint64_t>(get_i16(rec + kOffId)) * 1000003u +
           static_cast<std::uint64_t>(
               static_cast<std::uint32_t>(get_i32(rec + kOffMoney + 4 * 11))) *
               31u +
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(get_i32(rec + kOffLifetime))) +
           rec[kOffLast] + rec[kOffTour];
}
// An order-sensitive fold for walks: the same records in another order give
// another value.
inline std::uint64_t fold_ordered(std::uint64_t h, const std::uint8_t* rec) {
    return (h ^ record_sum(rec)) * 0x100000001B3ull;
}

// The IDs each phase visits.
struct Plan {
    int records = kDefaultRecords;
    int finds = 10 * kDefaultRecords;
    std::vector<std::int16_t> rewrite_order; // every ID once
    std::vector<std::int16_t> delete_order;  // half of the IDs
    std::uint64_t find_seed = 0x5EED0F1D5ull;
    int durable = kDurableCycles; // cycles of the durable saves
};

inline std::vector<std::int16_t> shuffled_ids(int n, std::uint64_t seed) {
    std::vector<std::int16_t> ids(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        ids[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);
    SplitMix64 g(seed);
    for (int i = n - 1; i > 0; --i) {
        const std::uint32_t j = g.below(static_cast<std::uint32_t>(i + 1));
        std::swap(ids[static_cast<std::size_t>(i)], ids[j]);
    }
    return ids;
}

inline Plan make_plan(int records) {
    Plan p;
    p.records = records;
    p.finds = 10 * records;
    p.rewrite_order = shuffled_ids(records, 0xA11CE);
    p.delete_order = shuffled_ids(records, 0xDE1E7E);
    p.delete_order.resize(static_cast<std::size_t>(records / 2));
    p.durable = std::min(kDurableCycles, kMaxRecords - records);
    return p;
}

// The phases in the order they run. The score save rewrites one week's
// money of every golfer (no key changes); the durable saves are an add, a
// rewrite and a delete of a new golfer, each synced on its own, kDurable
// times over.
enum Phase { kAdd, kFind, kWalk, kRewrite, kScore, kDelete, kDurable, kPhases };
inline constexpr const char* kPhaseNames[kPhases] = {"add", "find by key 6", "walk by key 7",
                                                     "rewrite (key 7)", "rewrite (money)", "delete",
                                                     "durable save"};

// The score save: week 12's money goes up by a dollar.
inline void change_money(std::uint8_t* rec) {
    db::layout::put_i32(rec + kOffMoney + 4 * 11, db::layout::get_i32(rec + kOffMoney + 4 * 11) + 1);
}

// What a run hands back to the parent, through a pipe, as plain bytes.
struct EngineResult {
    bool ok = false;
    char error[240] = {};
    double seconds[kPhases] = {};
    std::uint64_t ops[kPhases] = {};  // operations that succeeded
    std::uint64_t sums[kPhases] = {}; // checksums of what the phase read
    std::uint64_t final_count = 0;    // records left, walked by key 8 (untimed)
    std::uint64_t final_sum = 0;
    double open_seconds = 0; // open or create, before the adds
    double close_seconds = 0;
    long rss_anon_kb = 0; // resident just before the close
    long rss_file_kb = 0; // (file pages: mapped files)
};

} // namespace bench
