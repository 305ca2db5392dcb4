// The table of the scoring categories.
#include "scoring/categories.h"

namespace {

using league::LeagueRecord;

// Lists the scoring categories in one ordered table and answers two questions about a row: whether
// a league plays it and which points fields it fills. Callers walk the rows, test each against the
// league and call its step through the function pointer. The step leaves points and rankings in
// the LeagueWeek, and the row's member pointers lead back to them. This function is such a link:
// score_average fills team_average, then the row's figure hands it to the sheet, so the step must
// have run first. The team index is not checked.
double team_average(const LeagueWeek& lw, int team) {
    return lw.team_average[team];
}

// Nothing else names the categories: a category added here is scored,
// totalled, printed and written in the sheet.
const ScoringCategory kCategories[] = {
    {
        .name = "Top Three Finishers",
        .flags = {&LeagueRecord::top_three_finishers},
        .score = score_top_three,
        .points = {{{&TeamWeekScore::top_three_points, "top_three_points"}}},
        .section = {.progress = "Printing Team 1st,2nd,3rd Report ...",
                    .title = "FIRST, SECOND, THIRD PLACE",
                    .layout = SectionLayout::kPlaceNotes},
    },
    {
        .name = "Weekly Money Won",
        .flags = {&LeagueRecord::weekly_money_won},
        .score = score_money,
        .points = {{{&TeamWeekScore::money_points, "money_points"}}},
        .section = {.progress = "Printing Team Money Won Report ...",
                    .title = "MONEY WINNERS",
                    .layout = SectionLayout::kMoneyRows,
                    .ranking = &LeagueWeek::money_ranking},
    },
    {
        .name = "Weekly Scoring Avg",
        .flags = {&LeagueRecord::weekly_scoring_avg},
        .score = score_average,
        .points = {{{&TeamWeekScore::average_points, "average_points"}}},
        .figure = {"average", team_average},
        .section = {.progress = "Printing Team Weekly Averages ...",
                    .title = "SCORING AVERAGE",
                    .layout = SectionLayout::kAverageRows,
                    .ranking = &LeagueWeek::average_ranking,
                    .heads_fresh_page = true},
    },
    {
        .name = "Top Ten Finishers",
        .flags = {&LeagueRecord::top_ten_finishers},
        .score = score_top_ten,
        .points = {{{&TeamWeekScore::top_ten_points, "top_ten_points"}}},
        .section = {.progress = "Printing Top Ten Report ...",
                    .title = "TOP TEN MONEY",
                    .layout = SectionLayout::kPointsRows,
                    .ranking = &LeagueWeek::top_ten_ranking,
                    .heads_fresh_page = true},
    },
    {
        .name = "Bonus Points",
        .flags = {&LeagueRecord::bonus_points},
        .score = score_bonus,
        .points = {{{&TeamWeekScore::bonus_round_points, "bonus_round_points"}}},
        .section = {.progress = "Printing Team Bonus Points ...",
                    .title = "BONUS POINTS",
                    .layout = SectionLayout::kPointsRows,
                    .ranking = &LeagueWeek::bonus_ranking,
                    .heads_fresh_page = true},
    },
    {
        // One step and one section for both penalties: the cuts' points
        // (which finishers win back) and the trades'.
        .name = "Penalty Points",
        .flags = {&LeagueRecord::penalty_points_if_cut, &LeagueRecord::penalty_pts_on_trades},
        .score = score_penalties,
        .points = {{{&TeamWeekScore::cut_points, "cut_points"},
                    {&TeamWeekScore::trade_points, "trade_points"}}},
        .counts_until_scored = true,
        .section = {.progress = "Printing Team Penalty Points ...",
                    .title = "PENALTY POINTS",
                    .layout = SectionLayout::kPenaltyRows,
                    .ranking = &LeagueWeek::penalty_ranking,
                    .heads_fresh_page = true},
    },
};

} // namespace

// One non-zero flag is enough. A league with penalty_points_if_cut 0 and penalty_pts_on_trades 1
// has the penalty category on, and score_penalties then tests each flag again for its own half.
bool ScoringCategory::on(const LeagueRecord& league) const {
    for (std::int16_t LeagueRecord::*flag : flags) {
        // A row with a single flag leaves the second entry null, and reading through a null member
        // pointer is undefined, so the null test must come first.
        if (flag != nullptr && league.*flag != 0)
            return true;
    }
    return false;
}

// Counts entries up to the first null field, so a row has to fill points from the front. The
// penalty row gives 2, the money row 1. The span views the row's own array and lasts as long as
// the row.
std::span<const CategoryPoints> ScoringCategory::fields() const {
    std::size_t n = 0;
    // The size test comes first because a row using both entries has no null to stop at.
    while (n < points.size() && points[n].field != nullptr)
        ++n;
    return {points.data(), n};
}

// The table has static storage, so the span and the rows' addresses stay good for the whole run.
std::span<const ScoringCategory> scoring_categories() {
    return kCategories;
}
