// The writes of records: ADDREC, RWTREC and DELREC. Each checks all it can
// before it changes anything (the keys a unique index refuses, room in the
// index files), then changes the record cache, the indexes and the header
// in memory inside the open batch or, outside any, inside a batch of its
// own that is committed at once (db/store_batch.cpp).
#include "db/store.h"

#include <algorithm>
#include <cstring>

#include "db/store_internal.h"

namespace db::engine {

namespace L = db::layout;

namespace {

// Room in every index file for the inserts of one operation.
int reserve_nodes(DataFile& d, const bool* inserting) {
    // Inserting a key can split a node on each level of its tree and then need a new root, hence
    // height + 1 nodes for each index. Indexes that share a file are added up first: two of
    // heights 2 and 3 in one file reserve 3 + 4 = 7 nodes in a single call.
    for (IndexFile* f : d.index_files) {
        int nodes = 0;
        for (std::size_t k = 0; k < d.indexes.size(); ++k)
            if (inserting[k] && d.indexes[k]->file == f) nodes += d.indexes[k]->height + 1;
        if (nodes > 0)
            if (int rc = bt_reserve(*f, nodes)) return rc;
    }
    return 0;
}

// Is there a unique index already holding this key for another record?
int unique_clash(Index& ix, const std::uint8_t* key, std::int32_t pos, bool* clash) {
    *clash = false;
    // An index that allows duplicates can't clash, so it is never searched.
    if (ix.dup) return 0;
    Cursor c;
    if (int rc = bt_seek(ix, key, false, &c)) return rc;
    // An entry at the same position is the record's own and doesn't count, which lets a rewrite
    // pass the same test as an add.
    if (c.leaf != 0 && same_key(ix, bt_key(ix, c), key) && bt_pos(ix, c) != pos) *clash = true;
    return 0;
}

// Takes the slot at the head of the deleted chain if there is one, else the slot right after d.le.
// Up to batch_join a failure is returned as a plain refusal; once the first index has been
// changed, failures go through damage() instead, because the indexes may then disagree with each
// other.
int add_record(DataFile& d, const std::uint8_t* rec) {
    const int fn = d.number;
    const std::size_t nk = d.indexes.size();
    if (nk > kMaxKeysPerFile) return fail(kStoreHeaderMismatch, fn);
    std::int32_t pos;
    std::int32_t next_head = 0;
    const bool reuse = d.first_deleted != 0;
    if (reuse) {
        pos = d.first_deleted;
        const std::uint8_t* old;
        // A head that is no slot of the file is a damaged chain.
        if (int rc = rec_get(d, pos, &old))
            return fail(rc == kStoreNoCurrent || rc == kStoreBadPosition ? kStoreBadDeletedChain : rc, fn);
        if (old[0] != L::kDeletedMark) return fail(kStoreBadDeletedChain, fn);
        // A deleted slot holds the mark in byte 0 and the position of the next deleted slot in the
        // four bytes after it, with 0 ending the chain. The link is checked now because it becomes
        // the new head; a slot linked to itself would be handed out again while in use.
        next_head = L::get_i32(old + 1);
        if (next_head != 0 && (next_head == pos || check_pos(d, next_head) != 0))
            return fail(kStoreBadDeletedChain, fn);
    } else {
        // Positions count from 1 and must fit 32 bits, so the sum is made in 64. With d.le at 200
        // and records of 100 bytes, the new one starts at 201 and ends at 300.
        if (static_cast<std::int64_t>(d.le) + d.reclen > 0x7FFFFFFFLL) return fail(kStoreWriteFailed, fn);
        pos = d.le + 1;
    }
    std::uint8_t keys[kMaxKeysPerFile][kMaxKeyBytes];
    bool inserting[kMaxKeysPerFile];
    for (std::size_t k = 0; k < nk; ++k) {
        Index& ix = *d.indexes[k];
        // build_key returns true when the record gets no entry in this index, so such a key is
        // neither tested for a clash nor inserted.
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
        // Grows by the extent, but at least to the end of the new record: from pe 1000 with new_le
        // 1100, an ext of 400 gives 1400 and an ext of 0 gives 1100. If the extent would pass the
        // 32-bit limit, only the record's own space is added, which was checked above.
        std::int64_t pe = std::max<std::int64_t>(static_cast<std::int64_t>(d.pe) + std::max(d.ext, 0), new_le);
        if (pe > 0x7FFFFFFFLL) pe = new_le;
        // The space the file grows by, with 0xFF at each slot start; the
        // record itself reaches it at the checkpoint. Inside a batch it is
        // written once at the commit (grow_data).
        const std::int64_t from = static_cast<std::int64_t>(d.pe) + 1;
        if (the_store.batch.open) {
            // Only the first growth of a batch sets the start; later ones extend the same range
            // through d.pe.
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
    // Must run before the copy, while the slot still holds the old bytes to compare with the new
    // ones.
    if (reuse) note_ranges(d, first, slot, rec);
    std::memcpy(slot, rec, static_cast<std::size_t>(d.reclen));
    d.active += 1;
    if (reuse) d.first_deleted = next_head;
    d.le = new_le;
    put_data_header(d, d.header, d.active, d.first_deleted, d.le, d.pe);
    // The added record becomes the current one, so RWTREC or DELREC can follow at once.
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
    if (nk > kMaxKeysPerFile) return fail(kStoreHeaderMismatch, fn);
    const std::uint8_t* cur;
    if (int rc = rec_get(d, pos, &cur)) return fail(rc, fn);
    std::uint8_t old_keys[kMaxKeysPerFile][kMaxKeyBytes];
    std::uint8_t new_keys[kMaxKeysPerFile][kMaxKeyBytes];
    bool had[kMaxKeysPerFile], has[kMaxKeysPerFile], moved[kMaxKeysPerFile], inserting[kMaxKeysPerFile];
    bool any_moved = false;
    for (std::size_t k = 0; k < nk; ++k) {
        Index& ix = *d.indexes[k];
        // had and has stay unset for an index skipped here; the later loop reads them only where
        // moved is true.
        if (same_segments(ix, cur, rec)) {
            moved[k] = inserting[k] = false;
            continue;
        }
        had[k] = !build_key(ix, cur, pos, old_keys[k]);
        has[k] = !build_key(ix, rec, pos, new_keys[k]);
        // An entry moves when the key appears, disappears or changes its value. Only the first and
        // last of these insert, so only they need the clash test and room in the index file.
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
            // Tries to exchange the two keys in one step; when done comes back false, the delete
            // and insert below do the work.
            if (int rc = bt_replace(ix, old_keys[k], new_keys[k], pos, &done)) return damage(d, rc, ix.key_number);
            if (done) {
                // Put back, should the batch be, as a delete and an insert.
                the_store.batch.steps.push_back({&ix, pos, false, {}});
                std::memcpy(the_store.batch.steps.back().key, old_keys[k],
                            static_cast<std::size_t>(ix.key_length));
                the_store.batch.steps.push_back({&ix, pos, true, {}});
                std::memcpy(the_store.batch.steps.back().key, new_keys[k],
                            static_cast<std::size_t>(ix.key_length));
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
    // The second test catches a current position that is already the head of the chain although
    // cur_deleted isn't set.
    if (d.cur_deleted || pos == d.first_deleted) return fail(kStoreDeletedTwice, fn);
    const std::size_t nk = d.indexes.size();
    if (nk > kMaxKeysPerFile) return fail(kStoreHeaderMismatch, fn);
    std::uint8_t* slot;
    std::size_t first;
    if (int rc = mark_all_changed(d)) return fail(rc, fn);
    if (int rc = touch_slot(d, pos, false, &slot, &first)) return fail(rc, fn);
    std::uint8_t keys[kMaxKeysPerFile][kMaxKeyBytes];
    bool had[kMaxKeysPerFile];
    // All keys are built before any index changes, while the slot still holds the full record.
    for (std::size_t k = 0; k < nk; ++k) had[k] = !build_key(*d.indexes[k], slot, pos, keys[k]);
    for (std::size_t k = 0; k < nk; ++k)
        if (had[k])
            if (int rc = ix_change(*d.indexes[k], keys[k], pos, false)) return damage(d, rc, d.indexes[k]->key_number);
    if (int rc = settle_indexes(d)) return damage(d, rc, fn);
    // Keeps the old bytes, since the mark and link are written straight into the slot before
    // note_ranges compares the two.
    std::memcpy(d.image.data(), slot, static_cast<std::size_t>(d.reclen));
    slot[0] = L::kDeletedMark;
    L::put_i32(slot + 1, d.first_deleted);
    note_ranges(d, first, d.image.data(), slot);
    d.active -= 1;
    // The chain is last in, first out: with the head at 201, deleting 501 links 501 to 201, and
    // the next add reuses 501 and makes 201 the head again.
    d.first_deleted = pos;
    put_data_header(d, d.header, d.active, d.first_deleted, d.le, d.pe);
    d.cur_deleted = true;
    d.hint_ix = nullptr;
    return ok();
}

// One write operation: inside the open batch, or as a batch of its own
// committed at once (not synced).
template <class F>
int write_op(DataFile& d, int datfile, F&& f) {
    if (the_store.batch.open) {
        const int rc = guarded(f, datfile);
        // Steps already recorded mean the indexes may be half changed when memory runs out. The
        // error goes back to the caller with the batch still open.
        if (rc == kStoreNoMemory && !the_store.batch.steps.empty()) d.damaged = true;
        return rc;
    }
    const int rc = guarded(f, datfile);
    if (rc != 0) {
        // Saved first so that the undo can't replace the file or key number of the original error.
        const int fil = isam_fil;
        if (rc == kStoreNoMemory && !the_store.batch.steps.empty()) d.damaged = true;
        if (d.damaged)
            batch_forget();
        else if (!the_store.batch.files.empty() && batch_undo(true) != 0)
            return fail(kStoreNeedsRebuild, datfile);
        return fail(rc, fil);
    }
    // An operation that put no file in the batch has nothing to commit.
    if (the_store.batch.files.empty()) return ok();
    if (int c = guarded([] { return batch_commit(false); }, datfile)) return c;
    return ok();
}

} // namespace

} // namespace db::engine

using namespace db::engine;

int ADDREC(int datfile, const void* record) {
    DataFile* d;
    if (int rc = data_of(datfile, &d)) return rc;
    if (record == nullptr) return fail(kStoreBadArgument, datfile);
    // The record must supply d.reclen bytes, as that whole length is copied into the slot.
    return write_op(*d, datfile, [&] { return add_record(*d, static_cast<const std::uint8_t*>(record)); });
}

int RWTREC(int datfile, const void* record) {
    DataFile* d;
    if (int rc = data_of(datfile, &d)) return rc;
    if (record == nullptr) return fail(kStoreBadArgument, datfile);
    return write_op(*d, datfile, [&] { return rewrite_record(*d, static_cast<const std::uint8_t*>(record)); });
}

// Works on the current record and leaves it current but flagged, so a second DELREC or a RWTREC is
// refused until the position changes.
int DELREC(int datfile) {
    DataFile* d;
    if (int rc = data_of(datfile, &d)) return rc;
    return write_op(*d, datfile, [&] { return delete_record(*d); });
}
