// All file I/O of the store, the integrity check and the rebuild goes through
// this interface, so that tests can inject failures (short writes, ENOSPC,
// EIO) and crashes at any write, and count the syncs.
//
// Files of a league's folder are opened as regular files only, never
// through a symbolic link: the real I/O opens with O_NOFOLLOW and without
// blocking (a FIFO planted at a file's name neither hangs the program nor is
// read), and refuses anything but a regular file (errno ELOOP for a link,
// EINVAL for a FIFO, a device or a socket). A file the programs make is made
// with O_EXCL (create_new), so that nothing already at its name, a link
// least of all, is written through or replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/uio.h>

namespace db {

class FileIO {
public:
    virtual ~FileIO() = default;
    // Returns a handle >= 0, or -1 with errno set. create: make the file
    // when missing (never truncates).
    virtual int open(const char* path, bool writable, bool create) = 0;
    // A file that must not exist yet, made and opened for writing; -1 with
    // errno EEXIST when anything (a file, a link) is at the name.
    virtual int create_new(const char* path) {
        if (exists(path)) {
            errno_exists();
            return -1;
        }
        return open(path, true, true);
    }
    virtual int close(int handle) = 0;
    // As POSIX pread/pwrite: bytes transferred, or -1 with errno set. A
    // short count is possible; callers loop or fail.
    virtual long pread(int handle, void* buf, std::size_t n, std::int64_t offset) = 0;
    virtual long pwrite(int handle, const void* buf, std::size_t n, std::int64_t offset) = 0;
    // As POSIX pwritev: the n buffers written one after the other from
    // offset on, in one call where the I/O can; bytes written, or -1 with
    // errno set, and a short count is possible. This one writes them
    // through pwrite, buffer by buffer, so that an I/O that watches or
    // fails writes sees each of them as a write; one that fails fails the
    // call (-1), whatever was written before it.
    virtual long pwritev(int handle, const struct iovec* iov, int n, std::int64_t offset);
    // File size in bytes, or -1.
    virtual std::int64_t size(int handle) = 0;
    // Counts as a write for crash simulation.
    virtual int truncate(int handle, std::int64_t size) = 0;
    virtual int sync(int handle) = 0;
    // Sets the disk to take the bytes written from offset on (n of them, or
    // to the end when n is 0) now, without waiting for them: a later sync
    // then waits less. No promise of durability, so it is no sync. This
    // one does nothing.
    virtual void start_writeback(int handle, std::int64_t offset, std::int64_t n) {
        (void)handle;
        (void)offset;
        (void)n;
    }
    // Makes the names in the folder of path durable (a file created or
    // removed there survives a power cut): the folder itself synced.
    virtual int sync_folder(const char* path);
    // Is anything at path (a link too, dangling or not)?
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
    // Puts a file or a folder made whole under another name in place: a
    // rename that never replaces what is at `to` (-1 with errno EEXIST then).
    virtual int rename_new(const char* from, const char* to);

private:
    static void errno_exists();
};

// Whole transfers through an I/O: they loop on short reads and writes that
// make progress. 0, or kStoreReadFailed / kStoreWriteFailed (db/store.h),
// errno as the failing call left it.
int read_full(FileIO& io, int handle, void* buf, std::size_t n, std::int64_t offset);
int write_full(FileIO& io, int handle, const void* buf, std::size_t n, std::int64_t offset);
// The same gathered from n buffers (iov is used up as they are written).
int write_full(FileIO& io, int handle, struct iovec* iov, int n, std::int64_t offset);

// The real thing: POSIX calls on the current directory.
FileIO& posix_io();
// The I/O the store uses from its next store_open on; nullptr puts back posix_io().
void set_store_io(FileIO* io);
FileIO& store_io();

// The real I/O's open of a regular file (open(2) flags; O_NOFOLLOW,
// O_NONBLOCK and O_CLOEXEC added, O_NONBLOCK taken off again once open), for
// the files the store keeps outside the I/O interface (its lock file).
int open_regular(const char* path, int flags);

// Why an open failed, in words for a message that names the file:
// "is a symbolic link (refused: ...)", "is not a regular file", "does not
// exist", or the system's text.
std::string open_failure_text(int err);

} // namespace db
