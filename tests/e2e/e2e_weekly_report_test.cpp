// Print Weekly Report end to end in tmux on the demo league: the job the menu
// writes is the one fairquill-data report writes, the label is in alpt3 and
// the week's points are stored.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::Pane;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> jobs_in(const fs::path& dir) {
    std::vector<fs::path> jobs;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "print", ec))
        if (e.path().extension() == ".prn")
            jobs.push_back(e.path());
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

// "owner_id,week,points" rows of the given week.
std::map<std::string, std::string> points_of_week(const std::string& csv, const std::string& week) {
    std::map<std::string, std::string> points;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line)) {
        const auto a = line.find(',');
        const auto b = line.find(',', a + 1);
        if (a != std::string::npos && b != std::string::npos &&
            line.substr(a + 1, b - a - 1) == week)
            points[line.substr(0, a)] = line.substr(b + 1);
    }
    return points;
}

TEST(E2eWeeklyReport, TheMenuPrintsTheJobTheLabelAndStoresTheWeek) {
    if (!e2e::tmux_available())
        GTEST_SKIP() << "tmux is not installed";
    Pane pane;
    const fs::path dir = pane.dir();
    const std::string tool = e2e::quote(e2e::kFairquillData);
    const std::string in_dir = "cd " + e2e::quote(dir.string()) + " && ";
    std::string out;
    ASSERT_EQ(e2e::run(in_dir + tool + " init", &out), 0) << out;
    for (const char* kind : {"tournaments", "golfers", "league", "owners", "rosters", "results"}) {
        ASSERT_EQ(e2e::run(in_dir + tool + " import " + kind + " " FQ_SOURCE_DIR "/data/demo/" +
                               kind + ".csv",
                           &out),
                  0)
            << out;
    }
    // Week 4 of 1991, as the demo league has it.
    ASSERT_EQ(e2e::run(in_dir + "printf '\\004\\000\\307\\007' >curwk.dat"), 0);
    // What the menu must print and store: the tool's job without storing,
    // and the week's points of its scoring sheet (week 4 of the demo).
    ASSERT_EQ(e2e::run(in_dir + tool + " report weekly --no-store 2>/dev/null", &out), 0) << out;
    ASSERT_EQ(jobs_in(dir).size(), 1u);
    fs::remove(dir / "alpt3");
    std::string sheet;
    ASSERT_EQ(e2e::run(in_dir + tool + " score 2>/dev/null", &sheet), 0) << sheet;
    std::map<std::string, std::string> want;
    {
        std::istringstream in(sheet);
        std::string line;
        std::getline(in, line); // the header
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream row(line);
            for (std::string x; std::getline(row, x, ',');)
                f.push_back(x);
            ASSERT_GE(f.size(), 15u) << line;
            want[f[1]] = f[13];
        }
    }
    ASSERT_EQ(want.size(), 8u) << sheet;
    ASSERT_EQ(e2e::run(in_dir + tool + " export points", &out), 0);
    EXPECT_TRUE(points_of_week(out, "4").empty()) << out;

    pane.start_fairquill();
    ASSERT_TRUE(pane.wait_text("The Current Week is:")) << pane.capture();
    pane.wait_quiet();
    pane.keys("r Enter");
    bool done = false;
    const std::string screen = pane.wait_for(
        [&](const std::string&) { return jobs_in(dir).size() == 2 && fs::exists(dir / "alpt3"); },
        &done);
    ASSERT_TRUE(done) << screen;
    // Back at the menu, the status window gone.
    const std::string menu = pane.wait_quiet();
    EXPECT_NE(menu.find("Print Weekly Report"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("Press <Esc> to STOP printing"), std::string::npos) << menu;

    const std::vector<fs::path> jobs = jobs_in(dir);
    EXPECT_EQ(read_text(jobs[1]), read_text(jobs[0])) << "the menu's job is the tool's";
    EXPECT_EQ(read_text(dir / "alpt3"), std::string(22, ' ') +
                                            "04-00001\nHarold Pemberton\n14 Gull Lane\n"
                                            "Heron Bay, FL 33012\n\n\n");
    EXPECT_FALSE(fs::exists(dir / "lpt2"));

    pane.keys("q Enter");
    EXPECT_EQ(pane.wait_exit(), 0) << pane.capture();
    ASSERT_EQ(e2e::run(in_dir + tool + " export points", &out), 0);
    EXPECT_EQ(points_of_week(out, "4"), want) << out;

    // The menu's job has its PDF, drawn by the renderer, once the program
    // has ended; its last page is the season's standings chart as the week
    // left them.
    fs::path pdf = jobs[1];
    pdf.replace_extension(".pdf");
    ASSERT_TRUE(fs::exists(pdf));
    std::string info;
    ASSERT_EQ(e2e::run("pdfinfo " + e2e::quote(pdf.string()), &info), 0) << info;
    const auto pages_at = info.find("Pages:");
    ASSERT_NE(pages_at, std::string::npos) << info;
    const int pages = std::stoi(info.substr(pages_at + 6));
    ASSERT_GE(pages, 2) << info;
    std::string last;
    ASSERT_EQ(e2e::run("pdftotext -f " + std::to_string(pages) + " -l " + std::to_string(pages) +
                           " " + e2e::quote(pdf.string()) + " -",
                       &last),
              0);
    EXPECT_NE(last.find("SEASON STANDINGS"), std::string::npos) << last;
    EXPECT_NE(last.find("season totals after week 4 of 1991"), std::string::npos) << last;
    std::string before;
    ASSERT_EQ(e2e::run("pdftotext -l " + std::to_string(pages - 1) + " " +
                           e2e::quote(pdf.string()) + " -",
                       &before),
              0);
    EXPECT_EQ(before.find("SEASON STANDINGS"), std::string::npos) << "one chart page, the last";
}

} // namespace
