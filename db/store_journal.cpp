// The redo journal of a data file (its layout in db/layout.h): the entry of
// the data file's part in a batch, built from the byte ranges the batch
// changed, and written with the journal header when the journal starts
// again.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "db/store.h"
#include "db/store_internal.h"

namespace db::engine {

namespace L = db::layout;

// The journal entry of d's part in the batch, in d.jbuf: the journal
// header's place (kRedoHeaderSize bytes), then the entry with its payload
// of changed byte ranges (header fields filled in by entry_write). Returns
// the payload length (0: the batch changed nothing of d).
std::size_t entry_build(DataFile& d) {
    const std::size_t hs = L::kRedoHeaderSize, eh = L::kRedoEntryHeaderSize;
    // Room for the longest entry the batch can make, reserved at once: a
    // large batch would otherwise copy its entry over and over as it grows.
    // A changed slot gives at most one range per 9 bytes (ranges closer than
    // 8 bytes are joined), each with its place and length.
    const auto rl = static_cast<std::size_t>(d.reclen);
    const std::size_t rh = L::kRangeHeaderSize;
    d.jbuf.reserve(hs + eh + L::kEntryCrcSize + rh + L::kHeaderSize + d.touched.size() * (rl + rh * (rl / 9 + 1)));
    d.jbuf.resize(hs + eh);
    std::int64_t last_end = -1; // end of the last range, to join the next onto it
    std::size_t last_at = 0;    // its place in jbuf
    auto emit = [&](std::int32_t pos, const std::uint8_t* bytes, int len) {
        if (pos == last_end) {
            std::uint8_t* range = d.jbuf.data() + last_at;
            L::put_i32(range + L::kRangeLength, L::get_i32(range + L::kRangeLength) + len);
        } else {
            last_at = d.jbuf.size();
            d.jbuf.resize(last_at + L::kRangeHeaderSize);
            std::uint8_t* range = d.jbuf.data() + last_at;
            L::put_i32(range + L::kRangePosition, pos);
            L::put_i32(range + L::kRangeLength, len);
        }
        d.jbuf.insert(d.jbuf.end(), bytes, bytes + len);
        last_end = static_cast<std::int64_t>(pos) + len;
    };
    diff_ranges(d.batch_header, d.header, L::kHeaderSize,
                [&](int at, int len) { emit(at, d.header + at, len); });
    // In slot order, so that the records added side by side join into one
    // range (the order means nothing else to the playback).
    if (d.touched.size() > 1 &&
        std::any_of(d.touched.begin(), d.touched.end(), [](const DataFile::Touched& t) { return t.fresh; }))
        std::sort(d.touched.begin(), d.touched.end(),
                  [](const DataFile::Touched& a, const DataFile::Touched& b) { return a.pos < b.pos; });
    for (const DataFile::Touched& t : d.touched) {
        if (in_direct(d, t)) continue; // already in the data file
        bool valid;
        const std::uint8_t* now = cache_slot(d, slot_number(d, t.pos), &valid);
        if (t.fresh) {
            emit(t.pos, now, d.reclen);
        } else if (t.r_n != DataFile::kRangesUnknown) {
            for (std::uint32_t k = 0; k < t.r_n; ++k) {
                const std::uint32_t r = d.ranges[t.r_at + k];
                const int at = static_cast<int>(r >> 16), len = static_cast<int>(r & 0xFFFFu);
                emit(t.pos + at, now + at, len);
            }
        } else if (t.at != kInCache) { // (kInCache: never written)
            diff_ranges(before_image(d, t), now, d.reclen,
                        [&](int at, int len) { emit(t.pos + at, now + at, len); });
        }
    }
    return d.jbuf.size() - hs - eh;
}

std::uint32_t next_salt(const DataFile& d) {
    if (!d.jfresh) return d.jsalt;
    // The next salt after the journal's last (0 is none): every start of the
    // journal has a salt of its own, and the same sessions over the same
    // files write the same bytes.
    return d.jdisk_salt + 1 == 0 ? 1 : d.jdisk_salt + 1;
}

std::uint32_t next_sequence(const DataFile& d) { return d.jfresh ? 1 : d.jseq + 1; }

std::uint64_t batch_number(const std::vector<DataFile*>& parts) {
    // splitmix64 over each part's file, salt and sequence number: those
    // never come back together.
    std::uint64_t h = 0;
    for (const DataFile* d : parts) {
        const std::uint64_t v = (static_cast<std::uint64_t>(d->number) << 56) ^
                                (static_cast<std::uint64_t>(next_salt(*d)) << 24) ^ next_sequence(*d);
        std::uint64_t z = (h ^ v) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        h = z ^ (z >> 31);
    }
    return h;
}

int entry_write(DataFile& d, std::uint32_t parts, std::uint64_t batch) {
    const std::size_t hs = L::kRedoHeaderSize, eh = L::kRedoEntryHeaderSize;
    if (d.journal < 0) {
        // The journal of an earlier session is spent (store_open checked
        // it) and is written over. One made now has its name synced into
        // the folder before anything relies on it: a power cut must not
        // lose the entry that a commit's sync made durable.
        d.journal = d.io->open(d.journal_name.c_str(), true, false);
        if (d.journal < 0 && errno == ENOENT) {
            d.journal = d.io->create_new(d.journal_name.c_str());
            if (d.journal >= 0 && d.io->sync_folder(d.journal_name.c_str()) != 0) {
                d.io->close(d.journal);
                d.journal = -1;
            }
        }
        if (d.journal < 0) return kStoreWriteFailed;
        d.jfresh = true;
    }
    if (d.jfresh) {
        d.jsalt = next_salt(d);
        d.jseq = 0;
        d.jend = hs;
        std::uint8_t* h = d.jbuf.data();
        std::memset(h, 0, hs);
        std::memcpy(h + L::kRedoHdrMagic, L::kRedoMagic, L::kMagicSize);
        L::put_u32(h + L::kRedoHdrSalt, d.jsalt);
        L::put_u32(h + L::kRedoHdrCrc, L::crc32c(h, L::kRedoHdrCrc));
    }
    std::uint8_t* e = d.jbuf.data() + hs;
    const std::size_t payload = d.jbuf.size() - hs - eh;
    std::memcpy(e + L::kEntryMagic, L::kRedoEntryMagic, L::kMagicSize);
    L::put_u32(e + L::kEntrySalt, d.jsalt);
    L::put_u32(e + L::kEntrySequence, d.jseq + 1);
    L::put_u32(e + L::kEntryParts, parts);
    L::put_u64(e + L::kEntryBatch, batch);
    L::put_u32(e + L::kEntryPayloadLength, static_cast<std::uint32_t>(payload));
    std::uint8_t sum[L::kEntryCrcSize];
    L::put_u32(sum, L::crc32c(e, eh + payload));
    d.jbuf.insert(d.jbuf.end(), sum, sum + sizeof sum); // may move the buffer: no pointer into it kept
    const std::uint8_t* from = d.jfresh ? d.jbuf.data() : d.jbuf.data() + hs;
    const std::int64_t at = d.jfresh ? 0 : d.jend;
    const std::size_t n = d.jbuf.size() - (d.jfresh ? 0 : hs);
    if (int rc = write_full(*d.io, d.journal, from, n, at)) return rc;
    if (d.jfresh) d.jdisk_salt = d.jsalt;
    d.jfresh = false;
    d.jend = at + static_cast<std::int64_t>(n);
    d.jseq += 1;
    d.junsynced = true;
    the_store.journal_bytes += static_cast<std::int64_t>(n);
    return 0;
}

} // namespace db::engine
