// The texts of the store's codes: every code the store gives has a text of
// its own, which the tools print beside the number.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "db/store.h"

namespace {

// Takes the fallback text for unknown numbers as a baseline, then walks a list of codes and
// demands that each text differs from that baseline, is not empty and has not been met before.
TEST(StoreErrors, EveryCodeHasATextOfItsOwn) {
    // The list is kept by hand, so a new code is checked only once it is added here; a constant
    // entered twice fails as a duplicate text.
    const int codes[] = {
        kStoreParUnreadable,
        kStoreParInitRecord,
        kStoreParTooManyFiles,
        kStoreParDataRecord,
        kStoreParTooManyKeys,
        kStoreParMemberNumber,
        kStoreParSegmentCount,
        kStoreParSegmentRecord,
        kStoreParIndexRecord,
        kStoreParSegmentLengths,
        kStoreParMemberRecord,
        kStoreNumberTwice,
        kStoreBadNumber,
        kStoreMemberCount,
        kStoreCannotOpen,
        kStoreBadFileType,
        kStoreFileMarked,
        kStoreFileCompacted,
        kStoreNodeTooLarge,
        kStoreBadVersion,
        kStoreKeyTooLong,
        kStoreKeyType2Or3,
        kStoreNoCurrent,
        kStoreBadPosition,
        kStoreBadDeletedChain,
        kStoreDeletedTwice,
        kStoreNoRecord,
        kStoreCurrentDeleted,
        kStoreNotOpen,
        kStoreDuplicateKey,
        kStoreBadArgument,
        kStoreKeyTypeUnsupported,
        kStoreSegmentModeUnsupported,
        kStoreFileTypeUnsupported,
        kStoreHeaderMismatch,
        kStoreHeaderDamaged,
        kStoreIndexDamaged,
        kStoreWriteFailed,
        kStoreReadFailed,
        kStoreNoMemory,
        kStoreNeedsRebuild,
        kStoreFileExists,
        kStoreBadSpec,
        kStoreBatchOpen,
        kStoreNoBatch,
    };
    // -1 and 999 must stay unused as codes, and both must give the same text, so the fallback
    // cannot include the number.
    const std::string unknown = store_error_text(-1);
    EXPECT_FALSE(unknown.empty());
    EXPECT_EQ(store_error_text(999), unknown);
    EXPECT_STREQ(store_error_text(0), "");
    std::map<std::string, int> by_text;
    for (int code : codes) {
        const std::string text = store_error_text(code);
        EXPECT_NE(text, unknown) << code;
        EXPECT_FALSE(text.empty()) << code;
        // emplace keeps the existing entry when the text is already there, so it->second is the
        // earlier code: if 14 and then 15 shared a text, the message would name both.
        const auto [it, fresh] = by_text.emplace(text, code);
        EXPECT_TRUE(fresh) << code << " has the text of " << it->second << ": " << text;
    }
}

} // namespace
