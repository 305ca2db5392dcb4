// The on-disk layout of data and index files, written down once.
//
// All integers little-endian; a position is a byte offset from the start of
// the file.
//
// File header, 64 bytes at position 0 (an index file holds one more 64-byte
// header per additional index, at 64 * member number):
//
//   off size  data file                      index file
//   0   i16   version 0x61                   version 0x61
//   2   i16   0                              node size
//   4   i16   data record length             -
//   6   i16   extension size                 extension size (-1 in members)
//   8   i16   file mode                      file mode (-1 in members)
//   10  i16   file type 0                    file type 1
//   16  u8    state flag                     state flag
//   17  u8    0                              key type
//   18  u8    1                              duplicate flag
//   20  i32   active records                 number of key values
//   24  i32   first deleted record (0 none)  -
//   28  i32   logical end (last byte used)   the same (-1 in members)
//   32  i32   physical end (last byte)       the same (-1 in members)
//   40  i32   -                              root node position (0 empty)
//   50  i16   -                              leaf limit
//   52  i16   -                              node size - 14
//   54  i16   -                              entries per leaf node
//   56  i16   -                              entries per non-leaf node
//   58  i16   0                              key length (at most 64)
//   60  i16   0                              additional indexes (-1 in members)
//   62  i16   0                              member number
//   12-15, 19, 36-39, 44-49: reserved, written as zero, never trusted.
//
// Node header, 14 bytes at the start of every index node:
//   0 i32 next node on the level, 4 i32 previous node, 8 i16 entries,
//   10 i16 bytes of entries used, 12 u8 1 = leaf, 13 u8 member number.
// Entries from byte 14 in key order:
//   leaf, unique:      position (i32) then key
//   leaf, duplicates:  key, whose last 4 bytes are the position, MSB first
//   non-leaf:          child position (i32) then the highest key of the child
//
// Order of writes. A data file is written through: each change reaches the
// file (with the undo journal below) before its operation returns, so the
// data file alone holds every record after a crash. An index file gets its
// state flag 255 (every header of the file) at its first change after an
// open; its nodes and headers may then lag behind, kept by the store until
// the close, which writes the nodes, then the headers, then the state flags
// 0, the host header's last. So an index file whose host flag is 0 is
// complete; one left at 255 is rebuilt from its data file.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstring>

namespace db::layout {

inline constexpr int kHeaderSize = 64;
inline constexpr int kVersion = 0x61;

inline constexpr int kHdrVersion = 0;
inline constexpr int kHdrNodeSize = 2;
inline constexpr int kHdrRecordLength = 4;
inline constexpr int kHdrExtensionSize = 6;
inline constexpr int kHdrFileMode = 8;
inline constexpr int kHdrFileType = 10;
inline constexpr int kHdrStateFlag = 16;
inline constexpr int kHdrKeyType = 17;
inline constexpr int kHdrDuplicates = 18;
inline constexpr int kHdrActive = 20;
inline constexpr int kHdrFirstDeleted = 24;
inline constexpr int kHdrLogicalEnd = 28;
inline constexpr int kHdrPhysicalEnd = 32;
inline constexpr int kHdrRoot = 40;
inline constexpr int kHdrLeafLimit = 50;
inline constexpr int kHdrNodeBytes = 52;
inline constexpr int kHdrLeafEntries = 54;
inline constexpr int kHdrNonLeafEntries = 56;
inline constexpr int kHdrKeyLength = 58;
inline constexpr int kHdrMembers = 60;
inline constexpr int kHdrMemberNumber = 62;

inline constexpr int kFileTypeData = 0;
inline constexpr int kFileTypeIndex = 1;

inline constexpr std::uint8_t kStateClosed = 0;
inline constexpr std::uint8_t kStateChanged = 255;
inline constexpr std::uint8_t kStateCompacted = 99;

inline constexpr std::uint8_t kDeletedMark = 0xFF;

inline constexpr int kNodeHeaderSize = 14;
inline constexpr int kNodeNext = 0;
inline constexpr int kNodePrev = 4;
inline constexpr int kNodeCount = 8;
inline constexpr int kNodeBytesUsed = 10;
inline constexpr int kNodeLeaf = 12;
inline constexpr int kNodeMember = 13;

inline constexpr int kMaxKeyLength = 64;
inline constexpr int kMaxMembers = 32;

// First record slot: the smallest multiple of the record length >= 128.
constexpr std::int32_t first_slot(std::int32_t record_length) {
    return record_length <= 0 ? 0 : ((128 + record_length - 1) / record_length) * record_length;
}
// First node: behind the host and member headers, at a multiple of the node size.
constexpr std::int32_t first_node(std::int32_t node_size, int members) {
    const std::int32_t headers = kHeaderSize * (members + 1);
    return node_size <= 0 ? 0 : ((headers + node_size - 1) / node_size) * node_size;
}

inline std::int16_t get_i16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline std::int32_t get_i32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                     (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}
inline void put_i16(std::uint8_t* p, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}
inline void put_i32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
}
// The record position behind a duplicates key, most significant byte first.
inline void put_u32be(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}
inline std::uint32_t get_u32be(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

} // namespace db::layout

namespace db::layout {

// Undo journal of a data file: "<data file name>.jnl" beside it. Before a
// change of the data file that takes more than one write (reusing a deleted
// slot, deleting, rewriting), the store writes the before-images of every
// byte range it is going to change, in one write, then changes the data
// file, then truncates the journal to length 0. After a crash the rebuild
// puts the before-images back (so the interrupted change never happened) and
// removes the journal. A journal that is empty, short or fails its checksum
// undoes nothing (the crash came before the data file was touched).
//
//   0  4 bytes  magic "FQJ1"
//   4  i32      number of entries
//   8  entries: i32 position, i32 length, then length bytes of before-image
//   ..  u32     FNV-1a (32-bit) of every byte before it
// The store writes every journal of one data file at the same length (two
// entries: the whole record slot, then the 64-byte header), and ends a
// change by writing four zero bytes over the magic instead of truncating:
// the next journal then overwrites all of it, and a journal without its
// magic fails its checksum, so it undoes nothing, like an empty one.
inline constexpr char kJournalMagic[4] = {'F', 'Q', 'J', '1'};
inline constexpr const char* kJournalSuffix = ".jnl";

inline std::uint32_t fnv1a32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

} // namespace db::layout
