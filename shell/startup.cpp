// Start-up: the files read first, the three windows of the main screen and
// the main menu tree.
#include "shell/startup.h"

#include "db/store.h"
#include "reports/printer_profile.h"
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

namespace {

// Indexes of the submenu items, the parents of the table below.
constexpr int kScores = 1;
// These are positions in kMainMenuItems counted from 0: " Misc Reports" is row 10. A row added or
// removed above a submenu shifts its number, and the constant must change with it.
constexpr int kMisc = 10;
constexpr int kDisplayTournaments = 12;
constexpr int kDisplayRoster = 17;
constexpr int kUtilities = 21;

} // namespace

// A submenu must stand before its children, because building the menu looks up the parent's id
// among the items already added. Quit must stay last, since the last row is taken as the quit
// item. A parent of -1 means the top level.
const MainMenuItem kMainMenuItems[kMainMenuItemCount] = {
    {" Set Current Week", 'W', -1, MenuAction::kSetWeek},
    {" Enter Weekly Scores", 'S', -1, MenuAction::kSubmenu},
    {" PGA  Tournament Scores", 'P', kScores, MenuAction::kScoresPga},
    {" LPGA Tournament Scores", 'L', kScores, MenuAction::kScoresLpga},
    {" SENIOR Tournament Scores ", 'S', kScores, MenuAction::kScoresSenior},
    {" Print Weekly Report ", 'R', -1, MenuAction::kWeeklyReport},
    {" Tournament Schedule ", 'S', -1, MenuAction::kTournamentSchedule},
    {" Roster of Golfers", 'R', -1, MenuAction::kGolferRoster},
    {" Team Owners", 'T', -1, MenuAction::kTeamOwners},
    {" League Data Base", 'L', -1, MenuAction::kLeague},
    {" Misc Reports", 'M', -1, MenuAction::kSubmenu},
    {" Tournament Results", 'R', kMisc, MenuAction::kTournamentResults},
    {" Display Tournaments ", 'T', kMisc, MenuAction::kSubmenu},
    {" PGA    Tournaments ", 'P', kDisplayTournaments, MenuAction::kListTournamentsPga},
    {" LPGA   Tournaments ", 'L', kDisplayTournaments, MenuAction::kListTournamentsLpga},
    {" SENIOR Tournaments ", 'S', kDisplayTournaments, MenuAction::kListTournamentsSenior},
    {" ALL    Tournaments ", 'A', kDisplayTournaments, MenuAction::kListTournamentsAll},
    {" Display Roster", 'R', kMisc, MenuAction::kSubmenu},
    {" PGA    Roster ", 'P', kDisplayRoster, MenuAction::kListRosterPga},
    {" LPGA   Roster ", 'L', kDisplayRoster, MenuAction::kListRosterLpga},
    {" SENIOR Roster ", 'S', kDisplayRoster, MenuAction::kListRosterSenior},
    {" Utilities     ", 'U', -1, MenuAction::kSubmenu},
    {" Select Printer ", 'S', kUtilities, MenuAction::kSelectPrinter},
    {" Test Printer   ", 'T', kUtilities, MenuAction::kTestPrinter},
    {" Rebuild Directions ", 'R', kUtilities, MenuAction::kRebuildDirections},
    {" Quit", 'Q', -1, MenuAction::kQuit},
};

// The store is open only while some screens or reports work, so the hook checks before it closes.
void close_store_on_exit() {
    if (store_is_open()) {
        store_close();
    }
}

void start_up() {
    // A signal or a fatal error while a screen has the store open must not
    // leave a data file marked open.
    ui::kit_set_exit_hook(close_store_on_exit);

    // The week is loaded before the windows are drawn because the status window prints
    // CurrentWeek.
    load_current_week();
    load_printer_profile();

    banner_window = win_open(1, 78, 1, 1, kWindowBox, "");
    win_printf(banner_window, 0, 16, 1, "The Original FAIRQUILL System for %d", season_year);

    // The menu is drawn over the main window, which stays empty.
    main_window = win_create(15, 78, 1, true);
    win_move(main_window, 4, 1);
    win_set_border(main_window, 1, kWindowBox);
    win_show(main_window, true, true);

    status_window = win_create(3, 78, 1, false);
    win_move(status_window, 21, 1);
    win_set_border(status_window, 1, kWindowBox);
    win_puts(status_window, 1, 11, 1, kStatusNotice);
    // The text before the number is 21 characters long, so the digits start at column 27 + 21 =
    // 48. set_week rewrites only the digits at that column, so moving or rewording this text means
    // changing it there too.
    win_printf(status_window, 2, 27, 13, "The Current Week is: %02d", CurrentWeek);
    win_show(status_window, true, true);
}

MainMenu build_main_menu(const MenuHandlerFor& handler_for) {
    MainMenu m;
    m.menu = menu_create(2);
    menu_set_position(m.menu, 5, 25);
    menu_set_border(m.menu, kMenuBox);
    for (int i = 0; i < kMainMenuItemCount; ++i) {
        const MainMenuItem& item = kMainMenuItems[i];
        MenuHandler handler;
        if (item.action != MenuAction::kSubmenu && item.action != MenuAction::kQuit) {
            // Submenus and Quit keep an empty handler, and handler_for is not asked about them.
            handler = handler_for(item.action);
        }
        // Turns a table row into a menu id, with 0 for the top level. " PGA    Roster " names row
        // 17, so it goes under the id stored in m.items[17].
        int parent = item.parent < 0 ? 0 : m.items[item.parent];
        m.items[i] = menu_add_item(item.text, 0, item.letter, 0, parent, m.menu, handler);
    }
    // Every item but Quit runs its handler and leaves the menu running.
    for (int i = 0; i < kMainMenuItemCount - 1; ++i) {
        menu_item_option(m.items[i], 0);
    }
    m.quit_item = m.items[kMainMenuItemCount - 1];
    return m;
}

// A max_runs of 0 or less sets no limit. With 2, the menu is run at most twice, and 0 is returned
// if Quit was chosen neither time; choosing Quit returns 1 at once.
int run_main_menu(const MainMenu& menu, int max_runs) {
    // Leaving the top level with Esc only brings the menu back.
    for (int runs = 0; max_runs <= 0 || runs < max_runs; ++runs) {
        if (menu_run(menu.menu, 0) == menu.quit_item) {
            return 1;
        }
    }
    return 0;
}

int open_rebuild_directions() {
    int win = win_create(4, 64, 1, true);
    win_move(win, 5, 9);
    win_set_label(win, 1, 0, 1, "< Rebuild Directions >");
    win_set_border(win, 1, kWindowBox);
    win_show(win, true, true);
    win_set_view(win, 4, 64);
    win_puts(win, 1, 2, 1, "If you encounter 'ISAM' errors while running FAIRQUILL then");
    win_puts(win, 2, 2, 1, "Exit this program and from the DOS prompt type:      QVLMEND");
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
