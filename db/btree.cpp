// B+tree indexes on the nodes of an index file. The rules these trees keep,
// and how the body of the file stays compact, are written in
// db/store_internal.h ("Index file body").
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "db/store.h"
#include "db/store_internal.h"

namespace db::engine {

namespace L = db::layout;

namespace {

// Room for the 8-byte load in short_key: a 4-byte key that ends flush with the last node of a
// chunk is still read 4 bytes further on.
inline constexpr std::size_t kChunkPad = 8;

// Key type 1 compares from the last byte towards the first.
inline int compare_reversed(const std::uint8_t* a, const std::uint8_t* b, int n) {
    // The order is that of unsigned integers stored low byte first: the bytes 01 02 rank above 02
    // 01, because the last bytes (02 against 01) are compared first.
    for (int k = n - 1; k >= 0; --k)
        if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
    return 0;
}

// Every key type but 0 takes the reversed order. lower_bound draws the same line for short keys
// with key_type != 0, so the two must change together or searches and checks would disagree.
inline int compare_key(const Index& ix, const std::uint8_t* a, const std::uint8_t* b) {
    if (ix.key_type == 0) return compare_bytes(a, b, ix.key_length);
    return compare_reversed(a, b, ix.key_length);
}

} // namespace

int compare_keys(const Index& ix, const std::uint8_t* a, const std::uint8_t* b) { return compare_key(ix, a, b); }

namespace {

// The stored count is a signed 16-bit value, so a damaged node can give a negative number.
// sound_node refuses such a node before it counts as cached.
inline int count_of(const std::uint8_t* p) { return L::get_i16(p + L::kNodeCount); }
inline bool is_leaf(const std::uint8_t* p) { return p[L::kNodeLeaf] == 1; }
// A link of 0 means no neighbour. No node can lie there, because the headers occupy the start of
// the file.
inline std::int32_t next_of(const std::uint8_t* p) { return L::get_i32(p + L::kNodeNext); }
inline std::int32_t prev_of(const std::uint8_t* p) { return L::get_i32(p + L::kNodePrev); }
// Entries are packed from the end of the node header without gaps. With i equal to the count this
// is the place just past the last entry, which an insert at the end relies on.
inline std::uint8_t* ent(std::uint8_t* p, int esize, int i) { return p + L::kNodeHeaderSize + i * esize; }
// Keeps the two header fields in step. The bytes used leave out the node header: 3 entries of 12
// bytes give 36.
inline void set_count(std::uint8_t* p, int n, int esize) {
    L::put_i16(p + L::kNodeCount, static_cast<std::int16_t>(n));
    L::put_i16(p + L::kNodeBytesUsed, static_cast<std::int16_t>(n * esize));
}
inline int esize_of(const Index& ix, bool leaf) { return leaf ? ix.leaf_esize : ix.nonleaf_esize; }
// In a non-leaf entry the child's 4-byte position comes first and the key follows it. In a leaf
// the key's offset depends on the index.
inline int koff_of(const Index& ix, bool leaf) { return leaf ? ix.leaf_koff : 4; }

inline std::size_t node_number(const IndexFile& f, std::int32_t pos) {
    // Node numbers count from the start of the file, headers included: with nodes of 512 bytes,
    // position 1536 is node 3.
    return f.node_div.div(static_cast<std::uint32_t>(pos));
}

// The cache place of node number n (its chunk made when missing).
std::uint8_t* slot_of(IndexFile& f, std::size_t n) {
    const std::size_t c = n / kChunk;
    // The three vectors grow together, so a chunk number good for one is good for the others.
    // Growing them moves the pointers to the chunks but not the chunks, so node pointers held by
    // callers stay good across a call that adds a chunk.
    if (c >= f.chunks.size()) {
        f.chunks.resize(c + 1);
        f.valid.resize(c + 1, 0);
        f.dirty.resize(c + 1, 0);
    }
    if (!f.chunks[c]) {
        const std::size_t bytes = static_cast<std::size_t>(kChunk) * static_cast<std::size_t>(f.node_size);
        // The node bytes are left uninitialised. They mean something only once the node's valid
        // bit is set, after a read or after the place has been filled.
        f.chunks[c].reset(new std::uint8_t[bytes + kChunkPad]);
        std::memset(f.chunks[c].get() + bytes, 0, kChunkPad);
        f.valid[c] = 0;
        f.dirty[c] = 0;
    }
    return f.chunks[c].get() + (n % kChunk) * static_cast<std::size_t>(f.node_size);
}

std::uint8_t* slot(IndexFile& f, std::int32_t pos) { return slot_of(f, node_number(f, pos)); }

void set_valid(IndexFile& f, std::int32_t pos) {
    const std::size_t n = node_number(f, pos);
    // Needs the chunk's entry to exist, so slot or slot_of must have run for this node first. One
    // bit per node in a 32-bit word limits kChunk to 32.
    f.valid[n / kChunk] |= 1u << (n % kChunk);
}

void mark_dirty(IndexFile& f, std::int32_t pos) {
    const std::size_t n = node_number(f, pos);
    std::uint32_t& bits = f.dirty[n / kChunk];
    const std::uint32_t bit = 1u << (n % kChunk);
    // dirty_nodes is the number of set bits, so a node changed repeatedly between two write-backs
    // counts once. bt_write_back stops early on this number.
    if ((bits & bit) == 0) {
        bits |= bit;
        ++f.dirty_nodes;
    }
}

// A node of index ix: the right member, and a leaf exactly when want_leaf.
int tree_node(Index& ix, std::int32_t pos, bool want_leaf, std::uint8_t** out) {
    if (int rc = node_get(*ix.file, pos, out)) return rc;
    // A damaged link can lead to a readable node of another member or another level. The two tests
    // stop it here, before its entries are read with the wrong entry size.
    if ((*out)[L::kNodeMember] != ix.member || is_leaf(*out) != want_leaf) return kStoreIndexDamaged;
    return 0;
}

// First entry of node p >= key (> key when strict).
// A key of at most 8 bytes as an integer that orders as the key does: most
// significant byte first for key type 0, last byte first for key type 1.
// Reads 8 bytes from p (cache chunks end with kChunkPad spare bytes, so the
// last key of a node can be read so too).
inline std::uint64_t short_key(const std::uint8_t* p, int n, bool reversed) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    // A shift by 64 bits is undefined, so 8 bytes need a case of their own. For 4 bytes 01 02 03
    // 04 the mask keeps 0x04030201 and drops the bytes that follow the key. This relies on a
    // little-endian machine.
    if (reversed) return n == 8 ? v : v & ((std::uint64_t{1} << (8 * n)) - 1);
    // The swap brings the first byte to the top and the shift drops what follows the key: 01 02 03
    // 04 becomes 0x01020304. The length must be at least 1, or the shift would be 64.
    return __builtin_bswap64(v) >> (8 * (8 - n));
}

// The index of the first entry for which below(entry) is false, among cnt
// entries: a search without a branch on the outcome of the compares (they
// go either way at random, and a missed branch costs more than a compare).
template <class Below>
inline int search_entries(const std::uint8_t* first, int es, int cnt, Below below) {
    if (cnt <= 0) return 0;
    int b = 0, n = cnt;
    // The entries before b are below, and the answer lies between b and b + n. With 5 entries of
    // which 3 are below, b goes 0, 2, 2, 2 while n goes 5, 3, 2, 1, and the last test makes it 3.
    // below must be true for a leading run of entries and false after it, so the node has to be in
    // order.
    while (n > 1) {
        const int half = n >> 1;
        b = below(first + (b + half) * es) ? b + half : b;
        n -= half;
    }
    return b + (below(first + b * es) ? 1 : 0);
}

// First entry of node p >= key (> key when strict).
int lower_bound(const Index& ix, std::uint8_t* p, const std::uint8_t* key, bool strict) {
    // The result runs from 0 to the count, the count meaning that no entry qualifies. In a
    // non-leaf node an entry's key is the highest key under its child, so the entry found is the
    // child to go down to.
    const bool leaf = is_leaf(p);
    const int es = esize_of(ix, leaf);
    const std::uint8_t* first = p + L::kNodeHeaderSize + koff_of(ix, leaf);
    const int cnt = count_of(p);
    const int kl = ix.key_length;
    if (kl <= 8) {
        const bool rev = ix.key_type != 0;
        // The caller's key is loaded as 8 bytes too, so its buffer must have 8 readable bytes even
        // when the key is shorter.
        const std::uint64_t k = short_key(key, kl, rev);
        if (strict) return search_entries(first, es, cnt, [&](const std::uint8_t* e) { return short_key(e, kl, rev) <= k; });
        return search_entries(first, es, cnt, [&](const std::uint8_t* e) { return short_key(e, kl, rev) < k; });
    }
    if (strict) return search_entries(first, es, cnt, [&](const std::uint8_t* e) { return compare_key(ix, e, key) <= 0; });
    return search_entries(first, es, cnt, [&](const std::uint8_t* e) { return compare_key(ix, e, key) < 0; });
}

std::int32_t body_nodes(const IndexFile& f) {
    // le is the offset of the body's last byte, hence the + 1: with first_node 1024, nodes of 512
    // and le 2559 the body has 3 nodes.
    return (f.le + 1 - f.first_node) / f.node_size;
}

// Moves the cursor off the end of its leaf onto the next entry of the level.
// c->node is the leaf's bytes.
int fix_forward(Index& ix, Cursor* c) {
    std::uint8_t* p = c->node;
    if (c->i < count_of(p)) return 0;
    // Bounds the walk by the size of the body, so that next links that form a circle end in an
    // error and not in an endless loop.
    std::int32_t guard = body_nodes(*ix.file) + 1;
    for (;;) {
        const std::int32_t nx = next_of(p);
        // The end of the chain is tested before the guard, so running off the last leaf is no
        // error: the cursor gets leaf 0 and the call returns 0.
        if (nx == 0 || --guard < 0) {
            c->leaf = 0;
            c->node = nullptr;
            return nx == 0 ? 0 : kStoreIndexDamaged;
        }
        if (int rc = tree_node(ix, nx, true, &p)) {
            c->leaf = 0;
            c->node = nullptr;
            return rc;
        }
        c->leaf = nx;
        c->node = p;
        c->i = 0;
        // An empty leaf is passed over, so a cursor with a leaf set stands on an entry when this
        // returns 0.
        if (count_of(p) > 0) return 0;
    }
}

int grow(IndexFile& f, std::int64_t need_le) {
    // Grows by the file's extension step, or by more when the need is greater. Positions are
    // signed 32-bit, so near the limit the step is given up for the bare need, and beyond it the
    // call fails.
    std::int64_t new_pe = std::max<std::int64_t>(f.pe + std::max(f.ext, 0), need_le);
    if (new_pe > 0x7FFFFFFFLL) new_pe = need_le;
    if (new_pe > 0x7FFFFFFFLL) return kStoreWriteFailed;
    const std::int64_t from = static_cast<std::int64_t>(f.pe) + 1;
    std::vector<std::uint8_t> space(static_cast<std::size_t>(new_pe - f.pe), 0);
    const std::int64_t ns = f.node_size;
    // Marks the first byte of every node place in the new space. With pe 2559, nodes of 512 and a
    // new end of 3583, from is 2560 and the marks go to 2560 and 3072. A from between two places
    // is rounded up to the next one.
    for (std::int64_t q = (from + ns - 1) / ns * ns; q <= new_pe; q += ns)
        space[static_cast<std::size_t>(q - from)] = L::kDeletedMark;
    // Set before the write, because a write that fails may have changed the file as well.
    f.unsynced = true;
    if (int rc = write_full(*f.io, f.handle, space.data(), space.size(), from)) {
        f.io->truncate(f.handle, from); // give back what a short write added
        return rc;
    }
    // The new end is taken over only after the write succeeded, so a failed growth leaves pe as it
    // was.
    f.pe = static_cast<std::int32_t>(new_pe);
    f.headers_dirty = true;
    return 0;
}

int alloc_node(IndexFile& f, int member, bool leaf, std::int32_t* pos, std::uint8_t** out) {
    // The new node goes directly behind the body, and need is the offset of its last byte. Freed
    // places are not looked at here: bt_compact fills those.
    const std::int64_t need = static_cast<std::int64_t>(f.le) + f.node_size;
    if (need > f.pe)
        if (int rc = grow(f, need)) return rc;
    *pos = f.le + 1;
    f.le += f.node_size;
    f.headers_dirty = true;
    std::uint8_t* p = slot(f, *pos);
    // The place may still hold an older node. Zeroing it also gives the new node no neighbours and
    // no entries.
    std::memset(p, 0, static_cast<std::size_t>(f.node_size));
    p[L::kNodeLeaf] = leaf ? 1 : 0;
    p[L::kNodeMember] = static_cast<std::uint8_t>(member);
    // Without the valid bit a later lookup would read the file's old bytes over the new node.
    set_valid(f, *pos);
    mark_dirty(f, *pos);
    *out = p;
    return 0;
}

int insert_at(Index& ix, const std::int32_t* pn, const int* pi, int d, std::int32_t n, int i,
              const std::uint8_t* first_entry) {
    // pn and pi hold the way down: pn[k] is the node at depth k and pi[k] the entry followed
    // there. The loop starts at the leaf and climbs one level for each split, with d, n, i and
    // entry then describing the insert into the parent.
    IndexFile& f = *ix.file;
    const int kl = ix.key_length;
    const int nes = ix.nonleaf_esize;
    std::uint8_t entry[kMaxKeyBytes + 8];
    std::memcpy(entry, first_entry, static_cast<std::size_t>(ix.leaf_esize));
    for (;;) {
        std::uint8_t* p;
        const bool leaf = d == ix.height - 1;
        if (int rc = tree_node(ix, n, leaf, &p)) return rc;
        const int es = esize_of(ix, leaf);
        const int ko = koff_of(ix, leaf);
        const int mx = leaf ? ix.leaf_max : ix.nonleaf_max;
        const int cnt = count_of(p);
        if (cnt < mx) {
            std::uint8_t* at = ent(p, es, i);
            std::memmove(at + es, at, static_cast<std::size_t>((cnt - i) * es));
            std::memcpy(at, entry, static_cast<std::size_t>(es));
            set_count(p, cnt + 1, es);
            mark_dirty(f, n);
            return 0;
        }
        // Split: the lower half stays, the upper half goes to a new node to
        // the right of it on the same level.
        std::uint8_t* s = f.scratch.data();
        // The full node's entries and the new one are put together in order in the scratch buffer,
        // which must hold one entry more than a full node.
        std::memcpy(s, ent(p, es, 0), static_cast<std::size_t>(i * es));
        std::memcpy(s + i * es, entry, static_cast<std::size_t>(es));
        std::memcpy(s + (i + 1) * es, ent(p, es, i), static_cast<std::size_t>((cnt - i) * es));
        const int total = cnt + 1;
        // The left node gets the odd entry: of 5 entries 3 stay and 2 move.
        const int left = (total + 1) / 2;
        const int right = total - left;
        std::int32_t r;
        std::uint8_t* q;
        // The new node is obtained before p is touched, so when the file cannot grow, p still has
        // its entries.
        if (int rc = alloc_node(f, ix.member, leaf, &r, &q)) return rc;
        std::memcpy(p + L::kNodeHeaderSize, s, static_cast<std::size_t>(left * es));
        std::memset(p + L::kNodeHeaderSize + left * es, 0,
                    static_cast<std::size_t>(f.node_size - L::kNodeHeaderSize - left * es));
        set_count(p, left, es);
        std::memcpy(q + L::kNodeHeaderSize, s + left * es, static_cast<std::size_t>(right * es));
        set_count(q, right, es);
        // The old right neighbour is read before p's link is overwritten. The new node goes
        // between the two, and that neighbour's back link must follow or backward walks would skip
        // the new node.
        const std::int32_t nx = next_of(p);
        L::put_i32(q + L::kNodeNext, nx);
        L::put_i32(q + L::kNodePrev, n);
        L::put_i32(p + L::kNodeNext, r);
        if (nx != 0) {
            std::uint8_t* x;
            if (int rc = tree_node(ix, nx, leaf, &x)) return rc;
            L::put_i32(x + L::kNodePrev, r);
            mark_dirty(f, nx);
        }
        mark_dirty(f, n);
        const std::uint8_t* max_left = ent(p, es, left - 1) + ko;
        const std::uint8_t* max_right = ent(q, es, right - 1) + ko;
        // The root itself was split, so the tree grows at the top: a new root takes the two halves
        // as its entries. There is no parent, and pn and pi must not be read at depth -1.
        if (d == 0) {
            std::int32_t t;
            std::uint8_t* tp;
            if (int rc = alloc_node(f, ix.member, false, &t, &tp)) return rc;
            L::put_i32(ent(tp, nes, 0), n);
            std::memcpy(ent(tp, nes, 0) + 4, max_left, static_cast<std::size_t>(kl));
            L::put_i32(ent(tp, nes, 1), r);
            std::memcpy(ent(tp, nes, 1) + 4, max_right, static_cast<std::size_t>(kl));
            set_count(tp, 2, nes);
            ix.root = t;
            ix.height += 1;
            f.headers_dirty = true;
            return 0;
        }
        const std::int32_t parent = pn[d - 1];
        const int j = pi[d - 1];
        std::uint8_t* pp;
        if (int rc = tree_node(ix, parent, false, &pp)) return rc;
        // The parent's entry for n still has the highest key of the unsplit node. If 10 20 30 40
        // takes in 25 and splits into 10 20 25 and 30 40, that entry's key drops from 40 to 25,
        // and an entry for the new node with key 40 goes in right after it.
        std::memcpy(ent(pp, nes, j) + 4, max_left, static_cast<std::size_t>(kl));
        mark_dirty(f, parent);
        L::put_i32(entry, r);
        std::memcpy(entry + 4, max_right, static_cast<std::size_t>(kl));
        n = parent;
        i = j + 1;
        --d;
    }
}

int remove_at(Index& ix, const std::int32_t* pn, const int* pi, int d, std::int32_t n, int i) {
    IndexFile& f = *ix.file;
    const int kl = ix.key_length;
    const int nes = ix.nonleaf_esize;
    for (;;) {
        std::uint8_t* p;
        const bool leaf = d == ix.height - 1;
        if (int rc = tree_node(ix, n, leaf, &p)) return rc;
        const int es = esize_of(ix, leaf);
        const int ko = koff_of(ix, leaf);
        const int cnt = count_of(p);
        // Starts at the leaf entry to remove. A node that becomes empty has its own entry removed
        // from its parent in the next round, so one deletion can empty a node on each level.
        std::uint8_t* at = ent(p, es, i);
        std::memmove(at, at + es, static_cast<std::size_t>((cnt - 1 - i) * es));
        std::memset(ent(p, es, cnt - 1), 0, static_cast<std::size_t>(es));
        set_count(p, cnt - 1, es);
        mark_dirty(f, n);
        if (cnt - 1 == 0) {
            if (d == 0) {
                ix.root = 0;
                ix.height = 0;
                f.headers_dirty = true;
                // The place is only noted here. The node stays inside the body until bt_compact
                // fills or drops it.
                f.pending_free.push_back(n);
                return 0;
            }
            // The emptied node is taken out of the chain of its level, so that walks in either
            // direction pass from one neighbour straight to the other.
            const std::int32_t pv = prev_of(p), nx = next_of(p);
            if (pv != 0) {
                std::uint8_t* x;
                if (int rc = tree_node(ix, pv, leaf, &x)) return rc;
                L::put_i32(x + L::kNodeNext, nx);
                mark_dirty(f, pv);
            }
            if (nx != 0) {
                std::uint8_t* x;
                if (int rc = tree_node(ix, nx, leaf, &x)) return rc;
                L::put_i32(x + L::kNodePrev, pv);
                mark_dirty(f, nx);
            }
            L::put_i32(p + L::kNodeNext, 0);
            L::put_i32(p + L::kNodePrev, 0);
            f.pending_free.push_back(n);
            n = pn[d - 1];
            i = pi[d - 1];
            --d;
            continue;
        }
        // At least one entry is left here, so cnt - 2 is a valid index.
        if (i == cnt - 1) {
            // The node's highest key went down: so do the keys above it, as
            // far as it is the last entry of its parent.
            const std::uint8_t* mk = ent(p, es, cnt - 2) + ko;
            for (int dd = d - 1; dd >= 0; --dd) {
                std::uint8_t* pp;
                if (int rc = tree_node(ix, pn[dd], false, &pp)) return rc;
                std::memcpy(ent(pp, nes, pi[dd]) + 4, mk, static_cast<std::size_t>(kl));
                mark_dirty(f, pn[dd]);
                // An entry that is not the last of its node does not set that node's highest key,
                // so nothing further up changes. Taking 30 from the leaf 10 20 30 turns the
                // parent's key 30 into 20, and with a further entry 50 in that parent the climb
                // ends there.
                if (pi[dd] != count_of(pp) - 1) break;
            }
        }
        return 0;
    }
}

// The node at `from` (the last of the body) moves to `to` (a freed place).
int relocate(IndexFile& f, std::int32_t from, std::int32_t to) {
    std::uint8_t* src;
    if (int rc = node_get(f, from, &src)) return rc;
    // The caller names no index: the node's own member byte tells which tree it belongs to.
    Index& ix = *f.members[src[L::kNodeMember]];
    std::uint8_t* dst = slot(f, to);
    std::memcpy(dst, src, static_cast<std::size_t>(f.node_size));
    set_valid(f, to);
    mark_dirty(f, to);
    if (ix.root == from) {
        ix.root = to;
        f.headers_dirty = true;
    } else {
        const bool leaf = is_leaf(dst);
        const int cnt = count_of(dst);
        if (cnt <= 0 || ix.height < 2) return kStoreIndexDamaged;
        // Nodes hold no link to their parent. It is found by searching from the root for the
        // node's highest key, which leads through the node at whatever level it lies, until an
        // entry points to the old place.
        const std::uint8_t* key = ent(dst, esize_of(ix, leaf), cnt - 1) + koff_of(ix, leaf);
        std::int32_t n = ix.root;
        bool found = false;
        for (int d = 0; d < ix.height - 1 && !found; ++d) {
            std::uint8_t* p;
            if (int rc = tree_node(ix, n, false, &p)) return rc;
            const int j = lower_bound(ix, p, key, false);
            if (j >= count_of(p)) return kStoreIndexDamaged;
            std::uint8_t* e = ent(p, ix.nonleaf_esize, j);
            const std::int32_t child = L::get_i32(e);
            if (child == from) {
                // Only the child position changes. The key beside it stays right, because the node
                // moved with its entries.
                L::put_i32(e, to);
                mark_dirty(f, n);
                found = true;
            }
            n = child;
        }
        if (!found) return kStoreIndexDamaged;
    }
    // The neighbours still point to the old place. Both links are changed, on leaf and non-leaf
    // levels alike.
    const std::int32_t nx = next_of(dst), pv = prev_of(dst);
    if (nx != 0) {
        std::uint8_t* x;
        if (int rc = node_get(f, nx, &x)) return rc;
        L::put_i32(x + L::kNodePrev, to);
        mark_dirty(f, nx);
    }
    if (pv != 0) {
        std::uint8_t* x;
        if (int rc = node_get(f, pv, &x)) return rc;
        L::put_i32(x + L::kNodeNext, to);
        mark_dirty(f, pv);
    }
    // Node positions and pointers taken before the move may now name the wrong place, so the
    // generation changes.
    ++f.generation;
    return 0;
}

// The last node of the body is given back: 0xFF and zeros, like new space.
void vacate_last(IndexFile& f) {
    const std::int32_t last = f.le + 1 - f.node_size;
    std::uint8_t* p = slot(f, last);
    std::memset(p, 0, static_cast<std::size_t>(f.node_size));
    p[0] = L::kDeletedMark;
    set_valid(f, last);
    // The node leaves the body but is still written, so that the file shows the mark in its place.
    // pe stays, and alloc_node can use the space again without growing the file.
    mark_dirty(f, last);
    f.le -= f.node_size;
    f.headers_dirty = true;
}

} // namespace

namespace {

// Is the node just read from the file one of the tree's?
bool sound_node(const IndexFile& f, const std::uint8_t* p) {
    const int member = p[L::kNodeMember];
    // The member is a byte and cannot be negative, so an upper bound is enough. It must be tested
    // before it is used as an index in the next line.
    if (member >= static_cast<int>(f.members.size()) || p[L::kNodeLeaf] > 1) return false;
    const Index& ix = *f.members[static_cast<std::size_t>(member)];
    const int cnt = count_of(p);
    if (cnt < 0 || static_cast<std::int64_t>(cnt) * esize_of(ix, is_leaf(p)) > f.node_size - L::kNodeHeaderSize)
        return false;
    return cnt <= (is_leaf(p) ? ix.leaf_max : ix.nonleaf_max);
}

} // namespace

// A node missing from the cache: the nodes of its chunk that are inside the
// body and not cached are read with it, in one read per run. Nodes in the
// cache are never read over (they may be dirty). A node that fails the
// checks stays out of the cache.
int node_read(IndexFile& f, std::int32_t pos, std::uint8_t** out) {
    const int ns = f.node_size;
    // A position must lie in the body, on a node boundary, and have its whole node before the
    // body's end. A wild link is caught here before it reaches the cache or the file.
    if (pos < f.first_node || pos % ns != 0 || static_cast<std::int64_t>(pos) + ns - 1 > f.le)
        return kStoreIndexDamaged;
    const std::size_t n = node_number(f, pos);
    std::uint8_t* p = slot_of(f, n);
    const std::size_t c = n / kChunk;
    // Taken after slot_of, which may resize the vector this refers to.
    std::uint32_t& valid = f.valid[c];
    if (((valid >> (n % kChunk)) & 1u) == 0) {
        // The first chunk also covers the node numbers of the headers. With nodes of 512 and
        // first_node 1024, numbers 0 and 1 are headers and reading starts at 2.
        const std::size_t lo = std::max(c * kChunk, node_number(f, f.first_node));
        const std::size_t body_end = node_number(f, f.le + 1); // first node number past the body
        const std::size_t hi = std::min((c + 1) * kChunk, body_end);
        std::uint8_t* base = f.chunks[c].get();
        for (std::size_t a = lo; a < hi;) {
            if ((valid >> (a % kChunk)) & 1u) {
                ++a;
                continue;
            }
            std::size_t b = a + 1;
            while (b < hi && ((valid >> (b % kChunk)) & 1u) == 0) ++b;
            std::uint8_t* at = base + (a % kChunk) * static_cast<std::size_t>(ns);
            const std::int64_t off = static_cast<std::int64_t>(a) * ns;
            // One failed read of a run need not mean that the wanted node cannot be read, so that
            // node is tried alone.
            if (read_full(*f.io, f.handle, at, (b - a) * static_cast<std::size_t>(ns), off) != 0) {
                // Fall back on the one node wanted.
                if (int rc = read_full(*f.io, f.handle, p, static_cast<std::size_t>(ns), pos)) return rc;
                if (!sound_node(f, p)) return kStoreIndexDamaged;
                valid |= 1u << (n % kChunk);
                break;
            }
            // Each node of the run is judged by itself. A damaged neighbour just stays uncached,
            // and only the wanted node decides the outcome of this call.
            for (std::size_t k = a; k < b; ++k)
                if (sound_node(f, base + (k % kChunk) * static_cast<std::size_t>(ns))) valid |= 1u << (k % kChunk);
            a = b;
        }
        if (((valid >> (n % kChunk)) & 1u) == 0) return kStoreIndexDamaged;
    }
    *out = p;
    return 0;
}

int bt_measure(Index& ix) {
    // Follows the first child down to a leaf and counts the levels. One path is enough because the
    // leaves all lie at the same depth. On an error the height stays 0, and kMaxHeight ends a walk
    // through circular links.
    ix.height = 0;
    std::int32_t n = ix.root;
    if (n == 0) return 0;
    for (int d = 0; d < kMaxHeight; ++d) {
        std::uint8_t* p;
        if (int rc = node_get(*ix.file, n, &p)) return rc;
        if (p[L::kNodeMember] != ix.member) return kStoreIndexDamaged;
        if (is_leaf(p)) {
            ix.height = d + 1;
            return 0;
        }
        if (count_of(p) <= 0) return kStoreIndexDamaged;
        n = L::get_i32(ent(p, ix.nonleaf_esize, 0));
    }
    return kStoreIndexDamaged;
}

const std::uint8_t* bt_key(Index& ix, const Cursor& c) {
    // The pointer leads into the cache, so the cursor must stand on an entry, and a change to the
    // tree can alter the bytes behind it.
    return ent(c.node, ix.leaf_esize, c.i) + ix.leaf_koff;
}

std::int32_t bt_pos(Index& ix, const Cursor& c) {
    const std::uint8_t* e = ent(c.node, ix.leaf_esize, c.i);
    // With dup set, the record position is the last 4 bytes of the key, high byte first: in a key
    // of 14 bytes, bytes 10 to 13. Otherwise it stands at the front of the entry.
    if (ix.dup) return static_cast<std::int32_t>(L::get_u32be(e + ix.key_length - 4));
    return L::get_i32(e);
}

int bt_first(Index& ix, Cursor* c) {
    c->leaf = 0;
    c->node = nullptr;
    if (ix.root == 0) return 0;
    std::int32_t n = ix.root;
    for (int d = 0; d < ix.height; ++d) {
        std::uint8_t* p;
        const bool leaf = d == ix.height - 1;
        if (int rc = tree_node(ix, n, leaf, &p)) return rc;
        if (leaf) {
            c->leaf = n;
            c->node = p;
            c->i = 0;
            return fix_forward(ix, c);
        }
        if (count_of(p) <= 0) return kStoreIndexDamaged;
        n = L::get_i32(ent(p, ix.nonleaf_esize, 0));
    }
    // Reached when there is a root but the height is 0, as after a failed bt_measure.
    return kStoreIndexDamaged;
}

int bt_last(Index& ix, Cursor* c) {
    c->leaf = 0;
    c->node = nullptr;
    if (ix.root == 0) return 0;
    std::int32_t n = ix.root;
    for (int d = 0; d < ix.height; ++d) {
        std::uint8_t* p;
        const bool leaf = d == ix.height - 1;
        if (int rc = tree_node(ix, n, leaf, &p)) return rc;
        const int cnt = count_of(p);
        if (leaf) {
            c->leaf = n;
            c->node = p;
            // One past the last entry, so that bt_prev steps back onto it, or on to an earlier
            // leaf when this one is empty.
            c->i = cnt;
            return bt_prev(ix, c);
        }
        if (cnt <= 0) return kStoreIndexDamaged;
        n = L::get_i32(ent(p, ix.nonleaf_esize, cnt - 1));
    }
    return kStoreIndexDamaged;
}

int bt_seek(Index& ix, const std::uint8_t* key, bool strict, Cursor* c) {
    c->leaf = 0;
    c->node = nullptr;
    if (ix.root == 0) return 0;
    std::int32_t n = ix.root;
    for (int d = 0; d < ix.height; ++d) {
        std::uint8_t* p;
        const bool leaf = d == ix.height - 1;
        if (int rc = tree_node(ix, n, leaf, &p)) return rc;
        // The same strictness holds on each level. With leaves 10 20 and 30 40, seeking 20 goes to
        // the first leaf and finds 20; a strict seek passes the parent's key 20 as well and finds
        // 30 in the second.
        const int i = lower_bound(ix, p, key, strict);
        if (leaf) {
            c->leaf = n;
            c->node = p;
            c->i = i;
            return fix_forward(ix, c);
        }
        if (i >= count_of(p)) return 0; // every key is below
        n = L::get_i32(ent(p, ix.nonleaf_esize, i));
    }
    return kStoreIndexDamaged;
}

int bt_next(Index& ix, Cursor* c) {
    // A cursor that has run off the end stays there, and the call returns 0. The caller tells the
    // end by leaf 0, not by the return value.
    if (c->leaf == 0) return 0;
    ++c->i;
    return fix_forward(ix, c);
}

// On a leaf cursor (i may be the leaf's count): the entry before it.
int bt_prev(Index& ix, Cursor* c) {
    if (c->leaf == 0) return 0;
    if (c->i > 0) {
        --c->i;
        return 0;
    }
    std::int32_t guard = body_nodes(*ix.file) + 1;
    std::uint8_t* p = c->node;
    for (;;) {
        // The cursor keeps its old place until a leaf with entries is found or the walk ends, and
        // only then is it changed.
        const std::int32_t pv = prev_of(p);
        if (pv == 0) {
            c->leaf = 0;
            c->node = nullptr;
            return 0;
        }
        if (--guard < 0) {
            c->leaf = 0;
            c->node = nullptr;
            return kStoreIndexDamaged;
        }
        if (int rc = tree_node(ix, pv, true, &p)) {
            c->leaf = 0;
            c->node = nullptr;
            return rc;
        }
        if (count_of(p) > 0) {
            c->leaf = pv;
            c->node = p;
            c->i = count_of(p) - 1;
            return 0;
        }
    }
}

int bt_reserve(IndexFile& f, int nodes) {
    // Makes room for a number of nodes ahead of time. le does not move, so the alloc_node calls
    // that follow find the space there and need no growth in the middle of a split.
    const std::int64_t need = static_cast<std::int64_t>(f.le) + static_cast<std::int64_t>(nodes) * f.node_size;
    if (need > f.pe) return grow(f, need);
    return 0;
}

int bt_insert(Index& ix, const std::uint8_t* key, std::int32_t pos) {
    IndexFile& f = *ix.file;
    if (ix.count == INT32_MAX) return kStoreIndexDamaged; // a header count no file can hold
    const int kl = ix.key_length;
    std::uint8_t entry[kMaxKeyBytes + 8];
    // With dup set, the key must already end in the record position, and pos is not used.
    // Otherwise the entry is the position followed by the key.
    if (ix.dup) {
        std::memcpy(entry, key, static_cast<std::size_t>(kl));
    } else {
        L::put_i32(entry, pos);
        std::memcpy(entry + 4, key, static_cast<std::size_t>(kl));
    }
    ++f.generation;
    if (ix.root == 0) {
        std::int32_t n;
        std::uint8_t* p;
        if (int rc = alloc_node(f, ix.member, true, &n, &p)) return rc;
        std::memcpy(p + L::kNodeHeaderSize, entry, static_cast<std::size_t>(ix.leaf_esize));
        set_count(p, 1, ix.leaf_esize);
        ix.root = n;
        ix.height = 1;
        ix.count = 1;
        f.headers_dirty = true;
        return 0;
    }
    std::int32_t pn[kMaxHeight];
    int pi[kMaxHeight];
    std::int32_t n = ix.root;
    const int h = ix.height;
    for (int d = 0; d < h - 1; ++d) {
        std::uint8_t* p;
        if (int rc = tree_node(ix, n, false, &p)) return rc;
        const int cnt = count_of(p);
        if (cnt <= 0) return kStoreIndexDamaged;
        int i = lower_bound(ix, p, key, false);
        if (i == cnt) {
            // The new key is the highest of this subtree.
            i = cnt - 1;
            std::memcpy(ent(p, ix.nonleaf_esize, i) + 4, key, static_cast<std::size_t>(kl));
            mark_dirty(f, n);
        }
        pn[d] = n;
        pi[d] = i;
        n = L::get_i32(ent(p, ix.nonleaf_esize, i));
    }
    std::uint8_t* p;
    if (int rc = tree_node(ix, n, true, &p)) return rc;
    // An equal key is not refused here: the new entry goes in front of it.
    const int i = lower_bound(ix, p, key, false);
    ix.count += 1;
    f.headers_dirty = true;
    return insert_at(ix, pn, pi, h - 1, n, i, entry);
}

int bt_delete(Index& ix, const std::uint8_t* key, std::int32_t pos) {
    IndexFile& f = *ix.file;
    if (ix.root == 0) return kStoreIndexDamaged;
    std::int32_t pn[kMaxHeight];
    int pi[kMaxHeight];
    std::int32_t n = ix.root;
    const int h = ix.height;
    for (int d = 0; d < h - 1; ++d) {
        std::uint8_t* p;
        if (int rc = tree_node(ix, n, false, &p)) return rc;
        const int i = lower_bound(ix, p, key, false);
        if (i >= count_of(p)) return kStoreIndexDamaged;
        pn[d] = n;
        pi[d] = i;
        n = L::get_i32(ent(p, ix.nonleaf_esize, i));
    }
    std::uint8_t* p;
    if (int rc = tree_node(ix, n, true, &p)) return rc;
    const int i = lower_bound(ix, p, key, false);
    // The search gives the first entry not below the key, which may be a different key, so
    // equality is tested. This and the test of the position come before the first change to the
    // tree.
    if (i >= count_of(p) || compare_key(ix, ent(p, ix.leaf_esize, i) + ix.leaf_koff, key) != 0)
        return kStoreIndexDamaged;
    if (!ix.dup && L::get_i32(ent(p, ix.leaf_esize, i)) != pos) return kStoreIndexDamaged;
    ++f.generation;
    ix.count -= 1;
    f.headers_dirty = true;
    if (int rc = remove_at(ix, pn, pi, h - 1, n, i)) return rc;
    // A non-leaf root with one child gives way to the child.
    while (ix.height > 1) {
        std::uint8_t* r;
        if (int rc = tree_node(ix, ix.root, false, &r)) return rc;
        if (count_of(r) != 1) break;
        f.pending_free.push_back(ix.root);
        ix.root = L::get_i32(ent(r, ix.nonleaf_esize, 0));
        ix.height -= 1;
    }
    return 0;
}

int bt_replace(Index& ix, const std::uint8_t* old_key, const std::uint8_t* new_key, std::int32_t pos, bool* done) {
    IndexFile& f = *ix.file;
    *done = false;
    if (ix.root == 0) return kStoreIndexDamaged;
    std::int32_t n = ix.root;
    for (int d = 0; d < ix.height - 1; ++d) {
        std::uint8_t* p;
        if (int rc = tree_node(ix, n, false, &p)) return rc;
        const int i = lower_bound(ix, p, old_key, false);
        if (i >= count_of(p)) return kStoreIndexDamaged;
        n = L::get_i32(ent(p, ix.nonleaf_esize, i));
    }
    std::uint8_t* p;
    if (int rc = tree_node(ix, n, true, &p)) return rc;
    const int i = lower_bound(ix, p, old_key, false);
    const int cnt = count_of(p);
    const int es = ix.leaf_esize, ko = ix.leaf_koff;
    if (i >= cnt || compare_key(ix, ent(p, es, i) + ko, old_key) != 0) return kStoreIndexDamaged;
    if (!ix.dup && L::get_i32(ent(p, es, i)) != pos) return kStoreIndexDamaged;
    // Strictly inside the leaf, the keys of no other node depend on it.
    if (i == 0 || i == cnt - 1) return 0;
    // The new key must lie strictly between its neighbours. Between 10 and 30, 20 can become 25,
    // but not 30.
    if (compare_key(ix, ent(p, es, i - 1) + ko, new_key) >= 0 ||
        compare_key(ix, new_key, ent(p, es, i + 1) + ko) >= 0)
        return 0;
    std::memcpy(ent(p, es, i) + ko, new_key, static_cast<std::size_t>(ix.key_length));
    mark_dirty(f, n);
    ++f.generation;
    *done = true;
    return 0;
}

const std::uint8_t* bt_headers(IndexFile& f) {
    // Brings the kept header bytes up to date from the fields in memory. The ends of the file go
    // into the first header only, the count and root into each member's own. The result points to
    // the file's own buffer.
    std::uint8_t* h = f.headers.data();
    L::put_i32(h + L::kHdrLogicalEnd, f.le);
    L::put_i32(h + L::kHdrPhysicalEnd, f.pe);
    for (const auto& m : f.members) {
        std::uint8_t* mh = h + L::kHeaderSize * m->member;
        L::put_i32(mh + L::kHdrActive, m->count);
        L::put_i32(mh + L::kHdrRoot, m->root);
    }
    return h;
}

int bt_compact(IndexFile& f) {
    while (!f.pending_free.empty()) {
        const std::int32_t last = f.le + 1 - f.node_size;
        // A freed node at the end of the body is simply dropped. This has to come first, or
        // relocate would try to move a node that is no longer in a tree. With nodes A B C D and B
        // and D free, D is dropped, then C moves to B's place, and the body is A C.
        auto it = std::find(f.pending_free.begin(), f.pending_free.end(), last);
        if (it != f.pending_free.end()) {
            f.pending_free.erase(it);
            vacate_last(f);
            continue;
        }
        const std::int32_t to = f.pending_free.back();
        f.pending_free.pop_back();
        if (int rc = relocate(f, last, to)) {
            // The tree may be half changed after a failed move, so the remaining places are
            // forgotten and not filled later.
            f.pending_free.clear();
            return rc;
        }
        vacate_last(f);
    }
    return 0;
}

int bt_write_back(IndexFile& f) {
    const std::size_t ns = static_cast<std::size_t>(f.node_size);
    // One write per run of dirty nodes side by side in the file, gathered
    // from the chunks that hold them. The nodes count as written once
    // gathered: a write that fails leaves the file to the rebuild.
    GatherWrite out(*f.io, f.handle);
    for (std::size_t c = 0; c < f.dirty.size() && f.dirty_nodes > 0; ++c) {
        while (f.dirty[c] != 0) {
            const std::uint32_t bits = f.dirty[c];
            // The lowest dirty node starts the run and b ends it: bits 01110 give a = 1 and b = 4.
            const int a = __builtin_ctz(bits);
            int b = a;
            while (b < kChunk && ((bits >> b) & 1u) != 0) ++b;
            const std::int64_t off = static_cast<std::int64_t>(c * kChunk + static_cast<std::size_t>(a)) * f.node_size;
            const std::uint8_t* p = f.chunks[c].get() + static_cast<std::size_t>(a) * ns;
            f.unsynced = true;
            if (int rc = out.add(p, static_cast<std::size_t>(b - a) * ns, off)) return rc;
            // Clears bits a to b - 1: for a = 1 and b = 4 the mask is 01111 without 00001, that is
            // 01110. A run up to the chunk's end has its own case, since a shift by the full 32
            // bits would be undefined.
            f.dirty[c] &= ~((b == kChunk ? ~0u : (1u << b) - 1) & ~((1u << a) - 1));
            f.dirty_nodes -= static_cast<std::size_t>(b - a);
        }
    }
    // The nodes go out before the headers, so the headers that name new roots and a new end are
    // written after the nodes they refer to.
    if (int rc = out.flush()) return rc;
    if (f.headers_dirty) {
        const std::uint8_t* h = bt_headers(f);
        f.unsynced = true;
        if (int rc = write_full(*f.io, f.handle, h, f.headers.size(), 0)) return rc;
        // Cleared only after the write succeeded, so a failed header write is tried again by the
        // next call.
        f.headers_dirty = false;
    }
    return 0;
}

} // namespace db::engine
