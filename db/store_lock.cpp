// One program at a time on a data set: the lock file beside golf.par (see
// store_lock in db/store.h for the design).
#include "db/store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "db/io.h"

namespace {

struct HeldLock {
    int fd = -1;
    bool shared = false;
    bool by_open = false; // taken by store_open, given back by store_close
    std::string path;
};
HeldLock held;
std::string in_use_text = "the league is in use by another program";

constexpr const char* kLockFile = "golf.lck";

std::string lock_path(const char* par_file) {
    const std::string par = par_file != nullptr ? par_file : "";
    const std::size_t slash = par.rfind('/');
    return slash == std::string::npos ? kLockFile : par.substr(0, slash + 1) + kLockFile;
}

// Who holds the lock, as its holder wrote it: "fairquill 1234".
void note_holder(int fd) {
    char text[128] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    char name[64] = {};
    long pid = 0;
    if (n > 0 && std::sscanf(text, "%63s %ld", name, &pid) == 2)
        in_use_text = std::string("the league is in use by ") + name + " (pid " + std::to_string(pid) + ")";
    else
        in_use_text = "the league is in use by another program";
}

bool lock(int fd, short type) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

int acquire(const char* par_file, const char* program, bool shared) {
    const std::string path = lock_path(par_file);
    // A lock file whose name was taken away (by the holder's release) while
    // it was being locked is locked afresh.
    for (int tries = 0; tries < 16; ++tries) {
        const int fd = db::open_regular(path.c_str(), O_RDWR | O_CREAT);
        if (fd < 0) {
            // A folder no one can write to needs no lock: nothing changes there.
            if (errno == EACCES || errno == EROFS || errno == EPERM) return 0;
            return errno == ELOOP || errno == EINVAL ? kStoreNotRegular : kStoreCannotOpen;
        }
        if (!lock(fd, shared ? F_RDLCK : F_WRLCK)) {
            note_holder(fd);
            ::close(fd);
            return kStoreInUse;
        }
        struct stat a, b;
        if (::fstat(fd, &a) != 0 || ::lstat(path.c_str(), &b) != 0 || a.st_ino != b.st_ino || a.st_dev != b.st_dev) {
            ::close(fd);
            continue;
        }
        // The holder's name, for the others' refusal; readers who share the
        // lock leave the first one's.
        const std::string text = std::string(program) + " " + std::to_string(static_cast<long>(::getpid())) + "\n";
        const bool write_name = !shared || a.st_size == 0;
        if (!shared && ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return kStoreWriteFailed;
        }
        if (write_name && ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
            ::close(fd);
            return kStoreWriteFailed;
        }
        held.fd = fd;
        held.shared = shared;
        held.path = path;
        return 0;
    }
    return kStoreInUse;
}

// glibc's name of the program (<errno.h>, with _GNU_SOURCE).
const char* own_name() {
    return program_invocation_short_name != nullptr ? program_invocation_short_name : "a program";
}

} // namespace

int store_lock(const char* par_file, const char* program, bool shared) {
    if (held.fd >= 0) {
        held.by_open = false;
        return 0;
    }
    if (int rc = acquire(par_file, program != nullptr ? program : own_name(), shared)) {
        isam_err = rc;
        isam_fil = 0;
        return rc;
    }
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit([] { store_unlock(); });
    }
    return 0;
}

void store_unlock() {
    if (held.fd < 0) return;
    // The last holder takes the file away, so that a clean end leaves the
    // folder as it was; a reader that is not the last leaves it be.
    if (!held.shared || lock(held.fd, F_WRLCK)) ::unlink(held.path.c_str());
    ::close(held.fd);
    held = HeldLock{};
}

bool store_lock_held() { return held.fd >= 0; }

const char* store_in_use_text() { return in_use_text.c_str(); }

namespace db::engine {

// store_open's own lock, when the program took none for its whole run.
int open_lock(const char* par_file) {
    if (held.fd >= 0) return 0;
    if (int rc = store_lock(par_file, nullptr, false)) return rc;
    held.by_open = held.fd >= 0;
    return 0;
}

void close_lock(bool crashed) {
    if (held.fd < 0 || !held.by_open) return;
    if (crashed) {
        // As a program that died: the file stays, without its lock.
        ::close(held.fd);
        held = HeldLock{};
        return;
    }
    store_unlock();
}

} // namespace db::engine
