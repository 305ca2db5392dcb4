// The integrity tests on the small data set (tests/db/small_data_set.h):
// its records, a population of them, the files written from slots, and
// readers of the index nodes.
#pragma once

#include "db/check.h"
#include "db/layout.h"
#include "db/params.h"
#include "db/rebuild.h"
#include "tests/db/small_data_set.h"
#include "tests/test_seed.h"
#include "tests/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace integrity_test {

namespace L = db::layout;
using Bytes = std::vector<std::uint8_t>;

using small_set::kFirstSlot;
using small_set::kNodeSize;
using small_set::kPar;
using small_set::kRecordLength;

// A scratch directory that is the current directory while it lives.
using TempDir = fqtest::ScratchDir;

inline Bytes read_bytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& name, const Bytes& b) {
    EXPECT_TRUE(small_set::write_file(name, b.data(), b.size())) << name;
}

inline void write_text(const std::string& name, const std::string& text) {
    EXPECT_TRUE(small_set::write_file(name, text.data(), text.size())) << name;
}

inline Bytes record(int id, int group, const std::string& name, const std::string& code,
                    std::uint8_t fill = 0) {
    Bytes r(kRecordLength, 0);
    L::put_i16(r.data(), static_cast<std::int16_t>(id));
    L::put_i16(r.data() + 2, static_cast<std::int16_t>(group));
    std::memcpy(r.data() + 4, name.data(), std::min<std::size_t>(name.size(), 15));
    std::memset(r.data() + 20, ' ', 8);
    std::memcpy(r.data() + 20, code.data(), std::min<std::size_t>(code.size(), 8));
    std::memset(r.data() + 28, fill, 12);
    return r;
}

// The n-th record of the usual test population: ids 1.., names repeating so
// the duplicates key has runs of equal names, every seventh code blank (a
// null key of key 3).
inline Bytes population_record(int i) {
    static const char* const names[] = {"smith", "Jones", "brown", "SMITH", "lee", "o'neil"};
    const std::string code = i % 7 == 0 ? "" : "C" + std::to_string(1000 + i);
    return record(i + 1, 1 + i % 3, names[i % 6], code, static_cast<std::uint8_t>(i));
}

inline db::ParamSpec params() {
    db::ParamSpec p;
    int fil = 0;
    EXPECT_EQ(db::parse_params(kPar, &p, &fil), 0);
    return p;
}

// Writes golf.par, t.dat holding the given slots (a slot listed in chain is
// a deleted record, linked in that order from the header) and both index
// files built from the live records.
inline void write_data_set(const std::vector<Bytes>& slots, const std::vector<int>& chain = {}) {
    write_text("golf.par", kPar);
    const db::ParamSpec par = params();
    Bytes dat(kFirstSlot, 0);
    for (const Bytes& s : slots)
        dat.insert(dat.end(), s.begin(), s.end());
    std::vector<bool> deleted(slots.size(), false);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::size_t at = kFirstSlot + static_cast<std::size_t>(chain[i]) * kRecordLength;
        dat[at] = 0xFF;
        L::put_i32(dat.data() + at + 1,
                   i + 1 < chain.size() ? kFirstSlot + chain[i + 1] * kRecordLength : 0);
        deleted[static_cast<std::size_t>(chain[i])] = true;
    }
    const auto live = static_cast<std::int32_t>(slots.size() - chain.size());
    db::integrity::put_data_header(dat.data(), kRecordLength, 400, 0, 0, live,
                                   chain.empty() ? 0 : kFirstSlot + chain[0] * kRecordLength,
                                   static_cast<std::int32_t>(dat.size() - 1),
                                   static_cast<std::int32_t>(dat.size() - 1));
    write_bytes("t.dat", dat);
    for (const db::IndexFileSpec& x : par.data_files[0].index_files) {
        std::vector<std::vector<db::integrity::IndexEntry>> entries(x.indexes.size());
        for (std::size_t m = 0; m < x.indexes.size(); ++m) {
            const db::IndexSpec& spec = x.indexes[m];
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (deleted[i])
                    continue;
                db::integrity::IndexEntry e;
                e.position = kFirstSlot + static_cast<std::int32_t>(i) * kRecordLength;
                bool is_null = false;
                EXPECT_TRUE(db::integrity::build_key(spec, slots[i].data(), kRecordLength,
                                                     e.position, &e.key, &is_null));
                if (!is_null)
                    entries[m].push_back(e);
            }
            std::sort(entries[m].begin(), entries[m].end(), [&](const auto& a, const auto& b) {
                return db::integrity::compare_keys(spec.key_type, a.key.data(), b.key.data(),
                                                   spec.key_length) < 0;
            });
        }
        Bytes image;
        EXPECT_TRUE(db::integrity::build_index_image(x, kNodeSize, 256, 0, entries, 0, &image));
        write_bytes(x.file_name, image);
    }
}

inline std::vector<Bytes> population(int n) {
    std::vector<Bytes> v;
    for (int i = 0; i < n; ++i)
        v.push_back(population_record(i));
    return v;
}

inline std::vector<std::string> check() {
    std::vector<std::string> problems;
    EXPECT_EQ(db::check_data_set("golf.par", &problems), 0);
    return problems;
}

inline std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v)
        s += x + "\n";
    return s;
}

// Node helpers over an index file image.
inline std::int32_t root_of(const Bytes& idx, int member) {
    return L::get_i32(idx.data() + L::kHeaderSize * member + L::kHdrRoot);
}
inline bool is_leaf(const Bytes& idx, std::int32_t node) { return idx[static_cast<std::size_t>(node) + L::kNodeLeaf] == 1; }
inline int entries_of(const Bytes& idx, std::int32_t node) {
    return L::get_i16(idx.data() + node + L::kNodeCount);
}
// The child position of entry i of a non-leaf node of an index of key length kl.
inline std::int32_t child_of(const Bytes& idx, std::int32_t node, int i, int kl) {
    return L::get_i32(idx.data() + node + L::kNodeHeaderSize + i * (kl + 4));
}
inline std::int32_t leftmost_leaf(const Bytes& idx, int member, int kl) {
    std::int32_t n = root_of(idx, member);
    while (!is_leaf(idx, n))
        n = child_of(idx, n, 0, kl);
    return n;
}
inline int depth_of(const Bytes& idx, int member, int kl) {
    int d = 1;
    for (std::int32_t n = root_of(idx, member); !is_leaf(idx, n); n = child_of(idx, n, 0, kl))
        ++d;
    return d;
}

} // namespace integrity_test
