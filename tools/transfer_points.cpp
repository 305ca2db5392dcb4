// The points kind: a team's points of a week a row, in tenths of a point.
// An import sets them as the weekly report stores them; the export lists
// each team's weeks with points.
#include <cstdio>
#include <memory>
#include <string>

#include "season/points_history.h"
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

constexpr W::Value kValues[] = {
    W::value("points", TRANSFER_FIELD(points), TRANSFER_WEEK_FIELD(points_by_week), kPoints),
};
constexpr W kColumns = team_week_columns<PointChange>(kValues);

bool prepare(const Table& t, Refusal* err, Plan* plan) {
    Teams teams;
    for (const auto& o : read_all<league::OwnerRecord>(league::kKeyOwnerId)) teams[o.owner_id] = o;
    TeamWeekReader<kColumns> reader(t, teams);
    Grouped<PointChange> g;
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        int id = 0;
        PointChange c;
        if (!reader.read(rd, &id, &c)) return false;
        g.add(id, c);
    }
    plan_team_weeks<kColumns>(g, teams, plan);
    // Every changed week of points goes to the history, with the batch.
    auto history = std::make_shared<season::PendingChanges>(season::kByImportPoints);
    for (const int id : g.order)
        for (const PointChange& c : g.changes.at(id))
            history->add(teams.at(id), c.week, teams.at(id).points_by_week[c.week], c.points);
    plan->before_commit = [history] {
        std::string why;
        if (history->empty() || history->prepare(&why)) return true;
        std::fprintf(stderr, "import: the points' history cannot be written: %s\n", why.c_str());
        return false;
    };
    plan->after_commit = [history](bool committed) {
        std::string why;
        if (!committed)
            history->abandon();
        else if (!history->empty() && !history->finish(&why))
            std::fprintf(stderr, "import: %s; history.csv is written at the next start\n", why.c_str());
    };
    return true;
}

const KindRegistration kind("points", kColumns.kind(league::kKeyOwnerId, prepare));

} // namespace
} // namespace transfer
