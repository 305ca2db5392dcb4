// The league kind: a league a row, with its roster quotas and which scoring
// rules it plays. An import adds every row as a new league with no teams
// (the owners kind fills them in); the export lists them by ID.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tools/transfer.h"
#include "tools/transfer_columns.h"

namespace transfer {
namespace {

using L = league::LeagueRecord;
using C = Columns<L>;

// A team's golfers of the three tours make up its roster.
bool quotas_fill_the_roster(RowReader& rd, const L& r) {
    if (r.pga_golfers + r.lpga_golfers + r.senior_golfers != r.golfers_per_team)
        return rd.fail("pga_golfers + lpga_golfers + senior_golfers is " +
                       str(r.pga_golfers + r.lpga_golfers + r.senior_golfers) + ", not golfers_per_team " +
                       str(r.golfers_per_team));
    return true;
}

const C::Column kId = C::number("league_id", TRANSFER_FIELD(league_id), R::kLeagueId).as_key();

const std::vector<C::Column> kColumns = {
    kId,
    C::text("league_name", TRANSFER_FIELD(league_name), 15),
    C::number("golfers_per_team", TRANSFER_FIELD(golfers_per_team), R::kGolfersPerTeam),
    C::number("pga_golfers", TRANSFER_FIELD(pga_golfers), R::kTourGolfers),
    C::number("lpga_golfers", TRANSFER_FIELD(lpga_golfers), R::kTourGolfers),
    C::number("senior_golfers", TRANSFER_FIELD(senior_golfers), R::kTourGolfers).then_check(quotas_fill_the_roster),
    // The scoring rules, each on (1) or off (0).
    C::number("standard_draft", TRANSFER_FIELD(standard_draft), R::kFlag),
    C::number("top_three_finishers", TRANSFER_FIELD(top_three_finishers), R::kFlag),
    C::number("top_ten_finishers", TRANSFER_FIELD(top_ten_finishers), R::kFlag),
    C::number("weekly_money_won", TRANSFER_FIELD(weekly_money_won), R::kFlag),
    C::number("weekly_scoring_avg", TRANSFER_FIELD(weekly_scoring_avg), R::kFlag),
    C::number("major_tour_double_pts", TRANSFER_FIELD(major_tour_double_pts), R::kFlag),
    C::number("bonus_points", TRANSFER_FIELD(bonus_points), R::kFlag),
    C::number("penalty_points_if_cut", TRANSFER_FIELD(penalty_points_if_cut), R::kFlag),
    C::number("penalty_pts_on_trades", TRANSFER_FIELD(penalty_pts_on_trades), R::kFlag),
};

bool prepare(const Table& t, Refusal* err, Plan* plan) {
    std::set<int> ids;
    for (const auto& l : read_all<L>(league::kKeyLeagueId)) ids.insert(l.league_id);
    const ColumnReader<L, L> columns(t, kColumns);
    const Table::Col id_col = t.col(kId.name);
    std::vector<L> recs;
    recs.reserve(t.rows().size());
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        L r; // no teams, no commissioner, reserved bytes zero
        std::memcpy(r.zip_code, "00000", 6);
        if (!kId.read(rd, id_col, kId, &r)) return false;
        if (ids.count(r.league_id)) return rd.fail("league_id " + str(r.league_id) + " is already in use");
        if (!columns.read(rd, &r)) return false;
        notice_stored_otherwise(plan, "league " + str(r.league_id));
        ids.insert(r.league_id);
        recs.push_back(r);
        if (plan->describe) plan->say("add league " + str(r.league_id) + ": " + text_of(r.league_name));
    }
    plan->write = adding(league::kLeagueFile, std::move(recs));
    return true;
}

const KindRegistration kind("league", record_kind<L, L>(kColumns, league::kKeyLeagueId, prepare));

} // namespace
} // namespace transfer
