#include "reports/print_outputs.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

extern char** environ;

#include "db/safe_files.h"
#include "reports/pdf_pages.h"
#include "reports/print_job.h"
#include "ui/cp437.h"
#include "ui/kit.h"

namespace {

// Carriage return counts as a blank, so a settings file with DOS line ends reads the same as one
// with Linux line ends.
std::string trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Words at blanks; quotes keep blanks inside a word. False on an open quote.
bool split_words(const std::string& text, std::vector<std::string>* words) {
    words->clear();
    std::string word;
    bool in_word = false;
    char quote = 0;
    for (const char c : text) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            // Set at the quote itself, so that '' gives an empty word instead of none. A quote may
            // also open inside a word: "a b"c is the single word a bc.
            in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word)
                words->push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word)
        words->push_back(word);
    return quote == 0;
}

// The process group of the printer command while it runs, 0 when none does.
pid_t running_command = 0;

// Stops the command and everything it started, and waits for it.
void kill_command(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    running_command = 0;
}

// For messages only: the quotes are gone, so the result can't be split back into the same words.
std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words)
        s += (s.empty() ? "" : " ") + w;
    return s;
}

} // namespace

PrintConfStatus read_print_conf(const std::string& path, PrintConf* conf, std::string* error) {
    *conf = PrintConf{};
    std::string text, refused;
    if (!db::read_regular(path.c_str(), &text, &refused)) {
        if (refused.empty() && errno == ENOENT)
            return PrintConfStatus::kAbsent;
        *error = refused.empty() ? path + ": can't be read" : refused;
        return PrintConfStatus::kInvalid;
    }
    bool have_command = false;
    std::size_t at = 0;
    for (int number = 1; at < text.size(); ++number) {
        const std::size_t nl = std::min(text.find('\n', at), text.size());
        const std::string line = trim(text.substr(at, nl - at));
        at = nl + 1;
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = path + " line " + std::to_string(number) + ": ";
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            *error = where + "no '=' in \"" + line + "\"";
            return PrintConfStatus::kInvalid;
        }
        const std::string key = lower(trim(line.substr(0, eq)));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "command") {
            if (!split_words(value, &conf->command)) {
                *error = where + "a quote is not closed";
                return PrintConfStatus::kInvalid;
            }
            have_command = !conf->command.empty();
        } else if (key == "send") {
            const std::string v = lower(value);
            if (v != "pdf" && v != "prn") {
                *error = where + "send is pdf or prn, not \"" + value + "\"";
                return PrintConfStatus::kInvalid;
            }
            conf->send_pdf = v == "pdf";
        } else {
            *error = where + "unknown setting \"" + key + "\" (command or send)";
            return PrintConfStatus::kInvalid;
        }
    }
    if (!have_command) {
        *error = path + ": no command to send the jobs to";
        return PrintConfStatus::kInvalid;
    }
    return PrintConfStatus::kRead;
}

void stop_print_command() {
    if (running_command > 0)
        kill_command(running_command);
}

std::string run_print_command(const std::vector<std::string>& command, const std::string& file,
                              int timeout_ms, const PrintCommandWatch& watch) {
    if (command.empty())
        return "No printer command";
    const std::string name = joined(command);
    std::vector<char*> argv;
    for (const std::string& w : command)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(const_cast<char*>(file.c_str()));
    argv.push_back(nullptr);

    int output[2], exec_error[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return "Can't run " + name + ": " + std::strerror(errno);
    if (::pipe2(exec_error, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(output[0]);
        ::close(output[1]);
        return "Can't run " + name + ": " + std::strerror(e);
    }
    const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Its own process group, so that stopping it stops what it started;
        // no input, and its output caught instead of drawn over the screen.
        ::setpgid(0, 0);
        if (devnull >= 0)
            ::dup2(devnull, 0);
        ::dup2(output[1], 1);
        ::dup2(output[1], 2);
        ::execvp(argv[0], argv.data());
        const int e = errno;
        [[maybe_unused]] const ssize_t n = ::write(exec_error[1], &e, sizeof e);
        ::_exit(127);
    }
    const int fork_errno = errno;
    if (pid > 0) {
        // Its own group from here on, whichever of the two gets there first.
        ::setpgid(pid, pid);
        running_command = pid;
    }
    if (devnull >= 0)
        ::close(devnull);
    ::close(output[1]);
    ::close(exec_error[1]);
    if (pid < 0) {
        ::close(output[0]);
        ::close(exec_error[0]);
        return "Can't run " + name + ": " + std::strerror(fork_errno);
    }

    // The exec either works (the pipe closes) or sends back why not.
    int child_errno = 0;
    ssize_t got;
    do
        got = ::read(exec_error[0], &child_errno, sizeof child_errno);
    while (got < 0 && errno == EINTR);
    ::close(exec_error[0]);

    std::string said;
    int status = 0;
    bool exited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!exited) {
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid || (w < 0 && errno != EINTR)) {
            exited = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        // A signal that ends the program ends it here, at once: the exit
        // hook stops the command.
        if (watch.waiting)
            watch.waiting();
        if (running_command != pid) { // stopped meanwhile (stop_print_command)
            ::close(output[0]);
            return name + " was stopped";
        }
        pollfd p{output[0], POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buf[512];
            const ssize_t n = ::read(output[0], buf, sizeof buf);
            if (n > 0 && said.size() < 4096)
                said.append(buf, static_cast<std::size_t>(n));
        }
    }
    if (!exited) {
        kill_command(pid);
        ::close(output[0]);
        return fmt::format("{} did not finish within {:g} seconds and was stopped", name,
                           timeout_ms / 1000.0);
    }
    // What it wrote before it ended and is still in the pipe.
    pollfd p{output[0], POLLIN, 0};
    while (said.size() < 4096 && ::poll(&p, 1, 0) > 0) {
        char buf[512];
        const ssize_t n = ::read(output[0], buf, sizeof buf);
        if (n <= 0)
            break;
        said.append(buf, static_cast<std::size_t>(n));
    }
    ::close(output[0]);
    running_command = 0;

    if (got == static_cast<ssize_t>(sizeof child_errno))
        return "Can't run " + command[0] + ": " + std::strerror(child_errno);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    std::string first = trim(said.substr(0, said.find('\n')));
    std::string how = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                        : "ended by signal " + std::to_string(WTERMSIG(status));
    return name + " failed (" + how + ")" + (first.empty() ? "" : ": " + first);
}

// The dot must come after the last slash and not directly behind it: print/a.prn gives
// print/a.pdf, but x.d/job gives x.d/job.pdf and print/.prn gives print/.prn.pdf.
std::string pdf_path_of_job(const std::string& prn_path) {
    const std::size_t slash = prn_path.rfind('/');
    const std::size_t dot = prn_path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        return prn_path.substr(0, dot) + ".pdf";
    return prn_path + ".pdf";
}

// ---- the drawing of the PDFs ---------------------------------------------

namespace {

PdfDrawer in_process_drawer = nullptr;
std::string chosen_renderer; // "": the one beside the running program

// A PDF the renderer is drawing in the background.
struct Drawing {
    pid_t pid = 0;
    int said = -1; // the read end of its standard error
    std::string job, pdf;
    std::string text; // what it has said
};
std::vector<Drawing> drawings;   // oldest first
std::vector<std::string> untold; // what the ended drawings came to, not yet taken

enum class Pdf { kWritten, kDrawing, kFailed };

std::string running_program_folder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof path))
        return ".";
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, std::max<std::size_t>(slash, 1));
}

std::string renderer() {
    return chosen_renderer.empty() ? pdf_renderer_of(running_program_folder()) : chosen_renderer;
}

std::string base_name(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The pages named for the job's PDF, as the renderer reads them on its
// input: in a file of memory, which the renderer reads from the start
// whenever it comes to it. -1 when there are none (or no memory for them).
int pages_for_renderer() {
    const std::vector<reports::AddedPage> pages = reports::take_pages_of_next_pdf();
    if (pages.empty())
        return -1;
    const std::string bytes = reports::pages_bytes(pages);
    const int fd = ::memfd_create("fairquill-pdf pages", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!db::write_all(fd, bytes)) {
        ::close(fd);
        return -1;
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// Starts the renderer on the job; false with the reason in *error.
bool start_drawing(const std::string& job, const std::string& pdf, std::string* error) {
    const std::string program = renderer();
    const int pages = pages_for_renderer();
    int said[2];
    if (::pipe2(said, O_CLOEXEC) != 0) {
        *error = "can't run " + program + ": " + std::strerror(errno);
        if (pages >= 0)
            ::close(pages);
        return false;
    }
    // No input but the pages, no output but the reason of a failure, and
    // none of the program's files (its data files, the league's lock).
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (pages >= 0)
        posix_spawn_file_actions_adddup2(&files, pages, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, said[1], STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    // A process group of its own, so that what ends the program (its
    // terminal hung up, an interrupt) does not cut a drawing short: a PDF
    // being drawn when the program ends is finished all the same.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attr, &signals);
    for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD})
        sigaddset(&signals, sig);
    posix_spawnattr_setsigdefault(&attr, &signals);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char pages_option[] = "--pages";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(job.c_str()),
                    const_cast<char*>(pdf.c_str()), pages >= 0 ? pages_option : nullptr,
                    nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &files, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    ::close(said[1]);
    if (pages >= 0)
        ::close(pages);
    if (rc != 0) {
        ::close(said[0]);
        *error = "can't run " + program + ": " + std::strerror(rc);
        return false;
    }
    ::fcntl(said[0], F_SETFL, O_NONBLOCK);
    drawings.push_back({pid, said[0], job, pdf, ""});
    return true;
}

// Takes in what the renderer has said (kept up to a few lines).
void read_said(Drawing& d) {
    char buf[512];
    ssize_t n;
    while ((n = ::read(d.said, buf, sizeof buf)) > 0)
        if (d.text.size() < 4096)
            d.text.append(buf, static_cast<std::size_t>(n));
}

// Why an ended drawing made no PDF, "" when it made it: the first line the
// renderer said, or how it ended.
std::string drawing_failure(const Drawing& d, bool reaped, int status) {
    if (!reaped) // ended unseen (reaped by another): its PDF tells
        return std::filesystem::exists(d.pdf) ? "" : "the renderer ended without a word";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    const std::string first = trim(d.text.substr(0, d.text.find('\n')));
    if (!first.empty())
        return first;
    const std::string name = base_name(renderer());
    return WIFEXITED(status) ? fmt::format("{} failed (exit code {})", name, WEXITSTATUS(status))
                             : fmt::format("{} ended by signal {}", name, WTERMSIG(status));
}

std::string no_pdf_message(const std::string& job, const std::string& why) {
    return "No PDF of " + job + " (the job is kept): " + why;
}

// Whether the drawing has ended; if so it is taken off the list, with why it
// failed in *failure ("" when its PDF is written).
bool drawing_ended(std::size_t i, std::string* failure) {
    Drawing& d = drawings[i];
    read_said(d);
    int status = 0;
    pid_t w;
    do
        w = ::waitpid(d.pid, &status, WNOHANG);
    while (w < 0 && errno == EINTR);
    if (w == 0)
        return false;
    read_said(d); // what it said on its way out
    ::close(d.said);
    *failure = drawing_failure(d, w == d.pid, status);
    drawings.erase(drawings.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

// The ended drawings off the list, their failures kept for take_pdf_failures.
void collect_ended_drawings() {
    for (std::size_t i = 0; i < drawings.size();) {
        const std::string job = drawings[i].job;
        std::string failure;
        if (!drawing_ended(i, &failure)) {
            ++i;
            continue;
        }
        if (!failure.empty())
            untold.push_back(no_pdf_message(job, failure));
    }
}

// Waits for the renderer's drawing of the latest job, watched as a printer
// command is; one that takes longer than timeout_ms is stopped.
Pdf finish_drawing(int timeout_ms, const PrintCommandWatch& watch, std::string* error) {
    const pid_t pid = drawings.back().pid;
    const std::string pdf = drawings.back().pdf;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool hung_up = false; // its standard error is closed: it is on its way out
    for (;;) {
        const auto it = std::find_if(drawings.begin(), drawings.end(),
                                     [&](const Drawing& d) { return d.pid == pid; });
        if (it == drawings.end()) { // collected meanwhile, and told as the others are
            *error = "the renderer ended without a word";
            return std::filesystem::exists(pdf) ? Pdf::kWritten : Pdf::kFailed;
        }
        if (drawing_ended(static_cast<std::size_t>(it - drawings.begin()), error))
            return error->empty() ? Pdf::kWritten : Pdf::kFailed;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            ::close(it->said);
            drawings.erase(it);
            *error = fmt::format("the drawing did not finish within {:g} seconds and was stopped",
                                 timeout_ms / 1000.0);
            return Pdf::kFailed;
        }
        // A signal that ends the program ends it here; the drawing goes on.
        if (watch.waiting)
            watch.waiting();
        if (hung_up) {
            ::poll(nullptr, 0, 1);
        } else {
            pollfd p{it->said, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0)
                hung_up = true;
        }
    }
}

// Draws the job's PDF in this process (kWritten or kFailed), or starts the
// renderer on it (kDrawing, or kFailed when it cannot be run).
Pdf draw_job_pdf(const std::string& prn_path, const std::string& pdf, std::string* error) {
    if (in_process_drawer != nullptr)
        return in_process_drawer(prn_path, pdf, error) ? Pdf::kWritten : Pdf::kFailed;
    return start_drawing(prn_path, pdf, error) ? Pdf::kDrawing : Pdf::kFailed;
}

// The outputs of a job. With pdf_in_background the renderer's drawing is
// left running, unless the printer command is to get the PDF: then it is
// finished for it while the screen says the job is being sent.
PrintJobOutputs finish_outputs(const std::string& prn_path, int timeout_ms,
                               const PrintCommandWatch& watch, bool pdf_in_background) {
    PrintJobOutputs out;
    std::vector<std::string>& messages = out.messages;
    const std::string pdf = pdf_path_of_job(prn_path);
    PrintConf conf;
    std::string conf_error;
    const PrintConfStatus conf_status = read_print_conf(kPrintConfFile, &conf, &conf_error);
    const bool command_takes_pdf = conf_status == PrintConfStatus::kRead && conf.send_pdf;

    std::string error;
    Pdf made = draw_job_pdf(prn_path, pdf, &error);
    // The job is on its way to the printer from here on when the command is
    // to get the PDF.
    const bool announced = made == Pdf::kDrawing && command_takes_pdf;
    if (announced && watch.sending)
        watch.sending(true);
    if (made == Pdf::kDrawing && (command_takes_pdf || !pdf_in_background))
        made = finish_drawing(kPdfDrawingTimeoutMs, watch, &error);
    const auto end_of_sending = [&] {
        if (announced && watch.sending)
            watch.sending(false);
    };
    out.pdf_written = made == Pdf::kWritten;
    out.pdf_drawing = made == Pdf::kDrawing;
    if (made == Pdf::kFailed)
        messages.push_back(no_pdf_message(prn_path, error));

    switch (conf_status) {
    case PrintConfStatus::kAbsent:
        return out;
    case PrintConfStatus::kInvalid:
        messages.push_back(conf_error + "; the job was not sent to a printer");
        out.not_sent = true;
        return out;
    case PrintConfStatus::kRead:
        break;
    }
    if (conf.send_pdf && !out.pdf_written) {
        end_of_sending();
        messages.push_back("The job was not sent to " + conf.command[0] + ": it has no PDF");
        out.not_sent = true;
        return out;
    }
    if (!announced && watch.sending)
        watch.sending(true);
    const std::string failure =
        run_print_command(conf.command, conf.send_pdf ? pdf : prn_path, timeout_ms, watch);
    if (watch.sending)
        watch.sending(false);
    out.sent = failure.empty();
    out.not_sent = !out.sent;
    if (!failure.empty())
        messages.push_back(failure + "; the job is in " + prn_path);
    return out;
}

} // namespace

void draw_pdfs_in_process(PdfDrawer drawer) {
    in_process_drawer = drawer;
}

void draw_pdfs_with_program(std::string renderer) {
    chosen_renderer = std::move(renderer);
}

std::string pdf_renderer_of(const std::string& program_folder) {
    const std::string beside = program_folder + "/" + kPdfRenderer;
    const std::string installed =
        program_folder + "/" FQ_RENDERER_FROM_BINDIR "/" + std::string(kPdfRenderer);
    if (::access(beside.c_str(), X_OK) != 0 && ::access(installed.c_str(), X_OK) == 0)
        return installed;
    return beside;
}

bool pdfs_being_drawn() {
    collect_ended_drawings();
    return !drawings.empty();
}

std::vector<std::string> take_pdf_failures() {
    collect_ended_drawings();
    return std::exchange(untold, {});
}

std::vector<std::string> wait_for_pdfs(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (collect_ended_drawings(); !drawings.empty(); collect_ended_drawings()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // Each drawing's standard error closes as it ends.
        std::vector<pollfd> said;
        for (const Drawing& d : drawings)
            said.push_back({d.said, POLLIN, 0});
        if (::poll(said.data(), said.size(), static_cast<int>(std::min<long>(left.count(), 50))) >
            0)
            ::poll(nullptr, 0, 1); // a closed one: the process is a moment from its end
    }
    return take_pdf_failures();
}

PrintJobOutputs finish_print_job_outputs(const std::string& prn_path, int timeout_ms,
                                         const PrintCommandWatch& watch) {
    return finish_outputs(prn_path, timeout_ms, watch, false);
}

std::vector<std::string> finish_print_job(const std::string& prn_path, int timeout_ms) {
    return finish_print_job_outputs(prn_path, timeout_ms).messages;
}

std::string printed_outcome(const std::string& prn_path, const PrintJobOutputs& outputs) {
    return fmt::format("Printed: {}{}{}", prn_path,
                       outputs.pdf_written || outputs.pdf_drawing ? " (and .pdf)" : "",
                       outputs.sent       ? ", sent to the printer"
                       : outputs.not_sent ? ", not sent to the printer"
                                          : "");
}

void attach_print_job_outputs(std::function<void(const std::string&)> notify,
                              PrintCommandWatch watch) {
    set_print_job_hook(
        [notify = std::move(notify), watch = std::move(watch)](const std::string& path) {
            // What the earlier jobs' drawings came to, before this job's own.
            std::vector<std::string> messages = take_pdf_failures();
            PrintJobOutputs outputs = finish_outputs(path, kPrintCommandTimeoutMs, watch, true);
            messages.insert(messages.end(), outputs.messages.begin(), outputs.messages.end());
            for (const std::string& m : messages)
                if (notify)
                    notify(m);
            set_report_outcome(printed_outcome(path, outputs));
        });
}

void show_print_notice(const std::string& utf8_text) {
    constexpr std::size_t kWidth = 74;
    // Broken into lines by the screen's cells, one a CP437 character.
    const std::string text = cp437_of_utf8(utf8_text);
    // Up to four lines, broken at a blank where there is one.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size() && lines.size() < 4) {
        std::size_t n = std::min(kWidth, text.size() - at);
        if (at + n < text.size()) {
            const std::size_t blank = text.rfind(' ', at + n);
            if (blank != std::string::npos && blank > at)
                n = blank - at;
        }
        lines.push_back(text.substr(at, n));
        at += n;
        while (at < text.size() && text[at] == ' ')
            ++at;
    }
    const int previous = win_current();
    const int rows = static_cast<int>(lines.size()) + 1;
    const int cols = static_cast<int>(kWidth) + 2;
    const int win = win_create(rows, cols, kAttrNotice, true);
    win_move(win, 9, 1);
    win_set_border(win, kAttrNotice, kWindowBox);
    win_show(win, true, true);
    win_set_view(win, rows, cols);
    for (std::size_t i = 0; i < lines.size(); ++i)
        win_puts(win, static_cast<int>(i), 1, kAttrError, lines[i].c_str());
    win_puts(win, rows - 1, 1, kAttrNotice, "Press any key to continue .... ");
    beep();
    key_read();
    win_destroy(win, previous);
}

namespace {

// The code point of the UTF-8 sequence at text[at], and its length; length
// 0 when no well-formed sequence starts there.
char32_t decode_utf8(std::string_view text, std::size_t at, std::size_t* length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b = byte(at);
    std::size_t n = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, cp = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, cp = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, cp = b & 0x07, least = 0x10000;
    }
    *length = 0;
    if (n == 0 || at + n > text.size())
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    *length = n;
    return cp;
}

} // namespace

std::string cp437_of_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::string part;
        std::size_t refused = 0;
        if (ui::cp437_closest_text(text, &part, &refused)) {
            out += part;
            break;
        }
        // What comes before the character refused reads whole.
        if (refused > 0 && ui::cp437_closest_text(text.substr(0, refused), &part))
            out += part;
        // The character itself: a byte that is no UTF-8 (a control code or
        // a CP437 byte) stays as it is, a mark without its letter goes, and
        // a character with no letters shows as ?.
        std::size_t n = 0;
        const char32_t cp = decode_utf8(text, refused, &n);
        if (n == 0) {
            out += text[refused];
            n = 1;
        } else if (!ui::is_combining_mark(cp)) {
            out += '?';
        }
        text.remove_prefix(refused + n);
    }
    return out;
}
