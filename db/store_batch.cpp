// The batch: each data file joins it at its first change, each slot it
// changes keeps its bytes before the batch (whole, in the map, or only the
// ranges its one write changed), each index change is noted; a rollback or
// a failed commit puts it all back in memory, and a commit writes one entry
// in the journal of every data file the batch changed (db/store_journal.cpp).
#include "db/store.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/store_internal.h"

namespace db::engine {

namespace L = db::layout;

namespace {

// The place of whole before-image number at in the before blocks.
std::uint8_t* image_at(const DataFile& d, std::size_t at) {
    return d.before[at / d.before_per_block].get() + (at % d.before_per_block) * static_cast<std::size_t>(d.reclen);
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

// A durable batch that adds at least this many records past the end of a
// data file writes them into the file at its commit, synced before its
// journal entry, instead of into the journal (see write_direct).
constexpr std::int64_t kDirectSlots = 8;

} // namespace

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
    the_store.batch.files.push_back(&d);
}

const std::uint8_t* before_image(const DataFile& d, const DataFile::Touched& t) {
    if (t.at == kInMap) return d.map + t.pos;
    return image_at(d, t.at);
}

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
    the_store.batch.steps.push_back({&ix, pos, insert, {}});
    std::memcpy(the_store.batch.steps.back().key, key, static_cast<std::size_t>(ix.key_length));
    return 0;
}

void batch_forget() {
    for (DataFile* d : the_store.batch.files) {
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
    the_store.batch.files.clear();
    the_store.batch.steps.clear();
}

// Puts back everything the batch changed in memory (nothing of it reached
// the data files). The index entries are put back by the inverse inserts
// and deletes, newest first. The physical end stays: the file is as long.
// Non-zero when an index could not be put back; the files are then marked
// for rebuild.
int batch_undo(bool keep_current) {
    int rc = 0;
    for (std::size_t i = the_store.batch.steps.size(); i-- > 0 && rc == 0;) {
        const BatchStep& st = the_store.batch.steps[i];
        if (st.inserted) {
            rc = bt_delete(*st.ix, st.key, st.pos);
        } else {
            rc = bt_reserve(*st.ix->file, st.ix->height + 1);
            if (rc == 0) rc = bt_insert(*st.ix, st.key, st.pos);
        }
    }
    for (DataFile* d : the_store.batch.files) {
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

// Commits the batch: an entry in the journal of every data file it changed.
// A failed write puts the batch back (nothing of it will be played back).
int batch_commit(bool durable) {
    for (DataFile* d : the_store.batch.files) {
        if (d->damaged) continue;
        // A batch whose records went ahead writes the rest of them the same
        // way, synced, even when its commit needs no sync: the journal entry
        // leaves them all out.
        if (d->direct_lo >= 0 ||
            (durable && (static_cast<std::int64_t>(d->le) - d->b_le) / d->reclen >= kDirectSlots)) {
            if (int rc = write_direct(*d)) {
                const int fil = d->number;
                if (batch_undo(!the_store.batch.open) != 0) return fail(kStoreNeedsRebuild, fil);
                return fail(rc, fil);
            }
        }
        if (d->grow_from >= 0) {
            if (int rc = grow_data(*d, d->grow_from, d->pe)) {
                const int fil = d->number;
                if (batch_undo(!the_store.batch.open) != 0) return fail(kStoreNeedsRebuild, fil);
                return fail(rc, fil);
            }
            d->grow_from = -1;
        }
    }
    static thread_local std::vector<DataFile*> parts;
    parts.clear();
    for (DataFile* d : the_store.batch.files)
        if (!d->damaged && entry_build(*d) > 0) parts.push_back(d);
    // A batch plays back only when every part of it is found, and a
    // journal's entries play back in order up to the first one missing. So
    // the entries of earlier batches in journals this batch writes nothing
    // to go to the disk first: else a power cut could keep this batch and
    // lose an earlier one whose parts lay elsewhere.
    for (auto& dp : the_store.data_files) {
        DataFile& o = *dp;
        if (o.damaged || !o.junsynced || std::find(parts.begin(), parts.end(), &o) != parts.end()) continue;
        if (o.io->sync(o.journal) != 0) {
            const int fil = o.number;
            if (batch_undo(!the_store.batch.open) != 0) return fail(kStoreNeedsRebuild, fil);
            return fail(kStoreWriteFailed, fil);
        }
        o.junsynced = false;
    }
    const std::uint64_t batch = batch_number(parts);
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
            if (batch_undo(!the_store.batch.open) != 0) return fail(kStoreNeedsRebuild, fil);
            return fail(rc, fil);
        }
    }
    for (DataFile* d : the_store.batch.files) {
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
    if (rc == 0 && the_store.journal_bytes > kCheckpointBytes) rc = checkpoint(false);
    if (rc != 0) {
        damage_all_changed();
        return fail(rc, parts.empty() ? 0 : parts.back()->number);
    }
    return 0;
}

} // namespace db::engine

using namespace db::engine;

// A batch one of whose data files failed part way cannot be committed or
// put back in memory: every file of it stays marked, and the rebuild
// leaves the whole batch out (nothing of it was written to a journal).
static int batch_damaged() {
    bool any = false;
    for (DataFile* d : the_store.batch.files) any = any || d->damaged;
    if (!any) return 0;
    const int fil = the_store.batch.files.front()->number;
    for (DataFile* d : the_store.batch.files) d->damaged = true;
    batch_forget();
    return fail(kStoreNeedsRebuild, fil);
}

// Ends the explicit batch for its commit or rollback: 0, or the code the
// operation gives (no store or no batch open, or a batch one of whose files
// failed part way).
static int end_batch() {
    if (!the_store.open) return fail(kStoreNotOpen, 0);
    if (!the_store.batch.open) return fail(kStoreNoBatch, 0);
    the_store.batch.open = false;
    return batch_damaged();
}

int store_begin() {
    if (!the_store.open) return fail(kStoreNotOpen, 0);
    if (the_store.batch.open) return fail(kStoreBatchOpen, 0);
    the_store.batch.open = true;
    return ok();
}

int store_commit() {
    if (int rc = end_batch()) return rc;
    if (int rc = guarded([] { return batch_commit(true); }, 0)) return rc;
    return settle_files(sync_all());
}

int store_commit_unsynced() {
    if (int rc = end_batch()) return rc;
    if (int rc = guarded([] { return batch_commit(false); }, 0)) return rc;
    return ok();
}

int store_rollback() {
    if (int rc = end_batch()) return rc;
    if (guarded([] { return batch_undo(false); }, 0) != 0) return fail(kStoreNeedsRebuild, 0);
    return ok();
}

bool store_in_batch() { return the_store.open && the_store.batch.open; }
