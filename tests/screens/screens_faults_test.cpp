// A write that fails under the store during Add, Edit or Delete: the screen
// says in words what failed, with the store's numbers after them; an Add or
// Edit keeps its form as typed until it is saved or left with Esc, and the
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
    int col;     // of the message
    std::string message;
    std::string last_shown; // the Last field just after the failure
    std::string after;      // the message once the command has ended (Esc)
};

TEST(ScreenFaults, FailedWritesSayWhyAndKeepTheFormAsTyped) {
    const std::string full = "the disk is full or cannot be written [212 ";
    const std::vector<FaultCase> cases = {
        {"add", golfer_roster_screen, "a1\rZed\n\x1bq", 6, 6, "not saved: " + full, "Zed  ",
         "ADD Record ABORTED by User"},
        {"edit", golfer_roster_screen, "eZed\n\x1bq", 4, 5, "not saved: " + full, "Zed  ",
         "Edit Aborted by User"},
        {"delete", deleting_screen, "dyq", 1, 6, "not deleted: " + full, "Adams", ""},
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
            const Seen& failed = seen[static_cast<std::size_t>(c.fail_at) + 1];
            EXPECT_EQ(failed.at(kMessageRow, c.col + 1, static_cast<int>(c.message.size())),
                      c.message);
            EXPECT_EQ(failed.attr(kMessageRow, c.col + 1), 13);
            EXPECT_EQ(failed.beeps, seen[static_cast<std::size_t>(c.fail_at)].beeps + 1);
            EXPECT_EQ(failed.at(kRecordTop + 4, 17, 5), c.last_shown);
            const Seen& after = seen[seen.size() - 2];
            if (!c.after.empty()) {
                EXPECT_EQ(after.at(kMessageRow, c.col + 1), c.after);
            }
            EXPECT_EQ(after.at(kRecordTop + 4, 17, 5), "Adams"); // the record on file again
            EXPECT_EQ(bytes_of("golfer.dat"), before);
            EXPECT_EQ(bytes_of("golfer.idx"), index_before);
            EXPECT_TRUE(data.problems().empty());
            EXPECT_EQ(data.golfers().size(), 2u);
        }
    }
}

// An Add whose write failed is saved as typed by a second Ctrl-Enter once
// the disk takes writes again.
TEST(ScreenFaults, AFailedAddIsSavedByTheNextCtrlEnter) {
    golfer_priority = 0;
    season_year = 1991;
    DataSet data;
    data.add(golfer(1, 1, "Adams", "Al"));
    FailingIO io;
    io.error = ENOSPC;
    db::set_store_io(&io);
    const auto seen = run_screen(golfer_roster_screen, keys("a1\rZed\rZoe\n\nq"),
                                 [&](int wait) { io.armed = wait == 10; });
    db::set_store_io(nullptr);
    EXPECT_EQ(seen[11].at(kMessageRow, 7, 10), "not saved:");
    EXPECT_EQ(seen[11].at(kRecordTop + 5, 17, 3), "Zoe");
    EXPECT_EQ(seen[12].at(kMessageRow, 7), "Record has been ADDED");
    const auto golfers = data.golfers();
    ASSERT_EQ(golfers.size(), 2u);
    EXPECT_STREQ(golfers[1].last_name, "Zed");
    EXPECT_STREQ(golfers[1].first_name, "Zoe");
    EXPECT_EQ(golfers[1].golfer_id, 2);
    EXPECT_TRUE(data.problems().empty());
}

} // namespace

namespace {

// After a failed Add the read buffer still holds the record the store is on,
// so an Edit after the Add was left rewrites that record with its own
// values, not with the golfer that was never added.
TEST(ScreenFaults, EditAfterAFailedAddRewritesTheRecordShown) {
    golfer_priority = 0;
    DataSet data;
    data.add(golfer(1, 1, "Adams", "Al"));
    FailingIO io;
    db::set_store_io(&io);
    run_screen(golfer_roster_screen, keys("aZed\n\x1b" "e\nq"), [&](int wait) { io.armed = wait == 4; });
    db::set_store_io(nullptr);
    const auto golfers = data.golfers();
    ASSERT_EQ(golfers.size(), 1u);
    EXPECT_STREQ(golfers[0].last_name, "Adams");
    EXPECT_EQ(golfers[0].golfer_id, 1);
    EXPECT_TRUE(data.problems().empty());
}

} // namespace

namespace {

// The weekly scores' failed save: the form keeps the rounds typed and the
// line says "not saved" (from column 5, after the bell) while the user
// moves through the form, until a save goes through or Esc shows the week
// as it is on file again, Total Strokes with it.
TEST(ScreenFaults, FailedScoreSaveSaysNotSavedUntilSavedOrEsc) {
    struct Case {
        const char* what;
        std::string after_failure; // keys after the failed Ctrl-Enter
        int rnd1, rnd2;            // on file at the end
        std::string rounds_shown;  // at the end
        std::string total_shown;
    };
    const std::vector<Case> cases = {
        {"saved again", "\t\n", 68, 71, "Rnd1  68     Rnd2  71", "139"},
        {"left with Esc", "\t\x1b", 70, 72, "Rnd1  70     Rnd2  72", "142"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scores_priority = 0;
        season_year = 1991;
        CurrentWeek = 2;
        DataSet data;
        data.add(tournament(1, 91, 1, 13, 2, "Winter Open"));
        league::GolferRecord g = golfer(1, 1, "Adams", "Al");
        g.round_scores[0][2] = 70;
        g.round_scores[1][2] = 72;
        data.add(g);
        const std::string before = bytes_of("golfer.dat");
        FailingIO io;
        db::set_store_io(&io);
        const auto seen = run_screen([] { enter_weekly_scores(1); },
                                     keys("e68\t71\n" + c.after_failure + "q"),
                                     [&](int wait) { io.armed = wait == 6; });
        db::set_store_io(nullptr);
        EXPECT_GT(io.failed, 0);
        const std::string not_saved =
            "     not saved: the disk is full or cannot be written [212 5]";
        for (const int at : {7, 8}) { // just after the failure, and in the next field
            SCOPED_TRACE(at);
            EXPECT_EQ(seen[at].at(kMessageRow, 1), not_saved);
            EXPECT_EQ(seen[at].attr(kMessageRow, 6), 13);
            EXPECT_EQ(seen[at].at(12 + 3, 7, 21), "Rnd1  68     Rnd2  71");
            EXPECT_EQ(seen[at].at(12 + 4, 64, 3), "139");
        }
        EXPECT_EQ(seen[7].beeps, 1);
        const Seen& end = seen[seen.size() - 2];
        EXPECT_EQ(end.at(kMessageRow, 1), c.rnd1 == 68 ? "" : "     Edit Aborted by User");
        EXPECT_EQ(end.at(12 + 3, 7, 21), c.rounds_shown);
        EXPECT_EQ(end.at(12 + 4, 64, 3), c.total_shown);
        const auto golfers = data.golfers();
        ASSERT_EQ(golfers.size(), 1u);
        EXPECT_EQ(golfers[0].round_scores[0][2], c.rnd1);
        EXPECT_EQ(golfers[0].round_scores[1][2], c.rnd2);
        EXPECT_EQ(bytes_of("golfer.dat") == before, c.rnd1 == 70);
        EXPECT_TRUE(data.problems().empty());
    }
    CurrentWeek = 0;
}

} // namespace
