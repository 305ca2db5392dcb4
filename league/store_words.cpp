/*
 * Turns a store error code into a sentence the user can act on, with or without the two numbers
 * after it. Codes with the same remedy share one sentence, and a code the switch does not cover
 * gets its words from store_error_text. The words for a failed open also depend on the current
 * folder at the moment of the call, so the same code can read differently later.
 */
#include "league/store_words.h"

#include <unistd.h>

#include "db/store.h"

namespace league {

std::string store_failure_words(int err) {
    switch (err) {
    case kStoreWriteFailed:
        return "the disk is full or cannot be written";
    case kStoreReadFailed:
        return "a data file cannot be read";
    case kStoreNeedsRebuild:
        return "a data file needs repair: run qvlmend";
    case kStoreDuplicateKey:
        return "a record with this key is on file already";
    case kStoreNoRecord:
        return "the record is not on file";
    case kStoreCurrentDeleted:
        return "the record has been deleted";
    case kStoreNotOpen:
        return "the league's files are not open";
    case kStoreNoMemory:
        return "out of memory";
    case kStoreCannotOpen:
        // The store opens its files to write them: in a folder the user may
        // not write into, that is the cause.
        if (::access(".", W_OK) != 0)
            return "the league's folder is read-only";
        return "a data file cannot be opened (missing or read-only)";
    case kStoreFileMarked:
        return "the data set was not closed: run qvlmend";
    case kStoreInUse:
        return store_error_text(kStoreInUse); // names the program that holds it
    case kStoreNotRegular:
        return std::string(store_error_text(kStoreNotRegular)) + ": refused";
    case kStoreBadFileType:
    case kStoreFileCompacted:
    case kStoreMemberCount:
    case kStoreBadPosition:
    case kStoreBadDeletedChain:
    case kStoreBadVersion:
    case kStoreKeyTooLong:
    case kStoreNodeTooLarge:
    case kStoreKeyType2Or3:
    case kStoreHeaderMismatch:
    case kStoreHeaderDamaged:
    case kStoreIndexDamaged:
        return "a data file is damaged: run qvlmend";
    case kStoreParUnreadable:
        return "no league in this folder: run fairquill-data init";
    default:
        // kStoreParUnreadable has its own case above, so the range starts just past it and
        // includes kStoreParMemberRecord. The test relies on the numeric order of these codes.
        if (err > kStoreParUnreadable && err <= kStoreParMemberRecord)
            return "golf.par is damaged";
        return store_error_text(err);
    }
}

std::string store_failure_text(int err, int fil) {
    // The numbers tell apart codes that share words: the twelve damage codes read the same until
    // their number follows.
    return store_failure_words(err) + " [" + std::to_string(err) + " " + std::to_string(fil) + "]";
}

} // namespace league
