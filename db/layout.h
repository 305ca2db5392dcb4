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
//   19  u8    checkpoint mark (below)        -
//   20  i32   active records                 number of key values
//   24  i32   first deleted record (0 none)  -
//   28  i32   logical end (last byte used)   the same (-1 in members)
//   32  i32   physical end (last byte)       the same (-1 in members)
//   36  u32   journal salt (below)           -
//   40  i32   -                              root node position (0 empty)
//   44  u32   journal entries (below)        -
//   50  i16   -                              leaf limit
//   52  i16   -                              node size - 14
//   54  i16   -                              entries per leaf node
//   56  i16   -                              entries per non-leaf node
//   58  i16   0                              key length (at most 64)
//   60  i16   0                              additional indexes (-1 in members)
//   62  i16   0                              member number
//   12-15, 48-49 (and 19, 36-39, 44-47 of an index file): reserved,
//   written as zero, never trusted.
//
// The checkpoint mark of a data file (bytes 19, 36-39, 44-47), which
// earlier versions wrote as zero, so that a file without it reads as "not
// in a checkpoint, no journal taken":
//   - byte 19 = 1 (kCheckpointRunning) while a checkpoint writes records in
//     place: written before its first write, with bytes 36-39 the
//     salt of the journal that the checkpoint plays and 44-47 the number of
//     its entries, and cleared after the checkpoint's last sync. A file
//     found with the mark may hold some of those records torn; only that
//     journal (those entries of it) can finish them. A journal of another
//     salt beside it was begun afresh after the checkpoint, which the store
//     only does once the checkpoint is done: the mark is then stale.
//   - byte 19 = 0: bytes 36-39 are the salt of the journal whose entries
//     the file holds since its clean close (0: none); a journal beside it
//     with that salt is spent, one with another salt holds changes the
//     file does not.
//
// Node header, 14 bytes at the start of every index node:
//   0 i32 next node on the level, 4 i32 previous node, 8 i16 entries,
//   10 i16 bytes of entries used, 12 u8 1 = leaf, 13 u8 member number.
// Entries from byte 14 in key order:
//   leaf, unique:      position (i32) then key
//   leaf, duplicates:  key, whose last 4 bytes are the position, MSB first
//   non-leaf:          child position (i32) then the highest key of the child
//
// Order of writes. A data file's changes go first to its journal (below),
// one entry per committed batch of changes, before the operation or the
// batch commit returns; the data file itself takes them at a checkpoint
// (the close, or when the journals have grown large), after the journals
// are synced, so the data file with its journal holds every committed
// change after a crash. A journal with entries the file does not hold (its
// salt is not the file's journal salt) marks the file as not closed, as
// the state flag 255 does. An index file gets its state flag 255 (every header
// of the file) at its first change after an open; its nodes and headers may
// then lag behind, kept by the store until the close, which writes and
// syncs the nodes and headers, then writes the state flags 0, the host
// header's last. So an index file whose host flag is 0 is complete; one
// left at 255 is rebuilt from its data file.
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
inline constexpr int kHdrCheckpoint = 19;
inline constexpr int kHdrActive = 20;
inline constexpr int kHdrFirstDeleted = 24;
inline constexpr int kHdrLogicalEnd = 28;
inline constexpr int kHdrPhysicalEnd = 32;
inline constexpr int kHdrJournalSalt = 36;
inline constexpr int kHdrRoot = 40;
inline constexpr int kHdrJournalEntries = 44;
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

inline constexpr std::uint8_t kCheckpointNone = 0;
inline constexpr std::uint8_t kCheckpointRunning = 1;

inline constexpr int kNodeHeaderSize = 14;
inline constexpr int kNodeNext = 0;
inline constexpr int kNodePrev = 4;
inline constexpr int kNodeCount = 8;
inline constexpr int kNodeBytesUsed = 10;
inline constexpr int kNodeLeaf = 12;
inline constexpr int kNodeMember = 13;

inline constexpr int kMaxKeyLength = 64;
// A file addresses its bytes with int32 positions: no file is larger.
inline constexpr std::int64_t kMaxFileSize = 0x7fffffff;
// An index file holds its host index and at most this many additional
// indexes (members 1 ... kMaxMembers), each with a header of its own.
inline constexpr int kMaxMembers = 31;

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
inline std::uint32_t get_u32(const std::uint8_t* p) { return static_cast<std::uint32_t>(get_i32(p)); }
inline void put_u32(std::uint8_t* p, std::uint32_t v) { put_i32(p, static_cast<std::int32_t>(v)); }
inline std::uint64_t get_u64(const std::uint8_t* p) {
    return get_u32(p) | (static_cast<std::uint64_t>(get_u32(p + 4)) << 32);
}
inline void put_u64(std::uint8_t* p, std::uint64_t v) {
    put_u32(p, static_cast<std::uint32_t>(v));
    put_u32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

} // namespace db::layout

namespace db::layout {

// Journal of a data file: "<data file name>.jnl" beside it.
//
// The form the store writes ("FQJ2") is a redo journal: every committed
// batch of changes (a single ADDREC, RWTREC or DELREC is a batch of its own)
// is appended as one entry holding the bytes the batch changed, and the data
// file is brought up to date from memory only at a checkpoint, after the
// journal is synced; the journal then starts again with a new salt. The
// journal stays beside its data file after the close, spent (the data
// file's header names its salt as the one it holds): its name was made
// durable once, when the store made it and synced the folder, and a session
// then pays no sync of the folder for it. The
// rebuild plays the entries back in order, which is harmless for entries
// the data file already holds (they write the same bytes again).
//
//   journal header, 32 bytes at 0 (kRedoHeaderSize):
//   off size               name
//   0   4 bytes  magic "FQJ2"                     kRedoHdrMagic
//   4   u32      salt (changes at every restart   kRedoHdrSalt
//                of the journal)
//   8   20 bytes zero
//   28  u32      CRC32C of bytes 0..27            kRedoHdrCrc
//   entries from 32, one after the other (an entry header of 28 bytes,
//   kRedoEntryHeaderSize, then the payload, then the CRC):
//   0   4 bytes  magic "FQJE"                     kEntryMagic
//   4   u32      salt of the journal header       kEntrySalt
//   8   u32      sequence number, 1 for the       kEntrySequence
//                first entry after the header
//   12  u32      number of data files the batch   kEntryParts
//                changed (parts)
//   16  u64      batch number, the same in every  kEntryBatch
//                part of one batch
//   24  u32      payload length P                 kEntryPayloadLength
//   28  P bytes  byte ranges (below)
//   28+P u32     CRC32C of bytes 0 .. 27+P of the entry (kEntryCrcSize)
//   a byte range of the payload (kRangeHeaderSize, then the bytes):
//   0   i32      position in the data file        kRangePosition
//   4   i32      length L                         kRangeLength
//   8   L bytes  the bytes from that position on
// The entries played back are the valid ones from the first on, up to the
// first that is torn, of another salt, out of sequence or fails its CRC. A
// batch over several data files has a part in each of their journals; it is
// played back only when every part is among the entries played back of its
// file, and a file's playback stops at its first part of a batch that is
// not (what follows may build on it).
//
// The earlier form ("FQJ1") is an undo journal: before-images of the bytes
// one change was going to overwrite, written before the change and ended by
// zeroing the magic:
//   0  4 bytes  magic "FQJ1"                     kUndoHdrMagic
//   4  i32      number of entries                kUndoHdrCount
//   8  entries (from kUndoHeaderSize), each a byte range as above:
//      position, length, then length bytes of before-image
//   ..  u32     FNV-1a (32-bit) of every byte before it (kUndoChecksumSize)
// A journal of that form left by a crash is still played back (put back)
// by the rebuild; one that is empty, short or fails its checksum undoes
// nothing.
inline constexpr const char* kJournalSuffix = ".jnl";

// Each magic is kMagicSize bytes at the start of what it marks.
inline constexpr int kMagicSize = 4;
inline constexpr char kRedoMagic[kMagicSize] = {'F', 'Q', 'J', '2'};      // the journal header
inline constexpr char kRedoEntryMagic[kMagicSize] = {'F', 'Q', 'J', 'E'}; // each entry
inline constexpr char kUndoMagic[kMagicSize] = {'F', 'Q', 'J', '1'};      // the earlier form

// The redo journal's header.
inline constexpr int kRedoHeaderSize = 32;
inline constexpr int kRedoHdrMagic = 0;
inline constexpr int kRedoHdrSalt = 4;
inline constexpr int kRedoHdrCrc = 28;

// Each entry of the redo journal.
inline constexpr int kRedoEntryHeaderSize = 28;
inline constexpr int kEntryMagic = 0;
inline constexpr int kEntrySalt = 4;
inline constexpr int kEntrySequence = 8;
inline constexpr int kEntryParts = 12;
inline constexpr int kEntryBatch = 16;
inline constexpr int kEntryPayloadLength = 24;
inline constexpr int kEntryCrcSize = 4;

// Each byte range of an entry's payload (and of an undo journal).
inline constexpr int kRangeHeaderSize = 8;
inline constexpr int kRangePosition = 0;
inline constexpr int kRangeLength = 4;

// The undo journal's header and its checksum at the end.
inline constexpr int kUndoHeaderSize = 8;
inline constexpr int kUndoHdrMagic = 0;
inline constexpr int kUndoHdrCount = 4;
inline constexpr int kUndoChecksumSize = 4;

inline std::uint32_t fnv1a32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

// CRC32C (Castagnoli, reflected 0x82F63B78), eight bytes a step; crc
// carries on from the CRC of the bytes before.
std::uint32_t crc32c(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0);
// The same by tables alone, whatever the processor has.
std::uint32_t crc32c_portable(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0);

} // namespace db::layout
