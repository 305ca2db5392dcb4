// The New Season dialog: what ends and what begins, the new season's year
// (the next year stands in the field: Enter takes it), a warning when weeks of the schedule are
// still to come, Y to start it (N or Esc changes nothing), and then what was
// done or why nothing was.
#include "shell/new_season.h"

#include <cstdint>
#include <string>

#include "season/new_season.h"
#include "season/week.h"
#include "shell/startup.h"
#include "ui/kit.h"

namespace {

constexpr int kRows = 6;
constexpr int kCols = 64;
constexpr int kTextCols = kCols - 4;
constexpr int kAttrPrompt = 9;
constexpr int kAttrTitle = 10;

int open_window() {
    const int win = win_create(kRows, kCols, kAttrPrompt, true);
    win_move(win, 9, 7);
    win_set_label(win, 1, 0, kAttrPrompt, "< New Season >");
    win_set_border(win, kAttrPrompt, kWindowBox);
    win_show(win, true, true);
    win_set_view(win, kRows, kCols);
    return win;
}

// A line of the window, cleared first and cut to its width.
void say(int win, int row, int attr, const std::string& text) {
    win_goto(win, row, 2);
    win_clear_eol(win);
    win_puts(win, row, 2, attr, text.substr(0, kTextCols).c_str());
}

// A text too long for one line over two (from row), broken at a blank,
// then a key.
void say_and_wait(int win, int row, int attr, const std::string& text) {
    std::size_t cut = text.size();
    if (cut > static_cast<std::size_t>(kTextCols)) {
        cut = text.rfind(' ', kTextCols);
        if (cut == std::string::npos)
            cut = kTextCols;
    }
    say(win, row, attr, text.substr(0, cut));
    say(win, row + 1, attr, cut < text.size() ? text.substr(text.find_first_not_of(' ', cut)) : "");
    say(win, kRows - 1, kAttrPrompt, "Press any key to continue .... ");
    key_read();
}

// Y, or N or Esc.
bool confirmed() {
    for (;;) {
        const int key = key_read();
        if (key == 'Y' || key == 'y')
            return true;
        if (key == 'N' || key == 'n' || key == kKeyEsc)
            return false;
    }
}

// The banner and the status line show the new season and its week.
void show_new_week() {
    win_printf(banner_window, 0, 16, kAttrLabel, "The Original FAIRQUILL System for %d", season_year);
    win_printf(status_window, 2, 27, kAttrWeek, "The Current Week is: %02d", CurrentWeek);
}

void run(int win) {
    season::NewSeasonRequest request;
    season::SeasonEnd end = season::look_at_season_end(request);
    if (!end.refusal.empty()) {
        beep();
        say_and_wait(win, 1, kAttrError, end.refusal);
        return;
    }
    say(win, 0, kAttrTitle,
        "The " + std::to_string(end.ending_year) + " season ends and is kept in " + end.archive);
    // The next year stands in the field: Enter takes it.
    auto year = static_cast<std::int16_t>(end.ending_year + 1);
    if (prompt_value(win, 1, 2, "Year of the new season", 26, 4, "9999", &year, 1, kFieldInt16) != 0)
        return;
    request.year = year;
    say(win, 1, kAttrPrompt, "Year of the new season: " + std::to_string(request.year));
    end = season::look_at_season_end(request);
    if (!end.refusal.empty()) {
        beep();
        say_and_wait(win, 2, kAttrError, end.refusal);
        return;
    }
    if (!end.at_end())
        say(win, 2, kAttrError,
            "Week " + std::to_string(end.week) + " is not the end: the last tournament is in week " +
                std::to_string(end.last_week));
    say(win, 3, kAttrPrompt,
        "Start the " + std::to_string(end.new_year) + " season at week 00 (Y/N) ?  ");
    if (!confirmed())
        return;
    say(win, 3, kAttrPrompt, "Keeping the " + std::to_string(end.ending_year) + " season ...");
    const season::NewSeasonResult r = season::start_new_season(request, end);
    if (!r.ok) {
        beep();
        say_and_wait(win, 3, kAttrError, r.error + "; nothing was changed");
        return;
    }
    show_new_week();
    // Figures that stopped at their maximum: how many, and the first.
    say(win, 2, kAttrPrompt,
        r.notices.empty() ? std::string()
                          : std::to_string(r.notices.size()) +
                                (r.notices.size() == 1 ? " figure stops at its"
                                                       : " figures stop at their") +
                                " maximum (golfer " +
                                std::to_string(r.notices.front().golfer_id) + ": " +
                                r.notices.front().figure + ")");
    say(win, 3, kAttrTitle,
        "The " + std::to_string(end.new_year) + " season has begun: import its schedule");
    say_and_wait(win, 4, r.warning.empty() ? kAttrPrompt : kAttrError, r.warning);
}

} // namespace

void new_season() {
    const int win = open_window();
    run(win);
    win_destroy(win, status_window);
    win_show(status_window, true, true);
}
