// The current week and the season year, and their file curwk.dat.
//
// curwk.dat is 4 bytes with no header: the week (int16) and then the full
// season year (int16), both little-endian.
#include "season/week.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "db/safe_files.h"

std::int16_t CurrentWeek = 0;
std::int16_t season_year = 0;

namespace {

constexpr const char* kWeekFile = "curwk.dat";

// What reading one 2-byte value of the file gave.
enum class ReadResult { kValue, kEnd, kError };

// Reads up to two bytes into *value, low byte first. Bytes that the file does
// not have stay 0, so a value cut short by the end of the file keeps only the
// bytes that are there, and a read that finds the end at once leaves 0.
ReadResult read_int16(std::FILE* f, std::int16_t* value) {
    unsigned char bytes[2] = {0, 0};
    std::size_t got = std::fread(bytes, 1, 2, f);
    if (got < 2 && std::ferror(f)) {
        return ReadResult::kError;
    }
    *value = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    return got == 0 ? ReadResult::kEnd : ReadResult::kValue;
}

} // namespace

std::string load_current_week() {
    CurrentWeek = 0;
    season_year = 0;
    std::string refused;
    std::FILE* f = db::fopen_regular(kWeekFile, "rb", &refused);
    if (f == nullptr) {
        // A file that is there but is no regular file reads as a failed
        // read, as it always has: week 0, year 1900.
        if (!refused.empty())
            season_year = 1900;
        return refused;
    }
    if (read_int16(f, &CurrentWeek) == ReadResult::kError) {
        CurrentWeek = 0;
    }
    if (read_int16(f, &season_year) == ReadResult::kError) {
        season_year = 1900;
    }
    std::fclose(f);
    // Every per-week array is indexed by the week: a file holding a week
    // outside the season must not send the program outside those arrays.
    if (CurrentWeek < 0 || CurrentWeek > 51) {
        CurrentWeek = 0;
    }
    return std::string();
}

int save_current_week(std::string* refused) {
    // Written whole under another name, synced, then put in place by a
    // rename (and the folder synced), so that the week the secretary set is
    // on disk once this returns and a power cut leaves the old file or the
    // new one, never an empty or torn one. The other name is created as a
    // file of our own: a link planted there is refused, never written
    // through.
    std::string why;
    const std::string tmp = std::string(kWeekFile) + ".new";
    const int fd = db::create_exclusive(tmp.c_str(), &why);
    if (fd < 0) {
        if (refused != nullptr)
            *refused = why;
        return 0;
    }
    const auto week = static_cast<std::uint16_t>(CurrentWeek);
    const auto year = static_cast<std::uint16_t>(season_year);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(week & 0xFF), static_cast<unsigned char>(week >> 8),
        static_cast<unsigned char>(year & 0xFF), static_cast<unsigned char>(year >> 8)};
    ssize_t n;
    do {
        n = ::write(fd, bytes, sizeof bytes);
    } while (n < 0 && errno == EINTR);
    bool ok = n == static_cast<ssize_t>(sizeof bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(tmp.c_str());
        return 0;
    }
    ok = db::replace_file(tmp.c_str(), kWeekFile, true, &why);
    if (!ok && refused != nullptr)
        *refused = why;
    return ok ? 1 : 0;
}
