// Byte images of the four records, field by field at their offsets.
//
// Every integer is little-endian two's complement, every double the 8 bytes
// of its IEEE 754 image, least significant first; text fields are copied as
// the whole fixed array, NUL and whatever stands behind it included, so a
// record read and written back is the same byte image.
#include "league/records.h"

#include <bit>
#include <cstring>

#include "db/layout.h"
#include "db/store.h"

namespace league {

namespace {

using db::layout::get_i16;
using db::layout::get_i32;
using db::layout::put_i16;
using db::layout::put_i32;

void put_f64(std::uint8_t* p, double v) {
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
double get_f64(const std::uint8_t* p) {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return std::bit_cast<double>(u);
}

template <std::size_t N>
void put_text(std::uint8_t* p, const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) p[i] = static_cast<std::uint8_t>(s[i]);
}
template <std::size_t N>
void get_text(const std::uint8_t* p, char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) s[i] = static_cast<char>(p[i]);
}
template <std::size_t N>
void put_bytes(std::uint8_t* p, const std::uint8_t (&b)[N]) {
    for (std::size_t i = 0; i < N; ++i) p[i] = b[i];
}
template <std::size_t N>
void get_bytes(const std::uint8_t* p, std::uint8_t (&b)[N]) {
    for (std::size_t i = 0; i < N; ++i) b[i] = p[i];
}

// Copies at most width - 1 characters of s into a zero-filled field of the
// given width, so that it reads as the record's own NUL-terminated text.
void put_key_text(std::uint8_t* p, int width, const char* s) {
    if (s == nullptr) return;
    for (int i = 0; i < width - 1 && s[i] != '\0'; ++i) p[i] = static_cast<std::uint8_t>(s[i]);
}

// TournamentRecord, 96 bytes.
namespace tour_off {
constexpr int kTour = 0, kEndYear = 2, kEndMonth = 4, kEndDay = 6, kStartYear = 8,
              kStartMonth = 10, kStartDay = 12, kRoundsN = 14, kPar = 16, kType = 26, kName = 28,
              kLocation = 60, kReserved = 92;
}
// GolferRecord, 1344 bytes.
namespace golfer_off {
constexpr int kId = 0, kTour = 2, kLast = 4, kFirst = 20, kRoundScores = 36, kPlace = 556,
              kMoney = 660, kReals = 868, kAge = 1284, kEventsEntered = 1286,
              kEventsFinished = 1288, kFirstPlaces = 1290, kSecondPlaces = 1292,
              kThirdPlaces = 1294, kPrevMoney = 1296, kLifetime = 1300, kReservedA = 1304,
              kReservedB = 1306, kTail = 1308;
}
// OwnerRecord, 1280 bytes.
namespace owner_off {
constexpr int kId = 0, kZip = 4, kLast = 10, kFirst = 26, kPhone = 42, kStreet = 53, kCity = 78,
              kState = 103, kLeague = 106, kTotalA = 110, kTotalB = 114, kTotalC = 118,
              kTotalD = 122, kKind = 126, kCountA = 128, kTrades = 130, kCountB = 132,
              kPoints = 134, kRoster = 238, kReserved = 1278;
}
// LeagueRecord, 128 bytes.
namespace league_off {
constexpr int kId = 0, kZip = 4, kName = 10, kTeams = 26, kGolfersPerTeam = 28, kPgaCount = 30,
              kLpgaCount = 32, kSeniorCount = 34, kStandardDraft = 36, kTopThree = 38, kTopTen = 40,
              kMoneyWon = 42, kScoringAvg = 44, kMajorDouble = 46, kBonus = 48,
              kPenaltyCut = 50, kPenaltyTrades = 52, kReservedA = 54, kCommissioner = 56,
              kOwnerIds = 60, kReservedB = 108;
}

} // namespace

void encode(const TournamentRecord& r, std::uint8_t* out) {
    using namespace tour_off;
    put_i16(out + kTour, r.tour);
    put_i16(out + kEndYear, r.end_year);
    put_i16(out + kEndMonth, r.end_month);
    put_i16(out + kEndDay, r.end_day);
    put_i16(out + kStartYear, r.start_year);
    put_i16(out + kStartMonth, r.start_month);
    put_i16(out + kStartDay, r.start_day);
    put_i16(out + kRoundsN, r.rounds);
    for (int i = 0; i < 5; ++i) put_i16(out + kPar + 2 * i, r.par[i]);
    put_i16(out + kType, r.tournament_type);
    put_text(out + kName, r.name);
    put_text(out + kLocation, r.location);
    put_bytes(out + kReserved, r.reserved);
}

void decode(const std::uint8_t* in, TournamentRecord* r) {
    using namespace tour_off;
    r->tour = get_i16(in + kTour);
    r->end_year = get_i16(in + kEndYear);
    r->end_month = get_i16(in + kEndMonth);
    r->end_day = get_i16(in + kEndDay);
    r->start_year = get_i16(in + kStartYear);
    r->start_month = get_i16(in + kStartMonth);
    r->start_day = get_i16(in + kStartDay);
    r->rounds = get_i16(in + kRoundsN);
    for (int i = 0; i < 5; ++i) r->par[i] = get_i16(in + kPar + 2 * i);
    r->tournament_type = get_i16(in + kType);
    get_text(in + kName, r->name);
    get_text(in + kLocation, r->location);
    get_bytes(in + kReserved, r->reserved);
}

void encode(const GolferRecord& r, std::uint8_t* out) {
    using namespace golfer_off;
    put_i16(out + kId, r.golfer_id);
    put_i16(out + kTour, r.tour);
    put_text(out + kLast, r.last_name);
    put_text(out + kFirst, r.first_name);
    for (int rd = 0; rd < kRounds; ++rd)
        for (int w = 0; w < kWeeks; ++w)
            put_i16(out + kRoundScores + 104 * rd + 2 * w, r.round_scores[rd][w]);
    for (int w = 0; w < kWeeks; ++w) {
        put_i16(out + kPlace + 2 * w, r.place_by_week[w]);
        put_i32(out + kMoney + 4 * w, r.money_by_week[w]);
        put_f64(out + kReals + 8 * w, r.reserved_reals[w]);
    }
    put_i16(out + kAge, r.age);
    put_i16(out + kEventsEntered, r.prev_events_entered);
    put_i16(out + kEventsFinished, r.prev_events_finished);
    put_i16(out + kFirstPlaces, r.prev_first_places);
    put_i16(out + kSecondPlaces, r.prev_second_places);
    put_i16(out + kThirdPlaces, r.prev_third_places);
    put_i32(out + kPrevMoney, r.prev_money_won);
    put_i32(out + kLifetime, r.lifetime_money);
    put_i16(out + kReservedA, r.reserved_a);
    put_i16(out + kReservedB, r.reserved_b);
    put_bytes(out + kTail, r.reserved_tail);
}

void decode(const std::uint8_t* in, GolferRecord* r) {
    using namespace golfer_off;
    r->golfer_id = get_i16(in + kId);
    r->tour = get_i16(in + kTour);
    get_text(in + kLast, r->last_name);
    get_text(in + kFirst, r->first_name);
    for (int rd = 0; rd < kRounds; ++rd)
        for (int w = 0; w < kWeeks; ++w)
            r->round_scores[rd][w] = get_i16(in + kRoundScores + 104 * rd + 2 * w);
    for (int w = 0; w < kWeeks; ++w) {
        r->place_by_week[w] = get_i16(in + kPlace + 2 * w);
        r->money_by_week[w] = get_i32(in + kMoney + 4 * w);
        r->reserved_reals[w] = get_f64(in + kReals + 8 * w);
    }
    r->age = get_i16(in + kAge);
    r->prev_events_entered = get_i16(in + kEventsEntered);
    r->prev_events_finished = get_i16(in + kEventsFinished);
    r->prev_first_places = get_i16(in + kFirstPlaces);
    r->prev_second_places = get_i16(in + kSecondPlaces);
    r->prev_third_places = get_i16(in + kThirdPlaces);
    r->prev_money_won = get_i32(in + kPrevMoney);
    r->lifetime_money = get_i32(in + kLifetime);
    r->reserved_a = get_i16(in + kReservedA);
    r->reserved_b = get_i16(in + kReservedB);
    get_bytes(in + kTail, r->reserved_tail);
}

void decode_week(const std::uint8_t* in, int week, GolferRecord* r) {
    using namespace golfer_off;
    r->golfer_id = get_i16(in + kId);
    r->tour = get_i16(in + kTour);
    get_text(in + kLast, r->last_name);
    get_text(in + kFirst, r->first_name);
    if (week < 0 || week >= kWeeks)
        return;
    for (int rd = 0; rd < kRounds; ++rd)
        r->round_scores[rd][week] = get_i16(in + kRoundScores + 104 * rd + 2 * week);
    r->place_by_week[week] = get_i16(in + kPlace + 2 * week);
    r->money_by_week[week] = get_i32(in + kMoney + 4 * week);
}

void encode_week(const GolferRecord& r, int week, std::uint8_t* out) {
    using namespace golfer_off;
    if (week < 0 || week >= kWeeks)
        return;
    for (int rd = 0; rd < kRounds; ++rd)
        put_i16(out + kRoundScores + 104 * rd + 2 * week, r.round_scores[rd][week]);
    put_i16(out + kPlace + 2 * week, r.place_by_week[week]);
    put_i32(out + kMoney + 4 * week, r.money_by_week[week]);
}

void decode_summary(const std::uint8_t* in, GolferRecord* r) {
    using namespace golfer_off;
    r->golfer_id = get_i16(in + kId);
    r->tour = get_i16(in + kTour);
    get_text(in + kLast, r->last_name);
    get_text(in + kFirst, r->first_name);
    r->age = get_i16(in + kAge);
    r->prev_events_entered = get_i16(in + kEventsEntered);
    r->prev_events_finished = get_i16(in + kEventsFinished);
    r->prev_first_places = get_i16(in + kFirstPlaces);
    r->prev_second_places = get_i16(in + kSecondPlaces);
    r->prev_third_places = get_i16(in + kThirdPlaces);
    r->prev_money_won = get_i32(in + kPrevMoney);
    r->lifetime_money = get_i32(in + kLifetime);
}

void encode(const OwnerRecord& r, std::uint8_t* out) {
    using namespace owner_off;
    put_i32(out + kId, r.owner_id);
    put_text(out + kZip, r.zip);
    put_text(out + kLast, r.last_name);
    put_text(out + kFirst, r.first_name);
    put_text(out + kPhone, r.phone);
    put_text(out + kStreet, r.street);
    put_text(out + kCity, r.city);
    put_text(out + kState, r.state);
    put_i32(out + kLeague, r.league_id);
    put_i32(out + kTotalA, r.season_total_a);
    put_i32(out + kTotalB, r.season_total_b);
    put_i32(out + kTotalC, r.season_total_c);
    put_i32(out + kTotalD, r.season_total_d);
    put_i16(out + kKind, r.owner_kind);
    put_i16(out + kCountA, r.season_count_a);
    put_i16(out + kTrades, r.trades_ytd);
    put_i16(out + kCountB, r.season_count_b);
    for (int w = 0; w < kWeeks; ++w) put_i16(out + kPoints + 2 * w, r.points_by_week[w]);
    for (int s = 0; s < kRosterSlots; ++s)
        for (int w = 0; w < kWeeks; ++w) put_i16(out + kRoster + 104 * s + 2 * w, r.roster[s][w]);
    put_bytes(out + kReserved, r.reserved);
}

void decode(const std::uint8_t* in, OwnerRecord* r) {
    using namespace owner_off;
    r->owner_id = get_i32(in + kId);
    get_text(in + kZip, r->zip);
    get_text(in + kLast, r->last_name);
    get_text(in + kFirst, r->first_name);
    get_text(in + kPhone, r->phone);
    get_text(in + kStreet, r->street);
    get_text(in + kCity, r->city);
    get_text(in + kState, r->state);
    r->league_id = get_i32(in + kLeague);
    r->season_total_a = get_i32(in + kTotalA);
    r->season_total_b = get_i32(in + kTotalB);
    r->season_total_c = get_i32(in + kTotalC);
    r->season_total_d = get_i32(in + kTotalD);
    r->owner_kind = get_i16(in + kKind);
    r->season_count_a = get_i16(in + kCountA);
    r->trades_ytd = get_i16(in + kTrades);
    r->season_count_b = get_i16(in + kCountB);
    for (int w = 0; w < kWeeks; ++w) r->points_by_week[w] = get_i16(in + kPoints + 2 * w);
    for (int s = 0; s < kRosterSlots; ++s)
        for (int w = 0; w < kWeeks; ++w) r->roster[s][w] = get_i16(in + kRoster + 104 * s + 2 * w);
    get_bytes(in + kReserved, r->reserved);
}

void encode(const LeagueRecord& r, std::uint8_t* out) {
    using namespace league_off;
    put_i32(out + kId, r.league_id);
    put_text(out + kZip, r.zip_code);
    put_text(out + kName, r.league_name);
    put_i16(out + kTeams, r.teams_in_league);
    put_i16(out + kGolfersPerTeam, r.golfers_per_team);
    put_i16(out + kPgaCount, r.pga_golfers);
    put_i16(out + kLpgaCount, r.lpga_golfers);
    put_i16(out + kSeniorCount, r.senior_golfers);
    put_i16(out + kStandardDraft, r.standard_draft);
    put_i16(out + kTopThree, r.top_three_finishers);
    put_i16(out + kTopTen, r.top_ten_finishers);
    put_i16(out + kMoneyWon, r.weekly_money_won);
    put_i16(out + kScoringAvg, r.weekly_scoring_avg);
    put_i16(out + kMajorDouble, r.major_tour_double_pts);
    put_i16(out + kBonus, r.bonus_points);
    put_i16(out + kPenaltyCut, r.penalty_points_if_cut);
    put_i16(out + kPenaltyTrades, r.penalty_pts_on_trades);
    put_i16(out + kReservedA, r.reserved_a);
    put_i32(out + kCommissioner, r.commissioner_id);
    for (int i = 0; i < kMaxTeams; ++i) put_i32(out + kOwnerIds + 4 * i, r.owner_ids[i]);
    put_bytes(out + kReservedB, r.reserved_b);
}

void decode(const std::uint8_t* in, LeagueRecord* r) {
    using namespace league_off;
    r->league_id = get_i32(in + kId);
    get_text(in + kZip, r->zip_code);
    get_text(in + kName, r->league_name);
    r->teams_in_league = get_i16(in + kTeams);
    r->golfers_per_team = get_i16(in + kGolfersPerTeam);
    r->pga_golfers = get_i16(in + kPgaCount);
    r->lpga_golfers = get_i16(in + kLpgaCount);
    r->senior_golfers = get_i16(in + kSeniorCount);
    r->standard_draft = get_i16(in + kStandardDraft);
    r->top_three_finishers = get_i16(in + kTopThree);
    r->top_ten_finishers = get_i16(in + kTopTen);
    r->weekly_money_won = get_i16(in + kMoneyWon);
    r->weekly_scoring_avg = get_i16(in + kScoringAvg);
    r->major_tour_double_pts = get_i16(in + kMajorDouble);
    r->bonus_points = get_i16(in + kBonus);
    r->penalty_points_if_cut = get_i16(in + kPenaltyCut);
    r->penalty_pts_on_trades = get_i16(in + kPenaltyTrades);
    r->reserved_a = get_i16(in + kReservedA);
    r->commissioner_id = get_i32(in + kCommissioner);
    for (int i = 0; i < kMaxTeams; ++i) r->owner_ids[i] = get_i32(in + kOwnerIds + 4 * i);
    get_bytes(in + kReservedB, r->reserved_b);
}

// ---- typed store calls ----------------------------------------------------

namespace {

template <class R> struct RecordSize;
template <> struct RecordSize<TournamentRecord> { static constexpr int value = kTournamentSize; };
template <> struct RecordSize<GolferRecord> { static constexpr int value = kGolferSize; };
template <> struct RecordSize<OwnerRecord> { static constexpr int value = kOwnerSize; };
template <> struct RecordSize<LeagueRecord> { static constexpr int value = kLeagueSize; };

template <class R> using BytesOf = std::array<std::uint8_t, RecordSize<R>::value>;

template <class R> int add_typed(int datfile, const R& r) {
    BytesOf<R> b{};
    encode(r, b.data());
    return ADDREC(datfile, b.data());
}
template <class R> int rewrite_typed(int datfile, const R& r) {
    BytesOf<R> b{};
    encode(r, b.data());
    return RWTREC(datfile, b.data());
}

// Runs one store read into a byte buffer and decodes it on success only.
template <class R, class Read> int read_typed(R* r, Read read) {
    BytesOf<R> b{};
    const int rc = read(b.data());
    if (rc == 0) decode(b.data(), r);
    return rc;
}

} // namespace

int add_record(int datfile, const TournamentRecord& r) { return add_typed(datfile, r); }
int add_record(int datfile, const GolferRecord& r) { return add_typed(datfile, r); }
int add_record(int datfile, const OwnerRecord& r) { return add_typed(datfile, r); }
int add_record(int datfile, const LeagueRecord& r) { return add_typed(datfile, r); }
int rewrite_record(int datfile, const GolferRecord& r) { return rewrite_typed(datfile, r); }
int rewrite_record(int datfile, const OwnerRecord& r) { return rewrite_typed(datfile, r); }
int rewrite_record(int datfile, const LeagueRecord& r) { return rewrite_typed(datfile, r); }

#define FQ_TYPED_READS(R)                                                                   \
    int first_record(int key, R* r) {                                                      \
        return read_typed(r, [key](void* b) { return store_first(key, b); });              \
    }                                                                                      \
    int last_record(int key, R* r) {                                                       \
        return read_typed(r, [key](void* b) { return store_last(key, b); });               \
    }                                                                                      \
    int next_record(int key, R* r) {                                                       \
        return read_typed(r, [key](void* b) { return store_next(key, b); });               \
    }                                                                                      \
    int previous_record(int key, R* r) {                                                   \
        return read_typed(r, [key](void* b) { return store_previous(key, b); });           \
    }                                                                                      \
    int find_equal(int key, const void* kv, R* r) {                                        \
        return read_typed(r, [key, kv](void* b) { return store_find_equal(key, kv, b); }); \
    }                                                                                      \
    int find_ge(int key, const void* kv, R* r) {                                           \
        return read_typed(r, [key, kv](void* b) { return store_find_ge(key, kv, b); });    \
    }                                                                                      \
    int find_le(int key, const void* kv, R* r) {                                           \
        return read_typed(r, [key, kv](void* b) { return store_find_le(key, kv, b); });    \
    }                                                                                      \
    int reread_record(int datfile, R* r) {                                                 \
        return read_typed(r, [datfile](void* b) { return RRDREC(datfile, b); });           \
    }

FQ_TYPED_READS(TournamentRecord)
FQ_TYPED_READS(GolferRecord)
FQ_TYPED_READS(OwnerRecord)
FQ_TYPED_READS(LeagueRecord)
#undef FQ_TYPED_READS

// ---- key values -----------------------------------------------------------

std::array<std::uint8_t, 8> tournament_key_tour_date(std::int16_t tour, std::int16_t year,
                                                    std::int16_t month, std::int16_t day) {
    std::array<std::uint8_t, 8> k{};
    put_i16(k.data() + 0, tour);
    put_i16(k.data() + 2, year);
    put_i16(k.data() + 4, month);
    put_i16(k.data() + 6, day);
    return k;
}

std::array<std::uint8_t, 8> tournament_key_date_tour(std::int16_t year, std::int16_t month,
                                                    std::int16_t day, std::int16_t tour) {
    std::array<std::uint8_t, 8> k{};
    put_i16(k.data() + 0, year);
    put_i16(k.data() + 2, month);
    put_i16(k.data() + 4, day);
    put_i16(k.data() + 6, tour);
    return k;
}

std::array<std::uint8_t, 34> golfer_key_tour_name(std::int16_t tour, const char* last_name,
                                                  const char* first_name) {
    std::array<std::uint8_t, 34> k{};
    put_i16(k.data(), tour);
    put_key_text(k.data() + 2, 16, last_name);
    put_key_text(k.data() + 18, 16, first_name);
    return k;
}

std::array<std::uint8_t, 34> golfer_key_name_tour(const char* last_name, const char* first_name,
                                                  std::int16_t tour) {
    std::array<std::uint8_t, 34> k{};
    put_key_text(k.data(), 16, last_name);
    put_key_text(k.data() + 16, 16, first_name);
    put_i16(k.data() + 32, tour);
    return k;
}

std::array<std::uint8_t, 2> golfer_key_id(std::int16_t golfer_id) {
    std::array<std::uint8_t, 2> k{};
    put_i16(k.data(), golfer_id);
    return k;
}

std::array<std::uint8_t, 4> owner_key_id(std::int32_t owner_id) {
    std::array<std::uint8_t, 4> k{};
    put_i32(k.data(), owner_id);
    return k;
}

std::array<std::uint8_t, 4> league_key_id(std::int32_t league_id) {
    std::array<std::uint8_t, 4> k{};
    put_i32(k.data(), league_id);
    return k;
}

} // namespace league
