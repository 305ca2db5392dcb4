// All file I/O of the store, the integrity check and the rebuild goes through
// this interface, so that tests can inject failures (short writes, ENOSPC,
// EIO) and crashes at any write.
#pragma once

#include <cstddef>
#include <cstdint>

namespace db {

class FileIO {
public:
    virtual ~FileIO() = default;
    // Returns a handle >= 0, or -1 with errno set. create: make the file
    // when missing (never truncates).
    virtual int open(const char* path, bool writable, bool create) = 0;
    virtual int close(int handle) = 0;
    // As POSIX pread/pwrite: bytes transferred, or -1 with errno set. A
    // short count is possible; callers loop or fail.
    virtual long pread(int handle, void* buf, std::size_t n, std::int64_t offset) = 0;
    virtual long pwrite(int handle, const void* buf, std::size_t n, std::int64_t offset) = 0;
    // File size in bytes, or -1.
    virtual std::int64_t size(int handle) = 0;
    // Counts as a write for crash simulation.
    virtual int truncate(int handle, std::int64_t size) = 0;
    virtual int sync(int handle) = 0;
    virtual bool exists(const char* path) = 0;
    // A read-only view of the file's first n bytes, sharing the file's pages
    // (writes made through pwrite show in it at once); nullptr when this I/O
    // maps no files, and the caller then reads through pread. The file must
    // not be cut shorter than n while the view is in use.
    virtual const void* map(int handle, std::size_t n) {
        (void)handle;
        (void)n;
        return nullptr;
    }
    virtual void unmap(const void* view, std::size_t n) {
        (void)view;
        (void)n;
    }
    virtual int remove(const char* path) = 0; // counts as a write
};

// The real thing: POSIX calls on the current directory.
FileIO& posix_io();
// The I/O the store uses from its next store_open on; nullptr puts back posix_io().
void set_store_io(FileIO* io);
FileIO& store_io();

} // namespace db
