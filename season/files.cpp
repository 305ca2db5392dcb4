// Whole files through the store's I/O.
#include "season/files_internal.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "db/io.h"

namespace season::files {

namespace {

db::FileIO& io() {
    return db::store_io();
}

// The file closed whatever happens.
class Handle {
public:
    // A failed open leaves h_ negative, which ok() reports; the destructor and close() then have
    // nothing to close.
    Handle(const std::string& path, bool writable, bool create)
        : h_(io().open(path.c_str(), writable, create)) {}
    ~Handle() {
        if (h_ >= 0)
            io().close(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h_ >= 0; }
    int get() const { return h_; }
    // Closes now and tells whether that worked.
    bool close() {
        // h_ is cleared before the close, so the destructor cannot close the same descriptor
        // again. A file that never opened counts as closed here, so callers test ok() as well.
        const int h = h_;
        h_ = -1;
        return h < 0 || io().close(h) == 0;
    }

private:
    int h_;
};

} // namespace

// An errno of 0 reads as EIO; callers clear errno first so that a step failing without setting it
// does not report an older error.
std::string failure(const std::string& path) {
    return path + ": " + std::strerror(errno != 0 ? errno : EIO);
}

bool exists(const std::string& path) {
    return io().exists(path.c_str());
}

bool read(const std::string& path, std::string* out) {
    Handle h(path, false, false);
    if (!h.ok())
        return false;
    const std::int64_t size = io().size(h.get());
    if (size < 0)
        return false;
    // From here on *out is overwritten, even when the read then fails.
    out->assign(static_cast<std::size_t>(size), '\0');
    return db::read_full(io(), h.get(), out->data(), out->size(), 0) == 0;
}

bool write_at(const std::string& path, std::int64_t offset, std::string_view bytes, bool truncate,
              std::string* error, bool sync) {
    errno = 0;
    Handle h(path, true, true);
    bool ok = h.ok() && db::write_full(io(), h.get(), bytes.data(), bytes.size(), offset) == 0;
    // The new length is where the bytes end: 20 bytes at offset 100 leave a file of 120. Without
    // truncate, older bytes past that point stay.
    if (ok && truncate)
        ok = io().truncate(h.get(), offset + static_cast<std::int64_t>(bytes.size())) == 0;
    ok = ok && (!sync || io().sync(h.get()) == 0);
    // close() stands first so that it runs after a failed step too, and its own failure fails the
    // write.
    ok = h.close() && ok;
    if (!ok)
        *error = failure(path);
    return ok;
}

bool write(const std::string& path, std::string_view bytes, std::string* error, bool sync) {
    return write_at(path, 0, bytes, true, error, sync);
}

bool sync_file(const std::string& path, std::string* error) {
    errno = 0;
    // Opened without create, so a missing file is an error and not a new empty one.
    Handle h(path, true, false);
    bool ok = h.ok() && io().sync(h.get()) == 0;
    ok = h.close() && ok;
    if (!ok)
        *error = failure(path);
    return ok;
}

bool copy(const std::string& from, const std::string& to, std::string* error) {
    errno = 0;
    std::string bytes;
    if (!read(from, &bytes)) {
        *error = "Can't read " + failure(from);
        return false;
    }
    if (!write_at(to, 0, bytes, true, error, false)) {
        *error = "Can't write " + *error;
        return false;
    }
    return true;
}

bool remove(const std::string& path, std::string* error) {
    // A file already gone counts as removed; a stale ENOENT left in errno would make another
    // failure look like that.
    errno = 0;
    if (io().remove(path.c_str()) == 0 || errno == ENOENT)
        return true;
    *error = failure(path);
    return false;
}

void start_writing(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Offset 0 with length 0 means the whole file. This gives no durability, so sync_file is still
    // needed and a failure here can be ignored.
    static_cast<void>(::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE));
    ::close(fd);
}

void sync_folder(const std::string& folder) {
    // Through the store's I/O, as every write here: the folder of a path
    // that ends in a slash is the folder itself.
    static_cast<void>(db::store_io().sync_folder(((folder.empty() ? "." : folder) + "/").c_str()));
}

} // namespace season::files
