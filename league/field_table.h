// The parts a record's field table is made of: the kinds of field a record
// holds on disk, one row of a table (a Field), and the walks the codecs make
// over a table. The four tables themselves are in league/record_layout.h.
//
// A kind knows its size on disk and how to put its value there and get it
// back: little-endian integers, a double as the 8 bytes of its IEEE 754
// image, least significant first, text and reserved bytes as the whole fixed
// array (NUL and whatever stands behind it included), and arrays as their
// elements one after the other. A table is a std::tuple of Fields, so a walk
// over it is unrolled at compile time: each field costs what a hand-written
// put or get at its offset costs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "db/layout.h"
#include "league/records.h"

namespace league::layout {

// ---- kinds ----------------------------------------------------------------

struct I16 {
    using Value = std::int16_t;
    static constexpr int kSize = 2;
    static void put(std::uint8_t* p, Value v) { db::layout::put_i16(p, v); }
    static void get(const std::uint8_t* p, Value& v) { v = db::layout::get_i16(p); }
};

struct I32 {
    using Value = std::int32_t;
    static constexpr int kSize = 4;
    static void put(std::uint8_t* p, Value v) { db::layout::put_i32(p, v); }
    static void get(const std::uint8_t* p, Value& v) { v = db::layout::get_i32(p); }
};

struct F64 {
    using Value = double;
    static constexpr int kSize = 8;
    static void put(std::uint8_t* p, Value v) {
        const auto u = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
    static void get(const std::uint8_t* p, Value& v) {
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        v = std::bit_cast<double>(u);
    }
};

// Text of N characters, carried as the whole field.
template <int N> struct Text {
    using Value = char[N];
    static constexpr int kSize = N;
    static void put(std::uint8_t* p, const Value& v) { std::memcpy(p, v, N); }
    static void get(const std::uint8_t* p, Value& v) { std::memcpy(v, p, N); }
};

// A run of N bytes the program never reads, carried through as it is.
template <int N> struct Bytes {
    using Value = std::uint8_t[N];
    static constexpr int kSize = N;
    static void put(std::uint8_t* p, const Value& v) { std::memcpy(p, v, N); }
    static void get(const std::uint8_t* p, Value& v) { std::memcpy(v, p, N); }
};

// What an array runs over. The week is always an array's last dimension, so
// that one week of a two-dimensional field is one element of each row.
struct Week { static constexpr int kCount = kWeeks; };
struct Round { static constexpr int kCount = kRounds; };
struct Slot { static constexpr int kCount = kRosterSlots; };
struct Team { static constexpr int kCount = kMaxTeams; };

template <class E, class Dim> struct Array {
    using Value = typename E::Value[Dim::kCount];
    static constexpr int kSize = Dim::kCount * E::kSize;
    static void put(std::uint8_t* p, const Value& v) {
        for (int i = 0; i < Dim::kCount; ++i) E::put(p + i * E::kSize, v[i]);
    }
    static void get(const std::uint8_t* p, Value& v) {
        for (int i = 0; i < Dim::kCount; ++i) E::get(p + i * E::kSize, v[i]);
    }
    // The given week's elements only (0 <= week < kWeeks).
    static void put_week(std::uint8_t* p, const Value& v, int week) {
        if constexpr (std::is_same_v<Dim, Week>)
            E::put(p + week * E::kSize, v[week]);
        else
            for (int i = 0; i < Dim::kCount; ++i) E::put_week(p + i * E::kSize, v[i], week);
    }
    static void get_week(const std::uint8_t* p, Value& v, int week) {
        if constexpr (std::is_same_v<Dim, Week>)
            E::get(p + week * E::kSize, v[week]);
        else
            for (int i = 0; i < Dim::kCount; ++i) E::get_week(p + i * E::kSize, v[i], week);
    }
};

// The kinds as a table names them: i16, text<16>, by_round(by_week(i16)).
inline constexpr I16 i16{};
inline constexpr I32 i32{};
inline constexpr F64 f64{};
template <int N> inline constexpr Text<N> text{};
template <int N> inline constexpr Bytes<N> bytes{};
template <class E> constexpr Array<E, Week> by_week(E) { return {}; }
template <class E> constexpr Array<E, Round> by_round(E) { return {}; }
template <class E> constexpr Array<E, Slot> by_slot(E) { return {}; }
template <class E> constexpr Array<E, Team> by_team(E) { return {}; }

// ---- rows -----------------------------------------------------------------

// Which of the partial codecs read or write a field besides the whole ones:
// a golfer's identity is read by the week's and the summary's decode, the
// week's results by the week's decode and encode (at the one week), the
// summary by the summary's decode.
enum Part { kWholeOnly, kIdentity, kWeekResults, kSummary };

template <class R, class K> struct Field {
    using Kind = K;
    int offset;
    int size; // on disk; the layout check holds it to the kind's size
    typename K::Value R::*member;
    Part part;

    void encode(const R& r, std::uint8_t* out) const { K::put(out + offset, r.*member); }
    void decode(const std::uint8_t* in, R& r) const { K::get(in + offset, r.*member); }
    void encode_week(const R& r, int week, std::uint8_t* out) const {
        K::put_week(out + offset, r.*member, week);
    }
    void decode_week(const std::uint8_t* in, int week, R& r) const {
        K::get_week(in + offset, r.*member, week);
    }
};

// One row: the field's offset and size on disk, its kind, its member (whose
// type must be the kind's value type) and the partial codecs that use it.
template <class R, class K>
constexpr Field<R, K> field(int offset, int size, K, typename K::Value R::*member,
                            Part part = kWholeOnly) {
    return {offset, size, member, part};
}

// ---- walks ----------------------------------------------------------------

template <class Fields, class Fn> constexpr void for_each_field(const Fields& fields, Fn&& fn) {
    std::apply([&](const auto&... f) { (fn(f), ...); }, fields);
}

namespace detail {
template <const auto& Fields, Part P, std::size_t I> constexpr auto row_if_part() {
    constexpr auto f = std::get<I>(Fields);
    if constexpr (f.part == P)
        return std::tuple{f};
    else
        return std::tuple<>{};
}
template <const auto& Fields, Part P, std::size_t... I>
constexpr auto rows_of_part(std::index_sequence<I...>) {
    return std::tuple_cat(row_if_part<Fields, P, I>()...);
}
} // namespace detail

// The rows of a table that one part names, chosen at compile time: the
// partial codecs walk these, so they cost no more than the fields they read.
template <const auto& Fields, Part P> constexpr auto rows_of_part() {
    using T = std::remove_cvref_t<decltype(Fields)>;
    return detail::rows_of_part<Fields, P>(std::make_index_sequence<std::tuple_size_v<T>>{});
}

// The offset at which a table first fails to lay out its record: a field
// whose size is not its kind's, or that does not start where the one before
// it ended (a gap or an overlap), or the record's size itself when the last
// field ends short of it or past it. -1 when the fields cover every byte of
// the record once, in order of offset.
template <class Fields> constexpr int layout_fault(const Fields& fields, int record_size) {
    int end = 0;
    int fault = -1;
    for_each_field(fields, [&](const auto& f) {
        using K = typename std::remove_cvref_t<decltype(f)>::Kind;
        if (fault < 0 && (f.offset != end || f.size != K::kSize)) fault = f.offset;
        end = f.offset + f.size;
    });
    if (fault < 0 && end != record_size) fault = record_size;
    return fault;
}

} // namespace league::layout
