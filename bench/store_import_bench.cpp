// Imports as whole processes, beside the sqlite3 program doing the same rows
// (synchronous=FULL, its default), each in a fresh folder, each timed from
// start to exit:
//   - golfers: `fairquill-data import golfers` of 9,999 golfers into an
//     empty data set, against INSERT into a table with the same keys (the ID
//     unique, tour/last/first and last/first/tour);
//   - results: `fairquill-data import results` of one week's results of
//     3,000 golfers (the demo league's season, with 3,000 golfers on file),
//     against an UPDATE of those golfers' week columns in one transaction.
//
//   store_import_bench [runs]     (default 5; the median run of each is shown,
//                                  and the best)
//
// Needs the sqlite3 program on the PATH and fairquill-data built beside
// this benchmark (cmake --build DIR --target fairquill-data store_import_bench).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Golfers from..to in the import's CSV form; the same names as the store
// comparison.
std::string golfers_csv(int from = 1, int to = kRows) {
    std::string s =
        "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
        "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n";
    for (int id = from; id <= to; ++id) {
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

constexpr int kResultRows = 3000;
constexpr int kResultWeek = 4; // the demo league's week, of tournaments on all three tours

// One week's results of golfers 1 to 3,000: three rounds (every tour's
// tournament of the week has at least three), money and place.
std::string results_csv() {
    std::string s = "golfer_id,week,round1,round2,round3,round4,round5,money,place\n";
    for (int id = 1; id <= kResultRows; ++id)
        s += std::to_string(id) + "," + std::to_string(kResultWeek) + "," + std::to_string(68 + id % 6) + "," +
             std::to_string(69 + id % 5) + "," + std::to_string(70 + id % 4) + ",0,0," + std::to_string(1000 + id) +
             "," + std::to_string(1 + id % 80) + "\n";
    return s;
}

// The golfer table with its week columns for the week of the results (the
// store keeps every week in the record; one week's columns are what the
// import changes), filled with the same 3,000 golfers, untimed.
std::string sqlite_golfers_script() {
    std::string s =
        "CREATE TABLE golfer(golfer_id INTEGER PRIMARY KEY, tour INTEGER NOT NULL,"
        " last_name TEXT NOT NULL, first_name TEXT NOT NULL, r1 INTEGER, r2 INTEGER, r3 INTEGER,"
        " r4 INTEGER, r5 INTEGER, money INTEGER, place INTEGER);\n"
        "CREATE INDEX golfer_tour_name ON golfer(tour, last_name, first_name);\n"
        "CREATE INDEX golfer_name_tour ON golfer(last_name, first_name, tour);\nBEGIN;\n";
    for (int id = 1; id <= kResultRows; ++id) {
        const bench::GolferNames n = bench::golfer_names(id, 0);
        s += "INSERT INTO golfer VALUES(" + std::to_string(id) + "," + std::to_string(n.tour) + ",'" +
             bench::kLastNames[n.last] + "','" + bench::kFirstNames[n.first] + "',0,0,0,0,0,0,0);\n";
    }
    return s + "COMMIT;\n";
}

std::string sqlite_results_script() {
    std::string s = "BEGIN;\n";
    for (int id = 1; id <= kResultRows; ++id)
        s += "UPDATE golfer SET r1=" + std::to_string(68 + id % 6) + ",r2=" + std::to_string(69 + id % 5) +
             ",r3=" + std::to_string(70 + id % 4) + ",r4=0,r5=0,money=" + std::to_string(1000 + id) +
             ",place=" + std::to_string(1 + id % 80) + " WHERE golfer_id=" + std::to_string(id) + ";\n";
    return s + "COMMIT;\n";
}

// The whole-process times of every run, each side.
struct Runs {
    std::vector<double> store, sqlite;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print(const char* what, int rows, const Runs& r) {
    const double st = median(r.store), sq = median(r.sqlite);
    const double st_best = *std::min_element(r.store.begin(), r.store.end());
    const double sq_best = *std::min_element(r.sqlite.begin(), r.sqlite.end());
    std::printf("import of %s, median (best) of %zu runs (whole process, start to exit):\n", what, r.store.size());
    std::printf("  fairquill-data import: %8.1f ms (%5.1f)  %9.0f rows/s\n", st * 1e3, st_best * 1e3, rows / st);
    std::printf("  sqlite3:               %8.1f ms (%5.1f)  %9.0f rows/s\n", sq * 1e3, sq_best * 1e3, rows / sq);
    std::printf("  store/sqlite3 rows/s:  %8.2f       (%5.2f)\n", sq / st, sq_best / st_best);
}

// One run of the results import on each side; false on a failure.
bool results_run(Runs* runs) {
    char tmpl[] = "/tmp/fq-import-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return false;
    const std::string dir = tmpl;
    std::filesystem::create_directory(dir + "/sqlite");
    std::ofstream(dir + "/more.csv") << golfers_csv(361, kResultRows); // beside the demo's 360
    std::ofstream(dir + "/results.csv") << results_csv();
    std::ofstream(dir + "/sqlite/setup.sql") << sqlite_golfers_script();
    std::ofstream(dir + "/sqlite/results.sql") << sqlite_results_script();
    const std::string store = dir + "/store";
    const bool ready =
        timed(dir, {"bash", FQ_SOURCE_DIR "/data/demo/setup.sh", FQ_BINARY_DIR, store}) >= 0 &&
        timed(store, {kDataTool, "import", "golfers", dir + "/more.csv"}) >= 0 &&
        timed(dir + "/sqlite", {"sqlite3", "golf.db"}, (dir + "/sqlite/setup.sql").c_str()) >= 0;
    const double st = ready ? timed(store, {kDataTool, "import", "results", dir + "/results.csv"}) : -1;
    const double sq = ready ? timed(dir + "/sqlite", {"sqlite3", "golf.db"}, (dir + "/sqlite/results.sql").c_str()) : -1;
    std::filesystem::remove_all(dir);
    if (st < 0 || sq < 0) {
        std::fprintf(stderr, "a results import failed (store %.3f, sqlite3 %.3f)\n", st, sq);
        return false;
    }
    runs->store.push_back(st);
    runs->sqlite.push_back(sq);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string csv = golfers_csv();
    Runs golfers;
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
        golfers.store.push_back(st);
        golfers.sqlite.push_back(sq);
    }
    print("9999 golfers", kRows, golfers);
    std::fflush(stdout); // before the forks of the next runs
    Runs results;
    for (int r = 0; r < runs; ++r)
        if (!results_run(&results)) return 1;
    print("3000 golfers' week results", kResultRows, results);
    return 0;
}
