// The standings at a glance: a chart of each team's season total week by
// week, drawn the same as inline SVG on the standings page
// (fairquill-data export standings --html) and with cairo as the last page
// of each weekly report's PDF.
//
// Weeks run along the x axis and season totals (points) up the y axis,
// with a zero line, since a total can be below zero. Each team is a line of
// its own with its name at the line's end; the lines differ in colour, in
// dash pattern and in the marker at each week, so that they are told apart
// printed in black and white as well.
//
// The chart is laid out once (lay_out_chart) in a box of any unit, and the
// SVG and the PDF page draw the same layout.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/pdf_pages.h"
#include "season/standings.h"

namespace reports {

enum class Marker { kCircle, kSquare, kTriangle, kDiamond, kTriangleDown, kCross };

// How the line of the team at place i of the standings is drawn.
struct LineStyle {
    const char* color; // "#rrggbb"
    double red, green, blue;
    // Dash pattern in line widths, on and off; empty for a solid line.
    std::vector<double> dashes;
    Marker marker;
};
// Twelve styles, one for each team a league can have: every two differ in
// colour, and in the pair of dash pattern and marker.
const LineStyle& line_style(int place);

struct ChartPoint {
    double x = 0;
    double y = 0;
};
struct ChartTick {
    double at = 0; // x of a week tick, y of a points tick
    std::string text;
};
struct ChartLine {
    int style = 0;
    std::vector<ChartPoint> points; // one per week
    std::string label;              // the team's name, UTF-8, at most 21 characters
    ChartPoint label_at;            // the label's start, on its middle line
};

// What a chart is drawn at, in the units of its drawing (SVG units, PDF
// points).
struct ChartSize {
    double width = 0;
    double height = 0;
    double font = 0;       // the type's size
    double char_width = 0; // a character's width at the most, in font sizes (0.6 monospaced)
    double line_width = 0;
    double marker_radius = 0;
};

struct ChartLayout {
    ChartSize size;
    // The plot area, y growing downwards as on a page or screen.
    double left = 0, top = 0, right = 0, bottom = 0;
    std::vector<ChartTick> week_ticks;
    std::vector<ChartTick> points_ticks;
    double zero_y = 0;
    std::vector<ChartLine> lines; // in standings order
};

// The outline of a marker of radius r around at: the corners of its
// polygon; a circle gives none (drawn as a circle), a cross its two strokes
// (four ends, each pair a stroke).
std::vector<ChartPoint> marker_corners(Marker marker, ChartPoint at, double r);

// Lays the chart out in a box of size.width by size.height.
ChartLayout lay_out_chart(const season::Standings& standings, const ChartSize& size);

// The chart as an inline SVG element (UTF-8), sized by its viewBox to the
// width of what holds it.
std::string standings_svg(const season::Standings& standings);

// The standings page: one self-contained HTML file in UTF-8 (no script, no
// other file) with the chart and the standings table, readable on a phone.
// league_name is the league record's (code page 437); year the season's.
std::string standings_html(const season::Standings& standings, const std::string& league_name,
                           int year);

// Draws the chart page of a weekly report's PDF on a fresh US Letter page.
void draw_standings_page(cairo_t* cr, const season::Standings& standings,
                         const std::string& league_name, int year);

// The chart page as a page the next PDF ends with (reports/pdf_pages.h): the
// standings, the league's name and the year as data, and that data read
// back (false when it does not read as the standings of a season).
inline constexpr const char kStandingsPage[] = "standings";
AddedPage standings_added_page(const season::Standings& standings, const std::string& league_name,
                               int year);
bool read_standings_page(std::string_view data, season::Standings* standings,
                         std::string* league_name, int* year);
// The painter of the chart page of that data (draw_standings_page).
bool standings_page_painter(std::string_view data, PdfPagePainter* painter);

} // namespace reports
