// The keyed-file store against SQLite and LMDB on the golfer file's workload:
// adds, finds by ID, an ordered walk by tour/name, rewrites that move the
// name keys, rewrites of one week's money (no key moves), deletes, and
// durable saves (an add, a rewrite and a delete, each synced: the store's
// store_sync, LMDB's default synced commit, SQLite with synchronous=FULL),
// with the same records and keys in each engine, and the same finds and
// walks on an in-memory ordered map (the floor).
//
// Each engine runs in its own child process, so that its peak memory is its
// own; the parent prints the time per record of every phase side by side.
//
//   store_compare_bench [records]     (default 30000, at most 32767)
//
// Figures mean something only from an optimised build, for example:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/bench --target store_compare_bench
//   build/bench/bench/store_compare_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/store_compare_engines.h"
#include "bench/store_compare_workload.h"
#include "league/dataset.h"

namespace {

using bench::EngineResult;
using bench::Plan;

// The store three times: each phase one batch (as each phase is one
// transaction of the others), committed and synced; the same committed
// without a sync ("st nosync", like LMDB here, opened with MDB_NOSYNC); and
// every write a batch of its own. The floor is an in-memory ordered map of
// copies of the records.
enum Engine { kStore, kStoreUnsynced, kStoreSingle, kLmdb, kSqlite, kFloor, kEngines };
constexpr const char* kEngineNames[kEngines] = {"store", "st nosync", "store 1by1", "LMDB", "SQLite",
                                                "floor"};

void set_error(EngineResult* r, const std::string& what) {
    std::snprintf(r->error, sizeof r->error, "%s", what.c_str());
}

// What runs in the child: open the engine in `dir`, run the plan, close it.
void run_engine(Engine which, const Plan& plan, const char* dir, EngineResult* r) {
    const auto t0 = std::chrono::steady_clock::now();
    switch (which) {
    case kStore:
    case kStoreUnsynced:
    case kStoreSingle: {
        // The store works on the data set of the current directory.
        if (chdir(dir) != 0)
            return set_error(r, "chdir: " + std::string(std::strerror(errno)));
        if (league::create_program_data_set() != 0)
            return set_error(r, "create_program_data_set failed");
        bench::StoreEngine e(which != kStoreSingle, which == kStore);
        if (!e.open())
            return set_error(r, e.error);
        r->open_seconds = bench::seconds_since(t0);
        bench::run_workload(e, plan, r);
        break;
    }
    case kLmdb: {
        bench::LmdbEngine e;
        // Records of 1344 bytes take a page of their own; leave room for the
        // indexes and the copy-on-write pages of the transactions besides.
        const std::size_t map = static_cast<std::size_t>(plan.records) * 16384 + (64u << 20);
        if (!e.open(dir, map))
            return set_error(r, e.error);
        r->open_seconds = bench::seconds_since(t0);
        bench::run_workload(e, plan, r);
        break;
    }
    case kSqlite: {
        bench::SqliteEngine e;
        if (!e.open(dir))
            return set_error(r, e.error);
        r->open_seconds = bench::seconds_since(t0);
        bench::run_workload(e, plan, r);
        break;
    }
    case kFloor: {
        bench::FloorEngine e;
        r->open_seconds = bench::seconds_since(t0);
        bench::run_workload(e, plan, r);
        break;
    }
    default:
        break;
    }
}

struct ChildRun {
    EngineResult result;
    long max_rss_kb = 0;
    std::uintmax_t disk_bytes = 0;
    bool exited = false;
};

std::uintmax_t folder_bytes(const std::filesystem::path& dir) {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(dir, ec))
        if (f.is_regular_file(ec))
            total += f.file_size(ec);
    return total;
}

// Runs `which` (or nothing, for the baseline when which == kEngines) in a
// forked child with a fresh folder under /tmp, which is removed afterwards.
ChildRun run_child(Engine which, const Plan& plan) {
    ChildRun run;
    char dir[] = "/tmp/fq-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        set_error(&run.result, "mkdtemp: " + std::string(std::strerror(errno)));
        return run;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        set_error(&run.result, "pipe: " + std::string(std::strerror(errno)));
        std::filesystem::remove_all(dir);
        return run;
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        EngineResult r;
        if (which == kEngines)
            r.ok = true;
        else
            run_engine(which, plan, dir, &r);
        const auto* p = reinterpret_cast<const char*>(&r);
        std::size_t left = sizeof r;
        while (left > 0) {
            const ssize_t n = write(fds[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        set_error(&run.result, "fork: " + std::string(std::strerror(errno)));
        std::filesystem::remove_all(dir);
        return run;
    }
    EngineResult r;
    auto* p = reinterpret_cast<char*>(&r);
    std::size_t got = 0;
    while (got < sizeof r) {
        const ssize_t n = read(fds[0], p + got, sizeof r - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    struct rusage ru {};
    while (wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
    }
    run.max_rss_kb = ru.ru_maxrss;
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (got == sizeof r) {
        run.result = r;
    } else {
        run.result = EngineResult{};
        set_error(&run.result, WIFSIGNALED(status)
                                   ? "child killed by signal " + std::to_string(WTERMSIG(status))
                                   : std::string("child gave no result"));
    }
    run.disk_bytes = folder_bytes(dir);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return run;
}

double per_op_ns(const EngineResult& r, int phase, const Plan& plan) {
    const int expected[bench::kPhases] = {plan.records, plan.finds, plan.records, plan.records, plan.records,
                                          static_cast<int>(plan.delete_order.size()), 3 * plan.durable};
    return r.seconds[phase] * 1e9 / expected[phase];
}

// Every engine must have done the same work and read the same bytes.
bool check_results(const ChildRun (&runs)[kEngines], const Plan& plan) {
    const std::uint64_t expected[bench::kPhases] = {
        static_cast<std::uint64_t>(plan.records), static_cast<std::uint64_t>(plan.finds),
        static_cast<std::uint64_t>(plan.records), static_cast<std::uint64_t>(plan.records),
        static_cast<std::uint64_t>(plan.records), plan.delete_order.size(),
        static_cast<std::uint64_t>(3 * plan.durable)};
    const std::uint64_t left = static_cast<std::uint64_t>(plan.records) - plan.delete_order.size();
    // The first engine that ran through is the reference for the checksums.
    int ref = -1;
    for (int e = 0; e < kEngines && ref < 0; ++e)
        if (runs[e].result.ok)
            ref = e;
    bool good = true;
    for (int e = 0; e < kEngines; ++e) {
        const EngineResult& r = runs[e].result;
        if (!r.ok) {
            std::printf("FAILED %s: %s\n", kEngineNames[e], r.error[0] ? r.error : "unknown error");
            good = false;
            continue;
        }
        for (int p = 0; p < bench::kPhases; ++p) {
            if (r.ops[p] != expected[p]) {
                std::printf("FAILED %s: %s did %" PRIu64 " of %" PRIu64 " operations\n",
                            kEngineNames[e], bench::kPhaseNames[p], r.ops[p], expected[p]);
                good = false;
            }
            if (e != ref && r.sums[p] != runs[ref].result.sums[p]) {
                std::printf("FAILED %s: %s read other records than %s\n", kEngineNames[e],
                            bench::kPhaseNames[p], kEngineNames[ref]);
                good = false;
            }
        }
        if (r.final_count != left) {
            std::printf("FAILED %s: %" PRIu64 " records left by key 8, expected %" PRIu64 "\n",
                        kEngineNames[e], r.final_count, left);
            good = false;
        }
        if (e != ref && r.final_sum != runs[ref].result.final_sum) {
            std::printf("FAILED %s: the records left differ from %s's\n", kEngineNames[e],
                        kEngineNames[ref]);
            good = false;
        }
    }
    return good;
}

void print_ratio(double a, double b) {
    if (b > 0)
        std::printf(" %11.2f", a / b);
    else
        std::printf(" %11s", "-");
}

const char* build_kind() {
#if defined(NDEBUG) && defined(__OPTIMIZE__)
    return "optimised, NDEBUG";
#elif defined(__OPTIMIZE__)
    return "optimised, assertions on";
#else
    return "NOT optimised (debug build: figures mean little)";
#endif
}

} // namespace

int main(int argc, char** argv) {
    int records = bench::kDefaultRecords;
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [records]\n", argv[0]);
        return 2;
    }
    if (argc == 2) {
        char* end = nullptr;
        const long n = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || n < 2 || n > bench::kMaxRecords) {
            std::fprintf(stderr, "%s: the record count must be 2 to %d\n", argv[0],
                         bench::kMaxRecords);
            return 2;
        }
        records = static_cast<int>(n);
    }
    const Plan plan = bench::make_plan(records);

    std::printf("golfer records of %d bytes: %d adds, %d finds by key 6, a walk by key 7,"
                " %d rewrites, %zu deletes\n",
                bench::kRecordSize, plan.records, plan.finds, plan.records,
                plan.delete_order.size());
    std::printf("build: %s; %ld cores online; SQLite %s; %s\n", build_kind(),
                sysconf(_SC_NPROCESSORS_ONLN), sqlite3_libversion(),
                mdb_version(nullptr, nullptr, nullptr));

    const ChildRun baseline = run_child(kEngines, plan);
    ChildRun runs[kEngines];
    for (int e = 0; e < kEngines; ++e)
        runs[e] = run_child(static_cast<Engine>(e), plan);

    std::printf("\n%-16s", "ns per record");
    for (int e = 0; e < kEngines; ++e)
        std::printf(" %11s", kEngineNames[e]);
    std::printf(" %11s %11s %11s %11s %11s\n", "store/LMDB", "nosync/LMDB", "1by1/LMDB", "st/SQLite",
                "store/floor");
    for (int p = 0; p < bench::kPhases; ++p) {
        double ns[kEngines];
        for (int e = 0; e < kEngines; ++e)
            ns[e] = per_op_ns(runs[e].result, p, plan);
        std::printf("%-16s", bench::kPhaseNames[p]);
        for (int e = 0; e < kEngines; ++e)
            std::printf(" %11.0f", ns[e]);
        // The durable saves are written one by one in both store columns.
        print_ratio(ns[kStore], ns[kLmdb]);
        print_ratio(ns[kStoreUnsynced], ns[kLmdb]);
        print_ratio(ns[kStoreSingle], ns[kLmdb]);
        print_ratio(ns[kStore], ns[kSqlite]);
        print_ratio(ns[kStore], p == bench::kDurable ? 0 : ns[kFloor]);
        std::printf("\n");
    }
    auto row = [&](const char* label, auto value, const char* fmt) {
        std::printf("%-16s", label);
        for (int e = 0; e < kEngines; ++e)
            std::printf(fmt, value(runs[e]));
        std::printf("\n");
    };
    row("open (ms)", [](const ChildRun& c) { return c.result.open_seconds * 1e3; }, " %11.2f");
    row("close (ms)", [](const ChildRun& c) { return c.result.close_seconds * 1e3; }, " %11.2f");
    row("peak RSS (KiB)", [](const ChildRun& c) { return c.max_rss_kb; }, " %11ld");
    std::printf("  (an idle child: %ld KiB)\n", baseline.max_rss_kb);
    row("files (MiB)", [](const ChildRun& c) { return c.disk_bytes / 1048576.0; }, " %11.1f");

    const bool good = check_results(runs, plan);
    std::printf("%s\n", good ? "checked: every engine did every operation and read the same records"
                             : "CHECK FAILED");
    return good ? 0 : 1;
}
