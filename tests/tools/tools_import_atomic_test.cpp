// An import is all or nothing on the way too: killed at any moment, or with
// the disk full at any write, it leaves the data set exactly as it was
// before (once qvlmend has run where the store asks for it), or, when it got
// to its end, exactly as the import makes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "db/io.h"
#include "db/store.h"
#include "league/store_words.h"
#include "tests/tools/tool_run.h"
#include "tools/data_transfer.h"
#include "tests/failing_io.h"
#include "tests/test_seed.h"

using namespace tooltest;

namespace {

const std::string kQvlmend = FQ_BINARY_DIR "/tools/qvlmend";
const std::string kGolferHead =
    "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n";

std::string golfers_csv(int from, int to) {
    std::string s = kGolferHead;
    for (int i = from; i <= to; ++i)
        s += std::to_string(i) + "," + std::to_string(1 + i % 3) + ",Name" + std::to_string(i % 97) +
             ",First" + std::to_string(i) + ",30,1,1,0,0,0,0," + std::to_string(i) + "\n";
    return s;
}
// A week's results by name for golfers from..to, no week column.
std::string results_csv(int from, int to) {
    std::string s = "tour,last_name,first_name,round1,round2,round3,round4,round5,money,place\n";
    for (int i = from; i <= to; ++i)
        s += std::to_string(1 + i % 3) + ",Name" + std::to_string(i % 97) + ",First" + std::to_string(i) +
             "," + std::to_string(60 + i % 20) + ",70,71,72,0," + std::to_string(i * 10) + ",0\n";
    return s;
}

// What the data set holds of the golfers, as the secretary sees it.
std::string contents(const fs::path& dir) {
    std::string all;
    for (const char* kind : {"golfers", "results"}) {
        const ToolRun e = tool(dir, std::string("export ") + kind);
        EXPECT_EQ(e.rc, 0) << kind << ": " << e.err;
        all += e.out;
    }
    return all;
}

void copy_files(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(to)) fs::remove_all(e.path());
    for (const auto& e : fs::directory_iterator(from))
        fs::copy_file(e.path(), to / e.path().filename());
}

// After a kill or a failure: the store opens the set, or qvlmend repairs it
// first; then it must be sound. Returns whether qvlmend was needed.
bool reopen(const fs::path& dir) {
    if (tool(dir, "check").rc == 0) return false;
    const ToolRun q = run_in(dir, "'" + kQvlmend + "'");
    EXPECT_EQ(q.rc, 0) << q.out << q.err;
    expect_sound(dir);
    return true;
}

// The two imports tried: 900 golfers more on a set of 600 (the files grow),
// and a week's results by name for all 1,500 golfers of a set (every golfer
// rewritten); curwk.dat at week 3.
struct Try {
    std::string kind, csv;
};
const std::vector<Try> kTries = {{"golfers", golfers_csv(601, 1500)}, {"results", results_csv(1, 1500)}};

void set_up(const Try& t, const fs::path& dir) {
    ASSERT_EQ(tool(dir, "init").rc, 0);
    ASSERT_EQ(import(dir, "golfers", golfers_csv(1, t.kind == "golfers" ? 600 : 1500)).rc, 0);
    write_text(dir / "curwk.dat", std::string("\x03\x00\xC7\x07", 4));
    write_text(dir / "in.csv", t.csv);
}

TEST(ToolsImportAtomic, KilledAtAnyMomentTheSetIsAsBeforeOrAsAfter) {
    // The kills' moments are random; FQ_TEST_SEED replays a failing run.
    const std::uint32_t seed = fqtest::test_seed(20261223);
    SCOPED_TRACE(fqtest::seed_trace(seed));
    std::mt19937 rng(seed);
    int killed_early = 0, repaired = 0, finished = 0;
    for (const Try& t : kTries) {
        SCOPED_TRACE(t.kind);
        TempDir pristine;
        set_up(t, pristine.path());
        const std::string before = contents(pristine.path());
        // The import run to its end gives the set after it, and how long it
        // takes here, to spread the kills over it: the quickest of three
        // runs, so that a busy moment of the machine does not spread the
        // kills past the imports' ends.
        TempDir whole;
        long took = 0;
        for (int run = 0; run < 3; ++run) {
            copy_files(pristine.path(), whole.path());
            const auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(tool(whole.path(), "import " + t.kind + " in.csv").rc, 0);
            const long us = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count());
            took = run == 0 ? us : std::min(took, us);
        }
        const std::string after = contents(whole.path());
        ASSERT_NE(after, before);
        TempDir trial;
        for (int n = 0; n < 30; ++n) {
            copy_files(pristine.path(), trial.path());
            const long delay = static_cast<long>(rng() % static_cast<unsigned>(took + 1));
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                if (chdir(trial.path().c_str()) != 0) _exit(127);
                const int devnull = ::open("/dev/null", O_WRONLY);
                dup2(devnull, 1);
                dup2(devnull, 2);
                execl(kTool.c_str(), kTool.c_str(), "import", t.kind.c_str(), "in.csv", nullptr);
                _exit(127);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            const bool done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            ASSERT_TRUE(done || WIFSIGNALED(status)) << "status " << status;
            repaired += reopen(trial.path()) ? 1 : 0;
            const std::string now = contents(trial.path());
            if (done) {
                ++finished;
                EXPECT_EQ(now, after) << "trial " << n << " after " << delay << " us";
            } else {
                if (now == before) ++killed_early;
                EXPECT_TRUE(now == before || now == after)
                    << "trial " << n << " killed after " << delay << " us: a part of the import is kept";
            }
        }
    }
    // The kills fell before, during and after the writes.
    EXPECT_GT(killed_early, 10);
    EXPECT_GT(repaired, 0);
    std::printf("kills: %d left the set as before, %d needed qvlmend, %d imports finished\n",
                killed_early, repaired, finished);
}

// What the process writes to its standard error while the object lives.
class CaughtStderr {
public:
    CaughtStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        std::FILE* f = std::tmpfile();
        file_ = f;
        dup2(fileno(f), 2);
    }
    ~CaughtStderr() { release(); }
    std::string text() {
        release();
        std::string out;
        std::rewind(file_);
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) out.append(buf, n);
        return out;
    }

private:
    void release() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// A failure of the store is said in words first, then what it means for
// the import, the codes last: "import: WORDS: ... (...isam_err=N
// isam_fil=M)", WORDS being the secretary's words for N, as the screens
// say them.
void expect_store_words_first(const std::string& err) {
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = err.substr(at, end - at);
        const std::size_t code = line.find("isam_err=");
        if (code == std::string::npos) continue;
        ++lines;
        const int n = std::atoi(line.c_str() + code + 9);
        EXPECT_EQ(line.rfind("import: " + league::store_failure_words(n) + ": ", 0), 0u) << line;
        EXPECT_TRUE(line.ends_with(")")) << line;
    }
    EXPECT_GT(lines, 0u) << err;
}

// The disk full at each write of an import in turn: refused, and the set as
// it was; with room for every write, imported.
TEST(ToolsImportAtomic, AFullDiskAtAnyWriteLeavesTheSetAsItWas) {
    for (const std::string kind : {"golfers", "results"}) {
        SCOPED_TRACE(kind);
        const std::string csv = kind == "golfers" ? golfers_csv(41, 60) : results_csv(1, 40);
        TempDir pristine;
        ASSERT_EQ(tool(pristine.path(), "init").rc, 0);
        ASSERT_EQ(import(pristine.path(), "golfers", golfers_csv(1, 40)).rc, 0);
        write_text(pristine.path() / "curwk.dat", std::string("\x03\x00\xC7\x07", 4));
        write_text(pristine.path() / "in.csv", csv);
        const std::string before = contents(pristine.path());
        TempDir whole;
        copy_files(pristine.path(), whole.path());
        ASSERT_EQ(tool(whole.path(), "import " + kind + " in.csv").rc, 0);
        const std::string after = contents(whole.path());
        fqtest::ScratchDir trial("fq-full", true); // the current directory, for import_csv
        int refused = 0, saved_then_full = 0, nothing_imported = 0;
        for (int at = 1;; ++at) {
            copy_files(pristine.path(), trial.path());
            fqtest::FullDiskIO io;
            io.at = at;
            db::set_store_io(&io);
            CaughtStderr caught;
            const int rc = import_csv(kind.c_str(), "in.csv", false, nullptr);
            db::set_store_io(nullptr);
            const std::string err = caught.text();
            if (rc != 0) {
                expect_store_words_first(err);
                if (err.find("import: " + league::store_failure_words(kStoreWriteFailed) + ": nothing was imported (") !=
                    std::string::npos)
                    ++nothing_imported;
            }
            if (rc == 0) {
                EXPECT_GT(io.writes, 0);
                EXPECT_LT(io.writes, at); // every write had room
                EXPECT_EQ(contents(trial.path()), after);
                break;
            }
            ++refused;
            reopen(trial.path());
            // Refused, and nothing of it kept; or, full only once the import
            // was saved (closing the files), the whole import.
            const std::string now = contents(trial.path());
            if (now != before) {
                ASSERT_EQ(now, after) << "disk full at write " << at << ": a part of the import is kept";
                ++saved_then_full;
                continue;
            }
            ASSERT_LT(at, 5000) << "the import never got through";
        }
        EXPECT_GT(refused - saved_then_full, 0);
        EXPECT_GT(nothing_imported, 0); // a write of the batch itself failed, and it was rolled back
    }
}

} // namespace
