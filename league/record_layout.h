// The byte layouts of the four records, one field table each.
//
// A row gives a field's offset and size in the record's bytes, its kind
// (league/field_table.h), its member of the record's struct and the partial
// codecs that read it; the encode and the decode of league/records.cpp both
// walk the table, so an offset is written here and nowhere else. Every byte
// of a record belongs to exactly one row, the reserved runs included (the
// program never reads them and carries them through), which the
// static_asserts below hold at every build.
//
// A week is 0..51, a round 0..4 (the screens' round 1 is index 0), a roster
// slot 0..9, a team 0..11. Points are in tenths, money in whole dollars.
//
// Adding a field: take its bytes from a reserved run (the record sizes are
// the data files' record lengths and do not change), give the struct its
// member in league/records.h, and split the reserved row here in two around
// the new row.
#pragma once

#include <tuple>

#include "league/field_table.h"
#include "league/records.h"

namespace league::layout {

// TournamentRecord, 96 bytes, in tourn.dat (file 20). Keys 2 and 3 are the
// tour and the end date, bytes 0..7.
namespace tournament {
using R = TournamentRecord;
inline constexpr auto kFields = std::tuple{
    //    off  size  kind             member                meaning
    field(0,   2,    i16,             &R::tour),            // 1 PGA, 2 LPGA, 3 SENIOR
    field(2,   2,    i16,             &R::end_year),        // two digits, 1900 + year
    field(4,   2,    i16,             &R::end_month),
    field(6,   2,    i16,             &R::end_day),
    field(8,   2,    i16,             &R::start_year),
    field(10,  2,    i16,             &R::start_month),
    field(12,  2,    i16,             &R::start_day),
    field(14,  2,    i16,             &R::rounds),          // rounds played, 1..5
    field(16,  10,   by_round(i16),   &R::par),             // par of each round
    field(26,  2,    i16,             &R::tournament_type), // 1 standard, 2 major
    field(28,  32,   text<32>,        &R::name),
    field(60,  32,   text<32>,        &R::location),
    field(92,  4,    bytes<4>,        &R::reserved),
};
static_assert(layout_fault(kFields, kTournamentSize) == -1);
} // namespace tournament

// GolferRecord, 1344 bytes, in golfer.dat (file 5). Key 6 is the ID, keys 7
// and 8 the tour and the names.
namespace golfer {
using R = GolferRecord;
inline constexpr auto kFields = std::tuple{
    //    off   size  kind                    member                      read by
    field(0,    2,    i16,                    &R::golfer_id,              kIdentity),
    field(2,    2,    i16,                    &R::tour,                   kIdentity),
    field(4,    16,   text<16>,               &R::last_name,              kIdentity),
    field(20,   16,   text<16>,               &R::first_name,             kIdentity),
    // Each round's score by week; round 1 holds -1 for a missed cut, 0 when
    // the golfer did not play.
    field(36,   520,  by_round(by_week(i16)), &R::round_scores,           kWeekResults),
    field(556,  104,  by_week(i16),           &R::place_by_week,          kWeekResults),
    field(660,  208,  by_week(i32),           &R::money_by_week,          kWeekResults),
    field(868,  416,  by_week(f64),           &R::reserved_reals),
    // The previous years' statistics, as the roster listing prints them.
    field(1284, 2,    i16,                    &R::age,                    kSummary),
    field(1286, 2,    i16,                    &R::prev_events_entered,    kSummary),
    field(1288, 2,    i16,                    &R::prev_events_finished,   kSummary),
    field(1290, 2,    i16,                    &R::prev_first_places,      kSummary),
    field(1292, 2,    i16,                    &R::prev_second_places,     kSummary),
    field(1294, 2,    i16,                    &R::prev_third_places,      kSummary),
    field(1296, 4,    i32,                    &R::prev_money_won,         kSummary),
    field(1300, 4,    i32,                    &R::lifetime_money,         kSummary),
    field(1304, 2,    i16,                    &R::reserved_a),
    field(1306, 2,    i16,                    &R::reserved_b),
    field(1308, 36,   bytes<36>,              &R::reserved_tail),
};
static_assert(layout_fault(kFields, kGolferSize) == -1);

// The partial codecs' rows, in table order.
inline constexpr auto kIdentityFields = rows_of_part<kFields, kIdentity>();
inline constexpr auto kWeekFields = rows_of_part<kFields, kWeekResults>();
inline constexpr auto kSummaryFields = rows_of_part<kFields, kSummary>();
} // namespace golfer

// OwnerRecord, 1280 bytes, in owner.dat (file 10): a team and its owner. Key
// 11 is the ID, key 12 the zip, key 13 the names.
namespace owner {
using R = OwnerRecord;
inline constexpr auto kFields = std::tuple{
    //    off   size  kind                    member               meaning
    field(0,    4,    i32,                    &R::owner_id),
    field(4,    6,    text<6>,                &R::zip),
    field(10,   16,   text<16>,               &R::last_name),
    field(26,   16,   text<16>,               &R::first_name),
    field(42,   11,   text<11>,               &R::phone),
    field(53,   25,   text<25>,               &R::street),
    field(78,   25,   text<25>,               &R::city),
    field(103,  3,    text<3>,                &R::state),
    field(106,  4,    i32,                    &R::league_id),
    field(110,  4,    i32,                    &R::season_total_a),
    field(114,  4,    i32,                    &R::season_total_b),
    field(118,  4,    i32,                    &R::season_total_c), // -200 a trade
    field(122,  4,    i32,                    &R::season_total_d),
    field(126,  2,    i16,                    &R::owner_kind),     // 1 standard,
                                                                   // 2 commissioner,
                                                                   // 3 report copy
    field(128,  2,    i16,                    &R::season_count_a),
    field(130,  2,    i16,                    &R::trades_ytd),     // trades this season
    field(132,  2,    i16,                    &R::season_count_b),
    field(134,  104,  by_week(i16),           &R::points_by_week),
    field(238,  1040, by_slot(by_week(i16)),  &R::roster),         // golfer ID, 0 empty
    field(1278, 2,    bytes<2>,               &R::reserved),
};
static_assert(layout_fault(kFields, kOwnerSize) == -1);
} // namespace owner

// LeagueRecord, 128 bytes, in league.dat (file 15): the league's rules and
// its teams. Key 16 is the ID, key 17 the zip and the ID, key 18 the name.
// A scoring category's field is non-zero when the league scores it.
namespace league_record {
using R = LeagueRecord;
inline constexpr auto kFields = std::tuple{
    //    off  size  kind           member                    meaning
    field(0,   4,    i32,           &R::league_id),
    field(4,   6,    text<6>,       &R::zip_code),
    field(10,  16,   text<16>,      &R::league_name),
    field(26,  2,    i16,           &R::teams_in_league),
    field(28,  2,    i16,           &R::golfers_per_team),
    field(30,  2,    i16,           &R::pga_golfers),         // a team's most by tour
    field(32,  2,    i16,           &R::lpga_golfers),
    field(34,  2,    i16,           &R::senior_golfers),
    field(36,  2,    i16,           &R::standard_draft),      // 1: a golfer on one team
    field(38,  2,    i16,           &R::top_three_finishers),
    field(40,  2,    i16,           &R::top_ten_finishers),
    field(42,  2,    i16,           &R::weekly_money_won),
    field(44,  2,    i16,           &R::weekly_scoring_avg),
    field(46,  2,    i16,           &R::major_tour_double_pts),
    field(48,  2,    i16,           &R::bonus_points),
    field(50,  2,    i16,           &R::penalty_points_if_cut),
    field(52,  2,    i16,           &R::penalty_pts_on_trades),
    field(54,  2,    i16,           &R::reserved_a),
    field(56,  4,    i32,           &R::commissioner_id),     // an owner ID
    field(60,  48,   by_team(i32),  &R::owner_ids),           // 0: no team
    field(108, 20,   bytes<20>,     &R::reserved_b),
};
static_assert(layout_fault(kFields, kLeagueSize) == -1);
} // namespace league_record

} // namespace league::layout
