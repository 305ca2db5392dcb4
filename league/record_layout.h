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
// the data files' record lengths and do not change): in league/records.h
// give the struct its member and shorten the reserved one, here put the
// field's row in and shorten the reserved row, and in
// tests/league/records_codec_test.cpp list the field at its offset.
#pragma once

#include <tuple>

#include "league/field_table.h"
#include "league/records.h"

namespace league::layout {

// TournamentRecord, 96 bytes, in tourn.dat (file 20). Keys 2 and 3 are the
// tour and the end date, bytes 0..7. A year is two digits (1900 + year).
inline constexpr auto kTournamentFields = std::tuple{
    //    off  size  kind            member
    field(0,   2,    i16,            &TournamentRecord::tour), // 1 PGA, 2 LPGA, 3 SENIOR
    field(2,   2,    i16,            &TournamentRecord::end_year),
    field(4,   2,    i16,            &TournamentRecord::end_month),
    field(6,   2,    i16,            &TournamentRecord::end_day),
    field(8,   2,    i16,            &TournamentRecord::start_year),
    field(10,  2,    i16,            &TournamentRecord::start_month),
    field(12,  2,    i16,            &TournamentRecord::start_day),
    field(14,  2,    i16,            &TournamentRecord::rounds), // rounds played, 1..5
    field(16,  10,   by_round(i16),  &TournamentRecord::par),
    field(26,  2,    i16,            &TournamentRecord::tournament_type), // 1 standard, 2 major
    field(28,  32,   text<32>,       &TournamentRecord::name),
    field(60,  32,   text<32>,       &TournamentRecord::location),
    field(92,  4,    bytes<4>,       &TournamentRecord::reserved),
};
static_assert(layout_fault(kTournamentFields, kTournamentSize) == -1);

// GolferRecord, 1344 bytes, in golfer.dat (file 5). Key 6 is the ID, keys 7
// and 8 the tour and the names. A round score of round 1 is -1 for a missed
// cut, 0 when the golfer did not play. The last column names the partial
// codecs' parts.
inline constexpr auto kGolferFields = std::tuple{
    //    off   size  kind                    member                              part
    field(0,    2,    i16,                    &GolferRecord::golfer_id,            kIdentity),
    field(2,    2,    i16,                    &GolferRecord::tour,                 kIdentity),
    field(4,    16,   text<16>,               &GolferRecord::last_name,            kIdentity),
    field(20,   16,   text<16>,               &GolferRecord::first_name,           kIdentity),
    field(36,   520,  by_round(by_week(i16)), &GolferRecord::round_scores,         kWeekResults),
    field(556,  104,  by_week(i16),           &GolferRecord::place_by_week,        kWeekResults),
    field(660,  208,  by_week(i32),           &GolferRecord::money_by_week,        kWeekResults),
    field(868,  416,  by_week(f64),           &GolferRecord::reserved_reals),
    // The previous years' statistics and the lifetime money, as the roster
    // listing prints them.
    field(1284, 2,    i16,                    &GolferRecord::age,                  kSummary),
    field(1286, 2,    i16,                    &GolferRecord::prev_events_entered,  kSummary),
    field(1288, 2,    i16,                    &GolferRecord::prev_events_finished, kSummary),
    field(1290, 2,    i16,                    &GolferRecord::prev_first_places,    kSummary),
    field(1292, 2,    i16,                    &GolferRecord::prev_second_places,   kSummary),
    field(1294, 2,    i16,                    &GolferRecord::prev_third_places,    kSummary),
    field(1296, 4,    i32,                    &GolferRecord::prev_money_won,       kSummary),
    field(1300, 4,    i32,                    &GolferRecord::lifetime_money,       kSummary),
    field(1304, 2,    i16,                    &GolferRecord::reserved_a),
    field(1306, 2,    i16,                    &GolferRecord::reserved_b),
    field(1308, 36,   bytes<36>,              &GolferRecord::reserved_tail),
};
static_assert(layout_fault(kGolferFields, kGolferSize) == -1);

// The partial codecs' rows, in table order.
inline constexpr auto kGolferIdentityFields = rows_of_part<kGolferFields, kIdentity>();
inline constexpr auto kGolferWeekFields = rows_of_part<kGolferFields, kWeekResults>();
inline constexpr auto kGolferSummaryFields = rows_of_part<kGolferFields, kSummary>();

// OwnerRecord, 1280 bytes, in owner.dat (file 10): a team and its owner. Key
// 11 is the ID, key 12 the zip, key 13 the names. A roster slot holds a
// golfer ID, 0 when it is empty; a trade takes 200 off season_total_c.
inline constexpr auto kOwnerFields = std::tuple{
    //    off   size  kind                    member
    field(0,    4,    i32,                    &OwnerRecord::owner_id),
    field(4,    6,    text<6>,                &OwnerRecord::zip),
    field(10,   16,   text<16>,               &OwnerRecord::last_name),
    field(26,   16,   text<16>,               &OwnerRecord::first_name),
    field(42,   11,   text<11>,               &OwnerRecord::phone),
    field(53,   25,   text<25>,               &OwnerRecord::street),
    field(78,   25,   text<25>,               &OwnerRecord::city),
    field(103,  3,    text<3>,                &OwnerRecord::state),
    field(106,  4,    i32,                    &OwnerRecord::league_id),
    field(110,  4,    i32,                    &OwnerRecord::season_total_a),
    field(114,  4,    i32,                    &OwnerRecord::season_total_b),
    field(118,  4,    i32,                    &OwnerRecord::season_total_c),
    field(122,  4,    i32,                    &OwnerRecord::season_total_d),
    field(126,  2,    i16,                    &OwnerRecord::owner_kind), // 1 standard,
                                                                         // 2 commissioner,
                                                                         // 3 report copy
    field(128,  2,    i16,                    &OwnerRecord::season_count_a),
    field(130,  2,    i16,                    &OwnerRecord::trades_ytd),
    field(132,  2,    i16,                    &OwnerRecord::season_count_b),
    field(134,  104,  by_week(i16),           &OwnerRecord::points_by_week),
    field(238,  1040, by_slot(by_week(i16)),  &OwnerRecord::roster),
    field(1278, 2,    bytes<2>,               &OwnerRecord::reserved),
};
static_assert(layout_fault(kOwnerFields, kOwnerSize) == -1);

// LeagueRecord, 128 bytes, in league.dat (file 15): the league's rules and
// its teams. Key 16 is the ID, key 17 the zip and the ID, key 18 the name.
// The golfer counts by tour are a team's most from the tour; a scoring
// category's field is non-zero when the league scores it; an owner ID of 0
// is no team.
inline constexpr auto kLeagueFields = std::tuple{
    //    off  size  kind           member
    field(0,   4,    i32,           &LeagueRecord::league_id),
    field(4,   6,    text<6>,       &LeagueRecord::zip_code),
    field(10,  16,   text<16>,      &LeagueRecord::league_name),
    field(26,  2,    i16,           &LeagueRecord::teams_in_league),
    field(28,  2,    i16,           &LeagueRecord::golfers_per_team),
    field(30,  2,    i16,           &LeagueRecord::pga_golfers),
    field(32,  2,    i16,           &LeagueRecord::lpga_golfers),
    field(34,  2,    i16,           &LeagueRecord::senior_golfers),
    field(36,  2,    i16,           &LeagueRecord::standard_draft), // 1: a golfer on one team
    field(38,  2,    i16,           &LeagueRecord::top_three_finishers),
    field(40,  2,    i16,           &LeagueRecord::top_ten_finishers),
    field(42,  2,    i16,           &LeagueRecord::weekly_money_won),
    field(44,  2,    i16,           &LeagueRecord::weekly_scoring_avg),
    field(46,  2,    i16,           &LeagueRecord::major_tour_double_pts),
    field(48,  2,    i16,           &LeagueRecord::bonus_points),
    field(50,  2,    i16,           &LeagueRecord::penalty_points_if_cut),
    field(52,  2,    i16,           &LeagueRecord::penalty_pts_on_trades),
    field(54,  2,    i16,           &LeagueRecord::reserved_a),
    field(56,  4,    i32,           &LeagueRecord::commissioner_id), // an owner ID
    field(60,  48,   by_team(i32),  &LeagueRecord::owner_ids),
    field(108, 20,   bytes<20>,     &LeagueRecord::reserved_b),
};
static_assert(layout_fault(kLeagueFields, kLeagueSize) == -1);

} // namespace league::layout
