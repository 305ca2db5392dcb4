// The golfers kind: a golfer a row, with the previous years' figures. An
// import adds every row as a new golfer (a row without golfer_id gets the
// next free one); the export lists them by ID. The season's rounds, places
// and money come and go through the results kind.
#include <algorithm>
#include <string>
#include <vector>

#include "tools/transfer.h"
#include "tools/transfer_columns.h"

namespace transfer {
namespace {

constexpr long kMaxGolferId = R::kGolferId.high;

// What a row gives a new golfer, under the record's own member names; the
// rest of its record (the season's rounds, places and money) starts as
// zeros. Kept small: a full record per row would be 13 MB of memory to fill
// for a file of 9,999 golfers.
struct GolferRow {
    std::int16_t golfer_id = 0, tour = 0, age = 0, prev_events_entered = 0, prev_events_finished = 0,
                 prev_first_places = 0, prev_second_places = 0, prev_third_places = 0;
    std::int32_t prev_money_won = 0, lifetime_money = 0;
    char last_name[16] = {}, first_name[16] = {};
};

using C = Columns<GolferRow, league::GolferRecord>;

const C::Column kId = C::number("golfer_id", TRANSFER_FIELD(golfer_id), R::kGolferId).as_key().as_optional();

const std::vector<C::Column> kColumns = {
    kId,
    C::number("tour", TRANSFER_FIELD(tour), R::kTour),
    C::text("last_name", TRANSFER_FIELD(last_name), 15),
    C::text("first_name", TRANSFER_FIELD(first_name), 15),
    C::number("age", TRANSFER_FIELD(age), R::kAge),
    C::number("prev_events_entered", TRANSFER_FIELD(prev_events_entered), R::kEvents),
    C::number("prev_events_finished", TRANSFER_FIELD(prev_events_finished), R::kEvents),
    C::number("prev_first_places", TRANSFER_FIELD(prev_first_places), R::kPlaces),
    C::number("prev_second_places", TRANSFER_FIELD(prev_second_places), R::kPlaces),
    C::number("prev_third_places", TRANSFER_FIELD(prev_third_places), R::kPlaces),
    C::number("prev_money_won", TRANSFER_FIELD(prev_money_won), R::kMoney),
    C::number("lifetime_money", TRANSFER_FIELD(lifetime_money), R::kMoney),
};

bool prepare(const Table& t, Refusal* err, Plan* plan) {
    // The IDs in use, by ID (they run from 1 to kMaxGolferId), and the highest.
    std::vector<char> in_use(kMaxGolferId + 1, 0);
    int highest = 0;
    auto use = [&](int id) {
        if (id >= 0 && id <= kMaxGolferId) in_use[static_cast<std::size_t>(id)] = 1;
        highest = std::max(highest, id);
    };
    auto used = [&](int id) { return id >= 0 && id <= kMaxGolferId && in_use[static_cast<std::size_t>(id)] != 0; };
    for (const auto& g : read_all<league::GolferRecord>(league::kKeyGolferId)) use(g.golfer_id);
    const ColumnReader<GolferRow, league::GolferRecord> columns(t, kColumns);
    const Table::Col id_col = t.col(kId.name);
    std::vector<GolferRow> rows;
    rows.reserve(t.rows().size());
    for (const auto& row : t.rows()) {
        RowReader rd(t, row, err);
        GolferRow r;
        if (rd.is_empty(id_col)) {
            const int next = highest + 1;
            if (next > kMaxGolferId) return rd.fail("no golfer ID is left for a new golfer");
            r.golfer_id = static_cast<std::int16_t>(next);
        } else {
            if (!kId.read(rd, id_col, kId, &r)) return false;
            if (used(r.golfer_id)) return rd.fail("golfer_id " + str(r.golfer_id) + " is already in use");
        }
        if (!columns.read(rd, &r)) return false;
        notice_stored_otherwise(plan, "golfer " + str(r.golfer_id));
        use(r.golfer_id);
        rows.push_back(r);
        if (plan->describe)
            plan->say("add golfer " + str(r.golfer_id) + " of tour " + str(r.tour) + ": " + text_of(r.last_name) +
                      ", " + text_of(r.first_name));
    }
    plan->write = [rows = std::move(rows)] {
        int done = 0;
        league::GolferRecord g; // every per-week entry and reserved field zero
        for (const GolferRow& r : rows) {
            copy_row<GolferRow, league::GolferRecord>(kColumns, r, &g);
            if (league::add_record(league::kGolferFile, g) != 0) return write_failed("ADDREC", done);
            ++done;
        }
        return 0;
    };
    return true;
}

const KindRegistration kind("golfers",
                            record_kind<GolferRow, league::GolferRecord>(kColumns, league::kKeyGolferId, prepare));

} // namespace
} // namespace transfer
