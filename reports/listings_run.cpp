// The listings as the menu runs them: the Console/Printer choice, the store,
// the print job with its status window, and the screen around them.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include <fmt/format.h>

#include "league/records.h"
#include "db/store.h"
#include "reports/listings.h"
#include "reports/print_job.h"
#include "reports/print_outputs.h"
#include "reports/report_output.h"
#include "ui/kit.h"

namespace {

constexpr const char kParFile[] = "golf.par";

// The plain screen starts each console page at the top. The sequence
// (cursor home, erase the screen) goes only to a terminal.
void clear_console() {
    std::fflush(stdout);
    if (::isatty(STDOUT_FILENO)) {
        std::fputs("\x1b[H\x1b[2J", stdout);
        std::fflush(stdout);
    }
}

int open_printing_window() {
    int win = win_create(2, 42, kAttrInfo, true);
    win_move(win, 10, 20);
    win_set_border(win, kAttrInfo, kWindowBox);
    win_show(win, true, true);
    win_puts(win, 0, 2, kAttrLabel, "Printing:     Please Wait ...........");
    win_puts(win, 1, 2, kAttrLabel, "( Press <Esc> key to abort printing )");
    return win;
}

// A failure while the full screen is up: shown in a window like the status
// window, wide enough for the message, until a key is pressed.
void show_failure_window(const std::string& text) {
    const int back = win_current();
    const int width = std::clamp(static_cast<int>(text.size()) + 2, 42, kScreenCols - 4);
    int win = win_create(2, width, kAttrInfo, true);
    win_move(win, 10, (kScreenCols - width) / 2);
    win_set_border(win, kAttrInfo, kWindowBox);
    win_show(win, true, true);
    win_puts(win, 0, 1, kAttrError, text.c_str());
    win_puts(win, 1, 1, kAttrInfo, "Press any key to Return to menu ... ");
    beep();
    key_read();
    win_destroy(win, back);
}

// What the store said when it failed: its error code and file.
std::string store_failure(const char* what) {
    return fmt::format("{} {} {}\n", what, isam_err, isam_fil);
}

} // namespace

ListingSource tournament_source(int selection) {
    auto bytes = std::make_shared<league::TournamentBytes>();
    auto record = std::make_shared<league::TournamentRecord>();
    const bool one_tour = selection >= 1 && selection <= 3;
    ListingSource s;
    s.kind = &kTournamentListing;
    s.read_first = [=] {
        int rc;
        if (one_tour) {
            auto key = league::tournament_key_tour_date(static_cast<std::int16_t>(selection), 0, 0, 0);
            store_key_value(league::kKeyTourDate, key.data());
            rc = store_first_in_set(league::kKeyTourDate, key.data(), bytes->data(), 2);
        } else {
            rc = store_first(league::kKeyDateTour, bytes->data());
        }
        if (rc == 0) {
            league::decode(bytes->data(), record.get());
        }
        return rc;
    };
    s.read_next = [=] {
        const int rc = one_tour ? store_next_in_set(league::kKeyTourDate, bytes->data())
                                : store_next(league::kKeyDateTour, bytes->data());
        if (rc == 0) {
            league::decode(bytes->data(), record.get());
        }
        return rc;
    };
    s.put_line = [=](ListingPage* page) { put_tournament_line(page, *record); };
    return s;
}

ListingSource roster_source(int tour) {
    auto bytes = std::make_shared<league::GolferBytes>();
    auto record = std::make_shared<league::GolferRecord>();
    ListingSource s;
    s.kind = &kRosterListing;
    s.read_first = [=] {
        auto key = league::golfer_key_tour_name(static_cast<std::int16_t>(tour), "", "");
        store_key_value(league::kKeyGolferTourName, key.data());
        const int rc = store_first_in_set(league::kKeyGolferTourName, key.data(), bytes->data(), 2);
        if (rc == 0) {
            league::decode_summary(bytes->data(), record.get());
        }
        return rc;
    };
    s.read_next = [=] {
        const int rc = store_next_in_set(league::kKeyGolferTourName, bytes->data());
        if (rc == 0) {
            league::decode_summary(bytes->data(), record.get());
        }
        return rc;
    };
    s.put_line = [=](ListingPage* page) { put_golfer_line(page, *record); };
    return s;
}

void run_listing(const ListingSource& source) {
    const int output = choose_output(15, 38);
    if (output != kOutputConsole && output != kOutputPrinter) {
        return;
    }
    const bool console = output == kOutputConsole;
    if (console) {
        screen_suspend();
        clear_console();
    }

    // A store that cannot be opened, or a selection without a record (a new
    // season's empty tour), is told to the user, who goes back to the menu.
    std::string failure;
    if (store_open(kParFile) != 0) {
        failure = store_failure("Can't open ISAM files");
    } else if (source.read_first() != 0) {
        failure = store_failure("Can't find FIRST record");
        store_close();
    }
    if (!failure.empty()) {
        if (console) {
            std::fputs(failure.c_str(), stdout);
            std::fputs("\nPress any key to Return to menu ... ", stdout);
            std::fflush(stdout);
            key_read();
        } else {
            failure.pop_back(); // the line end
            show_failure_window(failure);
        }
        screen_resume();
        return;
    }

    // The print job starts once there is something to print, so a failed
    // listing leaves no empty job behind.
    std::unique_ptr<PrintJob> job;
    const int before = win_current();
    int printing_window = 0;
    std::FILE* stream = stdout;
    if (!console) {
        job = std::make_unique<PrintJob>();
        if (!job->is_open()) {
            store_close();
            set_report_outcome("Nothing printed: out of memory");
            return;
        }
        stream = job->stream();
        printing_window = open_printing_window();
    }

    ListingIo io;
    io.stream = stream;
    io.output = output;
    io.read_key = [] { return key_read(); };
    io.clear_screen = clear_console;
    io.stop_requested = [] { return key_ready() && key_read() == kKeyEsc; };
    const int counter = print_source_pages(io, source);

    if (printing_window != 0) {
        win_destroy(printing_window, before);
    }
    store_close();
    print_listing_end(stream, output, counter);
    if (console && counter != listing_page_length(output)) {
        key_read();
    }
    if (job) {
        PrintJobResult r = job->close();
        if (!r.ok) {
            show_print_notice(r.message);
        }
    }
    screen_resume();
}

void list_tournaments(int selection) {
    run_listing(tournament_source(selection));
}

void list_roster(int tour) {
    run_listing(roster_source(tour));
}
