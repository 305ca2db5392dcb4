// fairquill-data import KIND FILE.csv / export KIND: the league's records as
// CSV files, through the same store operations as the program.
//
// A file starts with a header row naming its columns (the record's field
// names, in any order); export writes them in a fixed order, so that what it
// writes imports back unchanged. The files are UTF-8; the data files hold
// text in code page 437.
//
// Import is all or nothing: every row is checked against the data set as it
// stands and against the rows before it, and the first bad row refuses the
// whole file with its line number and the reason, before anything is written.
// The writes then run as one batch of the store, so that a kill or a full
// disk on the way leaves the data set as it was. --dry-run stops after the
// checks and says what the import would add or change.
//
// This file holds the commands, the table of named columns and the import's
// run; each kind is its own tools/transfer_KIND.cpp.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/store.h"
#include "tools/csv.h"
#include "tools/data_commands.h"
#include "tools/data_text.h"
#include "tools/data_transfer.h"
#include "tools/transfer.h"

namespace transfer {

// ---- rows with named columns ----------------------------------------------

bool Table::init(const csv::File& f, std::span<const Heading> columns, Refusal* err) {
    if (f.rows.empty()) {
        err->line = 1;
        err->reason = "the file has no header row";
        return false;
    }
    text_ = f.text.data();
    fields_ = f.fields.data();
    const csv::Row& head = f.rows[0];
    const auto known = [&](const std::string& name) {
        return std::any_of(columns.begin(), columns.end(), [&](const Heading& h) { return h.name == name; });
    };
    for (std::uint32_t i = 0; i < head.count; ++i) {
        const std::string name(field(head, static_cast<int>(i)));
        if (!known(name)) {
            err->line = head.line;
            err->reason = "unknown column " + data_text::quoted(name);
            return false;
        }
        if (column(name) >= 0) {
            err->line = head.line;
            err->reason = "column " + data_text::quoted(name) + " named twice";
            return false;
        }
        index_.push_back({name, static_cast<int>(i)});
    }
    for (const auto& c : columns) {
        if (column(c.name) < 0 && !c.optional) {
            err->line = head.line;
            err->reason = "column '" + std::string(c.name) + "' is missing";
            return false;
        }
    }
    width_ = head.count;
    rows_ = std::span<const csv::Row>(f.rows).subspan(1); // past the header
    for (const auto& r : rows_) {
        if (r.count != width_) {
            err->line = r.line;
            err->reason = "the row has " + std::to_string(r.count) + " fields, the header " + std::to_string(width_);
            return false;
        }
    }
    return true;
}

bool RowReader::to_cp437(const Col& c, std::string_view s, std::size_t max_chars, std::size_t room,
                         std::string* out) {
    data_text::TextError bad;
    if (!data_text::utf8_to_cp437(std::string(s), out, &bad))
        return fail(std::string(c.name) + " " + quoted(s) + ", character " + std::to_string(bad.character) + ": " + bad.reason);
    if (out->size() > max_chars || out->size() > room)
        return fail(std::string(c.name) + " " + quoted(s) + " is longer than " + std::to_string(max_chars) + " characters");
    return true;
}

// ---- the store ------------------------------------------------------------

bool OpenStore::ok(const char* what) const {
    if (rc_ == 0) return true;
    std::fprintf(stderr, "%s: cannot open the data set through %s: isam_err=%d isam_fil=%d (%s)\n",
                 what, kParFile, isam_err, isam_fil, store_error_text(isam_err));
    return false;
}

namespace {
int g_read_error = 0;
int g_read_fil = 0;
} // namespace

void note_read_failure(int err, int fil) {
    if (g_read_error != 0) return;
    g_read_error = err;
    g_read_fil = fil;
}
bool read_failure_noted() { return g_read_error != 0; }
void clear_read_failure() { g_read_error = g_read_fil = 0; }

bool read_failed(const char* what) {
    if (g_read_error == 0) return false;
    std::fprintf(stderr, "%s: reading the data set failed: isam_err=%d isam_fil=%d (%s)\n", what,
                 g_read_error, g_read_fil, store_error_text(g_read_error));
    return true;
}

int write_failed(const char* op, int done) {
    std::fprintf(stderr, "import: %s failed (isam_err=%d isam_fil=%d: %s) at record %d of the import\n",
                 op, isam_err, isam_fil, store_error_text(isam_err), done + 1);
    return 1;
}

// ---- the kinds ------------------------------------------------------------

namespace {
std::map<std::string, Kind>& kinds() {
    static std::map<std::string, Kind> k;
    return k;
}
} // namespace

KindRegistration::KindRegistration(const char* name, Kind kind) { kinds()[name] = std::move(kind); }

const Kind* find_kind(const char* name) {
    const auto it = kinds().find(name);
    if (it != kinds().end()) return &it->second;
    std::string names;
    for (const auto& [n, k] : kinds()) names += " " + n;
    std::fprintf(stderr, "unknown kind '%s'; the kinds are:%s\n", name, names.c_str());
    return nullptr;
}

} // namespace transfer

namespace {

using transfer::find_kind;

// ---- the commands ---------------------------------------------------------

// fairquill-data import [--dry-run] KIND FILE.csv
int run_import(int argc, char** argv) {
    bool dry_run = false;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dry-run") == 0)
            dry_run = true;
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: fairquill-data import [--dry-run] KIND FILE.csv\n");
        return 2;
    }
    if (find_kind(args[0]) == nullptr) return 2;
    return import_csv(args[0], args[1], dry_run, stdout);
}

int run_export(int argc, char** argv) {
    if (const auto made = argc >= 2 ? data_exports().find(argv[1]) : data_exports().end();
        made != data_exports().end())
        return made->second.fn(argc - 1, argv + 1);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fairquill-data export KIND\n");
        return 2;
    }
    const transfer::Kind* kind = find_kind(argv[1]);
    if (kind == nullptr) return 2;
    transfer::OpenStore store;
    if (!store.ok("export")) return 1;
    std::string out;
    kind->export_rows(&out);
    if (transfer::read_failed("export")) return 1;
    store.close();
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "export: cannot write the standard output\n");
        return 1;
    }
    return 0;
}

const FairquillDataCommand import_command(
    "import", run_import,
    "import [--dry-run] KIND FILE.csv\n"
    "                        add or change records from a CSV file in UTF-8 (all rows or\n"
    "                        none); --dry-run checks it and says what it would do\n"
    "                        KIND: tournaments golfers league owners results rosters points");
const FairquillDataCommand export_command("export", run_export,
                                          "export KIND           write records as CSV to the standard output\n"
                                          "export standings [--html FILE]\n"
                                          "                        the season standings as CSV, or as a web page");

// Reads a whole file into *out, in as few reads as its size allows (a pipe
// is read to its end). False with errno set when it cannot be read.
bool read_whole_file(const char* path, std::string* out) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::size_t size = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        size = static_cast<std::size_t>(st.st_size);
    std::string text;
    text.resize(size + 1); // one byte more, to see the end in the same read
    std::size_t have = 0;
    for (;;) {
        if (have == text.size()) text.resize(text.size() * 2 + 65536);
        const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return false;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(have);
    *out = std::move(text);
    return true;
}

} // namespace

int import_csv(const char* kind_name, const char* path, bool dry_run, std::FILE* report,
               std::chrono::steady_clock::time_point* written) {
    const transfer::Kind* kind = find_kind(kind_name);
    if (kind == nullptr) return 2;
    std::string text;
    if (!read_whole_file(path, &text)) {
        std::fprintf(stderr, "import: cannot read %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    // A byte order mark, as spreadsheets write before UTF-8 text, is no column.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    csv::File file;
    file.text = std::move(text);
    transfer::Refusal err;
    const auto refuse = [&] {
        std::fprintf(stderr, "import: %s line %d: %s; nothing was imported\n", path, err.line,
                     err.reason.c_str());
        return 1;
    };
    if (!csv::parse(&file, &err.line, &err.reason)) return refuse();
    transfer::Table table;
    if (!table.init(file, kind->columns, &err)) return refuse();
    transfer::OpenStore store;
    if (!store.ok("import")) return 1;
    transfer::clear_read_failure();
    transfer::Plan plan;
    plan.describe = dry_run;
    const bool prepared = kind->prepare(table, &err, &plan);
    if (transfer::read_failed("import")) return 1;
    if (!prepared) return refuse();
    const std::size_t row_count = table.rows().size();
    if (dry_run) {
        if (report) {
            std::fwrite(plan.said.data(), 1, plan.said.size(), report);
            std::fprintf(report, "import --dry-run: %zu rows of %s in %s checked; nothing was written\n",
                         row_count, kind_name, path);
        }
        return store.close() ? 0 : 1;
    }
    // The plan holds all the writes need: the file's text goes now, so that
    // the store's batch can take its memory.
    std::string().swap(file.text);
    std::vector<csv::Span>().swap(file.fields);
    // One batch of the store: every row's write or none, even when the
    // program is killed or the disk fills on the way.
    if (store_begin() != 0) {
        std::fprintf(stderr, "import: the store cannot begin the import (isam_err=%d isam_fil=%d: %s); "
                             "nothing was imported\n", isam_err, isam_fil, store_error_text(isam_err));
        return 1;
    }
    if (plan.write() != 0) {
        if (store_rollback() != 0)
            std::fprintf(stderr, "import: the data set could not be put back at once (isam_err=%d "
                                 "isam_fil=%d: %s): run qvlmend, which puts it back as it was before "
                                 "the import\n", isam_err, isam_fil, store_error_text(isam_err));
        else
            std::fprintf(stderr, "import: nothing was imported\n");
        return 1;
    }
    if (plan.before_commit && !plan.before_commit()) {
        store_rollback();
        std::fprintf(stderr, "import: nothing was imported\n");
        return 1;
    }
    if (written) *written = std::chrono::steady_clock::now();
    const bool committed = store_commit() == 0;
    if (plan.after_commit) plan.after_commit(committed);
    if (!committed) {
        std::fprintf(stderr, "import: saving the import failed (isam_err=%d isam_fil=%d: %s); nothing "
                             "was imported%s\n", isam_err, isam_fil, store_error_text(isam_err),
                     isam_err == kStoreNeedsRebuild ? ": run qvlmend, which puts the data set back "
                                                      "as it was before the import" : "");
        return 1;
    }
    if (!store.close()) {
        // The batch is on disk: the rows are in, but the files stay marked
        // open until qvlmend has seen them.
        std::fprintf(stderr, "import: %zu rows of %s imported from %s, but closing the data set "
                             "failed afterwards (isam_err=%d isam_fil=%d: %s): run qvlmend\n",
                     row_count, kind_name, path, isam_err, isam_fil, store_error_text(isam_err));
        return 1;
    }
    if (report)
        std::fprintf(report, "import: %zu rows of %s imported from %s\n", row_count,
                     kind_name, path);
    return 0;
}
