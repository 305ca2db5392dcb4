// Data records: the slots of a data file, the record cache over them (and
// over the file's map), and the key a record makes in an index. The small
// lookups every read takes (rec_get, check_pos) are in db/store_internal.h.
#include <algorithm>
#include <cstring>

#include "db/store.h"
#include "db/store_internal.h"

namespace db::engine {

namespace L = db::layout;

bool build_key(const Index& ix, const std::uint8_t* rec, std::int32_t pos, std::uint8_t* out) {
    int o = 0;
    for (const Segment& s : ix.spec.segments) {
        const std::uint8_t* src = rec + s.offset;
        for (int k = 0; k < s.length; ++k) {
            std::uint8_t b = (s.mode & 1) ? src[s.length - 1 - k] : src[k];
            if (s.mode >= 2 && b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 'a' + 'A');
            out[o++] = b;
        }
    }
    bool null = false;
    if (ix.null_key) {
        null = true;
        for (int k = 0; k < ix.value_length; ++k)
            if (out[k] != ix.empty) {
                null = false;
                break;
            }
    }
    if (ix.dup) L::put_u32be(out + ix.value_length, static_cast<std::uint32_t>(pos));
    return null;
}

bool same_segments(const Index& ix, const std::uint8_t* a, const std::uint8_t* b) {
    for (const Segment& s : ix.spec.segments)
        if (!equal_bytes(a + s.offset, b + s.offset, s.length)) return false;
    return true;
}

// A record missing from the cache: the slots of its chunk up to the logical
// end that are not cached are read with it, in one read per run. (The data
// file is written through, so the file holds what the cache would.)
int rec_fill(DataFile& d, std::int64_t s, std::uint8_t* p) {
    const auto c = static_cast<std::size_t>(s / kChunk);
    const std::int64_t slots = (static_cast<std::int64_t>(d.le) + 1 - d.first_slot) / d.reclen;
    const std::int64_t lo = static_cast<std::int64_t>(c) * kChunk;
    const std::int64_t hi = std::min({lo + kChunk, slots, d.cache_slots});
    std::uint32_t& valid = d.valid[c];
    std::uint8_t* base = d.chunks[c].get();
    const auto rl = static_cast<std::size_t>(d.reclen);
    for (std::int64_t a = lo; a < hi;) {
        if ((valid >> (a - lo)) & 1u) {
            ++a;
            continue;
        }
        std::int64_t b = a + 1;
        while (b < hi && ((valid >> (b - lo)) & 1u) == 0) ++b;
        if (read_full(*d.io, d.handle, base + static_cast<std::size_t>(a - lo) * rl,
                      static_cast<std::size_t>(b - a) * rl, d.first_slot + a * d.reclen) != 0)
            break; // read the one record wanted below
        for (std::int64_t k = a; k < b; ++k) valid |= 1u << (k - lo);
        a = b;
    }
    if ((valid >> (s - lo)) & 1u) return 0;
    if (int rc = read_full(*d.io, d.handle, p, rl, d.first_slot + s * d.reclen)) return rc;
    cache_mark(d, s);
    return 0;
}

int slot_for_change(DataFile& d, std::int32_t pos, bool fresh, std::uint8_t** out) {
    const std::int64_t s = slot_number(d, pos);
    bool valid;
    std::uint8_t* p = cache_slot(d, s, &valid);
    if (!valid && !fresh) {
        if (static_cast<std::int64_t>(pos) + d.reclen <= d.map_len) {
            std::memcpy(p, d.map + pos, static_cast<std::size_t>(d.reclen));
        } else if (s < d.cache_slots) {
            if (int rc = rec_fill(d, s, p)) return rc;
        } else {
            if (int rc = read_full(*d.io, d.handle, p, static_cast<std::size_t>(d.reclen), pos)) return rc;
        }
    }
    cache_mark(d, s);
    *out = p;
    return 0;
}

void put_data_header(const DataFile& d, std::uint8_t* h, std::int32_t active, std::int32_t first_deleted,
                     std::int32_t le, std::int32_t pe) {
    std::memcpy(h, d.header, L::kHeaderSize);
    L::put_i32(h + L::kHdrActive, active);
    L::put_i32(h + L::kHdrFirstDeleted, first_deleted);
    L::put_i32(h + L::kHdrLogicalEnd, le);
    L::put_i32(h + L::kHdrPhysicalEnd, pe);
}

} // namespace db::engine
