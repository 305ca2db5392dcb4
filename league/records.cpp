// The codecs of the four records and the typed store calls around them.
//
// Each codec walks its record's field table (league/record_layout.h), the
// encode and the decode the same rows; the partial codecs of a golfer walk
// the rows of their parts. The byte image is described there; a record read
// and written back is the same byte image, reserved bytes included.
#include "league/records.h"

#include "db/layout.h"
#include "db/store.h"
#include "league/record_layout.h"

namespace league {

namespace {

using db::layout::put_i16;
using db::layout::put_i32;

// Turns the record structs into their fixed-length byte images and back, and wraps the byte-level
// store calls so that callers handle structs only. A write encodes into a zeroed local buffer and
// hands that to the store; a read lets the store fill such a buffer and decodes it when the result
// is 0. The record type picks the field table and the buffer size by overload and template, while
// the caller supplies the file or key number that has to match it. The builders at the end make
// the key values for the searches.
template <class R, class Fields>
void encode_fields(const Fields& fields, const R& r, std::uint8_t* out) {
    layout::for_each_field(fields, [&](const auto& f) { f.encode(r, out); });
}
// Fields without a row in the given table keep their value in *r, which lets the partial decodes
// pass a shorter table.
template <class R, class Fields>
void decode_fields(const Fields& fields, const std::uint8_t* in, R* r) {
    layout::for_each_field(fields, [&](const auto& f) { f.decode(in, *r); });
}

// Copies at most width - 1 characters of s into a zero-filled field of the
// given width, so that it reads as the record's own NUL-terminated text.
void put_key_text(std::uint8_t* p, int width, const char* s) {
    // A null name leaves the field all zero, the same bytes as an empty one.
    if (s == nullptr) return;
    // With a width of 16, a 20-character name is cut to 15 and byte 15 stays zero. Nothing is
    // written after the text, so the caller's array must start zeroed.
    for (int i = 0; i < width - 1 && s[i] != '\0'; ++i) p[i] = static_cast<std::uint8_t>(s[i]);
}

} // namespace

// The rows cover the whole record, reserved bytes included, and no length is passed, so out needs
// room for the full record size.
void encode(const TournamentRecord& r, std::uint8_t* out) {
    encode_fields(layout::kTournamentFields, r, out);
}
void encode(const GolferRecord& r, std::uint8_t* out) {
    encode_fields(layout::kGolferFields, r, out);
}
void encode(const OwnerRecord& r, std::uint8_t* out) {
    encode_fields(layout::kOwnerFields, r, out);
}
void encode(const LeagueRecord& r, std::uint8_t* out) {
    encode_fields(layout::kLeagueFields, r, out);
}

void decode(const std::uint8_t* in, TournamentRecord* r) {
    decode_fields(layout::kTournamentFields, in, r);
}
void decode(const std::uint8_t* in, GolferRecord* r) {
    decode_fields(layout::kGolferFields, in, r);
}
void decode(const std::uint8_t* in, OwnerRecord* r) {
    decode_fields(layout::kOwnerFields, in, r);
}
void decode(const std::uint8_t* in, LeagueRecord* r) {
    decode_fields(layout::kLeagueFields, in, r);
}

// The identity is decoded before the week is checked, so week 52 still yields the ID, tour and
// names, while the results in *r stay as they were.
void decode_week(const std::uint8_t* in, int week, GolferRecord* r) {
    decode_fields(layout::kGolferIdentityFields, in, r);
    // The week indexes the per-week arrays. Week 52 of the first round would fall at offset 36 +
    // 52 * 2 = 140, where the second round's scores begin.
    if (week < 0 || week >= kWeeks)
        return;
    layout::for_each_field(layout::kGolferWeekFields,
                           [&](const auto& f) { f.decode_week(in, week, *r); });
}

// Patches an existing image, so out must already hold the golfer's bytes. For week 3 the place
// goes to 556 + 3 * 2 = 562 and the money to 660 + 3 * 4 = 672. The identity is not written, and a
// week out of range changes nothing.
void encode_week(const GolferRecord& r, int week, std::uint8_t* out) {
    if (week < 0 || week >= kWeeks)
        return;
    layout::for_each_field(layout::kGolferWeekFields,
                           [&](const auto& f) { f.encode_week(r, week, out); });
}

// Leaves the weekly results and reserved fields of *r untouched, so a struct filled only here is
// not fit for rewrite_record, which writes every field.
void decode_summary(const std::uint8_t* in, GolferRecord* r) {
    decode_fields(layout::kGolferIdentityFields, in, r);
    decode_fields(layout::kGolferSummaryFields, in, r);
}

// ---- typed store calls ----------------------------------------------------

namespace {

// Declared without a body, so a record type lacking a size below fails to compile.
template <class R> struct RecordSize;
template <> struct RecordSize<TournamentRecord> { static constexpr int value = kTournamentSize; };
template <> struct RecordSize<GolferRecord> { static constexpr int value = kGolferSize; };
template <> struct RecordSize<OwnerRecord> { static constexpr int value = kOwnerSize; };
template <> struct RecordSize<LeagueRecord> { static constexpr int value = kLeagueSize; };

template <class R> using BytesOf = std::array<std::uint8_t, RecordSize<R>::value>;

// The store gets a file number and a bare pointer, so datfile must be the file of R's records;
// nothing here checks that the two agree.
template <class R> int add_typed(int datfile, const R& r) {
    BytesOf<R> b{};
    encode(r, b.data());
    return ADDREC(datfile, b.data());
}
// Replaces the whole image, so r should come from a full decode with its changes made on top.
template <class R> int rewrite_typed(int datfile, const R& r) {
    BytesOf<R> b{};
    encode(r, b.data());
    return RWTREC(datfile, b.data());
}

// Runs one store read into a byte buffer and decodes it on success only.
template <class R, class Read> int read_typed(R* r, Read read) {
    BytesOf<R> b{};
    const int rc = read(b.data());
    // At the end of a walk *r therefore still holds the last record read.
    if (rc == 0) decode(b.data(), r);
    return rc;
}

} // namespace

int add_record(int datfile, const TournamentRecord& r) { return add_typed(datfile, r); }
int add_record(int datfile, const GolferRecord& r) { return add_typed(datfile, r); }
int add_record(int datfile, const OwnerRecord& r) { return add_typed(datfile, r); }
int add_record(int datfile, const LeagueRecord& r) { return add_typed(datfile, r); }
// Tournaments have no rewrite overload; they can only be added.
int rewrite_record(int datfile, const GolferRecord& r) { return rewrite_typed(datfile, r); }
int rewrite_record(int datfile, const OwnerRecord& r) { return rewrite_typed(datfile, r); }
int rewrite_record(int datfile, const LeagueRecord& r) { return rewrite_typed(datfile, r); }

// Defines the eight typed reads for one record type. The key number decides which file's record
// comes back and R how it is decoded, so the two must belong together. The lambdas keep kv as a
// pointer, which is enough because read_typed runs them before it returns.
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

// A further record kind needs a line here as well as its RecordSize and its encode and decode
// overloads.
FQ_TYPED_READS(TournamentRecord)
FQ_TYPED_READS(GolferRecord)
FQ_TYPED_READS(OwnerRecord)
FQ_TYPED_READS(LeagueRecord)
#undef FQ_TYPED_READS

// ---- key values -----------------------------------------------------------

std::array<std::uint8_t, 8> tournament_key_tour_date(std::int16_t tour, std::int16_t year,
                                                    std::int16_t month, std::int16_t day) {
    // The offsets are those of the record's first four fields, so the key equals bytes 0..7 of the
    // record.
    std::array<std::uint8_t, 8> k{};
    put_i16(k.data() + 0, tour);
    put_i16(k.data() + 2, year);
    put_i16(k.data() + 4, month);
    put_i16(k.data() + 6, day);
    return k;
}

// Here the tour comes last, so unlike the tour-first key this is not a straight run of the
// record's bytes.
std::array<std::uint8_t, 8> tournament_key_date_tour(std::int16_t year, std::int16_t month,
                                                    std::int16_t day, std::int16_t tour) {
    std::array<std::uint8_t, 8> k{};
    put_i16(k.data() + 0, year);
    put_i16(k.data() + 2, month);
    put_i16(k.data() + 4, day);
    put_i16(k.data() + 6, tour);
    return k;
}

// Two bytes of tour and two 16-byte names make 34, matching bytes 2..35 of the golfer record.
std::array<std::uint8_t, 34> golfer_key_tour_name(std::int16_t tour, const char* last_name,
                                                  const char* first_name) {
    std::array<std::uint8_t, 34> k{};
    put_i16(k.data(), tour);
    put_key_text(k.data() + 2, 16, last_name);
    put_key_text(k.data() + 18, 16, first_name);
    return k;
}

// The names move to 0 and 16 and the tour to 32; each name keeps its full 16 bytes however short
// it is, so the later parts never shift.
std::array<std::uint8_t, 34> golfer_key_name_tour(const char* last_name, const char* first_name,
                                                  std::int16_t tour) {
    std::array<std::uint8_t, 34> k{};
    put_key_text(k.data(), 16, last_name);
    put_key_text(k.data() + 16, 16, first_name);
    put_i16(k.data() + 32, tour);
    return k;
}

// A golfer ID is 16 bits wide, as in the roster slots, whereas owner and league IDs take four
// bytes.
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
