// POSIX file I/O behind the store's FileIO interface, and the store's whole
// transfers over any FileIO.
#include "db/io.h"

#include <cerrno>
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
        if (create) flags |= O_CREAT;
        flags |= O_CLOEXEC;
        int fd;
        do {
            fd = ::open(path, flags, 0644);
        } while (fd < 0 && errno == EINTR);
        return fd;
    }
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
    bool exists(const char* path) override {
        struct stat st;
        return ::stat(path, &st) == 0;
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

FileIO* g_store_io = nullptr;

} // namespace

FileIO& posix_io() {
    static PosixIO io;
    return io;
}

void set_store_io(FileIO* io) { g_store_io = io; }

FileIO& store_io() { return g_store_io != nullptr ? *g_store_io : posix_io(); }

} // namespace db

namespace db::engine {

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

} // namespace db::engine
