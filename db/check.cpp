// The integrity check. Every number read from a file (counts, positions,
// lengths) is checked against the file's size before it is used, so a
// damaged or hostile file gives problems and never a read out of bounds;
// every walk is bounded by the nodes or slots the file can hold, so it ends.
#include "db/check.h"

#include "db/layout.h"
#include "db/store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

namespace db {
namespace integrity {

namespace L = db::layout;

// Fills bytes with the whole file in one go, so the later checks work on memory and not on the
// open handle. An empty file succeeds with an empty vector, so callers must test the length before
// they read a header. On failure the text in error completes a sentence that starts with the
// file's name.
bool read_file(FileIO& io, const std::string& name, std::vector<std::uint8_t>* bytes,
               std::string* error) {
    bytes->clear();
    const int h = io.open(name.c_str(), false, false);
    if (h < 0) {
        // A link or a FIFO where the file should be is refused as such.
        *error = errno == ELOOP || errno == EINVAL || errno == EISDIR ? open_failure_text(errno)
                                                                      : "cannot be opened";
        return false;
    }
    // The size is tested before the resize, so a huge or failed size is not turned into an
    // allocation.
    const std::int64_t size = io.size(h);
    if (size < 0 || size > L::kMaxFileSize) {
        io.close(h);
        *error = size < 0 ? "its size cannot be read" : "is larger than a store file can be";
        return false;
    }
    bytes->resize(static_cast<std::size_t>(size));
    std::int64_t done = 0;
    while (done < size) {
        const long n = io.pread(h, bytes->data() + done, static_cast<std::size_t>(size - done), done);
        // A read may return fewer bytes than asked, and the loop then goes on from done. Zero
        // counts as a failure too: a file that became shorter after its size was taken would
        // otherwise keep the loop running without progress.
        if (n <= 0) {
            io.close(h);
            *error = "cannot be read";
            return false;
        }
        done += n;
    }
    io.close(h);
    return true;
}

// Works out how many entries a node can hold from its size and the key length. With nodes of 512
// bytes, a 14-byte node header and keys of 8 bytes, 498 bytes remain. Unique keys give 498 / 12 =
// 41 entries in leaves and non-leaves and a leaf limit of 41 * 12 - 8 = 484. With duplicates a
// leaf holds 498 / 8 = 62 entries, with a limit of 61 * 8 = 488. On refusal out is left untouched.
bool index_limits(int node_size, int key_length, int key_type, bool duplicates,
                  IndexLimits* out) {
    if (key_type != 0 && key_type != 1)
        return false;
    // With duplicates the last four bytes of the key are the record's position, so a length of 4
    // or less would leave no byte for the key itself.
    if (key_length < 1 || key_length > L::kMaxKeyLength || (duplicates && key_length <= 4))
        return false;
    if (node_size <= L::kNodeHeaderSize)
        return false;
    const int l = key_length; // no compression bits in the key types used
    IndexLimits r;
    r.node_bytes = node_size - L::kNodeHeaderSize;
    r.nonleaf_entries = r.node_bytes / (l + 4);
    // In 498 usable bytes a key of 162 bytes still fits three times (498 / 166 = 3), while one of
    // 163 gives 498 / 167 = 2 and is refused.
    if (r.nonleaf_entries < 3)
        return false;
    // A leaf entry with duplicates is just the key, since the position is part of it. Without
    // duplicates the position takes four bytes of its own in front of the key. Non-leaf entries
    // have a four-byte child position in both cases.
    if (duplicates) {
        r.leaf_entries = r.node_bytes / l;
        r.leaf_limit = (r.leaf_entries - 1) * l;
        r.leaf_entry_size = l;
    } else {
        r.leaf_entries = r.nonleaf_entries;
        r.leaf_limit = r.nonleaf_entries * (l + 4) - l;
        r.leaf_entry_size = l + 4;
    }
    r.nonleaf_entry_size = l + 4;
    *out = r;
    return true;
}

// Type 1 compares from the last byte down, which orders keys as unsigned little-endian numbers;
// the other type compares from the first byte on. The bytes 01 02 against 02 01 give 1 for type 1
// (513 against 258) and -1 for type 0.
int compare_keys(int key_type, const std::uint8_t* a, const std::uint8_t* b, int n) {
    if (key_type == 1) {
        for (int i = n - 1; i >= 0; --i)
            if (a[i] != b[i])
                return a[i] < b[i] ? -1 : 1;
        return 0;
    }
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// Builds the key a record should have, by joining its segments, so that check_index can compare it
// byte for byte with the stored entry. The caller must supply record_length readable bytes at
// record. A false return depends on the index's declaration and the record length, not on what the
// record contains, and leaves is_null unset.
bool build_key(const IndexSpec& index, const std::uint8_t* record, int record_length,
               std::int32_t position, std::vector<std::uint8_t>* key, bool* is_null) {
    const int body = index.duplicates ? index.key_length - 4 : index.key_length;
    if (body < 1 || index.key_length > L::kMaxKeyLength)
        return false;
    key->clear();
    for (const Segment& s : index.segments) {
        // The end of the segment is tested by subtraction, so a huge offset cannot overflow an
        // addition. In a record of 100 bytes, offset 98 with length 4 is refused because 98 > 96.
        if (s.offset < 0 || s.length < 1 || s.length > body ||
            s.offset > record_length - s.length || s.mode < 0 || s.mode > 3)
            return false;
        const std::uint8_t* f = record + s.offset;
        for (int i = 0; i < s.length; ++i) {
            // Modes 1 and 3 take the field backwards, so a little-endian number 2C 01 (300) goes
            // into the key as 01 2C and sorts by value in a comparison from the first byte. Modes
            // 2 and 3 also turn a to z into capitals; bytes outside that range stay as they are.
            std::uint8_t c = (s.mode == 1 || s.mode == 3) ? f[s.length - 1 - i] : f[i];
            if (s.mode >= 2 && c >= 'a' && c <= 'z')
                c = static_cast<std::uint8_t>(c - 'a' + 'A');
            key->push_back(c);
        }
    }
    // The segments must fill the body exactly. Callers compare key_length bytes of the result with
    // memcmp, so a shorter key would be read past its end.
    if (static_cast<int>(key->size()) != body)
        return false;
    // The null test has to come before the position is added, as the suffix would make nearly any
    // empty key look filled.
    bool all_empty = true;
    for (std::uint8_t c : *key)
        all_empty = all_empty && c == static_cast<std::uint8_t>(index.empty_char);
    *is_null = index.null_key && all_empty;
    if (index.duplicates) {
        key->resize(key->size() + 4);
        // The position is stored big-endian, so two keys with equal bodies sort by position when
        // compared from the first byte. check_index reads it back from the same four bytes.
        L::put_u32be(key->data() + body, static_cast<std::uint32_t>(position));
    }
    return true;
}

// Sorts the slots of a data file into deleted and live ones, using a logical end forced to fit the
// file. The caller must make sure that bytes holds a full header and that record_length is
// positive, since the code divides by it. The raw header values are kept in the result too, so the
// caller can report them.
void scan_data_file(const std::vector<std::uint8_t>& bytes, std::int32_t record_length,
                    DataScan* out) {
    DataScan s;
    s.record_length = record_length;
    s.first_slot = L::first_slot(record_length);
    s.file_size = static_cast<std::int64_t>(bytes.size());
    s.header_logical_end = L::get_i32(bytes.data() + L::kHdrLogicalEnd);
    s.header_first_deleted = L::get_i32(bytes.data() + L::kHdrFirstDeleted);

    const std::int64_t base = s.first_slot - 1; // logical end of an empty file
    std::int64_t whole = 0;                     // whole slots the file holds
    if (s.file_size > s.first_slot)
        whole = (s.file_size - s.first_slot) / record_length;
    // The logical end is the last byte of the last slot in use. It is raised to base, cut to the
    // whole slots present, then rounded down to the end of a slot. With records of 100 bytes, a
    // first slot at 200 and a file of 650 bytes, base is 199 and four slots fit; a header value of
    // 450 becomes 199 + 2 * 100 = 399, two slots in use.
    std::int64_t le = s.header_logical_end;
    le = std::max(le, base);
    le = std::min(le, base + whole * record_length);
    le = base + ((le - base) / record_length) * record_length;
    s.logical_end = static_cast<std::int32_t>(le);

    // The chain is followed only from the header: a live record may begin
    // with 0xFF too (a golfer whose ID has 0xFF as its low byte).
    std::int32_t p = s.header_first_deleted;
    // The order of the tests matters: the range and link tests come before bytes[p] is read and
    // before the next link is taken from p + 1. The walk ends because an accepted position goes
    // into deleted, and meeting it again breaks the chain.
    while (p != 0) {
        const char* why = nullptr;
        if (p < s.first_slot || static_cast<std::int64_t>(p) + record_length - 1 > le)
            why = "outside the slots in use";
        else if (p % record_length != 0)
            why = "not at the start of a slot";
        else if (static_cast<std::int64_t>(p) + 5 > s.file_size)
            why = "too short to hold a link";
        else if (bytes[static_cast<std::size_t>(p)] != L::kDeletedMark)
            why = "a slot that does not start with 0xFF";
        else if (s.deleted.count(p) != 0)
            why = "a slot already on the chain (a cycle)";
        if (why) {
            s.chain_broken = true;
            s.broken_link = p;
            s.broken_reason = why;
            break;
        }
        s.chain.push_back(p);
        s.deleted.insert(p);
        p = L::get_i32(bytes.data() + p + 1);
    }
    // A slot counts as live if the chain did not reach it. After a broken chain, deleted slots
    // beyond the break therefore land in live as well, and the count and index checks may report
    // further problems that come from that one break.
    for (std::int64_t q = s.first_slot; q + record_length - 1 <= le; q += record_length)
        if (s.deleted.count(static_cast<std::int32_t>(q)) == 0)
            s.live.push_back(static_cast<std::int32_t>(q));
    *out = std::move(s);
}

} // namespace integrity

namespace {

// Declared ahead because check_data_set, which takes the lock around it, stands before its
// definition.
int check_files(const char* par_path, std::vector<std::string>* problems, FileIO& io);

namespace L = db::layout;
using integrity::DataScan;
using integrity::IndexLimits;

std::string num(long long v) { return std::to_string(v); }

std::string hex_key(const std::uint8_t* p, int n) {
    std::string s;
    char b[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}

// Collects the problems of one file, naming it; past a cap they are only
// counted, so a file of noise does not bury the first findings.
class Report {
public:
    // The report holds a pointer to the caller's list, which must outlive it. Pass it by
    // reference: a copy would keep counts of its own and could write a second closing line.
    Report(std::vector<std::string>* out, std::string prefix) : out_(out), prefix_(std::move(prefix)) {}
    // The closing line is written when the report goes out of scope, so its place in the list
    // depends on where that scope ends. With 43 problems the list gets 40 of them and then a line
    // saying that 3 more are not shown.
    ~Report() {
        if (dropped_ > 0)
            out_->push_back(prefix_ + ": " + num(dropped_) + " more problems not shown");
    }
    void add(const std::string& what) {
        if (shown_ < kCap) {
            out_->push_back(prefix_ + ": " + what);
            ++shown_;
        } else {
            ++dropped_;
        }
    }
    int count() const { return shown_ + dropped_; }

private:
    static constexpr int kCap = 40;
    std::vector<std::string>* out_;
    std::string prefix_;
    int shown_ = 0;
    int dropped_ = 0;
};

void expect16(Report& r, const std::uint8_t* h, int off, int want, const char* what) {
    const int got = L::get_i16(h + off);
    if (got != want)
        r.add(std::string(what) + " is " + num(got) + ", should be " + num(want));
}

void expect32(Report& r, const std::uint8_t* h, int off, std::int32_t want, const char* what) {
    const std::int32_t got = L::get_i32(h + off);
    if (got != want)
        r.add(std::string(what) + " is " + num(got) + ", should be " + num(want));
}

// The byte is read unsigned, so want must lie between 0 and 255; a -1, as used for the 16-bit and
// 32-bit fields of member headers, could not match here.
void expect8(Report& r, const std::uint8_t* h, int off, int want, const char* what) {
    if (h[off] != want)
        r.add(std::string(what) + " is " + num(h[off]) + ", should be " + num(want));
}

// Index members have a flag of their own. check_index tests those, while the flag in the first
// header of an index file is tested once by check_index_file.
void check_state_flag(Report& r, const std::uint8_t* h) {
    const int f = h[L::kHdrStateFlag];
    if (f == L::kStateChanged)
        r.add("state flag 255: the file was not closed properly");
    else if (f == L::kStateCompacted)
        r.add("state flag 99: the data file was compacted, its indexes must be rebuilt");
    else if (f != L::kStateClosed)
        r.add("state flag is " + num(f) + ", should be 0");
}

// The live records of a data file, by slot position, for the index checks.
struct LiveRecords {
    // Stays false when the data file cannot be read, is shorter than a header, or has a record
    // length that differs from golf.par or is not positive. The index files are then still checked
    // for their structure, but not against the records.
    bool usable = false; // false: the data file is too damaged to compare with
    std::int32_t record_length = 0;
    // This and scan point at locals of check_data_file, which live until its index files have been
    // checked.
    const std::vector<std::uint8_t>* bytes = nullptr;
    const DataScan* scan = nullptr;
    std::set<std::int32_t> live;
};

// The key points into the buffer of the index file, so that buffer must not be resized while
// entries are in use.
struct LeafEntry {
    std::int32_t position;
    const std::uint8_t* key; // key_length bytes (duplicates: position suffix included)
};

// One index (host or member) of an index file.
void check_index(Report& r, const std::vector<std::uint8_t>& file, int member,
                 const IndexSpec& spec, int node_size, std::int32_t first_node,
                 std::int32_t node_end, int members, const LiveRecords& data,
                 std::set<std::int32_t>* visited) {
    const std::string who = "key " + num(spec.key_number) + ": ";
    // The headers lie one after another, the host's first. check_index_file has made sure that the
    // file holds all of them, so this pointer needs no test of its own.
    const std::uint8_t* h = file.data() + L::kHeaderSize * member;
    expect16(r, h, L::kHdrVersion, L::kVersion, (who + "version").c_str());
    expect16(r, h, L::kHdrNodeSize, node_size, (who + "node size").c_str());
    expect16(r, h, L::kHdrFileType, L::kFileTypeIndex, (who + "file type").c_str());
    expect8(r, h, L::kHdrKeyType, spec.key_type, (who + "key type").c_str());
    expect8(r, h, L::kHdrDuplicates, spec.duplicates ? 1 : 0, (who + "duplicate flag").c_str());
    expect16(r, h, L::kHdrKeyLength, spec.key_length, (who + "key length").c_str());
    expect16(r, h, L::kHdrMemberNumber, member, (who + "member number").c_str());
    // A member's header holds -1 in the fields that describe the whole file; the real values stand
    // in the host's header, where check_index_file reads them.
    if (member > 0) {
        check_state_flag(r, h);
        expect16(r, h, L::kHdrExtensionSize, -1, (who + "extension size").c_str());
        expect16(r, h, L::kHdrFileMode, -1, (who + "file mode").c_str());
        expect32(r, h, L::kHdrLogicalEnd, -1, (who + "logical end").c_str());
        expect32(r, h, L::kHdrPhysicalEnd, -1, (who + "physical end").c_str());
        expect16(r, h, L::kHdrMembers, -1, (who + "additional indexes").c_str());
    } else {
        expect16(r, h, L::kHdrMembers, members, (who + "additional indexes").c_str());
    }
    IndexLimits lim;
    if (!integrity::index_limits(node_size, spec.key_length, spec.key_type, spec.duplicates, &lim)) {
        r.add(who + "golf.par declares a key that cannot live in nodes of " + num(node_size) +
              " bytes (key type " + num(spec.key_type) + ", length " + num(spec.key_length) + ")");
        return;
    }
    expect16(r, h, L::kHdrLeafLimit, lim.leaf_limit, (who + "leaf limit").c_str());
    expect16(r, h, L::kHdrNodeBytes, lim.node_bytes, (who + "node size - 14").c_str());
    expect16(r, h, L::kHdrLeafEntries, lim.leaf_entries, (who + "entries per leaf").c_str());
    expect16(r, h, L::kHdrNonLeafEntries, lim.nonleaf_entries, (who + "entries per non-leaf").c_str());

    const int kl = spec.key_length;
    const std::int32_t root = L::get_i32(h + L::kHdrRoot);
    const std::int32_t header_count = L::get_i32(h + L::kHdrActive);
    std::vector<LeafEntry> leaves;
    bool tree_ok = true;

    if (root != 0) {
        struct Node {
            std::int32_t pos;
            const std::uint8_t* p;
            const std::uint8_t* parent_key; // the parent's entry for it, or null
        };
        // The tree is walked one level at a time, since the sibling links and the key order run
        // across a whole level. level and parent_keys go in step: parent_keys[i] is the entry
        // through which level[i] was reached, and the root has none.
        std::vector<std::int32_t> level{root};
        std::vector<const std::uint8_t*> parent_keys{nullptr};
        for (int depth = 0; tree_ok; ++depth) {
            if (depth > 64) {
                r.add(who + "tree deeper than 64 levels");
                tree_ok = false;
                break;
            }
            std::vector<Node> nodes;
            for (std::size_t i = 0; i < level.size(); ++i) {
                const std::int32_t pos = level[i];
                // This test must pass before file.data() + pos is used. With nodes of 512 bytes
                // and node_end 1535, a node at 1024 just fits, as 1024 + 511 = 1535. The sum is
                // made in 64 bits so that a position near the top of the range does not wrap.
                if (pos < first_node || pos % node_size != 0 ||
                    static_cast<std::int64_t>(pos) + node_size - 1 > node_end) {
                    r.add(who + "node position " + num(pos) + " at depth " + num(depth) +
                          " is not a node of the file");
                    tree_ok = false;
                    break;
                }
                // The set is shared by the indexes of the file, so a node that belongs to two
                // trees is found as well as a cycle within one. It also keeps the walk from
                // growing past the number of nodes in the file.
                if (!visited->insert(pos).second) {
                    r.add(who + "node " + num(pos) + " is reached twice");
                    tree_ok = false;
                    break;
                }
                nodes.push_back({pos, file.data() + pos, parent_keys[i]});
            }
            if (!tree_ok)
                break;
            // There is at least one node here: the first level is the root, and a non-leaf without
            // entries stops the walk before its children are taken. The first node's flag sets
            // what the whole level must be.
            const int leaf = nodes[0].p[L::kNodeLeaf];
            // The flags and counts of the level are settled before an entry is read. The loop over
            // the entries below relies on count being no more than max, which keeps it inside the
            // node.
            bool counts_ok = true;
            for (const Node& n : nodes) {
                const std::string at = who + "node " + num(n.pos) + ": ";
                const int flag = n.p[L::kNodeLeaf];
                if (flag != 0 && flag != 1) {
                    r.add(at + "leaf flag is " + num(flag));
                    counts_ok = false;
                    continue;
                }
                if (flag != leaf) {
                    r.add(at + "leaves at different depths (depth " + num(depth) + ")");
                    counts_ok = false;
                    continue;
                }
                if (n.p[L::kNodeMember] != member)
                    r.add(at + "member number is " + num(n.p[L::kNodeMember]) + ", should be " +
                          num(member));
                const int count = L::get_i16(n.p + L::kNodeCount);
                const int max = flag ? lim.leaf_entries : lim.nonleaf_entries;
                // Only an index's root leaf may be empty (an index whose
                // every key was deleted).
                const int min = (flag && depth == 0) ? 0 : 1;
                if (count < min || count > max) {
                    r.add(at + "holds " + num(count) + " entries, allowed " + num(min) + " to " +
                          num(max));
                    counts_ok = false;
                    continue;
                }
                const int esize = flag ? lim.leaf_entry_size : lim.nonleaf_entry_size;
                const int used = L::get_i16(n.p + L::kNodeBytesUsed);
                // A wrong number here is reported but does not stop the walk, which steps through
                // the node by count and entry size and does not use this field.
                if (used != count * esize)
                    r.add(at + "bytes used is " + num(used) + ", should be " + num(count * esize) +
                          " for " + num(count) + " entries");
            }
            if (!counts_ok) {
                tree_ok = false;
                break;
            }
            // Links of the level, left to right as the parents give the nodes.
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                // For a level of nodes 1024, 1536 and 2048, the middle one must link to 2048 and
                // back to 1024, and the outer ends must hold 0.
                const std::int32_t next = L::get_i32(nodes[i].p + L::kNodeNext);
                const std::int32_t prev = L::get_i32(nodes[i].p + L::kNodePrev);
                const std::int32_t want_next = i + 1 < nodes.size() ? nodes[i + 1].pos : 0;
                const std::int32_t want_prev = i > 0 ? nodes[i - 1].pos : 0;
                if (next != want_next)
                    r.add(who + "node " + num(nodes[i].pos) + " at depth " + num(depth) +
                          ": next link is " + num(next) + ", should be " + num(want_next));
                if (prev != want_prev)
                    r.add(who + "node " + num(nodes[i].pos) + " at depth " + num(depth) +
                          ": previous link is " + num(prev) + ", should be " + num(want_prev));
            }
            // Key order across the level, and each node's highest key
            // against its parent's entry.
            const std::uint8_t* last = nullptr;
            std::vector<std::int32_t> children;
            std::vector<const std::uint8_t*> child_keys;
            for (const Node& n : nodes) {
                const int count = L::get_i16(n.p + L::kNodeCount);
                const std::uint8_t* e = n.p + L::kNodeHeaderSize;
                const std::uint8_t* node_last = nullptr;
                for (int i = 0; i < count; ++i) {
                    const std::uint8_t* key;
                    if (leaf) {
                        // With duplicates the entry is the key and its last four bytes are the
                        // position. Without them the position comes first and the key follows at e
                        // + 4.
                        if (spec.duplicates) {
                            key = e;
                            leaves.push_back(
                                {static_cast<std::int32_t>(L::get_u32be(e + kl - 4)), key});
                        } else {
                            key = e + 4;
                            leaves.push_back({L::get_i32(e), key});
                        }
                        e += lim.leaf_entry_size;
                    } else {
                        key = e + 4;
                        children.push_back(L::get_i32(e));
                        child_keys.push_back(key);
                        e += lim.nonleaf_entry_size;
                    }
                    // last is kept from one node to the next, so the first key of a node must also
                    // be above the last key of its left neighbour. Equal keys are a problem even
                    // in an index with duplicates, because the position suffix makes those keys
                    // differ.
                    if (last && integrity::compare_keys(spec.key_type, last, key, kl) >= 0)
                        r.add(who + "node " + num(n.pos) + " entry " + num(i) + ": key " +
                              hex_key(key, kl) + " is not above the key before it " +
                              hex_key(last, kl));
                    last = key;
                    node_last = key;
                }
                // A parent's entry repeats the highest key of its child: leaves holding 10, 20 and
                // 30, 40 need the entries 20 and 40 above them. The root has no parent entry, and
                // an empty root leaf has no last key.
                if (n.parent_key && node_last && std::memcmp(node_last, n.parent_key, kl) != 0)
                    r.add(who + "node " + num(n.pos) + ": highest key " + hex_key(node_last, kl) +
                          " differs from its parent's entry " + hex_key(n.parent_key, kl));
            }
            if (leaf)
                break;
            // The children were gathered from left to right, so the next level is again in key
            // order. The parent keys point into the file's buffer and stay valid when the vectors
            // are moved.
            level = std::move(children);
            parent_keys = std::move(child_keys);
        }
    } else {
        // An empty index: nothing to walk.
    }

    if (!tree_ok)
        return; // the entries cannot be trusted enough to compare them

    // A root of 0 gets here with no leaves, so the header must then say 0, and below each live
    // record whose key is not null is reported as having no entry.
    if (header_count != static_cast<std::int32_t>(leaves.size()))
        r.add(who + "number of key values is " + num(header_count) + ", the leaves hold " +
              num(leaves.size()));

    if (!data.usable)
        return;
    // Every live record has exactly its own entry, and every entry is one.
    std::map<std::int32_t, int> seen;
    std::vector<std::uint8_t> want;
    // First from the entries to the records, then from the records to the entries. The position is
    // looked up among the live slots before the record is read, and it is this lookup that keeps a
    // damaged position from reading outside the data file.
    for (const LeafEntry& le : leaves) {
        if (data.live.count(le.position) == 0) {
            r.add(who + "entry " + hex_key(le.key, kl) + " points to " + num(le.position) +
                  ", which is not a live record");
            continue;
        }
        bool is_null = false;
        // A failure comes from the declaration and would repeat for every record, so it is
        // reported once and ends the comparison.
        if (!integrity::build_key(spec, data.bytes->data() + le.position, data.record_length,
                                  le.position, &want, &is_null)) {
            r.add(who + "golf.par declares a key that cannot be built from the records");
            return;
        }
        if (is_null)
            r.add(who + "record " + num(le.position) + " has a null key but an entry");
        else if (std::memcmp(want.data(), le.key, kl) != 0)
            r.add(who + "entry " + hex_key(le.key, kl) + " of record " + num(le.position) +
                  " differs from the record's key " + hex_key(want.data(), kl));
        // Testing for exactly 2 gives one message per record, even if it has three or more
        // entries.
        if (++seen[le.position] == 2)
            r.add(who + "record " + num(le.position) + " has more than one entry");
    }
    for (std::int32_t pos : data.live) {
        if (seen.count(pos) != 0)
            continue;
        bool is_null = false;
        if (!integrity::build_key(spec, data.bytes->data() + pos, data.record_length, pos, &want,
                                  &is_null)) {
            r.add(who + "golf.par declares a key that cannot be built from the records");
            return;
        }
        if (!is_null)
            r.add(who + "record " + num(pos) + " has no entry (its key " +
                  hex_key(want.data(), kl) + ")");
    }
}

// Checks what the indexes of one file share, then lets check_index walk each tree. Whatever would
// make positions meaningless (an unreadable file, missing headers, an impossible node size) ends
// the check here; a wrong logical or physical end is reported and the walk goes on.
void check_index_file(std::vector<std::string>* problems, FileIO& io, const ParamSpec& par,
                      const IndexFileSpec& spec, const LiveRecords& data) {
    Report r(problems, spec.file_name);
    std::vector<std::uint8_t> file;
    std::string error;
    if (!integrity::read_file(io, spec.file_name, &file, &error)) {
        r.add(error);
        return;
    }
    // The first index is the host, so the others count as members. An empty list gives -1 and is
    // refused before the first index is used.
    const int members = static_cast<int>(spec.indexes.size()) - 1;
    if (members < 0 || members > L::kMaxMembers) {
        r.add("golf.par declares " + num(members) + " additional indexes");
        return;
    }
    const std::int64_t headers = static_cast<std::int64_t>(L::kHeaderSize) * (members + 1);
    if (static_cast<std::int64_t>(file.size()) < headers) {
        r.add("file of " + num(file.size()) + " bytes is too short for its " + num(members + 1) +
              " headers");
        return;
    }
    const std::uint8_t* h = file.data();
    check_state_flag(r, h);
    // The node size is taken from the header and may be smaller than the largest one golf.par
    // allows: with node_sectors 4, values from 15 to 512 pass. It must be positive before it
    // serves as a divisor below.
    const int node_size = L::get_i16(h + L::kHdrNodeSize);
    const int max_node = par.node_sectors * 128;
    if (node_size <= L::kNodeHeaderSize || node_size > max_node) {
        r.add("node size is " + num(node_size) + ", should be 15 to " + num(max_node));
        return;
    }
    const std::int64_t size = static_cast<std::int64_t>(file.size());
    const std::int32_t first_node = L::first_node(node_size, members);
    const std::int32_t le = L::get_i32(h + L::kHdrLogicalEnd);
    const std::int32_t pe = L::get_i32(h + L::kHdrPhysicalEnd);
    if (pe != size - 1)
        r.add("physical end is " + num(pe) + ", the file's last byte is " + num(size - 1));
    bool le_ok = true;
    // The logical end is the last byte of a node: with nodes of 512 bytes 2047 fits, because 2048
    // is a multiple of 512. A value just below the first node means that no node is in use.
    if (static_cast<std::int64_t>(le) + 1 < first_node ||
        (static_cast<std::int64_t>(le) + 1) % node_size != 0 || le > size - 1) {
        r.add("logical end " + num(le) + " is not the end of a node within the file (first node " +
              num(first_node) + ", node size " + num(node_size) + ", file size " + num(size) + ")");
        // The trees are still walked after this; the nodes are then limited by the file's last
        // byte instead of the logical end.
        le_ok = false;
    } else if (le > pe) {
        r.add("logical end " + num(le) + " is past the physical end " + num(pe));
    }
    // Nodes must lie wholly in the file and within the logical end.
    std::int64_t node_end = std::min<std::int64_t>(le_ok ? le : size - 1, size - 1);
    if (le_ok) {
        // The nodes are counted and reported in one line, so that a long unused tail does not use
        // up the report's cap.
        int not_marked = 0;
        for (std::int64_t q = static_cast<std::int64_t>(le) + 1; q + node_size <= size; q += node_size)
            if (file[static_cast<std::size_t>(q)] != L::kDeletedMark)
                ++not_marked;
        if (not_marked > 0)
            r.add(num(not_marked) + " nodes past the logical end do not start with 0xFF");
    }
    std::set<std::int32_t> visited;
    for (int m = 0; m <= members; ++m)
        check_index(r, file, m, spec.indexes[static_cast<std::size_t>(m)], node_size, first_node,
                    static_cast<std::int32_t>(node_end), members, data, &visited);
}

// Checks the journal and the data file together, then the index files against the live records
// found. The index files are checked even when the data file is unusable.
void check_data_file(std::vector<std::string>* problems, FileIO& io, const ParamSpec& par,
                     const DataFileSpec& spec) {
    std::vector<std::uint8_t> file;
    DataScan scan;
    LiveRecords data;
    {
        // The report ends with this block, so its closing line comes before the problems of the
        // index files. file, scan and data stand outside because the index checks still need them.
        Report r(problems, spec.file_name);
        std::string error;
        std::vector<std::uint8_t> jnl;
        const std::string jname = integrity::journal_name(spec.file_name);
        // A journal that would undo something is the mark of an interrupted
        // change. One that undoes nothing (empty, torn, or ended by the
        // store with its magic cleared) is harmless.
        const bool jnl_there = io.exists(jname.c_str());
        const bool have_jnl = jnl_there && integrity::read_file(io, jname, &jnl, &error);
        if (jnl_there && !have_jnl)
            r.add("journal " + jname + " " + error);
        if (have_jnl && !integrity::is_redo_journal(jnl) && integrity::decode_journal(jnl).valid)
            r.add("undo journal " + jname + " would undo a change (" + num(jnl.size()) +
                  " bytes): a change was interrupted");
        if (!integrity::read_file(io, spec.file_name, &file, &error)) {
            r.add(error);
        } else if (file.size() < static_cast<std::size_t>(L::kHeaderSize)) {
            r.add("file of " + num(file.size()) + " bytes is too short for its header");
        } else {
            const std::uint8_t* h = file.data();
            expect16(r, h, L::kHdrVersion, L::kVersion, "version");
            expect16(r, h, L::kHdrFileType, L::kFileTypeData, "file type");
            check_state_flag(r, h);
            expect16(r, h, L::kHdrNodeSize, 0, "header bytes 2-3");
            expect8(r, h, L::kHdrKeyType, 0, "header byte 17");
            expect8(r, h, L::kHdrDuplicates, 1, "header byte 18");
            expect16(r, h, L::kHdrKeyLength, 0, "header bytes 58-59");
            expect16(r, h, L::kHdrMembers, 0, "header bytes 60-61");
            expect16(r, h, L::kHdrMemberNumber, 0, "header bytes 62-63");
            // The length must match golf.par and be positive before the scan, which divides by it.
            // On a mismatch the slots would be cut at the wrong places, so data stays unusable.
            const int rl = L::get_i16(h + L::kHdrRecordLength);
            if (rl != spec.record_length) {
                r.add("record length is " + num(rl) + ", golf.par declares " +
                      num(spec.record_length));
            } else if (rl <= 0) {
                r.add("record length " + num(rl) + " is not positive");
            } else {
                integrity::scan_data_file(file, rl, &scan);
                const std::int64_t size = static_cast<std::int64_t>(file.size());
                const std::int32_t pe = L::get_i32(h + L::kHdrPhysicalEnd);
                // The raw header value is judged here, while the search for unmarked slots below
                // starts from the scan's corrected logical end and so stays on slot boundaries.
                const std::int32_t le = scan.header_logical_end;
                if (pe != size - 1)
                    r.add("physical end is " + num(pe) + ", the file's last byte is " + num(size - 1));
                if (static_cast<std::int64_t>(le) + 1 < scan.first_slot ||
                    (static_cast<std::int64_t>(le) + 1) % rl != 0 || le > size - 1)
                    r.add("logical end " + num(le) + " is not the end of a slot within the file "
                          "(first slot " + num(scan.first_slot) + ", file size " + num(size) + ")");
                else if (le > pe)
                    r.add("logical end " + num(le) + " is past the physical end " + num(pe));
                if (scan.chain_broken)
                    r.add("deleted chain link " + num(scan.broken_link) + " after " +
                          num(scan.chain.size()) + " deleted records is " + scan.broken_reason);
                const std::int32_t active = L::get_i32(h + L::kHdrActive);
                if (active != static_cast<std::int32_t>(scan.live.size()))
                    r.add("active records is " + num(active) + ", the file holds " +
                          num(scan.live.size()) + " live records");
                int not_marked = 0;
                for (std::int64_t q = static_cast<std::int64_t>(scan.logical_end) + 1;
                     q + rl <= size; q += rl)
                    if (file[static_cast<std::size_t>(q)] != L::kDeletedMark)
                        ++not_marked;
                if (not_marked > 0)
                    r.add(num(not_marked) + " slots past the logical end do not start with 0xFF");
                // Set even if the chain or the logical end was reported: the live positions come
                // from the scan, and their slots lie wholly inside the file.
                data.usable = true;
                data.record_length = rl;
                data.bytes = &file;
                data.scan = &scan;
                data.live.insert(scan.live.begin(), scan.live.end());
            }
        }
        // Without a journal this is an empty one, so the code below can use it without a test.
        // torn_checkpoint gets a null pointer in that case and can tell a missing journal from an
        // empty one.
        const integrity::RedoJournal rj =
            have_jnl ? integrity::decode_redo_journal(jnl) : integrity::RedoJournal{};
        // journal_role gets the header without its length, so the size test must stand first.
        const bool spent = file.size() >= static_cast<std::size_t>(L::kHeaderSize) &&
                           integrity::journal_role(file.data(), rj) == integrity::JournalRole::kSpent;
        if (file.size() >= static_cast<std::size_t>(L::kHeaderSize)) {
            // A checkpoint cut short: its journal finishes it, or the
            // records it was writing may be torn.
            const std::uint8_t* h = file.data();
            // A text here means the file cannot be made whole, which outweighs the state of the
            // mark; the mark alone is reported only when the text is empty.
            const std::string torn =
                integrity::torn_checkpoint(h, have_jnl ? &rj : nullptr, rj.entries.size());
            if (!torn.empty())
                r.add("cannot be recovered whole: " + torn);
            else if (h[L::kHdrCheckpoint] == L::kCheckpointRunning)
                r.add("checkpoint mark set: the program stopped while it was bringing the file up to "
                      "date from its journal " + jname + "; qvlmend finishes it");
            else if (h[L::kHdrCheckpoint] != L::kCheckpointNone)
                r.add("checkpoint mark is " + num(h[L::kHdrCheckpoint]) + ", should be 0 or 1");
        }
        if (have_jnl && integrity::is_redo_journal(jnl) && !spent) {
            // Entries the data file already holds are harmless; one that
            // would still change it is a batch the data file never took.
            // Played back in order onto a copy, the entries must leave it
            // as it is. A spent journal is never played back: a later
            // session may have written over part of it.
            std::vector<std::uint8_t> after = file;
            bool past_end = false; // bytes past the file's end would change it
            // The order counts. If one entry writes A to a byte and a later one writes B, a file
            // that holds B is up to date, although the first entry alone would change it.
            for (const integrity::RedoEntry& e : rj.entries)
                for (const integrity::RedoRange& g : e.ranges) {
                    const std::size_t end = static_cast<std::size_t>(g.position) + g.bytes.size();
                    if (end > after.size()) {
                        past_end = past_end || !g.bytes.empty();
                        continue;
                    }
                    std::copy(g.bytes.begin(), g.bytes.end(), after.begin() + g.position);
                }
            // One extra byte makes the copy longer than the file and so different from it,
            // whatever the ranges held. The physical end is then not copied back below, since that
            // needs a copy no longer than the file.
            if (past_end) after.push_back(0);
            // The physical end is left out: the rebuild takes it from the
            // file's size, and growth a batch rolled back keeps is in no
            // entry.
            if (after.size() >= static_cast<std::size_t>(L::kHeaderSize) && file.size() >= after.size())
                std::copy(file.begin() + L::kHdrPhysicalEnd, file.begin() + L::kHdrPhysicalEnd + 4,
                          after.begin() + L::kHdrPhysicalEnd);
            if (after != file) {
                // Finds the first byte that differs. If the two differ only in length, this is the
                // size of the file.
                std::size_t at = 0;
                while (at < after.size() && at < file.size() && after[at] == file[at]) ++at;
                r.add("journal " + jname + " holds changes the data file does not (from byte " + num(at) +
                      "): a session was interrupted");
            }
        }
    }
    for (const IndexFileSpec& x : spec.index_files)
        check_index_file(problems, io, par, x, data);
}

} // namespace

// Returns 0 when the check could be carried out, not when the files are in order: what was found
// is in problems, which is added to and not cleared. Other values mean that the data set is in
// use, or that golf.par could not be read or was refused.
int check_data_set(const char* par_path, std::vector<std::string>* problems, FileIO& io) {
    // The files are read under the data set's lock (shared): never while
    // another program changes them.
    const bool own_lock = !store_lock_held();
    if (own_lock && store_lock(par_path, nullptr, true) == kStoreInUse) {
        problems->push_back(std::string(par_path) + ": " + store_in_use_text() + "; nothing was checked");
        return kStoreInUse;
    }
    const int rc = check_files(par_path, problems, io);
    // A caller that already held the lock keeps it; it is released here only if this call asked
    // for it.
    if (own_lock)
        store_unlock();
    return rc;
}

namespace {

// Expects the lock to be settled by check_data_set. If golf.par cannot be read or parsed there is
// no list of files, so its error is returned at once. After that, problems in one data file do not
// stop the check of the next, and the result is 0.
int check_files(const char* par_path, std::vector<std::string>* problems, FileIO& io) {
    std::vector<std::uint8_t> text;
    std::string error;
    if (!integrity::read_file(io, par_path, &text, &error)) {
        problems->push_back(std::string(par_path) + ": " + error);
        return kStoreParUnreadable;
    }
    ParamSpec par;
    int fil = 0;
    const int rc = parse_params(std::string(text.begin(), text.end()), &par, &fil);
    if (rc != 0) {
        problems->push_back(std::string(par_path) + ": refused with error " + num(rc) +
                            " at file or key " + num(fil));
        return rc;
    }
    for (const DataFileSpec& d : par.data_files)
        check_data_file(problems, io, par, d);
    return 0;
}

} // namespace

} // namespace db
