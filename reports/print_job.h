// Print jobs: what the program sends to the printer "PRN".
//
// Opening a job gives a stream. What is written to it goes, as the report
// writes it, into an unnamed file of print/ in the current directory (the
// folder is created when needed), with the bytes a DOS text-mode stream
// sends: every line feed as carriage return and line feed, nothing else
// changed (a form feed stays a form feed, control codes stay as they are).
// Closing the job gives it its name, print/DATE-TIME-SEQ.prn: only then
// does it show in the folder, whole. The names sort in the order the jobs
// were opened, and no job overwrites another. A link at print is refused:
// the jobs go into the league folder's own print/, never through a link.
//
// A job that cannot be written whole leaves no .prn file behind: the result
// says why, and the caller tells the user that nothing was printed. A
// failure while the report writes (the folder cannot be made, the disk is
// full) is told by the close, after the report has written all it had.
//
//     PrintJob job;                      // "PRN" opened
//     std::fprintf(job.stream(), ...);   // the report writes its text
//     PrintJobResult r = job.close();    // print/20261223-204501-0001.prn
//     if (!r.ok) show r.message
//
// A hook set with set_print_job_hook is called with the path of every job
// written whole (to render it or send it on to a printer).
//
// Every close leaves what the report did for the status line (the report
// outcome): "Printed: print/NAME.prn", or "Nothing printed: <cause>"; the
// hook and the reports themselves may word it more closely.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include <sys/types.h>

// The folder of finished jobs, in the current directory.
inline constexpr const char kPrintFolder[] = "print";

struct PrintJobResult {
    bool ok = false;
    std::string path;    // print/NAME.prn when ok
    std::string message; // why the job was not written, when not ok
    std::string reason;  // the short cause in that message ("No space left on device")
};

class PrintJob {
public:
    // Starts a job. stream() is null when no memory could be had for it.
    PrintJob();
    // A job still open is closed (and written) here; its result is lost, so
    // callers close it themselves.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    bool is_open() const { return stream_ != nullptr; }
    std::FILE* stream() const { return stream_; }
    // The bytes written so far, as the report wrote them (line feeds alone).
    std::string text() const;

    // Finishes the job: writes the file, calls the hook. A job that was
    // never opened, or is closed twice, gives a result that is not ok.
    PrintJobResult close();
    // Ends the job without writing it: nothing was printed.
    void discard();

    // Where the stream's bytes go: the job's file (inner to print_job.cpp).
    struct Sink;

private:
    std::FILE* stream_ = nullptr;
    Sink* sink_ = nullptr;
    long long opened_at_ = 0; // seconds since the epoch, local time names the file
};

// The bytes of a job file for the text a report wrote: "\n" becomes "\r\n".
std::string print_job_bytes(const std::string& text);

// Called with the path of each job written whole; nullptr removes it.
using PrintJobHook = std::function<void(const std::string& path)>;
void set_print_job_hook(PrintJobHook hook);

// The write(2) the jobs are written with; tests put in one that fails to
// see a full disk. nullptr puts ::write back.
using PrintJobWrite = ssize_t (*)(int fd, const void* data, std::size_t size);
void set_print_job_write(PrintJobWrite write_fn);

// What the last report did, in one line for the status line: "Printed:
// print/20270102-081500-0001.prn (and .pdf)", "No tournament this week:
// nothing printed", "Stopped: nothing printed". The program takes it after
// each menu item; taking it empties it.
void set_report_outcome(std::string text);
std::string take_report_outcome();

// The other devices the weekly report opens.
// "lpt2" is opened and never written: a stream that keeps nothing and creates
// no file. Returns null only when even that cannot be had.
std::FILE* open_null_device();
// "alpt3" is the mailing label file of the current directory: a plain text
// file with Linux line ends, created or emptied by each weekly report.
inline constexpr const char kLabelFile[] = "alpt3";
