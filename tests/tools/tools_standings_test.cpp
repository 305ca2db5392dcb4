// The standings at a glance: export standings against the points on file,
// the standings page opened in a real browser (headless Chromium: its DOM
// and a screenshot), and the chart as the last page of the weekly report's
// PDF (through pdftotext, and drawn as an image with pdftoppm). Team names
// hold a comma, quotes and letters of code page 437.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "reports/standings_chart.h"
#include "tests/scratch_files.h"
#include "tests/season/season_support.h"
#include "tests/tools/tool_run.h"

namespace {

using namespace tooltest;

using fqtest::lines_of;

std::string points(long tenths) {
    const long a = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

// The fixture's teams as CSV fields, by owner ID.
const std::map<long, std::string> kTeamFields = {
    {1, "\"Ångström, Åsa\""}, {2, "\"Smith, Jr, Al\""}, {3, "\"\"\"Ace\"\" O'Neil, Bo\""}};

TEST(ExportStandings, EveryWeeksPointsTheTotalAndTheGapAsOnFile) {
    TempDir d;
    season_test::make_fixture(d.path());
    // The points on file, week by week, as export points gives them.
    std::map<long, std::map<int, long>> on_file;
    for (const std::string& row : lines_of(tool(d.path(), "export points").out)) {
        long id = 0, tenths = 0;
        int week = 0;
        if (std::sscanf(row.c_str(), "%ld,%d,%ld", &id, &week, &tenths) == 3)
            on_file[id][week] = tenths;
    }
    ASSERT_EQ(on_file.size(), 3u);
    std::vector<std::pair<long, long>> totals; // total, owner
    for (const auto& [id, weeks] : on_file)
        totals.push_back({(weeks.count(1) ? weeks.at(1) : 0) + (weeks.count(2) ? weeks.at(2) : 0), id});
    std::sort(totals.begin(), totals.end(), [](auto a, auto b) { return a.first > b.first; });
    std::string want = "rank,owner_id,team,week_1,week_2,season_total,behind\n";
    for (std::size_t i = 0; i < totals.size(); ++i) {
        const long id = totals[i].second;
        const auto& weeks = on_file[id];
        want += std::to_string(i + 1) + "," + std::to_string(id) + "," + kTeamFields.at(id) + "," +
                points(weeks.count(1) ? weeks.at(1) : 0) + "," + points(weeks.count(2) ? weeks.at(2) : 0) +
                "," + points(totals[i].first) + "," + points(totals[0].first - totals[i].first) + "\n";
    }
    const tooltest::ToolRun r = tool(d.path(), "export standings");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.out, "rank,owner_id,team,week_1,week_2,season_total,behind\n"
                     "1,1,\"Ångström, Åsa\",45.0,30.5,75.5,0.0\n"
                     "2,3,\"\"\"Ace\"\" O'Neil, Bo\",20.0,0.0,20.0,55.5\n"
                     "3,2,\"Smith, Jr, Al\",-6.5,12.0,5.5,70.0\n");

    // Week 0's standings are that week's points alone.
    write_text(d.path() / "curwk.dat", std::string("\x00\x00\xC7\x07", 4));
    EXPECT_EQ(lines_of(tool(d.path(), "export standings").out).front(),
              "rank,owner_id,team,week_0,season_total,behind");
    EXPECT_EQ(tool(d.path(), "export standings --html").rc, 2);
}

std::string find_chromium() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        for (const char* name : {"chromium", "chromium-browser"})
            if (access((dir + "/" + name).c_str(), X_OK) == 0)
                return dir + "/" + name;
    return "";
}

// Headless Chromium as a user's would run, without the sandbox only as root
// (it will not start as root with it), in a profile of its own.
std::string chromium_command(const std::string& chromium, const fs::path& profile) {
    return "'" + chromium + "' --headless --disable-gpu --no-first-run --disable-background-networking "
           "--disable-component-update --disable-sync --user-data-dir='" + profile.string() + "'" +
           (geteuid() == 0 ? " --no-sandbox" : "");
}

// Pixels of a PNG near a colour (each channel within 40).
struct Png {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB
    explicit Png(const fs::path& path) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(s);
            width = cairo_image_surface_get_width(s);
            height = cairo_image_surface_get_height(s);
            const int stride = cairo_image_surface_get_stride(s);
            const unsigned char* data = cairo_image_surface_get_data(s);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels.push_back(*reinterpret_cast<const std::uint32_t*>(data + y * stride + 4 * x) &
                                     0xFFFFFF);
        }
        cairo_surface_destroy(s);
    }
    // How many pixels of rows from..to are near the colour.
    int near(double r, double g, double b, int from_row = 0, int to_row = -1) const {
        int n = 0;
        const int end = to_row < 0 ? height : std::min(to_row, height);
        for (int y = from_row; y < end; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
                const int pr = static_cast<int>(p >> 16 & 0xFF), pg = static_cast<int>(p >> 8 & 0xFF),
                          pb = static_cast<int>(p & 0xFF);
                if (std::abs(pr - static_cast<int>(r * 255)) < 40 &&
                    std::abs(pg - static_cast<int>(g * 255)) < 40 &&
                    std::abs(pb - static_cast<int>(b * 255)) < 40)
                    ++n;
            }
        return n;
    }
};

TEST(StandingsPage, OneSelfContainedPageWithTheTableAndTheChartInABrowser) {
    TempDir d;
    season_test::make_fixture(d.path());
    const tooltest::ToolRun r = tool(d.path(), "export standings --html standings.html");
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string page = read_text(d.path() / "standings.html");
    // Nothing from outside, no script; UTF-8; the names escaped.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
              std::string::npos);
    EXPECT_NE(page.find(">&quot;Ace&quot; O&#39;Neil, Bo</td>"), std::string::npos);
    EXPECT_NE(page.find(">Ångström, Åsa</td>"), std::string::npos);
    EXPECT_NE(page.find(">Smith, Jr, Al</td>"), std::string::npos);
    EXPECT_EQ(page.find("\"Ace\""), std::string::npos) << "a quote of a name left as it is";

    const std::string chromium = find_chromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (.ci/deps.sh installs it)";
    const std::string url = "file://" + (d.path() / "standings.html").string();
    TempDir profile;
    // The page as the browser reads it: the table's rows in standings order
    // and one line of the chart for each team.
    const tooltest::ToolRun dom = tooltest::run_in(
        d.path(), chromium_command(chromium, profile.path()) + " --dump-dom '" + url + "'");
    ASSERT_EQ(dom.rc, 0) << dom.err;
    const std::size_t first = dom.out.find("Ångström, Åsa</td>");
    const std::size_t second = dom.out.find("\"Ace\" O'Neil, Bo</td>");
    const std::size_t third = dom.out.find("Smith, Jr, Al</td>");
    ASSERT_NE(first, std::string::npos) << dom.out;
    ASSERT_NE(second, std::string::npos) << dom.out;
    ASSERT_NE(third, std::string::npos) << dom.out;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    std::size_t lines = 0;
    for (std::size_t at = dom.out.find("<polyline"); at != std::string::npos;
         at = dom.out.find("<polyline", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);
    EXPECT_NE(dom.out.find("<td>75.5</td><td>0.0</td><td>45.0</td><td>30.5</td>"), std::string::npos);

    // On a phone's width: the chart's three lines in their colours in the
    // top part, the table's text under it.
    const fs::path shot = d.path() / "phone.png";
    const tooltest::ToolRun taken = tooltest::run_in(
        d.path(), chromium_command(chromium, profile.path()) + " --hide-scrollbars --window-size=412,900 --screenshot='" +
                      shot.string() + "' '" + url + "'");
    ASSERT_EQ(taken.rc, 0) << taken.err;
    const Png png(shot);
    ASSERT_EQ(png.width, 412);
    ASSERT_GT(png.height, 600);
    for (int place = 0; place < 3; ++place) {
        const reports::LineStyle& s = reports::line_style(place);
        EXPECT_GT(png.near(s.red, s.green, s.blue, 0, 420), 30) << "the line of place " << place + 1;
    }
    EXPECT_GT(png.near(0, 0, 0, 420, 900), 300) << "the table's text";
    std::printf("screenshot: %s\n", shot.c_str());
    if (const char* keep = std::getenv("FQ_KEEP_SCREENSHOTS"))
        fs::copy_file(shot, fs::path(keep) / "standings-phone.png", fs::copy_options::overwrite_existing);
}

TEST(StandingsChartPage, TheWeeklyReportsPdfEndsWithTheChart) {
    TempDir d;
    season_test::make_fixture(d.path());
    const tooltest::ToolRun r = tool(d.path(), "report weekly --no-store");
    ASSERT_EQ(r.rc, 0) << r.err;
    fs::path pdf;
    for (const auto& e : fs::directory_iterator(d.path() / "print"))
        if (e.path().extension() == ".pdf")
            pdf = e.path();
    ASSERT_FALSE(pdf.empty());
    std::string info;
    const tooltest::ToolRun pages = tooltest::run_in(d.path(), "pdfinfo '" + pdf.string() + "'");
    const std::size_t at = pages.out.find("Pages:");
    ASSERT_NE(at, std::string::npos) << pages.out;
    const int last = std::atoi(pages.out.c_str() + at + 6);
    const std::string n = std::to_string(last);
    const tooltest::ToolRun text =
        tooltest::run_in(d.path(), "pdftotext -f " + n + " -l " + n + " -layout '" + pdf.string() + "' -");
    ASSERT_EQ(text.rc, 0);
    for (const char* shown : {"SEASON STANDINGS", "Quill League - season totals after week 2 of 1991",
                              "Ångström, Åsa", "\"Ace\" O'Neil, Bo", "Smith, Jr, Al", "Week",
                              "Season total (points)"})
        EXPECT_NE(text.out.find(shown), std::string::npos) << shown << "\n" << text.out;
    // The zero line's tick, and the weeks 1 and 2 along the foot.
    EXPECT_TRUE(std::regex_search(text.out, std::regex(R"(\n\s+0\n)"))) << text.out;
    EXPECT_TRUE(std::regex_search(text.out, std::regex(R"(\n\s+1\s+2\n)"))) << text.out;

    const tooltest::ToolRun drawn = tooltest::run_in(
        d.path(), "pdftoppm -f " + n + " -l " + n + " -r 60 -png -singlefile '" + pdf.string() + "' chart");
    ASSERT_EQ(drawn.rc, 0) << drawn.err;
    const Png png(d.path() / "chart.png");
    ASSERT_EQ(png.width, 510); // 8.5 inches at 60 dpi
    for (int place = 0; place < 3; ++place) {
        const reports::LineStyle& s = reports::line_style(place);
        EXPECT_GT(png.near(s.red, s.green, s.blue), 40) << "the line of place " << place + 1;
    }
    if (const char* keep = std::getenv("FQ_KEEP_SCREENSHOTS"))
        fs::copy_file(d.path() / "chart.png", fs::path(keep) / "standings-chart-page.png",
                      fs::copy_options::overwrite_existing);
}

} // namespace
