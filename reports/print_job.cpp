// Print jobs written as the report writes them into an unnamed file of
// print/, named once they are whole.
#include "reports/print_job.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "db/safe_files.h"

namespace {

PrintJobHook& job_hook() {
    static PrintJobHook hook;
    return hook;
}

PrintJobWrite job_write = nullptr;

std::string& report_outcome() {
    static std::string text;
    return text;
}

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

// Writes size bytes of data, counting them in *done, or gives the errno of
// the failure (ENOSPC for a write that stopped short without one).
int write_all(int fd, const char* data, std::size_t size, std::size_t* done) {
    *done = 0;
    while (*done < size) {
        const ssize_t n = do_write(fd, data + *done, size - *done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno != 0 ? errno : EIO;
        }
        if (n == 0)
            return ENOSPC;
        *done += static_cast<std::size_t>(n);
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

std::string job_bytes(const char* text, std::size_t size) {
    std::string out;
    out.reserve(size + size / 32);
    const char* p = text;
    const char* const end = p + size;
    while (p < end) {
        const char* nl =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (nl == nullptr) {
            out.append(p, static_cast<std::size_t>(end - p));
            break;
        }
        out.append(p, static_cast<std::size_t>(nl - p));
        out += "\r\n";
        p = nl + 1;
    }
    return out;
}

// The text a report wrote for the bytes of its job: every line feed comes
// after a carriage return the job put in, which goes again.
std::string job_text(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += bytes[i];
    return text;
}

// Job bytes go to the file in blocks of this size, each written whole at a
// multiple of its size in the file but the last: the file system takes such
// writes in whole large pieces of its cache, far faster than writes that
// begin or end elsewhere.
constexpr std::size_t kBlockBytes = 128 * 1024;

} // namespace

// The job's file and the block of job bytes on the way to it. A failure
// (the folder or the file cannot be made, a write fails) is kept for the
// close; the job bytes from then on stay in memory, so that text() still
// has them all.
struct PrintJob::Sink {
    int folder = -1;  // print/, opened once for the job
    db::NewFile file; // the job's file, unnamed or hidden until it is named
    std::string what; // what could not be done ...
    std::string why;  // ... and why, once something failed
    bool discarding = false;
    std::size_t on_disk = 0;    // job bytes in the file
    std::string kept;           // job bytes that did not go to the file
    std::size_t block_size = 0; // below kBlockBytes but while the block is filled
    // One byte more than a block: a line end that starts at the block's last
    // byte puts its line feed past it.
    char block[kBlockBytes + 1];

    bool failed() const { return !why.empty(); }
    void fail(const char* failed, const std::string& reason) {
        if (why.empty()) {
            what = failed;
            why = reason;
        }
    }
    void fail(const char* failed, int e) { fail(failed, std::string(std::strerror(e))); }

    // The folder and the job's file. The file is written under no name a
    // reader takes for a job: unnamed where the file system allows it (a
    // job cut short by a crash then leaves nothing behind), else hidden.
    // print/ is the league folder's own: a link at its name is refused, and
    // the job is made in the folder it opened, whatever is renamed meanwhile.
    void open_file() {
        if (::mkdir(kPrintFolder, 0777) != 0 && errno != EEXIST) {
            fail("Can't create the folder print", errno);
            return;
        }
        std::string refused;
        folder = db::open_folder(kPrintFolder, false, &refused);
        if (folder < 0) {
            if (!refused.empty())
                fail("Can't write in the folder print", refused);
            else
                fail("Can't write in the folder print", errno);
            return;
        }
        if (!db::start_new_file(folder, ".job-", &file))
            fail("Can't write in the folder print", errno);
    }

    // Job bytes to the file (or, after a failure, to memory).
    void write_out(const char* data, std::size_t size) {
        std::size_t done = 0;
        if (file.fd >= 0 && !failed()) {
            const int e = write_all(file.fd, data, size, &done);
            on_disk += done;
            if (e != 0)
                fail("The print job was not written whole", e);
        }
        if (done < size && !discarding)
            kept.append(data + done, size - done);
    }

    // Every whole block to the file; what was put past the block's end
    // moves to its start.
    void flush_blocks() {
        while (block_size >= kBlockBytes) {
            write_out(block, kBlockBytes);
            block_size -= kBlockBytes;
            std::memmove(block, block + kBlockBytes, block_size);
        }
    }

    // All of the block to the file.
    void flush() {
        flush_blocks();
        write_out(block, block_size);
        block_size = 0;
    }

    // The report's text, each line feed as carriage return and line feed.
    void put(const char* data, std::size_t size) {
        if (discarding)
            return;
        const char* p = data;
        const char* const end = data + size;
        while (p < end) {
            const char* nl =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* const stop = nl != nullptr ? nl : end;
            while (p < stop) {
                if (block_size >= kBlockBytes)
                    flush_blocks();
                const std::size_t n =
                    std::min(static_cast<std::size_t>(stop - p), kBlockBytes - block_size);
                std::memcpy(block + block_size, p, n);
                block_size += n;
                p += n;
            }
            if (nl != nullptr) {
                if (block_size >= kBlockBytes)
                    flush_blocks();
                block[block_size++] = '\r';
                block[block_size++] = '\n'; // may be one past the block's end
                p = nl + 1;
            }
        }
    }

    // The job bytes so far: the file's, then those still in memory.
    std::string bytes() const {
        std::string out(on_disk, '\0');
        std::size_t got = 0;
        while (got < on_disk) {
            const ssize_t n =
                ::pread(file.fd, out.data() + got, on_disk - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        out.resize(got);
        out += kept;
        out.append(block, block_size);
        return out;
    }

    // The file goes again, unless it was given its name.
    void release() {
        db::end_new_file(folder, &file);
        if (folder >= 0)
            ::close(folder);
        folder = -1;
    }
};

namespace {

ssize_t sink_write(void* cookie, const char* data, std::size_t size) {
    static_cast<PrintJob::Sink*>(cookie)->put(data, size);
    return static_cast<ssize_t>(size);
}

} // namespace

std::string print_job_bytes(const std::string& text) {
    return job_bytes(text.data(), text.size());
}

void set_print_job_hook(PrintJobHook hook) {
    job_hook() = std::move(hook);
}

void set_report_outcome(std::string text) {
    report_outcome() = std::move(text);
}

std::string take_report_outcome() {
    return std::exchange(report_outcome(), std::string());
}

void set_print_job_write(PrintJobWrite write_fn) {
    job_write = write_fn;
}

std::FILE* open_null_device() {
    return std::fopen("/dev/null", "w+");
}

PrintJob::PrintJob() {
    sink_ = new (std::nothrow) Sink;
    if (sink_ == nullptr)
        return;
    cookie_io_functions_t io{};
    io.write = sink_write;
    stream_ = fopencookie(sink_, "w", io);
    if (stream_ == nullptr) {
        delete sink_;
        sink_ = nullptr;
        return;
    }
    opened_at_ = static_cast<long long>(std::time(nullptr));
    sink_->open_file();
}

PrintJob::~PrintJob() {
    if (stream_ != nullptr)
        close();
    if (sink_ != nullptr) {
        sink_->release();
        delete sink_;
    }
}

std::string PrintJob::text() const {
    if (stream_ == nullptr || sink_ == nullptr)
        return std::string();
    std::fflush(stream_);
    return job_text(sink_->bytes());
}

PrintJobResult PrintJob::close() {
    if (stream_ == nullptr)
        return failure("The print job was not written", "it was never opened");
    const bool stream_ok = std::ferror(stream_) == 0;
    std::fclose(stream_); // the stream's last bytes go into the block
    stream_ = nullptr;
    Sink& s = *sink_;
    s.flush();
    PrintJobResult result = [&] {
        if (!stream_ok)
            return failure("The print job was not written", "out of memory");
        if (s.failed())
            return failure(s.what, s.why);
        // Every write and the close are checked, so a full disk or a failing
        // device is seen here. The job is not synced: it is no save of league
        // data, and a job lost in a power cut is printed again, byte for
        // byte, by running its report again. A sync would cost more than all
        // the rest of writing the job.
        const bool unnamed = s.file.hidden.empty();
        if (!unnamed) {
            const int fd = s.file.fd;
            s.file.fd = -1;
            if (::close(fd) != 0)
                return failure("The print job was not written whole", errno);
        }
        // The sequence number keeps jobs of one second in order; a link never
        // replaces a file, so no job overwrites another.
        const std::string stamp = stamp_of(opened_at_);
        int err = EEXIST;
        for (int seq = 1; seq <= 9999; ++seq) {
            const std::string name = fmt::format("{}-{:04}.prn", stamp, seq);
            const int linked = db::link_new_file(s.folder, s.file, name.c_str());
            if (linked == 0) {
                const std::string path = std::string(kPrintFolder) + "/" + name;
                if (unnamed) {
                    const int fd = s.file.fd;
                    s.file.fd = -1;
                    if (::close(fd) != 0) {
                        const int close_err = errno;
                        ::unlinkat(s.folder, name.c_str(), 0);
                        return failure("The print job was not written whole", close_err);
                    }
                }
                PrintJobResult r;
                r.ok = true;
                r.path = path;
                return r;
            }
            if (linked != EEXIST) {
                err = linked;
                break;
            }
        }
        return failure("The print job was not written whole", err);
    }();
    s.release();
    delete sink_;
    sink_ = nullptr;
    set_report_outcome(result.ok ? "Printed: " + result.path : "Nothing printed: " + result.reason);
    if (result.ok && job_hook())
        job_hook()(result.path);
    return result;
}

void PrintJob::discard() {
    if (stream_ != nullptr) {
        sink_->discarding = true;
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (sink_ != nullptr) {
        sink_->release();
        delete sink_;
        sink_ = nullptr;
    }
}
