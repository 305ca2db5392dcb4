// The league's four record kinds, their data file and key numbers, and the
// key values the screens search with.
//
// In memory a record is a plain struct; on disk it is the fixed byte image
// of its layout, encoded and decoded field by field (little-endian) as its
// field table in league/record_layout.h lays it out. Bytes the program never
// reads (reserved_*) are carried through unchanged, so a record read and
// written back keeps them as they were.
#pragma once

#include <array>
#include <cstdint>

namespace league {

// Data file numbers (the tournament file is never addressed by number).
inline constexpr int kTournamentFile = 20;
inline constexpr int kGolferFile = 5;
inline constexpr int kOwnerFile = 10;
inline constexpr int kLeagueFile = 15;

// Key numbers.
inline constexpr int kKeyTourDate = 2;    // tournament: tour, end date
inline constexpr int kKeyDateTour = 3;    // tournament: end date, tour
inline constexpr int kKeyGolferId = 6;
inline constexpr int kKeyGolferTourName = 7;
inline constexpr int kKeyGolferNameTour = 8;
inline constexpr int kKeyOwnerId = 11;
inline constexpr int kKeyOwnerZip = 12;
inline constexpr int kKeyOwnerName = 13;
inline constexpr int kKeyLeagueId = 16;
inline constexpr int kKeyLeagueZipId = 17;
inline constexpr int kKeyLeagueName = 18;

inline constexpr int kWeeks = 52;
inline constexpr int kRounds = 5;
inline constexpr int kRosterSlots = 10;
inline constexpr int kMaxTeams = 12;

inline constexpr int kTournamentSize = 96;
inline constexpr int kGolferSize = 1344;
inline constexpr int kOwnerSize = 1280;
inline constexpr int kLeagueSize = 128;

enum Tour : std::int16_t { kPga = 1, kLpga = 2, kSenior = 3 };

struct TournamentRecord {
    std::int16_t tour = 0;
    std::int16_t end_year = 0, end_month = 0, end_day = 0;
    std::int16_t start_year = 0, start_month = 0, start_day = 0;
    std::int16_t rounds = 0;
    std::int16_t par[5] = {};
    std::int16_t tournament_type = 0; // 1 standard, 2 major
    char name[32] = {};
    char location[32] = {};
    std::uint8_t reserved[4] = {};
};

struct GolferRecord {
    std::int16_t golfer_id = 0;
    std::int16_t tour = 0;
    char last_name[16] = {};
    char first_name[16] = {};
    std::int16_t round_scores[kRounds][kWeeks] = {}; // round 1: -1 missed cut, 0 did not play
    std::int16_t place_by_week[kWeeks] = {};
    std::int32_t money_by_week[kWeeks] = {};
    double reserved_reals[kWeeks] = {};
    std::int16_t age = 0;
    std::int16_t prev_events_entered = 0;
    std::int16_t prev_events_finished = 0;
    std::int16_t prev_first_places = 0;
    std::int16_t prev_second_places = 0;
    std::int16_t prev_third_places = 0;
    std::int32_t prev_money_won = 0;
    std::int32_t lifetime_money = 0;
    std::int16_t reserved_a = 0;
    std::int16_t reserved_b = 0;
    std::uint8_t reserved_tail[36] = {};
};

struct OwnerRecord {
    std::int32_t owner_id = 0;
    char zip[6] = {};
    char last_name[16] = {};
    char first_name[16] = {};
    char phone[11] = {};
    char street[25] = {};
    char city[25] = {};
    char state[3] = {};
    std::int32_t league_id = 0;
    std::int32_t season_total_a = 0, season_total_b = 0, season_total_c = 0, season_total_d = 0;
    std::int16_t owner_kind = 0; // 1 standard, 2 commissioner, 3 report copy
    std::int16_t season_count_a = 0;
    std::int16_t trades_ytd = 0;
    std::int16_t season_count_b = 0;
    std::int16_t points_by_week[kWeeks] = {}; // tenths of a point
    std::int16_t roster[kRosterSlots][kWeeks] = {}; // golfer_id, 0 = empty slot
    std::uint8_t reserved[2] = {};
};

struct LeagueRecord {
    std::int32_t league_id = 0;
    char zip_code[6] = {};
    char league_name[16] = {};
    std::int16_t teams_in_league = 0;
    std::int16_t golfers_per_team = 0;
    std::int16_t pga_golfers = 0, lpga_golfers = 0, senior_golfers = 0;
    std::int16_t standard_draft = 0;
    std::int16_t top_three_finishers = 0;
    std::int16_t top_ten_finishers = 0;
    std::int16_t weekly_money_won = 0;
    std::int16_t weekly_scoring_avg = 0;
    std::int16_t major_tour_double_pts = 0;
    std::int16_t bonus_points = 0;
    std::int16_t penalty_points_if_cut = 0;
    std::int16_t penalty_pts_on_trades = 0;
    std::int16_t reserved_a = 0;
    std::int32_t commissioner_id = 0;
    std::int32_t owner_ids[kMaxTeams] = {};
    std::uint8_t reserved_b[20] = {};
};

using TournamentBytes = std::array<std::uint8_t, kTournamentSize>;
using GolferBytes = std::array<std::uint8_t, kGolferSize>;
using OwnerBytes = std::array<std::uint8_t, kOwnerSize>;
using LeagueBytes = std::array<std::uint8_t, kLeagueSize>;

void encode(const TournamentRecord& r, std::uint8_t* out); // 96 bytes
void encode(const GolferRecord& r, std::uint8_t* out);     // 1344 bytes
void encode(const OwnerRecord& r, std::uint8_t* out);      // 1280 bytes
void encode(const LeagueRecord& r, std::uint8_t* out);     // 128 bytes
void decode(const std::uint8_t* in, TournamentRecord* r);
void decode(const std::uint8_t* in, GolferRecord* r);
void decode(const std::uint8_t* in, OwnerRecord* r);
void decode(const std::uint8_t* in, LeagueRecord* r);
// Decodes only a golfer's identity (ID, tour, names) and the given week's
// round scores, place and money; every other field of *r is left as it was.
// The week's retrieval reads every golfer of a tour and needs no more.
void decode_week(const std::uint8_t* in, int week, GolferRecord* r);
// The other way: writes only the given week's round scores, place and money
// of *r into a golfer's bytes; every other byte is left as it was. An import
// of a week's results changes no more.
void encode_week(const GolferRecord& r, int week, std::uint8_t* out);
// Decodes only a golfer's identity, age, previous years' statistics and
// lifetime money; every other field of *r is left as it was. The roster
// listing prints no more.
void decode_summary(const std::uint8_t* in, GolferRecord* r);

// Typed store calls: encode/decode around the byte-level store operations.
// They return the store's result code.
int add_record(int datfile, const TournamentRecord& r);
int add_record(int datfile, const GolferRecord& r);
int add_record(int datfile, const OwnerRecord& r);
int add_record(int datfile, const LeagueRecord& r);
int rewrite_record(int datfile, const GolferRecord& r);
int rewrite_record(int datfile, const OwnerRecord& r);
int rewrite_record(int datfile, const LeagueRecord& r);

// Key values in program order, laid out as the record's own bytes (zero
// filled); pass them through store_key_value before a search.
std::array<std::uint8_t, 8> tournament_key_tour_date(std::int16_t tour, std::int16_t year,
                                                    std::int16_t month, std::int16_t day);
std::array<std::uint8_t, 34> golfer_key_tour_name(std::int16_t tour, const char* last_name,
                                                  const char* first_name);
std::array<std::uint8_t, 2> golfer_key_id(std::int16_t golfer_id);
std::array<std::uint8_t, 4> owner_key_id(std::int32_t owner_id);
std::array<std::uint8_t, 4> league_key_id(std::int32_t league_id);

// Typed reads: the store read into a byte buffer of the record's length,
// decoded into *r only when the read succeeds (a failed read leaves *r as it
// was). Key values are in index order, as for the store operations. They
// return the store's result code.
int first_record(int key, TournamentRecord* r);
int first_record(int key, GolferRecord* r);
int first_record(int key, OwnerRecord* r);
int first_record(int key, LeagueRecord* r);
int last_record(int key, TournamentRecord* r);
int last_record(int key, GolferRecord* r);
int last_record(int key, OwnerRecord* r);
int last_record(int key, LeagueRecord* r);
int next_record(int key, TournamentRecord* r);
int next_record(int key, GolferRecord* r);
int next_record(int key, OwnerRecord* r);
int next_record(int key, LeagueRecord* r);
int previous_record(int key, TournamentRecord* r);
int previous_record(int key, GolferRecord* r);
int previous_record(int key, OwnerRecord* r);
int previous_record(int key, LeagueRecord* r);
int find_equal(int key, const void* key_value, TournamentRecord* r);
int find_equal(int key, const void* key_value, GolferRecord* r);
int find_equal(int key, const void* key_value, OwnerRecord* r);
int find_equal(int key, const void* key_value, LeagueRecord* r);
int find_ge(int key, const void* key_value, TournamentRecord* r);
int find_ge(int key, const void* key_value, GolferRecord* r);
int find_ge(int key, const void* key_value, OwnerRecord* r);
int find_ge(int key, const void* key_value, LeagueRecord* r);
int find_le(int key, const void* key_value, TournamentRecord* r);
int find_le(int key, const void* key_value, GolferRecord* r);
int find_le(int key, const void* key_value, OwnerRecord* r);
int find_le(int key, const void* key_value, LeagueRecord* r);
int reread_record(int datfile, TournamentRecord* r);
int reread_record(int datfile, GolferRecord* r);
int reread_record(int datfile, OwnerRecord* r);
int reread_record(int datfile, LeagueRecord* r);

// Key values of the other keys, in program order like the builders above.
std::array<std::uint8_t, 8> tournament_key_date_tour(std::int16_t year, std::int16_t month,
                                                    std::int16_t day, std::int16_t tour);
std::array<std::uint8_t, 34> golfer_key_name_tour(const char* last_name, const char* first_name,
                                                  std::int16_t tour);

} // namespace league
