// POSIX file I/O behind the store's FileIO interface, and the store's whole
// transfers over any FileIO.
#include "db/io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/store.h"
#include "db/store_internal.h"

namespace db {

namespace {

class PosixIO final : public FileIO {
public:
    int open(const char* path, bool writable, bool create) override {
        int flags = writable ? O_RDWR : O_RDONLY;
        if (create) {
            // Made here when missing; an existing one is opened as it is.
            const int fd = open_regular(path, flags | O_CREAT | O_EXCL);
            if (fd >= 0 || errno != EEXIST) return fd;
        }
        return open_regular(path, flags);
    }
    int create_new(const char* path) override { return open_regular(path, O_RDWR | O_CREAT | O_EXCL); }
    int close(int handle) override { return ::close(handle); }
    long pread(int handle, void* buf, std::size_t n, std::int64_t offset) override {
        ssize_t r;
        do {
            r = ::pread(handle, buf, n, static_cast<off_t>(offset));
        } while (r < 0 && errno == EINTR);
        return static_cast<long>(r);
    }
    long pwrite(int handle, const void* buf, std::size_t n, std::int64_t offset) override {
        ssize_t r;
        do {
            r = ::pwrite(handle, buf, n, static_cast<off_t>(offset));
        } while (r < 0 && errno == EINTR);
        return static_cast<long>(r);
    }
    long pwritev(int handle, const struct iovec* iov, int n, std::int64_t offset) override {
        ssize_t r;
        do {
            r = ::pwritev(handle, iov, n, static_cast<off_t>(offset));
        } while (r < 0 && errno == EINTR);
        return static_cast<long>(r);
    }
    std::int64_t size(int handle) override {
        struct stat st;
        if (::fstat(handle, &st) != 0) return -1;
        return static_cast<std::int64_t>(st.st_size);
    }
    int truncate(int handle, std::int64_t size) override {
        int r;
        do {
            r = ::ftruncate(handle, static_cast<off_t>(size));
        } while (r < 0 && errno == EINTR);
        return r;
    }
    int sync(int handle) override { return ::fsync(handle); }
    void start_writeback(int handle, std::int64_t offset, std::int64_t n) override {
        ::sync_file_range(handle, static_cast<off_t>(offset), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
    }
    bool exists(const char* path) override {
        struct stat st;
        return ::lstat(path, &st) == 0;
    }
    int remove(const char* path) override { return ::unlink(path); }
    const void* map(int handle, std::size_t n) override {
        if (n == 0) return nullptr;
        void* p = ::mmap(nullptr, n, PROT_READ, MAP_SHARED, handle, 0);
        return p == MAP_FAILED ? nullptr : p;
    }
    void unmap(const void* view, std::size_t n) override {
        if (view != nullptr) ::munmap(const_cast<void*>(view), n);
    }
};

// Borrowed: nothing here deletes it, so the object must outlive its use.
FileIO* g_store_io = nullptr;

} // namespace

// A regular file opened without following a link and without blocking
// (O_NONBLOCK makes no difference to a regular file, and a FIFO opened so
// returns at once, to be refused here; O_NOCTTY: a terminal at the name does
// not become ours); -1 with errno ELOOP for a link, EISDIR for a folder,
// EINVAL for anything else that is not a regular file. Every file of the
// league folder that a program opens by name comes through here
// (db/safe_files.h words the refusals for the other files).
int open_regular(const char* path, int flags) {
    int fd;
    do {
        fd = ::open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = e;
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

void FileIO::errno_exists() { errno = EEXIST; }

long FileIO::pwritev(int handle, const struct iovec* iov, int n, std::int64_t offset) {
    long done = 0;
    for (int i = 0; i < n; ++i) {
        const long r = pwrite(handle, iov[i].iov_base, iov[i].iov_len, offset + done);
        // A failed write fails the call, whatever went before it.
        if (r < 0) return r;
        done += r;
        if (static_cast<std::size_t>(r) < iov[i].iov_len) break;
    }
    return done;
}

int FileIO::rename_new(const char* from, const char* to) {
    int rc = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) {
        // A file system without RENAME_NOREPLACE: looked at first, then
        // renamed (nothing else writes the folder meanwhile).
        struct stat st;
        if (::lstat(to, &st) == 0) {
            errno = EEXIST;
            return -1;
        }
        rc = ::rename(from, to);
    }
    return rc;
}

// The folder of path (the current directory for a bare name) synced.
int FileIO::sync_folder(const char* path) {
    std::string dir = path != nullptr ? path : "";
    const std::size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int rc = ::fsync(fd);
    ::close(fd);
    return rc;
}

std::string open_failure_text(int err) {
    switch (err) {
    case ELOOP: return "is a symbolic link (refused: the programs never open a file of the league through a link)";
    case EINVAL: return "is not a regular file (a FIFO, a device or a socket): refused";
    case EISDIR: return "is a folder, not a file";
    case ENOENT: return "does not exist";
    case EEXIST: return "exists already";
    default: return std::string("cannot be opened (") + std::strerror(err) + ")";
    }
}

FileIO& posix_io() {
    static PosixIO io;
    return io;
}

void set_store_io(FileIO* io) { g_store_io = io; }

FileIO& store_io() { return g_store_io != nullptr ? *g_store_io : posix_io(); }

} // namespace db

namespace db {

namespace {

// Transfers n bytes from offset on in as many calls as it takes; a call
// that moves nothing (or fails) fails the whole with `failed`.
template <class Byte, class Call>
int whole(Byte* p, std::size_t n, std::int64_t offset, int failed, Call&& call) {
    while (n > 0) {
        const long moved = call(p, n, offset);
        if (moved <= 0) return failed;
        p += moved;
        n -= static_cast<std::size_t>(moved);
        offset += moved;
    }
    return 0;
}

} // namespace

int read_full(FileIO& io, int handle, void* buf, std::size_t n, std::int64_t offset) {
    return whole(static_cast<std::uint8_t*>(buf), n, offset, kStoreReadFailed,
                 [&](std::uint8_t* p, std::size_t k, std::int64_t at) { return io.pread(handle, p, k, at); });
}

int write_full(FileIO& io, int handle, const void* buf, std::size_t n, std::int64_t offset) {
    return whole(static_cast<const std::uint8_t*>(buf), n, offset, kStoreWriteFailed,
                 [&](const std::uint8_t* p, std::size_t k, std::int64_t at) { return io.pwrite(handle, p, k, at); });
}

int write_full(FileIO& io, int handle, struct iovec* iov, int n, std::int64_t offset) {
    while (n > 0) {
        const long moved = io.pwritev(handle, iov, n, offset);
        if (moved <= 0) return kStoreWriteFailed;
        offset += moved;
        // The buffers written whole dropped, the first one left cut to its rest.
        auto left = static_cast<std::size_t>(moved);
        while (n > 0 && left >= iov->iov_len) {
            left -= iov->iov_len;
            ++iov;
            --n;
        }
        if (n > 0) {
            iov->iov_base = static_cast<std::uint8_t*>(iov->iov_base) + left;
            iov->iov_len -= left;
        }
    }
    return 0;
}

} // namespace db
