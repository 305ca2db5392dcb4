// The file-opening layer of the league folder: what it refuses, what it
// leaves behind, and that nothing is written through a planted link.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "db/safe_files.h"
#include "tests/hostile_files.h"

namespace {

namespace fs = std::filesystem;
using fqtest::Planted;
using fqtest::ScratchDir;
using fqtest::Victim;

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// One way of opening a file, and what it says when it fails: the refusal,
// else the errno's text.
struct Opening {
    const char* name;
    std::function<std::string(const char* path)> run; // "" when it succeeded
    bool folder_refused;                              // false: a folder makes it fail by itself
};

std::string said(bool ok, const std::string& refused) {
    if (ok)
        return "";
    return refused.empty() ? std::string("errno: ") + std::strerror(errno) : refused;
}

// Writes into a file opened to write, as a program would.
std::string wrote_ours(int fd, const std::string& refused) {
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, "ours", 4);
        ::close(fd);
    }
    return said(fd >= 0, refused);
}

const Opening kOpenings[] = {
    {"open_regular",
     [](const char* p) {
         std::string refused;
         const int fd = db::open_regular(p, &refused);
         if (fd >= 0)
             ::close(fd);
         return said(fd >= 0, refused);
     },
     true},
    {"fopen_regular",
     [](const char* p) {
         std::string refused;
         std::FILE* f = db::fopen_regular(p, "rb", &refused);
         if (f != nullptr)
             std::fclose(f);
         return said(f != nullptr, refused);
     },
     true},
    {"read_regular",
     [](const char* p) {
         std::string bytes, refused;
         return said(db::read_regular(p, &bytes, &refused), refused);
     },
     true},
    {"open_regular_rw",
     [](const char* p) {
         std::string refused;
         return wrote_ours(db::open_regular_rw(p, true, &refused), refused);
     },
     true},
    {"create_exclusive",
     [](const char* p) {
         std::string refused;
         return wrote_ours(db::create_exclusive(p, &refused), refused);
     },
     true},
    {"replace_file",
     [](const char* p) {
         fqtest::write_file("ours.tmp", "ours");
         std::string refused;
         const bool ok = db::replace_file("ours.tmp", p, true, &refused);
         const std::string text = said(ok, refused);
         return fs::exists("ours.tmp") ? text + " (the temp is left)" : text;
     },
     false},
    {"write_whole_file",
     [](const char* p) {
         std::string refused;
         return said(db::write_whole_file(p, "ours", &refused), refused);
     },
     true},
};

// Every opening against everything that can be planted at its name: none
// hangs, none writes through a link, and each says what it found, naming
// the file; the planted thing is left as it was.
TEST(SafeFiles, NothingPlantedIsReadWrittenThroughOrWaitedOn) {
    for (const Opening& o : kOpenings) {
        for (const fqtest::PlantedKind& kind : fqtest::kPlantedKinds) {
            const Planted p = kind.planted;
            const std::string where = std::string(o.name) + " on " + kind.name;
            ScratchDir dir("fq-safe");
            Victim victim;
            victim.plant(p, "data.txt");
            const auto text = fqtest::run_with_deadline([&] { return o.run("data.txt"); });
            EXPECT_TRUE(text.has_value()) << where << ": hung or died";
            if (!text)
                continue;
            if (p == Planted::kFolder && !o.folder_refused)
                EXPECT_EQ(*text, "errno: Is a directory") << where;
            else
                EXPECT_EQ(text->rfind(std::string("data.txt ") + kind.refused_as, 0), 0u)
                    << where << ": " << *text;
            EXPECT_TRUE(victim.untouched()) << where;
            EXPECT_TRUE(Victim::still_planted(p, "data.txt")) << where;
            EXPECT_FALSE(fs::exists("ours.tmp")) << where << ": the temp stays behind";
            EXPECT_EQ(names_in("."), std::set<std::string>{"data.txt"}) << where;
        }
    }
}

TEST(SafeFiles, ARegularFileIsReadWholeAndBlocking) {
    ScratchDir dir("fq-safe");
    fqtest::write_file("data.txt", std::string(200000, 'x') + "end");
    std::string bytes = "old", refused;
    ASSERT_TRUE(db::read_regular("data.txt", &bytes, &refused));
    EXPECT_EQ(bytes, std::string(200000, 'x') + "end");

    for (const int fd : {db::open_regular("data.txt", &refused),
                         db::open_regular_rw("data.txt", false, &refused)}) {
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        ::close(fd);
    }
    // Written in place, and created when asked.
    const int rw = db::open_regular_rw("label.txt", true, &refused);
    ASSERT_GE(rw, 0) << refused;
    ASSERT_EQ(::write(rw, "label", 5), 5);
    ::close(rw);
    EXPECT_EQ(fqtest::read_file("label.txt"), "label");
    EXPECT_LT(db::open_regular_rw("none.txt", false, &refused), 0);
    EXPECT_EQ(errno, ENOENT);

    // A missing file is no refusal: ENOENT, and nothing to tell.
    refused = "from before";
    EXPECT_LT(db::open_regular("missing.txt", &refused), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(refused, "");
}

// A regular file at a temp's name is what a killed run of ours left: it goes
// by its name only, so a file that shares it through a hard link keeps its
// bytes (a truncating open would have emptied it).
TEST(SafeFiles, AStaleTempGoesByItsNameAndAHardLinkedFileKeepsItsBytes) {
    ScratchDir dir("fq-safe");
    Victim victim;
    std::error_code ec;
    fs::create_hard_link(victim.file(), "curwk.dat.new", ec);
    if (ec)
        GTEST_SKIP() << "no hard link across the temporary folders: " << ec.message();
    std::string refused;
    const int fd = db::create_exclusive("curwk.dat.new", &refused);
    ASSERT_GE(fd, 0) << refused;
    ASSERT_EQ(::write(fd, "ours", 4), 4);
    ::close(fd);
    EXPECT_EQ(fqtest::read_file("curwk.dat.new"), "ours");
    EXPECT_EQ(fqtest::read_file(victim.file()), "someone else's file\n");

    ASSERT_TRUE(db::replace_file("curwk.dat.new", "curwk.dat", true, &refused)) << refused;
    EXPECT_EQ(fqtest::read_file("curwk.dat"), "ours");
    EXPECT_EQ(names_in("."), std::set<std::string>{"curwk.dat"});
}

TEST(SafeFiles, AWholeFileReplacesAnEarlierOneAndLeavesNothingBeside) {
    ScratchDir dir("fq-safe");
    fs::create_directory("print");
    std::string refused;
    ASSERT_TRUE(db::write_whole_file("print/a.pdf", "first", &refused)) << refused;
    ASSERT_TRUE(db::write_whole_file("print/a.pdf", "second", &refused)) << refused;
    EXPECT_EQ(fqtest::read_file("print/a.pdf"), "second");
    EXPECT_EQ(names_in("print"), std::set<std::string>{"a.pdf"});
    EXPECT_EQ(fs::status("print/a.pdf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

// A file being made has no name until it is linked in, and a link never
// takes a name that is there; a writer killed before the link leaves
// nothing in the folder.
TEST(SafeFiles, ANewFileIsNamedOnlyWholeAndNeverOverAnother) {
    ScratchDir dir("fq-safe");
    Victim victim;
    std::string refused;
    const int folder = db::open_folder("print", true, &refused);
    ASSERT_GE(folder, 0) << refused;
    victim.plant(Planted::kLink, "print/taken.prn");

    db::NewFile file;
    ASSERT_TRUE(db::start_new_file(folder, ".job-", &file));
    ASSERT_EQ(::write(file.fd, "job", 3), 3);
    EXPECT_EQ(db::link_new_file(folder, file, "taken.prn"), EEXIST);
    EXPECT_EQ(db::link_new_file(folder, file, "job.prn"), 0);
    db::end_new_file(folder, &file);
    EXPECT_EQ(names_in("print"), (std::set<std::string>{"job.prn", "taken.prn"}));
    EXPECT_EQ(fqtest::read_file("print/job.prn"), "job");
    EXPECT_TRUE(victim.untouched());

    const pid_t pid = ::fork();
    if (pid == 0) {
        db::NewFile killed;
        if (db::start_new_file(folder, ".job-", &killed)) [[maybe_unused]]
            const ssize_t n = ::write(killed.fd, "half a job", 10);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(names_in("print"), (std::set<std::string>{"job.prn", "taken.prn"}));
    ::close(folder);
}

TEST(SafeFiles, AFolderToWriteInIsTheLeaguesOwn) {
    ScratchDir dir("fq-safe");
    Victim victim;
    fs::create_directory_symlink(victim.folder(), "print");
    std::string refused;
    EXPECT_LT(db::open_folder("print", true, &refused), 0);
    EXPECT_EQ(refused, "print is a link, not a folder");
    fs::remove("print");
    fqtest::write_file("print", "a file");
    EXPECT_LT(db::open_folder("print", true, &refused), 0);
    EXPECT_EQ(refused, "print is a file, not a folder");
    EXPECT_TRUE(victim.untouched());
}

} // namespace
