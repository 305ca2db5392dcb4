// Creating the empty data and index files of a data set. The program itself
// never creates them; the set-up tool and the tests do.
#pragma once

#include <cstdint>

#include "db/params.h"

namespace db {

// The node limits written into an index header, for L = key length (+1 for
// key type bit 4, +1 for bit 8):
//   non-leaf entries = (node size - 14) / (L + 4)
//   duplicates:  leaf entries = (node size - 14) / L,  leaf limit = (leaf entries - 1) * L
//   unique:      leaf entries = non-leaf entries,     leaf limit = non-leaf entries * (L + 4) - L
struct IndexHeaderLimits {
    int node_bytes = 0; // node size - 14
    int leaf_entries = 0;
    int nonleaf_entries = 0;
    int leaf_limit = 0;
};
IndexHeaderLimits index_header_limits(int node_size, int key_length, int key_type, bool duplicates);

// Creates every data file and index file that spec declares, empty, in the
// directory dir (nullptr or "" = the current directory):
//   - a data file is its 64-byte header, zeros up to the first record slot
//     (the smallest multiple of the record length >= 128), and nothing more;
//   - an index file is its host header, one header per additional index at
//     64 x member, zeros up to the first node (the headers' size rounded up to
//     the node size = node sectors x 128), and nothing more.
// Every state flag is 0, logical end = first slot/node - 1, physical end =
// file size - 1.
// Returns 0, or (nothing written; *fil, when given, names the file or key):
//   kStoreFileExists (216) when any of the files already exists;
//   kStoreBadSpec (217) when a file cannot be laid out (record length, node
//     size, extension size or file mode outside int16, fewer than 3 entries
//     per node, a key longer than 64 bytes or more than 31 members);
//   kStoreKeyTypeUnsupported (206), kStoreSegmentModeUnsupported (207),
//   kStoreHeaderMismatch (209) for a segment outside the record;
//   kStoreCannotOpen (12) when a file cannot be created, kStoreWriteFailed
//     (212) when it cannot be written (the files created so far are removed
//     again).
int create_data_set(const ParamSpec& spec, const char* dir, int* fil = nullptr);

} // namespace db
