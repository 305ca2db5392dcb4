// Start-up: the files read first and the three windows of the main screen.
#include "shell/startup.h"

#include <cstdio>
#include <string>

#include "db/store.h"
#include "reports/print_outputs.h"
#include "reports/printer_profile.h"
#include "season/points_history.h"
#include "season/week.h"
#include "ui/backend.h"

// Sets up the main screen and drives the main menu. start_up has to run first: it loads the saved
// week and the printer profile, then creates the windows, whose handles stay in these globals for
// the rest of the program. build_main_menu then turns the item table into a menu, asking its
// caller for the handler of each item that does work, and run_main_menu runs it until Quit is
// chosen. The dialogs here and elsewhere hand the screen back to status_window when they close.
int banner_window = 0;
int main_window = 0;
int status_window = 0;

// The store is open only while some screens or reports work, so the hook checks before it closes.
void close_store_on_exit() {
    if (store_is_open()) {
        store_close();
    }
}

void end_of_run() {
    stop_print_command();
    close_store_on_exit();
    // The PDFs still being drawn are given a moment, so that the jobs have
    // them once the program has ended; one that takes longer finishes on its
    // own. What could not be drawn goes to standard error, which the
    // terminal shows once the screen is gone.
    for (const std::string& m : wait_for_pdfs(kPdfWaitAtEndMs))
        std::fprintf(stderr, "fairquill: %s\n", m.c_str());
}

void start_up() {
    // A signal or a fatal error while a screen has the store open must not
    // leave a data file marked open, nor a printer command running.
    ui::kit_set_exit_hook(end_of_run);

    // What an interrupted run left beside the data set is finished (or
    // dropped) before the week is read; the user is told once the screen
    // is up.
    const std::vector<std::string> unfinished = season::finish_interrupted_changes();
    const std::string week_refused = load_current_week();
    const std::string profile_refused = load_printer_profile();

    banner_window = win_open(1, 78, kAttrLabel, kAttrLabel, kWindowBox, "");
    win_printf(banner_window, 0, 16, kAttrLabel, "The Original FAIRQUILL System for %d", season_year);

    // The menu is drawn over the main window, which stays empty.
    main_window = win_create(15, 78, kAttrLabel, true);
    win_move(main_window, 4, 1);
    win_set_border(main_window, kAttrLabel, kWindowBox);
    win_show(main_window, true, true);

    status_window = win_create(3, 78, kAttrLabel, false);
    win_move(status_window, 21, 1);
    win_set_border(status_window, kAttrLabel, kWindowBox);
    win_puts(status_window, 1, 11, kAttrLabel, kStatusNotice);
    win_printf(status_window, 2, 27, kAttrWeek, "The Current Week is: %02d", CurrentWeek);
    win_show(status_window, true, true);

    // A file the program would not read is told before the menu comes up.
    if (!week_refused.empty())
        show_print_notice(week_refused + ": it was not read, and the week is 00. Remove it and "
                                         "set the week again.");
    if (!profile_refused.empty())
        show_print_notice(profile_refused + ": it was not read, and the built-in printer codes "
                                            "are used. Remove it and select the printer again.");
    for (const std::string& m : unfinished)
        show_print_notice(m);
}

int open_rebuild_directions() {
    int win = win_create(5, 64, kAttrLabel, true);
    win_move(win, 5, 9);
    win_set_label(win, 1, 0, kAttrLabel, "< Rebuild Directions >");
    win_set_border(win, kAttrLabel, kWindowBox);
    win_show(win, true, true);
    win_set_view(win, 5, 64);
    win_puts(win, 1, 2, kAttrLabel, "If you encounter 'ISAM' errors while running FAIRQUILL then");
    // The repair is the rebuild utility, run in a shell in the league's own
    // folder: it works on the files of the current directory.
    win_puts(win, 2, 2, kAttrLabel, "Exit this program and from a terminal prompt type:   qvlmend");
    win_puts(win, 3, 2, kAttrLabel, "in the league's data folder (the folder of golf.par).");
    return win;
}

void close_rebuild_directions(int win) {
    win_destroy(win, status_window);
    win_show(status_window, true, true);
}

// Only shows the instructions until a key is pressed; no data file is touched.
void rebuild_directions() {
    int win = open_rebuild_directions();
    key_read();
    close_rebuild_directions(win);
}
