// The standings chart as SVG, and the standings page around it.
#include <fmt/format.h>

#include "reports/standings_chart.h"
#include "season/points_history.h"
#include "charset/cp437.h"

namespace reports {

namespace {

// The chart in the SVG's own units. It is drawn at the width of the page,
// 360 to 400 pixels on a phone, so the type is large for its box (12 pixels
// or so there); a sans-serif letter is 0.62 font sizes wide at the most.
constexpr ChartSize kSvg{.width = 520, .height = 420, .font = 16, .char_width = 0.62,
                         .line_width = 2, .marker_radius = 3.6};

// Works byte by byte, which UTF-8 allows: the bytes of a multi-byte character are all 0x80 or
// above and can't match one of these five. Both kinds of quote are replaced too, so the result can
// stand inside an attribute as well as between tags.
std::string escaped(const std::string& utf8) {
    std::string out;
    for (const char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// The style's dashes count line widths while SVG wants drawing units, so each is multiplied by
// kSvg.line_width: a pattern of 4 and 2 becomes "8 4". The attribute brings its own leading space,
// so callers put it straight after a closing quote; a solid line yields an empty string and no
// attribute.
std::string dash_array(const LineStyle& style) {
    std::string d;
    for (const double x : style.dashes)
        d += fmt::format("{}{:g}", d.empty() ? "" : " ", x * kSvg.line_width);
    return d.empty() ? "" : " stroke-dasharray=\"" + d + "\"";
}

// One marker, filled in its line's colour (a cross is stroked).
std::string marker_svg(const LineStyle& style, ChartPoint at, double r) {
    // The circle has to be handled before the corners are used, since marker_corners gives none
    // for it and the path at the end would be a bare "Z".
    if (style.marker == Marker::kCircle)
        return fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"{:.1f}\"/>", at.x, at.y, r);
    // The shapes name no colour of their own: they inherit stroke and fill from the group around
    // them, so a marker has to be written inside a <g> that sets both. The cross turns the
    // inherited fill off and sets its own stroke width.
    const std::vector<ChartPoint> c = marker_corners(style.marker, at, r);
    if (style.marker == Marker::kCross)
        return fmt::format("<path fill=\"none\" stroke-width=\"1.6\" d=\"M{:.1f} {:.1f}L{:.1f} {:.1f}"
                           "M{:.1f} {:.1f}L{:.1f} {:.1f}\"/>",
                           c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y);
    // An empty d marks the first corner, which gets "M"; the later ones get "L", and "Z" closes
    // the outline back to the first.
    std::string d;
    for (const ChartPoint& p : c)
        d += fmt::format("{}{:.1f} {:.1f}", d.empty() ? "M" : "L", p.x, p.y);
    return "<path d=\"" + d + "Z\"/>";
}

// The small sample of a team's line beside its name in the table.
std::string swatch_svg(int place) {
    // The place itself picks the style here, while the chart goes by ChartLine::style. The sample
    // matches the team's line as long as the layout numbers its styles by place.
    const LineStyle& style = line_style(place);
    // The viewBox equals the pixel size, so one unit is one pixel: the line runs from 2 to 38 at
    // half the height and the marker sits at its middle, 20.
    return fmt::format("<svg class=\"swatch\" viewBox=\"0 0 40 14\" width=\"40\" height=\"14\" "
                       "aria-hidden=\"true\"><g stroke=\"{0}\" fill=\"{0}\"><line x1=\"2\" y1=\"7\" "
                       "x2=\"38\" y2=\"7\" stroke-width=\"{1:g}\"{2}/>{3}</g></svg>",
                       style.color, kSvg.line_width, dash_array(style),
                       marker_svg(style, {20, 7}, kSvg.marker_radius));
}

} // namespace

// SVG paints later elements over earlier ones, so the order of the appends is the order of the
// layers: background, grid, axes, texts, then the teams. All positions come from the layout; only
// offsets of texts, in font sizes, are added here.
std::string standings_svg(const season::Standings& s) {
    const ChartLayout c = lay_out_chart(s, kSvg);
    std::string out = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" viewBox=\"0 0 {:g} {:g}\" "
        "role=\"img\" aria-label=\"Each team's season total, week by week\" "
        "font-family=\"sans-serif\" font-size=\"{:g}\">\n",
        c.size.width, c.size.height, c.size.font);
    out += fmt::format("<rect width=\"{:g}\" height=\"{:g}\" fill=\"#fff\"/>\n", c.size.width, c.size.height);
    out += "<g stroke=\"#d8d8d8\" stroke-width=\"1\">";
    for (const ChartTick& t : c.points_ticks)
        out += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\"/>", c.left,
                           t.at, c.right, t.at);
    out += "</g>\n";
    // Comes after the grid so that the black zero line covers a grey line at the same height.
    out += fmt::format("<g stroke=\"#000\"><line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" "
                       "y2=\"{2:.1f}\" stroke-width=\"1\"/><line class=\"zero\" x1=\"{0:.1f}\" "
                       "y1=\"{3:.1f}\" x2=\"{4:.1f}\" y2=\"{3:.1f}\" stroke-width=\"1.6\"/></g>\n",
                       c.left, c.top, c.bottom, c.zero_y, c.right);
    // Anchoring at the end lets the browser right-align the numbers without their widths being
    // known here; they stop 0.4 * 16 = 6.4 units left of the plot.
    out += "<g text-anchor=\"end\" dominant-baseline=\"middle\">";
    for (const ChartTick& t : c.points_ticks)
        out += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>", c.left - 0.4 * c.size.font,
                           t.at, t.text);
    out += "</g>\n<g text-anchor=\"middle\">";
    for (const ChartTick& t : c.week_ticks)
        out += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>", t.at,
                           c.bottom + 1.3 * c.size.font, t.text);
    // Placed from the bottom of the whole box, not of the plot: the baseline is at 420 - 6.4 =
    // 413.6.
    out += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\">Week</text>", (c.left + c.right) / 2,
                       c.size.height - 0.4 * c.size.font);
    // Under rotate(-90) a point (x, y) lands at (y, -x). The negated middle of the plot therefore
    // becomes the height on the page, and y, one font size, the distance from the left edge:
    // (-200, 16) is drawn at (16, 200).
    out += fmt::format("<text transform=\"rotate(-90)\" x=\"{:.1f}\" y=\"{:.1f}\">Season total "
                       "(points)</text></g>\n",
                       -(c.top + c.bottom) / 2, 1.0 * c.size.font);
    // The last place first, so that the leader's line lies on top.
    for (auto line = c.lines.rbegin(); line != c.lines.rend(); ++line) {
        const LineStyle& style = line_style(line->style);
        // The colour is set once for line, markers and name. The polyline must then switch the
        // fill off, or the area under the line would be filled, and the name must switch the
        // stroke off, or its letters would be outlined and look bold.
        out += fmt::format("<g class=\"team\" stroke=\"{0}\" fill=\"{0}\">", style.color);
        std::string points;
        for (const ChartPoint& p : line->points)
            points += fmt::format("{}{:.1f},{:.1f}", points.empty() ? "" : " ", p.x, p.y);
        out += fmt::format("<polyline fill=\"none\" stroke-width=\"{:g}\" stroke-linejoin=\"round\"{} "
                           "points=\"{}\"/>",
                           kSvg.line_width, dash_array(style), points);
        // Written after the polyline so that the markers lie on it. The dash pattern belongs to
        // the polyline alone, so the strokes of a cross stay solid.
        for (const ChartPoint& p : line->points)
            out += marker_svg(style, p, kSvg.marker_radius);
        // The label is UTF-8 already and is only escaped; the names taken from the standings and
        // the league record need cp437_to_utf8 first.
        out += fmt::format("<text stroke=\"none\" x=\"{:.1f}\" y=\"{:.1f}\" "
                           "dominant-baseline=\"middle\">{}</text></g>\n",
                           line->label_at.x, line->label_at.y, escaped(line->label));
    }
    out += "</svg>";
    return out;
}

std::string standings_html(const season::Standings& s, const std::string& league_name, int year) {
    const std::string league = escaped(charset::cp437_to_utf8(league_name));
    const std::string when =
        fmt::format("after week {} of the {} season", s.last_week, year);
    // This is a fmt format string, so each brace of the CSS is doubled; a single one would be read
    // as a replacement field. The pieces appended further down as plain strings need no doubling.
    std::string out = fmt::format(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>{0} standings, {1}</title>\n<style>\n"
        "body {{ font-family: sans-serif; margin: 1em auto; padding: 0 0.8em; max-width: 60em; "
        "color: #111; background: #fff; }}\n"
        "h1 {{ font-size: 1.5em; margin: 0.2em 0; }}\n"
        "figure {{ margin: 1em 0; }}\n"
        "svg.chart {{ display: block; width: 100%; max-width: 48em; height: auto; }}\n"
        ".table {{ overflow-x: auto; }}\n"
        "table {{ border-collapse: collapse; font-variant-numeric: tabular-nums; }}\n"
        "th, td {{ padding: 0.3em 0.6em; border-bottom: 1px solid #ccc; text-align: right; "
        "white-space: nowrap; }}\n"
        "th {{ background: #eee; }}\n"
        "th.team, td.team {{ text-align: left; }}\n"
        "svg.swatch {{ vertical-align: middle; margin-right: 0.4em; }}\n"
        "</style>\n</head>\n<body>\n<h1>{0}</h1>\n<p>Standings {1}.</p>\n<figure>\n",
        league, when);
    out += standings_svg(s);
    out += "\n<figcaption>Each team's season total, week by week.</figcaption>\n</figure>\n";
    out += "<div class=\"table\">\n<table>\n<caption>Season standings</caption>\n<thead><tr><th>Rank</th><th class=\"team\">Team</th><th>Total</th>"
           "<th>Behind</th>";
    // Both end weeks are included: weeks 3 to 5 give three headings. The rows below write one cell
    // for each entry of t.points, so the columns line up only if every team has last_week -
    // first_week + 1 entries.
    for (int w = s.first_week; w <= s.last_week; ++w)
        out += fmt::format("<th>Wk {}</th>", w);
    out += "</tr></thead>\n<tbody>\n";
    // The order of s.teams is the ranking. The rank shown is the index plus one, so teams with
    // equal totals still get different ranks, while the swatch takes the index from zero.
    for (std::size_t i = 0; i < s.teams.size(); ++i) {
        const season::TeamStanding& t = s.teams[i];
        out += fmt::format("<tr><td>{}</td><td class=\"team\">{}{}</td><td>{}</td><td>{}</td>", i + 1,
                           swatch_svg(static_cast<int>(i)), escaped(charset::cp437_to_utf8(t.name)),
                           season::points_text(t.total()), season::points_text(t.behind));
        for (const std::int16_t p : t.points)
            out += "<td>" + season::points_text(p) + "</td>";
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n</div>\n</body>\n</html>\n";
    return out;
}

} // namespace reports
