// fairquill: the league secretary's program. It works on the files of the
// current directory and takes no arguments for its work: only --help and
// --version.
#include <cstdio>
#include <cstring>

#include "db/store.h"
#include "reports/print_outputs.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "shell/status_line.h"
#include "ui/backend.h"
#include "ui/kit.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fairquill\n"
                    "The league secretary's program, full screen, on the league's data files\n"
                    "of the current directory (golf.par, curwk.dat, qvlprint.dat, ...).\n"
                    "Print jobs go to print/ there. See fairquill(1).\n");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("fairquill %s\n", FQ_VERSION);
        return 0;
    }
    if (argc > 1) {
        std::fprintf(
            stderr,
            "fairquill: unknown argument '%s': fairquill takes no arguments; start it in the "
            "league's data folder (fairquill --help)\n",
            argv[1]);
        return 2;
    }
    // The league is this program's for as long as it runs: the screens open
    // and close the store one at a time, and no other program may change
    // the files in between (db/store.h, store_lock).
    if (store_lock("golf.par", "fairquill", false) == kStoreInUse) {
        std::fprintf(stderr, "fairquill: %s\n", store_in_use_text());
        return 1;
    }
    ui::kit_init_terminal();
    start_up();
    // Every print job is also drawn as a PDF beside it, by the renderer
    // beside this program (fairquill-pdf) in a process of its own while the
    // secretary goes on, and sent on to the printer command of print.conf
    // when there is one.
    attach_print_job_outputs(show_print_notice, print_command_watch());
    MainMenu menu = build_main_menu();
    run_main_menu(menu);
    kit_exit(0);
}
