// The program's golf.par and the creation of an empty data set from it.
//
// Layout of the parameter file (blanks and line ends separate the items):
//   initialization: node buffers, index files (17: the count sets the range of
//     file and key numbers, 0 to 20, so that the tournament file can be 20),
//     node sectors (8: 1024-byte nodes), data files
//   per data file: number, name, record length, extension size (bytes), mode,
//     keys; then its index files: key, name, key length, key type, duplicates,
//     members, extension size, mode, null-key flag, empty character, segments;
//     segments: offset, length, mode (1 = integer, 0 = bytes); members: key,
//     key length, key type, duplicates, null-key flag, empty character,
//     segments.
// A key that allows duplicates is 4 bytes longer than its parts: the record
// position follows them. No key drops empty values (null-key flag 0), so a
// league with an empty name still has its entry in key 18.
#include "league/dataset.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "db/create.h"
#include "db/layout.h"
#include "db/params.h"

namespace league {

namespace {

constexpr const char* kParFile = "golf.par";

constexpr const char* kProgramGolfPar =
    "10 17 8 4\n"
    "20 tourn.dat 96 3072 0 2\n"
    "2 tourn.idx 12 0 1 1 4096 0 0 0 4\n"
    "0 2 1\n"
    "2 2 1\n"
    "4 2 1\n"
    "6 2 1\n"
    "3 12 0 1 0 0 4\n"
    "2 2 1\n"
    "4 2 1\n"
    "6 2 1\n"
    "0 2 1\n"
    "5 golfer.dat 1344 21504 0 3\n"
    "6 golfer.idx 2 0 0 2 4096 0 0 0 1\n"
    "0 2 1\n"
    "7 38 0 1 0 0 3\n"
    "2 2 1\n"
    "4 16 0\n"
    "20 16 0\n"
    "8 38 0 1 0 0 3\n"
    "4 16 0\n"
    "20 16 0\n"
    "2 2 1\n"
    "10 owner.dat 1280 5120 0 3\n"
    "11 owner1.idx 4 0 0 0 4096 0 0 0 1\n"
    "0 4 1\n"
    "12 owner2.idx 10 0 1 1 4096 0 0 0 1\n"
    "4 6 0\n"
    "13 36 0 1 0 0 2\n"
    "10 16 0\n"
    "26 16 0\n"
    "15 league.dat 128 1024 0 3\n"
    "16 league.idx 4 0 0 2 4096 0 0 0 1\n"
    "0 4 1\n"
    "17 10 0 0 0 0 2\n"
    "4 6 0\n"
    "0 4 1\n"
    "18 20 0 1 0 0 1\n"
    "10 16 0\n";

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

} // namespace

const char* program_golf_par() { return kProgramGolfPar; }

int create_program_data_set() {
    db::ParamSpec spec;
    int fil = 0;
    if (db::parse_params(kProgramGolfPar, &spec, &fil) != 0) {
        std::fprintf(stderr, "init: the program's golf.par does not parse (key or file %d)\n", fil);
        return 1;
    }
    std::vector<std::string> files{kParFile};
    for (const auto& d : spec.data_files) {
        files.push_back(d.file_name);
        for (const auto& x : d.index_files) files.push_back(x.file_name);
    }
    // A journal left by an earlier data set would be played back onto the
    // new files by a rebuild, so one is in the way as much as a data file.
    std::vector<std::string> in_the_way = files;
    for (const auto& d : spec.data_files) in_the_way.push_back(d.file_name + db::layout::kJournalSuffix);
    std::string found;
    for (const auto& f : in_the_way)
        if (exists(f)) found += " " + f;
    if (!found.empty()) {
        std::fprintf(stderr, "init: refused, already here:%s; nothing was changed\n", found.c_str());
        return 1;
    }

    // O_EXCL: never write over a golf.par that appeared since the check.
    const int fd = ::open(kParFile, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "init: cannot create %s: %s\n", kParFile, std::strerror(errno));
        return 1;
    }
    const std::size_t n = std::strlen(kProgramGolfPar);
    const bool written = ::write(fd, kProgramGolfPar, n) == static_cast<ssize_t>(n);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "init: cannot write %s\n", kParFile);
        ::unlink(kParFile);
        return 1;
    }
    const int rc = db::create_data_set(spec, nullptr, &fil);
    if (rc != 0) {
        // create_data_set removes the files it made; golf.par is ours.
        std::fprintf(stderr, "init: cannot create the data and index files (error %d, file or key %d)\n",
                     rc, fil);
        ::unlink(kParFile);
        return 1;
    }
    return 0;
}

} // namespace league
