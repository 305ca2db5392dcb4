// The main menu's items and the building of the kit's menu from them.
#include "shell/main_menu.h"

#include <vector>

#include "reports/listings.h"
#include "reports/results_report.h"
#include "screens/golfer_roster.h"
#include "screens/league_screen.h"
#include "screens/team_owner_screen.h"
#include "screens/tournament.h"
#include "screens/weekly_scores.h"
#include "shell/new_season.h"
#include "shell/printer_select.h"
#include "shell/set_week.h"
#include "shell/startup.h"
#include "shell/status_line.h"
#include "weekly/weekly_report.h"

namespace {

// The menu as the user sees it. A text's blanks are drawn, and the widest
// text of a level sets the width of its box. A letter moves the highlight to
// the next item that bears it, so several items of a level may share one.
// The tours are 1 PGA, 2 LPGA, 3 SENIOR; the schedule's 4 is all tours.
// clang-format off
constexpr MenuEntry kMainMenu[] = {
    {" Set Current Week", 'W', set_week},
    {" Enter Weekly Scores", 'S', nullptr, {
        {" PGA  Tournament Scores", 'P', [] { enter_weekly_scores(1); }},
        {" LPGA Tournament Scores", 'L', [] { enter_weekly_scores(2); }},
        {" SENIOR Tournament Scores ", 'S', [] { enter_weekly_scores(3); }},
    }},
    {" Print Weekly Report ", 'R', print_weekly_report},
    {" Tournament Schedule ", 'S', tournament_screen},
    {" Roster of Golfers", 'R', golfer_roster_screen},
    {" Team Owners", 'T', team_owner_screen},
    {" League Data Base", 'L', league_screen},
    {" Misc Reports", 'M', nullptr, {
        {" Tournament Results", 'R', tournament_results_report},
        {" Display Tournaments ", 'T', nullptr, {
            {" PGA    Tournaments ", 'P', [] { list_tournaments(1); }},
            {" LPGA   Tournaments ", 'L', [] { list_tournaments(2); }},
            {" SENIOR Tournaments ", 'S', [] { list_tournaments(3); }},
            {" ALL    Tournaments ", 'A', [] { list_tournaments(4); }},
        }},
        {" Display Roster", 'R', nullptr, {
            {" PGA    Roster ", 'P', [] { list_roster(1); }},
            {" LPGA   Roster ", 'L', [] { list_roster(2); }},
            {" SENIOR Roster ", 'S', [] { list_roster(3); }},
        }},
    }},
    {" Utilities     ", 'U', nullptr, {
        {" Select Printer ", 'S', select_printer},
        {" Test Printer   ", 'T', test_printer},
        {" Rebuild Directions ", 'R', rebuild_directions},
        {" New Season ", 'N', new_season},
    }},
    {" Quit", 'Q', quit_program},
};
// clang-format on

// Adds the items of one level under parent (0: the top level), each followed
// by its children, so that the kit's handles follow the table's order.
void add_items(std::span<const MenuEntry> items, int parent, int menu,
               const MenuHandlerFor& handler_for, std::vector<const MenuEntry*>& path,
               int& quit_item) {
    for (const MenuEntry& e : items) {
        path.push_back(&e);
        const bool quits = e.action == quit_program;
        MenuHandler handler;
        if (e.action != nullptr && !quits) {
            handler = handler_for ? handler_for(path)
                                  : MenuHandler([action = e.action] { run_menu_action(action); });
        }
        const int item = menu_add_item(e.text, 0, e.letter, 0, parent, menu, handler);
        if (quits) {
            quit_item = item; // its option stays set: choosing it ends menu_run
        } else {
            menu_item_option(item, 0);
        }
        add_items(e.children, item, menu, handler_for, path, quit_item);
        path.pop_back();
    }
}

} // namespace

void quit_program() {}

std::span<const MenuEntry> main_menu_items() {
    return kMainMenu;
}

MainMenu build_main_menu(const MenuHandlerFor& handler_for) {
    MainMenu m;
    m.menu = menu_create(2);
    menu_set_position(m.menu, 5, 25);
    menu_set_border(m.menu, kMenuBox);
    std::vector<const MenuEntry*> path;
    add_items(kMainMenu, 0, m.menu, handler_for, path, m.quit_item);
    return m;
}

int run_main_menu(const MainMenu& menu, int max_runs) {
    // Leaving the top level with Esc only brings the menu back.
    for (int runs = 0; max_runs <= 0 || runs < max_runs; ++runs) {
        if (menu_run(menu.menu, 0) == menu.quit_item) {
            return 1;
        }
    }
    return 0;
}
