// The league folder's files opened without following a link, without
// blocking on a FIFO and without writing into a file someone else made.
#include "db/safe_files.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/io.h"

namespace db {

namespace {

const char* kind_of(unsigned mode) {
    if (S_ISREG(mode))
        return "a file";
    if (S_ISLNK(mode))
        return "a link";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "something else";
}

void clear(std::string* refused) {
    if (refused != nullptr)
        refused->clear();
}

void set_refused(std::string* refused, const char* path, unsigned mode, const char* expected) {
    if (refused != nullptr)
        *refused = std::string(path) + " is " + kind_of(mode) + ", not " + expected;
}

// The refusal for what lstat finds at path when it is not what was
// expected; false when nothing can be said (it is gone, or it is one).
bool refuse_what_is_there(const char* path, bool want_folder, std::string* refused) {
    struct stat st {};
    if (::lstat(path, &st) != 0)
        return false;
    if (want_folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))
        return false;
    set_refused(refused, path, st.st_mode, want_folder ? "a folder" : "a file");
    return true;
}

int open_retrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The folder part of a path ("." for a bare name) and its last part.
void split_path(const char* path, std::string* folder, std::string* name) {
    const std::string p(path);
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos) {
        folder->assign(1, '.');
        *name = p;
    } else {
        if (slash == 0)
            folder->assign(1, '/');
        else
            *folder = p.substr(0, slash);
        *name = p.substr(slash + 1);
    }
}

// An unnamed file is linked in through its /proc/self/fd link; without
// /proc, files are made under a hidden name instead.
bool proc_fd_links() {
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

// A hidden name that no run is likely to have made: the prefix, then the
// process, a count and the clock, in letters and digits.
std::string fresh_name(const char* prefix) {
    static unsigned count = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t v = (static_cast<std::uint64_t>(::getpid()) << 40) ^
                      (static_cast<std::uint64_t>(++count) << 28) ^
                      static_cast<std::uint64_t>(now.tv_nsec) ^
                      (static_cast<std::uint64_t>(now.tv_sec) << 12);
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name(prefix);
    for (int i = 0; i < 8; ++i) {
        name += kDigits[v % 36];
        v /= 36;
    }
    return name;
}


// Gives the new file a hidden name of its own when it has none yet (an
// unnamed file, before a rename puts it in place). 0 or the errno.
int link_hidden(int folder, NewFile* file, const char* prefix) {
    for (int attempt = 0; file->hidden.empty() && attempt < 100; ++attempt) {
        const std::string hidden = fresh_name(prefix);
        const int e = link_new_file(folder, *file, hidden.c_str());
        if (e == 0)
            file->hidden = hidden;
        else if (e != EEXIST)
            return e;
    }
    return file->hidden.empty() ? EEXIST : 0;
}

} // namespace

bool write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// ---- reading ----------------------------------------------------------------

namespace {

// A regular file opened with flags (db/io.h's open_regular), or -1 with
// what stands at the name in *refused.
int open_checked(const char* path, int flags, std::string* refused) {
    clear(refused);
    const int fd = db::open_regular(path, flags);
    if (fd < 0) {
        // A link (ELOOP), a folder (EISDIR), a FIFO (EINVAL) and the like:
        // said as what they are.
        const int e = errno;
        if (e != ENOENT)
            refuse_what_is_there(path, false, refused);
        errno = e;
        return -1;
    }
    return fd;
}

} // namespace

int open_regular(const char* path, std::string* refused) {
    return open_checked(path, O_RDONLY, refused);
}

int open_regular_rw(const char* path, bool create, std::string* refused) {
    return open_checked(path, O_RDWR | (create ? O_CREAT : 0), refused);
}

std::FILE* fopen_regular(const char* path, const char* mode, std::string* refused) {
    const int fd = open_regular(path, refused);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) {
        const int e = errno;
        ::close(fd);
        errno = e;
    }
    return f;
}

bool read_regular(const char* path, std::string* bytes, std::string* refused) {
    bytes->clear();
    const int fd = open_regular(path, refused);
    if (fd < 0)
        return false;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return false;
        }
        if (n == 0)
            break;
        bytes->append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

// ---- a file under a fixed temporary name, renamed into place ------------------

int create_exclusive(const char* path, std::string* refused) {
    clear(refused);
    struct stat st {};
    if (::lstat(path, &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            set_refused(refused, path, st.st_mode, "a file");
            errno = EEXIST;
            return -1;
        }
        // A temp of ours that a killed run left: its name goes, not the file
        // another name may share with it.
        if (::unlink(path) != 0 && errno != ENOENT)
            return -1;
    }
    const int fd = open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int e = errno;
        if (e == EEXIST)
            refuse_what_is_there(path, false, refused);
        errno = e;
    }
    return fd;
}

bool replace_file(const char* temp, const char* path, bool sync, std::string* refused) {
    clear(refused);
    // A rename would put the file in place of a link (or a FIFO ...) at the
    // name without a word: refused instead. A folder there makes the rename
    // fail by itself.
    struct stat st {};
    if (::lstat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        set_refused(refused, path, st.st_mode, "a file");
        ::unlink(temp);
        errno = EEXIST;
        return false;
    }
    if (::rename(temp, path) != 0) {
        const int e = errno;
        ::unlink(temp);
        errno = e;
        return false;
    }
    if (!sync)
        return true;
    std::string folder, name;
    split_path(path, &folder, &name);
    // A folder that cannot be opened (no read permission) cannot be synced:
    // the rename stands as it is.
    const int dir = open_retrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return true;
    const bool synced = sync_folder(dir) == 0;
    const int e = errno;
    ::close(dir);
    errno = e;
    return synced;
}

// ---- files made whole in a folder ---------------------------------------------

int open_folder(const char* path, bool create, std::string* refused) {
    clear(refused);
    if (create && ::mkdir(path, 0777) != 0 && errno != EEXIST)
        return -1;
    const int fd = open_retrying(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == ELOOP || e == ENOTDIR)
            refuse_what_is_there(path, true, refused);
        errno = e;
    }
    return fd;
}

bool start_new_file(int folder, const char* hidden_prefix, NewFile* file) {
    *file = NewFile{};
    if (proc_fd_links()) {
        file->fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
        if (file->fd >= 0) {
            ::fchmod(file->fd, 0644);
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = fresh_name(hidden_prefix);
        file->fd = ::openat(folder, name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file->fd >= 0) {
            ::fchmod(file->fd, 0644);
            file->hidden = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

int link_new_file(int folder, const NewFile& file, const char* name) {
    int r;
    if (file.hidden.empty()) {
        const std::string from = "/proc/self/fd/" + std::to_string(file.fd);
        r = ::linkat(AT_FDCWD, from.c_str(), folder, name, AT_SYMLINK_FOLLOW);
    } else {
        r = ::linkat(folder, file.hidden.c_str(), folder, name, 0);
    }
    return r == 0 ? 0 : errno;
}

void end_new_file(int folder, NewFile* file) {
    if (file->fd >= 0)
        ::close(file->fd);
    file->fd = -1;
    if (!file->hidden.empty())
        ::unlinkat(folder, file->hidden.c_str(), 0);
    file->hidden.clear();
}

bool write_whole_file(const char* path, std::string_view bytes, std::string* refused) {
    clear(refused);
    std::string folder_path, name;
    split_path(path, &folder_path, &name);
    const int folder = open_retrying(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    NewFile file;
    const std::string prefix = "." + name + ".";
    bool ok = start_new_file(folder, prefix.c_str(), &file) && write_all(file.fd, bytes);
    if (ok) {
        int e = link_new_file(folder, file, name.c_str());
        if (e == EEXIST) {
            // The name is taken: by a file of an earlier run, which the new
            // one replaces, or by something else, which is refused.
            struct stat st {};
            if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISREG(st.st_mode)) {
                set_refused(refused, path, st.st_mode, "a file");
            } else {
                e = link_hidden(folder, &file, prefix.c_str());
                if (e == 0)
                    e = ::renameat(folder, file.hidden.c_str(), folder, name.c_str()) == 0 ? 0
                                                                                           : errno;
                if (e == 0)
                    file.hidden.clear(); // the rename took the hidden name away
            }
        }
        ok = e == 0;
        errno = e;
    }
    const int e = errno;
    end_new_file(folder, &file);
    ::close(folder);
    errno = e;
    return ok;
}

int sync_folder(int folder) {
    return ::fsync(folder);
}

} // namespace db
