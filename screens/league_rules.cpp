// The league's own rules (see league_rules.h).
#include "screens/league_rules.h"

#include <cstring>

#include "league/field_ranges.h"

namespace league {

// Sets up, checks and guards a league record held in memory, and keeps no state of its own. The
// starting values already satisfy the field checks, which read the record passed in and return a
// message or nullptr. The deletion test reads the owner and commissioner links in that same
// record.
league::LeagueRecord new_league() {
    league::LeagueRecord l; // every field 0, reserved bytes included
    l.league_id = 1;
    std::memcpy(l.zip_code, "00000", 6);
    // The quotas must add up to this number: 10 PGA plus 0 LPGA plus 0 SENIOR passes the check on
    // the last quota.
    l.golfers_per_team = 10;
    l.pga_golfers = 10;
    l.standard_draft = 1;
    l.top_three_finishers = l.top_ten_finishers = l.weekly_money_won = l.weekly_scoring_avg = 1;
    l.major_tour_double_pts = l.bonus_points = l.penalty_points_if_cut = l.penalty_pts_on_trades =
        1;
    return l;
}

namespace {

// The order here must follow the form's field numbers: field 9 gives index 2, weekly_money_won.
// Call it only for fields 7 to 14.
std::int16_t switch_of(const league::LeagueRecord& l, int field) {
    const std::int16_t switches[] = {l.top_three_finishers,   l.top_ten_finishers,
                                     l.weekly_money_won,      l.weekly_scoring_avg,
                                     l.major_tour_double_pts, l.bonus_points,
                                     l.penalty_points_if_cut, l.penalty_pts_on_trades};
    return switches[field - kFieldFirstSwitch];
}

} // namespace

const char* field_check(const league::LeagueRecord& l, int field) {
    const int sum = l.pga_golfers + l.lpga_golfers + l.senior_golfers;
    switch (field) {
    case kFieldGolfersPerTeam:
        return league::range::kGolfersPerTeam.holds(l.golfers_per_team)
                   ? nullptr
                   : "Invalid, Select from 2 to 10 Golfers";
    case kFieldPga:
    case kFieldLpga:
    case kFieldSenior:
        if (sum > l.golfers_per_team)
            return "PGA+LPGA+SENIOR can't excede Golfers/Team";
        // Only the last quota can demand the full sum. With 10 golfers, PGA 6 and LPGA 2 pass at
        // 8, but SENIOR 1 is refused at 9.
        if (field == kFieldSenior && sum < l.golfers_per_team)
            return "PGA+LPGA+SENIOR must equal Golfers/Team";
        return nullptr;
    case kFieldStandardDraft:
        return league::range::kFlag.holds(l.standard_draft)
                   ? nullptr
                   : "Invalid, Select 0 to Disable or 1 to Enable";
    default:
        if (field >= kFieldFirstSwitch && field <= kFieldLastSwitch)
            return league::range::kFlag.holds(switch_of(l, field))
                       ? nullptr
                       : "Invalid, Select 0 to Disable or 1 to Enable";
        return nullptr;
    }
}

bool can_delete(const league::LeagueRecord& l) {
    for (const std::int32_t id : l.owner_ids)
        if (id != 0)
            return false;
    return l.commissioner_id == 0;
}

} // namespace league
