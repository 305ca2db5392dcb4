// fairquill: the league secretary's program. It works on the files of the
// current directory and takes no arguments.
#include "reports/results_report.h"
#include "screens/golfer_roster.h"
#include "screens/tournament.h"
#include "screens/weekly_scores.h"
#include "shell/printer_select.h"
#include "shell/set_week.h"
#include "shell/startup.h"
#include "ui/backend.h"
#include "ui/kit.h"
#include "weekly/weekly_report.h"

namespace {

// The handler of each menu item. Screens and reports that are not here yet
// come back to the menu at once.
MenuHandler handler_for(MenuAction action) {
    switch (action) {
    case MenuAction::kSetWeek:
        return set_week;
    case MenuAction::kSelectPrinter:
        return select_printer;
    case MenuAction::kRebuildDirections:
        return rebuild_directions;
    case MenuAction::kWeeklyReport:
        return print_weekly_report;
    case MenuAction::kTournamentResults:
        return tournament_results_report;
    case MenuAction::kScoresPga:
        return [] { enter_weekly_scores(1); };
    case MenuAction::kScoresLpga:
        return [] { enter_weekly_scores(2); };
    case MenuAction::kScoresSenior:
        return [] { enter_weekly_scores(3); };
    case MenuAction::kTournamentSchedule:
        return tournament_screen;
    case MenuAction::kGolferRoster:
        return golfer_roster_screen;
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
