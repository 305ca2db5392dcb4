// Opening the data set of golf.par: every data file and index file, each
// header checked against golf.par and the file layout (db/layout.h), in the
// order the store gives its codes; the close, which brings the files up to
// date and marks them closed; the lookup of a data file or key by number.
#include "db/store.h"

#include <algorithm>
#include <cerrno>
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

namespace db::engine {

namespace L = db::layout;

OpenStore the_store;

int data_of(int datfile, DataFile** out) {
    if (!the_store.open) return fail(kStoreNotOpen, datfile);
    if (datfile < 0 || datfile >= kMaxNumbers || the_store.by_file[datfile] == nullptr)
        return fail(kStoreBadNumber, datfile);
    *out = the_store.by_file[datfile];
    if ((*out)->damaged) return fail(kStoreNeedsRebuild, datfile);
    return 0;
}

int index_of(int key, Index** out) {
    if (!the_store.open) return fail(kStoreNotOpen, key);
    if (key < 0 || key >= kMaxNumbers || the_store.by_key[key] == nullptr) return fail(kStoreBadNumber, key);
    *out = the_store.by_key[key];
    if ((*out)->data->damaged) return fail(kStoreNeedsRebuild, key);
    return 0;
}

int damage(DataFile& d, int rc, int fil) {
    d.damaged = true;
    d.hint_ix = nullptr;
    return fail(rc, fil);
}

namespace {

// The name of the file the last failed store_open could not use.
std::string failed_file;

// The journals stay beside their data files, spent (db/layout.h).
void close_handles() {
    for (auto& x : the_store.index_files)
        if (x->handle >= 0) the_store.io->close(x->handle);
    for (auto& d : the_store.data_files) {
        if (d->map != nullptr) the_store.io->unmap(d->map, static_cast<std::size_t>(d->map_len));
        if (d->handle >= 0) the_store.io->close(d->handle);
        if (d->journal >= 0) the_store.io->close(d->journal);
    }
    the_store = OpenStore{};
}

// The code of a file that cannot be opened: a link or a FIFO planted at its
// name is refused as such.
int open_refusal() { return errno == ELOOP || errno == EINVAL ? kStoreNotRegular : kStoreCannotOpen; }

// Does the journal open as h begin with a sound first entry of a salt other
// than spent (a committed batch that the data file may not hold)? Anything
// else (a spent or empty journal, a header or an entry that is torn) holds
// no change that could be played back.
bool first_entry_unspent(FileIO& io, int h, std::uint32_t spent) {
    const std::int64_t size = io.size(h);
    const std::int64_t hs = L::kRedoHeaderSize, eh = L::kRedoEntryHeaderSize, crc = L::kEntryCrcSize;
    std::uint8_t head[L::kRedoHeaderSize + L::kRedoEntryHeaderSize];
    if (size < hs + eh + crc || read_full(io, h, head, sizeof head, 0) != 0) return false;
    const std::uint32_t salt = L::get_u32(head + L::kRedoHdrSalt);
    const std::uint8_t* e = head + hs;
    if (std::memcmp(head + L::kRedoHdrMagic, L::kRedoMagic, L::kMagicSize) != 0 ||
        L::crc32c(head, L::kRedoHdrCrc) != L::get_u32(head + L::kRedoHdrCrc) || salt == spent ||
        std::memcmp(e + L::kEntryMagic, L::kRedoEntryMagic, L::kMagicSize) != 0 ||
        L::get_u32(e + L::kEntrySalt) != salt || L::get_u32(e + L::kEntrySequence) != 1)
        return false;
    const std::uint32_t payload = L::get_u32(e + L::kEntryPayloadLength);
    if (payload > size - hs - eh - crc) return false;
    std::vector<std::uint8_t> entry(static_cast<std::size_t>(eh + payload + crc));
    if (read_full(io, h, entry.data(), entry.size(), hs) != 0) return false;
    return L::crc32c(entry.data(), static_cast<std::size_t>(eh + payload)) ==
           L::get_u32(entry.data() + eh + payload);
}

// The journal beside d, when there is one, must be spent: one whose salt
// is not the data file's holds committed changes the file never took (the
// program stopped before its close, and the state flag 255 it wrote had not
// reached the disk), and the file is refused as not closed until qvlmend
// has played them back. A journal of nothing but a header (or less) holds
// no change.
int check_journal(DataFile& d) {
    FileIO& io = *the_store.io;
    if (!io.exists(d.journal_name.c_str())) return 0;
    const int h = io.open(d.journal_name.c_str(), false, false);
    if (h < 0) {
        failed_file = d.journal_name;
        return open_refusal();
    }
    const bool unspent = first_entry_unspent(io, h, d.spent_salt);
    io.close(h);
    if (!unspent) return 0;
    failed_file = d.name;
    return kStoreFileMarked;
}

// Reserved header bytes are never trusted and are written back as zero. A
// data file's journal salt (bytes 36-39) is kept: every header the store
// writes names the journal that the file holds as spent, so that a spent
// journal found beside it is never played back, however much of it a later
// session wrote over before the machine stopped.
void zero_reserved(std::uint8_t* h, bool data) {
    std::memset(h + 12, 0, 4);
    h[19] = 0;
    if (!data) std::memset(h + 36, 0, 4);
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

int check_segments(const IndexSpec& s, int reclen) {
    if (s.key_type != 0 && s.key_type != 1) return (s.key_type == 2 || s.key_type == 3) ? kStoreKeyType2Or3 : kStoreKeyTypeUnsupported;
    for (const Segment& seg : s.segments) {
        if (seg.mode < 0 || seg.mode > 3) return kStoreSegmentModeUnsupported;
        if (seg.offset < 0 || seg.length <= 0 || static_cast<long long>(seg.offset) + seg.length > reclen)
            return kStoreHeaderMismatch;
    }
    return 0;
}

int open_index_file(DataFile& d, const IndexFileSpec& xs, int node_limit, int* fil) {
    const IndexSpec& hs = xs.indexes.at(0);
    *fil = hs.key_number;
    auto owned = std::make_unique<IndexFile>();
    IndexFile& f = *owned;
    f.name = xs.file_name;
    f.io = the_store.io;
    f.data = &d;
    f.handle = the_store.io->open(f.name.c_str(), true, false);
    if (f.handle < 0) {
        failed_file = f.name;
        return open_refusal();
    }
    the_store.index_files.push_back(std::move(owned));
    d.index_files.push_back(&f);

    const std::int64_t size = the_store.io->size(f.handle);
    std::uint8_t host[L::kHeaderSize];
    if (size < L::kHeaderSize || read_full(*the_store.io, f.handle, host, sizeof host, 0) != 0)
        return kStoreHeaderDamaged;
    if (int rc = check_common(host, node_limit, true)) return rc;
    if (L::get_i16(host + L::kHdrFileType) != L::kFileTypeIndex) return kStoreHeaderMismatch;
    const int members = L::get_i16(host + L::kHdrMembers);
    if (members != static_cast<int>(xs.indexes.size()) - 1) return kStoreMemberCount;
    f.node_size = L::get_i16(host + L::kHdrNodeSize);
    if (f.node_size <= L::kNodeHeaderSize) return kStoreHeaderDamaged;
    f.node_div.set(static_cast<std::uint32_t>(f.node_size));
    f.headers.assign(static_cast<std::size_t>(L::kHeaderSize) * (members + 1), 0);
    if (size < static_cast<std::int64_t>(f.headers.size()) ||
        read_full(*the_store.io, f.handle, f.headers.data(), f.headers.size(), 0) != 0)
        return kStoreHeaderDamaged;
    for (int m = 0; m <= members; ++m) zero_reserved(f.headers.data() + L::kHeaderSize * m, false);
    f.first_node = L::first_node(f.node_size, members);
    f.le = L::get_i32(host + L::kHdrLogicalEnd);
    f.pe = L::get_i32(host + L::kHdrPhysicalEnd);
    f.ext = L::get_i16(host + L::kHdrExtensionSize);
    if (f.le < f.first_node - 1 || (static_cast<std::int64_t>(f.le) + 1 - f.first_node) % f.node_size != 0 ||
        f.pe < f.le || size < static_cast<std::int64_t>(f.pe) + 1)
        return kStoreHeaderDamaged;

    for (int m = 0; m <= members; ++m) {
        const IndexSpec& s = xs.indexes[static_cast<std::size_t>(m)];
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
        const IndexHeaderLimits lim =
            index_header_limits(f.node_size, ix->key_length, ix->key_type, ix->dup);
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
        if (write_full(*the_store.io, f.handle, f.headers.data(), L::kHeaderSize, 0) != 0)
            return kStoreWriteFailed;
    }
    for (auto& ix : f.members) {
        the_store.by_key[ix->key_number] = ix.get();
        d.indexes.push_back(ix.get());
    }
    return 0;
}

int open_data_file(const DataFileSpec& ds, int node_limit, int* fil) {
    *fil = ds.file_number;
    if (ds.file_number < 0 || ds.file_number >= kMaxNumbers) return kStoreBadNumber;
    auto owned = std::make_unique<DataFile>();
    DataFile& d = *owned;
    d.number = ds.file_number;
    d.name = ds.file_name;
    d.io = the_store.io;
    d.handle = the_store.io->open(d.name.c_str(), true, false);
    if (d.handle < 0) {
        failed_file = d.name;
        return open_refusal();
    }
    the_store.data_files.push_back(std::move(owned));

    const std::int64_t size = the_store.io->size(d.handle);
    if (size < L::kHeaderSize || read_full(*the_store.io, d.handle, d.header, L::kHeaderSize, 0) != 0)
        return kStoreHeaderDamaged;
    if (int rc = check_common(d.header, node_limit, true)) return rc;
    if (L::get_i16(d.header + L::kHdrFileType) != L::kFileTypeData) return kStoreHeaderMismatch;
    // A checkpoint mark left set: the file may hold torn records.
    if (d.header[L::kHdrCheckpoint] != L::kCheckpointNone) return kStoreFileMarked;
    d.spent_salt = L::get_u32(d.header + L::kHdrJournalSalt);
    d.jdisk_salt = d.spent_salt;
    zero_reserved(d.header, true);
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
        if (write_full(*the_store.io, d.handle, d.header, L::kHeaderSize, 0) != 0) return kStoreWriteFailed;
    }
    d.cache_slots = static_cast<std::int64_t>(kRecordCacheBytes / static_cast<std::size_t>(d.reclen));
    if (d.le >= d.first_slot) {
        d.map = static_cast<const std::uint8_t*>(the_store.io->map(d.handle, static_cast<std::size_t>(size)));
        if (d.map != nullptr) d.map_len = size;
    }
    d.scratch.assign(static_cast<std::size_t>(d.reclen), 0);
    d.old.assign(static_cast<std::size_t>(d.reclen), 0);
    d.image.assign(static_cast<std::size_t>(d.reclen), 0);
    d.journal_name = d.name + L::kJournalSuffix;
    if (int rc = check_journal(d)) return rc;
    the_store.by_file[d.number] = &d;

    for (const IndexFileSpec& xs : ds.index_files) {
        if (xs.indexes.empty()) return kStoreHeaderMismatch;
        for (const IndexSpec& s : xs.indexes)
            if (s.key_number < 0 || s.key_number >= kMaxNumbers) {
                *fil = s.key_number;
                return kStoreBadNumber;
            }
        if (int rc = open_index_file(d, xs, node_limit, fil)) return rc;
    }
    return 0;
}

// The index files of d written back at the close, not yet synced.
int write_index_files(DataFile& d, int* fil) {
    for (IndexFile* f : d.index_files) {
        if (!f->changed) continue;
        *fil = f->members[0]->key_number;
        if (int rc = bt_compact(*f)) return rc;
        // The mark is on the disk before the nodes it covers, unless a
        // journal of this session marks the data set already.
        if (f->flag_unsynced && !journal_marks(d) && (f->dirty_nodes > 0 || f->headers_dirty)) {
            if (f->io->sync(f->handle) != 0) return kStoreWriteFailed;
            f->flag_unsynced = false;
        }
        if (int rc = bt_write_back(*f)) return rc;
    }
    return 0;
}

// The index files of d synced, once their nodes are written back.
int sync_index_files(DataFile& d, int* fil) {
    for (IndexFile* f : d.index_files) {
        if (!f->changed || !f->unsynced) continue;
        *fil = f->members[0]->key_number;
        if (f->io->sync(f->handle) != 0) return kStoreWriteFailed;
        f->unsynced = false;
        f->flag_unsynced = false;
    }
    return 0;
}

// The record and node caches freed and the data files' maps undone while
// the disk takes the close's writes: the close reads nothing more from
// them. (The memory stays with the allocator for the program's next use.)
void drop_caches() {
    for (auto& d : the_store.data_files) {
        std::vector<std::unique_ptr<std::uint8_t[]>>().swap(d->chunks);
        std::vector<std::uint32_t>().swap(d->valid);
        std::vector<std::unique_ptr<std::uint8_t[]>>().swap(d->before);
        if (d->map != nullptr) the_store.io->unmap(d->map, static_cast<std::size_t>(d->map_len));
        d->map = nullptr;
        d->map_len = 0;
    }
    for (auto& f : the_store.index_files) {
        std::vector<std::unique_ptr<std::uint8_t[]>>().swap(f->chunks);
        std::vector<std::uint32_t>().swap(f->valid);
    }
}

// The state flags of d's index files set to 0 at the close, once their
// nodes are synced: the members' first, the host header's last (open
// checks the host first, so a file is refused until that last byte is
// written). The flags are not synced: one that does not reach the disk
// leaves the file refused until rebuilt.
int close_index_files(DataFile& d, int* fil) {
    for (IndexFile* f : d.index_files) {
        if (!f->changed) continue;
        *fil = f->members[0]->key_number;
        static constexpr std::uint8_t kClosed = L::kStateClosed;
        for (std::size_t m = f->members.size(); m-- > 0;) {
            const std::size_t at = L::kHdrStateFlag + L::kHeaderSize * m;
            if (int rc = write_full(*the_store.io, f->handle, &kClosed, 1, static_cast<std::int64_t>(at)))
                return rc;
            f->headers[at] = L::kStateClosed;
        }
    }
    return 0;
}

} // namespace

} // namespace db::engine

using namespace db::engine;

int store_open(const char* par_file) {
    if (the_store.open) return fail(kStoreNotOpen, 0);
    the_store = OpenStore{};
    the_store.io = &db::store_io();
    failed_file.clear();
    db::ParamSpec spec;
    int fil = 0;
    if (int rc = db::read_params(par_file, &spec, &fil)) {
        the_store = OpenStore{};
        return fail(rc, fil);
    }
    if (int rc = open_lock(par_file)) {
        failed_file = "golf.lck";
        return fail(rc, 0);
    }
    const long long limit = static_cast<long long>(spec.node_sectors) * 128;
    const int node_limit = static_cast<int>(std::clamp<long long>(limit, 0, 0x7FFF));
    try {
        for (const db::DataFileSpec& ds : spec.data_files) {
            if (int rc = open_data_file(ds, node_limit, &fil)) {
                close_handles();
                close_lock(false);
                return fail(rc, fil);
            }
        }
    } catch (const std::bad_alloc&) {
        close_handles();
        close_lock(false);
        return fail(kStoreNoMemory, fil);
    }
    the_store.open = true;
    return ok();
}

int store_close() {
    if (!the_store.open) return fail(kStoreNotOpen, 0);
    int rc = 0, fil = 0;
    // A batch left open is not committed.
    if (the_store.batch.open || !the_store.batch.files.empty()) {
        the_store.batch.open = false;
        if (batch_undo(false) != 0) {
            rc = kStoreNeedsRebuild;
            fil = 0;
        }
    }
    // The records the data files take, and the index files' nodes, written;
    // the disk set to take them while the caches are freed; then each file
    // synced before any flag or header says it is whole.
    if (int e = checkpoint(true)) {
        damage_all_changed();
        rc = e;
    }
    // The files of a data file that failed stay marked (the index files'
    // host flags are never written back as 0), and the data file with them.
    auto failed = [&](DataFile& d, int e, int at) {
        d.damaged = true;
        rc = e;
        fil = at;
    };
    for (auto& d : the_store.data_files) {
        if (!d->changed || d->damaged) continue;
        int at = 0;
        if (int e = write_index_files(*d, &at)) failed(*d, e, at);
    }
    for (auto& d : the_store.data_files)
        if (d->changed && !d->damaged)
            for (IndexFile* f : d->index_files)
                if (f->unsynced) f->io->start_writeback(f->handle, 0, 0);
    drop_caches();
    if (int e = sync_checkpoint()) {
        damage_all_changed();
        rc = e;
    }
    for (auto& d : the_store.data_files) {
        if (!d->changed || d->damaged) continue;
        int at = 0;
        if (int e = sync_index_files(*d, &at)) {
            failed(*d, e, at);
            continue;
        }
        if (int e = close_index_files(*d, &at)) {
            failed(*d, e, at);
            continue;
        }
        if (write_closed_header(*d) != 0) {
            rc = kStoreWriteFailed;
            fil = d->number;
        }
    }
    close_handles();
    close_lock(false);
    return rc ? fail(rc, fil) : ok();
}

bool store_is_open() { return the_store.open; }

const char* store_failed_file() { return failed_file.c_str(); }

void store_abandon() {
    if (the_store.io != nullptr) close_handles();
    the_store = OpenStore{};
    close_lock(true);
}
