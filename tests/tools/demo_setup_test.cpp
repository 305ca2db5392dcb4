// The demo's set-up script: a scratch league that still holds only the demo
// is reset at the next run; one the secretary changed is kept as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tools/tool_run.h"

namespace {

using namespace tooltest;

ToolRun set_up(const fs::path& in, const fs::path& scratch, const std::string& env = "") {
    return run_in(in, env + " bash '" + kDemo + "/setup.sh' '" FQ_BINARY_DIR "' '" + scratch.string() + "'");
}

TEST(DemoSetup, AChangedScratchLeagueIsKeptUntilAResetIsAskedFor) {
    TempDir d;
    const fs::path scratch = d.path() / "scratch";
    ASSERT_EQ(set_up(d.path(), scratch).rc, 0);
    const auto as_set_up = snapshot(scratch);

    // Nothing changed: the run says it resets, and the folder is the demo again.
    const ToolRun again = set_up(d.path(), scratch);
    ASSERT_EQ(again.rc, 0) << again.err;
    EXPECT_NE(again.out.find("resetting " + scratch.string()), std::string::npos) << again.out;
    EXPECT_EQ(snapshot(scratch), as_set_up);

    // Each kind of change keeps the folder: a file changed, a file added.
    struct Change {
        const char* what;
        const char* file;
    } changes[] = {{"a week moved on", "curwk.dat"}, {"a print job", "print/20270102-0001.prn"}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        fs::create_directories((scratch / c.file).parent_path());
        write_text(scratch / c.file, "the secretary's");
        const ToolRun kept = set_up(d.path(), scratch);
        EXPECT_EQ(kept.rc, 3);
        EXPECT_NE(kept.err.find("holds changes made since the demo was set up; keeping it as it is"),
                  std::string::npos) << kept.err;
        EXPECT_NE(kept.err.find("FAIRQUILL_RESET=1"), std::string::npos) << kept.err;
        EXPECT_EQ(read_text(scratch / c.file), "the secretary's");

        const ToolRun reset = set_up(d.path(), scratch, "FAIRQUILL_RESET=1");
        ASSERT_EQ(reset.rc, 0) << reset.err;
        EXPECT_EQ(snapshot(scratch), as_set_up);
    }
}

} // namespace
