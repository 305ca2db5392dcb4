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
// Caches (write-through): every node read is kept in memory for as long as
// the store is open (an index file's cache is at most as large as the file);
// the first 64 MiB of each data file's records are kept likewise. Every
// change is written to the file through store_io() before the operation
// returns; the caches only spare reads.
#pragma once

#include <cstdint>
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
inline constexpr int kMaxKeyBytes = layout::kMaxKeyLength + 8;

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
};

struct IndexFile {
    std::string name;
    FileIO* io = nullptr;
    int handle = -1;
    int node_size = 0;
    std::int32_t first_node = 0;
    std::int32_t le = 0, pe = 0;
    int ext = 0;
    std::vector<std::uint8_t> headers; // 64 x (members + 1), as in the file
    std::vector<std::unique_ptr<Index>> members; // [0] host
    bool changed = false;       // state flag 255 written
    bool headers_dirty = false;
    std::uint64_t generation = 1; // bumped by every change of any tree
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks;
    std::vector<std::uint32_t> valid;
    std::vector<std::int32_t> dirty;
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
    std::int32_t first_slot = 0;
    int ext = 0;
    std::uint8_t header[layout::kHeaderSize] = {};
    std::int32_t active = 0, first_deleted = 0, le = 0, pe = 0;
    bool changed = false;
    bool damaged = false;
    std::vector<Index*> indexes;
    std::vector<IndexFile*> index_files;
    // record cache
    std::int64_t cache_slots = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks;
    std::vector<std::uint32_t> valid;
    std::vector<std::uint8_t> scratch;   // a record read past the cache
    std::vector<std::uint8_t> old;       // the record before a rewrite or delete
    std::vector<std::uint8_t> grow;      // space the file grows by
    // current record
    std::int32_t cur_pos = 0;
    int cur_key = -1;
    bool cur_deleted = false;
    std::vector<std::uint8_t> image; // the current record's bytes once deleted
    void* last_buffer = nullptr;
    Index* hint_ix = nullptr;
    Cursor hint;
    std::uint64_t hint_gen = 0;
    // undo journal
    std::string journal_name;
    int journal = -1;
    bool journal_created = false;
    std::vector<std::uint8_t> jbuf;
};

int compare_keys(const Index& ix, const std::uint8_t* a, const std::uint8_t* b);

// Node access. node_get validates a node of the tree before handing it out
// (position inside the body, member number, leaf flag, entry count).
int node_get(IndexFile& f, std::int32_t pos, std::uint8_t** out);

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
// Makes room past the logical end for that many new nodes.
int bt_reserve(IndexFile& f, int nodes);
// Frees emptied nodes (compacting the body), writes every changed node and
// the headers.
int bt_flush(IndexFile& f);
// The header block with the trees' counts, roots and the ends filled in.
const std::uint8_t* bt_headers(IndexFile& f);

} // namespace db::engine
