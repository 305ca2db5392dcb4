// The small data set of the integrity tests and the store's fuzz targets:
// one data file of 40-byte records with three indexes in two index files (a
// unique integer key with a duplicates member on an upper-cased name, and a
// unique key of key type 1 with the null-key rule), in 128-byte nodes so
// that a few hundred records make trees of several levels.
//
// Record: 0 int16 id, 2 int16 group, 4 char[16] name, 20 char[8] code,
// 28..39 payload.
//
// No test framework here: the fuzz targets use it too.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace small_set {

inline constexpr const char* kPar =
    "5 3 1 1\n"
    "0 t.dat 40 400 0 3\n"
    "1 t1.idx 2 0 0 1 256 0 0 0 1\n"
    "  0 2 1\n"
    "  2 22 0 1 0 0 2\n"
    "    4 16 2\n"
    "    2 2 1\n"
    "3 t2.idx 8 1 0 0 256 0 1 32 1\n"
    "  20 8 0\n";

inline constexpr int kRecordLength = 40;
inline constexpr int kFirstSlot = 160; // smallest multiple of 40 >= 128
inline constexpr int kNodeSize = 128;

// The files kPar declares, and the data file's journal.
inline constexpr const char* kDataFile = "t.dat";
inline constexpr const char* kIndexFiles[2] = {"t1.idx", "t2.idx"};
inline constexpr const char* kJournal = "t.dat.jnl";

// Writes the file afresh with these bytes; false when that fails.
inline bool write_file(const std::string& name, const void* bytes, std::size_t n) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool written = n == 0 || std::fwrite(bytes, 1, n, f) == n;
    return std::fclose(f) == 0 && written;
}

} // namespace small_set
