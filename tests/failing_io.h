// Store I/Os for the tests, over the real one.
//
// PassThroughIO hands every call to the real I/O: a fault I/O derives from
// it and overrides only the calls it fails, drops or watches. It maps no
// files (FileIO's map gives nullptr), so that the store reads through
// pread, and a fault I/O sees every read as it sees every write.
//
// FailingWritesIO lets a subclass decide for each write (pwrite, truncate,
// remove) whether it fails, and with which errno; FullDiskIO is the disk
// filling up.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "db/io.h"

namespace fqtest {

class PassThroughIO : public db::FileIO {
public:
    int open(const char* p, bool w, bool c) override { return real().open(p, w, c); }
    int close(int h) override { return real().close(h); }
    long pread(int h, void* b, std::size_t n, std::int64_t o) override { return real().pread(h, b, n, o); }
    long pwrite(int h, const void* b, std::size_t n, std::int64_t o) override {
        return real().pwrite(h, b, n, o);
    }
    std::int64_t size(int h) override { return real().size(h); }
    int truncate(int h, std::int64_t s) override { return real().truncate(h, s); }
    int sync(int h) override { return real().sync(h); }
    bool exists(const char* p) override { return real().exists(p); }
    int remove(const char* p) override { return real().remove(p); }
    int rename_new(const char* from, const char* to) override { return real().rename_new(from, to); }

protected:
    static db::FileIO& real() { return db::posix_io(); }
};

class FailingWritesIO : public PassThroughIO {
public:
    enum class Write { kPwrite, kTruncate, kRemove };

    long pwrite(int h, const void* b, std::size_t n, std::int64_t o) override {
        return failed(Write::kPwrite) ? -1 : real().pwrite(h, b, n, o);
    }
    int truncate(int h, std::int64_t s) override { return failed(Write::kTruncate) ? -1 : real().truncate(h, s); }
    int remove(const char* p) override { return failed(Write::kRemove) ? -1 : real().remove(p); }

protected:
    // 0 lets the write through; an errno fails it with that errno.
    virtual int fault(Write w) = 0;

private:
    bool failed(Write w) {
        const int e = fault(w);
        if (e == 0) return false;
        errno = e;
        return true;
    }
};

// Fails every write from the at-th one on with ENOSPC, as a full disk does.
// Removing a file needs no room: it never fails.
class FullDiskIO final : public FailingWritesIO {
public:
    int at = 0;
    int writes = 0;

private:
    int fault(Write w) override {
        if (w == Write::kRemove || ++writes < at) return 0;
        return ENOSPC;
    }
};

} // namespace fqtest
