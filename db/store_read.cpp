// Reads: a record found through an index (first, last, next, previous,
// equal, at least, at most, a set of equal leading bytes), read again
// (RRDREC), or its key's highest value (LSTKEY); the current record of a
// data file, saved and put back; and the facts of the open store.
#include "db/store.h"

#include <algorithm>
#include <cstring>

#include "db/store_internal.h"

namespace db::engine {

namespace L = db::layout;

namespace {

// Shared end of the indexed reads: end_read, step_read, find and store_first_in_set all finish
// here. The record is fetched before any field of d changes, so a failed fetch leaves the caller's
// buffer and the current record as they were.
int deliver(Index& ix, const Cursor& c, void* buffer, int key) {
    DataFile& d = *ix.data;
    const std::int32_t pos = bt_pos(ix, c);
    const std::uint8_t* r;
    // An entry whose position is no slot of the data file is a damaged index.
    if (int rc = rec_get(d, pos, &r))
        return fail(rc == kStoreNoCurrent || rc == kStoreBadPosition ? kStoreIndexDamaged : rc, key);
    std::memcpy(buffer, r, static_cast<std::size_t>(d.reclen));
    d.cur_pos = pos;
    d.cur_key = key;
    d.cur_deleted = false;
    d.last_buffer = buffer;
    // The cursor is kept so that step can move on from this entry without a search. The generation
    // stored with it lets step notice that the index file has changed since.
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
    // The kept cursor counts only if it belongs to this index, the index file's generation is
    // unchanged and it still points at the current record. Otherwise, as after a read through
    // another key, the place is found again from the record's own key.
    if (!d.cur_deleted && d.hint_ix == &ix && d.hint_gen == ix.file->generation && d.hint.leaf != 0 &&
        bt_pos(ix, d.hint) == d.cur_pos) {
        *out = d.hint;
        return forward ? bt_next(ix, out) : bt_prev(ix, out);
    }
    const std::uint8_t* r;
    // A deleted current record still marks a place in the order: its key is built from the bytes
    // kept in d.image, not from the slot.
    if (d.cur_deleted) {
        r = d.image.data();
    } else if (int rc = rec_get(d, d.cur_pos, &r)) {
        return rc;
    }
    std::uint8_t key[kMaxKeyBytes];
    // The null-key result is ignored on purpose of position: the key bytes are filled in either
    // way, and the step starts from where they would sort.
    build_key(ix, r, d.cur_pos, key);
    // With true, bt_seek finds the first entry above the key; with false, the first at or above
    // it.
    if (forward) return bt_seek(ix, key, true, out);
    if (int rc = bt_seek(ix, key, false, out)) return rc;
    // Leaf 0 means that no entry is at or above the key, so the last entry is the one before it.
    // With entries 10 and 30 and a deleted current 20, the seek lands on 30 and bt_prev gives 10;
    // with a deleted 40 the seek finds nothing and bt_last gives 30.
    return out->leaf == 0 ? bt_last(ix, out) : bt_prev(ix, out);
}

// A search value in index order, padded as the search wants it: a
// duplicates key compares as if followed by the lowest or highest position.
void search_key(const Index& ix, const void* value, int length, bool highest, std::uint8_t* key) {
    // Zero fill makes a value shorter than the key sort at or below every key that starts with its
    // bytes, which is what store_first_in_set relies on.
    std::memset(key, 0, static_cast<std::size_t>(ix.key_length));
    std::memcpy(key, value, static_cast<std::size_t>(length));
    // build_key appends the position big-endian, so four 0xFF bytes sort after the duplicates of
    // this value, and the zeros left otherwise sort before them.
    if (ix.dup && highest) std::memset(key + ix.value_length, 0xFF, 4);
}

// Is the record at pos live (not in the deleted chain)?
int is_live(DataFile& d, std::int32_t pos, bool* live) {
    const std::uint8_t* r;
    if (int rc = rec_get(d, pos, &r)) return rc;
    // This overwrites d.old, so a caller must not be keeping bytes there.
    std::memcpy(d.old.data(), r, static_cast<std::size_t>(d.reclen));
    for (Index* ix : d.indexes) {
        std::uint8_t key[kMaxKeyBytes];
        // A null key settles nothing here, so the next index is tried. The first index with a
        // non-null key decides, and the deleted chain is walked only when there is none.
        if (build_key(*ix, d.old.data(), pos, key)) continue;
        Cursor c;
        if (int rc = bt_seek(*ix, key, false, &c)) return rc;
        *live = c.leaf != 0 && same_key(*ix, bt_key(*ix, c), key) && bt_pos(*ix, c) == pos;
        return 0;
    }
    // One more than the number of slots, so the walk ends even if the links form a loop. With
    // first_slot 1000, le 1399 and reclen 100 there are 4 slots and the guard is 5.
    std::int64_t guard = (static_cast<std::int64_t>(d.le) + 1 - d.first_slot) / d.reclen + 1;
    *live = true;
    for (std::int32_t at = d.first_deleted; at != 0 && guard-- > 0;) {
        if (at == pos) {
            *live = false;
            return 0;
        }
        // Each link is checked before it is read, and the slot must carry the deleted mark before
        // the four bytes after it are taken as the next link.
        if (check_pos(d, at) != 0) return kStoreBadDeletedChain;
        const std::uint8_t* link;
        if (int rc = rec_get(d, at, &link)) return rc;
        if (link[0] != L::kDeletedMark) return kStoreBadDeletedChain;
        at = L::get_i32(link + 1);
    }
    return 0;
}

} // namespace

} // namespace db::engine

using namespace db::engine;

// Goes by the current position, not through an index, and leaves the current record, its key,
// last_buffer and the kept cursor unchanged.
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

// The first or the last record in the order of key.
static int end_read(int key, void* buffer, bool last) {
    Index* ix;
    if (int rc = index_of(key, &ix)) return rc;
    if (buffer == nullptr) return fail(kStoreBadArgument, key);
    return guarded(
        [&] {
            Cursor c;
            if (int rc = last ? bt_last(*ix, &c) : bt_first(*ix, &c)) return fail(rc, key);
            // A zero return with leaf 0 is how an index without entries shows itself.
            if (c.leaf == 0) return fail(kStoreNoRecord, key);
            return deliver(*ix, c, buffer, key);
        },
        key);
}

int store_first(int key, void* buffer) { return end_read(key, buffer, false); }
int store_last(int key, void* buffer) { return end_read(key, buffer, true); }

static int step_read(int key, void* buffer, bool forward, bool in_set) {
    Index* ix;
    if (int rc = index_of(key, &ix)) return rc;
    if (buffer == nullptr) return fail(kStoreBadArgument, key);
    // A negative set_length means that no set has been started on this key; store_first_in_set
    // stores a length of 0 or more.
    if (in_set && ix->set_length < 0) return fail(kStoreNoRecord, key);
    return guarded(
        [&] {
            Cursor c;
            if (int rc = step(*ix, forward, &c)) return fail(rc, key);
            if (c.leaf == 0) return fail(kStoreNoRecord, key);
            // Leaving the set is noticed before deliver, so the last member stays current and a
            // later store_previous steps back from it.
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

// The value must already be in index order, as store_key_value makes it, because it is compared
// with the index's bytes unchanged.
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
                // At most is found as the entry before the first one above the value. With 10, 20
                // and 30, a search for 25 lands on 30 and steps back to 20; for 35 nothing is
                // above, so the last entry, 30, is taken; for 5 there is nothing before 10 and the
                // result is no record.
                if (int rc = bt_seek(*ix, k, true, &c)) return fail(rc, key);
                const int rc = c.leaf == 0 ? bt_last(*ix, &c) : bt_prev(*ix, &c);
                if (rc) return fail(rc, key);
            } else if (int rc = bt_seek(*ix, k, false, &c)) {
                return fail(rc, key);
            }
            if (c.leaf == 0) return fail(kStoreNoRecord, key);
            // The seek stops at the first entry at or above the value, so equality needs its own
            // test. Only the value bytes are compared, not the position that follows them in a
            // duplicates key.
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
    // A length beyond the key's value is cut to it, which keeps the copies into k and set_value
    // within the key.
    const int len = std::min(length, ix->value_length);
    return guarded(
        [&] {
            std::uint8_t k[kMaxKeyBytes];
            search_key(*ix, key_value, len, false, k);
            Cursor c;
            if (int rc = bt_seek(*ix, k, false, &c)) return fail(rc, key);
            if (c.leaf == 0 || !equal_bytes(bt_key(*ix, c), static_cast<const std::uint8_t*>(key_value), len))
                return fail(kStoreNoRecord, key);
            // The set is replaced only once a member is found, so a failed search leaves the
            // earlier set in force for store_next_in_set.
            ix->set_length = len;
            std::memcpy(ix->set_value, key_value, static_cast<std::size_t>(len));
            return deliver(*ix, c, buffer, key);
        },
        key);
}

// Answers from the index alone: no data record is read and the current record does not move. The
// value comes back in index order, with reversed segments still reversed, and 0 means failure.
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

// Turns a value from record form into index order in place, by the same rules as build_key. Use it
// once per value: a second call would turn reversed segments back.
int store_key_value(int key, void* key_value) {
    Index* ix;
    if (!the_store.open) return fail(kStoreNotOpen, key);
    if (key < 0 || key >= kMaxNumbers || the_store.by_key[key] == nullptr) return fail(kStoreBadNumber, key);
    ix = the_store.by_key[key];
    if (key_value == nullptr) return fail(kStoreBadArgument, key);
    auto* v = static_cast<std::uint8_t*>(key_value);
    int at = 0;
    for (const db::Segment& s : ix->spec.segments) {
        // Bit 0 of mode reverses the segment and modes from 2 up fold a to z into capitals, so
        // mode 3 does both. A reversed four-byte segment 01 00 00 00 becomes 00 00 00 01.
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
    // A deleted current record is saved as position 0, so restoring it gives no current record.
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
            // The slot may have been deleted since the save, so it is checked before any field
            // changes; on failure the present current record stays.
            if (int rc = is_live(*d, saved->position, &live)) return fail(rc, datfile);
            if (!live) return fail(kStoreCurrentDeleted, datfile);
            d->cur_pos = saved->position;
            d->cur_key = saved->key;
            d->cur_deleted = false;
            d->last_buffer = saved->buffer;
            // The saved state holds no cursor, so the next step must search by the record's key.
            d->hint_ix = nullptr;
            return ok();
        },
        datfile);
}

int store_record_length(int datfile) {
    if (!the_store.open || datfile < 0 || datfile >= kMaxNumbers || the_store.by_file[datfile] == nullptr)
        return 0;
    return the_store.by_file[datfile]->reclen;
}

int store_key_length(int key) {
    if (!the_store.open || key < 0 || key >= kMaxNumbers || the_store.by_key[key] == nullptr) return 0;
    return the_store.by_key[key]->value_length;
}

int store_key_datfile(int key) {
    // Failure is -1 here because 0 passes the range checks as a data file number.
    if (!the_store.open || key < 0 || key >= kMaxNumbers || the_store.by_key[key] == nullptr) return -1;
    return the_store.by_key[key]->data->number;
}

std::int32_t store_current_position(int datfile) {
    if (!the_store.open || datfile < 0 || datfile >= kMaxNumbers || the_store.by_file[datfile] == nullptr)
        return 0;
    const DataFile& d = *the_store.by_file[datfile];
    // Gives 0 for a deleted current record as well as for none, matching what store_save_current
    // stores.
    return d.cur_deleted ? 0 : d.cur_pos;
}
