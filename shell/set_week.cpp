// The Set Week dialog.
//
// Each week entered with Enter is applied at once and its tournaments shown;
// Esc leaves, puts the week into the status window and writes curwk.dat
// (a write that fails is told to the user).
#include "shell/set_week.h"

#include <string>

#include "league/records.h"
#include "db/store.h"
#include "reports/print_outputs.h"
#include "shell/startup.h"
#include "season/week.h"
#include "ui/kit.h"

namespace {

constexpr const char kBlankColumn[] = "                     "; // 21 blanks

// Shows the week's tournament of each tour, from the first tournament by
// tour and date, which also gives the season year. Shows nothing when the
// tournament file is empty or the store is not open.
void show_week_tournaments(int win, int week) {
    league::TournamentRecord t;
    if (league::first_record(league::kKeyTourDate, &t) != 0) {
        return;
    }
    season_year = static_cast<std::int16_t>(1900 + t.end_year);
    win_puts(win, 5, 2, kAttrLabel, "PGA                   LPGA                  SENIOR");
    win_puts(win, 6, 2, kAttrLabel, "---                   ----                  ------");

    int month = 0;
    int day = 0;
    day_to_month_day(season_year, 7 * week, &month, &day);
    win_printf(win, 1, 36, kAttrLabel, "ending %02d/%02d/%02d", t.end_year, month, day);

    for (int tour = 1; tour <= 3; ++tour) {
        const int col = 22 * (tour - 1) + 2;
        // The year of the search is that of the tournament last read into
        // the buffer: a tour searched after another tour's tournament of an
        // earlier year is searched in that year. A failed read leaves the
        // buffer as it was.
        auto key = league::tournament_key_tour_date(static_cast<std::int16_t>(tour), t.end_year,
                                                static_cast<std::int16_t>(month),
                                                static_cast<std::int16_t>(day));
        store_key_value(league::kKeyTourDate, key.data());
        const bool found = league::find_le(league::kKeyTourDate, key.data(), &t) == 0 &&
                           day_of_year(t.end_year, t.end_month, t.end_day) >= 7 * week - 7 &&
                           t.tour == tour;
        for (int row = 7; row <= 9; ++row) {
            win_puts(win, row, col, kAttrLabel, kBlankColumn);
        }
        if (found) {
            win_printf(win, 7, col, kAttrLabel, "%02d/%02d/%02d  %02d/%02d/%02d", t.start_year,
                       t.start_month, t.start_day, t.end_year, t.end_month, t.end_day);
            win_printf(win, 8, col, kAttrLabel, "%-20.20s", t.name);
            win_printf(win, 9, col, kAttrLabel, "%-20.20s", t.location);
        } else {
            win_puts(win, 7, col, kAttrLabel, "<NONE>");
        }
    }
}

} // namespace

int open_set_week_window() {
    int win = win_create(11, 66, kAttrLabel, true);
    win_move(win, 5, 7);
    win_set_label(win, 1, 0, kAttrLabel, "< Set Week >");
    win_set_border(win, kAttrLabel, kWindowBox);
    win_show(win, true, true);
    win_set_view(win, 11, 66);
    return win;
}

void show_set_week(int win, int w) {
    CurrentWeek = static_cast<std::int16_t>(w);
    win_printf(win, 1, 2, kAttrLabel, "The current week is now set to %02d", w);
    show_week_tournaments(win, w);
}

void set_week() {
    int win = open_set_week_window();

    store_open("golf.par"); // without a store the week can still be set

    std::int16_t w = CurrentWeek;
    for (;;) {
        show_set_week(win, w);

        int escaped = 0;
        do {
            win_goto(win, 3, 2);
            win_clear_eol(win);
            escaped = prompt_value(win, 3, 2, "Enter new week number or <ESC>", 33, 2, "99", &w, 1,
                                   kFieldInt16);
            if (escaped != 0) {
                w = CurrentWeek;
            }
        } while (w < 0 || w > 51);
        if (escaped != 0) {
            break;
        }
    }

    win_destroy(win, status_window);
    win_printf(status_window, 2, 48, kAttrWeek, "%02d", CurrentWeek);
    win_show(status_window, true, true);

    store_close();
    // The week is in force for this run either way; a secretary told that
    // it is not on disk can free the disk or the folder and set it again.
    std::string refused;
    if (save_current_week(&refused) == 0) {
        if (!refused.empty())
            show_print_notice("The week could not be saved in curwk.dat: " + refused +
                              ". Remove it and set the week again.");
        else
            show_print_notice("The week could not be saved in curwk.dat: the program will start "
                              "again with the week saved before. Set the week again once the "
                              "data folder can be written.");
    }
}
