// fairquill-data season new [--year YYYY] [--keep-rosters] [--force]: the
// end of the season and the start of the next (season/new_season.h).
//
// The season that ends is kept in seasons/YYYY of the data folder; the new
// one is year YYYY (the next year without --year) at week 0, with the
// league, its teams and the golfers, and no schedule: the new schedule
// comes in with import tournaments. A current week before the week of the
// schedule's last tournament is refused without --force. Everything said
// goes to the standard error but the summary of what was done.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "season/new_season.h"
#include "tools/data_commands.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: fairquill-data season new [--year YYYY] [--keep-rosters] [--force]\n");
    return 2;
}

int run_season(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "new") != 0)
        return usage();
    season::NewSeasonRequest request;
    bool force = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--year") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long year = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || end == argv[i] || year < 1 || year > 9999)
                return usage();
            request.year = static_cast<int>(year);
        } else if (std::strcmp(argv[i], "--keep-rosters") == 0) {
            request.keep_rosters = true;
        } else if (std::strcmp(argv[i], "--force") == 0) {
            force = true;
        } else {
            return usage();
        }
    }

    const season::SeasonEnd end = season::look_at_season_end(request);
    if (!end.refusal.empty()) {
        std::fprintf(stderr, "season new: %s; nothing was changed\n", end.refusal.c_str());
        return 1;
    }
    if (!end.at_end() && !force) {
        std::fprintf(stderr,
                     "season new: the current week is %d and the schedule's last tournament is "
                     "in week %d: the %d season is not over. Add --force to start the %d season "
                     "all the same; nothing was changed\n",
                     end.week, end.last_week, end.ending_year, end.new_year);
        return 1;
    }
    const season::NewSeasonResult r = season::start_new_season(request, end);
    for (const season::RollOverNotice& n : r.notices)
        std::fprintf(stderr, "season new: golfer %d: %s stops at its maximum, %lld (the season makes it %lld)\n",
                     n.golfer_id, n.figure.c_str(), static_cast<long long>(n.kept),
                     static_cast<long long>(n.wanted));
    if (!r.ok) {
        std::fprintf(stderr, "season new: %s; nothing was changed\n", r.error.c_str());
        return 1;
    }
    std::printf("season new: the %d season is kept in %s\n", end.ending_year, end.archive.c_str());
    std::printf("season new: the %d season begins at week 0: %d golfers carried over, %d teams %s, "
                "%d tournaments removed, %d weeks of points cleared in history.csv\n",
                end.new_year, r.golfers, r.teams,
                request.keep_rosters ? "cleared but for their rosters" : "cleared", r.tournaments_removed,
                r.history_lines);
    std::printf("season new: bring in the %d schedule with: fairquill-data import tournaments FILE.csv\n",
                end.new_year);
    if (!r.warning.empty()) {
        std::fprintf(stderr, "season new: %s\n", r.warning.c_str());
        return 1;
    }
    return 0;
}

const FairquillDataCommand season_command(
    "season", run_season,
    "season new [--year YYYY] [--keep-rosters] [--force]\n"
    "                        end the season (kept in seasons/YYYY) and start the next at week 0");

} // namespace
