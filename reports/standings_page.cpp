// The standings chart as the last page of a weekly report's PDF, drawn with
// cairo beside the job's own pages (reports/pdf_render.cpp).
#include <cairo.h>

#include <fmt/format.h>

#include "reports/standings_chart.h"
#include "charset/cp437.h"

namespace reports {

namespace {

// US Letter in points, with margins of half an inch; the chart's box under
// the title. The type is the one the job's pages are set in already, so the
// page adds no font of its own to the PDF.
constexpr double kPageWidth = 612;
constexpr double kMargin = 36;
// Leaves room for the two title lines, whose baselines are at 52 and 72. The chart's box then
// reaches from 104 to 604, and the note below it stands at 628.
constexpr double kChartTop = 104;
// Text is placed by counting characters, not by measuring it, which works only because this face
// is monospaced. Another face needs another char_width in kChart, and a proportional one would put
// centred and right-aligned text off its place.
constexpr const char kFace[] = "DejaVu Sans Mono";
constexpr ChartSize kChart{.width = kPageWidth - 2 * kMargin, .height = 500, .font = 9,
                           .char_width = 0.6, .line_width = 1.4, .marker_radius = 2.4};
constexpr double kFont = kChart.font;

// x is the left edge and y the baseline, in the colour, face and size current in cr.
void text_at(cairo_t* cr, double x, double y, const std::string& utf8) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, utf8.c_str());
}

// Text of n characters centred on x or ending at x, on its middle line y.
double centred(double x, std::size_t n) {
    // A character is 0.6 * 9 = 5.4 points wide, so "Week" starts 10.8 points left of x. n counts
    // characters; callers pass size(), which is the same only for ASCII text.
    return x - n * kChart.char_width * kFont / 2;
}
// Cairo places text by its baseline. With y growing downwards, 0.35 * 9 = 3.15 points are added to
// bring the letters' middle to the given height.
double baseline(double middle) {
    return middle + 0.35 * kFont;
}

// Paints in the current colour, which draw_chart has set to the team's. It leaves the dashes off
// and, after a cross, another line width, so the caller sets both again before its next line.
void draw_marker(cairo_t* cr, const LineStyle& style, ChartPoint at) {
    const std::vector<ChartPoint> c = marker_corners(style.marker, at, kChart.marker_radius);
    // The team's dash pattern is still in force from its line and would break up the strokes of a
    // cross.
    cairo_set_dash(cr, nullptr, 0, 0);
    if (style.marker == Marker::kCircle) {
        // cairo_arc draws a line from the current point, if there is one, to the start of the arc;
        // a new sub-path rules that out.
        cairo_new_sub_path(cr);
        cairo_arc(cr, at.x, at.y, kChart.marker_radius, 0, 6.283185307179586);
        cairo_fill(cr);
    } else if (style.marker == Marker::kCross) {
        cairo_set_line_width(cr, 1.1);
        cairo_move_to(cr, c[0].x, c[0].y);
        cairo_line_to(cr, c[1].x, c[1].y);
        cairo_move_to(cr, c[2].x, c[2].y);
        cairo_line_to(cr, c[3].x, c[3].y);
        cairo_stroke(cr);
    } else {
        cairo_move_to(cr, c[0].x, c[0].y);
        for (std::size_t i = 1; i < c.size(); ++i)
            cairo_line_to(cr, c[i].x, c[i].y);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

// Draws in the coordinates of the chart's box, so the caller must have moved the origin to the
// box's corner and set the font to kFont. Colour, width and dashes are left changed, which the
// caller's save and restore undo.
void draw_chart(cairo_t* cr, const ChartLayout& c) {
    cairo_set_line_width(cr, 0.5);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    for (const ChartTick& t : c.points_ticks) {
        cairo_move_to(cr, c.left, t.at);
        cairo_line_to(cr, c.right, t.at);
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, c.left, c.top);
    cairo_line_to(cr, c.left, c.bottom);
    // Stroked apart from the zero line because a stroke uses one line width for the whole path.
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.3);
    cairo_move_to(cr, c.left, c.zero_y);
    cairo_line_to(cr, c.right, c.zero_y);
    cairo_stroke(cr);

    // Right-aligned by hand: "100" starts 3.6 + 3 * 5.4 = 19.8 points left of the plot and so ends
    // 3.6 points before it.
    for (const ChartTick& t : c.points_ticks)
        text_at(cr, c.left - 0.4 * kFont - t.text.size() * kChart.char_width * kFont, baseline(t.at), t.text);
    for (const ChartTick& t : c.week_ticks)
        text_at(cr, centred(t.at, t.text.size()), c.bottom + 1.3 * kFont, t.text);
    text_at(cr, centred((c.left + c.right) / 2, 4), c.size.height - 0.4 * kFont, "Week");
    const std::string axis = "Season total (points)";
    // The origin moves to the text's place and the axes make a quarter turn, so that x runs up the
    // page. The 21 characters then start 56.7 points below the middle. Without the restore the
    // teams' lines would be drawn turned as well.
    cairo_save(cr);
    cairo_translate(cr, 1.0 * kFont, (c.top + c.bottom) / 2);
    cairo_rotate(cr, -1.5707963267948966);
    text_at(cr, centred(0, axis.size()), 0, axis);
    cairo_restore(cr);

    // The last place first, so that the leader's line lies on top.
    for (auto line = c.lines.rbegin(); line != c.lines.rend(); ++line) {
        const LineStyle& style = line_style(line->style);
        cairo_set_source_rgb(cr, style.red, style.green, style.blue);
        std::vector<double> dashes;
        for (const double d : style.dashes)
            dashes.push_back(d * kChart.line_width);
        // For a solid line the count is 0, which turns dashing off in cairo. It has to be set for
        // each team, as the pattern stays in force until it is changed.
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
        cairo_set_line_width(cr, kChart.line_width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (std::size_t i = 0; i < line->points.size(); ++i) {
            if (i == 0)
                cairo_move_to(cr, line->points[i].x, line->points[i].y);
            else
                cairo_line_to(cr, line->points[i].x, line->points[i].y);
        }
        cairo_stroke(cr);
        for (const ChartPoint& p : line->points)
            draw_marker(cr, style, p);
        text_at(cr, line->label_at.x, baseline(line->label_at.y), line->label);
    }
}

} // namespace

void draw_standings_page(cairo_t* cr, const season::Standings& s, const std::string& league_name,
                         int year) {
    // cairo_set_font_face takes a reference of its own, so the two destroy calls at the end give
    // back only the ones created here.
    cairo_font_face_t* regular =
        cairo_toy_font_face_create(kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_face_t* bold =
        cairo_toy_font_face_create(kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_face(cr, bold);
    cairo_set_font_size(cr, 16);
    text_at(cr, kMargin, kMargin + 16, "SEASON STANDINGS");
    cairo_set_font_face(cr, regular);
    cairo_set_font_size(cr, 11);
    text_at(cr, kMargin, kMargin + 36,
            fmt::format("{} - season totals after week {} of {}", charset::cp437_to_utf8(league_name),
                        s.last_week, year));

    const ChartLayout c = lay_out_chart(s, kChart);
    // The layout counts from the corner of its box, hence the shift. The restore also brings back
    // the font size of 11, which is why the note below sets its own.
    cairo_save(cr);
    cairo_translate(cr, kMargin, kChartTop);
    cairo_set_font_size(cr, kFont);
    draw_chart(cr, c);
    cairo_restore(cr);

    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_size(cr, 9);
    text_at(cr, kMargin, kChartTop + kChart.height + 24,
            "Each team's season total after each week; its name stands at the end of its line.");
    cairo_font_face_destroy(regular);
    cairo_font_face_destroy(bold);
}


// The data is parsed here and not at drawing time: the painter owns its copy of the standings and
// the name, so data need not outlive this call. When the data can't be read, *painter is left
// untouched.
bool standings_page_painter(std::string_view data, PdfPagePainter* painter) {
    season::Standings standings;
    std::string league_name;
    int year = 0;
    if (!read_standings_page(data, &standings, &league_name, &year))
        return false;
    *painter = [standings = std::move(standings), league_name = std::move(league_name),
                year](cairo_t* cr) { draw_standings_page(cr, standings, league_name, year); };
    return true;
}

} // namespace reports
