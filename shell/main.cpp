// fairquill: the league secretary's program. It works on the files of the
// current directory and takes no arguments for its work: only --help and
// --version.
#include <cstdio>
#include <cstring>

#include "reports/listings.h"
#include "reports/print_outputs.h"
#include "reports/results_report.h"
#include "screens/golfer_roster.h"
#include "screens/league_screen.h"
#include "screens/team_owner_screen.h"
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
    case MenuAction::kListTournamentsPga:
        return [] { list_tournaments(1); };
    case MenuAction::kListTournamentsLpga:
        return [] { list_tournaments(2); };
    case MenuAction::kListTournamentsSenior:
        return [] { list_tournaments(3); };
    case MenuAction::kListTournamentsAll:
        return [] { list_tournaments(4); };
    case MenuAction::kListRosterPga:
        return [] { list_roster(1); };
    case MenuAction::kListRosterLpga:
        return [] { list_roster(2); };
    case MenuAction::kListRosterSenior:
        return [] { list_roster(3); };
    case MenuAction::kSelectPrinter:
        return select_printer;
    case MenuAction::kTestPrinter:
        return test_printer;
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
    case MenuAction::kTeamOwners:
        return team_owner_screen;
    case MenuAction::kLeague:
        return league_screen;
    default:
        return [] {};
    }
}

} // namespace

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
    ui::kit_init_terminal();
    start_up();
    // Every print job is also drawn as a PDF beside it, and sent on to the
    // printer command of print.conf when there is one.
    attach_print_job_outputs(show_print_notice);
    MainMenu menu = build_main_menu(handler_for);
    run_main_menu(menu);
    kit_exit(0);
}
