// The integrity check of a data set: reads the data and index files that
// golf.par declares, byte by byte through db::FileIO, and verifies them
// against the file layout (db/layout.h) and against each other. It does not
// use the store's own tree code, so a fault of the store cannot hide itself.
//
// The helpers in db::integrity (key building, index limits, the walk of a
// data file's deleted chain, the journals read back in db/check_journal.cpp)
// are shared with the rebuild utility.
#pragma once

#include "db/io.h"
#include "db/params.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace db {

// Checks the data set of the parameter file par_path (its file names are
// relative to the current directory). Appends one line per problem found to
// *problems, each naming the file and, where there is one, the key and the
// position concerned.
//
// Returns 0 when the files were checked (the data set is sound exactly when
// *problems stayed empty), or the parameter file's code as the store gives
// it (kStoreParUnreadable when it cannot be read, else as parse_params) when
// golf.par itself is unusable; a line saying so is appended to *problems
// then too.
//
// Any bytes whatever in the files give problems, never a crash or a hang.
int check_data_set(const char* par_path, std::vector<std::string>* problems,
                   FileIO& io = posix_io());

namespace integrity {

// Whole file read into memory. Returns false (and says why in *error) when
// the file cannot be opened or read, or is larger than a store file can be.
bool read_file(FileIO& io, const std::string& name, std::vector<std::uint8_t>* bytes,
               std::string* error);

// Sizes of a tree's nodes for one index, as its header must give them.
struct IndexLimits {
    int node_bytes = 0;       // node size - 14
    int nonleaf_entries = 0;  // entries per non-leaf node
    int leaf_entries = 0;     // entries per leaf node
    int leaf_limit = 0;
    int leaf_entry_size = 0;    // bytes of one leaf entry
    int nonleaf_entry_size = 0; // bytes of one non-leaf entry
};
// False when the key cannot live in nodes of that size (fewer than three
// non-leaf entries) or the key type or length is not one this program's
// files use (key types 0 and 1, key length 1 to 64; a duplicates key needs
// room for its 4-byte position).
bool index_limits(int node_size, int key_length, int key_type, bool duplicates,
                  IndexLimits* out);

// Compares two whole keys of n bytes as the index orders them: unsigned
// bytes from the first for key type 0, from the last backwards for key type 1.
int compare_keys(int key_type, const std::uint8_t* a, const std::uint8_t* b, int n);

// Builds the key value of a record for an index: its segments (modes 0 to 3)
// concatenated and, when duplicates are allowed, the record position behind
// them, most significant byte first. Returns false when the index cannot
// build keys from records of this length (a segment outside the record, an
// unknown mode, lengths that do not add up). *is_null is set when the
// null-key rule leaves the record out of the index.
bool build_key(const IndexSpec& index, const std::uint8_t* record, int record_length,
               std::int32_t position, std::vector<std::uint8_t>* key, bool* is_null);

// A data file's slots as its header and deleted chain give them.
struct DataScan {
    std::int32_t record_length = 0;
    std::int32_t first_slot = 0;
    std::int64_t file_size = 0;
    // The logical end of the header, and the one that the slots really use:
    // clamped to the file size and rounded down to a whole slot, never below
    // first_slot - 1.
    std::int32_t header_logical_end = 0;
    std::int32_t logical_end = 0;
    std::int32_t header_first_deleted = 0;
    // The deleted chain followed from the header up to its end or to the
    // first link that is broken (out of range, not on a slot, a slot not
    // starting with 0xFF, or a slot already on the chain).
    std::vector<std::int32_t> chain;
    bool chain_broken = false;
    std::int32_t broken_link = 0;  // the link value that broke it
    std::string broken_reason;
    std::set<std::int32_t> deleted; // the slots of chain
    std::vector<std::int32_t> live; // every other slot up to logical_end, in order
};
// Scans the image of a data file whose record length is known to be
// positive and whose header (64 bytes) is present.
void scan_data_file(const std::vector<std::uint8_t>& bytes, std::int32_t record_length,
                    DataScan* out);

// The undo journal beside a data file, decoded. valid is false when the
// journal is empty, short or fails its checksum (it then undoes nothing).
struct JournalEntry {
    std::int32_t position = 0;
    std::vector<std::uint8_t> before;
};
struct Journal {
    bool valid = false;
    std::string reason; // why it is not valid
    std::vector<JournalEntry> entries;
};
Journal decode_journal(const std::vector<std::uint8_t>& bytes);

// The redo journal beside a data file (the store's form), decoded: the
// entries from the first up to the first that is not sound (see
// db/layout.h). valid is false when the journal header itself is not.
struct RedoRange {
    std::int32_t position = 0;
    std::vector<std::uint8_t> bytes;
};
struct RedoEntry {
    std::uint32_t parts = 1;
    std::uint64_t batch = 0;
    std::vector<RedoRange> ranges;
};
struct RedoJournal {
    bool valid = false;
    std::uint32_t salt = 0; // the header's, when valid
    std::string reason; // why the header is not valid, or why the entries end
    std::vector<RedoEntry> entries;
};
bool is_redo_journal(const std::vector<std::uint8_t>& bytes);
RedoJournal decode_redo_journal(const std::vector<std::uint8_t>& bytes);
// How many entries of each journal of one data set are played back: a batch
// over several data files only when each of its parts is, and a journal's
// playback stops at a part that is not.
// A journal that is spent (settled[i]) is never played back, but its
// entries are parts of their batches all the same: its data file holds them.
std::vector<std::size_t> redo_playback(const std::vector<const RedoJournal*>& journals,
                                       const std::vector<bool>& settled = {});

std::string journal_name(const std::string& data_file_name);

// What the header of a data file (its first 64 bytes) says of the redo
// journal beside it (db/layout.h): spent (the file holds its entries: it
// is never played back), needed by a checkpoint that was cut short (the
// mark is set and names it), or holding changes the file may not hold.
enum class JournalRole { kPlayBack, kSpent, kFinishesCheckpoint };
JournalRole journal_role(const std::uint8_t* data_header, const RedoJournal& journal);

// A data file left in the middle of a checkpoint whose journal cannot
// finish it: "" when it is not (no mark, a stale mark, or a journal that
// holds every entry the checkpoint plays), else why the records the
// checkpoint was writing may be torn. j is nullptr when there is no
// journal at all.
std::string torn_checkpoint(const std::uint8_t* data_header, const RedoJournal* j, std::size_t playable);

} // namespace integrity
} // namespace db
