// The store's knobs for tests and fuzz targets: bounds that a test lowers so
// that a small session goes through the code a large one would, and a
// checkpoint on demand. The program itself never changes them.
#pragma once

#include <cstddef>

namespace db::store_testing {

// The dirty index nodes of the open store are written back before the close
// once they pass this many bytes (kDirtyBytesLimit; a test lowers it to see
// the write-back in the middle of a session).
inline constexpr std::size_t kDirtyBytesLimit = std::size_t{64} << 20;
extern std::size_t dirty_bytes_limit;

// The records an explicit batch adds past the end of a data file go to the
// file once this many bytes of them wait in the record cache (kStreamBytes;
// a test lowers it so that small batches stream too). See stream_added in
// db/store_checkpoint.cpp.
inline constexpr std::size_t kStreamBytes = std::size_t{1} << 20;
extern std::size_t stream_bytes_limit;

// Makes the data files take every committed change now, as the close and a
// large journal do (tests that look at the data files in mid-session).
// Returns 0 or a store code, as the store's operations do.
int store_checkpoint();

} // namespace db::store_testing
