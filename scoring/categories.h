// The scoring categories of a league's week, in one table: for each, the
// league fields that switch it on, its scoring step, its fields of the week's
// score, its section of the team weekly report and its columns of the
// scoring sheet (fairquill-data score).
//
// Every walk over the categories reads this table and lists none of its own:
// the scoring run (score_week_categories), the week's total (total_week), the
// weekly report's sections and the scoring sheet's columns. A category is on
// in all of them or in none, and the order of the table is the order in
// which the categories are scored, printed and written.
//
// Adding a category: a row here, its scoring step in scoring.cpp (and the
// figures it leaves for its section in LeagueWeek), and, when its section
// is laid out like no other, its layout in weekly/weekly_report.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "league/records.h"
#include "scoring/scoring.h"

// How the weekly report lays out a category's heading and rows. The layouts
// are the printing's (weekly/); the table only says which one a category uses.
enum class SectionLayout {
    kPlaceNotes,  // a line per scoring golfer of each tour's top group
    kMoneyRows,   // twelve ranked rows: name, the team's dollars, points
    kAverageRows, // twelve ranked rows: name, the team's scoring average, points
    kPointsRows,  // twelve ranked rows: name, points
    kPenaltyRows, // twelve ranked rows under column heads: name, cuts, trades, total
};

// A category's section of the team weekly report.
struct CategorySection {
    const char* progress = nullptr; // the status window's line while it prints
    const char* title = nullptr;    // the section's heading
    SectionLayout layout = SectionLayout::kPointsRows;
    // The order of its rows (the ranked layouts): a ranking its step leaves.
    const std::vector<int> LeagueWeek::*ranking = nullptr;
    // On a page that is still fresh (a form feed ended the last section)
    // the section prints the page header first. The first sections of the
    // report come right under the header the report starts with and never
    // print one of their own.
    bool heads_fresh_page = false;
};

// A points field of a category and its column of the scoring sheet.
struct CategoryPoints {
    std::int16_t TeamWeekScore::*field = nullptr;
    const char* column = nullptr;
};

// A figure the category ranks by, written in the scoring sheet with two
// decimals after the category's points.
struct CategoryFigure {
    const char* column = nullptr;
    double (*of)(const LeagueWeek& lw, int team) = nullptr;
};

struct ScoringCategory {
    const char* name = nullptr; // as the league screen calls it
    // The league fields that switch it on; on when any of them is not 0.
    std::array<std::int16_t league::LeagueRecord::*, 2> flags{};
    // The scoring step: fills the category's fields and what its section
    // prints.
    void (*score)(LeagueWeek* lw, const WeekResults& results) = nullptr;
    // Its fields of the week's score, in the order of the sheet's columns.
    std::array<CategoryPoints, 2> points{};
    // The fields hold counts (cuts, trades) until the step has run, so they
    // are points only while the category is on; otherwise a field the step
    // did not fill is 0 and counts whatever the league says.
    bool counts_until_scored = false;
    CategoryFigure figure{};
    CategorySection section{};

    bool on(const league::LeagueRecord& league) const;
    // Whether its fields count as points: in the week's total and the sheet.
    bool counts(const league::LeagueRecord& league) const {
        return !counts_until_scored || on(league);
    }
    // The points fields in use (the first entries of `points`).
    std::span<const CategoryPoints> fields() const;
};

// The table, in scoring, printing and sheet order.
std::span<const ScoringCategory> scoring_categories();
