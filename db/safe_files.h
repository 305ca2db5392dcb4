// Opening the files of a league folder that others can write into too (a
// shared drive, a folder handed over by someone else): every file the
// programs read or write outside the store goes through these calls.
//
// The rules they keep:
// - A file is read only when it is a regular file. A link, a FIFO, a device,
//   a socket or a folder at its name is refused with a text that names it
//   ("print.conf is a link, not a file"); the open never blocks (a FIFO with
//   no writer would hang the program) and never follows a link.
// - A file is written only into a file this process made: created with
//   O_EXCL (a planted link or file at the name makes the create fail instead
//   of being written through), or unnamed with O_TMPFILE and linked in once
//   whole. A link never replaces an existing name.
// - A file put in place by a rename is synced with its folder when the
//   caller asks for it (the week, the printer choice), so that a power cut
//   leaves the old file or the new one.
//
// Every call returns -1 (or false) with errno set when it fails. When it
// failed because something other than a regular file stands at a name, the
// text in *refused says so, naming it; for any other failure (ENOENT,
// EACCES, ENOSPC ...) *refused is emptied and the caller words errno.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace db {

// ---- reading ----------------------------------------------------------------

// Opens a regular file to read, in blocking mode once it is known to be one.
int open_regular(const char* path, std::string* refused);
// The same as a stdio stream (mode "r" or "rb").
std::FILE* fopen_regular(const char* path, const char* mode, std::string* refused);
// Reads the whole of a regular file into *bytes (replacing what was there).
bool read_regular(const char* path, std::string* bytes, std::string* refused);
// Opens a regular file to read and write it in place (a data file, its
// journal, a label file), creating it first when create is set and it is
// missing. A link or anything else at the name is refused as above.
int open_regular_rw(const char* path, bool create, std::string* refused);

// ---- a file under a fixed temporary name, renamed into place ------------------

// Creates path for writing under a temporary name of the program's own
// (curwk.dat.new): a regular file left there by a run that was killed goes
// first; a link or anything else at the name is refused and left alone.
int create_exclusive(const char* path, std::string* refused);
// Renames the finished temp over path, which must be absent or a regular
// file (a link, a FIFO or the like there is refused and the temp removed;
// the rename onto a folder fails with EISDIR); with
// sync the folder is synced after the rename (when it can be opened). The
// temp is removed when the rename fails.
bool replace_file(const char* temp, const char* path, bool sync, std::string* refused);

// ---- files made whole in a folder ---------------------------------------------

// Opens a folder to make files in, creating it first when create is set and
// it is missing; a link at its name is refused.
int open_folder(const char* path, bool create, std::string* refused);

// A file being written in a folder before it has its name: unnamed
// (O_TMPFILE) where the file system allows it, so that a crash leaves
// nothing behind; else under a fresh hidden name that no other file has.
struct NewFile {
    int fd = -1;
    std::string hidden; // the hidden name in the folder; empty when unnamed
};
// Starts a new file in the folder; hidden_prefix begins its hidden name
// when one is needed (".job-").
bool start_new_file(int folder, const char* hidden_prefix, NewFile* file);
// Gives the new file its name in the folder. Returns 0, or the errno of the
// failure: EEXIST when the name is taken (nothing is replaced).
int link_new_file(int folder, const NewFile& file, const char* name);
// Closes the file's descriptor and removes its hidden name; a file linked
// under its own name keeps that name.
void end_new_file(int folder, NewFile* file);

// Writes all of bytes to fd from where it stands, again after a signal;
// false with errno set (ENOSPC for a write that takes nothing).
bool write_all(int fd, std::string_view bytes);

// Writes bytes as the file at path, put in place whole (the PDF of a job):
// a new name gets the file by a link, an existing regular file is replaced
// by a rename, a link or a folder at the name is refused. Not synced: a
// lost output is made again by running its report again.
bool write_whole_file(const char* path, std::string_view bytes, std::string* refused);

// Syncs a folder (after a rename or link that published a file in it).
int sync_folder(int folder);

} // namespace db
