// Pages of the weekly report on tables made in memory: the summary of a full
// league and of a league of one, negative figures, long names.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "reports/printer_profile.h"
#include "season/week.h"
#include "tests/reports/reports_support.h"
#include "tests/scoring/scoring_support.h"
#include "weekly/weekly_report.h"

using namespace scoring_test;
using reports_test::same_bytes;
using reports_test::sp;

namespace {

template <class Print> std::string printed(Print print) {
    printer_profile = PrinterProfile{}; // no codes: the text alone
    char* out = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&out, &size);
    print(f);
    std::fclose(f);
    std::string s(out, size);
    std::free(out);
    printer_profile = default_printer_profile();
    return s;
}

std::string dots(int n) {
    return std::string(static_cast<std::size_t>(n), '.');
}

// The rows of the week's ranking: the lines after the last blank line.
std::string week_rows(const std::string& summary) {
    const std::size_t at = summary.rfind("\n\n");
    return summary.substr(at + 2);
}

TEST(LeagueSummary, TwelveTeamsRanksLineUpAndNegativeFiguresKeepTheirSign) {
    CurrentWeek = 3;
    season_year = 1991;
    // Twelve teams; week points 95 down to -15 in steps of 10, no earlier
    // weeks, so the season totals are the same figures.
    LeagueWeek lw = make_table(12, 1, 3);
    for (int i = 0; i < 12; ++i)
        lw.scores[i].bonus_round_points = static_cast<std::int16_t>(95 - 10 * i);
    // A name of 15 characters with code page 437 bytes, cut to 21 with its
    // first name.
    std::strcpy(lw.teams[11].last_name, "\x8e\x99\x9a-Ballesteros");
    std::strcpy(lw.teams[11].first_name, "Severiano");
    const WeekResults results = make_week(1);
    total_week(&lw);
    const std::string s = printed([&](std::FILE* f) { print_league_summary(f, lw, results); });

    // Standings: ranks 1 to 9 after 21 spaces, 10 to 12 after 20; name and
    // whole points take 25 characters ("T0, Pat" 7, "9" 1: 17 dots); behind
    // the leader with tenths; -0.5 and -1.5 keep their signs.
    const std::string seve = "\x8e\x99\x9a-Ballesteros, Seve"; // 21 of 26 characters
    EXPECT_NE(s.find(sp(21) + "1. T0, Pat" + dots(17) + "9.5 pts BACK\n"), std::string::npos) << s;
    EXPECT_NE(s.find(sp(21) + "2. T1, Pat" + dots(17) + "8.5 pts    1\n"), std::string::npos);
    EXPECT_NE(s.find(sp(20) + "10. T9, Pat" + dots(17) + "0.5 pts    9\n"), std::string::npos);
    EXPECT_NE(s.find(sp(20) + "11. T10, Pat" + dots(15) + "-0.5 pts   10\n"), std::string::npos);
    EXPECT_NE(s.find(sp(20) + "12. " + seve + dots(2) + "-1.5 pts   11\n"), std::string::npos);
    // The week: name and whole points take 30 characters.
    std::string week;
    for (int r = 1; r <= 9; ++r) {
        week += sp(21) + std::to_string(r) + ". T" + std::to_string(r - 1) + ", Pat" + dots(22) +
                std::to_string(10 - r) + ".5 pts\n";
    }
    week += sp(20) + "10. T9, Pat" + dots(22) + "0.5 pts\n";
    week += sp(20) + "11. T10, Pat" + dots(20) + "-0.5 pts\n";
    week += sp(20) + "12. " + seve + dots(7) + "-1.5 pts\n\f";
    EXPECT_TRUE(same_bytes(week, week_rows(s)));
    EXPECT_NE(s.find("TEAM SCORES YEAR TO DATE 01/21/91"), std::string::npos);
}

TEST(LeagueSummary, ALeagueOfOneTeam) {
    CurrentWeek = 1;
    season_year = 1991;
    LeagueWeek lw = make_table(1, 1, 1);
    lw.teams[0].points_by_week[0] = 500; // week 0 never counts later
    lw.scores[0].money_points = 10;
    const WeekResults results = make_week(0);
    total_week(&lw);
    const std::string s = printed([&](std::FILE* f) { print_league_summary(f, lw, results); });
    EXPECT_NE(s.find(sp(21) + "1. T0, Pat" + dots(17) + "1   pts BACK\n"), std::string::npos) << s;
    EXPECT_NE(s.find("TEAM SCORES THIS WEEK 01/07/91\n\n" + sp(21) + "1. T0, Pat" + dots(22) +
                     "1   pts\n\f"),
              std::string::npos)
        << "no tournament this week: no name under the heading\n"
        << s;
}

} // namespace
