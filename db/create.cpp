// Empty data and index files, laid out as the store opens them.
#include "db/create.h"

#include <string>
#include <vector>

#include "db/io.h"
#include "db/layout.h"
#include "db/store.h"

namespace db {

namespace L = db::layout;

// Builds a new data set in two phases: create_data_set first checks the specification and lays out
// the bytes of every file in memory, then writes them. A bad specification or a name already taken
// is therefore found before anything is created on disk. If a later create or write fails, the
// files made so far are removed again. index_header_limits supplies the node sizes both to
// check_index, which refuses unsuitable indexes, and to put_index_header, which stores them.
// Throughout, *fil follows the file or key being worked on, so that an error return names it.
IndexHeaderLimits index_header_limits(int node_size, int key_length, int key_type, bool duplicates) {
    IndexHeaderLimits r;
    int l = key_length;
    if (key_type & 4) ++l;
    if (key_type & 8) ++l;
    r.node_bytes = node_size - L::kNodeHeaderSize;
    if (l <= 0 || r.node_bytes <= 0) return r;
    // A non-leaf entry is a key and four more bytes. With 498 node bytes and a key of 10, that
    // gives 498 / 14 = 35 entries.
    r.nonleaf_entries = r.node_bytes / (l + 4);
    // Leaf entries with duplicates are the bare key, since its last four bytes already hold the
    // position: 498 / 10 = 49 entries and a limit of 48 * 10 = 480. Without duplicates the leaf
    // holds 35 entries, and the limit is 35 * 14 - 10 = 480.
    if (duplicates) {
        r.leaf_entries = r.node_bytes / l;
        r.leaf_limit = (r.leaf_entries - 1) * l;
    } else {
        r.leaf_entries = r.nonleaf_entries;
        r.leaf_limit = r.nonleaf_entries * (l + 4) - l;
    }
    return r;
}

namespace {

// Many header fields are 16 bits wide; values are tested with this before the casts, which would
// otherwise change them silently.
bool fits16(long long v) { return v >= -32768 && v <= 32767; }

std::string join(const char* dir, const std::string& name) {
    if (dir == nullptr || *dir == '\0') return name;
    std::string p = dir;
    if (p.back() != '/') p += '/';
    return p + name;
}

// One file to be made, with its full initial contents; number is what *fil reports if creating it
// fails.
struct PlannedFile {
    std::string path;
    std::vector<std::uint8_t> bytes;
    int number = 0;
};

void put_index_header(std::uint8_t* h, const IndexSpec& ix, int node_size, const IndexFileSpec& xf,
                      std::int32_t end) {
    const IndexHeaderLimits lim = index_header_limits(node_size, ix.key_length, ix.key_type, ix.duplicates);
    // Member 0 is the host, whose header carries the values that concern the whole file; the other
    // members get -1 in those fields.
    const bool host = ix.member == 0;
    L::put_i16(h + L::kHdrVersion, L::kVersion);
    L::put_i16(h + L::kHdrNodeSize, static_cast<std::int16_t>(node_size));
    L::put_i16(h + L::kHdrExtensionSize, host ? static_cast<std::int16_t>(xf.extension_size) : -1);
    L::put_i16(h + L::kHdrFileMode, host ? static_cast<std::int16_t>(xf.file_mode) : -1);
    L::put_i16(h + L::kHdrFileType, L::kFileTypeIndex);
    h[L::kHdrStateFlag] = L::kStateClosed;
    h[L::kHdrKeyType] = static_cast<std::uint8_t>(ix.key_type);
    h[L::kHdrDuplicates] = ix.duplicates ? 1 : 0;
    L::put_i32(h + L::kHdrActive, 0);
    L::put_i32(h + L::kHdrLogicalEnd, host ? end : -1);
    L::put_i32(h + L::kHdrPhysicalEnd, host ? end : -1);
    L::put_i32(h + L::kHdrRoot, 0);
    L::put_i16(h + L::kHdrLeafLimit, static_cast<std::int16_t>(lim.leaf_limit));
    L::put_i16(h + L::kHdrNodeBytes, static_cast<std::int16_t>(lim.node_bytes));
    L::put_i16(h + L::kHdrLeafEntries, static_cast<std::int16_t>(lim.leaf_entries));
    L::put_i16(h + L::kHdrNonLeafEntries, static_cast<std::int16_t>(lim.nonleaf_entries));
    L::put_i16(h + L::kHdrKeyLength, static_cast<std::int16_t>(ix.key_length));
    // The count leaves out the host: a file with three indexes stores 2.
    L::put_i16(h + L::kHdrMembers, host ? static_cast<std::int16_t>(xf.indexes.size() - 1) : -1);
    L::put_i16(h + L::kHdrMemberNumber, static_cast<std::int16_t>(ix.member));
}

// Returns 0 or the store code for the first rule broken. The key type is tested before the limits
// are worked out.
int check_index(const IndexSpec& ix, int node_size, int record_length) {
    if (ix.key_type != 0 && ix.key_type != 1) return kStoreKeyTypeUnsupported;
    if (ix.key_length <= 0 || ix.key_length > L::kMaxKeyLength) return kStoreBadSpec;
    // With duplicates the key length includes the 4-byte record position, so at least one byte
    // must remain for the segments.
    if (ix.duplicates && ix.key_length <= 4) return kStoreBadSpec;
    const IndexHeaderLimits lim = index_header_limits(node_size, ix.key_length, ix.key_type, ix.duplicates);
    if (lim.nonleaf_entries < 3 || lim.leaf_entries < 3) return kStoreBadSpec;
    long long sum = 0;
    for (const Segment& s : ix.segments) {
        if (s.mode < 0 || s.mode > 3) return kStoreSegmentModeUnsupported;
        if (s.offset < 0 || s.length <= 0 || static_cast<long long>(s.offset) + s.length > record_length)
            return kStoreHeaderMismatch;
        sum += s.length;
    }
    // The segments must fill the key exactly: a key length of 14 with duplicates needs segments
    // adding up to 10.
    if (sum != (ix.duplicates ? ix.key_length - 4 : ix.key_length)) return kStoreBadSpec;
    return 0;
}

} // namespace

int create_data_set(const ParamSpec& spec, const char* dir, int* fil) {
    int dummy = 0;
    if (fil == nullptr) fil = &dummy;
    *fil = 0;
    FileIO& io = store_io();
    // Worked out in 64 bits so that fits16 sees the true size: 4 sectors give 512, while 300 give
    // 38400 and are refused.
    const long long node_size = static_cast<long long>(spec.node_sectors) * 128;
    std::vector<PlannedFile> plan;

    for (const DataFileSpec& df : spec.data_files) {
        *fil = df.file_number;
        if (df.record_length <= 0 || !fits16(df.record_length) || !fits16(df.extension_size) ||
            !fits16(df.file_mode))
            return kStoreBadSpec;
        PlannedFile f;
        f.path = join(dir, df.file_name);
        f.number = df.file_number;
        const std::int32_t first = L::first_slot(df.record_length);
        // The file ends just before its first slot, and every byte not set below stays zero.
        f.bytes.assign(static_cast<std::size_t>(first), 0);
        std::uint8_t* h = f.bytes.data();
        L::put_i16(h + L::kHdrVersion, L::kVersion);
        L::put_i16(h + L::kHdrRecordLength, static_cast<std::int16_t>(df.record_length));
        L::put_i16(h + L::kHdrExtensionSize, static_cast<std::int16_t>(df.extension_size));
        L::put_i16(h + L::kHdrFileMode, static_cast<std::int16_t>(df.file_mode));
        L::put_i16(h + L::kHdrFileType, L::kFileTypeData);
        h[L::kHdrDuplicates] = 1;
        // The logical end is the offset of the last byte in use, so an empty file has first - 1.
        L::put_i32(h + L::kHdrLogicalEnd, first - 1);
        L::put_i32(h + L::kHdrPhysicalEnd, first - 1);
        plan.push_back(std::move(f));

        for (const IndexFileSpec& xf : df.index_files) {
            // Must come before indexes[0] is read for the key number.
            if (xf.indexes.empty()) return kStoreBadSpec;
            *fil = xf.indexes[0].key_number;
            const int members = static_cast<int>(xf.indexes.size()) - 1;
            if (node_size <= L::kNodeHeaderSize || !fits16(node_size) || members > L::kMaxMembers ||
                !fits16(xf.extension_size) || !fits16(xf.file_mode))
                return kStoreBadSpec;
            for (const IndexSpec& ix : xf.indexes) {
                *fil = ix.key_number;
                if (int rc = check_index(ix, static_cast<int>(node_size), df.record_length)) return rc;
            }
            PlannedFile x;
            x.path = join(dir, xf.file_name);
            x.number = xf.indexes[0].key_number;
            const std::int32_t first_node = L::first_node(static_cast<std::int32_t>(node_size), members);
            x.bytes.assign(static_cast<std::size_t>(first_node), 0);
            // All headers of the file stand one after another at its start, each placed by its
            // member number, and the nodes would begin behind them.
            for (const IndexSpec& ix : xf.indexes)
                put_index_header(x.bytes.data() + L::kHeaderSize * ix.member, ix, static_cast<int>(node_size),
                                 xf, first_node - 1);
            plan.push_back(std::move(x));
        }
    }

    for (std::size_t i = 0; i < plan.size(); ++i) {
        // Two planned files with the same path would both pass the exists test, as neither is on
        // disk yet.
        for (std::size_t j = 0; j < i; ++j)
            if (plan[j].path == plan[i].path) {
                *fil = plan[i].number;
                return kStoreFileExists;
            }
        if (io.exists(plan[i].path.c_str())) {
            *fil = plan[i].number;
            return kStoreFileExists;
        }
    }

    // Counts the files that this call created, which are the only ones the cleanup may remove.
    std::size_t made = 0;
    int rc = 0;
    for (; made < plan.size(); ++made) {
        const PlannedFile& f = plan[made];
        *fil = f.number;
        const int h = io.create_new(f.path.c_str());
        // made is not raised here: the file was not created by this call and must not be removed.
        if (h < 0) {
            rc = kStoreCannotOpen;
            break;
        }
        std::size_t done = 0;
        // A write may take fewer bytes than asked, so it goes on from where the last one stopped;
        // zero or an error ends it.
        while (done < f.bytes.size()) {
            const long n = io.pwrite(h, f.bytes.data() + done, f.bytes.size() - done,
                                     static_cast<std::int64_t>(done));
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        io.close(h);
        if (done < f.bytes.size()) {
            rc = kStoreWriteFailed;
            ++made; // remove this one too
            break;
        }
    }
    if (rc != 0) {
        // If the third file cannot be created, made is 2 and the first two are removed. *fil keeps
        // the number of the file that failed.
        for (std::size_t i = 0; i < made; ++i) io.remove(plan[i].path.c_str());
        return rc;
    }
    *fil = 0;
    return 0;
}

} // namespace db
