// The journals beside the data files read back, for the check and the
// rebuild: the undo journal of the earlier form and the store's redo
// journal, each byte read by the layout of db/layout.h and every length
// checked against the bytes there are; and which entries of a data set's
// redo journals are played back.
#include <cstring>
#include <map>
#include <string>

#include "db/check.h"
#include "db/layout.h"

namespace db::integrity {

namespace L = db::layout;

// Each decoder takes a journal as bytes in memory and turns it into entries, checking each length
// against the bytes left before it is used. The undo form is taken whole or not at all, while the
// redo form keeps the entries before the first unsound one. redo_playback then takes the decoded
// redo journals of a data set together and cuts each back to the entries that may be applied.
// journal_role and torn_checkpoint compare a data file's header with its journal, by salt first,
// and torn_checkpoint also needs the playable count for that journal.
Journal decode_journal(const std::vector<std::uint8_t>& bytes) {
    Journal j;
    if (bytes.empty()) {
        j.reason = "empty";
        return j;
    }
    if (bytes.size() < static_cast<std::size_t>(L::kUndoHeaderSize + L::kUndoChecksumSize)) {
        j.reason = "short";
        return j;
    }
    if (std::memcmp(bytes.data() + L::kUndoHdrMagic, L::kUndoMagic, L::kMagicSize) != 0) {
        j.reason = "no journal magic";
        return j;
    }
    // The checksum is the last field and covers everything before it, so body is also the end of
    // the entries.
    const std::size_t body = bytes.size() - L::kUndoChecksumSize;
    if (L::fnv1a32(bytes.data(), body) != L::get_u32(bytes.data() + body)) {
        j.reason = "checksum does not match";
        return j;
    }
    const std::int32_t count = L::get_i32(bytes.data() + L::kUndoHdrCount);
    if (count < 0) {
        j.reason = "negative entry count";
        return j;
    }
    std::size_t at = L::kUndoHeaderSize;
    for (std::int32_t i = 0; i < count; ++i) {
        // at never passes body: the size test above and the length test below keep it so, and the
        // unsigned subtraction cannot wrap.
        if (body - at < L::kRangeHeaderSize) {
            j.reason = "entries run past its end";
            return j;
        }
        JournalEntry e;
        e.position = L::get_i32(bytes.data() + at + L::kRangePosition);
        const std::int32_t len = L::get_i32(bytes.data() + at + L::kRangeLength);
        at += L::kRangeHeaderSize;
        if (e.position < 0 || len < 0 || static_cast<std::size_t>(len) > body - at) {
            j.reason = "an entry with a bad position or length";
            return j;
        }
        e.before.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + len));
        at += static_cast<std::size_t>(len);
        j.entries.push_back(std::move(e));
    }
    // The count and the lengths must use up the body exactly; bytes left over make the whole
    // journal invalid, and the entries already read are dropped.
    if (at != body) {
        j.reason = "bytes after its last entry";
        j.entries.clear();
        return j;
    }
    j.valid = true;
    return j;
}

// The size is tested first so that the magic is never compared past the end of a short file.
bool is_redo_journal(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= L::kMagicSize &&
           std::memcmp(bytes.data() + L::kRedoHdrMagic, L::kRedoMagic, L::kMagicSize) == 0;
}

RedoJournal decode_redo_journal(const std::vector<std::uint8_t>& bytes) {
    RedoJournal j;
    const std::size_t hs = L::kRedoHeaderSize;
    if (bytes.size() < hs || !is_redo_journal(bytes)) {
        j.reason = bytes.empty() ? "empty" : "no journal header";
        return j;
    }
    if (L::crc32c(bytes.data(), L::kRedoHdrCrc) != L::get_u32(bytes.data() + L::kRedoHdrCrc)) {
        j.reason = "journal header fails its CRC";
        return j;
    }
    // From here the journal counts as valid even if no entry follows; reason then only tells where
    // and why the entries stop.
    j.valid = true;
    const std::uint32_t salt = L::get_u32(bytes.data() + L::kRedoHdrSalt);
    j.salt = salt;
    std::size_t at = hs;
    const std::size_t eh = L::kRedoEntryHeaderSize, crc = L::kEntryCrcSize;
    // Sequence numbers start at 1 and rise by one, so a repeated, skipped or reordered entry ends
    // the list.
    for (std::uint32_t seq = 1;; ++seq) {
        const std::size_t left = bytes.size() - at;
        if (left == 0) {
            j.reason = "ends after its last entry";
            return j;
        }
        const std::uint8_t* e = bytes.data() + at;
        // The size test comes first because the other tests read header fields. An entry carrying
        // another salt than the header's does not belong to this journal and ends it.
        if (left < eh + crc || std::memcmp(e + L::kEntryMagic, L::kRedoEntryMagic, L::kMagicSize) != 0 ||
            L::get_u32(e + L::kEntrySalt) != salt || L::get_u32(e + L::kEntrySequence) != seq) {
            j.reason = "entries end at byte " + std::to_string(at);
            return j;
        }
        const std::uint32_t payload = L::get_u32(e + L::kEntryPayloadLength);
        // left is at least eh + crc here, so the subtraction cannot wrap, and the payload must fit
        // before the CRC is run over it. The CRC covers the entry header and payload and stands
        // right behind them.
        if (payload > left - eh - crc || L::crc32c(e, eh + payload) != L::get_u32(e + eh + payload)) {
            j.reason = "entry " + std::to_string(seq) + " is torn or fails its CRC";
            return j;
        }
        RedoEntry r;
        r.parts = L::get_u32(e + L::kEntryParts);
        r.batch = L::get_u64(e + L::kEntryBatch);
        const std::uint8_t* p = e + eh;
        std::size_t rest = payload;
        // An entry that claims zero parts is unsound; an entry with an empty payload is accepted
        // and has no ranges.
        bool sound = r.parts >= 1;
        while (sound && rest > 0) {
            const std::size_t rh = L::kRangeHeaderSize;
            if (rest < rh) {
                sound = false;
                break;
            }
            const std::int32_t pos = L::get_i32(p + L::kRangePosition);
            const std::int32_t len = L::get_i32(p + L::kRangeLength);
            // The end of the range is summed in 64 bits, as pos + len could overflow 32 bits.
            if (pos < 0 || len < 0 || static_cast<std::size_t>(len) > rest - rh ||
                static_cast<std::int64_t>(pos) + len > L::kMaxFileSize) {
                sound = false;
                break;
            }
            r.ranges.push_back({pos, std::vector<std::uint8_t>(p + rh, p + rh + len)});
            p += rh + static_cast<std::size_t>(len);
            rest -= rh + static_cast<std::size_t>(len);
        }
        // One bad range drops the whole entry, including its ranges already read, and ends the
        // journal there.
        if (!sound) {
            j.reason = "entry " + std::to_string(seq) + " names bad byte ranges";
            return j;
        }
        j.entries.push_back(std::move(r));
        at += eh + payload + crc;
    }
}

// Starts from all the entries of each valid journal and shortens the counts until a pass changes
// nothing. Counts only shrink, so the loop ends. A null or invalid journal keeps count 0 and its
// entries are never touched.
std::vector<std::size_t> redo_playback(const std::vector<const RedoJournal*>& journals,
                                       const std::vector<bool>& settled) {
    std::vector<std::size_t> count(journals.size(), 0);
    for (std::size_t i = 0; i < journals.size(); ++i)
        if (journals[i] != nullptr && journals[i]->valid) count[i] = journals[i]->entries.size();
    // One cut can cause another. Say journal A holds two-part batches 1 and 2, and B holds only
    // batch 2. Batch 1 has one part of two, so A is cut to 0; the next pass finds batch 2 with one
    // part, and B is cut to 0 too.
    for (bool changed = true; changed;) {
        changed = false;
        std::map<std::uint64_t, std::uint32_t> present;
        for (std::size_t i = 0; i < journals.size(); ++i)
            for (std::size_t k = 0; k < count[i]; ++k)
                if (journals[i]->entries[k].parts > 1) ++present[journals[i]->entries[k].batch];
        // Settled journals are skipped here but were counted into present above, so their parts
        // still complete a batch. Their own counts are never cut by this loop.
        for (std::size_t i = 0; i < journals.size(); ++i)
            for (std::size_t k = 0; k < count[i] && !(i < settled.size() && settled[i]); ++k) {
                const RedoEntry& e = journals[i]->entries[k];
                if (e.parts > 1 && present[e.batch] < e.parts) {
                    count[i] = k;
                    changed = true;
                    break;
                }
            }
    }
    return count;
}

std::string journal_name(const std::string& data_file_name) {
    return data_file_name + L::kJournalSuffix;
}

// The salt ties a journal to the header. When it differs, or the journal is invalid, the header
// says nothing about this journal, and the answer is kPlayBack whatever the checkpoint mark holds.
JournalRole journal_role(const std::uint8_t* h, const RedoJournal& j) {
    if (!j.valid || j.salt != L::get_u32(h + L::kHdrJournalSalt)) return JournalRole::kPlayBack;
    return h[L::kHdrCheckpoint] == L::kCheckpointNone ? JournalRole::kSpent : JournalRole::kFinishesCheckpoint;
}

std::string torn_checkpoint(const std::uint8_t* h, const RedoJournal* j, std::size_t playable) {
    // Only a header the store wrote says so: the mark is written with the
    // state flag 255, into a header of this version and file type.
    if (h[L::kHdrCheckpoint] != L::kCheckpointRunning || h[L::kHdrStateFlag] != L::kStateChanged ||
        L::get_i16(h + L::kHdrVersion) != L::kVersion || L::get_i16(h + L::kHdrFileType) != L::kFileTypeData)
        return "";
    const std::uint32_t salt = L::get_u32(h + L::kHdrJournalSalt);
    const std::uint32_t needed = L::get_u32(h + L::kHdrJournalEntries);
    const std::string what = "the program stopped while it was writing the records changed since the "
                             "league was last closed into the file, and ";
    if (j == nullptr) return what + "its journal, which alone holds them whole, is missing";
    if (!j->valid) return what + "its journal cannot be read (" + j->reason + ")";
    // A journal begun afresh is only begun once the checkpoint is done.
    if (j->salt != salt) return "";
    // playable may be lower than the number of entries decoded, as redo_playback can cut it: with
    // 5 needed and 3 playable the checkpoint cannot be finished.
    if (playable < needed)
        return what + "its journal holds only " + std::to_string(playable) + " of the " +
               std::to_string(needed) + " entries needed (" + j->reason + ")";
    return "";
}

} // namespace db::integrity
