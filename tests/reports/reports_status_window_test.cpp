// The status window draws what the week's runs tell their observer.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reports/status_window.h"
#include "season/week_observer.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace {

// n cells of a screen row from col on, as their CP437 bytes.
std::string cells(int row, int col, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c)
        s += static_cast<char>(ui::screen_char(row, c));
    return s;
}

// A window row as window_text shows it.
std::string row(std::string text) {
    // Pads to the window's width, so a comparison also proves that the rest of the row is blank.
    text.resize(40, ' ');
    return text + "|\n";
}

// The 5 x 40 inside of the window at screen row 12, column 22.
std::string window_text() {
    std::string s;
    for (int r = 12; r < 17; ++r)
        s += cells(r, 22, 40) + "|\n";
    return s;
}

// The kit's screen and keys outlive a test, so they are reset after each one, also when an
// assertion fails. Starting the kit is left to the tests, because one of them needs a key waiting
// from the start.
class StatusWindowTest : public ::testing::Test {
protected:
    void TearDown() override { ui::kit_reset(); }
};

TEST_F(StatusWindowTest, RetrievalLinesAtTheirPlacesInTheirOwnWindowOverTheRunsWindow) {
    ui::kit_init_memory();
    StatusWindowObserver status;
    status.open_run_window();
    // Leaves text in the run's window, so the end of the test can tell whether the retrieval
    // window gave it back unharmed.
    status.progress(0, 2, 1, "the run's window");
    const int run_win = status.window();

    status.retrieval_started();
    EXPECT_NE(status.window(), run_win);
    league::TournamentRecord t{};
    std::strcpy(t.name, "Greater Greensboro Open");
    t.tour = 1;
    status.week_tournament(0, &t);
    // A null tournament is how the observer learns that a tour has none this week; the row then
    // shows <None>.
    status.week_tournament(1, nullptr);
    status.week_tournament(2, nullptr);
    status.retrieving_scores();
    status.reading_tour(0);
    status.reading_golfer("Ballesteros-Sot"); // 15 characters, all shown
    status.reading_golfer("Ono");             // overwrites the longer name
    // The last row holds the tour from reading_tour and the golfer after it. Since row() pads to
    // 40, letters left over from "Ballesteros-Sot" behind "Ono" would fail here.
    EXPECT_EQ(window_text(), row("  PGA    Greater Greensboro Open") + row("  LPGA      <None>") +
                                 row("  SENIOR    <None>") +
                                 row("  Retrieving Golfers Scores .....") + row("  PGA    Ono"));
    // Screen row 15 is the window's fourth row, and column 24 is where its text starts after two
    // blanks. The retrieving line and the tournament lines have different colours.
    EXPECT_EQ(ui::screen_attr(15, 24), 7);
    EXPECT_EQ(ui::screen_attr(12, 24), 1);
    status.sorting_tour(2);
    EXPECT_EQ(row(cells(16, 22, 40)), row("  Sorting SENIOR ........"));

    // The run's window must be current again as well as visible, since later messages of the run
    // go there.
    status.retrieval_finished();
    EXPECT_EQ(status.window(), run_win);
    EXPECT_EQ(window_text().substr(0, 41), "  the run's window                      |");
    EXPECT_EQ(win_current(), run_win);
}

TEST_F(StatusWindowTest, FailuresInTheErrorColourAcknowledgedWithAKeyAndTheEscCheck) {
    ui::kit_init_memory({'x'});
    StatusWindowObserver status;
    status.open_run_window();
    // Longer than the failure that follows on the same row, so the check below shows that
    // failure() clears the row to its end.
    status.progress(1, 2, 1, "an older and longer line of text");
    status.stop_hint(); // overwritten by the prompt below, to its end
    status.failure(1, "League ID Not in use", true);
    EXPECT_EQ(ui::beep_count(), 1);
    std::string at_key;
    // Takes the picture at the moment a key is asked for, while the prompt is still up. The probe
    // holds a reference to at_key and is removed straight after, so later key calls don't
    // overwrite the picture.
    ui::kit_set_key_probe([&] { at_key = window_text(); });
    status.acknowledge(4);
    ui::kit_set_key_probe(nullptr);
    EXPECT_EQ(at_key, row("") + row("  League ID Not in use") + row("") + row("") +
                          row("  Press a key to continue"));
    // Row 13 is window row 1 with the failure, row 16 is window row 4 with the prompt, which has
    // the plain colour.
    EXPECT_EQ(ui::screen_attr(13, 24), 13);
    EXPECT_EQ(ui::screen_attr(16, 24), 7);
    EXPECT_FALSE(key_ready()) << "the key was taken";

    // Keys other than Esc are dropped; Esc among the waiting keys stops.
    ui::kit_push_keys({'a', 'b'});
    EXPECT_FALSE(status.stop_requested());
    EXPECT_FALSE(key_ready());
    // Esc stands in the middle on purpose: the queue must be emptied past it, or the 'b' would be
    // left to answer some later prompt.
    ui::kit_push_keys({'a', kKeyEsc, 'b'});
    EXPECT_TRUE(status.stop_requested());
    EXPECT_FALSE(key_ready());
    EXPECT_FALSE(status.stop_requested()) << "no key waiting: the printing goes on";

    status.stop_hint();
    EXPECT_EQ(cells(16, 22, 32), "  Press <Esc> to STOP printing  ");
}

// The expected text also shows that retrieval_started, reading_tour and acknowledge write nothing,
// as does a stop check, which answers false.
TEST(WeekMessageLines, EveryMessageButTheGolferBeingReadIsOneLine) {
    char* out = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&out, &size);
    {
        // The inner block ends the observer before fclose takes away the stream it writes to.
        WeekMessageLines lines(f, "report");
        league::TournamentRecord t{};
        std::strcpy(t.name, "Pga Open");
        t.end_year = 91;
        t.end_month = 1;
        t.end_day = 13;
        lines.retrieval_started();
        lines.week_tournament(0, &t);
        lines.week_tournament(1, nullptr);
        lines.retrieving_scores();
        lines.reading_tour(0);
        lines.reading_golfer("Abe");
        lines.failure(1, "Can't find owner 77", true);
        // The blanks at the end, which would wipe a window row, are expected to be gone from the
        // line.
        lines.progress(2, 2, 1, "Printing Team Roster ...                 ");
        lines.acknowledge(3);
        EXPECT_FALSE(lines.stop_requested());
    }
    // Closing first makes out and size valid for the comparison.
    std::fclose(f);
    EXPECT_EQ(std::string(out, size), "report: PGA Pga Open, ending 91/01/13\n"
                                      "report: LPGA <None>\n"
                                      "report: Retrieving Golfers Scores .....\n"
                                      "report: Can't find owner 77\n"
                                      "report: Printing Team Roster ...\n");
    std::free(out);
}

} // namespace
