// The order of writes to the files (db/store_internal.h): the state flags
// set at the first change, the space a data file grows by, the records a
// batch writes straight into the data file, the index nodes written back,
// the syncs, and the checkpoint at which the data files take the committed
// changes from the record cache.
#include "db/store.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/store_internal.h"
#include "db/store_testing.h"

std::size_t db::store_testing::dirty_bytes_limit = db::store_testing::kDirtyBytesLimit;
std::size_t db::store_testing::stream_bytes_limit = db::store_testing::kStreamBytes;

namespace db::engine {

namespace L = db::layout;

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
    for (const auto& f : the_store.index_files)
        dirty += f->dirty_nodes * static_cast<std::size_t>(f->node_size);
    if (dirty <= store_testing::dirty_bytes_limit) return 0;
    for (auto& f : the_store.index_files)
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

// Every committed change so far durable: the journals not yet synced are
// synced. A journal of this session marks its data file as not closed by
// itself (db/layout.h), so the state flags 255 need no sync of their own
// here: each is synced before the first write that it must cover (records
// past the end, growth, index nodes).
int sync_all() {
    for (auto& d : the_store.data_files) {
        if (d->damaged || !d->junsynced) continue;
        if (d->io->sync(d->journal) != 0) return kStoreWriteFailed;
        d->junsynced = false;
    }
    return 0;
}

bool journal_marks(const DataFile& d) {
    return d.journal >= 0 && d.jdisk_salt != d.spent_salt && !d.junsynced;
}

void damage_all_changed() {
    for (auto& d : the_store.data_files)
        if (d->changed) d->damaged = true;
}

int settle_files(int rc) {
    if (rc != 0) {
        damage_all_changed();
        return fail(rc, 0);
    }
    return ok();
}

namespace {

// d's header as it is in memory, with the checkpoint mark (db/layout.h):
// running (naming the journal on disk and its entries) or not (naming that
// journal as the one whose entries the file holds).
void marked_header(const DataFile& d, bool running, std::uint8_t* h) {
    std::memcpy(h, d.header, L::kHeaderSize);
    h[L::kHdrCheckpoint] = running ? L::kCheckpointRunning : L::kCheckpointNone;
    L::put_u32(h + L::kHdrJournalSalt, d.jdisk_salt);
    L::put_u32(h + L::kHdrJournalEntries, running ? d.jseq : 0);
}

// The changed slots of d written into the data file in slot order, each
// run of adjacent ones in one write gathered straight from the record
// cache (no copy of the records), with ahead the disk set to take each
// write at once. The slots are put in order from their marks when most of
// the file changed, else sorted.
int write_pending(DataFile& d, bool ahead) {
    if (d.pending.size() * 8 >= d.pending_mark.size()) {
        d.pending.clear();
        for (std::size_t s = 0; s < d.pending_mark.size(); ++s)
            if (d.pending_mark[s] != 0)
                d.pending.push_back(d.first_slot + static_cast<std::int32_t>(s) * d.reclen);
    } else {
        std::sort(d.pending.begin(), d.pending.end());
    }
    GatherWrite out(*d.io, d.handle, ahead);
    for (const std::int32_t pos : d.pending) {
        const std::uint8_t* r;
        if (int rc = rec_get(d, pos, &r)) return rc;
        if (int rc = out.add(r, static_cast<std::size_t>(d.reclen), pos)) return rc;
        // A record read past the cache lies in the one scratch buffer.
        if (r == d.scratch.data())
            if (int rc = out.flush()) return rc;
    }
    return out.flush();
}

} // namespace

// The data files take every committed change (the order of writes in
// db/store_internal.h). Records rewritten in place may tear, so before the
// first of them the file is marked as in a checkpoint, and the mark is
// cleared after their sync: a file found marked with its journal gone can
// be told from a sound one. The mark is written ahead of the records and
// synced with them, not on its own:
//   - a kill (the program dies, the machine runs on) loses no write the
//     file took, and the file takes its writes in order: whenever a record
//     of the checkpoint is in it, so is the mark;
//   - a power cut may keep records and lose the mark, but the journal, its
//     entries synced before the first record is written and its name
//     synced into the folder when it was made, is whole: played back, it
//     mends every record torn, mark or not.
// Only a power cut that loses the mark and keeps a torn record, followed
// by the loss of the journal too, leaves a torn file that is not told.
// A change of the header alone is one write inside the first sector,
// which does not tear. At the close (closing), the header's last write is
// the close's own (state flag 0, the mark cleared), and the journal stays
// unspent until then; in mid session the journal starts again afterwards,
// so the header is synced first.
int checkpoint(bool closing) {
    if (int rc = sync_all()) return rc;
    for (auto& dp : the_store.data_files) {
        DataFile& d = *dp;
        if (d.damaged || (d.pending.empty() && !d.header_pending)) continue;
        std::uint8_t h[L::kHeaderSize];
        if (!d.pending.empty()) {
            // The mark goes with the header of the changes (the counts and
            // ends the records are written for), state flag 255, ahead of
            // the records and synced with them.
            marked_header(d, true, h);
            if (int rc = write_full(*d.io, d.handle, h, sizeof h, 0)) return rc;
            d.mark_on_disk = true;
            // At the close the disk takes them as they are written, and
            // while the index files are written; the sync waits for those
            // too (sync_checkpoint).
            if (int rc = write_pending(d, closing)) return rc;
            d.records_unsynced = true;
            if (!closing)
                if (int rc = sync_checkpoint()) return rc;
        } else if (!closing) {
            marked_header(d, false, h);
            if (int rc = write_full(*d.io, d.handle, h, sizeof h, 0)) return rc;
            if (d.io->sync(d.handle) != 0) return kStoreWriteFailed;
            d.flag_unsynced = false;
        }
        if (!closing && d.mark_on_disk) {
            // Cleared without a sync: a mark found with a journal of another
            // salt beside it is known to be stale.
            marked_header(d, false, h);
            if (int rc = write_full(*d.io, d.handle, h, sizeof h, 0)) return rc;
            d.mark_on_disk = false;
        }
        for (std::int32_t pos : d.pending) d.pending_mark[static_cast<std::size_t>(slot_number(d, pos))] = 0;
        d.pending.clear();
        d.header_pending = closing; // the close's header write carries it
    }
    if (!closing)
        for (auto& d : the_store.data_files)
            if (d->journal >= 0) d->jfresh = true;
    the_store.journal_bytes = 0;
    return 0;
}

int sync_checkpoint() {
    for (auto& d : the_store.data_files) {
        if (d->damaged || !d->records_unsynced) continue;
        if (d->io->sync(d->handle) != 0) return kStoreWriteFailed;
        d->records_unsynced = false;
        d->flag_unsynced = false;
    }
    return 0;
}

// The close's last write of a data file: its header as in memory, state
// flag 0, the checkpoint mark cleared, naming the journal on disk as spent.
// Not synced: until it is on the disk the journal beside the file is not
// spent, and the file is refused (or repaired) as not closed.
int write_closed_header(DataFile& d) {
    d.header[L::kHdrStateFlag] = L::kStateClosed;
    std::uint8_t h[L::kHeaderSize];
    marked_header(d, false, h);
    if (int rc = write_full(*d.io, d.handle, h, sizeof h, 0)) return rc;
    d.mark_on_disk = false;
    d.header_pending = false;
    return 0;
}

namespace {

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

} // namespace

// The records a durable batch added past the end of d (the slots from the
// logical end before the batch to the one now, all of them the batch's
// fresh slots) written straight into the data file, with the space the file
// grows by past them, and synced: the journal entry then leaves them out,
// and the checkpoint has nothing more to write for them. Written before the
// entry, so that a journal entry always finds its records on disk; a crash
// before the entry leaves them past the logical end, where the rebuild
// marks the slots free again. On failure the slots are given back as free
// space (and the growth cut off) as far as the writes allow.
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
    if (!the_store.batch.open || d.stream_stopped || d.damaged) return;
    const std::int64_t lo = static_cast<std::int64_t>(d.b_le) + 1;
    const std::int64_t from = d.direct_hi >= 0 ? d.direct_hi : lo;
    const std::int64_t end = static_cast<std::int64_t>(d.le) + 1;
    if (end - from < static_cast<std::int64_t>(store_testing::stream_bytes_limit)) return;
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

// Writes the space from `from` to the physical end pe: zeros with 0xFF at
// each slot start. The state flag goes to the disk first, so a file found
// longer than its header says is one the rebuild will see. A failed write
// gives back what it added.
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

} // namespace db::engine

using namespace db::engine;

int db::store_testing::store_checkpoint() {
    if (!the_store.open) return fail(kStoreNotOpen, 0);
    return settle_files(checkpoint(false));
}

int store_sync() {
    if (!the_store.open) return fail(kStoreNotOpen, 0);
    return settle_files(sync_all());
}
