// The standings chart's line styles and its layout, shared by the SVG and
// the PDF page.
#include "reports/standings_chart.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "charset/cp437.h"

namespace reports {

namespace {

// The printed standings cut a team's name to 21 characters; so does the chart.
constexpr std::size_t kLabelChars = 21;

// Four dash patterns by six markers: the twelve pairs of (place % 4,
// place % 6) are all different.
const std::vector<double> kDashes[4] = {{}, {4, 2}, {1, 1.6}, {5, 1.6, 1, 1.6}};
constexpr Marker kMarkers[6] = {Marker::kCircle,  Marker::kSquare,       Marker::kTriangle,
                                Marker::kDiamond, Marker::kTriangleDown, Marker::kCross};

std::vector<LineStyle> make_styles() {
    // Colours far apart from each other, dark enough on white.
    static const char* const kColors[12] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                            "#9467bd", "#8c564b", "#e377c2", "#555555",
                                            "#a1a11a", "#17a2b8", "#393b79", "#637939"};
    std::vector<LineStyle> styles;
    for (int i = 0; i < 12; ++i) {
        const unsigned rgb = static_cast<unsigned>(std::stoul(kColors[i] + 1, nullptr, 16));
        styles.push_back({kColors[i], ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, kDashes[i % 4], kMarkers[i % 6]});
    }
    return styles;
}

// A step of 1, 2 or 5 times a power of ten that cuts span into at most
// `most` parts, and never below `least`.
double tick_step(double span, int most, double least) {
    const double raw = std::max(span / most, least);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw - 1e-9)
            return m * power;
    return 10 * power;
}

std::size_t characters(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Labels at least `gap` apart, in the order of their wish, inside top..bottom.
void spread_labels(std::vector<ChartLine>* lines, double gap, double top, double bottom) {
    std::vector<std::size_t> order(lines->size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return (*lines)[a].label_at.y < (*lines)[b].label_at.y;
    });
    auto y = [&](std::size_t k) -> double& { return (*lines)[order[k]].label_at.y; };
    for (std::size_t k = 0; k < order.size(); ++k) {
        y(k) = std::max(y(k), top);
        if (k > 0)
            y(k) = std::max(y(k), y(k - 1) + gap);
    }
    for (std::size_t k = order.size(); k-- > 0;) {
        const double room = k + 1 < order.size() ? y(k + 1) - gap : bottom;
        y(k) = std::min(y(k), room);
    }
}

} // namespace

std::vector<ChartPoint> marker_corners(Marker marker, ChartPoint at, double r) {
    const double x = at.x, y = at.y;
    switch (marker) {
    case Marker::kCircle: return {};
    case Marker::kSquare: {
        const double h = r * 0.85;
        return {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}};
    }
    case Marker::kTriangle: return {{x, y - r * 1.2}, {x + r * 1.1, y + r * 0.8}, {x - r * 1.1, y + r * 0.8}};
    case Marker::kDiamond: return {{x, y - r * 1.25}, {x + r, y}, {x, y + r * 1.25}, {x - r, y}};
    case Marker::kTriangleDown:
        return {{x, y + r * 1.2}, {x + r * 1.1, y - r * 0.8}, {x - r * 1.1, y - r * 0.8}};
    case Marker::kCross: return {{x - r, y - r}, {x + r, y + r}, {x - r, y + r}, {x + r, y - r}};
    }
    return {};
}

const LineStyle& line_style(int place) {
    static const std::vector<LineStyle> styles = make_styles();
    return styles[static_cast<std::size_t>(place) % styles.size()];
}

ChartLayout lay_out_chart(const season::Standings& s, const ChartSize& size) {
    ChartLayout c;
    c.size = size;
    const double em = size.font;
    const double char_width = size.char_width;

    // The points range, with zero in it always.
    double low = 0, high = 0;
    for (const season::TeamStanding& t : s.teams)
        for (const std::int32_t total : t.totals) {
            low = std::min(low, total / 10.0);
            high = std::max(high, total / 10.0);
        }
    const double step = tick_step(std::max(high - low, 10.0), 8, 1.0);
    // A total a little below zero needs no whole step of room below the zero
    // line: past the totals the axis runs on by a twentieth of its span (or
    // to the next tick, when that is nearer), and ticks stand inside it.
    const double margin = (std::max(high - low, 10.0)) / 20;
    const double tick_low = std::floor(low / step + 1e-9) * step;
    const double tick_high = std::max(std::ceil(high / step - 1e-9) * step, tick_low + step);
    low = low < 0 ? std::max(tick_low, low - margin) : 0.0;
    high = std::max(std::min(tick_high, high + margin), low + step);
    std::size_t widest_tick = 1;
    for (double v = std::ceil(low / step - 1e-9) * step; v <= high + 1e-9; v += step) {
        const double value = std::abs(v) < step / 2 ? 0.0 : v;
        c.points_ticks.push_back({value, fmt::format("{:g}", value)});
        widest_tick = std::max(widest_tick, c.points_ticks.back().text.size());
    }

    for (const season::TeamStanding& t : s.teams) {
        ChartLine line;
        line.style = static_cast<int>(c.lines.size());
        line.label = charset::cp437_to_utf8(t.name.substr(0, kLabelChars));
        c.lines.push_back(std::move(line));
    }
    std::size_t widest_label = 0;
    for (const ChartLine& l : c.lines)
        widest_label = std::max(widest_label, characters(l.label));

    c.left = (widest_tick * char_width + 2.6) * em;
    c.right = size.width - (widest_label * char_width + 1.2) * em;
    c.top = 0.8 * em;
    c.bottom = size.height - 3.2 * em;

    const auto y_of = [&](double points) {
        return c.bottom - (points - low) / (high - low) * (c.bottom - c.top);
    };
    const int weeks = s.weeks();
    const auto x_of = [&](int week) {
        if (weeks <= 1)
            return (c.left + c.right) / 2;
        return c.left + (week - s.first_week) * (c.right - c.left) / (weeks - 1);
    };
    for (ChartTick& t : c.points_ticks)
        t.at = y_of(t.at);
    c.zero_y = y_of(0);
    const int week_step = static_cast<int>(tick_step(weeks, 10, 1.0));
    for (int w = s.first_week; w <= s.last_week; ++w)
        if (w == s.first_week || w == s.last_week || w % week_step == 0)
            c.week_ticks.push_back({x_of(w), std::to_string(w)});
    // The last week's tick alone when an earlier one stands too close to it.
    if (c.week_ticks.size() >= 2) {
        const double close = (std::to_string(s.last_week).size() + 1.5) * char_width * em;
        if (c.week_ticks.back().at - c.week_ticks[c.week_ticks.size() - 2].at < close)
            c.week_ticks.erase(c.week_ticks.end() - 2);
    }

    for (std::size_t i = 0; i < s.teams.size(); ++i) {
        ChartLine& line = c.lines[i];
        for (int w = s.first_week; w <= s.last_week; ++w)
            line.points.push_back(
                {x_of(w), y_of(s.teams[i].totals[static_cast<std::size_t>(w - s.first_week)] / 10.0)});
        line.label_at = {c.right + 0.6 * em, line.points.empty() ? c.zero_y : line.points.back().y};
    }
    spread_labels(&c.lines, 1.15 * em, c.top, c.bottom);
    return c;
}


namespace {

// What the chart page's data may hold: the weeks of a season, the teams of
// a league many times over, a name as long as a record's.
constexpr long long kMostTeams = 100;
constexpr std::size_t kLongestName = 256;

} // namespace

AddedPage standings_added_page(const season::Standings& s, const std::string& league_name,
                               int year) {
    PageDataWriter w;
    w.number(year);
    w.text(league_name);
    w.number(s.first_week);
    w.number(s.last_week);
    w.number(static_cast<long long>(s.teams.size()));
    for (const season::TeamStanding& t : s.teams) {
        w.number(t.owner_id);
        w.text(t.name);
        w.text(t.last_name);
        w.number(t.behind);
        for (const std::int16_t p : t.points)
            w.number(p);
        for (const std::int32_t total : t.totals)
            w.number(total);
    }
    return {kStandingsPage, w.data()};
}

bool read_standings_page(std::string_view data, season::Standings* s, std::string* league_name,
                         int* year) {
    constexpr long long kInt32Min = INT32_MIN, kInt32Max = INT32_MAX;
    PageDataReader r(data);
    long long y = 0, first = 0, last = 0, teams = 0;
    if (!r.number(0, 9999, &y) || !r.text(kLongestName, league_name) || !r.number(0, 1, &first) ||
        !r.number(first, 51, &last) || !r.number(0, kMostTeams, &teams))
        return false;
    *year = static_cast<int>(y);
    *s = season::Standings{};
    s->first_week = static_cast<int>(first);
    s->last_week = static_cast<int>(last);
    s->teams.resize(static_cast<std::size_t>(teams));
    for (season::TeamStanding& t : s->teams) {
        long long id = 0, behind = 0;
        if (!r.number(kInt32Min, kInt32Max, &id) || !r.text(kLongestName, &t.name) ||
            !r.text(kLongestName, &t.last_name) || !r.number(kInt32Min, kInt32Max, &behind))
            return false;
        t.owner_id = static_cast<std::int32_t>(id);
        t.behind = static_cast<std::int32_t>(behind);
        for (int w = 0; w < s->weeks(); ++w) {
            long long p = 0;
            if (!r.number(INT16_MIN, INT16_MAX, &p))
                return false;
            t.points.push_back(static_cast<std::int16_t>(p));
        }
        for (int w = 0; w < s->weeks(); ++w) {
            long long total = 0;
            if (!r.number(kInt32Min, kInt32Max, &total))
                return false;
            t.totals.push_back(static_cast<std::int32_t>(total));
        }
    }
    return r.at_end();
}

} // namespace reports
