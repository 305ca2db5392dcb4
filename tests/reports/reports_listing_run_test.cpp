// The listings as the menu runs them, on the in-memory screen over a small
// data set: the print job, the console text, Esc, and the failures that
// bring the menu back.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "league/dataset.h"
#include "league/records.h"
#include "db/store.h"
#include "reports/listings.h"
#include "reports/print_job.h"
#include "tests/reports/reports_support.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace {

using reports_test::print_folder_files;
using reports_test::read_file;
using reports_test::same_bytes;

// The expected texts below are compared byte for byte with what a listing prints, so blanks and
// line ends in these constants count.
const std::string kRule(79, '-');
// Heading of a tournament listing: a rule of 79 hyphens, the column titles, and the rule again,
// each closed by a line feed.
const std::string kTournamentHeading =
    kRule + "\nTour StrtDate End-Date Tournament-Name   Tourmt-Location Rnd P1 P2 P3 P4 P5 TYP\n" +
    kRule + "\n";
const std::string kRosterHeading =
    kRule + "\nTour Name                ID-Num Age  LifeMoney   Evt Fin   MoneyWon 1ST 2ND 3RD\n" +
    kRule + "\n";
// Starts with a line feed, so after a complete row the prompt stands below an empty line. It ends
// in a blank and not in a line feed.
const std::string kReturnPrompt = "\nPress any key to Return to menu ... ";

// Builds a tournament of January 1991 style data that ends on the given day and starts three days
// earlier, so day 6 gives the 3rd to the 6th. A day below 4 would give a start day below 1. Only
// four of the pars are set; the fifth is the 0 before the type in tournament_line().
league::TournamentRecord tournament(int tour, int month, int day, const char* name) {
    league::TournamentRecord t;
    t.tour = static_cast<std::int16_t>(tour);
    t.start_year = t.end_year = 91;
    t.start_month = t.end_month = static_cast<std::int16_t>(month);
    t.start_day = static_cast<std::int16_t>(day - 3);
    t.end_day = static_cast<std::int16_t>(day);
    t.rounds = 4;
    t.par[0] = t.par[1] = t.par[2] = t.par[3] = 72;
    t.tournament_type = 1;
    // Copying one byte less than the field leaves its last byte as the record's construction set
    // it.
    std::strncpy(t.name, name, sizeof t.name - 1);
    std::strncpy(t.location, "Here", sizeof t.location - 1);
    return t;
}

// Age and money are the same for every golfer, because golfer_line() has "30" and "5,000" fixed in
// its format. A change here needs the same change there.
league::GolferRecord golfer(int id, int tour, const char* last, const char* first) {
    league::GolferRecord g;
    g.golfer_id = static_cast<std::int16_t>(id);
    g.tour = static_cast<std::int16_t>(tour);
    std::strncpy(g.last_name, last, sizeof g.last_name - 1);
    std::strncpy(g.first_name, first, sizeof g.first_name - 1);
    g.age = 30;
    g.lifetime_money = 5000;
    return g;
}

// The roster row expected for a golfer() record. The name is padded or cut to 22 characters and
// the number takes four: "Hogan, Ben" with 3 gives the name, 12 blanks and "   3". The tour is
// padded to five columns.
std::string golfer_line(const char* tour, const char* name, int id) {
    char buf[100];
    std::snprintf(buf, sizeof buf,
                  "%-5s%-22.22s%4d  30      5,000     0   0          0   0   0   0\n", tour, name,
                  id);
    return buf;
}

// Every byte the code under test writes to the standard output.
class StdoutCapture {
  public:
    // Redirects descriptor 1 itself, so text written through stdout and text written straight to
    // the descriptor both land in the file. The flush comes first, or text buffered earlier would
    // end up in the capture.
    StdoutCapture() {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        std::FILE* f = std::fopen("stdout.txt", "w");
        ::dup2(::fileno(f), STDOUT_FILENO);
        // Descriptor 1 now holds the file open by itself, so the stream that opened it is no
        // longer needed.
        std::fclose(f);
    }
    // Puts the output back even when a test returns early on a failed ASSERT.
    ~StdoutCapture() { restore(); }
    // Ends the capture: the output must be restored first, since that flushes the last buffered
    // text into the file before it is read. Anything printed afterwards goes to the real output.
    std::string text() {
        restore();
        return read_file("stdout.txt");
    }

  private:
    // Runs its steps once; after that saved_ is -1 and a second call, such as the destructor's
    // after text(), does nothing. The flush has to come before the descriptor is switched back, or
    // the captured text would go to the real output.
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stdout);
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }
    int saved_ = -1;
};

// A whole screen (ui::screen_text: 25 rows of 80 characters) against the
// rows it should show, given as a raw string that starts on a fresh line,
// each row closed by '|' so that its blanks show. A failure shows both.
::testing::AssertionResult same_screen(const std::string& expected, const std::string& screen) {
    // The leading line feed matches the one right after the opening of the raw string, so "ab\ncd"
    // becomes "\nab|\ncd|\n".
    std::string framed = "\n";
    for (std::size_t at = 0; at < screen.size();) {
        // The last row may have no line feed; find() then gives npos, and min() turns that into
        // the end of the text. The next start lies past the end and the loop stops.
        const std::size_t end = std::min(screen.find('\n', at), screen.size());
        framed += screen.substr(at, end - at) + "|\n";
        at = end + 1;
    }
    if (framed == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen:" << framed << "should be:" << expected;
}

// Fixture for running a listing with queued keys. The key probe takes a snapshot at each key read,
// which lets a test look at windows that are gone by the time the listing returns. Entry n of the
// three vectors belongs to the same key read.
class ListingRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<reports_test::ScratchDir>();
        ui::kit_init_memory();
        // The probe holds a pointer to this fixture, so TearDown() has to remove it before the
        // fixture is destroyed.
        ui::kit_set_key_probe([this] {
            suspended_at_key_.push_back(ui::screen_is_suspended());
            screens_.push_back(ui::screen_text());
            std::string attrs;
            for (int r = 0; r < kScreenRows; ++r)
                for (int c = 0; c < kScreenCols; ++c)
                    attrs += static_cast<char>(ui::screen_attr(r, c));
            attrs_.push_back(attrs);
        });
        ASSERT_EQ(league::create_program_data_set(), 0);
        ASSERT_EQ(store_open("golf.par"), 0);
        // Added out of order on purpose of the checks: the 13th comes before the 6th, so a listing
        // in date order cannot be merely repeating the order of entry. Tour 3 gets no tournament.
        for (const auto& t : {tournament(1, 1, 13, "Second PGA"), tournament(1, 1, 6, "First PGA"),
                              tournament(2, 1, 6, "First LPGA")}) {
            ASSERT_EQ(league::add_record(league::kTournamentFile, t), 0);
        }
        // Tour 1 has three golfers, entered neither by name nor by number, tour 2 has one and tour
        // 3 none. The tests for a full, a single-row and an empty roster rest on these counts.
        for (const auto& g : {golfer(7, 1, "Nelson", "Byron"), golfer(3, 1, "Hogan", "Ben"),
                              golfer(5, 2, "Wright", "Mickey"), golfer(9, 1, "Snead", "Sam")}) {
            ASSERT_EQ(league::add_record(league::kGolferFile, g), 0);
        }
        // The listings are started with the store closed, and expect_back_at_menu() checks that
        // they leave it closed.
        ASSERT_EQ(store_close(), 0);
    }
    void TearDown() override {
        ui::kit_set_key_probe(nullptr);
        ui::kit_reset();
        dir_.reset();
    }
    // The job files of print/ (a rendering beside a job is not counted).
    static std::vector<std::string> jobs() {
        std::vector<std::string> out;
        for (const std::string& f : print_folder_files()) {
            // The length test keeps size() - 4 from wrapping around, as it is unsigned. The order
            // of the folder listing is kept, so the second job made is jobs()[1].
            if (f.size() > 4 && f.compare(f.size() - 4, 4, ".prn") == 0) {
                out.push_back(f);
            }
        }
        return out;
    }
    // What each listing must leave behind, whether it finished, was stopped or failed: no open
    // store, and the full screen in charge again.
    void expect_back_at_menu() {
        EXPECT_FALSE(store_is_open());
        EXPECT_FALSE(ui::screen_is_suspended());
    }

    // The attribute of a cell on the screen of the nth key read.
    int attr_at_key(std::size_t n, int row, int col) const {
        // Cells are stored row after row, so with 80 columns row 10, column 22 is entry 822. The
        // cast undoes the sign that a plain char may give to values above 127. An n beyond the
        // keys read makes at() throw.
        return static_cast<unsigned char>(
            attrs_.at(n)[static_cast<std::size_t>(row * kScreenCols + col)]);
    }

    std::vector<bool> suspended_at_key_;
    std::vector<std::string> screens_;
    std::vector<std::string> attrs_; // each screen's attributes, row by row

  private:
    std::unique_ptr<reports_test::ScratchDir> dir_;
};

// The row expected for a tournament() record, with the same start day rule: day 6 prints 91/01/03
// and 91/01/06. Year, month, place, pars and type are fixed in the format and must follow that
// function.
std::string tournament_line(const char* tour, int day, const char* name) {
    char buf[100];
    std::snprintf(buf, sizeof buf,
                  "%-5s91/01/%02d 91/01/%02d %-17.17s Here              4 72 72 72 72  "
                  "0   1\n",
                  tour, day - 3, day, name);
    return buf;
}

TEST_F(ListingRun, PrintedTournamentsOfOneTourAndOfAllToursAreOneJobEach) {
    // 'P' moves to Printer in the choice menu and Enter takes it.
    ui::kit_push_keys({'P', kKeyEnter});
    list_tournaments(1);
    expect_back_at_menu();
    ASSERT_EQ(jobs().size(), 1u);
    // A job begins with a form feed and ends with one after the closing line. The row for the 6th
    // comes first although it was added second.
    EXPECT_TRUE(same_bytes(
        print_job_bytes("\f" + kTournamentHeading + tournament_line("PGA ", 6, "First PGA") +
                        tournament_line("PGA ", 13, "Second PGA") + "\nEnd of Listing\n\f"),
        read_file(jobs()[0])));

    // All tours: by end date, then tour.
    ui::kit_push_keys({'P', kKeyEnter});
    // Two tournaments end on the 6th; tour 1 comes before tour 2, so the tie is settled by the
    // tour's number and not by its name, where LPGA would lead.
    list_tournaments(4);
    ASSERT_EQ(jobs().size(), 2u);
    EXPECT_TRUE(same_bytes(
        print_job_bytes("\f" + kTournamentHeading + tournament_line("PGA ", 6, "First PGA") +
                        tournament_line("LPGA", 6, "First LPGA") +
                        tournament_line("PGA ", 13, "Second PGA") + "\nEnd of Listing\n\f"),
        read_file(jobs()[1])));
    // Two runs with two key reads each give four snapshots; the first was taken with the full
    // screen showing.
    EXPECT_TRUE(suspended_at_key_.size() == 4u && !suspended_at_key_[0]);
}

TEST_F(ListingRun, EscWhilePrintingStopsAfterTheCurrentLine) {
    // The first two keys answer the choice menu; the other two are found waiting while the job
    // prints.
    ui::kit_push_keys({'P', kKeyEnter, 'x', kKeyEsc});
    list_roster(1);
    expect_back_at_menu();
    // A stopped listing still leaves a job with its closing line. Only Snead, third by name in
    // tour 1, is missing from it.
    ASSERT_EQ(jobs().size(), 1u);
    // The 'x' waiting after the first line is dropped, the Esc after the
    // second stops the listing.
    EXPECT_TRUE(same_bytes(
        print_job_bytes("\f" + kRosterHeading + golfer_line("PGA ", "Hogan, Ben", 3) +
                        golfer_line("PGA ", "Nelson, Byron", 7) + "\nEnd of Listing\n\f"),
        read_file(jobs()[0])));
    // While it prints, the status window tells how to stop; then it is gone.
    ASSERT_EQ(screens_.size(), 4u);
    // Entry 2 is the screen when the 'x' was read, in the middle of printing.
    EXPECT_TRUE(same_screen(R"(
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                   ╔══════════════════════════════════════════╗                 |
                   ║  Printing:     Please Wait ...........   ║                 |
                   ║  ( Press <Esc> key to abort printing )   ║                 |
                   ╚══════════════════════════════════════════╝                 |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
)",
                            screens_[2]));
    EXPECT_EQ(attr_at_key(2, 10, 22), kAttrLabel) << "the window's text";
    EXPECT_EQ(attr_at_key(2, 9, 19), kAttrInfo) << "its border";
    // This reads the live screen after the return, not a snapshot.
    EXPECT_EQ(ui::screen_text().find("Please Wait"), std::string::npos);
}

TEST_F(ListingRun, ConsoleListingOnTheStandardOutputWhileTheScreenIsSuspended) {
    StdoutCapture out;
    ui::kit_push_keys({kKeyEnter, 'x'}); // Console, then the key at the end
    list_roster(2);
    // Taken before the checks, so the output is restored and any failure message reaches the real
    // one. Unlike a print job, the console text has no form feeds and no closing line.
    const std::string text = out.text();
    EXPECT_TRUE(same_bytes(
        kRosterHeading + golfer_line("LPGA", "Wright, Mickey", 5) + kReturnPrompt, text));
    ASSERT_EQ(suspended_at_key_.size(), 2u);
    EXPECT_TRUE(suspended_at_key_[1]) << "the closing prompt's key is read on the plain screen";
    expect_back_at_menu();
    EXPECT_TRUE(jobs().empty());
}

TEST_F(ListingRun, EmptyTourOrNoStoreIsShownAndTheMenuComesBack) {
    // Printer: a window over the full screen, no job left behind.
    ui::kit_push_keys({'P', kKeyEnter, 'x'});
    list_roster(3);
    expect_back_at_menu();
    // Two reads for the choice menu and a third for the window's prompt, which is therefore entry
    // 2.
    ASSERT_EQ(screens_.size(), 3u);
    EXPECT_TRUE(same_screen(R"(
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                  ╔══════════════════════════════════════════╗                  |
                  ║ Can't find FIRST record 201 7            ║                  |
                  ║ Press any key to Return to menu ...      ║                  |
                  ╚══════════════════════════════════════════╝                  |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
)",
                            screens_[2]));
    EXPECT_EQ(attr_at_key(2, 10, 20), kAttrError) << "the failure";
    EXPECT_EQ(attr_at_key(2, 11, 20), kAttrInfo) << "the prompt";
    EXPECT_EQ(ui::screen_text().find("Can't find FIRST"), std::string::npos);
    EXPECT_TRUE(jobs().empty());

    // Console: the message on the plain screen, then a key.
    {
        // The block ends the capture before the next part runs.
        StdoutCapture out;
        ui::kit_push_keys({kKeyEnter, 'x'});
        list_tournaments(3);
        const std::string text = out.text();
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the message; what follows it is left open.
        EXPECT_EQ(text.rfind("Can't find FIRST record 201 ", 0), 0u) << text;
        EXPECT_NE(text.find("\n" + kReturnPrompt), std::string::npos) << text;
        expect_back_at_menu();
    }

    // This is the file SetUp() opened the store with; without it the listing fails at opening,
    // before it looks for a record.
    std::remove("golf.par");
    // Cleared so that entry 2 is again the third key of the coming run. The other two vectors keep
    // their old entries and no longer match by index.
    screens_.clear();
    ui::kit_push_keys({'P', kKeyEnter, 'x'});
    list_tournaments(4);
    expect_back_at_menu();
    ASSERT_EQ(screens_.size(), 3u);
    EXPECT_NE(screens_[2].find("Can't open ISAM files "), std::string::npos) << screens_[2];
    EXPECT_TRUE(jobs().empty());
}

// Stands in for the job's write call and fails at once; errno carries the reason that the message
// on the screen must repeat.
ssize_t disk_full(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

TEST_F(ListingRun, JobThatCannotBeWrittenIsShown) {
    set_print_job_write(disk_full);
    ui::kit_push_keys({'P', kKeyEnter}); // the message's key: the Esc of an empty queue
    list_roster(1);
    // The replacement is global, so it is taken back before the checks, where a failed ASSERT
    // would leave the test early.
    set_print_job_write(nullptr);
    expect_back_at_menu();
    EXPECT_TRUE(jobs().empty());
    // The third read is the one for the failure message, answered by the empty queue.
    ASSERT_EQ(screens_.size(), 3u);
    EXPECT_NE(screens_[2].find("The print job was not written whole: No space left on device"),
              std::string::npos)
        << screens_[2];
}

TEST_F(ListingRun, LeavingTheChoiceMenuDoesNothing) {
    ui::kit_push_keys({kKeyEsc});
    list_roster(1);
    expect_back_at_menu();
    EXPECT_TRUE(jobs().empty());
    // A single key read shows that the listing asked for nothing more after the menu was left.
    EXPECT_EQ(screens_.size(), 1u);
}

} // namespace
