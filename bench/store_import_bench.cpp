// An import of 9,999 golfers: `fairquill-data import golfers` into an empty
// data set, beside the sqlite3 program importing the same rows into a table
// with the same keys (the ID unique, tour/last/first and last/first/tour),
// each in a fresh folder, each timed as a whole process from start to exit.
//
//   store_import_bench [runs]     (default 5; the best run of each is shown)
//
// Needs the sqlite3 program on the PATH and fairquill-data built beside
// this benchmark (cmake --build DIR --target fairquill-data store_import_bench).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/store_compare_workload.h"

namespace {

constexpr int kRows = 9999;
const char* const kDataTool = FQ_BINARY_DIR "/tools/fairquill-data";

// The rows in the import's CSV form; the same names as the store comparison.
std::string golfers_csv() {
    std::string s =
        "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
        "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n";
    for (int id = 1; id <= kRows; ++id) {
        const bench::GolferNames n = bench::golfer_names(id, 0);
        s += std::to_string(id) + "," + std::to_string(n.tour) + "," + bench::kLastNames[n.last] + "," +
             bench::kFirstNames[n.first] + "," + std::to_string(20 + id % 45) + "," +
             std::to_string(id % 500) + "," + std::to_string(id % 400) + "," + std::to_string(id % 3) + "," +
             std::to_string(id % 4) + "," + std::to_string(id % 5) + "," + std::to_string(id * 13 % 900000) +
             "," + std::to_string(bench::lifetime_money_of(id)) + "\n";
    }
    return s;
}

const char* const kSqliteScript =
    "CREATE TABLE golfer(golfer_id INTEGER PRIMARY KEY, tour INTEGER NOT NULL,"
    " last_name TEXT NOT NULL, first_name TEXT NOT NULL, age INTEGER, prev_events_entered INTEGER,"
    " prev_events_finished INTEGER, prev_first_places INTEGER, prev_second_places INTEGER,"
    " prev_third_places INTEGER, prev_money_won INTEGER, lifetime_money INTEGER);\n"
    "CREATE INDEX golfer_tour_name ON golfer(tour, last_name, first_name);\n"
    "CREATE INDEX golfer_name_tour ON golfer(last_name, first_name, tour);\n"
    ".import --csv --skip 1 golfers.csv golfer\n";

// Runs argv in dir (stdin from `in` when given); seconds, or -1 on failure.
double timed(const std::string& dir, const std::vector<std::string>& argv, const char* in = nullptr) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (in != nullptr && std::freopen(in, "r", stdin) == nullptr) _exit(126);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        std::vector<char*> a;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string csv = golfers_csv();
    double best_store = 1e9, best_sqlite = 1e9;
    for (int r = 0; r < runs; ++r) {
        char tmpl[] = "/tmp/fq-import-bench-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return 1;
        const std::string dir = tmpl;
        for (const char* sub : {"/store", "/sqlite"}) {
            std::filesystem::create_directory(dir + sub);
            std::ofstream(dir + sub + "/golfers.csv") << csv;
        }
        std::ofstream(dir + "/sqlite/script.sql") << kSqliteScript;
        if (timed(dir + "/store", {kDataTool, "init"}) < 0) {
            std::fprintf(stderr, "fairquill-data init failed\n");
            return 1;
        }
        const double st = timed(dir + "/store", {kDataTool, "import", "golfers", "golfers.csv"});
        const double sq = timed(dir + "/sqlite", {"sqlite3", "golf.db"}, (dir + "/sqlite/script.sql").c_str());
        std::filesystem::remove_all(dir);
        if (st < 0 || sq < 0) {
            std::fprintf(stderr, "an import failed (store %.3f, sqlite3 %.3f)\n", st, sq);
            return 1;
        }
        best_store = std::min(best_store, st);
        best_sqlite = std::min(best_sqlite, sq);
    }
    std::printf("import of %d golfers, best of %d runs (whole process, start to exit):\n", kRows, runs);
    std::printf("  fairquill-data import: %8.1f ms  %9.0f rows/s\n", best_store * 1e3, kRows / best_store);
    std::printf("  sqlite3 .import:       %8.1f ms  %9.0f rows/s\n", best_sqlite * 1e3, kRows / best_sqlite);
    std::printf("  store/sqlite3 time:    %8.2f\n", best_store / best_sqlite);
    return 0;
}
