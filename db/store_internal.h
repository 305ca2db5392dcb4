// Inner state of the keyed-file store: the open data files, index files and
// indexes, their caches, and the B+tree operations on the nodes
// (db/btree.cpp). Nothing outside db/store.cpp and db/btree.cpp uses this.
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
// db/store.cpp describes: the data file with its journal alone lets the
// rebuild recover every record. The index files are written back:
//   - at the first change after opening, the state flag 255 of every header
//     of the index file is written to the file at once (so a crash from
//     then on leaves the file marked, and the next open refuses it with 14
//     until qvlmend has rebuilt it from the data file);
//   - from then on, changed nodes (those the trees changed, those that
//     compaction moved, and the vacated places past the logical end, which
//     hold 0xFF and zeros in the cache) are only marked dirty in the cache,
//     and the header block (counts, roots, logical and physical end) only
//     in memory;
//   - space the file grows by is still written at once (0xFF at each node
//     start), so that a full disk fails the operation that needs the space,
//     and the physical end written at the close is the file size - 1;
//   - at store_close, and whenever the dirty nodes of the open store pass
//     dirty_bytes_limit (kDirtyBytesLimit), every dirty node and then the
//     header block (state flags still 255) are written (and at the close
//     synced); only at store_close, and only when all of these writes succeeded, the
//     members' state flags and last the host header's state flag are
//     written back as 0, and after those of all its index files the data
//     file's. A write that fails leaves the host flag at 255 (and the data
//     file's with it), so the set is refused until rebuilt, and store_close
//     returns kStoreWriteFailed.
// store_abandon drops the dirty nodes without writing them (a crash).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/io.h"
#include "db/layout.h"
#include "db/params.h"

namespace db::engine {

inline constexpr int kMaxNumbers = 64;        // file and key numbers are below 40
inline constexpr int kMaxHeight = 32;
inline constexpr int kChunk = 32;             // nodes or records per cache chunk
inline constexpr std::size_t kRecordCacheBytes = std::size_t{64} << 20;
// Dirty index nodes of the open store written out before the close.
inline constexpr std::size_t kDirtyBytesLimit = std::size_t{64} << 20;
// The bound in force (kDirtyBytesLimit; tests lower it to exercise the
// write-back in the middle of a session).
extern std::size_t dirty_bytes_limit;
// Records an explicit batch adds past the end of a data file go to the file
// once this many bytes of them wait in the record cache (whole cache chunks,
// not synced, past the logical end the file's header gives), and their cache
// memory is used again for the next ones: a large import then fills no more
// memory than this. The commit writes the rest and syncs them before its
// journal entry, as for any batch that adds many records.
inline constexpr std::size_t kStreamBytes = std::size_t{1} << 20;
// The bound in force (kStreamBytes; tests lower it so that small batches
// stream too).
extern std::size_t stream_bytes_limit;
// Makes the data files take every committed change now, as the close and a
// large journal do (tests that look at the data files in mid-session).
int store_checkpoint();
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

// Whole transfers: loop on short reads and writes that make progress.
// 0, or kStoreReadFailed / kStoreWriteFailed.
int read_full(FileIO& io, int handle, void* buf, std::size_t n, std::int64_t offset);
int write_full(FileIO& io, int handle, const void* buf, std::size_t n, std::int64_t offset);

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
    bool journal_created = false;
    bool jfresh = true;      // the journal header goes with the next entry, at 0
    bool junsynced = false;  // entries written since the last sync
    std::int64_t jend = 0;   // where the next entry goes
    std::uint32_t jsalt = 0, jseq = 0;
    std::vector<std::uint8_t> jbuf;
};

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

} // namespace db::engine
