// An independent reader of the data and index files for the store tests:
// reads the files from disk and checks the layout and the trees against the
// live data records. It shares no code with the store.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/params.h"
#include "tests/db/store_test_support.h"

namespace storetest {

// Reads finished data and index files as raw bytes and reports where they break the expected
// layout. For a data file, validate follows the chain of deleted slots and takes the remaining
// slots as live. For a key, record_key turns those live records into the entries that should
// exist, while a walk from the root collects the entries that do, and the two lists must match.
// The header and the node positions are tested on the way. The files must be closed first, since
// only their contents on disk are seen.
struct TreeStats {
    // Number of levels from the root down to the leaves, or 0 for an empty tree.
    int height = 0;
    int nodes = 0;
};

inline std::vector<std::uint8_t> record_key(const db::IndexSpec& ix, const std::uint8_t* rec, std::int32_t pos,
                                            bool* null) {
    std::vector<std::uint8_t> k;
    for (const db::Segment& s : ix.segments)
        for (int i = 0; i < s.length; ++i) {
            // An odd mode takes the segment's bytes from last to first. An integer stored low byte
            // first thus sorts by value: 300, stored as 44, 1, becomes 1, 44.
            std::uint8_t b = (s.mode & 1) ? rec[s.offset + s.length - 1 - i] : rec[s.offset + i];
            // Modes from 2 up fold lower case ASCII letters to upper case, such as 97 to 65.
            if (s.mode >= 2 && b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 32);
            k.push_back(b);
        }
    *null = ix.null_key && std::all_of(k.begin(), k.end(), [&](std::uint8_t b) { return b == ix.empty_char; });
    // Appended after the null test, because position bytes would keep a key of empty characters
    // from being recognised as null.
    if (ix.duplicates) {
        const auto u = static_cast<std::uint32_t>(pos);
        for (int sh = 24; sh >= 0; sh -= 8) k.push_back(static_cast<std::uint8_t>(u >> sh));
    }
    return k;
}

// Checks every data and index file of spec in the current directory; returns
// the problems found (empty = sound). stats, when given, gets each key's
// tree height and node count.
inline std::vector<std::string> validate(const db::ParamSpec& spec, std::map<int, TreeStats>* stats = nullptr) {
    std::vector<std::string> bad;
    auto problem = [&](const std::string& s) {
        // Capped at 50, which also ends the tree walk below, so a badly damaged file does not
        // flood the report.
        if (bad.size() < 50) bad.push_back(s);
    };
    const int node_size = spec.node_sectors * 128;
    for (const db::DataFileSpec& df : spec.data_files) {
        const auto b = read_bytes(df.file_name);
        // The fields read below lie in a 64-byte header. Without it the live records are unknown,
        // so the indexes of this file are skipped as well.
        if (b.size() < 64) {
            problem(df.file_name + ": short");
            continue;
        }
        const int reclen = i16(b, 4);
        // The first slot starts at the first multiple of the record length that is not below 128:
        // 144 for length 24, 200 for length 100.
        const std::int32_t first = ((128 + reclen - 1) / reclen) * reclen;
        // Both ends are offsets of a last byte, not sizes, hence the + 1 wherever they are
        // compared with a size or a start.
        const std::int32_t le = i32(b, 28), pe = i32(b, 32);
        if (static_cast<std::int64_t>(b.size()) != pe + 1LL) problem(df.file_name + ": size is not physical end + 1");
        if (le > pe || (le + 1 - first) % reclen != 0) problem(df.file_name + ": bad logical end");
        for (std::int32_t i = 64; i < first && i < static_cast<std::int32_t>(b.size()); ++i)
            if (b[static_cast<std::size_t>(i)] != 0) {
                problem(df.file_name + ": gap before first slot not zero");
                break;
            }
        // Slots between the logical and the physical end are reserved but not yet used, and start
        // with 0xFF.
        for (std::int64_t q = le + 1; q <= pe; q += reclen)
            if ((q - first) % reclen == 0 && b[static_cast<std::size_t>(q)] != 0xFF)
                problem(df.file_name + ": slot past logical end not 0xFF at " + std::to_string(q));
        std::set<std::int32_t> deleted;
        for (std::int32_t at = i32(b, 24); at != 0;) {
            // The range tests come first so that the last one cannot index outside the file. A
            // position met twice is a loop, and stopping there keeps the walk finite.
            if (at < first || at > le || (at - first) % reclen != 0 || deleted.count(at) || b[static_cast<std::size_t>(at)] != 0xFF) {
                problem(df.file_name + ": bad deleted chain at " + std::to_string(at));
                break;
            }
            deleted.insert(at);
            // A deleted slot holds 0xFF in its first byte and the position of the next deleted
            // slot in the four bytes after it. Zero ends the chain.
            at = i32(b, static_cast<std::size_t>(at) + 1);
        }
        std::vector<std::int32_t> live;
        for (std::int32_t p = first; p + reclen - 1 <= le; p += reclen)
            if (!deleted.count(p)) live.push_back(p);
        if (i32(b, 20) != static_cast<std::int32_t>(live.size())) problem(df.file_name + ": active count wrong");

        for (const db::IndexFileSpec& xf : df.index_files) {
            const auto x = read_bytes(xf.file_name);
            const int members = static_cast<int>(xf.indexes.size()) - 1;
            // Nodes follow one 64-byte header per key, rounded up to a whole node: four headers
            // with 128-byte nodes give 256, two headers with 1024-byte nodes give 1024.
            const std::int32_t first_node = ((64 * (members + 1) + node_size - 1) / node_size) * node_size;
            if (x.size() < static_cast<std::size_t>(first_node)) {
                problem(xf.file_name + ": short");
                continue;
            }
            const std::int32_t xle = i32(x, 28), xpe = i32(x, 32);
            if (static_cast<std::int64_t>(x.size()) != xpe + 1LL) problem(xf.file_name + ": size is not physical end + 1");
            if ((xle + 1 - first_node) % node_size != 0 || xle > xpe) problem(xf.file_name + ": bad logical end");
            for (std::int32_t i = 64 * (members + 1); i < first_node; ++i)
                if (x[static_cast<std::size_t>(i)] != 0) {
                    problem(xf.file_name + ": gap before first node not zero");
                    break;
                }
            for (std::int64_t q = xle + 1; q + node_size - 1 <= xpe; q += node_size)
                if (x[static_cast<std::size_t>(q)] != 0xFF) problem(xf.file_name + ": node past logical end not 0xFF");
            // Shared by all keys of the file, so a node reached from two trees is noticed, and the
            // total can be compared with the file's body at the end.
            std::set<std::int32_t> seen;
            for (const db::IndexSpec& ix : xf.indexes) {
                const std::string who = xf.file_name + " key " + std::to_string(ix.key_number) + ": ";
                const std::size_t h = 64 * static_cast<std::size_t>(ix.member);
                const int kl = ix.key_length;
                // Entry sizes and key offsets. Non-leaf entries are a 4-byte child position and
                // the key. Leaf entries of a unique key have a 4-byte record position in front,
                // while those with duplicates carry it inside the key. A unique key of length 2
                // takes 6 bytes in both; a length of 14 with duplicates takes 14 in a leaf and 18
                // above.
                const int les = ix.duplicates ? kl : kl + 4, lko = ix.duplicates ? 0 : 4, nes = kl + 4;
                std::vector<std::pair<std::vector<std::uint8_t>, std::int32_t>> want;
                for (std::int32_t p : live) {
                    bool null;
                    auto k = record_key(ix, &b[static_cast<std::size_t>(p)], p, &null);
                    if (!null) want.emplace_back(k, p);
                }
                std::sort(want.begin(), want.end());
                std::vector<std::pair<std::vector<std::uint8_t>, std::int32_t>> got;
                if (i32(x, h + 20) != static_cast<std::int32_t>(want.size())) problem(who + "header key count wrong");
                // Node positions of one level from left to right, starting with the root. An empty
                // tree has root 0 and skips the walk.
                std::vector<std::int32_t> level;
                if (i32(x, h + 40) != 0) level.push_back(i32(x, h + 40));
                int depth = 0;
                TreeStats st;
                while (!level.empty() && bad.size() < 50) {
                    ++depth;
                    std::vector<std::int32_t> below;
                    bool leaf_level = false;
                    for (std::size_t n = 0; n < level.size(); ++n) {
                        const std::int32_t pos = level[n];
                        // Must pass before the node is read, since the position comes from the
                        // file. On failure both lists are emptied, which ends the walk of this
                        // tree.
                        if (pos < first_node || pos % node_size != 0 || pos + node_size - 1 > xle || seen.count(pos)) {
                            problem(who + "bad or shared node " + std::to_string(pos));
                            level.clear();
                            below.clear();
                            break;
                        }
                        seen.insert(pos);
                        ++st.nodes;
                        const std::uint8_t* p = &x[static_cast<std::size_t>(pos)];
                        const bool leaf = p[12] == 1;
                        // The first node decides for its level, so a tree with leaves at unequal
                        // depths shows up as a mixed level.
                        if (n == 0) leaf_level = leaf;
                        if (leaf != leaf_level) problem(who + "leaves at different depths");
                        if (p[13] != ix.member) problem(who + "node member number wrong");
                        const int cnt = i16(x, static_cast<std::size_t>(pos) + 8);
                        const int es = leaf ? les : nes, ko = leaf ? lko : 4;
                        // The 14 bytes before the entries are the node's own header. A count that
                        // does not fit would lead the entry loop out of the node, so the node is
                        // skipped along with whatever lies below it.
                        if (cnt <= 0 || 14 + cnt * es > node_size) {
                            problem(who + "bad entry count");
                            continue;
                        }
                        if (i16(x, static_cast<std::size_t>(pos) + 10) != cnt * es) problem(who + "bytes used wrong");
                        for (int i = 14 + cnt * es; i < node_size; ++i)
                            if (p[i] != 0) {
                                problem(who + "unused node bytes not zero");
                                break;
                            }
                        // Neighbours are taken from the level list built from the parents, so the
                        // stored links are tested against the tree's structure. The outer ends
                        // must hold 0.
                        const std::int32_t want_prev = n == 0 ? 0 : level[n - 1];
                        const std::int32_t want_next = n + 1 == level.size() ? 0 : level[n + 1];
                        if (i32(x, static_cast<std::size_t>(pos) + 4) != want_prev ||
                            i32(x, static_cast<std::size_t>(pos)) != want_next)
                            problem(who + "level links wrong at " + std::to_string(pos));
                        for (int i = 0; i < cnt; ++i) {
                            const std::uint8_t* e = p + 14 + i * es;
                            std::vector<std::uint8_t> key(e + ko, e + ko + kl);
                            if (leaf) {
                                // The position inside a duplicates key is stored high byte first
                                // so that it sorts, unlike the separate position of a unique key,
                                // which is low byte first.
                                const std::int32_t rp = ix.duplicates
                                                            ? static_cast<std::int32_t>((std::uint32_t(e[kl - 4]) << 24) |
                                                                                        (std::uint32_t(e[kl - 3]) << 16) |
                                                                                        (std::uint32_t(e[kl - 2]) << 8) | e[kl - 1])
                                                            : i32(x, static_cast<std::size_t>(pos) + 14 + static_cast<std::size_t>(i * es));
                                got.emplace_back(key, rp);
                            } else {
                                const std::int32_t child = i32(x, static_cast<std::size_t>(pos) + 14 + static_cast<std::size_t>(i * es));
                                // Added without a test, because the next round checks each
                                // position before using it.
                                below.push_back(child);
                                // The child's highest key must equal this entry's key.
                                if (child >= first_node && child + node_size - 1 <= xle && child % node_size == 0) {
                                    const std::uint8_t* c = &x[static_cast<std::size_t>(child)];
                                    const int cc = i16(x, static_cast<std::size_t>(child) + 8);
                                    const bool cl = c[12] == 1;
                                    const int ces = cl ? les : nes, cko = cl ? lko : 4;
                                    // The child's own count is not yet verified at this point, so
                                    // it is bounded here before its last entry is compared.
                                    if (cc > 0 && 14 + cc * ces <= node_size &&
                                        std::memcmp(c + 14 + (cc - 1) * ces + cko, key.data(), static_cast<std::size_t>(kl)) != 0)
                                        problem(who + "non-leaf key is not the child's highest key");
                                }
                            }
                        }
                    }
                    if (leaf_level) break;
                    level = below;
                }
                st.height = depth;
                if (stats) (*stats)[ix.key_number] = st;
                auto before = [&](std::vector<std::uint8_t> a, std::vector<std::uint8_t> b) {
                    if (ix.key_type == 1) { // compared from the last byte backwards
                        std::reverse(a.begin(), a.end());
                        std::reverse(b.begin(), b.end());
                    }
                    return a < b;
                };
                // The comparison is strict, so two equal keys are an error too. Keys with
                // duplicates still differ in their position bytes.
                for (std::size_t i = 1; i < got.size(); ++i)
                    if (!before(got[i - 1].first, got[i].first)) {
                        problem(who + "leaf keys out of order");
                        break;
                    }
                // The expected list is in plain byte order, while a key of type 1 is stored in
                // another order, so a sorted copy is compared.
                std::vector<std::pair<std::vector<std::uint8_t>, std::int32_t>> sorted_got = got;
                std::sort(sorted_got.begin(), sorted_got.end());
                if (sorted_got != want) problem(who + "entries differ from the live records");
            }
            // Counts the nodes up to the logical end. With a first node at 256 and an end at 255
            // this is 0. A node inside the body that no tree reaches makes the numbers differ.
            const std::int32_t body = (xle + 1 - first_node) / node_size;
            if (static_cast<std::int32_t>(seen.size()) != body)
                problem(xf.file_name + ": body holds nodes outside the trees");
        }
    }
    return bad;
}

inline std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "\n";
    return s;
}

} // namespace storetest
