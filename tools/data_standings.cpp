// fairquill-data export standings [--html FILE]: the season standings of
// the reporting team's league (the first team of the owner file) after the
// current week of curwk.dat, from the points on file.
//
// CSV on the standard output: rank, owner_id, team, one column of points for
// each week of the season so far (week_1, week_2, ...; week_0 alone at week
// 0), season_total and behind (the points behind the leader), in the order
// the league summary ranks the teams; points with their tenth ("131.5").
// With --html, the standings page (the table and the chart) is written to
// FILE instead.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "db/store.h"
#include "reports/standings_chart.h"
#include "reports/text_format.h"
#include "season/points_history.h"
#include "season/standings.h"
#include "season/week.h"
#include "tools/csv.h"
#include "tools/data_commands.h"
#include "charset/cp437.h"
#include "tools/data_text.h"

namespace {

std::string standings_csv(const season::Standings& s) {
    std::string out;
    csv::Writer w(&out);
    w.field("rank").field("owner_id").field("team");
    for (int week = s.first_week; week <= s.last_week; ++week)
        w.field("week_" + std::to_string(week));
    w.field("season_total").field("behind");
    w.end_row();
    int rank = 0;
    for (const season::TeamStanding& t : s.teams) {
        w.number(++rank).number(t.owner_id).field(charset::cp437_to_utf8(t.name));
        for (const std::int16_t p : t.points)
            w.field(season::points_text(p));
        w.field(season::points_text(t.total())).field(season::points_text(t.behind));
        w.end_row();
    }
    return out;
}

bool write_file(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

int export_standings(int argc, char** argv) {
    const char* html = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--html") == 0)
        html = argv[2];
    else if (argc != 1) {
        std::fprintf(stderr, "usage: fairquill-data export standings [--html FILE]\n");
        return 2;
    }
    data_text::load_current_week_telling("export");
    if (store_open("golf.par") != 0) {
        std::fprintf(stderr, "export: cannot open the data set through golf.par: isam_err=%d "
                             "isam_fil=%d (%s)\n",
                     isam_err, isam_fil, store_error_text(isam_err));
        return 1;
    }
    league::LeagueRecord league;
    std::vector<league::OwnerRecord> teams;
    std::string error;
    const bool read = season::read_league_table(&league, &teams, &error);
    store_close();
    if (!read) {
        std::fprintf(stderr, "export: %s: there are no standings\n", error.c_str());
        return 1;
    }
    const season::Standings standings = season::standings_after(teams, CurrentWeek);
    if (html != nullptr) {
        const std::string name(reports::RecordText::of(league.league_name));
        if (!write_file(html, reports::standings_html(standings, name, season_year))) {
            std::fprintf(stderr, "export: cannot write %s: %s\n", html, std::strerror(errno));
            return 1;
        }
        std::fprintf(stderr, "export: the standings after week %d written to %s\n", CurrentWeek, html);
        return 0;
    }
    const std::string out = standings_csv(standings);
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "export: cannot write the standard output\n");
        return 1;
    }
    return 0;
}

const FairquillDataExport standings_export("standings", export_standings);

} // namespace
