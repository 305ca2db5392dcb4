// fairquill-data run as the user runs it, for the tool tests: a folder of
// its own for each data set, the tool's output caught, the folder's files
// compared before and after.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/scratch_dir.h"

namespace tooltest {

namespace fs = std::filesystem;

inline const std::string kTool = FQ_BINARY_DIR "/tools/fairquill-data";
inline const std::string kDemo = FQ_SOURCE_DIR "/data/demo";

inline std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
inline void write_text(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}

// A folder of its own for each run of the tool; the tests stay where they are.
struct TempDir : fqtest::ScratchDir {
    TempDir() : fqtest::ScratchDir("fq-data", false) {}
};

struct ToolRun {
    int rc = -1;
    std::string out, err;
};

// Runs a command line in dir, with stdout and stderr caught.
inline ToolRun run_in(const fs::path& dir, const std::string& command) {
    const fs::path out = dir / ".run-out", err = dir / ".run-err";
    const std::string cmd =
        "cd '" + dir.string() + "' && " + command + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(cmd.c_str());
    ToolRun r;
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_text(out);
    r.err = read_text(err);
    fs::remove(out);
    fs::remove(err);
    // Under the sanitizer build a refusal must be a clean one too.
    for (const char* fault : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(fault), std::string::npos) << command << "\n" << r.err;
    return r;
}
inline ToolRun tool(const fs::path& dir, const std::string& args) { return run_in(dir, "'" + kTool + "' " + args); }

// Every file of a folder with its size and a hash of its bytes.
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string bytes = read_text(e.path());
        std::uint64_t h = 1469598103934665603ull;
        for (const unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
        files[e.path().filename().string()] = std::to_string(bytes.size()) + ":" + std::to_string(h);
    }
    return files;
}
inline std::size_t file_size(const std::map<std::string, std::string>& snap, const std::string& name) {
    const std::string& v = snap.at(name);
    return std::stoul(v.substr(0, v.find(':')));
}

// options go before the kind (--dry-run).
inline ToolRun import(const fs::path& dir, const std::string& kind, const std::string& csv,
                      const std::string& options = "") {
    write_text(dir / ("in-" + kind + ".csv"), csv);
    ToolRun r = tool(dir, "import " + (options.empty() ? "" : options + " ") + kind + " in-" + kind + ".csv");
    fs::remove(dir / ("in-" + kind + ".csv"));
    return r;
}

inline void expect_sound(const fs::path& dir) {
    const ToolRun c = tool(dir, "check");
    EXPECT_EQ(c.rc, 0) << c.out << c.err;
}

} // namespace tooltest
