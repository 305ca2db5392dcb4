// A scratch folder that is the current directory while it lives, with the
// benchmark's data set built in it; removed again at the end.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "db/store.h"

class BenchDataSet {
  public:
    // name: the folder's prefix under the temporary directory; build makes
    // the data set in the current directory and says whether it could.
    template <class Build> BenchDataSet(const char* name, Build build) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr)
            old_ = cwd;
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr)
            return;
        dir_ = buf.data();
        if (chdir(dir_.c_str()) != 0)
            return;
        ok_ = build();
    }
    ~BenchDataSet() {
        if (store_is_open())
            store_close();
        if (!old_.empty() && chdir(old_.c_str()) != 0)
            std::perror("chdir");
        std::error_code ec;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
    }
    BenchDataSet(const BenchDataSet&) = delete;
    BenchDataSet& operator=(const BenchDataSet&) = delete;
    bool ok() const { return ok_; }

  private:
    std::string dir_, old_;
    bool ok_ = false;
};

// The main of a bench on such a data set: the benchmarks the command line
// names run with the data set of build made in a scratch folder (whose name
// begins fq_NAME), *current pointing at it while they run, and reporter
// keeping what they measured for the lines the bench prints after them.
// Returns the exit status: 1 when the data set cannot be built.
template <class Build>
int run_on_data_set(int* argc, char** argv, const char* name, Build build, BenchDataSet** current,
                    benchmark::BenchmarkReporter* reporter) {
    benchmark::Initialize(argc, argv);
    BenchDataSet set(("fq_" + std::string(name)).c_str(), build);
    if (!set.ok()) {
        std::fprintf(stderr, "%s: could not build the data set\n", name);
        return 1;
    }
    *current = &set;
    benchmark::RunSpecifiedBenchmarks(reporter);
    *current = nullptr;
    return 0;
}
