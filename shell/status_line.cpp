// The status window's top line.
#include "shell/status_line.h"

#include <algorithm>

#include "reports/print_job.h"
#include "shell/startup.h"
#include "ui/kit.h"

namespace {

constexpr int kStatusCols = 78; // the status window's inside
constexpr int kNoticeRow = 0;

} // namespace

void clear_status_notice() {
    if (status_window <= 0)
        return;
    win_goto(status_window, kNoticeRow, 0);
    win_clear_eol(status_window);
}

void tell_pdf_failures() {
    for (const std::string& m : take_pdf_failures())
        show_print_notice(m);
    if (pdfs_being_drawn())
        kit_after_next_key(tell_pdf_failures);
}

void show_status_notice(const std::string& text) {
    if (status_window <= 0)
        return;
    std::string cells = cp437_of_utf8(text);
    cells.resize(std::min<std::size_t>(cells.size(), kStatusCols));
    clear_status_notice();
    const int col = (kStatusCols - static_cast<int>(cells.size())) / 2;
    win_puts(status_window, kNoticeRow, col, kAttrInfo, cells.c_str());
    kit_after_next_key([] {
        clear_status_notice();
        tell_pdf_failures();
    });
}

void run_menu_action(MenuAction action) {
    take_report_outcome(); // what an earlier item left and did not show
    action();
    const std::string outcome = take_report_outcome();
    if (!outcome.empty())
        show_status_notice(outcome);
}

PrintCommandWatch print_command_watch() {
    PrintCommandWatch watch;
    watch.sending = [](bool running) {
        if (running) {
            show_status_notice("Sending to the printer…");
            kit_after_next_key(nullptr); // it stands while the command runs
        } else {
            clear_status_notice();
        }
    };
    // key_ready shows the screen as it is now, and is where the kit ends
    // the program on a signal (the exit hook then stops the command).
    watch.waiting = [] { key_ready(); };
    return watch;
}
