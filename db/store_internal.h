// Inner state of the keyed-file store, shared by its files and no others:
//   db/store_open.cpp        opening golf.par's data set, the checks of its
//                            headers, the close; the lookup of files and keys
//   db/store_records.cpp     data records: their slots, the record cache, the
//                            keys a record makes
//   db/store_read.cpp        reads through the indexes, the current record
//   db/store_write.cpp       ADDREC, RWTREC and DELREC, each a batch of its own
//                            outside an explicit one
//   db/store_batch.cpp       the batch: what it changed, its undo, its commit
//   db/store_journal.cpp     the redo journal's entries (db/layout.h)
//   db/store_checkpoint.cpp  the order of writes to the files: state flags,
//                            growth, records written ahead, the checkpoint,
//                            the index write-back, the syncs
//   db/btree.cpp             the B+tree operations on the index nodes
//   db/io.cpp                whole reads and writes (read_full, write_full)
//   db/store_errors.cpp      the texts of the store's codes
// The store's state is one OpenStore (the_store), as the store's interface
// (db/store.h) works on one open data set at a time.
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
//     played back only when every part is found. store_commit and
//     store_sync then sync every journal with entries not yet synced: that
//     is the point where a save survives a power cut, and its only sync (a
//     journal made in the session has its folder synced too, once). A
//     journal with entries of another salt than the one its data file's
//     header names as spent marks the file as not closed by itself, so the
//     state flags 255 are synced only before the writes they must cover
//     (records past the end, growth, index nodes while no such journal
//     marks the set, the checkpoint). A single operation outside a batch is
//     not synced;
//   - the data files take the committed changes at a checkpoint (the close,
//     or when the journals pass kCheckpointBytes): journals synced; a data
//     file with records to rewrite in place is marked as in a checkpoint
//     (its header, naming the journal and its entries), its changed slots
//     written after the mark, adjacent ones in one write, and the file
//     synced once (the mark needs no sync of its own: see checkpoint);
//     a header change alone (one write in the first sector) waits for the
//     close's header. In mid session the mark is then cleared and the
//     journals start again (a new salt and sequence, written with their
//     next entry);
//   - the close writes its checkpoint's records and the index files'
//     nodes, sets the disk to take them (start_writeback) while the
//     caches are freed, syncs each file so written, then writes
//     the state flags 0 and each data file's header (the mark cleared, its
//     journal named spent) without a sync: until those reach the disk the
//     journal is not spent and the set is refused or repaired as not
//     closed. The journals stay beside the data files;
//   - space a data file grows by is written at once, before the change
//     that needs it (0xFF at each slot start), so that a full disk fails
//     the operation that needs the space with nothing changed;
//   - the index files are marked (255) at the first change like the data
//     file, and are otherwise written back: their changed nodes and headers
//     stay in the cache until store_close (or until the dirty nodes pass a
//     bound), which writes and syncs them and then sets their state flags
//     to 0, the data file's last (see the write order below). After a
//     crash they are rebuilt from the data file, so they carry no journal.
// A write that fails before a commit is written makes the batch (or the
// operation) fail with nothing changed. A failure that leaves memory and
// files apart (a failed write-back of index nodes, a failed checkpoint or
// sync) leaves the data file and its indexes marked (state flag 255 kept
// at close) and refused (kStoreNeedsRebuild) until qvlmend has repaired
// them from the data file and its journal.
//
// Index file body, as this store keeps it
// ---------------------------------------
// Nodes lie at multiples of the node size from the first node up to the
// logical end. The body is kept compact: every node between the first node
// and the logical end belongs to exactly one tree (the host's or a member's,
// named by byte 13 of the node) and holds at least one entry. There are no
// free nodes inside the logical end and no free list:
//   - a node that loses its last entry is taken out of its level's links and
//     out of its parent (a root that empties makes the index empty; a
//     non-leaf root left with one child is dropped and the child becomes the
//     root);
//   - the node at the end of the body (the last node before the logical end,
//     of whichever tree) is then moved into the freed place: its parent entry
//     (or the header's root), and the next/previous links of its neighbours,
//     are set to the new place, and the logical end goes down by one node;
//   - the vacated place past the logical end is written as 0xFF followed by
//     zeros, like space the file grew by;
//   - new nodes are always taken at logical end + 1.
// So the body never holds more nodes than the trees use, and a long run of
// adds and deletes cannot make an index file grow without bound (the
// physical end only grows when the trees need more nodes than ever before).
// Nodes are not merged when they run low; an entry's node is freed only
// when it empties.
//
// Tree rules kept at all times: entries in key order within a node and
// across the nodes of a level; every node of every level linked to its
// neighbours of the same level by next and previous (0 at the ends); all
// leaves at one depth; each non-leaf entry holds its child's position and
// the highest whole key of the child's subtree (in a duplicates index with
// the position suffix); the header's number of key values is the number of
// leaf entries; root 0 when the index is empty. Unused bytes of a node (past
// its entries) are zero.
//
// Caches. Every node read is kept in memory for as long as the store is
// open (an index file's cache is at most as large as the file); the first
// 64 MiB of each data file's records are kept likewise. A miss reads the
// whole chunk around it (kChunk nodes or records, up to the logical end) in
// one read, so that a walk or a screen that reads a file from a cold start
// pays one read per chunk rather than one per record.
//
// Write order. The data file's changes go to its redo journal, one entry
// per committed batch, and reach the data file only at a checkpoint, as
// above: the data file with its journal alone lets the rebuild recover every
// record. The index files are written back:
//   - at the first change after opening, the state flag 255 of every header
//     of the index file is written to the file at once (so a crash from
//     then on leaves the file marked, and the next open refuses it with
//     kStoreFileMarked until qvlmend has rebuilt it from the data file);
//   - from then on, changed nodes (those the trees changed, those that
//     compaction moved, and the vacated places past the logical end, which
//     hold 0xFF and zeros in the cache) are only marked dirty in the cache,
//     and the header block (counts, roots, logical and physical end) only
//     in memory;
//   - space the file grows by is still written at once (0xFF at each node
//     start), so that a full disk fails the operation that needs the space,
//     and the physical end written at the close is the file size - 1;
//   - at store_close, and whenever the dirty nodes of the open store pass
//     dirty_bytes_limit (db/store_testing.h), every dirty node and then the
//     header block (state flags still 255) are written (and at the close
//     synced); only at store_close, and only when all of these writes
//     succeeded, the members' state flags and last the host header's state
//     flag are written back as 0, and after those of all its index files the data
//     file's. A write that fails leaves the host flag at 255 (and the data
//     file's with it), so the set is refused until rebuilt, and store_close
//     returns kStoreWriteFailed.
// store_abandon drops the dirty nodes without writing them (a crash).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "db/io.h"
#include "db/layout.h"
#include "db/params.h"
#include "db/store.h"

namespace db::engine {

inline constexpr int kMaxNumbers = 64;        // file and key numbers are below 40
inline constexpr int kMaxHeight = 32;
inline constexpr int kChunk = 32;             // nodes or records per cache chunk
inline constexpr std::size_t kRecordCacheBytes = std::size_t{64} << 20;
// Committed bytes in the journals past which the data files take them.
inline constexpr std::int64_t kCheckpointBytes = std::int64_t{256} << 20;
inline constexpr int kMaxKeyBytes = layout::kMaxKeyLength + 8;

// Division by a node size or record length fixed at open, without a divide
// instruction: a shift for a power of two, else a multiply by a rounded-up
// reciprocal, exact for every dividend below 2^31.
struct Divider {
    std::uint64_t m = 1;
    int shift = 0;
    bool pow2 = true;
    void set(std::uint32_t d) {
        int l = 0;
        while ((std::uint64_t{1} << l) < d) ++l;
        pow2 = (std::uint64_t{1} << l) == d;
        if (pow2) {
            shift = l;
        } else {
            shift = 31 + l;
            m = ((std::uint64_t{1} << shift) + d - 1) / d;
        }
    }
    std::uint32_t div(std::uint32_t x) const {
        return pow2 ? x >> shift : static_cast<std::uint32_t>((static_cast<std::uint64_t>(x) * m) >> shift);
    }
};

// Pieces of memory written to a file, those that follow one another in the
// file gathered into one write (at most kBuffers pieces, about kRun bytes).
// With ahead, the disk is set to take each write at once (start_writeback),
// so that it works while the rest are gathered.
class GatherWrite {
public:
    GatherWrite(FileIO& io, int handle, bool ahead = false) : io_(io), handle_(handle), ahead_(ahead) {}
    // The n bytes at p for the file's bytes from `at` on; what was gathered
    // before is written first when they do not follow it.
    int add(const void* p, std::size_t n, std::int64_t at) {
        if (at != end_ || n_ == kBuffers || end_ - at_ >= kRun)
            if (int rc = flush()) return rc;
        iovec& last = iov_[n_ > 0 ? n_ - 1 : 0];
        if (n_ > 0 && static_cast<const std::uint8_t*>(last.iov_base) + last.iov_len == p) {
            last.iov_len += n;
        } else {
            if (n_ == 0) at_ = at;
            iov_[n_].iov_base = const_cast<void*>(p);
            iov_[n_].iov_len = n;
            ++n_;
        }
        end_ = at + static_cast<std::int64_t>(n);
        return 0;
    }
    // Writes what was gathered.
    int flush() {
        const int k = n_;
        const std::int64_t end = end_;
        n_ = 0;
        end_ = -1;
        if (k == 0) return 0;
        if (int rc = write_full(io_, handle_, iov_, k, at_)) return rc;
        if (ahead_) io_.start_writeback(handle_, at_, end - at_);
        return 0;
    }

private:
    static constexpr int kBuffers = 256;
    static constexpr std::int64_t kRun = std::int64_t{4} << 20;
    FileIO& io_;
    int handle_;
    bool ahead_;
    iovec iov_[kBuffers];
    int n_ = 0;
    std::int64_t at_ = 0, end_ = -1; // the file's bytes the pieces gathered cover
};

struct DataFile;
struct IndexFile;

struct Index {
    IndexSpec spec;
    int key_number = 0;
    int member = 0;
    int key_length = 0;   // as in the header: the position suffix included
    int value_length = 0; // the caller's key value: without the suffix
    int key_type = 0;
    bool dup = false;
    bool null_key = false;
    std::uint8_t empty = 0;
    int leaf_esize = 0, nonleaf_esize = 0, leaf_koff = 0;
    int leaf_max = 0, nonleaf_max = 0;
    std::int32_t root = 0;
    std::int32_t count = 0;
    int height = 0; // levels; 0 when empty
    IndexFile* file = nullptr;
    DataFile* data = nullptr;
    // The beginning that store_first_in_set set for store_next_in_set.
    int set_length = -1;
    std::uint8_t set_value[kMaxKeyBytes] = {};
};

struct Cursor {
    std::int32_t leaf = 0; // 0: no entry
    int i = 0;
    std::uint8_t* node = nullptr; // the leaf's bytes in the cache, when leaf != 0
};

struct IndexFile {
    std::string name;
    FileIO* io = nullptr;
    int handle = -1;
    int node_size = 0;
    Divider node_div;
    std::int32_t first_node = 0;
    std::int32_t le = 0, pe = 0;
    int ext = 0;
    std::vector<std::uint8_t> headers; // 64 x (members + 1), as in the file
    std::vector<std::unique_ptr<Index>> members; // [0] host
    bool changed = false;       // state flag 255 written
    bool flag_unsynced = false; // ... and not yet synced
    bool headers_dirty = false; // the header block in memory differs from the file's
    bool unsynced = false;      // nodes, headers or growth written since the file was last synced
    std::uint64_t generation = 1; // bumped by every change of any tree
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks;
    std::vector<std::uint32_t> valid; // per chunk: the nodes that hold the file's (or newer) bytes
    std::vector<std::uint32_t> dirty; // per chunk: the nodes not yet written back
    std::size_t dirty_nodes = 0;
    std::vector<std::int32_t> pending_free;
    std::vector<std::uint8_t> scratch;
    DataFile* data = nullptr;
};

struct DataFile {
    int number = 0;
    std::string name;
    FileIO* io = nullptr;
    int handle = -1;
    int reclen = 0;
    Divider slot_div;
    std::int32_t first_slot = 0;
    int ext = 0;
    std::uint8_t header[layout::kHeaderSize] = {};
    std::int32_t active = 0, first_deleted = 0, le = 0, pe = 0;
    bool changed = false;
    bool damaged = false;
    std::vector<Index*> indexes;
    std::vector<IndexFile*> index_files;
    // The file as it was at open, mapped (nullptr when the I/O maps no
    // files): records inside it that the store has not changed are read from
    // here, without a copy into the cache.
    const std::uint8_t* map = nullptr;
    std::int64_t map_len = 0;
    // record cache: the changed records, and (past the map) the records read
    std::int64_t cache_slots = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks;
    std::vector<std::uint32_t> valid;
    std::vector<std::uint8_t> scratch;   // a record read past the cache
    std::vector<std::uint8_t> old;       // the record before a rewrite or delete
    std::vector<std::uint8_t> grow;      // space the file grows by
    // Inside an explicit batch the growth is written once, at the commit:
    // the first byte not yet written (-1: none waiting).
    std::int64_t grow_from = -1;
    // The slots the batch wrote straight into the file, from direct_lo up to
    // direct_hi (bytes; -1: none), until the batch is done: while it runs,
    // the added records that went ahead (stream_added), and after a durable
    // commit every record it added past the end.
    std::int64_t direct_lo = -1, direct_hi = -1;
    bool stream_stopped = false; // a write ahead failed: the rest wait for the commit
    // current record
    std::int32_t cur_pos = 0;
    int cur_key = -1;
    bool cur_deleted = false;
    std::vector<std::uint8_t> image; // the current record's bytes once deleted
    void* last_buffer = nullptr;
    Index* hint_ix = nullptr;
    Cursor hint;
    std::uint64_t hint_gen = 0;
    bool flag_unsynced = false; // state flag 255 written, not yet synced
    // The batch in progress: the header and counts before it, the current
    // record before it, and the slots it changed with the bytes they held
    // (fresh: a slot past the logical end, which held no record).
    bool in_batch = false;
    std::uint8_t batch_header[layout::kHeaderSize] = {};
    std::int32_t b_active = 0, b_first_deleted = 0, b_le = 0;
    std::int32_t b_cur_pos = 0;
    int b_cur_key = -1;
    bool b_cur_deleted = false;
    void* b_last_buffer = nullptr;
    std::vector<std::uint8_t> b_image;
    struct Touched {
        std::int32_t pos;
        bool fresh;
        std::size_t at; // the before-image's number in before (or the map: see touch_slot)
        // The byte ranges the batch changed, when one write made every
        // change to the slot: ranges[r_at] on, r_n of them; r_n is
        // kRangesUnknown when the commit must compare the slot with its
        // before-image.
        std::uint32_t r_at = 0, r_n = kRangesUnknown;
        // Where a slot whose image was not kept finds the old bytes of
        // its ranges in range_old (see touch_slot).
        std::uint32_t o_at = 0;
    };
    static constexpr std::uint32_t kRangesUnknown = ~std::uint32_t{0};
    std::vector<Touched> touched;
    std::vector<std::uint32_t> ranges; // offset << 16 | length, in the slot
    std::vector<std::uint8_t> range_old; // the bytes those ranges held, where kept
    std::vector<std::uint32_t> touch_epoch; // per slot: the batch (epoch) that touched it last
    std::vector<std::uint32_t> touch_at;    // per slot: its place in touched, for that batch
    std::uint32_t epoch = 1;
    // The before-images, in blocks of about 1 MiB kept from batch to batch
    // (a large batch's images are neither moved nor copied as they grow).
    std::vector<std::unique_ptr<std::uint8_t[]>> before;
    std::size_t before_count = 0, before_per_block = 0;
    // Committed changes the data file has not taken yet: they live in the
    // record cache (and in the journal) until the next checkpoint.
    std::vector<std::int32_t> pending;
    std::vector<std::uint8_t> pending_mark; // per slot: 1 when in pending
    bool header_pending = false;
    // redo journal
    std::string journal_name;
    int journal = -1;
    // The salt of the journal whose entries the data file holds (its
    // header's journal salt at the open; the journal found beside it with
    // this salt is spent).
    std::uint32_t spent_salt = 0;
    bool jsuspect = false;   // an entry write failed: what the journal holds past its last good entry is unknown
    bool mark_on_disk = false; // the checkpoint mark was written and not cleared since
    bool records_unsynced = false; // a checkpoint wrote records (and the mark) not yet synced
    std::uint32_t jdisk_salt = 0; // the salt of the journal header on disk (spent_salt until one is written)
    bool jfresh = true;      // the journal header goes with the next entry, at 0
    bool junsynced = false;  // entries written since the last sync
    std::int64_t jend = 0;   // where the next entry goes
    std::uint32_t jsalt = 0, jseq = 0;
    std::vector<std::uint8_t> jbuf;
};

// One change the batch in progress made to an index: an entry it inserted
// or deleted. The batch is undone by the inverse changes, newest first.
struct BatchStep {
    Index* ix;
    std::int32_t pos;
    bool inserted;
    std::uint8_t key[kMaxKeyBytes];
};

// The batch in progress: an explicit one (store_begin ... store_commit), or
// the one of its own that a write outside any makes.
struct Batch {
    bool open = false;             // an explicit batch was begun
    std::vector<DataFile*> files;  // the data files it changed, in order
    std::vector<BatchStep> steps;  // its index changes, in order
};

// The data set open now, with every file, index and the batch in progress.
struct OpenStore {
    bool open = false;
    FileIO* io = nullptr;
    std::vector<std::unique_ptr<DataFile>> data_files;   // in golf.par order
    std::vector<std::unique_ptr<IndexFile>> index_files; // likewise
    DataFile* by_file[kMaxNumbers] = {}; // by data file number
    Index* by_key[kMaxNumbers] = {};     // by key number
    Batch batch;
    std::int64_t journal_bytes = 0; // written to the journals since the last checkpoint
};
extern OpenStore the_store;

// An operation's failure: the code, with the file or key in isam_fil.
inline int fail(int code, int fil) {
    isam_err = code;
    isam_fil = fil;
    return code;
}

inline int ok() {
    isam_err = 0;
    return 0;
}

// Runs an operation's body; memory running out fails it with kStoreNoMemory.
template <class F>
int guarded(F&& f, int fil) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return fail(kStoreNoMemory, fil);
    }
}

int compare_keys(const Index& ix, const std::uint8_t* a, const std::uint8_t* b);

inline std::uint64_t load_be64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

inline std::uint32_t load_be32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

// Unsigned byte order over n bytes, most significant first: a word at a time
// (keys are short, and a call of the library's memcmp costs more than the
// compare itself).
inline int compare_bytes(const std::uint8_t* a, const std::uint8_t* b, int n) {
    while (n >= 8) {
        const std::uint64_t x = load_be64(a), y = load_be64(b);
        if (x != y) return x < y ? -1 : 1;
        a += 8;
        b += 8;
        n -= 8;
    }
    if (n >= 4) {
        const std::uint32_t x = load_be32(a), y = load_be32(b);
        if (x != y) return x < y ? -1 : 1;
        a += 4;
        b += 4;
        n -= 4;
    }
    for (; n > 0; ++a, ++b, --n)
        if (*a != *b) return *a < *b ? -1 : 1;
    return 0;
}
inline bool equal_bytes(const std::uint8_t* a, const std::uint8_t* b, int n) { return compare_bytes(a, b, n) == 0; }

// Node access. node_get validates a node of the tree before handing it out
// (position inside the body, member number, leaf flag, entry count).
int node_read(IndexFile& f, std::int32_t pos, std::uint8_t** out);
inline int node_get(IndexFile& f, std::int32_t pos, std::uint8_t** out) {
    // The cached node at pos, when pos is a node place inside the body.
    const std::uint32_t n = f.node_div.div(static_cast<std::uint32_t>(pos));
    if (pos >= f.first_node && static_cast<std::int64_t>(n) * f.node_size == pos &&
        static_cast<std::int64_t>(pos) + f.node_size - 1 <= f.le) {
        const std::size_t c = n / kChunk;
        if (c < f.valid.size() && ((f.valid[c] >> (n % kChunk)) & 1u) != 0) {
            *out = f.chunks[c].get() + static_cast<std::size_t>(n % kChunk) * static_cast<std::size_t>(f.node_size);
            return 0;
        }
    }
    return node_read(f, pos, out);
}

int bt_first(Index& ix, Cursor* c);
int bt_last(Index& ix, Cursor* c);
// First entry >= key (> key when strict); c->leaf = 0 when none.
int bt_seek(Index& ix, const std::uint8_t* key, bool strict, Cursor* c);
int bt_next(Index& ix, Cursor* c);
int bt_prev(Index& ix, Cursor* c);
const std::uint8_t* bt_key(Index& ix, const Cursor& c);
std::int32_t bt_pos(Index& ix, const Cursor& c);
// Descends the leftmost path to find the number of levels.
int bt_measure(Index& ix);

int bt_insert(Index& ix, const std::uint8_t* key, std::int32_t pos);
int bt_delete(Index& ix, const std::uint8_t* key, std::int32_t pos);
// A key that changes but keeps its place strictly inside its leaf, changed
// in place (*done); otherwise nothing is changed and the caller deletes and
// inserts.
int bt_replace(Index& ix, const std::uint8_t* old_key, const std::uint8_t* new_key, std::int32_t pos, bool* done);
// Makes room past the logical end for that many new nodes.
int bt_reserve(IndexFile& f, int nodes);
// Frees emptied nodes (compacting the body), in the cache.
int bt_compact(IndexFile& f);
// Writes every dirty node, then the header block as it is in memory.
int bt_write_back(IndexFile& f);
// The header block with the trees' counts, roots and the ends filled in.
const std::uint8_t* bt_headers(IndexFile& f);

// ---- files and keys of the open store (db/store_open.cpp) -------------------

// The data file or key of an operation: refused (with isam_err and isam_fil
// set) when no store is open, when there is no such number
// (kStoreBadNumber), or when its files wait for the rebuild
// (kStoreNeedsRebuild).
int data_of(int datfile, DataFile** out);
int index_of(int key, Index** out);
// A failure after the files began to change: they stay marked for rebuild.
int damage(DataFile& d, int rc, int fil);

// The lock of store_open (db/store_lock.cpp): taken when the program holds
// none, given back at the close (crashed: as a program that died would).
int open_lock(const char* par_file);
void close_lock(bool crashed);

// ---- data records (db/store_records.cpp) ------------------------------------

// The slot number of pos (pos at or past the first slot).
inline std::int64_t slot_number(const DataFile& d, std::int32_t pos) {
    return d.slot_div.div(static_cast<std::uint32_t>(pos - d.first_slot));
}

// 0 when pos is the place of a record slot of d in use, else
// kStoreNoCurrent (pos 0) or kStoreBadPosition.
inline int check_pos(const DataFile& d, std::int32_t pos) {
    if (pos == 0) return kStoreNoCurrent;
    if (pos < d.first_slot || static_cast<std::int64_t>(pos) + d.reclen - 1 > d.le ||
        slot_number(d, pos) * d.reclen != pos - d.first_slot)
        return kStoreBadPosition;
    return 0;
}

// The cache place of slot number s, its chunk made when missing; *valid
// tells whether the place holds the slot's bytes.
inline std::uint8_t* cache_slot(DataFile& d, std::int64_t s, bool* valid) {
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

inline void cache_mark(DataFile& d, std::int64_t s) {
    d.valid[static_cast<std::size_t>(s / kChunk)] |= 1u << (s % kChunk);
}

// A record missing from the cache read into p, with the slots of its chunk
// around it.
int rec_fill(DataFile& d, std::int64_t s, std::uint8_t* p);

// The bytes of the record at pos: from the cache, the map or the file.
inline int rec_get(DataFile& d, std::int32_t pos, const std::uint8_t** out) {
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
int slot_for_change(DataFile& d, std::int32_t pos, bool fresh, std::uint8_t** out);

// The data header h: d's header with the counts and ends given.
void put_data_header(const DataFile& d, std::uint8_t* h, std::int32_t active, std::int32_t first_deleted,
                     std::int32_t le, std::int32_t pe);

// The key of a record; true when the null-key rule leaves it out.
bool build_key(const Index& ix, const std::uint8_t* rec, std::int32_t pos, std::uint8_t* out);
// Do two records hold the same bytes in every segment of ix's key (so the
// same key, whatever the rules that build it)?
bool same_segments(const Index& ix, const std::uint8_t* a, const std::uint8_t* b);
inline bool same_key(const Index& ix, const std::uint8_t* a, const std::uint8_t* b) {
    return equal_bytes(a, b, ix.key_length);
}

// ---- the batch (db/store_batch.cpp) -----------------------------------------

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
inline constexpr std::size_t kInMap = ~std::size_t{0};
// Touched::at of a slot whose bytes before the batch are those of the cache
// but for the ranges its one write changed, whose old bytes are kept in
// range_old. Until that write is noted (r_n is kRangesUnknown) the cache
// holds the slot as it was.
inline constexpr std::size_t kInCache = ~std::size_t{0} - 1;

// d takes part in the batch from its first change on: what it held before.
void batch_join(DataFile& d);
// A touched slot's bytes before the batch (kept whole or in the map).
const std::uint8_t* before_image(const DataFile& d, const DataFile::Touched& t);
// The slot at pos, to be changed by the batch: its bytes before the batch
// are kept at its first change. The slot's cache place comes back in *out.
// *first is the slot's place in d.touched when this is the batch's first
// change to it (so the caller must note the ranges it changes), else npos.
int touch_slot(DataFile& d, std::int32_t pos, bool fresh, std::uint8_t** out, std::size_t* first);
// Notes the ranges in which the slot's first write of the batch changes it
// (was: the slot's bytes, now: what the write puts there).
void note_ranges(DataFile& d, std::size_t first, const std::uint8_t* was, const std::uint8_t* now);
// An index entry inserted or deleted, noted as a step of the batch.
int ix_change(Index& ix, const std::uint8_t* key, std::int32_t pos, bool insert);
// The batch done with: every data file leaves it, its steps are dropped.
void batch_forget();
// Puts back everything the batch changed in memory; non-zero when an index
// could not be put back (the files are then marked for rebuild).
int batch_undo(bool keep_current);
// Commits the batch: an entry in the journal of every data file it changed.
int batch_commit(bool durable);
// Is t one of the slots write_direct wrote into the data file?
inline bool in_direct(const DataFile& d, const DataFile::Touched& t) {
    return t.fresh && t.pos >= d.direct_lo && t.pos < d.direct_hi;
}

// ---- the redo journal (db/store_journal.cpp) --------------------------------

// The journal entry of d's part in the batch, built in d.jbuf; returns the
// payload length (0: the batch changed nothing of d).
std::size_t entry_build(DataFile& d);
// The salt and sequence number that d's next journal entry is written with.
std::uint32_t next_salt(const DataFile& d);
std::uint32_t next_sequence(const DataFile& d);
// The number of a batch whose parts go to the journals of these data files:
// the same in every part, and (as every start of a journal takes a salt of
// its own) the number of no batch of any journal written before.
std::uint64_t batch_number(const std::vector<DataFile*>& parts);
// Writes d's entry (with the journal header when the journal starts again).
int entry_write(DataFile& d, std::uint32_t parts, std::uint64_t batch);

// ---- the order of writes (db/store_checkpoint.cpp) --------------------------

// The state flag 255 written at a file's first change.
int mark_changed(DataFile& d);
int mark_changed(IndexFile& f);
int mark_all_changed(DataFile& d);
// Ends the index changes of an operation (emptied nodes freed, dirty nodes
// written back past the bound).
int settle_indexes(DataFile& d);
// Every committed change so far durable: the journals synced.
int sync_all();
// Does a synced journal of this session mark d as not closed (db/layout.h),
// so that its state flags need not be on the disk before a write?
bool journal_marks(const DataFile& d);
void damage_all_changed();
// The end of a sync or a checkpoint an operation asked for: ok(), or its
// failure, which leaves every data file changed in the session marked.
int settle_files(int rc);
// The data files take every committed change; closing: for the close,
// which syncs the records after it has written the index files too
// (sync_checkpoint), and whose header write (write_closed_header) ends it.
int checkpoint(bool closing);
// The records a checkpoint wrote, synced.
int sync_checkpoint();
int write_closed_header(DataFile& d);
// The space from `from` to the physical end pe written as free space, the
// state flag synced first; a failure cuts the growth off again.
int grow_data(DataFile& d, std::int64_t from, std::int64_t pe);
int write_free_space(DataFile& d, std::int64_t from, std::int64_t pe);
// The records a durable batch added past the end written straight into
// the data file, synced (and given back as free space by undo_direct).
int write_direct(DataFile& d);
int undo_direct(DataFile& d, std::int64_t lo);
// The added records of an explicit batch sent ahead to the data file once
// stream_bytes_limit of them wait in the cache.
void stream_added(DataFile& d);

} // namespace db::engine
