// The keyed-file store: opening the data set of golf.par, data records with
// their deleted chain, the current record of each data file, and the reads
// through the B+tree indexes (db/btree.cpp).
//
// Order of writes, so that a crash or a power cut at any write leaves
// something the rebuild utility repairs to the state after the last batch
// whose commit had been written:
//   - the state flag 255 of a file is written before anything else of it
//     changes, and 0 only at a clean close;
//   - every change is made in memory (the record cache holds the changed
//     records, the data header its counts) inside a batch: an explicit one
//     (store_begin ... store_commit), or one of its own for an ADDREC,
//     RWTREC or DELREC outside any. The batch remembers what it changed
//     (index entries inserted and deleted, the slots' bytes before it, the
//     header before it), so a rollback or a failed commit puts it all back;
//   - a commit appends one entry to the redo journal of each data file the
//     batch changed, holding only the bytes that changed (db/layout.h);
//     a batch over several data files has a part in each journal, and is
//     played back only when every part is found. store_commit and store_sync then
//     sync every journal with entries not yet synced (and the state flags
//     255 not yet synced): that is the point where a save survives a power
//     cut. A single operation outside a batch is not synced;
//   - the data files take the committed changes at a checkpoint (the close,
//     or when the journals pass kCheckpointBytes): journals synced, then
//     the changed slots and headers written, adjacent slots in one write,
//     then the data files synced; the journals then start again (a new salt
//     and sequence, written with their next entry);
//   - space a data file grows by is written at once, before the change
//     that needs it (0xFF at each slot start), so that a full disk fails
//     the operation that needs the space with nothing changed;
//   - the index files are marked (255) at the first change like the data
//     file, and are otherwise written back: their changed nodes and headers
//     stay in the cache until store_close (or until the dirty nodes pass a
//     bound), which writes and syncs them and then sets their state flags
//     to 0, the data file's last (see db/store_internal.h). After a crash
//     they are rebuilt from the data file, so they carry no journal.
// A write that fails before a commit is written makes the batch (or the
// operation) fail with nothing changed. A failure that leaves memory and
// files apart (a failed write-back of index nodes, a failed checkpoint or
// sync) leaves the data file and its indexes marked (state flag 255 kept
// at close) and refused (kStoreNeedsRebuild) until qvlmend has repaired
// them from the data file and its journal.
#include "db/store.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "db/create.h"
#include "db/io.h"
#include "db/layout.h"
#include "db/params.h"
#include "db/store_internal.h"

int isam_err = 0;
int isam_fil = 0;

std::size_t db::engine::dirty_bytes_limit = db::engine::kDirtyBytesLimit;
std::size_t db::engine::stream_bytes_limit = db::engine::kStreamBytes;

namespace {

using namespace db::engine;
namespace L = db::layout;

struct Store {
    bool open = false;
    db::FileIO* io = nullptr;
    std::vector<std::unique_ptr<DataFile>> datas;
    std::vector<std::unique_ptr<IndexFile>> index_files;
    DataFile* by_file[kMaxNumbers] = {};
    Index* by_key[kMaxNumbers] = {};
    // the batch in progress
    bool batch_open = false; // an explicit batch (store_begin)
    std::vector<DataFile*> batch_files;
    struct Step {
        Index* ix;
        std::int32_t pos;
        bool inserted;
        std::uint8_t key[kMaxKeyBytes];
    };
    std::vector<Step> steps;
    std::uint64_t batch_number = 0;
    std::uint64_t seed = 0;
    std::int64_t journal_bytes = 0; // written since the last checkpoint
};

// Committed bytes in the journals past which the data files take them.
constexpr std::int64_t kCheckpointBytes = std::int64_t{256} << 20;

Store g;

int fail(int code, int fil) {
    isam_err = code;
    isam_fil = fil;
    return code;
}

int ok() {
    isam_err = 0;
    return 0;
}

// ---- keys ------------------------------------------------------------------

// The key of a record; true when the null-key rule leaves it out.
bool build_key(const Index& ix, const std::uint8_t* rec, std::int32_t pos, std::uint8_t* out) {
    int o = 0;
    for (const db::Segment& s : ix.spec.segments) {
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

// Do two records hold the same bytes in every segment of ix's key (so the
// same key, whatever the rules that build it)?
bool same_segments(const Index& ix, const std::uint8_t* a, const std::uint8_t* b) {
    for (const db::Segment& s : ix.spec.segments)
        if (!equal_bytes(a + s.offset, b + s.offset, s.length)) return false;
    return true;
}

bool same_key(const Index& ix, const std::uint8_t* a, const std::uint8_t* b) {
    return equal_bytes(a, b, ix.key_length);
}

// ---- data records -------------------------------------------------------------

// The slot number of pos (pos at or past the first slot).
inline std::int64_t slot_number(const DataFile& d, std::int32_t pos) {
    return d.slot_div.div(static_cast<std::uint32_t>(pos - d.first_slot));
}

int check_pos(const DataFile& d, std::int32_t pos) {
    if (pos == 0) return kStoreNoCurrent;
    if (pos < d.first_slot || static_cast<std::int64_t>(pos) + d.reclen - 1 > d.le ||
        slot_number(d, pos) * d.reclen != pos - d.first_slot)
        return kStoreBadPosition;
    return 0;
}

std::uint8_t* cache_slot(DataFile& d, std::int64_t s, bool* valid) {
    const auto c = static_cast<std::size_t>(s / kChunk);
    if (c >= d.chunks.size()) {
        d.chunks.resize(c + 1);
        d.valid.resize(c + 1, 0);
    }
    if (!d.chunks[c]) {
        d.chunks[c].reset(new std::uint8_t[static_cast<std::size_t>(kChunk) * d.reclen]);
        d.valid[c] = 0;
    }
    *valid = (d.valid[c] >> (s % kChunk)) & 1u;
    return d.chunks[c].get() + static_cast<std::size_t>(s % kChunk) * d.reclen;
}

void cache_mark(DataFile& d, std::int64_t s) {
    d.valid[static_cast<std::size_t>(s / kChunk)] |= 1u << (s % kChunk);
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

int rec_get(DataFile& d, std::int32_t pos, const std::uint8_t** out) {
    if (int rc = check_pos(d, pos)) return rc;
    const std::int64_t s = slot_number(d, pos);
    const auto c = static_cast<std::size_t>(s / kChunk);
    // Changed records are held in the cache wherever they lie.
    if (c < d.valid.size() && ((d.valid[c] >> (s % kChunk)) & 1u) != 0) {
        *out = d.chunks[c].get() + static_cast<std::size_t>(s % kChunk) * static_cast<std::size_t>(d.reclen);
        return 0;
    }
    if (static_cast<std::int64_t>(pos) + d.reclen <= d.map_len) {
        *out = d.map + pos;
        return 0;
    }
    if (s < d.cache_slots) {
        bool valid;
        std::uint8_t* p = cache_slot(d, s, &valid);
        if (!valid)
            if (int rc = rec_fill(d, s, p)) return rc;
        *out = p;
        return 0;
    }
    if (int rc = read_full(*d.io, d.handle, d.scratch.data(), static_cast<std::size_t>(d.reclen), pos)) return rc;
    *out = d.scratch.data();
    return 0;
}

// The cache place of slot pos, holding its bytes, for a change: the slot
// stays in the cache (past the cached first part of the file too) until the
// data file has taken it. A fresh slot (past the logical end) is not read.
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

int mark_changed(DataFile& d) {
    if (d.changed) return 0;
    std::uint8_t h[L::kHeaderSize];
    std::memcpy(h, d.header, sizeof h);
    h[L::kHdrStateFlag] = L::kStateChanged;
    if (int rc = write_full(*d.io, d.handle, h, sizeof h, 0)) return rc;
    d.header[L::kHdrStateFlag] = L::kStateChanged;
    d.changed = true;
    d.flag_unsynced = true;
    return 0;
}

int mark_changed(IndexFile& f) {
    if (f.changed) return 0;
    std::vector<std::uint8_t> h = f.headers;
    for (std::size_t at = L::kHdrStateFlag; at < h.size(); at += L::kHeaderSize) h[at] = L::kStateChanged;
    if (int rc = write_full(*f.io, f.handle, h.data(), h.size(), 0)) return rc;
    f.headers = std::move(h);
    f.changed = true;
    f.flag_unsynced = true;
    return 0;
}

// ---- lookup of files and keys ----------------------------------------------------

int data_of(int datfile, DataFile** out) {
    if (!g.open) return fail(kStoreNotOpen, datfile);
    if (datfile < 0 || datfile >= kMaxNumbers || g.by_file[datfile] == nullptr) return fail(kStoreBadNumber, datfile);
    *out = g.by_file[datfile];
    if ((*out)->damaged) return fail(kStoreNeedsRebuild, datfile);
    return 0;
}

int index_of(int key, Index** out) {
    if (!g.open) return fail(kStoreNotOpen, key);
    if (key < 0 || key >= kMaxNumbers || g.by_key[key] == nullptr) return fail(kStoreBadNumber, key);
    *out = g.by_key[key];
    if ((*out)->data->damaged) return fail(kStoreNeedsRebuild, key);
    return 0;
}

// A failure after the files began to change: they stay marked for rebuild.
int damage(DataFile& d, int rc, int fil) {
    d.damaged = true;
    d.hint_ix = nullptr;
    return fail(rc, fil);
}

// ---- opening and closing ----------------------------------------------------------

void close_handles(bool remove_journals) {
    for (auto& x : g.index_files)
        if (x->handle >= 0) g.io->close(x->handle);
    for (auto& d : g.datas) {
        if (d->map != nullptr) g.io->unmap(d->map, static_cast<std::size_t>(d->map_len));
        if (d->handle >= 0) g.io->close(d->handle);
        if (d->journal >= 0) {
            g.io->close(d->journal);
            if (remove_journals && !d->damaged) g.io->remove(d->journal_name.c_str());
        }
    }
    g = Store{};
}

// Reserved header bytes are never trusted and are written back as zero.
void zero_reserved(std::uint8_t* h) {
    std::memset(h + 12, 0, 4);
    h[19] = 0;
    std::memset(h + 36, 0, 4);
    std::memset(h + 44, 0, 6);
}

// Header checks shared by data and index headers, in the order the store
// gives their codes.
int check_common(const std::uint8_t* h, int node_limit, bool host) {
    if (L::get_i16(h + L::kHdrVersion) != L::kVersion) return kStoreBadVersion;
    const int type = L::get_i16(h + L::kHdrFileType);
    if (type < 0 || type > 2) return kStoreBadFileType;
    if (type == 2) return kStoreFileTypeUnsupported;
    if (L::get_i16(h + L::kHdrNodeSize) > node_limit) return kStoreNodeTooLarge;
    if (L::get_i16(h + L::kHdrKeyLength) >= 65) return kStoreKeyTooLong;
    if (host) {
        const int members = L::get_i16(h + L::kHdrMembers);
        if (members > L::kMaxMembers || members < 0) return kStoreMemberCount;
        if (L::get_i16(h + L::kHdrMemberNumber) != 0) return kStoreMemberCount;
    }
    const int kt = h[L::kHdrKeyType];
    if (kt == 2 || kt == 3) return kStoreKeyType2Or3;
    if (h[L::kHdrStateFlag] == L::kStateCompacted) return kStoreFileCompacted;
    if (h[L::kHdrStateFlag] != L::kStateClosed) return kStoreFileMarked;
    if (kt != 0 && kt != 1) return kStoreKeyTypeUnsupported;
    return 0;
}

int check_segments(const db::IndexSpec& s, int reclen) {
    if (s.key_type != 0 && s.key_type != 1) return (s.key_type == 2 || s.key_type == 3) ? kStoreKeyType2Or3 : kStoreKeyTypeUnsupported;
    for (const db::Segment& seg : s.segments) {
        if (seg.mode < 0 || seg.mode > 3) return kStoreSegmentModeUnsupported;
        if (seg.offset < 0 || seg.length <= 0 || static_cast<long long>(seg.offset) + seg.length > reclen)
            return kStoreHeaderMismatch;
    }
    return 0;
}

int open_index_file(DataFile& d, const db::IndexFileSpec& xs, int node_limit, int* fil) {
    const db::IndexSpec& hs = xs.indexes.at(0);
    *fil = hs.key_number;
    auto owned = std::make_unique<IndexFile>();
    IndexFile& f = *owned;
    f.name = xs.file_name;
    f.io = g.io;
    f.data = &d;
    f.handle = g.io->open(f.name.c_str(), true, false);
    if (f.handle < 0) return kStoreCannotOpen;
    g.index_files.push_back(std::move(owned));
    d.index_files.push_back(&f);

    const std::int64_t size = g.io->size(f.handle);
    std::uint8_t host[L::kHeaderSize];
    if (size < L::kHeaderSize || read_full(*g.io, f.handle, host, sizeof host, 0) != 0) return kStoreHeaderDamaged;
    if (int rc = check_common(host, node_limit, true)) return rc;
    if (L::get_i16(host + L::kHdrFileType) != L::kFileTypeIndex) return kStoreHeaderMismatch;
    const int members = L::get_i16(host + L::kHdrMembers);
    if (members != static_cast<int>(xs.indexes.size()) - 1) return kStoreMemberCount;
    f.node_size = L::get_i16(host + L::kHdrNodeSize);
    if (f.node_size <= L::kNodeHeaderSize) return kStoreHeaderDamaged;
    f.node_div.set(static_cast<std::uint32_t>(f.node_size));
    f.headers.assign(static_cast<std::size_t>(L::kHeaderSize) * (members + 1), 0);
    if (size < static_cast<std::int64_t>(f.headers.size()) ||
        read_full(*g.io, f.handle, f.headers.data(), f.headers.size(), 0) != 0)
        return kStoreHeaderDamaged;
    for (int m = 0; m <= members; ++m) zero_reserved(f.headers.data() + L::kHeaderSize * m);
    f.first_node = L::first_node(f.node_size, members);
    f.le = L::get_i32(host + L::kHdrLogicalEnd);
    f.pe = L::get_i32(host + L::kHdrPhysicalEnd);
    f.ext = L::get_i16(host + L::kHdrExtensionSize);
    if (f.le < f.first_node - 1 || (static_cast<std::int64_t>(f.le) + 1 - f.first_node) % f.node_size != 0 ||
        f.pe < f.le || size < static_cast<std::int64_t>(f.pe) + 1)
        return kStoreHeaderDamaged;

    for (int m = 0; m <= members; ++m) {
        const db::IndexSpec& s = xs.indexes[static_cast<std::size_t>(m)];
        *fil = s.key_number;
        const std::uint8_t* h = f.headers.data() + L::kHeaderSize * m;
        if (m > 0) {
            if (int rc = check_common(h, node_limit, false)) return rc;
            if (L::get_i16(h + L::kHdrFileType) != L::kFileTypeIndex) return kStoreHeaderMismatch;
            if (L::get_i16(h + L::kHdrMemberNumber) != m) return kStoreMemberCount;
        }
        if (int rc = check_segments(s, d.reclen)) return rc;
        auto ix = std::make_unique<Index>();
        ix->spec = s;
        ix->key_number = s.key_number;
        ix->member = m;
        ix->key_length = L::get_i16(h + L::kHdrKeyLength);
        ix->key_type = h[L::kHdrKeyType];
        ix->dup = h[L::kHdrDuplicates] == 1;
        if (ix->key_length != s.key_length || ix->dup != s.duplicates || ix->key_type != s.key_type)
            return kStoreHeaderMismatch;
        ix->value_length = ix->dup ? ix->key_length - 4 : ix->key_length;
        if (ix->value_length <= 0) return kStoreHeaderMismatch;
        ix->null_key = s.null_key;
        ix->empty = static_cast<std::uint8_t>(s.empty_char);
        ix->leaf_esize = ix->dup ? ix->key_length : ix->key_length + 4;
        ix->leaf_koff = ix->dup ? 0 : 4;
        ix->nonleaf_esize = ix->key_length + 4;
        const db::IndexHeaderLimits lim =
            db::index_header_limits(f.node_size, ix->key_length, ix->key_type, ix->dup);
        ix->leaf_max = lim.leaf_entries;
        ix->nonleaf_max = lim.nonleaf_entries;
        if (ix->leaf_max < 3 || ix->nonleaf_max < 3) return kStoreHeaderDamaged;
        ix->root = L::get_i32(h + L::kHdrRoot);
        ix->count = L::get_i32(h + L::kHdrActive);
        if (ix->count < 0 || (ix->root == 0 && ix->count != 0)) return kStoreHeaderDamaged;
        ix->file = &f;
        ix->data = &d;
        f.members.push_back(std::move(ix));
    }
    for (auto& ix : f.members) {
        *fil = ix->key_number;
        if (ix->root != 0 && (ix->root < f.first_node || ix->root % f.node_size != 0 ||
                              static_cast<std::int64_t>(ix->root) + f.node_size - 1 > f.le))
            return kStoreIndexDamaged;
        if (int rc = bt_measure(*ix)) return rc;
    }
    f.scratch.assign(static_cast<std::size_t>(f.node_size) * 2 + kMaxKeyBytes, 0);
    *fil = hs.key_number;
    if (L::get_i16(host + L::kHdrFileMode) != xs.file_mode) {
        L::put_i16(f.headers.data() + L::kHdrFileMode, static_cast<std::int16_t>(xs.file_mode));
        if (write_full(*g.io, f.handle, f.headers.data(), L::kHeaderSize, 0) != 0) return kStoreWriteFailed;
    }
    for (auto& ix : f.members) {
        g.by_key[ix->key_number] = ix.get();
        d.indexes.push_back(ix.get());
    }
    return 0;
}

int open_data_file(const db::DataFileSpec& ds, int node_limit, int* fil) {
    *fil = ds.file_number;
    if (ds.file_number < 0 || ds.file_number >= kMaxNumbers) return kStoreBadNumber;
    auto owned = std::make_unique<DataFile>();
    DataFile& d = *owned;
    d.number = ds.file_number;
    d.name = ds.file_name;
    d.io = g.io;
    d.handle = g.io->open(d.name.c_str(), true, false);
    if (d.handle < 0) return kStoreCannotOpen;
    g.datas.push_back(std::move(owned));

    const std::int64_t size = g.io->size(d.handle);
    if (size < L::kHeaderSize || read_full(*g.io, d.handle, d.header, L::kHeaderSize, 0) != 0)
        return kStoreHeaderDamaged;
    if (int rc = check_common(d.header, node_limit, true)) return rc;
    if (L::get_i16(d.header + L::kHdrFileType) != L::kFileTypeData) return kStoreHeaderMismatch;
    zero_reserved(d.header);
    d.reclen = L::get_i16(d.header + L::kHdrRecordLength);
    if (d.reclen <= 0) return kStoreHeaderDamaged;
    // Callers size their record buffers by golf.par: a header that says
    // otherwise would make every read and write overrun them.
    if (d.reclen != ds.record_length) return kStoreHeaderMismatch;
    d.slot_div.set(static_cast<std::uint32_t>(d.reclen));
    d.first_slot = L::first_slot(d.reclen);
    d.ext = L::get_i16(d.header + L::kHdrExtensionSize);
    d.active = L::get_i32(d.header + L::kHdrActive);
    d.first_deleted = L::get_i32(d.header + L::kHdrFirstDeleted);
    d.le = L::get_i32(d.header + L::kHdrLogicalEnd);
    d.pe = L::get_i32(d.header + L::kHdrPhysicalEnd);
    if (d.le < d.first_slot - 1 || (static_cast<std::int64_t>(d.le) + 1 - d.first_slot) % d.reclen != 0 ||
        d.pe < d.le || size < static_cast<std::int64_t>(d.pe) + 1)
        return kStoreHeaderDamaged;
    const std::int64_t slots = (static_cast<std::int64_t>(d.le) + 1 - d.first_slot) / d.reclen;
    if (d.active < 0 || d.active > slots) return kStoreHeaderDamaged;
    if (d.first_deleted != 0 && check_pos(d, d.first_deleted) != 0) return kStoreHeaderDamaged;
    if (L::get_i16(d.header + L::kHdrFileMode) != ds.file_mode) {
        L::put_i16(d.header + L::kHdrFileMode, static_cast<std::int16_t>(ds.file_mode));
        if (write_full(*g.io, d.handle, d.header, L::kHeaderSize, 0) != 0) return kStoreWriteFailed;
    }
    d.cache_slots = static_cast<std::int64_t>(kRecordCacheBytes / static_cast<std::size_t>(d.reclen));
    if (d.le >= d.first_slot) {
        d.map = static_cast<const std::uint8_t*>(g.io->map(d.handle, static_cast<std::size_t>(size)));
        if (d.map != nullptr) d.map_len = size;
    }
    d.scratch.assign(static_cast<std::size_t>(d.reclen), 0);
    d.old.assign(static_cast<std::size_t>(d.reclen), 0);
    d.image.assign(static_cast<std::size_t>(d.reclen), 0);
    d.journal_name = d.name + L::kJournalSuffix;
    g.by_file[d.number] = &d;

    for (const db::IndexFileSpec& xs : ds.index_files) {
        if (xs.indexes.empty()) return kStoreHeaderMismatch;
        for (const db::IndexSpec& s : xs.indexes)
            if (s.key_number < 0 || s.key_number >= kMaxNumbers) {
                *fil = s.key_number;
                return kStoreBadNumber;
            }
        if (int rc = open_index_file(d, xs, node_limit, fil)) return rc;
    }
    return 0;
}

// ---- reads -------------------------------------------------------------------

int deliver(Index& ix, const Cursor& c, void* buffer, int key) {
    DataFile& d = *ix.data;
    const std::int32_t pos = bt_pos(ix, c);
    const std::uint8_t* r;
    if (int rc = rec_get(d, pos, &r)) return fail(rc == kStoreNoCurrent || rc == kStoreBadPosition ? kStoreIndexDamaged : rc, key);
    std::memcpy(buffer, r, static_cast<std::size_t>(d.reclen));
    d.cur_pos = pos;
    d.cur_key = key;
    d.cur_deleted = false;
    d.last_buffer = buffer;
    d.hint_ix = &ix;
    d.hint = c;
    d.hint_gen = ix.file->generation;
    return ok();
}

// The entry after (or before) the current record of ix's data file in ix's
// order.
int step(Index& ix, bool forward, Cursor* out) {
    DataFile& d = *ix.data;
    if (d.cur_pos == 0) return kStoreNoCurrent;
    if (!d.cur_deleted && d.hint_ix == &ix && d.hint_gen == ix.file->generation && d.hint.leaf != 0 &&
        bt_pos(ix, d.hint) == d.cur_pos) {
        *out = d.hint;
        return forward ? bt_next(ix, out) : bt_prev(ix, out);
    }
    const std::uint8_t* r;
    if (d.cur_deleted) {
        r = d.image.data();
    } else if (int rc = rec_get(d, d.cur_pos, &r)) {
        return rc;
    }
    std::uint8_t key[kMaxKeyBytes];
    build_key(ix, r, d.cur_pos, key);
    if (forward) return bt_seek(ix, key, true, out);
    if (int rc = bt_seek(ix, key, false, out)) return rc;
    return out->leaf == 0 ? bt_last(ix, out) : bt_prev(ix, out);
}

// A search value in index order, padded as the search wants it: a
// duplicates key compares as if followed by the lowest or highest position.
void search_key(const Index& ix, const void* value, int length, bool highest, std::uint8_t* key) {
    std::memset(key, 0, static_cast<std::size_t>(ix.key_length));
    std::memcpy(key, value, static_cast<std::size_t>(length));
    if (ix.dup && highest) std::memset(key + ix.value_length, 0xFF, 4);
}

template <class F>
int guarded(F&& f, int fil) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return fail(kStoreNoMemory, fil);
    }
}

// Room in every index file for the inserts of one operation.
int reserve_nodes(DataFile& d, const bool* inserting) {
    for (IndexFile* f : d.index_files) {
        int nodes = 0;
        for (std::size_t k = 0; k < d.indexes.size(); ++k)
            if (inserting[k] && d.indexes[k]->file == f) nodes += d.indexes[k]->height + 1;
        if (nodes > 0)
            if (int rc = bt_reserve(*f, nodes)) return rc;
    }
    return 0;
}

int mark_all_changed(DataFile& d) {
    if (int rc = mark_changed(d)) return rc;
    for (IndexFile* f : d.index_files)
        if (int rc = mark_changed(*f)) return rc;
    return 0;
}

// Ends the index changes of an operation: emptied nodes freed (in the
// cache), and every dirty node of the store written back once they pass
// dirty_bytes_limit (the state flags stay 255 until the close).
int settle_indexes(DataFile& d) {
    for (IndexFile* f : d.index_files)
        if (int rc = bt_compact(*f)) return rc;
    std::size_t dirty = 0;
    for (const auto& f : g.index_files) dirty += f->dirty_nodes * static_cast<std::size_t>(f->node_size);
    if (dirty <= dirty_bytes_limit) return 0;
    for (auto& f : g.index_files)
        if (f->dirty_nodes > 0 || f->headers_dirty) {
            // The mark is on disk before any node it covers.
            if (f->flag_unsynced) {
                if (f->io->sync(f->handle) != 0) {
                    if (f->data != &d) f->data->damaged = true;
                    return kStoreWriteFailed;
                }
                f->flag_unsynced = false;
            }
            if (int rc = bt_write_back(*f)) {
                if (f->data != &d) f->data->damaged = true;
                return rc;
            }
        }
    return 0;
}

// Is there a unique index already holding this key for another record?
int unique_clash(Index& ix, const std::uint8_t* key, std::int32_t pos, bool* clash) {
    *clash = false;
    if (ix.dup) return 0;
    Cursor c;
    if (int rc = bt_seek(ix, key, false, &c)) return rc;
    if (c.leaf != 0 && same_key(ix, bt_key(ix, c), key) && bt_pos(ix, c) != pos) *clash = true;
    return 0;
}

// ---- the batch -------------------------------------------------------------------

// d takes part in the batch from its first change on: what it held before.
void batch_join(DataFile& d) {
    if (d.in_batch) return;
    d.in_batch = true;
    std::memcpy(d.batch_header, d.header, L::kHeaderSize);
    d.b_active = d.active;
    d.b_first_deleted = d.first_deleted;
    d.b_le = d.le;
    d.b_cur_pos = d.cur_pos;
    d.b_cur_key = d.cur_key;
    d.b_cur_deleted = d.cur_deleted;
    d.b_last_buffer = d.last_buffer;
    if (d.cur_deleted) d.b_image = d.image;
    g.batch_files.push_back(&d);
}

// The changed byte ranges of a slot against its bytes before: runs of
// changed bytes, with gaps of fewer than 8 unchanged bytes taken along.
template <class Emit>
void diff_ranges(const std::uint8_t* was, const std::uint8_t* now, int n, Emit&& emit) {
    int i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            std::uint64_t x, y;
            std::memcpy(&x, was + i, 8);
            std::memcpy(&y, now + i, 8);
            if (x != y) break;
            i += 8;
        }
        while (i < n && was[i] == now[i]) ++i;
        if (i >= n) break;
        int end = i + 1;
        for (int j = i + 1; j < n && j - end < 8; ++j)
            if (was[j] != now[j]) end = j + 1;
        emit(i, end - i);
        i = end;
    }
}

// Touched::at of a slot whose bytes before the batch are those of the map.
constexpr std::size_t kInMap = ~std::size_t{0};
// Touched::at of a slot whose bytes before the batch are those of the cache
// but for the ranges its one write changed, whose old bytes are kept in
// range_old. Until that write is noted (r_n is kRangesUnknown) the cache
// holds the slot as it was.
constexpr std::size_t kInCache = ~std::size_t{0} - 1;

// The place of whole before-image number at in the before blocks.
std::uint8_t* image_at(const DataFile& d, std::size_t at) {
    return d.before[at / d.before_per_block].get() + (at % d.before_per_block) * static_cast<std::size_t>(d.reclen);
}

// A touched slot's bytes before the batch (kept whole or in the map).
const std::uint8_t* before_image(const DataFile& d, const DataFile::Touched& t) {
    if (t.at == kInMap) return d.map + t.pos;
    return image_at(d, t.at);
}

// Puts the old bytes of a kInCache slot's changed ranges back into p, which
// holds the slot's bytes after its one write.
void put_back_ranges(const DataFile& d, const DataFile::Touched& t, std::uint8_t* p) {
    if (t.r_n == DataFile::kRangesUnknown) return;
    std::size_t o = t.o_at;
    for (std::uint32_t k = 0; k < t.r_n; ++k) {
        const std::uint32_t r = d.ranges[t.r_at + k];
        const std::size_t at = r >> 16, len = r & 0xFFFFu;
        std::memcpy(p + at, d.range_old.data() + o, len);
        o += len;
    }
}

// The slot's whole image kept in the before blocks; returns its number.
std::size_t keep_image(DataFile& d, const std::uint8_t* bytes) {
    const auto rl = static_cast<std::size_t>(d.reclen);
    if (d.before_per_block == 0) d.before_per_block = std::max<std::size_t>(1, (std::size_t{1} << 20) / rl);
    const std::size_t b = d.before_count / d.before_per_block;
    if (b >= d.before.size()) d.before.emplace_back(new std::uint8_t[d.before_per_block * rl]);
    std::memcpy(image_at(d, d.before_count), bytes, rl);
    return d.before_count++;
}

bool is_touched(DataFile& d, std::int32_t pos) {
    const auto s = static_cast<std::size_t>(slot_number(d, pos));
    return s < d.touch_epoch.size() && d.touch_epoch[s] == d.epoch;
}

// The slot at pos, to be changed by the batch: its bytes before the batch
// are kept at its first change. The slot's cache place comes back in *out.
// *first is the slot's place in d.touched when this is the batch's first
// change to it (so the caller must note the ranges it changes), else npos.
int touch_slot(DataFile& d, std::int32_t pos, bool fresh, std::uint8_t** out, std::size_t* first) {
    *first = std::string::npos;
    if (int rc = slot_for_change(d, pos, fresh, out)) return rc;
    batch_join(d);
    const auto s = static_cast<std::size_t>(slot_number(d, pos));
    if (is_touched(d, pos)) {
        // A second change: the commit compares the slot with its image,
        // kept whole from now on.
        DataFile::Touched& t = d.touched[d.touch_at[s]];
        if (!t.fresh && t.at == kInCache) {
            const std::size_t at = keep_image(d, *out);
            put_back_ranges(d, t, image_at(d, at));
            t.at = at;
        }
        t.r_n = DataFile::kRangesUnknown;
        return 0;
    }
    // A slot the data file holds as it was before the batch (no committed
    // change waiting for the checkpoint) keeps its before-image in the map.
    // Any other keeps, of its first write, only the bytes that write
    // changes (note_ranges): a score save changes a few bytes of each
    // record, and a copy of every record would fill memory to no use.
    const bool in_map = static_cast<std::int64_t>(pos) + d.reclen <= d.map_len &&
                        (s >= d.pending_mark.size() || d.pending_mark[s] == 0);
    DataFile::Touched t{pos, fresh, in_map ? kInMap : kInCache};
    if (s >= d.touch_epoch.size()) {
        d.touch_epoch.resize(std::max(s + 1, d.touch_epoch.size() * 2), 0);
        d.touch_at.resize(d.touch_epoch.size(), 0);
    }
    d.touch_epoch[s] = d.epoch;
    d.touch_at[s] = static_cast<std::uint32_t>(d.touched.size());
    *first = d.touched.size();
    d.touched.push_back(t);
    return 0;
}

// Notes the ranges in which the slot's first write of the batch changes it
// (was: the slot's bytes, now: what the write puts there), while both are
// at hand: the commit then journals them without comparing the slot with
// its before-image again, and a slot whose image was not kept keeps their
// old bytes.
void note_ranges(DataFile& d, std::size_t first, const std::uint8_t* was, const std::uint8_t* now) {
    if (first == std::string::npos) return;
    DataFile::Touched& t = d.touched[first];
    const bool keep_old = !t.fresh && t.at == kInCache;
    t.r_at = static_cast<std::uint32_t>(d.ranges.size());
    t.o_at = static_cast<std::uint32_t>(d.range_old.size());
    diff_ranges(was, now, d.reclen, [&](int at, int len) {
        d.ranges.push_back(static_cast<std::uint32_t>(at) << 16 | static_cast<std::uint32_t>(len));
        if (keep_old) d.range_old.insert(d.range_old.end(), was + at, was + at + len);
    });
    t.r_n = static_cast<std::uint32_t>(d.ranges.size()) - t.r_at;
}

int ix_change(Index& ix, const std::uint8_t* key, std::int32_t pos, bool insert) {
    if (int rc = insert ? bt_insert(ix, key, pos) : bt_delete(ix, key, pos)) return rc;
    g.steps.push_back({&ix, pos, insert, {}});
    std::memcpy(g.steps.back().key, key, static_cast<std::size_t>(ix.key_length));
    return 0;
}

void batch_forget() {
    for (DataFile* d : g.batch_files) {
        d->in_batch = false;
        d->direct_lo = d->direct_hi = -1;
        d->stream_stopped = false;
        d->touched.clear();
        d->ranges.clear();
        d->range_old.clear();
        d->before_count = 0;
        if (++d->epoch == 0) {
            std::fill(d->touch_epoch.begin(), d->touch_epoch.end(), 0);
            d->epoch = 1;
        }
    }
    g.batch_files.clear();
    g.steps.clear();
}

int undo_direct(DataFile& d, std::int64_t lo);

// Puts back everything the batch changed in memory (nothing of it reached
// the data files). The index entries are put back by the inverse inserts
// and deletes, newest first. The physical end stays: the file is as long.
// Non-zero when an index could not be put back; the files are then marked
// for rebuild.
int batch_undo(bool keep_current) {
    int rc = 0;
    for (std::size_t i = g.steps.size(); i-- > 0 && rc == 0;) {
        const Store::Step& st = g.steps[i];
        if (st.inserted) {
            rc = bt_delete(*st.ix, st.key, st.pos);
        } else {
            rc = bt_reserve(*st.ix->file, st.ix->height + 1);
            if (rc == 0) rc = bt_insert(*st.ix, st.key, st.pos);
        }
    }
    for (DataFile* d : g.batch_files) {
        // Records written past the end before a commit that then failed.
        if (d->direct_lo >= 0 && undo_direct(*d, d->direct_lo) != 0 && rc == 0) rc = kStoreWriteFailed;
        for (IndexFile* f : d->index_files)
            if (rc == 0) rc = bt_compact(*f);
        for (const DataFile::Touched& t : d->touched) {
            if (t.fresh) continue;
            std::uint8_t* p;
            bool valid;
            p = cache_slot(*d, slot_number(*d, t.pos), &valid);
            if (t.at == kInCache)
                put_back_ranges(*d, t, p);
            else
                std::memcpy(p, before_image(*d, t), static_cast<std::size_t>(d->reclen));
            cache_mark(*d, slot_number(*d, t.pos));
        }
        if (d->grow_from >= 0) {
            // The growth was never written.
            d->pe = static_cast<std::int32_t>(d->grow_from - 1);
            d->grow_from = -1;
        }
        std::memcpy(d->header, d->batch_header, L::kHeaderSize);
        L::put_i32(d->header + L::kHdrPhysicalEnd, d->pe);
        d->active = d->b_active;
        d->first_deleted = d->b_first_deleted;
        d->le = d->b_le;
        if (keep_current) {
            d->cur_pos = d->b_cur_pos;
            d->cur_key = d->b_cur_key;
            d->cur_deleted = d->b_cur_deleted;
            d->last_buffer = d->b_last_buffer;
            if (d->cur_deleted) d->image = d->b_image;
        } else {
            d->cur_pos = 0;
            d->cur_deleted = false;
        }
        d->hint_ix = nullptr;
        if (rc != 0) d->damaged = true;
    }
    batch_forget();
    return rc;
}

// Is t one of the slots write_direct wrote into the data file?
bool in_direct(const DataFile& d, const DataFile::Touched& t) {
    return t.fresh && t.pos >= d.direct_lo && t.pos < d.direct_hi;
}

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

std::uint32_t next_random() {
    // splitmix64
    std::uint64_t z = (g.seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>(z ^ (z >> 31));
}

// Writes d's entry (with the journal header when the journal starts again).
int entry_write(DataFile& d, std::uint32_t parts, std::uint64_t batch) {
    const std::size_t hs = L::kRedoHeaderSize, eh = L::kRedoEntryHeaderSize;
    if (d.journal < 0) {
        const bool existed = d.io->exists(d.journal_name.c_str());
        d.journal = d.io->open(d.journal_name.c_str(), true, true);
        if (d.journal < 0) return kStoreWriteFailed;
        d.journal_created = !existed;
        d.jfresh = true;
    }
    if (d.jfresh) {
        d.jsalt = next_random();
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
    d.jfresh = false;
    d.jend = at + static_cast<std::int64_t>(n);
    d.jseq += 1;
    d.junsynced = true;
    g.journal_bytes += static_cast<std::int64_t>(n);
    return 0;
}

// Every committed change so far durable: the journals and state flags not
// yet synced are synced.
int sync_all() {
    for (auto& d : g.datas) {
        if (d->damaged) continue;
        if (d->flag_unsynced) {
            if (d->io->sync(d->handle) != 0) return kStoreWriteFailed;
            d->flag_unsynced = false;
        }
        for (IndexFile* f : d->index_files)
            if (f->flag_unsynced) {
                if (f->io->sync(f->handle) != 0) return kStoreWriteFailed;
                f->flag_unsynced = false;
            }
        if (d->junsynced) {
            if (d->io->sync(d->journal) != 0) return kStoreWriteFailed;
            d->junsynced = false;
        }
    }
    return 0;
}

void damage_all_changed() {
    for (auto& d : g.datas)
        if (d->changed) d->damaged = true;
}

// The data files take every committed change (see the top of the file).
int checkpoint() {
    if (int rc = sync_all()) return rc;
    for (auto& dp : g.datas) {
        DataFile& d = *dp;
        if (d.damaged || (d.pending.empty() && !d.header_pending)) continue;
        std::sort(d.pending.begin(), d.pending.end());
        const auto rl = static_cast<std::size_t>(d.reclen);
        constexpr std::size_t kRun = std::size_t{1} << 20;
        for (std::size_t i = 0; i < d.pending.size();) {
            // A run of slots side by side, in one write.
            std::size_t j = i + 1;
            while (j < d.pending.size() && d.pending[j] == d.pending[j - 1] + d.reclen && (j - i) * rl < kRun) ++j;
            d.grow.resize((j - i) * rl);
            for (std::size_t k = i; k < j; ++k) {
                const std::uint8_t* r;
                if (int rc = rec_get(d, d.pending[k], &r)) return rc;
                std::memcpy(d.grow.data() + (k - i) * rl, r, rl);
            }
            if (int rc = write_full(*d.io, d.handle, d.grow.data(), d.grow.size(), d.pending[i])) return rc;
            i = j;
        }
        if (int rc = write_full(*d.io, d.handle, d.header, L::kHeaderSize, 0)) return rc;
        if (d.io->sync(d.handle) != 0) return kStoreWriteFailed;
        for (std::int32_t pos : d.pending) d.pending_mark[static_cast<std::size_t>(slot_number(d, pos))] = 0;
        d.pending.clear();
        d.header_pending = false;
    }
    for (auto& d : g.datas)
        if (d->journal >= 0) d->jfresh = true;
    g.journal_bytes = 0;
    return 0;
}

int grow_data(DataFile& d, std::int64_t from, std::int64_t pe);
int write_free_space(DataFile& d, std::int64_t from, std::int64_t pe);

// A durable batch that adds at least this many records past the end of a
// data file writes them into the file at its commit, synced before its
// journal entry, instead of into the journal (see write_direct).
constexpr std::int64_t kDirectSlots = 8;

// The records a durable batch added past the end of d (the slots from the
// logical end before the batch to the one now, all of them the batch's
// fresh slots) written straight into the data file, with the space the file
// grows by past them, and synced: the journal entry then leaves them out,
// and the checkpoint has nothing more to write for them. Written before the
// entry, so that a journal entry always finds its records on disk; a crash
// before the entry leaves them past the logical end, where the rebuild
// marks the slots free again. On failure the slots are given back as free
// space (and the growth cut off) as far as the writes allow.
int undo_direct(DataFile& d, std::int64_t lo);

// The map made again over the whole file, once records were written past
// its end: their bytes before later batches are then read from it too.
void remap(DataFile& d) {
    const std::int64_t size = d.io->size(d.handle);
    if (size <= d.map_len) return;
    const auto* m = static_cast<const std::uint8_t*>(d.io->map(d.handle, static_cast<std::size_t>(size)));
    if (m == nullptr) return;
    if (d.map != nullptr) d.io->unmap(d.map, static_cast<std::size_t>(d.map_len));
    d.map = m;
    d.map_len = size;
}

// The records from byte from up to to (whole slots, every one in the cache)
// written into the data file, in pieces of about 1 MiB.
int write_cached(DataFile& d, std::int64_t from, std::int64_t to) {
    const auto rl = static_cast<std::size_t>(d.reclen);
    const std::size_t per = std::max<std::size_t>(1, (std::size_t{1} << 20) / rl);
    for (std::int64_t at = from; at < to;) {
        const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(per), (to - at) / d.reclen);
        d.grow.resize(static_cast<std::size_t>(n) * rl);
        for (std::int64_t k = 0; k < n; ++k) {
            bool valid;
            const std::uint8_t* p = cache_slot(d, slot_number(d, static_cast<std::int32_t>(at + k * d.reclen)), &valid);
            std::memcpy(d.grow.data() + static_cast<std::size_t>(k) * rl, p, rl);
        }
        if (int rc = write_full(*d.io, d.handle, d.grow.data(), d.grow.size(), at)) return rc;
        at += n * d.reclen;
    }
    return 0;
}

// The slots from byte from up to to that the cache holds (a record changed
// again after it went ahead, or read back), written again in runs.
int write_cached_runs(DataFile& d, std::int64_t from, std::int64_t to) {
    const std::int64_t s_to = (to - d.first_slot) / d.reclen;
    std::int64_t run = -1; // first slot of the run being gathered
    for (std::int64_t s = (from - d.first_slot) / d.reclen; s <= s_to; ++s) {
        const auto c = static_cast<std::size_t>(s / kChunk);
        const bool held = s < s_to && c < d.valid.size() && d.chunks[c] && ((d.valid[c] >> (s % kChunk)) & 1u) != 0;
        if (held && run < 0) run = s;
        if (!held && run >= 0) {
            if (int rc = write_cached(d, d.first_slot + run * d.reclen, d.first_slot + s * d.reclen)) return rc;
            run = -1;
        }
    }
    return 0;
}

int write_direct(DataFile& d) {
    const std::int64_t lo = static_cast<std::int64_t>(d.b_le) + 1, hi = static_cast<std::int64_t>(d.le) + 1;
    if (d.flag_unsynced) {
        if (d.io->sync(d.handle) != 0) return kStoreWriteFailed;
        d.flag_unsynced = false;
    }
    // The records that went ahead are in the file already, but for those
    // the batch changed since.
    const std::int64_t ahead = d.direct_hi >= 0 ? d.direct_hi : lo;
    int rc = write_cached_runs(d, lo, ahead);
    if (rc == 0) rc = write_cached(d, ahead, hi);
    if (rc == 0 && d.grow_from >= 0 && std::max<std::int64_t>(d.grow_from, hi) <= d.pe)
        rc = write_free_space(d, std::max<std::int64_t>(d.grow_from, hi), d.pe);
    if (rc == 0 && d.io->sync(d.handle) != 0) rc = kStoreWriteFailed;
    if (rc != 0) {
        undo_direct(d, lo);
        return rc;
    }
    d.grow_from = -1;
    d.direct_lo = lo;
    d.direct_hi = hi;
    remap(d);
    return 0;
}

// The slots write_direct wrote from lo on, given back as free space: those
// inside the file before the batch written as such again, the growth cut
// off. Non-zero when that could not be done (the file then holds records
// past its logical end, which the rebuild frees).
int undo_direct(DataFile& d, std::int64_t lo) {
    const std::int64_t old_end = d.grow_from >= 0 ? d.grow_from : static_cast<std::int64_t>(d.pe) + 1;
    int rc = 0;
    if (lo < old_end) rc = write_free_space(d, lo, std::min<std::int64_t>(old_end, static_cast<std::int64_t>(d.le) + 1) - 1);
    if (d.grow_from >= 0 && d.io->truncate(d.handle, d.grow_from) != 0) rc = kStoreWriteFailed;
    d.direct_lo = d.direct_hi = -1;
    return rc;
}

// After a record was added past the end inside an explicit batch: once
// stream_bytes_limit of the batch's added records wait in the cache, those
// of its whole chunks go to the data file, and the chunks' memory goes back
// (a read or a later change of them fetches them from the file again). They
// lie past the logical end the file's header gives until the commit, which
// writes what the batch added since and syncs it all before its journal
// entry (write_direct); a rollback gives the slots back (undo_direct); after
// a crash the rebuild finds them past the logical end. The state flag is on
// the disk before the first of them, so that the rebuild sees the file. A
// failed write leaves the records in the cache for the commit to write.
void stream_added(DataFile& d) {
    if (!g.batch_open || d.stream_stopped || d.damaged) return;
    const std::int64_t lo = static_cast<std::int64_t>(d.b_le) + 1;
    const std::int64_t from = d.direct_hi >= 0 ? d.direct_hi : lo;
    const std::int64_t end = static_cast<std::int64_t>(d.le) + 1;
    if (end - from < static_cast<std::int64_t>(stream_bytes_limit)) return;
    const std::int64_t s_to = (end - d.first_slot) / d.reclen / kChunk * kChunk;
    const std::int64_t to = d.first_slot + s_to * d.reclen;
    if (to <= from) return;
    auto stop = [&] {
        d.stream_stopped = true;
        d.direct_lo = lo; // the rollback gives back whatever reached the file
        if (d.direct_hi < 0) d.direct_hi = lo;
    };
    if (d.flag_unsynced) {
        if (d.io->sync(d.handle) != 0) return stop();
        d.flag_unsynced = false;
    }
    if (write_cached(d, from, to) != 0) return stop();
    d.direct_lo = lo;
    d.direct_hi = to;
    // The chunks wholly among the records just written.
    const std::int64_t s_from = (from - d.first_slot) / d.reclen;
    for (std::int64_t c = (s_from + kChunk - 1) / kChunk; c < s_to / kChunk; ++c) {
        d.chunks[static_cast<std::size_t>(c)].reset();
        d.valid[static_cast<std::size_t>(c)] = 0;
    }
}

// Commits the batch: an entry in the journal of every data file it changed.
// A failed write puts the batch back (nothing of it will be played back).
int batch_commit(bool durable) {
    for (DataFile* d : g.batch_files) {
        if (d->damaged) continue;
        // A batch whose records went ahead writes the rest of them the same
        // way, synced, even when its commit needs no sync: the journal entry
        // leaves them all out.
        if (d->direct_lo >= 0 ||
            (durable && (static_cast<std::int64_t>(d->le) - d->b_le) / d->reclen >= kDirectSlots)) {
            if (int rc = write_direct(*d)) {
                const int fil = d->number;
                if (batch_undo(!g.batch_open) != 0) return fail(kStoreNeedsRebuild, fil);
                return fail(rc, fil);
            }
        }
        if (d->grow_from >= 0) {
            if (int rc = grow_data(*d, d->grow_from, d->pe)) {
                const int fil = d->number;
                if (batch_undo(!g.batch_open) != 0) return fail(kStoreNeedsRebuild, fil);
                return fail(rc, fil);
            }
            d->grow_from = -1;
        }
    }
    static thread_local std::vector<DataFile*> parts;
    parts.clear();
    for (DataFile* d : g.batch_files)
        if (!d->damaged && entry_build(*d) > 0) parts.push_back(d);
    // A batch plays back only when every part of it is found, and a
    // journal's entries play back in order up to the first one missing. So
    // the entries of earlier batches in journals this batch writes nothing
    // to go to the disk first: else a power cut could keep this batch and
    // lose an earlier one whose parts lay elsewhere.
    for (auto& dp : g.datas) {
        DataFile& o = *dp;
        if (o.damaged || !o.junsynced || std::find(parts.begin(), parts.end(), &o) != parts.end()) continue;
        if (o.io->sync(o.journal) != 0) {
            const int fil = o.number;
            if (batch_undo(!g.batch_open) != 0) return fail(kStoreNeedsRebuild, fil);
            return fail(kStoreWriteFailed, fil);
        }
        o.junsynced = false;
    }
    const std::uint64_t batch = ++g.batch_number;
    const auto n = static_cast<std::uint32_t>(parts.size());
    struct Saved {
        bool fresh;
        std::int64_t end;
        std::uint32_t seq;
    };
    static thread_local std::vector<Saved> saved;
    saved.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        DataFile& d = *parts[i];
        saved.push_back({d.jfresh, d.jend, d.jseq});
        // The parts need no order among them: the rebuild plays a batch
        // back only when it finds every part.
        const int rc = entry_write(d, n, batch);
        if (rc != 0) {
            // Parts already written stay behind in their journals, but
            // without the last one they are never played back; the next
            // entries of those journals are written over them.
            for (std::size_t k = 0; k <= i; ++k) {
                parts[k]->jfresh = saved[k].fresh;
                parts[k]->jend = saved[k].end;
                parts[k]->jseq = saved[k].seq;
            }
            const int fil = d.number;
            if (batch_undo(!g.batch_open) != 0) return fail(kStoreNeedsRebuild, fil);
            return fail(rc, fil);
        }
    }
    for (DataFile* d : g.batch_files) {
        for (const DataFile::Touched& t : d->touched) {
            if (in_direct(*d, t)) continue;
            const auto sl = static_cast<std::size_t>(slot_number(*d, t.pos));
            if (sl >= d->pending_mark.size()) d->pending_mark.resize(std::max(sl + 1, d->pending_mark.size() * 2), 0);
            if (d->pending_mark[sl] == 0) {
                d->pending_mark[sl] = 1;
                d->pending.push_back(t.pos);
            }
        }
        if (std::memcmp(d->header, d->batch_header, L::kHeaderSize) != 0) d->header_pending = true;
    }
    batch_forget();
    int rc = 0;
    if (durable) rc = sync_all();
    if (rc == 0 && g.journal_bytes > kCheckpointBytes) rc = checkpoint();
    if (rc != 0) {
        damage_all_changed();
        return fail(rc, parts.empty() ? 0 : parts.back()->number);
    }
    return 0;
}

// Writes the space from `from` to the physical end pe: zeros with 0xFF at
// each slot start. The state flag goes to the disk first, so a file found
// longer than its header says is one the rebuild will see. A failed write
// gives back what it added.
int write_free_space(DataFile& d, std::int64_t from, std::int64_t pe);

int grow_data(DataFile& d, std::int64_t from, std::int64_t pe) {
    if (d.flag_unsynced) {
        if (d.io->sync(d.handle) != 0) return kStoreWriteFailed;
        d.flag_unsynced = false;
    }
    if (int rc = write_free_space(d, from, pe)) {
        d.io->truncate(d.handle, from);
        return rc;
    }
    return 0;
}

// Writes the bytes from `from` to pe as free space: zeros, with 0xFF at each
// slot start.
int write_free_space(DataFile& d, std::int64_t from, std::int64_t pe) {
    // In pieces of about 1 MiB (whole slots) from one buffer, so that a
    // large batch's growth costs no buffer of its size.
    const std::int64_t first = d.first_slot + (std::max<std::int64_t>(from - d.first_slot, 0) + d.reclen - 1) / d.reclen * d.reclen;
    const std::int64_t piece = std::max<std::int64_t>(1, (std::int64_t{1} << 20) / d.reclen) * d.reclen;
    for (std::int64_t at = from; at <= pe;) {
        // Pieces after the first start at a slot start.
        const std::int64_t end = std::min<std::int64_t>(pe + 1, (at < first ? first : at) + piece);
        d.grow.assign(static_cast<std::size_t>(end - at), 0);
        for (std::int64_t q = at < first ? first : at; q < end; q += d.reclen)
            d.grow[static_cast<std::size_t>(q - at)] = L::kDeletedMark;
        if (int rc = write_full(*d.io, d.handle, d.grow.data(), d.grow.size(), at)) return rc;
        at = end;
    }
    return 0;
}

int add_record(DataFile& d, const std::uint8_t* rec) {
    const int fn = d.number;
    const std::size_t nk = d.indexes.size();
    if (nk > db::kMaxKeysPerFile) return fail(kStoreHeaderMismatch, fn);
    std::int32_t pos;
    std::int32_t next_head = 0;
    const bool reuse = d.first_deleted != 0;
    if (reuse) {
        pos = d.first_deleted;
        const std::uint8_t* old;
        if (int rc = rec_get(d, pos, &old)) return fail(rc == kStoreNoCurrent || rc == kStoreBadPosition ? kStoreBadDeletedChain : rc, fn);
        if (old[0] != L::kDeletedMark) return fail(kStoreBadDeletedChain, fn);
        next_head = L::get_i32(old + 1);
        if (next_head != 0 && (next_head == pos || check_pos(d, next_head) != 0)) return fail(kStoreBadDeletedChain, fn);
    } else {
        if (static_cast<std::int64_t>(d.le) + d.reclen > 0x7FFFFFFFLL) return fail(kStoreWriteFailed, fn);
        pos = d.le + 1;
    }
    std::uint8_t keys[db::kMaxKeysPerFile][kMaxKeyBytes];
    bool inserting[db::kMaxKeysPerFile];
    for (std::size_t k = 0; k < nk; ++k) {
        Index& ix = *d.indexes[k];
        inserting[k] = !build_key(ix, rec, pos, keys[k]);
        bool clash;
        if (inserting[k]) {
            if (int rc = unique_clash(ix, keys[k], pos, &clash)) return fail(rc, ix.key_number);
            if (clash) return fail(kStoreDuplicateKey, ix.key_number);
        }
    }
    if (int rc = mark_all_changed(d)) return fail(rc, fn);
    if (int rc = reserve_nodes(d, inserting)) return fail(rc, fn);

    batch_join(d);
    const std::int32_t new_le = reuse ? d.le : pos + d.reclen - 1;
    if (!reuse && new_le > d.pe) {
        std::int64_t pe = std::max<std::int64_t>(static_cast<std::int64_t>(d.pe) + std::max(d.ext, 0), new_le);
        if (pe > 0x7FFFFFFFLL) pe = new_le;
        // The space the file grows by, with 0xFF at each slot start; the
        // record itself reaches it at the checkpoint. Inside a batch it is
        // written once at the commit (grow_data).
        const std::int64_t from = static_cast<std::int64_t>(d.pe) + 1;
        if (g.batch_open) {
            if (d.grow_from < 0) d.grow_from = from;
        } else if (int rc = grow_data(d, from, pe)) {
            return fail(rc, fn);
        }
        // The file is this long now, whatever becomes of the record.
        d.pe = static_cast<std::int32_t>(pe);
        L::put_i32(d.header + L::kHdrPhysicalEnd, d.pe);
    }
    std::uint8_t* slot;
    std::size_t first;
    if (int rc = touch_slot(d, pos, !reuse, &slot, &first)) return fail(rc, fn);
    for (std::size_t k = 0; k < nk; ++k)
        if (inserting[k])
            if (int rc = ix_change(*d.indexes[k], keys[k], pos, true))
                return damage(d, rc, d.indexes[k]->key_number);
    if (int rc = settle_indexes(d)) return damage(d, rc, fn);
    if (reuse) note_ranges(d, first, slot, rec);
    std::memcpy(slot, rec, static_cast<std::size_t>(d.reclen));
    d.active += 1;
    if (reuse) d.first_deleted = next_head;
    d.le = new_le;
    put_data_header(d, d.header, d.active, d.first_deleted, d.le, d.pe);
    d.cur_pos = pos;
    d.cur_key = -1;
    d.cur_deleted = false;
    d.hint_ix = nullptr;
    if (!reuse) stream_added(d);
    return ok();
}

int rewrite_record(DataFile& d, const std::uint8_t* rec) {
    const int fn = d.number;
    if (d.cur_pos == 0) return fail(kStoreNoCurrent, fn);
    if (d.cur_deleted) return fail(kStoreCurrentDeleted, fn);
    const std::int32_t pos = d.cur_pos;
    const std::size_t nk = d.indexes.size();
    if (nk > db::kMaxKeysPerFile) return fail(kStoreHeaderMismatch, fn);
    const std::uint8_t* cur;
    if (int rc = rec_get(d, pos, &cur)) return fail(rc, fn);
    std::uint8_t old_keys[db::kMaxKeysPerFile][kMaxKeyBytes];
    std::uint8_t new_keys[db::kMaxKeysPerFile][kMaxKeyBytes];
    bool had[db::kMaxKeysPerFile], has[db::kMaxKeysPerFile], moved[db::kMaxKeysPerFile], inserting[db::kMaxKeysPerFile];
    bool any_moved = false;
    for (std::size_t k = 0; k < nk; ++k) {
        Index& ix = *d.indexes[k];
        if (same_segments(ix, cur, rec)) {
            moved[k] = inserting[k] = false;
            continue;
        }
        had[k] = !build_key(ix, cur, pos, old_keys[k]);
        has[k] = !build_key(ix, rec, pos, new_keys[k]);
        moved[k] = had[k] != has[k] || (has[k] && !same_key(ix, old_keys[k], new_keys[k]));
        inserting[k] = moved[k] && has[k];
        any_moved = any_moved || moved[k];
        if (inserting[k]) {
            bool clash;
            if (int rc = unique_clash(ix, new_keys[k], pos, &clash)) return fail(rc, ix.key_number);
            if (clash) return fail(kStoreDuplicateKey, ix.key_number);
        }
    }
    if (int rc = mark_changed(d)) return fail(rc, fn);
    if (any_moved) {
        if (int rc = mark_all_changed(d)) return fail(rc, fn);
        if (int rc = reserve_nodes(d, inserting)) return fail(rc, fn);
    }
    std::uint8_t* slot;
    std::size_t first;
    if (int rc = touch_slot(d, pos, false, &slot, &first)) return fail(rc, fn);
    for (std::size_t k = 0; k < nk; ++k) {
        if (!moved[k]) continue;
        Index& ix = *d.indexes[k];
        if (had[k] && has[k]) {
            bool done;
            if (int rc = bt_replace(ix, old_keys[k], new_keys[k], pos, &done)) return damage(d, rc, ix.key_number);
            if (done) {
                // Put back, should the batch be, as a delete and an insert.
                g.steps.push_back({&ix, pos, false, {}});
                std::memcpy(g.steps.back().key, old_keys[k], static_cast<std::size_t>(ix.key_length));
                g.steps.push_back({&ix, pos, true, {}});
                std::memcpy(g.steps.back().key, new_keys[k], static_cast<std::size_t>(ix.key_length));
                continue;
            }
        }
        if (had[k])
            if (int rc = ix_change(ix, old_keys[k], pos, false)) return damage(d, rc, ix.key_number);
        if (has[k])
            if (int rc = ix_change(ix, new_keys[k], pos, true)) return damage(d, rc, ix.key_number);
    }
    if (any_moved)
        if (int rc = settle_indexes(d)) return damage(d, rc, fn);
    note_ranges(d, first, slot, rec);
    std::memcpy(slot, rec, static_cast<std::size_t>(d.reclen));
    return ok();
}

int delete_record(DataFile& d) {
    const int fn = d.number;
    if (d.cur_pos == 0) return fail(kStoreNoCurrent, fn);
    const std::int32_t pos = d.cur_pos;
    if (d.cur_deleted || pos == d.first_deleted) return fail(kStoreDeletedTwice, fn);
    const std::size_t nk = d.indexes.size();
    if (nk > db::kMaxKeysPerFile) return fail(kStoreHeaderMismatch, fn);
    std::uint8_t* slot;
    std::size_t first;
    if (int rc = mark_all_changed(d)) return fail(rc, fn);
    if (int rc = touch_slot(d, pos, false, &slot, &first)) return fail(rc, fn);
    std::uint8_t keys[db::kMaxKeysPerFile][kMaxKeyBytes];
    bool had[db::kMaxKeysPerFile];
    for (std::size_t k = 0; k < nk; ++k) had[k] = !build_key(*d.indexes[k], slot, pos, keys[k]);
    for (std::size_t k = 0; k < nk; ++k)
        if (had[k])
            if (int rc = ix_change(*d.indexes[k], keys[k], pos, false)) return damage(d, rc, d.indexes[k]->key_number);
    if (int rc = settle_indexes(d)) return damage(d, rc, fn);
    std::memcpy(d.image.data(), slot, static_cast<std::size_t>(d.reclen));
    slot[0] = L::kDeletedMark;
    L::put_i32(slot + 1, d.first_deleted);
    note_ranges(d, first, d.image.data(), slot);
    d.active -= 1;
    d.first_deleted = pos;
    put_data_header(d, d.header, d.active, d.first_deleted, d.le, d.pe);
    d.cur_deleted = true;
    d.hint_ix = nullptr;
    return ok();
}

// Is the record at pos live (not in the deleted chain)?
int is_live(DataFile& d, std::int32_t pos, bool* live) {
    const std::uint8_t* r;
    if (int rc = rec_get(d, pos, &r)) return rc;
    std::memcpy(d.old.data(), r, static_cast<std::size_t>(d.reclen));
    for (Index* ix : d.indexes) {
        std::uint8_t key[kMaxKeyBytes];
        if (build_key(*ix, d.old.data(), pos, key)) continue;
        Cursor c;
        if (int rc = bt_seek(*ix, key, false, &c)) return rc;
        *live = c.leaf != 0 && same_key(*ix, bt_key(*ix, c), key) && bt_pos(*ix, c) == pos;
        return 0;
    }
    std::int64_t guard = (static_cast<std::int64_t>(d.le) + 1 - d.first_slot) / d.reclen + 1;
    *live = true;
    for (std::int32_t at = d.first_deleted; at != 0 && guard-- > 0;) {
        if (at == pos) {
            *live = false;
            return 0;
        }
        if (check_pos(d, at) != 0) return kStoreBadDeletedChain;
        const std::uint8_t* link;
        if (int rc = rec_get(d, at, &link)) return rc;
        if (link[0] != L::kDeletedMark) return kStoreBadDeletedChain;
        at = L::get_i32(link + 1);
    }
    return 0;
}

} // namespace

int store_open(const char* par_file) {
    if (g.open) return fail(kStoreNotOpen, 0);
    g = Store{};
    g.io = &db::store_io();
    db::ParamSpec spec;
    int fil = 0;
    if (int rc = db::read_params(par_file, &spec, &fil)) {
        g = Store{};
        return fail(rc, fil);
    }
    const long long limit = static_cast<long long>(spec.node_sectors) * 128;
    const int node_limit = static_cast<int>(std::clamp<long long>(limit, 0, 0x7FFF));
    try {
        for (const db::DataFileSpec& ds : spec.data_files) {
            if (int rc = open_data_file(ds, node_limit, &fil)) {
                close_handles(false);
                return fail(rc, fil);
            }
        }
    } catch (const std::bad_alloc&) {
        close_handles(false);
        return fail(kStoreNoMemory, fil);
    }
    g.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             (static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) << 17) ^
             reinterpret_cast<std::uintptr_t>(&spec);
    g.batch_number = static_cast<std::uint64_t>(next_random()) << 32;
    g.open = true;
    return ok();
}

// The index files of d written back at the close, and their state flags
// set to 0: the members' first, the host header's last (open checks the
// host first, so a file is refused until that last byte is written).
int close_index_files(DataFile& d, int* fil) {
    for (IndexFile* f : d.index_files) {
        if (!f->changed) continue;
        *fil = f->members[0]->key_number;
        if (int rc = bt_compact(*f)) return rc;
        if (int rc = bt_write_back(*f)) return rc;
        // The nodes are on disk before any flag says the file is whole.
        if (f->io->sync(f->handle) != 0) return kStoreWriteFailed;
    }
    for (IndexFile* f : d.index_files) {
        if (!f->changed) continue;
        *fil = f->members[0]->key_number;
        static constexpr std::uint8_t kClosed = L::kStateClosed;
        for (std::size_t m = f->members.size(); m-- > 0;) {
            const std::size_t at = L::kHdrStateFlag + L::kHeaderSize * m;
            if (int rc = write_full(*g.io, f->handle, &kClosed, 1, static_cast<std::int64_t>(at))) return rc;
            f->headers[at] = L::kStateClosed;
        }
    }
    return 0;
}

int store_close() {
    if (!g.open) return fail(kStoreNotOpen, 0);
    int rc = 0, fil = 0;
    // A batch left open is not committed.
    if (g.batch_open || !g.batch_files.empty()) {
        g.batch_open = false;
        if (batch_undo(false) != 0) {
            rc = kStoreNeedsRebuild;
            fil = 0;
        }
    }
    if (int e = checkpoint()) {
        damage_all_changed();
        rc = e;
    }
    for (auto& d : g.datas) {
        if (!d->changed || d->damaged) continue;
        int at = 0;
        if (int e = close_index_files(*d, &at)) {
            // The files stay marked (the index files' host flags were never
            // written back as 0), and the data file with them.
            d->damaged = true;
            rc = e;
            fil = at;
            continue;
        }
        d->header[L::kHdrStateFlag] = L::kStateClosed;
        bool synced = write_full(*g.io, d->handle, d->header, L::kHeaderSize, 0) == 0 && g.io->sync(d->handle) == 0;
        for (IndexFile* f : d->index_files)
            if (f->changed && g.io->sync(f->handle) != 0) synced = false;
        if (!synced) {
            rc = kStoreWriteFailed;
            fil = d->number;
        }
    }
    close_handles(true);
    return rc ? fail(rc, fil) : ok();
}

bool store_is_open() { return g.open; }

void store_abandon() {
    if (g.io != nullptr) close_handles(false);
    g = Store{};
}

namespace {

// One write operation: inside the open batch, or as a batch of its own
// committed at once (not synced).
template <class F>
int write_op(DataFile& d, int datfile, F&& f) {
    if (g.batch_open) {
        const int rc = guarded(f, datfile);
        if (rc == kStoreNoMemory && !g.steps.empty()) d.damaged = true;
        return rc;
    }
    const int rc = guarded(f, datfile);
    if (rc != 0) {
        const int fil = isam_fil;
        if (rc == kStoreNoMemory && !g.steps.empty()) d.damaged = true;
        if (d.damaged)
            batch_forget();
        else if (!g.batch_files.empty() && batch_undo(true) != 0)
            return fail(kStoreNeedsRebuild, datfile);
        return fail(rc, fil);
    }
    if (g.batch_files.empty()) return ok();
    if (int c = guarded([] { return batch_commit(false); }, datfile)) return c;
    return ok();
}

} // namespace

int ADDREC(int datfile, const void* record) {
    DataFile* d;
    if (int rc = data_of(datfile, &d)) return rc;
    if (record == nullptr) return fail(kStoreBadArgument, datfile);
    return write_op(*d, datfile, [&] { return add_record(*d, static_cast<const std::uint8_t*>(record)); });
}

int RWTREC(int datfile, const void* record) {
    DataFile* d;
    if (int rc = data_of(datfile, &d)) return rc;
    if (record == nullptr) return fail(kStoreBadArgument, datfile);
    return write_op(*d, datfile, [&] { return rewrite_record(*d, static_cast<const std::uint8_t*>(record)); });
}

int DELREC(int datfile) {
    DataFile* d;
    if (int rc = data_of(datfile, &d)) return rc;
    return write_op(*d, datfile, [&] { return delete_record(*d); });
}

// A batch one of whose data files failed part way cannot be committed or
// put back in memory: every file of it stays marked, and the rebuild
// leaves the whole batch out (nothing of it was written to a journal).
static int batch_damaged() {
    bool any = false;
    for (DataFile* d : g.batch_files) any = any || d->damaged;
    if (!any) return 0;
    const int fil = g.batch_files.front()->number;
    for (DataFile* d : g.batch_files) d->damaged = true;
    batch_forget();
    return fail(kStoreNeedsRebuild, fil);
}

int store_begin() {
    if (!g.open) return fail(kStoreNotOpen, 0);
    if (g.batch_open) return fail(kStoreBatchOpen, 0);
    g.batch_open = true;
    return ok();
}

int store_commit() {
    if (!g.open) return fail(kStoreNotOpen, 0);
    if (!g.batch_open) return fail(kStoreNoBatch, 0);
    g.batch_open = false;
    if (int rc = batch_damaged()) return rc;
    if (int rc = guarded([] { return batch_commit(true); }, 0)) return rc;
    if (int rc = sync_all()) {
        damage_all_changed();
        return fail(rc, 0);
    }
    return ok();
}

int store_commit_unsynced() {
    if (!g.open) return fail(kStoreNotOpen, 0);
    if (!g.batch_open) return fail(kStoreNoBatch, 0);
    g.batch_open = false;
    if (int rc = batch_damaged()) return rc;
    if (int rc = guarded([] { return batch_commit(false); }, 0)) return rc;
    return ok();
}

int store_rollback() {
    if (!g.open) return fail(kStoreNotOpen, 0);
    if (!g.batch_open) return fail(kStoreNoBatch, 0);
    g.batch_open = false;
    if (int rc = batch_damaged()) return rc;
    if (guarded([] { return batch_undo(false); }, 0) != 0) return fail(kStoreNeedsRebuild, 0);
    return ok();
}

bool store_in_batch() { return g.open && g.batch_open; }

int db::engine::store_checkpoint() {
    if (!g.open) return fail(kStoreNotOpen, 0);
    if (int rc = checkpoint()) {
        damage_all_changed();
        return fail(rc, 0);
    }
    return ok();
}

int store_sync() {
    if (!g.open) return fail(kStoreNotOpen, 0);
    if (int rc = sync_all()) {
        damage_all_changed();
        return fail(rc, 0);
    }
    return ok();
}

int RRDREC(int datfile, void* buffer) {
    DataFile* d;
    if (int rc = data_of(datfile, &d)) return rc;
    if (buffer == nullptr) return fail(kStoreBadArgument, datfile);
    if (d->cur_pos == 0) return fail(kStoreNoCurrent, datfile);
    if (d->cur_deleted) return fail(kStoreCurrentDeleted, datfile);
    return guarded(
        [&] {
            const std::uint8_t* r;
            if (int rc = rec_get(*d, d->cur_pos, &r)) return fail(rc, datfile);
            std::memcpy(buffer, r, static_cast<std::size_t>(d->reclen));
            return ok();
        },
        datfile);
}

int store_first(int key, void* buffer) {
    Index* ix;
    if (int rc = index_of(key, &ix)) return rc;
    if (buffer == nullptr) return fail(kStoreBadArgument, key);
    return guarded(
        [&] {
            Cursor c;
            if (int rc = bt_first(*ix, &c)) return fail(rc, key);
            if (c.leaf == 0) return fail(kStoreNoRecord, key);
            return deliver(*ix, c, buffer, key);
        },
        key);
}

int store_last(int key, void* buffer) {
    Index* ix;
    if (int rc = index_of(key, &ix)) return rc;
    if (buffer == nullptr) return fail(kStoreBadArgument, key);
    return guarded(
        [&] {
            Cursor c;
            if (int rc = bt_last(*ix, &c)) return fail(rc, key);
            if (c.leaf == 0) return fail(kStoreNoRecord, key);
            return deliver(*ix, c, buffer, key);
        },
        key);
}

static int step_read(int key, void* buffer, bool forward, bool in_set) {
    Index* ix;
    if (int rc = index_of(key, &ix)) return rc;
    if (buffer == nullptr) return fail(kStoreBadArgument, key);
    if (in_set && ix->set_length < 0) return fail(kStoreNoRecord, key);
    return guarded(
        [&] {
            Cursor c;
            if (int rc = step(*ix, forward, &c)) return fail(rc, key);
            if (c.leaf == 0) return fail(kStoreNoRecord, key);
            if (in_set && !equal_bytes(bt_key(*ix, c), ix->set_value, ix->set_length))
                return fail(kStoreNoRecord, key);
            return deliver(*ix, c, buffer, key);
        },
        key);
}

int store_next(int key, void* buffer) { return step_read(key, buffer, true, false); }
int store_previous(int key, void* buffer) { return step_read(key, buffer, false, false); }
int store_next_in_set(int key, void* buffer) { return step_read(key, buffer, true, true); }

namespace {

enum class Find { kEqual, kGe, kLe };

int find(int key, const void* value, void* buffer, Find how) {
    Index* ix;
    if (int rc = index_of(key, &ix)) return rc;
    if (buffer == nullptr || value == nullptr) return fail(kStoreBadArgument, key);
    return guarded(
        [&] {
            std::uint8_t k[kMaxKeyBytes];
            search_key(*ix, value, ix->value_length, how == Find::kLe, k);
            Cursor c;
            if (how == Find::kLe) {
                if (int rc = bt_seek(*ix, k, true, &c)) return fail(rc, key);
                const int rc = c.leaf == 0 ? bt_last(*ix, &c) : bt_prev(*ix, &c);
                if (rc) return fail(rc, key);
            } else if (int rc = bt_seek(*ix, k, false, &c)) {
                return fail(rc, key);
            }
            if (c.leaf == 0) return fail(kStoreNoRecord, key);
            if (how == Find::kEqual &&
                !equal_bytes(bt_key(*ix, c), static_cast<const std::uint8_t*>(value), ix->value_length))
                return fail(kStoreNoRecord, key);
            return deliver(*ix, c, buffer, key);
        },
        key);
}

} // namespace

int store_find_equal(int key, const void* key_value, void* buffer) {
    return find(key, key_value, buffer, Find::kEqual);
}
int store_find_ge(int key, const void* key_value, void* buffer) { return find(key, key_value, buffer, Find::kGe); }
int store_find_le(int key, const void* key_value, void* buffer) { return find(key, key_value, buffer, Find::kLe); }

int store_first_in_set(int key, const void* key_value, void* buffer, int length) {
    Index* ix;
    if (int rc = index_of(key, &ix)) return rc;
    if (buffer == nullptr || key_value == nullptr || length < 0) return fail(kStoreBadArgument, key);
    const int len = std::min(length, ix->value_length);
    return guarded(
        [&] {
            std::uint8_t k[kMaxKeyBytes];
            search_key(*ix, key_value, len, false, k);
            Cursor c;
            if (int rc = bt_seek(*ix, k, false, &c)) return fail(rc, key);
            if (c.leaf == 0 || !equal_bytes(bt_key(*ix, c), static_cast<const std::uint8_t*>(key_value), len))
                return fail(kStoreNoRecord, key);
            ix->set_length = len;
            std::memcpy(ix->set_value, key_value, static_cast<std::size_t>(len));
            return deliver(*ix, c, buffer, key);
        },
        key);
}

std::int32_t LSTKEY(int key, void* key_value) {
    Index* ix;
    if (index_of(key, &ix) != 0) return 0;
    if (key_value == nullptr) {
        fail(kStoreBadArgument, key);
        return 0;
    }
    std::int32_t pos = 0;
    guarded(
        [&] {
            Cursor c;
            if (int rc = bt_last(*ix, &c)) return fail(rc, key);
            if (c.leaf == 0) return fail(kStoreNoRecord, key);
            std::memcpy(key_value, bt_key(*ix, c), static_cast<std::size_t>(ix->value_length));
            pos = bt_pos(*ix, c);
            return ok();
        },
        key);
    return pos;
}

int store_key_value(int key, void* key_value) {
    Index* ix;
    if (!g.open) return fail(kStoreNotOpen, key);
    if (key < 0 || key >= kMaxNumbers || g.by_key[key] == nullptr) return fail(kStoreBadNumber, key);
    ix = g.by_key[key];
    if (key_value == nullptr) return fail(kStoreBadArgument, key);
    auto* v = static_cast<std::uint8_t*>(key_value);
    int at = 0;
    for (const db::Segment& s : ix->spec.segments) {
        if (s.mode & 1) std::reverse(v + at, v + at + s.length);
        if (s.mode >= 2)
            for (int k = 0; k < s.length; ++k)
                if (v[at + k] >= 'a' && v[at + k] <= 'z') v[at + k] = static_cast<std::uint8_t>(v[at + k] - 'a' + 'A');
        at += s.length;
    }
    return ok();
}

int store_save_current(int datfile, StoreSavedState* saved) {
    DataFile* d;
    if (int rc = data_of(datfile, &d)) return rc;
    if (saved == nullptr) return fail(kStoreBadArgument, datfile);
    saved->datfile = datfile;
    saved->position = d->cur_deleted ? 0 : d->cur_pos;
    saved->key = d->cur_key;
    saved->buffer = d->last_buffer;
    return ok();
}

int store_restore_current(int datfile, const StoreSavedState* saved) {
    DataFile* d;
    if (int rc = data_of(datfile, &d)) return rc;
    if (saved == nullptr || saved->datfile != datfile) return fail(kStoreBadArgument, datfile);
    if (saved->position == 0) {
        d->cur_pos = 0;
        d->cur_key = saved->key;
        d->cur_deleted = false;
        d->last_buffer = saved->buffer;
        d->hint_ix = nullptr;
        return ok();
    }
    return guarded(
        [&] {
            bool live = false;
            if (int rc = is_live(*d, saved->position, &live)) return fail(rc, datfile);
            if (!live) return fail(kStoreCurrentDeleted, datfile);
            d->cur_pos = saved->position;
            d->cur_key = saved->key;
            d->cur_deleted = false;
            d->last_buffer = saved->buffer;
            d->hint_ix = nullptr;
            return ok();
        },
        datfile);
}

int store_record_length(int datfile) {
    if (!g.open || datfile < 0 || datfile >= kMaxNumbers || g.by_file[datfile] == nullptr) return 0;
    return g.by_file[datfile]->reclen;
}

int store_key_length(int key) {
    if (!g.open || key < 0 || key >= kMaxNumbers || g.by_key[key] == nullptr) return 0;
    return g.by_key[key]->value_length;
}

int store_key_datfile(int key) {
    if (!g.open || key < 0 || key >= kMaxNumbers || g.by_key[key] == nullptr) return -1;
    return g.by_key[key]->data->number;
}

std::int32_t store_current_position(int datfile) {
    if (!g.open || datfile < 0 || datfile >= kMaxNumbers || g.by_file[datfile] == nullptr) return 0;
    const DataFile& d = *g.by_file[datfile];
    return d.cur_deleted ? 0 : d.cur_pos;
}
