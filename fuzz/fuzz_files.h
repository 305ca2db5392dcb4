// What the fuzz targets share: the small data set of the integrity tests
// (tests/db/small_data_set.h) and how one fuzz input is cut into its files.
//
// Input: three little-endian u16 lengths, then that many bytes of t.dat,
// t1.idx and t2.idx, then the rest as the undo journal t.dat.jnl (none when
// empty). Lengths past the input's end take what is left.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/db/small_data_set.h"

namespace fuzz {

using small_set::kPar;
using small_set::kRecordLength;
inline constexpr const char* kFileNames[4] = {small_set::kDataFile, small_set::kIndexFiles[0],
                                              small_set::kIndexFiles[1], small_set::kJournal};

struct Files {
    std::string part[4];
};

inline Files split_input(const std::uint8_t* data, std::size_t size) {
    Files f;
    if (size < 6)
        return f;
    std::size_t at = 6;
    for (int i = 0; i < 3; ++i) {
        const std::size_t len = data[2 * i] | (static_cast<std::size_t>(data[2 * i + 1]) << 8);
        const std::size_t take = len < size - at ? len : size - at;
        f.part[i].assign(reinterpret_cast<const char*>(data + at), take);
        at += take;
    }
    f.part[3].assign(reinterpret_cast<const char*>(data + at), size - at);
    return f;
}

inline std::string join_input(const Files& f) {
    std::string s;
    for (int i = 0; i < 3; ++i) {
        s += static_cast<char>(f.part[i].size() & 0xFF);
        s += static_cast<char>((f.part[i].size() >> 8) & 0xFF);
    }
    for (const std::string& p : f.part)
        s += p;
    return s;
}

inline void write_file(const char* name, const std::string& bytes) {
    if (!small_set::write_file(name, bytes.data(), bytes.size()))
        std::abort();
}

inline void write_files(const Files& f) {
    // The copies of damaged files an earlier rebuild kept: one input must not
    // see another's, nor may they pile up over a long run.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(".", ec))
        if (e.path().filename().string().find(".damaged") != std::string::npos)
            std::filesystem::remove(e.path(), ec);
    write_file("golf.par", kPar);
    for (int i = 0; i < 3; ++i)
        write_file(kFileNames[i], f.part[i]);
    if (f.part[3].empty())
        std::remove(kFileNames[3]);
    else
        write_file(kFileNames[3], f.part[3]);
}

// The files of a run live in a scratch directory of their own, made once per
// process. It is the current directory while one input runs (the store and
// the check work on the current directory); between inputs the fuzzer's own
// current directory is back, so its relative paths keep working.
class ScratchDir {
public:
    ScratchDir() {
        // In memory where there is such a file system: the store syncs.
        char shm[] = "/dev/shm/fq-fuzz-XXXXXX";
        char tmp[] = "/tmp/fq-fuzz-XXXXXX";
        const char* made = mkdtemp(shm);
        if (!made)
            made = mkdtemp(tmp);
        if (!made || !getcwd(home_, sizeof home_))
            std::abort();
        path_ = made;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    void enter() const {
        if (chdir(path_.c_str()) != 0)
            std::abort();
    }
    void leave() const {
        if (chdir(home_) != 0)
            std::abort();
    }

private:
    std::string path_;
    char home_[4096] = {};
};

inline const ScratchDir& scratch_dir() {
    static const ScratchDir dir;
    return dir;
}

// Runs one input in the scratch directory.
struct InScratchDir {
    InScratchDir() { scratch_dir().enter(); }
    ~InScratchDir() { scratch_dir().leave(); }
};

} // namespace fuzz
