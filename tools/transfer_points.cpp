// The points kind: a team's points of a week a row, in tenths of a point.
// An import sets them as the weekly report stores them; the export lists
// each team's weeks with points.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "tools/transfer.h"
#include "tools/transfer_week.h"

namespace transfer {
namespace {

struct PointChange {
    int week = 0;
    std::int16_t points = 0;
};

using W = WeekColumns<PointChange, league::OwnerRecord>;

constexpr league::FieldRange kPoints{-32768, 32767}; // tenths of a point, an int16

const W kColumns = {
    .id = {"owner_id"},
    .id_range = R::kOwnerId,
    .id_of = [](const league::OwnerRecord& o) -> long { return o.owner_id; },
    .names = {},
    .week = {"week"},
    .values = {W::value("points", TRANSFER_FIELD(points), TRANSFER_WEEK_FIELD(points_by_week), kPoints)},
};

bool prepare(const Table& t, Refusal* err, Plan* plan) {
    std::map<int, league::OwnerRecord> owners;
    for (const auto& o : read_all<league::OwnerRecord>(league::kKeyOwnerId)) owners[o.owner_id] = o;
    const Table::Col id_col = t.col(kColumns.id.name), week_col = t.col(kColumns.week.name);
    const std::vector<Table::Col> value_cols = kColumns.value_cols(t);
    std::set<std::pair<int, int>> seen;
    Grouped<PointChange> g;
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        long id = 0;
        PointChange c;
        if (!rd.integer(id_col, kColumns.id_range.low, kColumns.id_range.high, &id) ||
            !rd.integer_into(week_col, R::kWeek, &c.week))
            return false;
        if (!owners.count(static_cast<int>(id))) return rd.fail("owner_id " + str(id) + " is not on file");
        if (!seen.insert({static_cast<int>(id), c.week}).second)
            return rd.fail("a second row for team " + str(id) + " in week " + str(c.week));
        if (!kColumns.read_values(rd, value_cols, &c)) return false;
        g.add(static_cast<int>(id), c);
    }
    const auto stored = [&owners](int id) -> const league::OwnerRecord& { return owners.at(id); };
    plan_team_weeks(kColumns, g, stored, plan);
    return true;
}

void export_rows(std::string* out) { kColumns.export_weeks(league::kKeyOwnerId, out); }

const KindRegistration kind("points", {kColumns.headings(), prepare, export_rows});

} // namespace
} // namespace transfer
