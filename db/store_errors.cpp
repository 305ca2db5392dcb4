// The texts of the store's codes, for the messages of the tools: what went
// wrong, in a few words. What to do about it (run qvlmend, free some disk
// space) is the message's to say, as it knows what was going on.
#include "db/store.h"

// Turns a store code, such as the one fail() leaves in isam_err, into a short text for a message.
// It is one switch that keeps no state, so calls may come in any order. Apart from the in-use
// case, the texts are string literals: the caller must not free them, and they stay valid for the
// whole run. No text names the file or key concerned; that number is in isam_fil.
const char* store_error_text(int code) {
    switch (code) {
    // ok() sets isam_err to 0, so success gives an empty text rather than the unknown-code one.
    case 0: return "";
    case kStoreParUnreadable: return "golf.par cannot be read";
    case kStoreParInitRecord: return "golf.par: its first record is short or not numbers";
    // The limits in these texts are typed in by hand, so a changed limit needs its text changed
    // too.
    case kStoreParTooManyFiles: return "golf.par declares more than 40 files";
    case kStoreParDataRecord: return "golf.par: a data file record is short or not numbers";
    case kStoreParTooManyKeys: return "golf.par: a data file with more than 10 keys";
    case kStoreParMemberNumber: return "golf.par: an additional index out of number order";
    case kStoreParSegmentCount: return "golf.par: a key of more than 6 segments";
    case kStoreParSegmentRecord: return "golf.par: a key segment record is short or not numbers";
    case kStoreParIndexRecord: return "golf.par: an index file record is short or not numbers";
    case kStoreParSegmentLengths: return "golf.par: a key's segments do not add up to its length";
    case kStoreParMemberRecord: return "golf.par: an additional index record is short or not numbers";
    case kStoreNumberTwice: return "golf.par: a file or key number used twice";
    case kStoreBadNumber: return "no such data file or key";
    case kStoreMemberCount: return "an index file's number of additional indexes is wrong";
    case kStoreCannotOpen: return "a file of the data set cannot be opened";
    // The one text fetched by a call, so its content and lifetime are that function's to decide.
    case kStoreInUse: return store_in_use_text();
    case kStoreNotRegular: return "a file of the data set is a symbolic link or not a regular file: refused";
    case kStoreBadFileType: return "a file header of an unknown file type";
    case kStoreFileMarked: return "a file was changed and not closed cleanly";
    case kStoreFileCompacted: return "a data file was compacted and its indexes not rebuilt";
    case kStoreNodeTooLarge: return "an index file's node size is larger than golf.par allows";
    case kStoreBadVersion: return "a file header of another version";
    case kStoreKeyTooLong: return "an index file's key is longer than 64 bytes";
    case kStoreKeyType2Or3: return "a key of type 2 or 3, which this store does not keep";
    case kStoreNoCurrent: return "no current record";
    // check_pos also gives this for a position between slots: with first slot 100 and record
    // length 50, position 175 gives slot 1, and 1 * 50 is not 75.
    case kStoreBadPosition: return "a record position outside the data file";
    case kStoreBadDeletedChain: return "the chain of deleted records is damaged";
    case kStoreDeletedTwice: return "the record is deleted already";
    case kStoreNoRecord: return "not found";
    case kStoreCurrentDeleted: return "the current record was deleted";
    case kStoreNotOpen: return "the data set is not open";
    case kStoreDuplicateKey: return "a unique key already holds the value";
    case kStoreBadArgument: return "a missing buffer or key value, or a negative length";
    case kStoreKeyTypeUnsupported: return "a key type this store does not keep";
    case kStoreSegmentModeUnsupported: return "a key segment mode this store does not keep";
    case kStoreFileTypeUnsupported: return "variable-length records, which this store does not keep";
    case kStoreHeaderMismatch: return "a file header and golf.par disagree";
    case kStoreHeaderDamaged: return "a file header is damaged";
    case kStoreIndexDamaged: return "an index is damaged";
    case kStoreWriteFailed: return "a write failed (full disk or I/O error)";
    case kStoreReadFailed: return "a read failed";
    // guarded() makes this code out of a std::bad_alloc thrown in an operation's body.
    case kStoreNoMemory: return "out of memory";
    // Unlike a plain failed write, this refusal lasts: the files keep state flag 255 until they
    // are repaired.
    case kStoreNeedsRebuild: return "an earlier write of the data file failed part way";
    case kStoreFileExists: return "a file of the data set exists already";
    case kStoreBadSpec: return "golf.par declares a file that cannot be laid out";
    case kStoreBatchOpen: return "a batch is open already";
    case kStoreNoBatch: return "no batch is open";
    // The parameter is a plain int, so the compiler does not warn when a new code has no case; it
    // ends up here.
    default: return "unknown store code";
    }
}
