// The rebuild of a data set from its data files (see rebuild.h for the
// order of the steps and why).
#include "db/rebuild.h"

#include "db/check.h"
#include "db/layout.h"
#include "db/rebuild_internal.h"
#include "db/store.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <utility>

namespace db {
namespace integrity {

namespace L = db::layout;

namespace {

// Rebuilds the index files of a data set from the live records of its data files, after putting
// the data files themselves right. rebuild_data_set sees to the store lock, and rebuild_files
// drives one Rebuilder over the parsed parameter file. Redo journals are read first; then each
// data file has its journal played back, its header salvaged if need be, its slots scanned and
// mended, and its indexes written from that scan. Its state flag says changed during the work and
// closed with the last write. build_index_image lays out an index file in memory, leaves first and
// headers last.
struct Level {
    std::vector<std::int32_t> positions;
    // These point into the caller's entries and not into the image, which moves when it grows. The
    // entries must stay unchanged until the tree is finished.
    std::vector<const std::uint8_t*> last_keys; // highest key of each node
};

// Spreads n entries over as few nodes as hold at most per each, evenly.
std::vector<int> spread(int n, int per) {
    // Rounds up, so 10 entries at 4 per node take 13 / 4 = 3 nodes. The remainder goes to the
    // first nodes, here 4, 3 and 3. With n of 0 there are no nodes and the divisions in the loop
    // are not reached.
    const int nodes = (n + per - 1) / per;
    std::vector<int> sizes;
    for (int i = 0; i < nodes; ++i)
        sizes.push_back(n / nodes + (i < n % nodes ? 1 : 0));
    return sizes;
}

} // namespace

// Builds one tree for each index of the file, then fills in the headers, which need the roots and
// the final size. The entries must already be sorted by key, one list for each index in the order
// of spec.indexes; the order is not checked here. Both refusals come before the first change to
// the image, so a false result leaves it as it was.
bool build_index_image(const IndexFileSpec& spec, int node_size, int extension_size,
                       int file_mode, const std::vector<std::vector<IndexEntry>>& entries,
                       std::uint8_t state_flag, std::vector<std::uint8_t>* image) {
    const int members = static_cast<int>(spec.indexes.size()) - 1;
    if (members < 0 || members > L::kMaxMembers || entries.size() != spec.indexes.size())
        return false;
    std::vector<IndexLimits> limits(spec.indexes.size());
    for (std::size_t m = 0; m < spec.indexes.size(); ++m) {
        const IndexSpec& x = spec.indexes[m];
        if (!index_limits(node_size, x.key_length, x.key_type, x.duplicates, &limits[m]))
            return false;
        // The copies into the nodes take key_length bytes from each key, so a shorter key would be
        // read past its end.
        for (const IndexEntry& e : entries[m])
            if (static_cast<int>(e.key.size()) != x.key_length)
                return false;
    }
    // The headers fill the start of the file, so no node lies at position 0. That leaves 0 free to
    // mean no neighbour in a link and no tree in a root.
    const std::int32_t first = L::first_node(node_size, members);
    std::vector<std::uint8_t>& img = *image;
    img.assign(static_cast<std::size_t>(first), 0);
    std::vector<std::int32_t> roots(spec.indexes.size(), 0);

    // Growing the image may move it, which makes earlier pointers into it invalid. Nodes are
    // therefore remembered by position, and a pointer is taken anew after each call.
    auto new_node = [&]() {
        const auto pos = static_cast<std::int32_t>(img.size());
        img.resize(img.size() + static_cast<std::size_t>(node_size), 0);
        return pos;
    };
    // Runs when all nodes of a level exist, because a node's next link needs the position of a
    // node made after it. The first node gets 0 as previous and the last gets 0 as next.
    auto link_level = [&](const std::vector<std::int32_t>& level) {
        for (std::size_t i = 0; i < level.size(); ++i) {
            std::uint8_t* n = img.data() + level[i];
            L::put_i32(n + L::kNodeNext, i + 1 < level.size() ? level[i + 1] : 0);
            L::put_i32(n + L::kNodePrev, i > 0 ? level[i - 1] : 0);
        }
    };

    for (std::size_t m = 0; m < spec.indexes.size(); ++m) {
        const IndexSpec& x = spec.indexes[m];
        const IndexLimits& lim = limits[m];
        const std::vector<IndexEntry>& es = entries[m];
        // The root of an index without entries stays 0 and no node is made for it.
        if (es.empty())
            continue;
        const int kl = x.key_length;
        // Leaves.
        Level level;
        std::size_t at = 0;
        // Leaves are filled to one entry below their limit where that limit is 3 or more, so an
        // insert finds room before a split is needed. With a limit of 10, 25 entries go at 9 per
        // leaf into leaves of 9, 8 and 8.
        for (int count : spread(static_cast<int>(es.size()), std::max(2, lim.leaf_entries - 1))) {
            const std::int32_t pos = new_node();
            std::uint8_t* n = img.data() + pos;
            L::put_i16(n + L::kNodeCount, static_cast<std::int16_t>(count));
            L::put_i16(n + L::kNodeBytesUsed, static_cast<std::int16_t>(count * lim.leaf_entry_size));
            n[L::kNodeLeaf] = 1;
            n[L::kNodeMember] = static_cast<std::uint8_t>(m);
            std::uint8_t* e = n + L::kNodeHeaderSize;
            for (int i = 0; i < count; ++i, ++at) {
                // A key that allows duplicates has the record position within its key length, so a
                // separate position is stored for unique keys only.
                if (!x.duplicates) {
                    L::put_i32(e, es[at].position);
                    e += 4;
                }
                std::memcpy(e, es[at].key.data(), static_cast<std::size_t>(kl));
                e += kl;
            }
            level.positions.push_back(pos);
            // The inner loop has already moved at past this leaf, so its highest key is at at - 1.
            // spread gives each node at least one entry, which keeps that index valid.
            level.last_keys.push_back(es[at - 1].key.data());
        }
        link_level(level.positions);
        // Non-leaf levels up to a single root.
        while (level.positions.size() > 1) {
            // Each round builds the parents of the level below and ends when one node is left. A
            // single leaf is thus its own root. The floor of 2 children per node makes each level
            // smaller than the last; with 1 the loop would not end.
            Level up;
            std::size_t c = 0;
            for (int count : spread(static_cast<int>(level.positions.size()),
                                    std::max(2, lim.nonleaf_entries - 1))) {
                const std::int32_t pos = new_node();
                std::uint8_t* n = img.data() + pos;
                L::put_i16(n + L::kNodeCount, static_cast<std::int16_t>(count));
                L::put_i16(n + L::kNodeBytesUsed,
                           static_cast<std::int16_t>(count * lim.nonleaf_entry_size));
                n[L::kNodeLeaf] = 0;
                n[L::kNodeMember] = static_cast<std::uint8_t>(m);
                std::uint8_t* e = n + L::kNodeHeaderSize;
                for (int i = 0; i < count; ++i, ++c) {
                    // An entry here is the child's position followed by the highest key in that
                    // child. The position is stored for keys with duplicates too, since it names a
                    // node and not a record.
                    L::put_i32(e, level.positions[c]);
                    std::memcpy(e + 4, level.last_keys[c], static_cast<std::size_t>(kl));
                    e += lim.nonleaf_entry_size;
                }
                up.positions.push_back(pos);
                // The highest key of a parent is that of its last child, so no node has to be read
                // back.
                up.last_keys.push_back(level.last_keys[c - 1]);
            }
            link_level(up.positions);
            level = std::move(up);
        }
        roots[m] = level.positions[0];
    }

    // The end fields hold the offset of the last byte and not the size: an image of 4096 bytes has
    // 4095 here.
    const auto end = static_cast<std::int32_t>(img.size() - 1);
    for (std::size_t m = 0; m < spec.indexes.size(); ++m) {
        const IndexSpec& x = spec.indexes[m];
        const IndexLimits& lim = limits[m];
        // The image no longer grows, so this pointer holds for the whole round. Header m belongs
        // to index m, and the host's comes first.
        std::uint8_t* h = img.data() + L::kHeaderSize * m;
        const bool host = m == 0;
        L::put_i16(h + L::kHdrVersion, L::kVersion);
        L::put_i16(h + L::kHdrNodeSize, static_cast<std::int16_t>(node_size));
        // Sizes, mode, ends and member count describe the file as a whole and stand in the host's
        // header; the members carry -1 in those places.
        L::put_i16(h + L::kHdrExtensionSize, static_cast<std::int16_t>(host ? extension_size : -1));
        L::put_i16(h + L::kHdrFileMode, static_cast<std::int16_t>(host ? file_mode : -1));
        L::put_i16(h + L::kHdrFileType, L::kFileTypeIndex);
        h[L::kHdrStateFlag] = host ? state_flag : 0;
        h[L::kHdrKeyType] = static_cast<std::uint8_t>(x.key_type);
        h[L::kHdrDuplicates] = x.duplicates ? 1 : 0;
        L::put_i32(h + L::kHdrActive, static_cast<std::int32_t>(entries[m].size()));
        L::put_i32(h + L::kHdrLogicalEnd, host ? end : -1);
        L::put_i32(h + L::kHdrPhysicalEnd, host ? end : -1);
        L::put_i32(h + L::kHdrRoot, roots[m]);
        L::put_i16(h + L::kHdrLeafLimit, static_cast<std::int16_t>(lim.leaf_limit));
        L::put_i16(h + L::kHdrNodeBytes, static_cast<std::int16_t>(lim.node_bytes));
        L::put_i16(h + L::kHdrLeafEntries, static_cast<std::int16_t>(lim.leaf_entries));
        L::put_i16(h + L::kHdrNonLeafEntries, static_cast<std::int16_t>(lim.nonleaf_entries));
        L::put_i16(h + L::kHdrKeyLength, static_cast<std::int16_t>(x.key_length));
        L::put_i16(h + L::kHdrMembers, static_cast<std::int16_t>(host ? members : -1));
        L::put_i16(h + L::kHdrMemberNumber, static_cast<std::int16_t>(m));
    }
    return true;
}

// Clears the whole header before filling it, so fields not set here are 0. salvage_header uses it
// to write a header marked changed, and rebuild_data_file uses it for the closed one at the end.
// Both end arguments are offsets of a last byte.
void put_data_header(std::uint8_t* h, int record_length, int extension_size, int file_mode,
                     std::uint8_t state_flag, std::int32_t active, std::int32_t first_deleted,
                     std::int32_t logical_end, std::int32_t physical_end) {
    std::memset(h, 0, L::kHeaderSize);
    L::put_i16(h + L::kHdrVersion, L::kVersion);
    L::put_i16(h + L::kHdrRecordLength, static_cast<std::int16_t>(record_length));
    L::put_i16(h + L::kHdrExtensionSize, static_cast<std::int16_t>(extension_size));
    L::put_i16(h + L::kHdrFileMode, static_cast<std::int16_t>(file_mode));
    L::put_i16(h + L::kHdrFileType, L::kFileTypeData);
    h[L::kHdrStateFlag] = state_flag;
    h[L::kHdrDuplicates] = 1;
    L::put_i32(h + L::kHdrActive, active);
    L::put_i32(h + L::kHdrFirstDeleted, first_deleted);
    L::put_i32(h + L::kHdrLogicalEnd, logical_end);
    L::put_i32(h + L::kHdrPhysicalEnd, physical_end);
}

} // namespace integrity

namespace {

// Declared ahead because rebuild_data_set calls it before its definition. Both unnamed namespaces
// inside db are the same one, so this is the function defined at the end.
int rebuild_files(const char* par_path, std::vector<std::string>* log,
                  std::vector<std::string>* errors, FileIO& io);

namespace L = db::layout;
using integrity::IndexEntry;
using integrity::header_distrust;
using integrity::trim_free_space;
using integrity::zeroed_slots;

std::string num(long long v) { return std::to_string(v); }

// pwrite may take only part of the bytes, so the rest is sent again from where it stopped. A
// result of 0 counts as failure, or the loop could run forever. With n of 0 nothing is written and
// the result is true.
bool write_all(FileIO& io, int h, const std::uint8_t* p, std::size_t n, std::int64_t off) {
    while (n > 0) {
        const long w = io.pwrite(h, p, n, off);
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
        off += w;
    }
    return true;
}

// Owns one open handle and closes it on every way out of a scope. A negative handle from a failed
// open may be held and is not closed. Copies are barred because two owners would close the same
// handle twice. The FileIO must outlive it.
class FileHandle {
public:
    FileHandle(FileIO& io, int h) : io_(io), h_(h) {}
    ~FileHandle() {
        if (h_ >= 0)
            io_.close(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return h_; }

private:
    FileIO& io_;
    int h_;
};

// Carries what the repair of the separate data files shares: the parameters, the two message lists
// and the journals. read_redo_journals has to run before the first rebuild_data_file, since that
// removes journals as it goes while the number of entries to play back depends on all of them.
struct Rebuilder {
    FileIO& io;
    const ParamSpec& par;
    std::vector<std::string>* log;
    std::vector<std::string>* errors;
    bool incomplete = false; // repaired, but with records left out of an index
    // The redo journals of the data set, decoded, with the number of their
    // entries to play back (decided over all of them at once).
    std::map<std::string, std::pair<integrity::RedoJournal, std::size_t>> redo;

    void read_redo_journals() {
        std::vector<std::string> names;
        std::vector<integrity::RedoJournal> js;
        std::vector<bool> settled;
        for (const DataFileSpec& d : par.data_files) {
            const std::string jname = integrity::journal_name(d.file_name);
            std::vector<std::uint8_t> bytes;
            std::string error;
            // A journal that cannot be read is passed over without a message. replay_journal reads
            // it again when its data file is due and reports the error there.
            if (!io.exists(jname.c_str()) || !integrity::read_file(io, jname, &bytes, &error) ||
                !integrity::is_redo_journal(bytes))
                continue;
            integrity::RedoJournal j = integrity::decode_redo_journal(bytes);
            std::uint8_t h[L::kHeaderSize];
            // Without a readable header there is no proof that the file holds the entries, so the
            // journal does not count as spent.
            const bool is_spent =
                read_header(d.file_name, h) && integrity::journal_role(h, j) == integrity::JournalRole::kSpent;
            if (is_spent)
                spent.insert(d.file_name);
            settled.push_back(is_spent);
            names.push_back(d.file_name);
            js.push_back(std::move(j));
        }
        // The pointers are taken once js is complete, because adding to js could move the journals
        // they point at.
        std::vector<const integrity::RedoJournal*> ptrs;
        for (const auto& j : js) ptrs.push_back(&j);
        const std::vector<std::size_t> counts = integrity::redo_playback(ptrs, settled);
        // counts runs parallel to names and js. The journals are moved away only now, after
        // redo_playback has looked at them through ptrs.
        for (std::size_t i = 0; i < names.size(); ++i) redo[names[i]] = {std::move(js[i]), counts[i]};
    }

    // The data files whose journal is spent: never played back.
    std::set<std::string> spent;

    // Uses a handle of its own, so it works before the data file is opened for repair. It returns
    // true only for a full header; after a false result the buffer may be partly filled.
    bool read_header(const std::string& name, std::uint8_t* h) {
        const int fd = io.open(name.c_str(), false, false);
        if (fd < 0)
            return false;
        std::int64_t done = 0;
        while (done < L::kHeaderSize) {
            const long n = io.pread(fd, h + done, static_cast<std::size_t>(L::kHeaderSize - done), done);
            if (n <= 0)
                break;
            done += n;
        }
        io.close(fd);
        return done == L::kHeaderSize;
    }

    // Returns false so that a caller can record the error and give up the file in one statement.
    bool fail(const std::string& file, const std::string& why) {
        errors->push_back(file + ": " + why);
        return false;
    }

    // A data file found in the middle of a checkpoint that its journal
    // cannot finish: repaired as far as its slots allow, and said plainly.
    void torn(const std::string& name, const std::string& why) {
        // Unlike fail, this does not stop the repair of the file. It leaves an error and sets
        // incomplete, which makes the final result 1.
        errors->push_back(name + ": cannot be recovered whole: " + why +
                          ". Its slots and indexes are put right, but any record changed since the "
                          "league was last closed may hold a mix of old and new bytes: restore the "
                          "league's files from a backup, or look at those records");
        incomplete = true;
    }

    // Plays back the journal of a data file (the store's redo journal, or
    // the undo journal of the earlier form) and removes it. A spent journal
    // is only removed.
    bool replay_journal(const std::string& name, int h) {
        const std::string jname = integrity::journal_name(name);
        std::uint8_t header[L::kHeaderSize] = {};
        // Read before playback, so that torn_checkpoint judges the header as it was found and not
        // as the journal leaves it.
        const bool have_header = read_header(name, header);
        if (!io.exists(jname.c_str())) {
            if (have_header) {
                const std::string why = integrity::torn_checkpoint(header, nullptr, 0);
                if (!why.empty())
                    torn(name, why);
            }
            return true;
        }
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!integrity::read_file(io, jname, &bytes, &error))
            return fail(jname, error + "; the data file was not repaired");
        // Playing these entries back would gain nothing, as the data file already has them, so the
        // journal is only taken away.
        if (spent.count(name) != 0) {
            log->push_back(name + ": journal " + jname + " spent (the file holds its entries), removed");
            if (io.remove(jname.c_str()) != 0)
                return fail(jname, "cannot be removed");
            return true;
        }
        if (have_header) {
            const integrity::RedoJournal rj = integrity::decode_redo_journal(bytes);
            const auto it = redo.find(name);
            // The count of entries to play back matters here: a checkpoint that the journal can
            // finish is not torn. A journal that read_redo_journals did not take in counts as 0
            // entries.
            const std::string why =
                integrity::torn_checkpoint(header, &rj, it != redo.end() ? it->second.second : 0);
            if (!why.empty())
                torn(name, why);
        }
        if (integrity::is_redo_journal(bytes)) {
            const auto it = redo.find(name);
            if (it != redo.end() && it->second.second > 0) {
                const integrity::RedoJournal& rj = it->second.first;
                // Records the data file had not taken yet lie at most a
                // checkpoint's worth past its end; a journal that says
                // otherwise is not this file's.
                const std::int64_t limit = io.size(h) + (std::int64_t{256} << 20);
                // All ranges are checked before the first is written, so a refused journal leaves
                // the data file unchanged and stays on disk itself.
                for (std::size_t k = 0; k < it->second.second; ++k)
                    for (const integrity::RedoRange& g : rj.entries[k].ranges)
                        if (g.position + static_cast<std::int64_t>(g.bytes.size()) > limit)
                            return fail(jname, "journal names bytes " + num(g.position) + " to " +
                                                   num(g.position + static_cast<long long>(g.bytes.size())) +
                                                   ", far past the end of " + name +
                                                   "; not played back, the data file was not repaired");
                std::size_t ranges = 0;
                // Entries are written in journal order, so where two of them cover the same bytes
                // the later one prevails.
                for (std::size_t k = 0; k < it->second.second; ++k)
                    for (const integrity::RedoRange& g : rj.entries[k].ranges) {
                        if (!write_all(io, h, g.bytes.data(), g.bytes.size(), g.position))
                            return fail(name, "cannot be written while playing back " + jname);
                        ++ranges;
                    }
                // The bytes must be on disk before the journal is removed. If the program stops in
                // between, the journal is still there, and writing the same bytes again does no
                // harm.
                if (io.sync(h) != 0)
                    return fail(name, "cannot be synced after playing back " + jname);
                log->push_back(name + ": journal played back (" + num(it->second.second) + " batches, " +
                               num(ranges) + " byte ranges)");
            }
            if (it != redo.end() && it->second.second < it->second.first.entries.size())
                log->push_back(name + ": " + num(it->second.first.entries.size() - it->second.second) +
                               " journal entries of a batch that never completed left out");
            // Reached also when no entry was to be played back: a redo journal that holds only an
            // unfinished batch is removed as well.
            if (io.remove(jname.c_str()) != 0)
                return fail(jname, "cannot be removed");
            return true;
        }
        const integrity::Journal j = integrity::decode_journal(bytes);
        if (j.valid) {
            const std::int64_t size = io.size(h);
            // As with the redo journal, the check covers all entries before any write. The limit
            // is the present size with no allowance, as these entries put earlier bytes back and
            // do not extend the file.
            for (const integrity::JournalEntry& e : j.entries)
                if (static_cast<std::int64_t>(e.position) + static_cast<std::int64_t>(e.before.size()) >
                    size)
                    return fail(jname, "undo journal names bytes " + num(e.position) + " to " +
                                           num(e.position + static_cast<long long>(e.before.size())) +
                                           ", past the end of " + name +
                                           "; not played back, the data file was not repaired");
            for (const integrity::JournalEntry& e : j.entries)
                if (!write_all(io, h, e.before.data(), e.before.size(), e.position))
                    return fail(name, "cannot be written while playing back " + jname);
            if (io.sync(h) != 0)
                return fail(name, "cannot be synced after playing back " + jname);
            log->push_back(name + ": undo journal played back (" + num(j.entries.size()) +
                           " byte ranges put back): the interrupted change is undone");
        } else if (!bytes.empty()) {
            log->push_back(name + ": undo journal " + jname + " undoes nothing (" + j.reason +
                           "), removed");
        }
        // An undo journal that is not valid ends here too: it is logged if it has bytes, dropped
        // silently if it is empty, and removed in both cases.
        if (io.remove(jname.c_str()) != 0)
            return fail(jname, "cannot be removed");
        return true;
    }

    // A name beside the data file for its damaged copy, one not yet in use.
    std::string damaged_copy_name(const std::string& name) {
        std::string copy = name + ".damaged";
        // Tries name.damaged, then name.damaged-2, name.damaged-3 and so on, so a copy from an
        // earlier repair is not overwritten.
        for (int n = 2; io.exists(copy.c_str()); ++n)
            copy = name + ".damaged-" + num(n);
        return copy;
    }

    // Puts a header that cannot be trusted right from golf.par and the file's
    // size, judging every slot by its bytes; the damaged file is kept beside
    // the repaired one first. The new header is written marked changed
    // (state flag 255): until the rebuild ends, the store refuses the file.
    //
    // A slot that does not start with 0xFF is a live record. One that starts
    // with 0xFF is deleted when it links (bytes 1 to 4) to nothing or to
    // another such slot and a deleted chain reaches it: the header's own
    // chain, or the one chain that the links of these slots make. With a
    // link that no deleted record can hold it is a live record (a golfer
    // whose ID ends in byte 0xFF). The rest cannot be judged; they are kept
    // as live records and named, so that the user can look at them. Slots
    // at the end that are 0xFF and zeros only are free space.
    bool salvage_header(const DataFileSpec& d, int h, const std::string& distrust,
                        std::vector<std::uint8_t>* image) {
        const std::string& name = d.file_name;
        std::vector<std::uint8_t>& file = *image;
        const std::string copy = damaged_copy_name(name);
        {
            // The copy must be complete and synced before the first write to the original; if that
            // fails, the original is not touched. The image was read after journal playback, so
            // the copy includes what the journal put in. The block closes the copy before the
            // repair goes on.
            FileHandle ch(io, io.create_new(copy.c_str()));
            if (ch.get() < 0 || !write_all(io, ch.get(), file.data(), file.size(), 0) ||
                io.truncate(ch.get(), static_cast<std::int64_t>(file.size())) != 0 ||
                io.sync(ch.get()) != 0)
                return fail(name, "header cannot be trusted (" + distrust +
                                      ") and the damaged file cannot be kept as " + copy +
                                      "; it was not repaired");
        }
        // The record length comes from the parameter file, because the one in the header is among
        // the things in doubt.
        const std::int32_t rl = d.record_length;
        const std::int32_t first = L::first_slot(rl);
        const auto size = static_cast<std::int64_t>(file.size());
        // Counts whole slots and ignores a partial one at the end. If the first slot lay at 200
        // and records had 100 bytes, a size of 950 would give 7 slots with 50 bytes left over.
        const std::int64_t whole = size > first ? (size - first) / rl : 0;
        auto at = [&](std::int64_t i) { return first + i * rl; };
        auto free_space = [&](std::int64_t i) {
            const std::uint8_t* p = file.data() + at(i);
            return p[0] == L::kDeletedMark && std::all_of(p + 1, p + rl, [](std::uint8_t b) { return b == 0; });
        };
        std::int64_t used = whole;
        while (used > 0 && free_space(used - 1))
            --used;
        // Slots in zeroed blocks held records that are lost: they become
        // deleted slots of their own, and are counted.
        const std::vector<std::int32_t> zeroed = zeroed_slots(file, rl, true);
        const std::set<std::int32_t> lost(zeroed.begin(), zeroed.end());
        // Lost slots at the end are cut off like free space, so the end falls behind a slot that
        // still holds something.
        while (used > 0 && lost.count(static_cast<std::int32_t>(at(used - 1))) != 0)
            --used;
        const std::int64_t end = at(used); // one past the last slot in use
        auto link_of = [&](std::int64_t pos) { return L::get_i32(file.data() + pos + 1); };
        // A link counts if it is 0 or names the start of a slot in use that begins with 0xFF. With
        // the first slot at 200 and a length of 100, 500 fits and 550 does not. The range test
        // comes first, since the link is then used as an index into the image.
        auto dead_link = [&](std::int32_t link) {
            return link == 0 || (link >= first && link < end && (link - first) % rl == 0 &&
                                 file[static_cast<std::size_t>(link)] == L::kDeletedMark);
        };
        // Slots that may be deleted records. The lost slots are neither candidates nor live, and
        // get their place in the chain further down.
        std::set<std::int32_t> candidates;
        int live = 0;
        for (std::int64_t i = 0; i < used; ++i) {
            const auto pos = static_cast<std::int32_t>(at(i));
            if (lost.count(pos) != 0)
                continue;
            if (file[static_cast<std::size_t>(pos)] == L::kDeletedMark && dead_link(link_of(pos)))
                candidates.insert(pos);
            else
                ++live;
        }
        // A chain from head through candidates only, to a link of 0.
        auto follow = [&](std::int32_t head, std::vector<std::int32_t>* chain) {
            // The set of positions already seen stops a chain that runs in a circle. On failure
            // the output holds the part walked so far, so callers must discard it.
            std::set<std::int32_t> seen;
            for (std::int32_t p = head; p != 0; p = link_of(p)) {
                if (!candidates.count(p) || !seen.insert(p).second)
                    return false;
                chain->push_back(p);
            }
            return true;
        };
        std::vector<std::int32_t> chain;
        // The old header's head is used despite the doubt about the header, but only if its chain
        // runs through candidates right down to a link of 0.
        const std::int32_t header_head = L::get_i32(file.data() + L::kHdrFirstDeleted);
        bool header_chain = header_head != 0 && follow(header_head, &chain);
        if (!header_chain)
            chain.clear();
        if (chain.size() != candidates.size()) {
            // The one chain the links make: a single slot no other links to.
            std::set<std::int32_t> linked;
            // A candidate that no other one links to is a head. With 500 -> 300 -> 0 the only head
            // is 500, and the chain is complete. If 700 also links to 300 there are two heads, and
            // nothing is chosen. A circle on its own has no head at all.
            for (const std::int32_t p : candidates)
                linked.insert(link_of(p));
            std::vector<std::int32_t> heads;
            for (const std::int32_t p : candidates)
                if (!linked.count(p))
                    heads.push_back(p);
            std::vector<std::int32_t> made;
            // The made chain has to take in every candidate; otherwise the header's chain, if
            // there was one, stays in force.
            if (heads.size() == 1 && follow(heads[0], &made) && made.size() == candidates.size()) {
                chain = std::move(made);
                header_chain = false;
            }
        }
        std::vector<std::int32_t> unjudged;
        const std::set<std::int32_t> on_chain(chain.begin(), chain.end());
        for (const std::int32_t p : candidates)
            if (!on_chain.count(p))
                unjudged.push_back(p);
        // The chain written below does not reach these slots, so the active count has to include
        // them as live records.
        live += static_cast<int>(unjudged.size());
        // The lost slots inside the slots in use join the deleted chain at
        // its head; those behind the last record are free space again.
        std::int32_t head = chain.empty() ? 0 : chain.front();
        int lost_inside = 0;
        // Each lost slot becomes 0xFF and zeros. One within the used part is put before the
        // present head: with head 300, lost slots 500 and 700 in that order give 700 -> 500 ->
        // 300. One behind the end keeps a link of 0 as free space.
        for (const std::int32_t z : zeroed) {
            std::uint8_t* p = file.data() + z;
            std::fill(p, p + rl, 0);
            p[0] = L::kDeletedMark;
            if (z < end) {
                L::put_i32(p + 1, head);
                head = z;
                chain.insert(chain.begin(), z);
                ++lost_inside;
            }
            if (!write_all(io, h, p, static_cast<std::size_t>(rl), z))
                return fail(name, "cannot be written");
        }

        // The header is set in the image as well as on disk, because rebuild_data_file goes on to
        // read its fields from the image. With no slot in use, the logical end is the byte just
        // before the first slot.
        integrity::put_data_header(file.data(), rl, d.extension_size, d.file_mode, L::kStateChanged,
                                   live, head,
                                   static_cast<std::int32_t>(end - 1),
                                   static_cast<std::int32_t>(size - 1));
        if (!write_all(io, h, file.data(), L::kHeaderSize, 0) || io.sync(h) != 0)
            return fail(name, "header cannot be written");
        std::string line = name + ": header could not be trusted (" + distrust +
                           "); rebuilt from golf.par and the file size, the damaged file kept as " +
                           copy + "; " + num(live) + " live records and " + num(chain.size()) +
                           " deleted judged by their slots";
        if (!chain.empty())
            line += header_chain ? " (deleted chain of the old header)" : " (deleted chain from the slots' links)";
        log->push_back(line);
        if (!zeroed.empty())
            log->push_back(name + ": " + num(zeroed.size()) + " slots lay in blocks that read back as zeros: " +
                           "the records they held are lost (" + num(lost_inside) +
                           " of those slots among the records are deleted slots now, the rest free space)");
        if (!unjudged.empty()) {
            std::string which;
            // At most 20 positions are listed, and the remainder is given as a number, so that a
            // badly damaged file does not flood the log.
            for (std::size_t i = 0; i < unjudged.size() && i < 20; ++i)
                which += (i ? ", " : "") + num(unjudged[i]);
            if (unjudged.size() > 20)
                which += " and " + num(unjudged.size() - 20) + " more";
            log->push_back(name + ": " + num(unjudged.size()) +
                           " slots could not be judged (they start with 0xFF like a deleted record, "
                           "but no deleted chain reaches them); kept as live records, at positions " +
                           which + ": look at them and delete those that were deleted");
        }
        return true;
    }

    // Repairs one data file and writes all its indexes. A false result gives up this file only.
    // After the mark has been set, giving up leaves the state flag at changed on disk, so the
    // store goes on refusing the file until a rebuild succeeds.
    bool rebuild_data_file(const DataFileSpec& d) {
        const std::string& name = d.file_name;
        if (!io.exists(name.c_str()))
            return fail(name, "is missing; it cannot be rebuilt (its records live only there)");
        FileHandle fh(io, io.open(name.c_str(), true, false));
        // errno still belongs to the open just made; a call put in between could change it.
        if (fh.get() < 0)
            return fail(name, errno == ELOOP || errno == EINVAL || errno == EISDIR
                                  ? open_failure_text(errno)
                                  : "cannot be opened for writing");
        // Playback has to come before the file is read, or the image would lack the bytes the
        // journal puts in.
        if (!replay_journal(name, fh.get()))
            return false;
        std::vector<std::uint8_t> file;
        std::string error;
        if (!integrity::read_file(io, name, &file, &error))
            return fail(name, error);
        if (file.size() < static_cast<std::size_t>(L::kHeaderSize))
            return fail(name, "is " + num(file.size()) + " bytes long, too short for its header");
        const std::string distrust = header_distrust(d, file);
        // An empty text means the header stands as it is. After a salvage, the fields read below
        // are those of the new header, so the comparisons for the log are made against it.
        if (!distrust.empty() && !salvage_header(d, fh.get(), distrust, &file))
            return false;
        std::uint8_t* h = file.data();
        const int rl = L::get_i16(h + L::kHdrRecordLength);
        const int old_state = h[L::kHdrStateFlag];
        const std::int32_t old_active = L::get_i32(h + L::kHdrActive);
        const std::int32_t old_pe = L::get_i32(h + L::kHdrPhysicalEnd);
        const int extension = L::get_i16(h + L::kHdrExtensionSize);
        const int mode = L::get_i16(h + L::kHdrFileMode);
        h = nullptr; // the image may move when the file is extended

        // Mark the file changed first: until the header is written back at
        // the end, the store refuses it.
        if (old_state != L::kStateChanged) {
            const std::uint8_t mark = L::kStateChanged;
            if (!write_all(io, fh.get(), &mark, 1, L::kHdrStateFlag) || io.sync(fh.get()) != 0)
                return fail(name, "cannot be written");
        }

        integrity::DataScan scan;
        integrity::scan_data_file(file, rl, &scan);
        trim_free_space(file, &scan);
        std::vector<std::string> did;
        std::int64_t size = static_cast<std::int64_t>(file.size());
        // Writing the byte just before the first slot stretches the file to the right size. With
        // the first slot at 200, byte 199 is written and the size becomes 200. The image is
        // extended with zeros in the same way.
        if (size < scan.first_slot) {
            // An empty data file is exactly as long as its first slot.
            const std::uint8_t zero = 0;
            if (!write_all(io, fh.get(), &zero, 1, scan.first_slot - 1))
                return fail(name, "cannot be written");
            file.resize(static_cast<std::size_t>(scan.first_slot), 0);
            size = scan.first_slot;
            did.push_back("extended to its first slot");
        }
        if (scan.logical_end != scan.header_logical_end)
            did.push_back("logical end " + num(scan.header_logical_end) + " -> " +
                          num(scan.logical_end));
        std::int32_t first_deleted = scan.header_first_deleted;
        // The records reached before the break stay deleted. If 500 links to 300 and 300 links to
        // a bad place, bytes 301 to 304 are zeroed and 300 becomes the last. With no good record
        // at all, the head in the header becomes 0.
        if (scan.chain_broken) {
            // End the chain at its last good link.
            if (scan.chain.empty()) {
                first_deleted = 0;
            } else {
                const std::uint8_t zeros[4] = {0, 0, 0, 0};
                if (!write_all(io, fh.get(), zeros, 4, scan.chain.back() + 1))
                    return fail(name, "cannot be written");
                std::memset(file.data() + scan.chain.back() + 1, 0, 4);
            }
            did.push_back("deleted chain ended after " + num(scan.chain.size()) +
                          " records at a broken link " + num(scan.broken_link) + " (" +
                          scan.broken_reason + "); slots it no longer reaches are kept as live records");
        }
        int marked = 0;
        // Starts at the slot after the logical end and takes whole slots only. Just the first byte
        // is set; the others keep what they hold. Disk and image are changed together, since the
        // steps below work from the image.
        for (std::int64_t q = static_cast<std::int64_t>(scan.logical_end) + 1; q + rl <= size; q += rl) {
            if (file[static_cast<std::size_t>(q)] == L::kDeletedMark)
                continue;
            const std::uint8_t mark = L::kDeletedMark;
            if (!write_all(io, fh.get(), &mark, 1, q))
                return fail(name, "cannot be written");
            file[static_cast<std::size_t>(q)] = L::kDeletedMark;
            ++marked;
        }
        if (marked > 0)
            did.push_back(num(marked) + " free slots past the logical end marked with 0xFF");
        int begins_ff = 0;
        for (std::int32_t pos : scan.live)
            if (file[static_cast<std::size_t>(pos)] == L::kDeletedMark)
                ++begins_ff;

        // The indexes, from the live records.
        for (const IndexFileSpec& x : d.index_files)
            if (!rebuild_index_file(d, x, file, scan))
                return false;

        // The count comes from the same list of live records that fed the indexes, so header and
        // indexes agree on which records exist.
        const auto active = static_cast<std::int32_t>(scan.live.size());
        const auto pe = static_cast<std::int32_t>(size - 1);
        if (active != old_active)
            did.push_back("active records " + num(old_active) + " -> " + num(active));
        if (pe != old_pe)
            did.push_back("physical end " + num(old_pe) + " -> " + num(pe));
        if (old_state != L::kStateClosed)
            did.push_back("state flag " + num(old_state) + " -> 0");
        std::uint8_t header[L::kHeaderSize];
        // The last write for this data file. It sets the flag to closed together with the new
        // counts and ends, after the indexes have been synced.
        integrity::put_data_header(header, rl, extension, mode, L::kStateClosed, active,
                                   first_deleted, scan.logical_end, pe);
        if (!write_all(io, fh.get(), header, sizeof header, 0) || io.sync(fh.get()) != 0)
            return fail(name, "header cannot be written");
        std::string line = name + ": " + num(active) + " live records, " + num(scan.chain.size()) +
                           " deleted";
        if (begins_ff > 0)
            line += " (" + num(begins_ff) + " live records begin with 0xFF, kept)";
        line += did.empty() ? "; nothing to repair" : "; ";
        for (std::size_t i = 0; i < did.size(); ++i)
            line += (i ? ", " : "") + did[i];
        log->push_back(line);
        return true;
    }

    // Builds the keys from the image in memory, which includes the repairs made so far. The whole
    // index file is replaced; of an old one, only the extension size may survive.
    bool rebuild_index_file(const DataFileSpec& d, const IndexFileSpec& x,
                            const std::vector<std::uint8_t>& file, const integrity::DataScan& scan) {
        const std::string& name = x.file_name;
        const int node_size = par.node_sectors * 128;
        // One list for each index, in the same order as x.indexes, as build_index_image requires.
        std::vector<std::vector<IndexEntry>> entries(x.indexes.size());
        std::string summary;
        for (std::size_t m = 0; m < x.indexes.size(); ++m) {
            const IndexSpec& spec = x.indexes[m];
            std::vector<IndexEntry>& es = entries[m];
            int nulls = 0;
            for (std::int32_t pos : scan.live) {
                IndexEntry e;
                e.position = pos;
                bool is_null = false;
                if (!integrity::build_key(spec, file.data() + pos, d.record_length, pos, &e.key,
                                          &is_null))
                    return fail(name, "key " + num(spec.key_number) +
                                          " cannot be built from the records as golf.par declares it");
                // A record with a null key gets no entry in this index, is counted for the log and
                // is not an error.
                if (is_null)
                    ++nulls;
                else
                    es.push_back(std::move(e));
            }
            const int kl = spec.key_length;
            const int kt = spec.key_type;
            // The stable sort leaves records with equal keys in the order of scan.live, which
            // decides below which of them keeps the entry.
            std::stable_sort(es.begin(), es.end(), [&](const IndexEntry& a, const IndexEntry& b) {
                return integrity::compare_keys(kt, a.key.data(), b.key.data(), kl) < 0;
            });
            // A unique key held by two records: the first keeps the entry.
            std::vector<IndexEntry> kept;
            for (IndexEntry& e : es) {
                // Equal keys are neighbours after the sort, so a look at the last one kept is
                // enough. If records 300, 500 and 700 share a key, 300 stays, and both 500 and 700
                // are reported against it.
                if (!kept.empty() &&
                    integrity::compare_keys(kt, kept.back().key.data(), e.key.data(), kl) == 0) {
                    errors->push_back(name + ": key " + num(spec.key_number) + ": record " +
                                      num(e.position) + " has the same key as record " +
                                      num(kept.back().position) +
                                      " in a unique key; it is kept but has no entry there");
                    incomplete = true;
                    continue;
                }
                kept.push_back(std::move(e));
            }
            es = std::move(kept);
            summary += (m ? ", key " : "key ") + num(spec.key_number) + " " + num(es.size()) +
                       " entries";
            if (nulls > 0)
                summary += " (" + num(nulls) + " null keys left out)";
        }
        // Keep the extension size of a readable header; the mode is golf.par's.
        int extension = x.extension_size;
        if (io.exists(name.c_str())) {
            std::vector<std::uint8_t> old;
            std::string error;
            // Version, file type and a positive value must all fit before the old size is taken. A
            // read error is not reported, since the file is about to be replaced and the declared
            // size serves instead.
            if (integrity::read_file(io, name, &old, &error) &&
                old.size() >= static_cast<std::size_t>(L::kHeaderSize) &&
                L::get_i16(old.data() + L::kHdrVersion) == L::kVersion &&
                L::get_i16(old.data() + L::kHdrFileType) == L::kFileTypeIndex &&
                L::get_i16(old.data() + L::kHdrExtensionSize) > 0)
                extension = L::get_i16(old.data() + L::kHdrExtensionSize);
        }
        std::vector<std::uint8_t> image;
        // The image is finished before the old file is opened for writing, so a key that does not
        // fit leaves the old index file alone.
        if (!integrity::build_index_image(x, node_size, extension, x.file_mode, entries,
                                          L::kStateClosed, &image))
            return fail(name, "golf.par declares a key that cannot live in nodes of " +
                                  num(node_size) + " bytes");
        FileHandle fh(io, io.open(name.c_str(), true, true));
        if (fh.get() < 0)
            return fail(name, errno == ELOOP || errno == EINVAL || errno == EISDIR
                                  ? open_failure_text(errno)
                                  : "cannot be opened or created");
        // The truncate cuts off what is left of a longer old file. The index says closed from this
        // write on, but if the program stops midway the data file is still marked changed.
        if (!write_all(io, fh.get(), image.data(), image.size(), 0) ||
            io.truncate(fh.get(), static_cast<std::int64_t>(image.size())) != 0 ||
            io.sync(fh.get()) != 0)
            return fail(name, "cannot be written");
        log->push_back(name + ": rebuilt, " + summary);
        return true;
    }
};

} // namespace

int rebuild_data_set(const char* par_path, std::vector<std::string>* log,
                     std::vector<std::string>* errors, FileIO& io) {
    // Never while another program works on the files.
    const bool own_lock = !store_lock_held();
    // A caller that already holds the lock keeps it: it is neither taken again here nor released
    // at the end.
    if (own_lock && store_lock(par_path, nullptr, false) == kStoreInUse) {
        errors->push_back(std::string(store_in_use_text()) + ": nothing was repaired; end that program first");
        return 2;
    }
    // The result is 0 when everything was put right, 1 when a file failed or a repair was
    // incomplete, and 2 when the work could not begin.
    const int rc = rebuild_files(par_path, log, errors, io);
    if (own_lock)
        store_unlock();
    return rc;
}

namespace {

int rebuild_files(const char* par_path, std::vector<std::string>* log,
                  std::vector<std::string>* errors, FileIO& io) {
    std::vector<std::uint8_t> text;
    std::string error;
    // Read through the io passed in and not with read_params, which would go through store_io
    // instead.
    if (!integrity::read_file(io, par_path, &text, &error)) {
        errors->push_back(std::string(par_path) + ": " + error);
        return 2;
    }
    ParamSpec par;
    int fil = 0;
    const int rc = parse_params(std::string(text.begin(), text.end()), &par, &fil);
    if (rc != 0) {
        errors->push_back(std::string(par_path) + ": refused with error " + num(rc) +
                          " at file or key " + num(fil));
        return 2;
    }
    // The values are matched to the fields by position, so adding or moving a field in Rebuilder
    // means changing this line too.
    Rebuilder r{io, par, log, errors, false, {}, {}};
    r.read_redo_journals();
    bool all = true;
    for (const DataFileSpec& d : par.data_files)
        all = r.rebuild_data_file(d) && all;
    return all && !r.incomplete ? 0 : 1;
}

} // namespace

} // namespace db
