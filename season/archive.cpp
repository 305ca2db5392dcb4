// The archive of a season: copied, read back, checked, put in place.
#include "season/archive.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/check.h"
#include "db/io.h"
#include "db/params.h"
#include "season/files_internal.h"

namespace season {

namespace {

namespace fs = std::filesystem;

constexpr const char kParFile[] = "golf.par";
// The other files of a season, beside the data set, when they are there.
constexpr const char* kSeasonFiles[] = {"curwk.dat", "qvlprint.dat", "prlist.dat"};
constexpr const char kPrintFolder[] = "print";

std::string hidden(int year, const char* ending) {
    return std::string(kSeasonsFolder) + "/." + std::to_string(year) + ending;
}

// The store's I/O with every relative path taken inside one folder: the
// check reads the archive's data set as the store would read it there.
class FolderIO final : public db::FileIO {
public:
    explicit FolderIO(std::string folder) : folder_(std::move(folder) + "/") {}
    int open(const char* path, bool writable, bool create) override {
        return base().open(in(path).c_str(), writable, create);
    }
    int close(int h) override { return base().close(h); }
    long pread(int h, void* buf, std::size_t n, std::int64_t at) override {
        return base().pread(h, buf, n, at);
    }
    long pwrite(int h, const void* buf, std::size_t n, std::int64_t at) override {
        return base().pwrite(h, buf, n, at);
    }
    std::int64_t size(int h) override { return base().size(h); }
    int truncate(int h, std::int64_t n) override { return base().truncate(h, n); }
    int sync(int h) override { return base().sync(h); }
    bool exists(const char* path) override { return base().exists(in(path).c_str()); }
    int remove(const char* path) override { return base().remove(in(path).c_str()); }

private:
    static db::FileIO& base() { return db::store_io(); }
    std::string in(const char* path) const { return path[0] == '/' ? path : folder_ + path; }
    std::string folder_;
};

// The files of the season, relative to the data folder.
bool season_files(std::vector<std::string>* names, std::string* error) {
    db::ParamSpec par;
    int fil = 0;
    if (const int rc = db::read_params(kParFile, &par, &fil); rc != 0) {
        *error = std::string(kParFile) + " cannot be read (error " + std::to_string(rc) + ")";
        return false;
    }
    names->push_back(kParFile);
    for (const db::DataFileSpec& d : par.data_files) {
        // A data file's journal is left out: the archive is kept only once
        // the store has opened the set, which it does only when every
        // journal beside it is spent (holds nothing the data file lacks).
        names->push_back(d.file_name);
        for (const db::IndexFileSpec& x : d.index_files)
            names->push_back(x.file_name);
    }
    for (const char* f : kSeasonFiles)
        if (files::exists(f))
            names->push_back(f);
    std::error_code ec;
    if (fs::is_directory(kPrintFolder, ec)) {
        // The finished jobs and their PDFs; a hidden file is a job that was
        // never finished.
        for (const fs::directory_entry& e : fs::directory_iterator(kPrintFolder, ec)) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file(ec) && name[0] != '.')
                names->push_back(std::string(kPrintFolder) + "/" + name);
        }
    }
    return true;
}

bool make_folder(const std::string& path, std::string* error) {
    if (::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && fs::is_directory(path))) {
        return true;
    }
    if (errno == EEXIST)
        errno = ENOTDIR;
    *error = "Can't make the folder " + files::failure(path);
    return false;
}

bool copy_into(const std::string& folder, const std::string& name, std::string* error) {
    const std::string to = folder + "/" + name;
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        std::error_code ec;
        fs::create_directories(folder + "/" + name.substr(0, slash), ec);
    }
    // Synced when every file is written (seal_season_copy); the disk starts
    // on it now.
    if (!files::copy(name, to, error))
        return false;
    files::start_writing(to);
    return true;
}

} // namespace

std::string archive_folder(int year) {
    return std::string(kSeasonsFolder) + "/" + std::to_string(year);
}

bool folder_id(const std::string& path, FolderId* id) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    id->device = static_cast<std::uint64_t>(st.st_dev);
    id->inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool copy_season(int year, SeasonCopy* copy, std::string* error) {
    copy->files.clear();
    if (!season_files(&copy->files, error) || !make_folder(kSeasonsFolder, error))
        return false;
    copy->folder = hidden(year, ".new");
    std::error_code ec;
    fs::remove_all(copy->folder, ec);
    if (!make_folder(copy->folder, error))
        return false;
    for (const std::string& name : copy->files) {
        if (!copy_into(copy->folder, name, error)) {
            remove_archive(copy->folder);
            return false;
        }
    }
    return true;
}

bool seal_season_copy(const SeasonCopy& copy, FolderId* id, std::string* error) {
    // The check first: the disk goes on writing the copy meanwhile.
    bool ok = true;
    std::vector<std::string> problems;
    FolderIO inside(copy.folder);
    if (db::check_data_set(kParFile, &problems, inside) != 0 || !problems.empty()) {
        *error = "The copy of the season in " + copy.folder + " does not check" +
                 (problems.empty() ? std::string() : ": " + problems.front());
        ok = false;
    }
    for (std::size_t i = 0; ok && i < copy.files.size(); ++i) {
        if (!files::sync_file(copy.folder + "/" + copy.files[i], error)) {
            *error = "Can't write " + *error;
            ok = false;
        }
    }
    if (ok) {
        files::sync_folder(copy.folder);
        if (fs::is_directory(copy.folder + "/" + kPrintFolder))
            files::sync_folder(copy.folder + "/" + kPrintFolder);
        ok = folder_id(copy.folder, id);
    }
    if (!ok)
        remove_archive(copy.folder);
    return ok;
}

bool put_archive_in_place(const std::string& made, int year, std::string* error) {
    const std::string to = archive_folder(year);
    // A rename that never replaces what is there: an archive is never
    // overwritten, even one that appeared meanwhile.
    const int rc = db::store_io().rename_new(made.c_str(), to.c_str());
    if (rc != 0) {
        *error = "Can't put the archive in place: " + files::failure(to);
        return false;
    }
    files::sync_folder(kSeasonsFolder);
    return true;
}

void remove_archive(const std::string& folder) {
    std::error_code ec;
    const std::string name = fs::path(folder).filename().string();
    std::string gone = folder;
    if (name.empty() || name[0] != '.') {
        // Out of sight first, in one step: then removing it file by file
        // never shows a part of an archive.
        gone = std::string(kSeasonsFolder) + "/." + name + ".gone";
        fs::remove_all(gone, ec);
        if (std::rename(folder.c_str(), gone.c_str()) != 0)
            return;
        files::sync_folder(kSeasonsFolder);
    }
    fs::remove_all(gone, ec);
    // A seasons folder made for this archive alone goes with it.
    ::rmdir(kSeasonsFolder);
}

void remove_unfinished_archives() {
    std::error_code ec;
    if (!fs::is_directory(kSeasonsFolder, ec))
        return;
    std::vector<fs::path> left;
    for (const fs::directory_entry& e : fs::directory_iterator(kSeasonsFolder, ec)) {
        const std::string name = e.path().filename().string();
        const bool unfinished = name.size() > 4 && name[0] == '.' &&
                                (name.ends_with(".new") || name.ends_with(".gone"));
        if (unfinished)
            left.push_back(e.path());
    }
    for (const fs::path& p : left)
        fs::remove_all(p, ec);
}

} // namespace season
