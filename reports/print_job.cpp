// Print jobs kept in memory while the report writes, then written whole as
// one file of print/.
#include "reports/print_job.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PrintJobHook& job_hook() {
    static PrintJobHook hook;
    return hook;
}

PrintJobWrite job_write = nullptr;

ssize_t do_write(int fd, const void* data, std::size_t size) {
    return job_write != nullptr ? job_write(fd, data, size) : ::write(fd, data, size);
}

PrintJobResult failure(const std::string& what, int err) {
    PrintJobResult r;
    r.reason = std::strerror(err);
    r.message = what + ": " + r.reason;
    return r;
}

PrintJobResult failure(const std::string& what, const std::string& reason) {
    PrintJobResult r;
    r.reason = reason;
    r.message = what + ": " + reason;
    return r;
}

// Writes all of bytes, or gives the errno of the failure (ENOSPC for a
// write that stopped short without one).
int write_all(int fd, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = do_write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno != 0 ? errno : EIO;
        }
        if (n == 0)
            return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// "20261223-204501": the local date and time the job was opened.
std::string stamp_of(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

} // namespace

namespace {

// The bytes of text with every "\n" as "\r\n", written at out, which has
// room for them (size plus one per line feed); returns their end.
char* put_job_bytes(const char* text, std::size_t size, char* out) {
    // Copied a line at a time: a job holds thousands of lines.
    const char* p = text;
    const char* const end = p + size;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const std::size_t n = static_cast<std::size_t>((nl != nullptr ? nl : end) - p);
        std::memcpy(out, p, n);
        out += n;
        if (nl == nullptr)
            break;
        *out++ = '\r';
        *out++ = '\n';
        p = nl + 1;
    }
    return out;
}

} // namespace

std::string print_job_bytes(const std::string& text) {
    std::string out(text.size() + static_cast<std::size_t>(
                                      std::count(text.begin(), text.end(), '\n')),
                    '\0');
    put_job_bytes(text.data(), text.size(), out.data());
    return out;
}

void set_print_job_hook(PrintJobHook hook) {
    job_hook() = std::move(hook);
}

void set_print_job_write(PrintJobWrite write_fn) {
    job_write = write_fn;
}

std::FILE* open_null_device() {
    return std::fopen("/dev/null", "w+");
}

ssize_t PrintJob::append(void* cookie, const char* text, std::size_t size) {
    PrintJob& job = *static_cast<PrintJob*>(cookie);
    // Room for every byte to be a line feed; the buffer at least doubles, so
    // a job of many writes is copied few times.
    const std::size_t need = job.size_ + 2 * size;
    if (need > job.capacity_) {
        const std::size_t capacity = std::max({need, 2 * job.capacity_, std::size_t{65536}});
        char* bytes = static_cast<char*>(std::realloc(job.bytes_, capacity));
        if (bytes == nullptr) {
            job.out_of_memory_ = true;
            errno = ENOMEM;
            return -1;
        }
        job.bytes_ = bytes;
        job.capacity_ = capacity;
    }
    job.size_ = static_cast<std::size_t>(put_job_bytes(text, size, job.bytes_ + job.size_) -
                                         job.bytes_);
    return static_cast<ssize_t>(size);
}

PrintJob::PrintJob() {
    cookie_io_functions_t io{};
    io.write = &PrintJob::append;
    stream_ = fopencookie(this, "w", io);
    opened_at_ = static_cast<long long>(std::time(nullptr));
}

PrintJob::~PrintJob() {
    if (stream_ != nullptr)
        close();
    std::free(bytes_);
}

std::string PrintJob::text() const {
    if (stream_ != nullptr)
        std::fflush(stream_);
    // Every line feed of the job's bytes follows the carriage return that
    // was put before it: without those it is the text as written.
    std::string text;
    text.reserve(size_);
    const char* p = bytes_;
    const char* const end = bytes_ + size_;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (nl == nullptr) {
            text.append(p, static_cast<std::size_t>(end - p));
            break;
        }
        text.append(p, static_cast<std::size_t>(nl - 1 - p));
        text += '\n';
        p = nl + 1;
    }
    return text;
}

PrintJobResult PrintJob::close() {
    if (stream_ == nullptr)
        return failure("The print job was not written", "it was never opened");
    const bool stream_ok = std::ferror(stream_) == 0;
    const bool closed_ok = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!stream_ok || !closed_ok || out_of_memory_)
        return failure("The print job was not written", "out of memory");

    if (::mkdir(kPrintFolder, 0777) != 0 && errno != EEXIST) {
        return failure(std::string("Can't create the folder ") + kPrintFolder, errno);
    }
    // The job is written under a name no reader takes for a job, and gets
    // its own name only once it is all on disk.
    std::string temp = std::string(kPrintFolder) + "/.job-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return failure(std::string("Can't write in the folder ") + kPrintFolder, errno);
    }
    ::fchmod(fd, 0644);
    // Every write and the close are checked, so a full disk or a failing
    // device is seen here. The job is not synced: it is no save of league
    // data, and a job lost in a power cut is printed again, byte for byte,
    // by running its report again. A sync would cost more than all the
    // rest of writing the job.
    int err = write_all(fd, bytes_, size_);
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return failure("The print job was not written whole", err);
    }

    // The sequence number keeps jobs of one second in order; link() never
    // replaces a file, so no job overwrites another.
    const std::string prefix = std::string(kPrintFolder) + "/" + stamp_of(opened_at_) + "-";
    for (int seq = 1; seq <= 9999; ++seq) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.prn", seq);
        const std::string path = prefix + name;
        if (::link(temp.c_str(), path.c_str()) == 0) {
            ::unlink(temp.c_str());
            PrintJobResult result;
            result.ok = true;
            result.path = path;
            if (job_hook())
                job_hook()(path);
            return result;
        }
        if (errno != EEXIST) {
            err = errno;
            break;
        }
        err = EEXIST;
    }
    ::unlink(temp.c_str());
    return failure("The print job was not written whole", err);
}

void PrintJob::discard() {
    if (stream_ != nullptr)
        std::fclose(stream_);
    stream_ = nullptr;
}
