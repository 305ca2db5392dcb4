// Start-up of the program, the main menu tree and its loop, and the Rebuild
// Directions screen.
#pragma once

#include <functional>

#include "ui/kit.h"

// The windows that live from start-up to Quit.
extern int banner_window;
extern int main_window;
extern int status_window;

// The status window's notice line: the keys of the data-entry screens.
inline constexpr const char kStatusNotice[] =
    "Keys: Ctrl-Enter (or Ctrl-J, F10) saves  -  Esc cancels";

// What a main menu item does when it is chosen.
enum class MenuAction {
    kSubmenu, // opens its children
    kSetWeek,
    kScoresPga,
    kScoresLpga,
    kScoresSenior,
    kWeeklyReport,
    kTournamentSchedule,
    kGolferRoster,
    kTeamOwners,
    kLeague,
    kTournamentResults,
    kListTournamentsPga,
    kListTournamentsLpga,
    kListTournamentsSenior,
    kListTournamentsAll,
    kListRosterPga,
    kListRosterLpga,
    kListRosterSenior,
    kSelectPrinter,
    kTestPrinter,
    kRebuildDirections,
    kQuit, // ends the program
};

struct MainMenuItem {
    const char* text;
    char letter;
    int parent; // index of the parent item in kMainMenuItems, -1 = top level
    MenuAction action;
};

inline constexpr int kMainMenuItemCount = 26;
extern const MainMenuItem kMainMenuItems[kMainMenuItemCount];

struct MainMenu {
    int menu = 0;
    int items[kMainMenuItemCount] = {}; // the kit's item handles, table order
    int quit_item = 0;
};

// Gives the handler of an action; called for every item but the submenus
// and Quit.
using MenuHandlerFor = std::function<MenuHandler(MenuAction)>;

// Start-up up to the menu: the current week, the printer profile, the
// banner, the main window and the status window; registers the kit's exit
// hook that closes the store.
void start_up();

// Creates the main menu with its 26 items; every item but Quit runs its
// handler and leaves the menu running.
MainMenu build_main_menu(const MenuHandlerFor& handler_for);

// Runs the menu again and again until Quit is chosen, then returns 1. With
// max_runs > 0 it gives up after that many runs and returns 0 (tests).
int run_main_menu(const MainMenu& menu, int max_runs = 0);

// The directions for repairing the data files with the rebuild utility:
// shown until a key is pressed.
void rebuild_directions();
// Its two halves: the window with the directions (returns the window), and
// its removal that makes the status window current again.
int open_rebuild_directions();
void close_rebuild_directions(int win);

// Closes the store when it is open; the kit runs it on every way out.
void close_store_on_exit();
