// One program at a time on a league: while fairquill runs in tmux with a
// screen open, qvlmend, an import, the check and a second fairquill are
// refused at once, naming fairquill and its pid; once it has ended, they
// work and the folder holds no lock file.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::Pane;

const char kGolfers[] =
    "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n"
    "1,1,Adams,Al,30,10,8,1,0,0,1000,5000\n";

// A different golfer_id from the first file's, so the import repeated at the end adds golfer 2
// beside golfer 1.
const char kMoreGolfers[] =
    "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n"
    "2,2,Cole,Cy,28,9,9,0,1,0,2000,6000\n";

TEST(E2eLock, ASecondProgramIsRefusedWhileFairquillRuns) {
    if (!e2e::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    Pane pane;
    const std::string in = "cd " + e2e::quote(pane.dir()) + " && ";
    std::ofstream(pane.dir() + "/golfers.csv") << kGolfers;
    std::ofstream(pane.dir() + "/more.csv") << kMoreGolfers;
    // Two little-endian 16-bit numbers: 02 00 is week 2, C7 07 is 0x07C7 = 1991. The length 4 is
    // needed because the string holds a zero byte, where a plain C string would end.
    std::ofstream(pane.dir() + "/curwk.dat", std::ios::binary) << std::string("\x02\x00\xC7\x07", 4);
    // Both data commands must come before fairquill starts, since from then on the same tool is
    // refused.
    ASSERT_EQ(e2e::run(in + e2e::quote(e2e::kFairquillData) + " init >/dev/null 2>&1"), 0);
    ASSERT_EQ(e2e::run(in + e2e::quote(e2e::kFairquillData) + " import golfers golfers.csv >/dev/null 2>&1"), 0);
    pane.start_fairquill();
    ASSERT_TRUE(pane.wait_text("The Current Week is: 02")) << pane.capture();
    pane.keys("r r Enter");
    ASSERT_TRUE(pane.wait_text("< Roster Member >")) << pane.capture();

    // Built only now because the pid exists only once fairquill runs; a message naming another
    // process fails the match.
    const std::string words = "the league is in use by fairquill (pid " + std::to_string(pane.fairquill_pid()) + ")";
    const std::string qvlmend = FQ_BINARY_DIR "/tools/qvlmend";
    const struct {
        const char* what;
        std::string command;
    } others[] = {
        {"qvlmend", e2e::quote(qvlmend)},
        {"an import", e2e::quote(e2e::kFairquillData) + " import golfers more.csv"},
        {"the check", e2e::quote(e2e::kFairquillData) + " check"},
        {"an export", e2e::quote(e2e::kFairquillData) + " export golfers"},
        {"a second fairquill", e2e::quote(e2e::kFairquill) + " </dev/null"},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.what);
        std::string out;
        // A program that waited for the lock would be ended by timeout with status 124, which is
        // also not 0, so the message checked next is what proves a refusal. 2>&1 brings it into
        // out from either stream.
        EXPECT_NE(e2e::run(in + "timeout 10 " + o.command + " 2>&1", &out), 0) << out;
        EXPECT_NE(out.find(words), std::string::npos) << out;
    }
    // The refused programs must not have taken the holder's lock file away as they ended.
    EXPECT_TRUE(std::filesystem::exists(pane.dir() + "/golf.lck"));

    pane.keys("q");
    ASSERT_TRUE(pane.wait_text("The Current Week is: 02")) << pane.capture();
    pane.keys("Escape");
    // Let Escape be handled alone: with Home close behind, a terminal program could read both as
    // one key sequence.
    pane.wait_quiet();
    pane.keys("Home q Enter");
    ASSERT_EQ(pane.wait_exit(), 0) << pane.capture();
    EXPECT_FALSE(std::filesystem::exists(pane.dir() + "/golf.lck")) << "a clean end leaves no lock file";
    std::string out;
    EXPECT_EQ(e2e::run(in + e2e::quote(e2e::kFairquillData) + " import golfers more.csv 2>&1", &out), 0) << out;
    // Runs after the import, so it checks the data set with both golfers in it.
    EXPECT_EQ(e2e::run(in + e2e::quote(e2e::kFairquillData) + " check 2>&1", &out), 0) << out;
    EXPECT_EQ(e2e::run(in + e2e::quote(qvlmend) + " 2>&1", &out), 0) << out;
}

} // namespace
