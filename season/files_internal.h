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
// syncs it (unless sync is false: sync_file later). False, with the reason
// in *error, when any step fails.
bool write(const std::string& path, std::string_view bytes, std::string* error, bool sync = true);
// Syncs a file written before: what was written is on the disk once it
// returns true. Many files written first and synced after cost about one
// sync of the file system, not one each.
bool sync_file(const std::string& path, std::string* error);
// Writes bytes at offset of the file (made when missing), cuts it there
// when truncate is set, and syncs it (unless sync is false).
bool write_at(const std::string& path, std::int64_t offset, std::string_view bytes, bool truncate,
              std::string* error, bool sync = true);
bool remove(const std::string& path, std::string* error);
// Copies a file's bytes into another (made when missing, cut to the
// length), not synced. False, with the reason in *error, when it cannot.
bool copy(const std::string& from, const std::string& to, std::string* error);

// Asks the disk to start writing a file written before, without waiting:
// its sync_file later finds the work done. Writes nothing.
void start_writing(const std::string& path);

// Syncs a folder, so that the names made, renamed or removed in it so far
// are on the disk.
void sync_folder(const std::string& folder);

// "path: reason" of errno.
std::string failure(const std::string& path);

} // namespace season::files
