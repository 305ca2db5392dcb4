// How the rebuild judges a data file by its bytes alone: whether its header
// can be trusted, the free space at its end, and the blocks a damaged disk
// gave back as zeros.
#include "db/rebuild_internal.h"

#include <algorithm>
#include <string>

#include "db/layout.h"

namespace db {
namespace integrity {

namespace L = db::layout;

// Why a data file's header cannot be trusted, or "" when it can: not the
// version, file type or record length of the file golf.par declares, or
// a logical end that cuts off live records (the header counts more live
// records than its slots hold, and slots behind its end hold records).
std::string header_distrust(const DataFileSpec& d, const std::vector<std::uint8_t>& file) {
    const std::uint8_t* h = file.data();
    if (L::get_i16(h + L::kHdrVersion) != L::kVersion)
        return "version is " + std::to_string(L::get_i16(h + L::kHdrVersion)) + ", not 0x61";
    if (L::get_i16(h + L::kHdrFileType) != L::kFileTypeData)
        return "file type is " + std::to_string(L::get_i16(h + L::kHdrFileType)) + ", not a data file";
    const int rl = L::get_i16(h + L::kHdrRecordLength);
    if (rl != d.record_length || rl <= 0)
        return "record length in the header is " + std::to_string(rl) + ", golf.par declares " +
               std::to_string(d.record_length);
    integrity::DataScan scan;
    integrity::scan_data_file(file, rl, &scan);
    const std::int32_t active = L::get_i32(h + L::kHdrActive);
    if (active > static_cast<std::int32_t>(scan.live.size())) {
        for (std::int64_t q = static_cast<std::int64_t>(scan.logical_end) + 1;
             q + rl <= scan.file_size; q += rl)
            if (file[static_cast<std::size_t>(q)] != L::kDeletedMark)
                return "header counts " + std::to_string(active) + " live records, its logical end " +
                       std::to_string(scan.header_logical_end) + " leaves " + std::to_string(scan.live.size()) +
                       " and records lie behind it";
    }
    if (!zeroed_slots(file, rl).empty())
        return "blocks of the file read back as zeros";
    return "";
}

// A logical end past the file's end is clamped to the file's last slot
// (scan_data_file); the free space at the end of the file that it then
// takes in (slots of 0xFF and zeros, which the file grew by and no
// record was ever written to) is left out again, so that it is never
// taken for records.
void trim_free_space(const std::vector<std::uint8_t>& file, integrity::DataScan* scan) {
    if (static_cast<std::int64_t>(scan->header_logical_end) <= scan->file_size - 1)
        return;
    const int rl = scan->record_length;
    while (!scan->live.empty() && scan->live.back() + rl - 1 == scan->logical_end) {
        const std::uint8_t* p = file.data() + scan->live.back();
        if (p[0] != L::kDeletedMark || std::any_of(p + 1, p + rl, [](std::uint8_t c) { return c != 0; }))
            break;
        scan->live.pop_back();
        scan->logical_end -= rl;
    }
}

// The slots of a data file that lie in a zeroed block: a 4 KiB block of
// the file that holds the start of a slot and nothing but zeros (a
// record, a deleted slot and free space all start with a byte that is
// not zero at a slot start: an ID, or 0xFF), as a damaged disk gives
// back a block it lost. Every slot that overlaps such a block is one.
// Only the slots in use count (those up to the header's logical end):
// past it lie free space and the records a batch sent ahead and never
// committed, where a power cut may leave holes of zeros.
// (A header that is not trusted gives no logical end: every slot of
// the file counts.)
std::vector<std::int32_t> zeroed_slots(const std::vector<std::uint8_t>& file, int rl, bool whole_file) {
    constexpr std::int64_t kBlock = 4096;
    const std::int64_t first = L::first_slot(rl);
    const std::int64_t le = L::get_i32(file.data() + L::kHdrLogicalEnd);
    const auto size = static_cast<std::int64_t>(file.size());
    const std::int64_t limit = whole_file ? size : std::min(size, std::max(le + 1, first));
    std::vector<std::int32_t> out;
    for (std::int64_t b = 0; b + kBlock <= size && b < limit; b += kBlock) {
        const std::uint8_t* p = file.data() + b;
        if (b + kBlock <= first || std::any_of(p, p + kBlock, [](std::uint8_t c) { return c != 0; }))
            continue;
        const std::int64_t lo = std::max(first, b);
        const std::int64_t s0 = (lo - first) / rl, s1 = (b + kBlock - 1 - first) / rl;
        bool holds_start = false;
        for (std::int64_t sl = s0; sl <= s1; ++sl)
            holds_start = holds_start || (first + sl * rl >= b && first + sl * rl < b + kBlock);
        if (!holds_start)
            continue;
        for (std::int64_t sl = s0; sl <= s1; ++sl)
            if (first + (sl + 1) * rl <= limit && (out.empty() || out.back() < first + sl * rl))
                out.push_back(static_cast<std::int32_t>(first + sl * rl));
    }
    return out;
}

} // namespace integrity
} // namespace db
