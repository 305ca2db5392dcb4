// The rebuild's judging of a data file by its bytes alone, apart from the
// steps that write (db/rebuild.cpp). Inner to db/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/check.h"
#include "db/params.h"

namespace db {
namespace integrity {

// Why a data file's header cannot be trusted, or "" when it can.
std::string header_distrust(const DataFileSpec& d, const std::vector<std::uint8_t>& file);

// Leaves the free space at the end of the file out of a scan whose logical
// end was clamped to the file's last slot.
void trim_free_space(const std::vector<std::uint8_t>& file, DataScan* scan);

// The positions of the slots that lie in a zeroed 4 KiB block: of the slots
// in use, or of every slot of the file when whole_file.
std::vector<std::int32_t> zeroed_slots(const std::vector<std::uint8_t>& file, int rl,
                                       bool whole_file = false);

} // namespace integrity
} // namespace db
