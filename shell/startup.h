// Start-up of the program (the main menu is in shell/main_menu.h), and the
// Rebuild Directions screen.
#pragma once

#include "ui/kit.h"

// The windows that live from start-up to Quit.
extern int banner_window;
extern int main_window;
extern int status_window;

// The status window's notice line: the keys of the data-entry screens.
inline constexpr const char kStatusNotice[] =
    "Keys: Ctrl-Enter (or Ctrl-J, F10) saves  -  Esc cancels";

// Start-up up to the menu: the current week, the printer profile, the
// banner, the main window and the status window; registers the kit's exit
// hook (end_of_run). A week file or printer profile that is not a regular
// file (a link, a FIFO) is not read, and a notice says so.
void start_up();

// The directions for repairing the data files with the rebuild utility:
// shown until a key is pressed.
void rebuild_directions();
// Its two halves: the window with the directions (returns the window), and
// its removal that makes the status window current again.
int open_rebuild_directions();
void close_rebuild_directions(int win);

// Closes the store when it is open.
void close_store_on_exit();
// The kit's exit hook, run on every way out (Quit, a fatal error, a signal
// that ends the program): stops a printer command that runs, closes the
// store, then waits up to kPdfWaitAtEndMs for the PDFs being drawn.
void end_of_run();
inline constexpr int kPdfWaitAtEndMs = 2000;
