// The byte images of the four records: every field at its offset, reserved
// bytes carried through, and the key values the screens build.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "league/records.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A byte pattern in which no two neighbouring positions agree, so a field read
// one byte off, or with its bytes swapped, reads a different value.
Bytes pattern(int n, int seed) {
    Bytes b(n);
    // The start value must not be zero, because the shifts and XORs below would then yield zero
    // for ever. The small seeds used here keep it nonzero and give each seed its own sequence.
    std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed);
    for (int i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Keeps the low 8 of the 32 state bits; the full state carries on to the next byte.
        b[i] = static_cast<std::uint8_t>(x);
    }
    return b;
}

// Works out the expected value straight from the bytes, without the codec, so a mistake in decode
// cannot hide in the expectation. The width must be 2, 4 or 8.
std::int64_t le(const Bytes& b, int off, int width) {
    std::uint64_t u = 0;
    // Each byte is widened to 64 bits before the shift, since a shift of up to 56 places would not
    // fit in an int.
    for (int i = 0; i < width; ++i) u |= static_cast<std::uint64_t>(b[off + i]) << (8 * i);
    // The cast to the signed type of the field's width extends the sign: bytes FE FF gather to
    // 0xFFFE, which becomes -2 and not 65534.
    if (width == 2) return static_cast<std::int16_t>(u);
    if (width == 4) return static_cast<std::int32_t>(u);
    return static_cast<std::int64_t>(u);
}

// One field: its name, offset and width, and how to read it (as an integer,
// or for text and byte arrays one byte at a time through `at`).
template <class R> struct Field {
    std::string name;
    int offset;
    int width;
    // Left as nullptr for text fields, so it may be called only when the reader below is empty.
    std::function<std::int64_t(const R&)> value; // integers
    // Whether this is set decides how expect_fields compares the field; integer fields leave it
    // out and get nullptr.
    std::function<std::uint8_t(const R&, int)> at = nullptr; // arrays of bytes
};

// Checks a field list in both directions for three patterns: decode must agree with the bytes at
// each listed offset, and encode must rebuild the image. The list must describe the whole record,
// reserved bytes included, or the coverage check fails.
template <class R> void expect_fields(const std::vector<Field<R>>& fields, int size) {
    for (int seed = 0; seed < 3; ++seed) {
        const Bytes b = pattern(size, seed);
        R r;
        league::decode(b.data(), &r);
        std::vector<int> covered(size, 0);
        for (const auto& f : fields) {
            // Counts how many fields claim each byte. The index is not range-checked, so a field's
            // offset plus width must stay within size.
            for (int i = 0; i < f.width; ++i) covered[f.offset + i]++;
            if (f.at) {
                for (int i = 0; i < f.width; ++i)
                    ASSERT_EQ(f.at(r, i), b[f.offset + i]) << f.name << " byte " << i;
            } else {
                ASSERT_EQ(f.value(r), le(b, f.offset, f.width)) << f.name;
            }
        }
        // A count of 0 means a gap between the listed fields and 2 means an overlap, so a mistyped
        // offset or width in a list is caught here even if the values happened to agree.
        for (int i = 0; i < size; ++i) ASSERT_EQ(covered[i], 1) << "byte " << i;
        // Encoding the decoded record gives back every byte, reserved ones included.
        Bytes out(size, 0xA5);
        // The buffer holds 0xA5 beforehand, so a byte that encode fails to write keeps that value
        // and differs from the pattern, unless the pattern has 0xA5 in the same place.
        league::encode(r, out.data());
        ASSERT_EQ(out, b);
    }
}

#define INT(R, name, off, width) \
    Field<R> { #name, off, width, [](const R& r) { return std::int64_t(r.name); } }
// The lambda captures by copy because the loop counters used in expr are gone by the time
// expect_fields calls it. The expression must name the record r, which is the lambda's parameter.
#define INT_AT(R, label, off, width, expr) \
    Field<R> { label, off, width, [=](const R& r) { return std::int64_t(expr); } }
// Reading through a char pointer lets one macro serve character arrays and byte arrays alike. The
// cast back to an unsigned byte keeps values from 0x80 up from comparing as negative numbers.
#define TEXT(R, name, off, width)                                                        \
    Field<R> {                                                                           \
        #name, off, width, nullptr, [](const R& r, int i) {                              \
            return static_cast<std::uint8_t>(reinterpret_cast<const char*>(r.name)[i]); \
        }                                                                                \
    }

TEST(RecordsCodec, TournamentFieldsAtTheirOffsets) {
    using R = league::TournamentRecord;
    std::vector<Field<R>> f = {
        INT(R, tour, 0, 2),        INT(R, end_year, 2, 2),     INT(R, end_month, 4, 2),
        INT(R, end_day, 6, 2),     INT(R, start_year, 8, 2),   INT(R, start_month, 10, 2),
        INT(R, start_day, 12, 2),  INT(R, rounds, 14, 2),      INT(R, tournament_type, 26, 2),
        TEXT(R, name, 28, 32),     TEXT(R, location, 60, 32),  TEXT(R, reserved, 92, 4),
    };
    // Five two-byte pars fill bytes 16 to 25, the gap between rounds at 14 and tournament_type at
    // 26.
    for (int i = 0; i < 5; ++i) f.push_back(INT_AT(R, "par" + std::to_string(i), 16 + 2 * i, 2, r.par[i]));
    expect_fields(f, league::kTournamentSize);
}

TEST(RecordsCodec, GolferFieldsAtTheirOffsets) {
    using R = league::GolferRecord;
    std::vector<Field<R>> f = {
        INT(R, golfer_id, 0, 2),
        INT(R, tour, 2, 2),
        TEXT(R, last_name, 4, 16),
        TEXT(R, first_name, 20, 16),
        INT(R, age, 1284, 2),
        INT(R, prev_events_entered, 1286, 2),
        INT(R, prev_events_finished, 1288, 2),
        INT(R, prev_first_places, 1290, 2),
        INT(R, prev_second_places, 1292, 2),
        INT(R, prev_third_places, 1294, 2),
        INT(R, prev_money_won, 1296, 4),
        INT(R, lifetime_money, 1300, 4),
        INT(R, reserved_a, 1304, 2),
        INT(R, reserved_b, 1306, 2),
        TEXT(R, reserved_tail, 1308, 36),
    };
    // Scores lie round by round, 52 two-byte weeks or 104 bytes to a round. The last one, round 4
    // of week 51, is at 36 + 416 + 102 = 554, right before place_by_week at 556.
    for (int rd = 0; rd < 5; ++rd)
        for (int w = 0; w < 52; ++w)
            f.push_back(INT_AT(R, "round_scores " + std::to_string(rd) + "," + std::to_string(w),
                               36 + 104 * rd + 2 * w, 2, r.round_scores[rd][w]));
    // Three weekly arrays follow one another: places end at 556 + 104 = 660, money at 660 + 208 =
    // 868, and the eight-byte reals at 868 + 416 = 1284, where age begins.
    for (int w = 0; w < 52; ++w) {
        f.push_back(INT_AT(R, "place_by_week " + std::to_string(w), 556 + 2 * w, 2, r.place_by_week[w]));
        f.push_back(INT_AT(R, "money_by_week " + std::to_string(w), 660 + 4 * w, 4, r.money_by_week[w]));
        // The real is compared by its bit image, copied with memcpy. Pattern bytes can form a NaN,
        // which is unequal even to itself, and converting a real to an integer would drop its
        // fraction.
        f.push_back(INT_AT(R, "reserved_reals " + std::to_string(w), 868 + 8 * w, 8,
                           [&] {
                               std::uint64_t u;
                               std::memcpy(&u, &r.reserved_reals[w], 8);
                               return u;
                           }()));
    }
    expect_fields(f, league::kGolferSize);
}

TEST(RecordsCodec, OwnerFieldsAtTheirOffsets) {
    using R = league::OwnerRecord;
    // The image is packed without regard to alignment: the four-byte league_id sits at 106, which
    // is not a multiple of four, so the record's layout in memory cannot be assumed to match these
    // offsets.
    std::vector<Field<R>> f = {
        INT(R, owner_id, 0, 4),        TEXT(R, zip, 4, 6),           TEXT(R, last_name, 10, 16),
        TEXT(R, first_name, 26, 16),   TEXT(R, phone, 42, 11),       TEXT(R, street, 53, 25),
        TEXT(R, city, 78, 25),         TEXT(R, state, 103, 3),       INT(R, league_id, 106, 4),
        INT(R, season_total_a, 110, 4), INT(R, season_total_b, 114, 4),
        INT(R, season_total_c, 118, 4), INT(R, season_total_d, 122, 4),
        INT(R, owner_kind, 126, 2),    INT(R, season_count_a, 128, 2), INT(R, trades_ytd, 130, 2),
        INT(R, season_count_b, 132, 2), TEXT(R, reserved, 1278, 2),
    };
    for (int w = 0; w < 52; ++w)
        f.push_back(INT_AT(R, "points_by_week " + std::to_string(w), 134 + 2 * w, 2, r.points_by_week[w]));
    // Ten roster slots of 104 bytes each run from 238 to 1278, where the two reserved bytes start.
    for (int s = 0; s < 10; ++s)
        for (int w = 0; w < 52; ++w)
            f.push_back(INT_AT(R, "roster " + std::to_string(s) + "," + std::to_string(w),
                               238 + 104 * s + 2 * w, 2, r.roster[s][w]));
    expect_fields(f, league::kOwnerSize);
}

TEST(RecordsCodec, LeagueFieldsAtTheirOffsets) {
    using R = league::LeagueRecord;
    std::vector<Field<R>> f = {
        INT(R, league_id, 0, 4),
        TEXT(R, zip_code, 4, 6),
        TEXT(R, league_name, 10, 16),
        INT(R, teams_in_league, 26, 2),
        INT(R, golfers_per_team, 28, 2),
        INT(R, pga_golfers, 30, 2),
        INT(R, lpga_golfers, 32, 2),
        INT(R, senior_golfers, 34, 2),
        INT(R, standard_draft, 36, 2),
        INT(R, top_three_finishers, 38, 2),
        INT(R, top_ten_finishers, 40, 2),
        INT(R, weekly_money_won, 42, 2),
        INT(R, weekly_scoring_avg, 44, 2),
        INT(R, major_tour_double_pts, 46, 2),
        INT(R, bonus_points, 48, 2),
        INT(R, penalty_points_if_cut, 50, 2),
        INT(R, penalty_pts_on_trades, 52, 2),
        INT(R, reserved_a, 54, 2),
        INT(R, commissioner_id, 56, 4),
        TEXT(R, reserved_b, 108, 20),
    };
    // Twelve four-byte IDs fill bytes 60 to 107, up to reserved_b at 108.
    for (int i = 0; i < 12; ++i)
        f.push_back(INT_AT(R, "owner_ids " + std::to_string(i), 60 + 4 * i, 4, r.owner_ids[i]));
    expect_fields(f, league::kLeagueSize);
}

// Values written by the program land as little-endian bytes; doubles as their
// IEEE 754 image, least significant byte first.
TEST(RecordsCodec, KnownValuesEncodeToKnownBytes) {
    league::GolferRecord g;
    g.golfer_id = 255; // low byte 0xFF, as a deleted slot starts
    g.tour = 3;
    std::strcpy(g.last_name, "O'Hara, Jr");
    g.round_scores[0][1] = -1; // missed cut in week 1
    // The last round of the last week, with two different bytes so that a swapped order would
    // show.
    g.round_scores[4][51] = 0x1234;
    g.money_by_week[51] = -2;
    g.reserved_reals[0] = 1.0;
    g.lifetime_money = 12345678;
    Bytes b(league::kGolferSize, 0);
    league::encode(g, b.data());
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0x00);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4])), "O'Hara, Jr");
    // Round 0 of week 1 is one two-byte score past the array's start at 36; -1 is FF FF.
    EXPECT_EQ(b[36 + 2], 0xFF);
    EXPECT_EQ(b[36 + 3], 0xFF);
    EXPECT_EQ(b[36 + 104 * 4 + 102], 0x34);
    EXPECT_EQ(b[36 + 104 * 4 + 103], 0x12);
    // Week 51 is at 660 + 4 * 51 = 864. The outer parentheses are needed because the preprocessor
    // would otherwise split the macro's arguments at the commas inside the braces.
    EXPECT_EQ((Bytes{b.begin() + 660 + 204, b.begin() + 660 + 208}), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    // 1.0 is 0x3FF0000000000000, so its two nonzero bytes come last.
    EXPECT_EQ((Bytes{b.begin() + 868, b.begin() + 876}), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    // 12345678 is 0x00BC614E.
    EXPECT_EQ((Bytes{b.begin() + 1300, b.begin() + 1304}), (Bytes{0x4E, 0x61, 0xBC, 0x00}));

    league::GolferRecord back;
    league::decode(b.data(), &back);
    EXPECT_EQ(back.golfer_id, 255);
    EXPECT_EQ(back.round_scores[0][1], -1);
    EXPECT_EQ(back.reserved_reals[0], 1.0);
    EXPECT_EQ(back.money_by_week[51], -2);
}

TEST(RecordsKeys, KeyValuesAreTheRecordsOwnBytes) {
    league::TournamentRecord t;
    t.tour = 2;
    t.end_year = 91;
    t.end_month = 3;
    t.end_day = 17;
    Bytes tb(league::kTournamentSize);
    league::encode(t, tb.data());
    const auto k2 = league::tournament_key_tour_date(2, 91, 3, 17);
    // This key is the record's first eight bytes as they stand: tour, year, month and day, here 2,
    // 0, 91, 0, 3, 0, 17, 0.
    EXPECT_EQ(Bytes(k2.begin(), k2.end()), Bytes(tb.begin(), tb.begin() + 8));
    const auto k3 = league::tournament_key_date_tour(91, 3, 17, 2);
    // The tour comes last here but first in the record, so this key is no slice of the image and
    // its bytes are written out.
    EXPECT_EQ((Bytes{k3.begin(), k3.end()}), (Bytes{91, 0, 3, 0, 17, 0, 2, 0}));

    league::GolferRecord g;
    g.golfer_id = 700;
    g.tour = 2;
    std::strcpy(g.last_name, "Lindqvist");
    std::strcpy(g.first_name, "Marta");
    Bytes gb(league::kGolferSize);
    league::encode(g, gb.data());
    const auto k7 = league::golfer_key_tour_name(2, "Lindqvist", "Marta");
    // Covers the tour and both 16-byte names, 34 bytes. The bytes after each name's end must match
    // too, so the key has to pad names just as the record does.
    EXPECT_EQ(Bytes(k7.begin(), k7.end()), Bytes(gb.begin() + 2, gb.begin() + 36));
    const auto k8 = league::golfer_key_name_tour("Lindqvist", "Marta", 2);
    // Both names are adjacent in the record; the tour is then appended by hand, low byte first.
    Bytes want8(gb.begin() + 4, gb.begin() + 36);
    want8.push_back(2);
    want8.push_back(0);
    EXPECT_EQ(Bytes(k8.begin(), k8.end()), want8);
    const auto k6 = league::golfer_key_id(700);
    EXPECT_EQ(Bytes(k6.begin(), k6.end()), Bytes(gb.begin(), gb.begin() + 2));

    // A name longer than its field is cut so that the field still ends in NUL.
    const auto longk = league::golfer_key_tour_name(1, "Abcdefghijklmnopqrst", nullptr);
    // The name follows the two tour bytes. Its 16-byte field keeps 15 letters, the last being 'o',
    // and the closing NUL.
    EXPECT_EQ(longk[2 + 14], 'o');
    EXPECT_EQ(longk[2 + 15], 0);
    // The first name starts at 2 + 16 = 18; a null pointer gives an empty field.
    EXPECT_EQ(longk[18], 0);

    const auto k11 = league::owner_key_id(0x01020304);
    EXPECT_EQ((Bytes{k11.begin(), k11.end()}), (Bytes{4, 3, 2, 1}));
    const auto k16 = league::league_key_id(1);
    EXPECT_EQ((Bytes{k16.begin(), k16.end()}), (Bytes{1, 0, 0, 0}));
}

} // namespace

namespace {

// The week's decode reads the same values as the whole decode for the fields
// it covers, and touches nothing else.
TEST(RecordCodec, GolferWeekDecodeMatchesTheWholeDecode) {
    const Bytes b = pattern(league::kGolferSize, 7);
    league::GolferRecord whole;
    league::decode(b.data(), &whole);
    // The first week, one in the middle and the last, so an error in the weekly stride or at
    // either end shows.
    for (int week : {0, 17, 51}) {
        league::GolferRecord part;
        part.age = 4242; // not a field of the week's decode
        league::decode_week(b.data(), week, &part);
        EXPECT_EQ(part.golfer_id, whole.golfer_id);
        EXPECT_EQ(part.tour, whole.tour);
        EXPECT_EQ(std::memcmp(part.last_name, whole.last_name, 16), 0);
        EXPECT_EQ(std::memcmp(part.first_name, whole.first_name, 16), 0);
        for (int rd = 0; rd < league::kRounds; ++rd)
            EXPECT_EQ(part.round_scores[rd][week], whole.round_scores[rd][week]) << week;
        EXPECT_EQ(part.place_by_week[week], whole.place_by_week[week]);
        EXPECT_EQ(part.money_by_week[week], whole.money_by_week[week]);
        // The neighbouring week must keep its default of 0. The remainder wraps week 51 round to
        // week 0, which keeps the index inside the array.
        EXPECT_EQ(part.money_by_week[(week + 1) % league::kWeeks], 0);
        EXPECT_EQ(part.age, 4242);
    }
}

// The week's encode changes exactly the bytes the whole encode gives for
// that week's fields.
TEST(RecordCodec, GolferWeekEncodeChangesOnlyTheWeek) {
    const Bytes b = pattern(league::kGolferSize, 7);
    for (int week : {0, 17, 51}) {
        league::GolferRecord r;
        league::decode(b.data(), &r);
        // Rounds get -1, -2, -3 and so on, so scores written to the wrong round would be noticed.
        for (int rd = 0; rd < league::kRounds; ++rd)
            r.round_scores[rd][week] = static_cast<std::int16_t>(-1 - rd);
        r.place_by_week[week] = 999;
        r.money_by_week[week] = 99999999;
        // The part image starts as the old bytes and the whole image as zeros. They can agree only
        // if the week's encode writes the changed fields and leaves the rest of the old bytes
        // alone.
        Bytes whole(league::kGolferSize), part = b;
        league::encode(r, whole.data());
        league::encode_week(r, week, part.data());
        EXPECT_EQ(part, whole) << week;
    }
}

// A week outside the season reads who the golfer is and nothing else (the
// results import finds golfers by name so), and writes nothing.
TEST(RecordCodec, GolferWeekOutsideTheSeasonIsTheIdentityAlone) {
    const Bytes b = pattern(league::kGolferSize, 5);
    league::GolferRecord whole;
    league::decode(b.data(), &whole);
    league::GolferRecord identity;
    identity.golfer_id = whole.golfer_id;
    identity.tour = whole.tour;
    std::memcpy(identity.last_name, whole.last_name, 16);
    std::memcpy(identity.first_name, whole.first_name, 16);
    // Encoding the expected and decoded records lets one comparison cover all fields, with those
    // outside the identity at their defaults.
    Bytes want(league::kGolferSize);
    league::encode(identity, want.data());
    // These are the nearest values outside the valid weeks 0 to 51, one at each end.
    for (int week : {-1, league::kWeeks}) {
        league::GolferRecord part;
        league::decode_week(b.data(), week, &part);
        Bytes got(league::kGolferSize);
        league::encode(part, got.data());
        EXPECT_EQ(got, want) << week;

        Bytes out = b;
        // The default record differs from the image in its ID and names as well, so this also
        // shows that the identity is not written for such a week.
        league::encode_week(league::GolferRecord{}, week, out.data());
        EXPECT_EQ(out, b) << week;
    }
}

} // namespace

namespace {

// The summary decode of the roster listing reads the same values as the
// whole decode for the fields it covers, and touches no weekly field.
TEST(RecordCodec, GolferSummaryDecodeMatchesTheWholeDecode) {
    const Bytes b = pattern(league::kGolferSize, 11);
    league::GolferRecord whole;
    league::decode(b.data(), &whole);
    league::GolferRecord part;
    // Set beforehand to a value that must survive, since a decode that cleared or filled the
    // weekly fields would replace it.
    part.money_by_week[3] = 4242;
    league::decode_summary(b.data(), &part);
    EXPECT_EQ(part.golfer_id, whole.golfer_id);
    EXPECT_EQ(part.tour, whole.tour);
    EXPECT_EQ(std::memcmp(part.last_name, whole.last_name, 16), 0);
    EXPECT_EQ(std::memcmp(part.first_name, whole.first_name, 16), 0);
    EXPECT_EQ(part.age, whole.age);
    EXPECT_EQ(part.prev_events_entered, whole.prev_events_entered);
    EXPECT_EQ(part.prev_events_finished, whole.prev_events_finished);
    EXPECT_EQ(part.prev_first_places, whole.prev_first_places);
    EXPECT_EQ(part.prev_second_places, whole.prev_second_places);
    EXPECT_EQ(part.prev_third_places, whole.prev_third_places);
    EXPECT_EQ(part.prev_money_won, whole.prev_money_won);
    EXPECT_EQ(part.lifetime_money, whole.lifetime_money);
    EXPECT_EQ(part.money_by_week[3], 4242);
    // Still the default, so the scores were not read either.
    EXPECT_EQ(part.round_scores[0][0], 0);
}

} // namespace
