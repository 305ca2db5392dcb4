// The standings chart's layout: twelve lines told apart by colour and by
// dash and marker, names that never overlap at the lines' ends, a zero line
// where the points are 0, and the weeks along the foot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "reports/standings_chart.h"
#include "season/standings.h"

namespace {

// Twelve teams whose totals end close together, some below zero.
season::Standings close_finish(int week) {
    std::vector<league::OwnerRecord> teams(12);
    for (int i = 0; i < 12; ++i) {
        league::OwnerRecord& t = teams[static_cast<std::size_t>(i)];
        t.owner_id = i + 1;
        std::snprintf(t.last_name, sizeof t.last_name, "Team%02d\x8F\x94longnm", i);
        std::strcpy(t.first_name, "Firstname");
        for (int w = 1; w <= week; ++w)
            t.points_by_week[w] = static_cast<std::int16_t>((i % 3 - 1) * 7 + i);
    }
    return season::standings_after(teams, week);
}

TEST(StandingsChart, TwelveStylesDifferInColourAndInDashAndMarker) {
    std::set<std::string> colours;
    std::set<std::pair<std::vector<double>, reports::Marker>> shapes;
    for (int i = 0; i < 12; ++i) {
        colours.insert(reports::line_style(i).color);
        shapes.insert({reports::line_style(i).dashes, reports::line_style(i).marker});
    }
    EXPECT_EQ(colours.size(), 12u);
    EXPECT_EQ(shapes.size(), 12u) << "in black and white each line is told apart";
}

TEST(StandingsChart, NamesStandApartAtTheLinesEndsAndZeroIsALine) {
    for (const int week : {1, 2, 51}) {
        SCOPED_TRACE("week " + std::to_string(week));
        const season::Standings s = close_finish(week);
        const double font = 10;
        const reports::ChartLayout c = reports::lay_out_chart(s, {540, 400, font, 0.6, 1.4, 2.4});
        ASSERT_EQ(c.lines.size(), 12u);
        std::vector<double> ys;
        for (const reports::ChartLine& l : c.lines) {
            EXPECT_EQ(l.points.size(), static_cast<std::size_t>(week));
            EXPECT_GE(l.label_at.x, l.points.back().x);
            EXPECT_GE(l.label_at.y, c.top);
            EXPECT_LE(l.label_at.y, c.bottom);
            // Cut to 21 characters as the printed standings cut a name; the
            // letters of code page 437 in UTF-8.
            EXPECT_EQ(l.label.rfind("Team", 0), 0u);
            EXPECT_NE(l.label.find("Å"), std::string::npos) << l.label;
            EXPECT_LE(std::count_if(l.label.begin(), l.label.end(), [](char ch) { return (ch & 0xC0) != 0x80; }), 21);
            EXPECT_LE(l.label_at.x + 21 * 0.6 * font, c.size.width + 0.01) << "the name fits the box";
            ys.push_back(l.label_at.y);
        }
        std::sort(ys.begin(), ys.end());
        for (std::size_t i = 1; i < ys.size(); ++i)
            EXPECT_GE(ys[i] - ys[i - 1], font * 1.15 - 1e-9) << "two names overlap";
        // Totals below zero: the zero line lies inside, on the tick "0", and
        // every total is inside the plot.
        EXPECT_GT(c.zero_y, c.top);
        EXPECT_LT(c.zero_y, c.bottom);
        for (const reports::ChartLine& l : c.lines)
            for (const reports::ChartPoint& p : l.points) {
                EXPECT_GE(p.y, c.top - 1e-9);
                EXPECT_LE(p.y, c.bottom + 1e-9);
            }
        for (const reports::ChartTick& t : c.points_ticks) {
            EXPECT_GE(t.at, c.top - 1e-9) << t.text;
            EXPECT_LE(t.at, c.bottom + 1e-9) << t.text;
        }
        const auto zero = std::find_if(c.points_ticks.begin(), c.points_ticks.end(),
                                       [](const reports::ChartTick& t) { return t.text == "0"; });
        ASSERT_NE(zero, c.points_ticks.end());
        EXPECT_DOUBLE_EQ(zero->at, c.zero_y);
        // The first and the last week along the foot, and not too many.
        ASSERT_FALSE(c.week_ticks.empty());
        EXPECT_EQ(c.week_ticks.front().text, "1");
        EXPECT_EQ(c.week_ticks.back().text, std::to_string(week));
        EXPECT_LE(c.week_ticks.size(), 14u);
    }
}

TEST(StandingsChart, TheLeadersLineIsHighestAndTotalsGrowWeekByWeek) {
    const season::Standings s = close_finish(5);
    const reports::ChartLayout c = reports::lay_out_chart(s, {540, 400, 10, 0.6, 1.4, 2.4});
    for (const reports::ChartLine& l : c.lines)
        for (std::size_t i = 1; i < l.points.size(); ++i)
            EXPECT_GT(l.points[i].x, l.points[i - 1].x);
    EXPECT_LE(c.lines.front().points.back().y, c.lines.back().points.back().y);
    EXPECT_EQ(s.teams.front().behind, 0);
}

} // namespace
