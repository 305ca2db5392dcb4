// A write that fails under the store during Add, Edit or Delete: the screen
// names the failed operation with isam_err, the record shown stays, and the
// data set stays sound and byte for byte as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/io.h"
#include "db/store.h"
#include "screens/browser.h"
#include "screens/golfer_roster.h"
#include "screens/weekly_scores.h"
#include "season/week.h"
#include "tests/screens/screens_support.h"
#include "tests/failing_io.h"

namespace {

using namespace screens_test;

// Every write fails with the given errno while armed.
class FailingIO final : public fqtest::FailingWritesIO {
  public:
    bool armed = false;
    int error = EIO;
    int failed = 0;

  private:
    int fault(Write) override {
        if (!armed)
            return 0;
        ++failed;
        return error;
    }
};

std::string bytes_of(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void deleting_screen() {
    screens::BrowserScreen s = screens::golfer_roster_table();
    s.commands += "D";
    s.showing_commands += "D";
    screens::golfer_working().tour = -1;
    screens::run_browser(s);
}

struct FaultCase {
    const char* what;
    void (*screen)();
    std::string typed;
    int fail_at; // the key wait at which the writes start to fail: the key that writes
    std::string message;
    int attr;
    int col;
};

TEST(ScreenFaults, FailedWritesLeaveTheRecordAndTheFilesAsTheyWere) {
    const std::vector<FaultCase> cases = {
        {"add", golfer_roster_screen, "aZed\nq", 4, "Error during ADDREC 212 ", 7, 7},
        {"edit", golfer_roster_screen, "eZed\nq", 4, "RWTREC error 212  ", 13, 6},
        {"delete", deleting_screen, "dyq", 1, "Error DELREC 212  ", 13, 7},
    };
    for (const int error : {ENOSPC, EIO}) {
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (error == EIO ? " EIO" : " ENOSPC"));
            golfer_priority = 0;
            season_year = 1991;
            DataSet data;
            data.add(golfer(1, 1, "Adams", "Al"));
            data.add(golfer(2, 1, "Baker", "Bo"));
            const std::string before = bytes_of("golfer.dat");
            const std::string index_before = bytes_of("golfer.idx");
            FailingIO io;
            io.error = error;
            db::set_store_io(&io);
            const auto seen = run_screen(c.screen, keys(c.typed),
                                         [&](int wait) { io.armed = wait == c.fail_at; });
            db::set_store_io(nullptr);
            EXPECT_GT(io.failed, 0);
            const Seen& after = seen[seen.size() - 2];
            EXPECT_EQ(after.at(kMessageRow, c.col, static_cast<int>(c.message.size())), c.message);
            EXPECT_EQ(after.attr(kMessageRow, c.col), c.attr);
            EXPECT_EQ(after.at(kRecordTop + 4, 17, 5), "Adams"); // the record shown stays
            EXPECT_EQ(bytes_of("golfer.dat"), before);
            EXPECT_EQ(bytes_of("golfer.idx"), index_before);
            EXPECT_TRUE(data.problems().empty());
            EXPECT_EQ(data.golfers().size(), 2u);
        }
    }
}

} // namespace

namespace {

// After a failed Add the read buffer still holds the record the store is on,
// so an Edit then rewrites that record with its own values, not with the
// golfer that was never added.
TEST(ScreenFaults, EditAfterAFailedAddRewritesTheRecordShown) {
    golfer_priority = 0;
    DataSet data;
    data.add(golfer(1, 1, "Adams", "Al"));
    FailingIO io;
    db::set_store_io(&io);
    run_screen(golfer_roster_screen, keys("aZed\ne\nq"), [&](int wait) { io.armed = wait == 4; });
    db::set_store_io(nullptr);
    const auto golfers = data.golfers();
    ASSERT_EQ(golfers.size(), 1u);
    EXPECT_STREQ(golfers[0].last_name, "Adams");
    EXPECT_EQ(golfers[0].golfer_id, 1);
    EXPECT_TRUE(data.problems().empty());
}

} // namespace

namespace {

// The weekly scores write without a read-back: a failed rewrite names
// RWTREC at column 5 after the bell, the file keeps the old week, the form
// keeps what was typed, and a second Edit starts from it and saves it.
TEST(ScreenFaults, FailedScoreRewriteKeepsWhatWasTyped) {
    scores_priority = 0;
    season_year = 1991;
    CurrentWeek = 2;
    DataSet data;
    data.add(tournament(1, 91, 1, 13, 2, "Winter Open"));
    data.add(golfer(1, 1, "Adams", "Al"));
    const std::string before = bytes_of("golfer.dat");
    FailingIO io;
    db::set_store_io(&io);
    const auto seen = run_screen([] { enter_weekly_scores(1); }, keys("e68\t71\ne\nq"),
                                 [&](int wait) { io.armed = wait == 6; });
    db::set_store_io(nullptr);
    EXPECT_GT(io.failed, 0);
    const Seen& failed = seen[7]; // back at the command line after the failed save
    EXPECT_EQ(failed.at(kMessageRow, 1), "     RWTREC error 212  5");
    EXPECT_EQ(failed.attr(kMessageRow, 6), 13);
    EXPECT_EQ(failed.beeps, 1);
    EXPECT_EQ(failed.at(12 + 3, 7, 21), "Rnd1  68     Rnd2  71");
    // The second Edit starts from the values typed and saves them.
    EXPECT_EQ(seen[8].at(12 + 3, 7, 21), "Rnd1  68     Rnd2  71");
    const auto golfers = data.golfers();
    ASSERT_EQ(golfers.size(), 1u);
    EXPECT_EQ(golfers[0].round_scores[0][2], 68);
    EXPECT_EQ(golfers[0].round_scores[1][2], 71);
    EXPECT_NE(bytes_of("golfer.dat"), before);
    EXPECT_TRUE(data.problems().empty());
}

} // namespace
