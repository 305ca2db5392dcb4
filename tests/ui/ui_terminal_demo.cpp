// A small program on the real terminal backend, driven by ui_terminal_test
// through tmux: a banner, a menu, a form, a key echo, a suspended screen and
// a crash, and an exit hook that leaves a file behind.
#include "ui/backend.h"
#include "ui/kit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Gives each menu item one part of the kit to exercise on a live terminal. The handlers share
// status_win: they name it when destroying their own window, and the form prints its outcome
// there, so main creates it before it runs the menu. main records its process id, starts the kit,
// sets the exit hook, draws the windows and then loops on the menu until Quit.
int status_win = 0;

void exit_hook() {
    if (FILE* f = std::fopen("exit-hook.txt", "w")) {
        std::fputs("closed\n", f);
        std::fclose(f);
    }
}

void show_keys() {
    int w = win_create(8, 40, 0x1F, true);
    win_move(w, 8, 20);
    win_set_label(w, 1, 0, 0x1E, "< Keys >");
    win_set_border(w, 0x1F, kWindowBox);
    win_show(w, true, true);
    win_puts(w, 0, 1, 0x1F, "Press keys, Esc to end");
    int row = 1;
    for (;;) {
        int k = key_read();
        if (k == kKeyEsc)
            break;
        win_printf(w, row, 1, 0x1F, "key: 0x%04X", static_cast<unsigned>(k));
        // Cycles through rows 1 to 7 of the 8-row window, 6 giving 7 and 7 giving 1, so row 0
        // keeps the prompt.
        row = row % 7 + 1;
    }
    win_destroy(w, status_win);
}

void run_form() {
    // Static, so what was typed is still there when the form is opened again; 16 bytes hold the
    // field's 15 characters and the terminator.
    static char name[16] = "";
    static int money = 0;
    int w = win_create(6, 50, 0x07, true);
    win_move(w, 8, 15);
    win_set_border(w, 0x07, kWindowBox);
    win_show(w, true, true);
    Form* f = form_create(2, 0, nullptr);
    form_field(f, 0, kFieldText, 1, 2, "Name", 10, 15, nullptr, name, 1);
    form_field(f, 1, kFieldMoney, 2, 2, "Money", 10, 10, "99,999,999", &money, 1);
    form_field_reload(f, 0, true);
    form_field_reload(f, 1, true);
    int r = form_run(f, w, 1);
    form_destroy(f);
    win_destroy(w, status_win);
    win_printf(status_win, 0, 2, 0x0E, "form: %d name=[%s] money=%d      ", r, name, money);
}

void suspended_listing() {
    screen_suspend();
    std::printf("plain line one\nplain line two\nPress a key\n");
    int k = key_read();
    std::printf("got 0x%04X\n", static_cast<unsigned>(k));
    screen_resume();
}

} // namespace

int main() {
    // Written to the working directory before the terminal is taken over, so the id is there by
    // the time the banner shows.
    if (FILE* f = std::fopen("demo.pid", "w")) {
        std::fprintf(f, "%d\n", static_cast<int>(getpid()));
        std::fclose(f);
    }
    ui::kit_init_terminal();
    ui::kit_set_exit_hook(exit_hook);
    std::fprintf(stderr, "held until the end\n");
    int banner = win_open(1, 78, 1, 1, kWindowBox, "");
    win_puts(banner, 0, 16, 1, "Terminal demo");
    status_win = win_create(3, 78, 1, false);
    win_move(status_win, 21, 1);
    win_set_border(status_win, 1, kWindowBox);
    win_puts(status_win, 1, 11, 1, "Ctrl-Enter (also Ctrl-J or F10) saves, Esc cancels");
    win_show(status_win, true, true);
    int menu = menu_create(2);
    menu_set_position(menu, 5, 25);
    menu_set_border(menu, kMenuBox);
    int items[] = {
        menu_add_item(" Form", 0, 'F', 0, 0, menu, run_form),
        menu_add_item(" Keys", 0, 'K', 0, 0, menu, show_keys),
        menu_add_item(" Suspend", 0, 'S', 0, 0, menu, suspended_listing),
        menu_add_item(" Crash", 0, 'C', 0, 0, menu, [] { std::abort(); }),
    };
    // Option 0 keeps the menu running after these handlers. Quit is added after the loop and keeps
    // its option set, so choosing it ends menu_run with its id.
    for (int id : items)
        menu_item_option(id, 0);
    int quit = menu_add_item(" Quit", 0, 'Q', 0, 0, menu, nullptr);
    // Esc at the top level makes menu_run return 0, which is not quit, so the menu just starts
    // again.
    while (menu_run(menu, 0) != quit) {
    }
    kit_exit(0);
}
