// The rebuild of a data set (the qvlmend utility): repairs the data and index
// files that golf.par declares from the data files alone.
//
// For each data file, in golf.par order:
//  1. a valid undo journal beside it ("<name>.jnl") is played back, so that
//     a change interrupted by a crash never happened; the journal is then
//     removed (an empty, short or damaged one undoes nothing);
//  2. the header is checked: a file that is missing or too short for a
//     header cannot be repaired. A header that cannot be trusted (another
//     version or file type, a record length other than golf.par's, or a
//     logical end that cuts off live records) is rebuilt from golf.par and
//     the file's size: the damaged file is kept beside it first
//     ("<name>.damaged"), every slot is judged by its bytes, and the slots
//     that cannot be judged are kept as live records and named;
//  3. the logical end is taken from the header, clamped to the whole slots
//     the file holds; the physical end is the file's last byte;
//  4. the deleted chain is followed from the header only (a live record may
//     begin with 0xFF). A broken link (outside the slots in use, not on a
//     slot, at a slot not starting with 0xFF, or back to a slot already on
//     the chain) ends the chain at the last good link. The slots the chain no
//     longer reaches are kept as live records: a slot cannot be told to be
//     deleted by its bytes, and keeping a dead record is better than losing a
//     live one. Their number is reported so the user can look at them;
//  5. the active count is the number of live slots, and every whole slot
//     past the logical end starts with 0xFF;
//  6. every index file is written afresh from the live records: headers of
//     the host and its members, and a bulk-loaded B+tree per index;
//  7. the header is written last with state flag 0, so a rebuild that is
//     itself interrupted leaves the file refused until it is run again.
#pragma once

#include "db/io.h"
#include "db/params.h"

#include <cstdint>
#include <string>
#include <vector>

namespace db {

// Repairs the data set of par_path (its files relative to the current
// directory). Appends to *log one or more lines per file saying what was
// done, and to *errors one line per file that cannot be repaired. Returns 0
// when every file was repaired, else 1 (2 when golf.par cannot be used).
// Files that cannot be repaired are left as they are, apart from a journal
// played back.
int rebuild_data_set(const char* par_path, std::vector<std::string>* log,
                     std::vector<std::string>* errors, FileIO& io = posix_io());

namespace integrity {

// One leaf entry: key_length bytes (a duplicates key with its position
// suffix) and the record position.
struct IndexEntry {
    std::vector<std::uint8_t> key;
    std::int32_t position = 0;
};

// The whole image of an index file: the host and member headers (state flag
// as given, extension size and file mode in the host header) and, for each
// index of spec.indexes in order, a B+tree bulk-loaded from its entries,
// which must be in index order with no key twice. Nodes are filled to one
// entry below their capacity so that the next add does not split at once.
// Returns false when an index cannot live in nodes of node_size.
bool build_index_image(const IndexFileSpec& spec, int node_size, int extension_size,
                       int file_mode, const std::vector<std::vector<IndexEntry>>& entries,
                       std::uint8_t state_flag, std::vector<std::uint8_t>* image);

// A data file's 64-byte header as the rebuild writes it.
void put_data_header(std::uint8_t* h, int record_length, int extension_size, int file_mode,
                     std::uint8_t state_flag, std::int32_t active, std::int32_t first_deleted,
                     std::int32_t logical_end, std::int32_t physical_end);

} // namespace integrity
} // namespace db
