// Each scoring category alone on the fixture league: it scores, prints and
// is written in the scoring sheet together, and only it does. What it must
// give comes from the runs with every category on (the golden pages and the
// scoring sheet those tests hold); the category table only says which
// league fields, columns, title and status line are the category's.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/store.h"
#include "reports/print_job.h"
#include "reports/printer_profile.h"
#include "reports/report_output.h"
#include "scoring/categories.h"
#include "season/week.h"
#include "tests/reports/reports_support.h"
#include "tests/scoring/scoring_support.h"
#include "tests/weekly/weekly_support.h"
#include "weekly/weekly_report.h"

using namespace scoring_test;

namespace {

// One line of CSV: fields split at commas, quotes undone.
std::vector<std::string> csv_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The scoring sheet: each team's row (by owner_id) as column name -> text.
struct Sheet {
    std::vector<std::string> columns;
    std::map<std::string, std::map<std::string, std::string>> rows;
};

Sheet score_sheet() {
    const weekly_test::ToolRun r = weekly_test::run_data_tool("score");
    EXPECT_EQ(r.status, 0) << r.err;
    Sheet sheet;
    std::istringstream in(r.out);
    std::string line;
    if (std::getline(in, line))
        sheet.columns = csv_fields(line);
    while (std::getline(in, line)) {
        const std::vector<std::string> f = csv_fields(line);
        EXPECT_EQ(f.size(), sheet.columns.size()) << line;
        std::map<std::string, std::string>& row = sheet.rows[f.at(1)];
        for (std::size_t i = 0; i < f.size() && i < sheet.columns.size(); ++i)
            row[sheet.columns[i]] = f[i];
    }
    return sheet;
}

bool is_zero(const std::string& text) {
    return text == "0" || text == "0.00";
}

// The columns of a category in the sheet.
std::vector<std::string> columns_of(const ScoringCategory& c) {
    std::vector<std::string> names;
    for (const CategoryPoints& p : c.fields())
        names.push_back(p.column);
    if (c.figure.column != nullptr)
        names.push_back(c.figure.column);
    return names;
}

// A section of the golden pages of every category on: from its title to the
// end of its last row (the blank line or form feed after it).
std::string golden_section(const std::string& pages, const char* title) {
    const std::size_t at = pages.find(title);
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + std::string(title).size() + 2;
    const std::size_t end = std::min(pages.find("\n\n", from), pages.find("\n\f", from));
    return pages.substr(at, end - at);
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class Progress : public WeekObserver {
public:
    void failure(int, const std::string& text, bool) override { failures.push_back(text); }
    void progress(int, int, int, const std::string& text) override {
        lines.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    std::vector<std::string> lines;
    std::vector<std::string> failures;
};

void switch_on_only(const ScoringCategory& on) {
    store_open("golf.par");
    auto key = league::league_key_id(1);
    store_key_value(league::kKeyLeagueId, key.data());
    league::LeagueRecord league;
    ASSERT_EQ(league::find_equal(league::kKeyLeagueId, key.data(), &league), 0);
    for (const ScoringCategory& c : scoring_categories()) {
        for (auto flag : c.flags) {
            if (flag != nullptr)
                league.*flag = &c == &on ? 1 : 0;
        }
    }
    ASSERT_EQ(league::rewrite_record(league::kLeagueFile, league), 0);
    store_close();
}

TEST(ScoringCategoryAlone, ScoresPrintsAndIsWrittenInTheSheetTogetherAndNoOtherIs) {
    Sheet every;
    {
        TempDataSet data;
        weekly_test::add_weekly_fixture();
        every = score_sheet();
    }
    ASSERT_EQ(every.rows.size(), 3u);
    const std::string every_pages =
        weekly_test::golden_bytes("week2_weekly_pages.golden", kFixtureWeek, 1);

    for (const ScoringCategory& c : scoring_categories()) {
        SCOPED_TRACE(c.name);
        TempDataSet data;
        weekly_test::add_weekly_fixture();
        load_current_week();
        load_printer_profile();
        page_lines_left = 0;
        switch_on_only(c);

        // The sheet: the category's columns as with every category on, the
        // others' zero, and the week's points the category's alone.
        const Sheet sheet = score_sheet();
        EXPECT_EQ(sheet.columns, every.columns);
        bool scores_something = false;
        std::map<std::string, int> week_points;
        for (const auto& [owner, row] : sheet.rows) {
            const std::map<std::string, std::string>& all_on = every.rows.at(owner);
            int sum = 0;
            for (const std::string& column : columns_of(c)) {
                EXPECT_EQ(row.at(column), all_on.at(column)) << column << " of team " << owner;
                scores_something = scores_something || !is_zero(all_on.at(column));
            }
            for (const CategoryPoints& p : c.fields())
                sum += std::stoi(row.at(p.column));
            for (const ScoringCategory& other : scoring_categories()) {
                if (&other == &c)
                    continue;
                for (const std::string& column : columns_of(other))
                    EXPECT_TRUE(is_zero(row.at(column))) << column << " of team " << owner;
            }
            EXPECT_EQ(std::stoi(row.at("week_points")), sum) << "team " << owner;
            week_points[owner] = sum;
        }
        EXPECT_TRUE(scores_something) << "the fixture gives the category no points";

        // The pages: its section as with every category on, no other.
        Progress progress;
        const WeeklyRunResult r = run_weekly_report(progress, true);
        ASSERT_EQ(r.outcome, WeeklyRun::kDone) << ::testing::PrintToString(progress.failures);
        const std::string job = reports_test::read_file(r.job_path);
        const std::string section = golden_section(every_pages, c.section.title);
        ASSERT_FALSE(section.empty()) << "no " << c.section.title << " in the golden pages";
        EXPECT_NE(job.find(print_job_bytes(section)), std::string::npos)
            << reports_test::readable(section) << "\nin\n"
            << reports_test::readable(job);
        for (const ScoringCategory& other : scoring_categories()) {
            EXPECT_EQ(count_of(job, other.section.title), &other == &c ? 1u : 0u)
                << other.section.title;
        }
        // The status window: after the trades page, its line alone.
        const auto trades = std::find(progress.lines.begin(), progress.lines.end(),
                                      "Printing Team Trade Report ...");
        ASSERT_NE(trades, progress.lines.end());
        EXPECT_EQ(std::vector<std::string>(trades + 1, progress.lines.end()),
                  std::vector<std::string>{c.section.progress});

        // The stored points: the sheet's.
        store_open("golf.par");
        for (const auto& [owner, points] : week_points) {
            league::OwnerRecord o;
            league::decode(owner_bytes(std::stoi(owner)).data(), &o);
            EXPECT_EQ(o.points_by_week[kFixtureWeek], points) << "team " << owner;
        }
        store_close();
    }
}

} // namespace
