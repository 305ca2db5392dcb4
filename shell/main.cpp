// fairquill: the league secretary's program. It works on the files of the
// current directory and takes no arguments.
#include "reports/results_report.h"
#include "shell/set_week.h"
#include "shell/startup.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace {

// The handler of each menu item. Screens and reports that are not here yet
// come back to the menu at once.
MenuHandler handler_for(MenuAction action) {
    switch (action) {
    case MenuAction::kSetWeek:
        return set_week;
    case MenuAction::kRebuildDirections:
        return rebuild_directions;
    case MenuAction::kTournamentResults:
        return tournament_results_report;
    default:
        return [] {};
    }
}

} // namespace

int main() {
    ui::kit_init_terminal();
    start_up();
    MainMenu menu = build_main_menu(handler_for);
    run_main_menu(menu);
    kit_exit(0);
}
