// Whole files of the data folder read and written through the store's I/O
// (db/io.h), for the history, its pending file and a season's archive: the
// tests fail or cut those writes as they do the store's own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace season::files {

// The whole file into *out. False when it is missing or cannot be read.
bool read(const std::string& path, std::string* out);
bool exists(const std::string& path);

// Writes the file whole (made when missing, cut to its new length) and
// syncs it. False, with the reason in *error, when any step fails.
bool write(const std::string& path, std::string_view bytes, std::string* error);
// Writes bytes at offset of the file (made when missing), cuts it there
// when truncate is set, and syncs it.
bool write_at(const std::string& path, std::int64_t offset, std::string_view bytes, bool truncate,
              std::string* error);
bool remove(const std::string& path, std::string* error);

// Syncs a folder, so that the names made, renamed or removed in it so far
// are on the disk.
void sync_folder(const std::string& folder);

// "path: reason" of errno.
std::string failure(const std::string& path);

} // namespace season::files
