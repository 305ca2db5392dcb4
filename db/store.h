// The keyed-file store: fixed-length data files with B+tree indexes, opened
// through the parameter file golf.par.
//
// Every operation returns 0 on success, else an error code, and on failure
// leaves the code in isam_err and the file or key concerned in isam_fil.
// "Not found", "end of key" and "empty file" are ordinary failures.
// A successful read makes the record read the current record of its data
// file; next/previous, RWTREC, DELREC and RRDREC work from it whatever key
// reached it. A failed read changes neither the buffer nor the current record.
#pragma once

#include <cstdint>

extern int isam_err;
extern int isam_fil;

int store_open(const char* par_file);
int store_close();
bool store_is_open();

int ADDREC(int datfile, const void* record);
int RWTREC(int datfile, const void* record);
int DELREC(int datfile);
int RRDREC(int datfile, void* buffer);

int store_first(int key, void* buffer);
int store_last(int key, void* buffer);
int store_next(int key, void* buffer);
int store_previous(int key, void* buffer);
// Key values are in index order (turned by store_key_value).
int store_find_equal(int key, const void* key_value, void* buffer);
int store_find_ge(int key, const void* key_value, void* buffer);
int store_find_le(int key, const void* key_value, void* buffer);
int store_first_in_set(int key, const void* key_value, void* buffer, int length);
int store_next_in_set(int key, void* buffer);
// Copies out the highest key value (index order, without the position suffix
// of a duplicates index); returns that record's position, 0 if the key is
// empty or on failure.
std::int32_t LSTKEY(int key, void* key_value);
// Turns the integer parts of a key value in place between program order
// (little-endian fields laid out one after the other) and index order.
int store_key_value(int key, void* key_value);

// Batches. A batch gathers writes over any of the data files, to be kept or
// undone as a whole:
//   store_begin();            // over the open data set
//   ADDREC / RWTREC / DELREC  // as usual; reads see the batch's changes
//   store_commit();           // or store_rollback()
// Until store_commit returns 0, a crash, a kill, a power cut or a failed
// write leaves every file of the batch as it was before store_begin, once
// the store is opened again or qvlmend has run. When store_commit returns 0
// the batch is on disk (synced) and survives a power cut. A failing commit
// puts the batch back, as store_rollback does. After a rollback no data file
// of the batch has a current record; after a commit each keeps the one its
// last write made.
// Inside a batch, a write that fails (duplicate key, full disk) changes
// nothing and the batch goes on; one that fails with kStoreNeedsRebuild
// dooms it: commit and rollback then give kStoreNeedsRebuild, the files stay
// marked, and qvlmend restores them without the batch.
// A write outside any batch is a batch of its own, committed at once but
// not synced: it survives a crash or kill of the program, and a power cut
// either keeps it whole or loses it (with any later ones) until store_sync,
// store_commit or store_close, which make every change before them
// durable. store_close with a batch open rolls it back.
// Batches do not nest: store_begin in a batch gives kStoreBatchOpen,
// store_commit or store_rollback outside one kStoreNoBatch.
int store_begin();
int store_commit();
// As store_commit, but the batch is left unsynced, as a write outside any
// batch is: kept whole or not at all, it survives a crash or kill of the
// program, and a power cut keeps it or loses it (with any later ones) until
// the next store_sync, store_commit or store_close.
int store_commit_unsynced();
int store_rollback();
bool store_in_batch();
int store_sync();

// The current record of a data file, saved and put back, so that a walk can
// go on after reads of other records of the same file.
struct StoreSavedState {
    int datfile = -1;
    std::int32_t position = 0; // 0 = no current record
    int key = -1;               // the key the current record was reached by
    void* buffer = nullptr;     // the buffer it was read into
};
int store_save_current(int datfile, StoreSavedState* saved);
int store_restore_current(int datfile, const StoreSavedState* saved);

// Facts of the open store, for tools.
int store_record_length(int datfile);   // 0 when no such data file
int store_key_length(int key);          // without the position suffix
int store_key_datfile(int key);         // -1 when no such key
std::int32_t store_current_position(int datfile);

// Forgets the open store without writing anything more, as if the program
// had died here (crash tests). The files keep whatever was written so far.
void store_abandon();

// One program at a time on a data set. A program that changes the files
// (fairquill, an import, score --store, qvlmend) holds the lock of the data
// set exclusively while it works on them; one that only reads them (check)
// holds it shared. A second program is refused at once with kStoreInUse,
// and store_error_text(kStoreInUse) then names the holder: "the league is
// in use by fairquill (pid 1234)".
//
// The lock is an open-file-description lock (F_OFD_SETLK) on golf.lck
// beside golf.par, a small file that holds the holder's program name and
// pid. The kernel drops the lock when the holder ends in any way, so a
// golf.lck left behind by a crash holds no lock and is simply taken over;
// the last holder removes the file when it lets go, so that a clean end
// leaves the folder as it found it.
//
// fairquill opens and closes the store once per screen, and no store is
// open while its menu waits for a key: so it takes the lock at start-up
// (store_lock) for as long as it runs, and every store_open of the process
// works under it. A tool that takes none gets one from each store_open (up
// to the matching store_close), and the check and qvlmend take theirs for
// their whole run. A folder no one can write to needs no lock and gets none.
//
// store_lock: 0, kStoreInUse, kStoreNotRegular (golf.lck is a link or not a
// regular file) or kStoreCannotOpen; program is the name other programs are
// told (nullptr: this program's own). A process holds at most one lock: a
// second call keeps the first (and store_open's lock becomes the program's).
// The lock is let go at store_unlock or at exit.
int store_lock(const char* par_file, const char* program, bool shared);
void store_unlock();
bool store_lock_held();

// The store's codes. Every operation gives 0 or one of these (and leaves
// it in isam_err); store_error_text gives a short text for each.
//
// The parameter file golf.par (read_params, parse_params):
inline constexpr int kStoreParUnreadable = 102;     // golf.par cannot be opened or read
inline constexpr int kStoreParInitRecord = 103;     // its first record (four counts) is short or not numbers
inline constexpr int kStoreParTooManyFiles = 104;   // more than 40 data and index files
inline constexpr int kStoreParDataRecord = 106;     // a data file record is short or not numbers
inline constexpr int kStoreParTooManyKeys = 107;    // a data file with more than 10 keys (kMaxKeysPerFile)
inline constexpr int kStoreParMemberNumber = 108;   // an additional index not numbered host + 1, + 2, ...
inline constexpr int kStoreParSegmentCount = 109;   // a key's segment count outside 0 ... 6
inline constexpr int kStoreParSegmentRecord = 110;  // a segment record is short or not numbers
inline constexpr int kStoreParIndexRecord = 111;    // an index file record is short or not numbers
inline constexpr int kStoreParSegmentLengths = 115; // a key's segments do not add up to its length
inline constexpr int kStoreParMemberRecord = 117;   // an additional index record is short or not numbers
inline constexpr int kStoreNumberTwice = 46;        // a file or key number used twice
// A file or key number outside the data set: in golf.par, beyond the count
// of its files; in an operation, no data file or key of the open store.
inline constexpr int kStoreBadNumber = 22;
// The number of additional indexes of an index file: outside 0 ... 31
// (layout::kMaxMembers) in golf.par, or a header that disagrees with golf.par or
// gives a member the wrong number.
inline constexpr int kStoreMemberCount = 23;

// The files and their headers (store_open):
inline constexpr int kStoreCannotOpen = 12;     // a file cannot be opened (create_data_set: created)
inline constexpr int kStoreNotRegular = 220;    // a file of the data set is a link or not a regular file
inline constexpr int kStoreInUse = 221;         // another program holds the data set's lock (store_lock)
inline constexpr int kStoreBadFileType = 13;    // a header's file type is not 0, 1 or 2
inline constexpr int kStoreFileMarked = 14;     // state flag 255: changed and not closed; qvlmend repairs it
inline constexpr int kStoreFileCompacted = 15;  // state flag 99: compacted, its indexes not rebuilt yet
inline constexpr int kStoreNodeTooLarge = 40;   // a header's node size above golf.par's node sectors x 128
inline constexpr int kStoreBadVersion = 43;     // a header of another version than 0x61
inline constexpr int kStoreKeyTooLong = 45;     // a header's key length above 64
inline constexpr int kStoreKeyType2Or3 = 52;    // key type 2 or 3 (header or golf.par)

// The data records:
inline constexpr int kStoreNoCurrent = 29;       // position 0: no current record
inline constexpr int kStoreBadPosition = 30;     // a position beyond the logical end or not on a slot
inline constexpr int kStoreBadDeletedChain = 31; // the head or a link of the deleted chain is bad
inline constexpr int kStoreDeletedTwice = 32;    // DELREC of a record already deleted

// The operations:
inline constexpr int kStoreNoRecord = 201;        // not found; end or start of the key; empty
inline constexpr int kStoreCurrentDeleted = 202;  // RWTREC/RRDREC after the current record was deleted
inline constexpr int kStoreNotOpen = 203;         // no store open (or store_open while one is open)
inline constexpr int kStoreDuplicateKey = 204;    // a unique index already holds the value
inline constexpr int kStoreBadArgument = 205;     // null buffer or key value, negative set length
inline constexpr int kStoreKeyTypeUnsupported = 206;     // key type other than 0 and 1 (bits 4, 8, 16)
inline constexpr int kStoreSegmentModeUnsupported = 207; // segment mode 4 or 5, or above 5
inline constexpr int kStoreFileTypeUnsupported = 208;    // file type 2 (variable-length records)
inline constexpr int kStoreHeaderMismatch = 209;  // header and golf.par disagree (file type, key
                                                  // length, duplicates, members), or a segment
                                                  // lies outside the header's record length
inline constexpr int kStoreHeaderDamaged = 210;   // header values impossible for the file
inline constexpr int kStoreIndexDamaged = 211;    // an index node or entry is damaged or missing
inline constexpr int kStoreWriteFailed = 212;     // a write failed (ENOSPC, EIO, no progress)
inline constexpr int kStoreReadFailed = 213;      // a read failed or came back short
inline constexpr int kStoreNoMemory = 214;        // memory ran out
inline constexpr int kStoreNeedsRebuild = 215;    // an earlier write of this data file failed part
                                                  // way: its files stay marked (state flag 255)
                                                  // and must be repaired by qvlmend
inline constexpr int kStoreFileExists = 216;      // create_data_set: a file already exists
inline constexpr int kStoreBadSpec = 217;         // create_data_set: a file cannot be laid out
inline constexpr int kStoreBatchOpen = 218;       // store_begin while a batch is open
inline constexpr int kStoreNoBatch = 219;         // store_commit / store_rollback with no batch open

// A short text for a code of this store ("" for 0), to print beside the
// number: "a write failed (full disk or I/O error)". For kStoreInUse, who
// holds the lock, as the last refusal found it.
const char* store_error_text(int code);
const char* store_in_use_text();

// The name of the file that the last failed store_open could not use (""
// when it failed on none in particular), for a message that names it.
const char* store_failed_file();
