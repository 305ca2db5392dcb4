// What another user of a shared league folder can plant where the programs
// expect one of their files: a link to someone's file, a link to nowhere, a
// FIFO, a folder. The planted link points into a folder of its own beside
// the league's, so a test sees whether anything was written through it.
//
// An operation that may hang on a FIFO is run in a child process with a
// deadline: a hang is a failure of the test, not a test that never ends.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/scratch_dir.h"
#include "tests/scratch_files.h"

namespace fqtest {

enum class Planted { kLink, kDanglingLink, kFifo, kFolder };

// Each thing that can be planted: its name in a test's messages, and the
// words a refusal of it uses ("print.conf is a link").
struct PlantedKind {
    Planted planted;
    const char* name;
    const char* refused_as;
};
inline constexpr PlantedKind kPlantedKinds[] = {
    {Planted::kLink, "link", "is a link"},
    {Planted::kDanglingLink, "dangling_link", "is a link"},
    {Planted::kFifo, "fifo", "is a named pipe"},
    {Planted::kFolder, "folder", "is a folder"},
};

// The other user's folder: a file the link points to, with known bytes, and
// the name a dangling link points to, which nothing may create.
class Victim {
  public:
    Victim() : dir_("fq-victim", false) { write_file(file(), kBytes); }
    std::string file() const { return (dir_.path() / "precious.txt").string(); }
    std::string missing() const { return (dir_.path() / "not-there").string(); }
    std::string folder() const { return dir_.path().string(); }

    // Plants p at name (relative to the current directory).
    void plant(Planted p, const std::string& name) const {
        std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                                ? std::filesystem::path(".")
                                                : std::filesystem::path(name).parent_path());
        switch (p) {
        case Planted::kLink:
            std::filesystem::create_symlink(file(), name);
            break;
        case Planted::kDanglingLink:
            std::filesystem::create_symlink(missing(), name);
            break;
        case Planted::kFifo:
            ::mkfifo(name.c_str(), 0644);
            break;
        case Planted::kFolder:
            std::filesystem::create_directory(name);
            break;
        }
    }

    // Nothing was written through a link: the file keeps its bytes, the
    // missing name stays missing, and the folder holds nothing else.
    bool untouched() const {
        std::error_code ec;
        int entries = 0;
        for (auto it = std::filesystem::directory_iterator(dir_.path(), ec);
             !ec && it != std::filesystem::directory_iterator(); ++it)
            ++entries;
        return read_file(file()) == kBytes && !std::filesystem::exists(missing()) && entries == 1;
    }

    // What stands at name now is still what was planted there.
    static bool still_planted(Planted p, const std::string& name) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0)
            return false;
        switch (p) {
        case Planted::kLink:
        case Planted::kDanglingLink:
            return S_ISLNK(st.st_mode);
        case Planted::kFifo:
            return S_ISFIFO(st.st_mode);
        case Planted::kFolder:
            return S_ISDIR(st.st_mode);
        }
        return false;
    }

  private:
    static constexpr const char* kBytes = "someone else's file\n";
    ScratchDir dir_;
};

// Runs fn in a child process and gives back the text it returned, or
// nothing when it did not end within the deadline (it was killed) or died.
inline std::optional<std::string>
run_with_deadline(const std::function<std::string()>& fn,
                  std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
    int out[2];
    if (::pipe(out) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        const std::string text = fn();
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(out[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool closed = false;
    while (!closed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            closed = true;
        else
            text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (!closed)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!closed || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

} // namespace fqtest
