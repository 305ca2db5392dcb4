// Helpers shared by the store tests: a temporary directory to work in, and
// small file readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <map>

#include "db/create.h"
#include "db/params.h"
#include "tests/failing_io.h"
#include "tests/scratch_dir.h"

namespace storetest {

// A fresh directory that is the current one while it lives.
using TempDir = fqtest::ScratchDir;

inline void write_text(const std::string& name, const std::string& text) {
    std::ofstream f(name, std::ios::binary);
    f << text;
}

// Writes golf.par with the text given into the current directory and creates
// the empty files it declares. Returns 0, or the failing step's code.
inline int make_data_set(const char* par, db::ParamSpec* out = nullptr) {
    write_text("golf.par", par);
    db::ParamSpec spec;
    int fil = 0;
    if (int rc = db::parse_params(par, &spec, &fil)) return rc;
    if (int rc = db::create_data_set(spec, nullptr, &fil)) return rc;
    if (out) *out = spec;
    return 0;
}

inline std::vector<std::uint8_t> read_bytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline int i16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8)));
}
inline std::int32_t i32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b.at(at)) | (static_cast<std::uint32_t>(b.at(at + 1)) << 8) |
                                     (static_cast<std::uint32_t>(b.at(at + 2)) << 16) |
                                     (static_cast<std::uint32_t>(b.at(at + 3)) << 24));
}

// The real I/O, knowing the name of each file it has open, for a test I/O
// that watches writes to one file.
class NamingIO : public fqtest::PassThroughIO {
public:
    int open(const char* p, bool w, bool c) override {
        const int h = real().open(p, w, c);
        if (h >= 0) names_[h] = p;
        return h;
    }
    const std::string& name_of(int h) { return names_[h]; }

private:
    std::map<int, std::string> names_;
};

} // namespace storetest
