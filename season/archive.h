// The archive of a season that ends: seasons/YYYY/ of the data folder, a
// copy of every file that makes up the season (golf.par, every data and
// index file it names and their journals, curwk.dat, qvlprint.dat,
// prlist.dat and the print jobs of print/), a data set that opens and
// checks on its own.
//
// An archive is made whole beside its place (seasons/.YYYY.new), each file
// synced and read back, the data set checked with the store's check
// (db/check.h), and only then put in place by a rename: seasons/YYYY is
// either complete or not there. It is never overwritten, and it is removed
// the same way round (renamed out of sight first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace season {

inline constexpr const char kSeasonsFolder[] = "seasons";

// seasons/YYYY.
std::string archive_folder(int year);

// Which folder an archive is, whatever its name: a rename keeps it.
struct FolderId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FolderId&) const = default;
};
// False when the path is no folder.
bool folder_id(const std::string& path, FolderId* id);

// A copy of the season on its way to the disk.
struct SeasonCopy {
    std::string folder;              // seasons/.YYYY.new
    std::vector<std::string> files;  // relative to the data folder and to the copy
};

// Copies the season of the data folder (the current directory) into a new
// folder beside seasons/YYYY; the disk is set to writing it at once, while
// the caller goes on with work that changes nothing. The store must be
// closed. False, with the reason in *error, when a file cannot be copied;
// the partial copy is removed then.
bool copy_season(int year, SeasonCopy* copy, std::string* error);
// Syncs the copy, checks its data set with the store's check and leaves its
// identity in *id. False, with the reason in *error, when it cannot be
// synced or does not check; the copy is removed then.
bool seal_season_copy(const SeasonCopy& copy, FolderId* id, std::string* error);
// Puts a sealed copy in its place.
bool put_archive_in_place(const std::string& made, int year, std::string* error);
// Removes an archive (or a copy not yet in place).
void remove_archive(const std::string& folder);
// Removes the copies an interrupted run left beside the archives.
void remove_unfinished_archives();

} // namespace season
