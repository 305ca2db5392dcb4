// The main menu: one table of its items, nested as the user sees them, from
// which the kit's menu tree and what each item runs are both built.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>

#include "ui/kit.h"

// What choosing an item does: opens a screen, prints a report, ... An item
// for one tour is a small lambda over the function that takes the tour.
using MenuAction = void (*)();

// The action of Quit. Choosing Quit ends run_main_menu, after which main ends
// the program; the function itself is never run.
void quit_program();

// One item of the main menu: it has an action or it opens its children,
// never both.
struct MenuEntry {
    const char* text;                               // as drawn, blanks included
    char letter;                                    // the key that moves the highlight to it
    MenuAction action = nullptr;                    // nullptr for a submenu
    std::initializer_list<MenuEntry> children = {}; // a submenu's items, top down
};

// The top level of the main menu, top down.
std::span<const MenuEntry> main_menu_items();

// An item with the items it lies under: from the top level down to it.
using MenuPath = std::span<const MenuEntry* const>;

// Gives the handler the kit runs when an item is chosen; asked once for each
// item with an action but Quit. Without one, each item runs its own action;
// a test gives handlers that note which item was chosen.
using MenuHandlerFor = std::function<MenuHandler(MenuPath)>;

struct MainMenu {
    int menu = 0;      // the kit's menu
    int quit_item = 0; // the kit's handle of Quit
};

// Creates the kit's menu from the table, items in table order; every item
// but Quit runs its handler and leaves the menu running. Without handlers
// given, each item runs its action and then shows on the status line what
// the report did (run_menu_action).
MainMenu build_main_menu(const MenuHandlerFor& handler_for = {});

// Runs the menu again and again until Quit is chosen, then returns 1. With
// max_runs > 0 it gives up after that many runs and returns 0 (tests).
int run_main_menu(const MainMenu& menu, int max_runs = 0);
