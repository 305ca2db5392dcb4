// fairquill-data import KIND FILE.csv / export KIND: the league's records as
// CSV files, through the same store operations as the program; and import
// leaderboard, a tour's week from a results page (transfer_leaderboard.cpp).
//
// A file starts with a header row naming its columns (the record's field
// names, in any order); export writes them in a fixed order, so that what it
// writes imports back unchanged. The files are UTF-8; the data files hold
// text in code page 437. A file named - is the standard input.
//
// Import is all or nothing: every row is checked against the data set as it
// stands and against the rows before it, and the first bad row refuses the
// whole file with its line number and the reason, before anything is written
// (a leaderboard lists every player it cannot match at once). The writes
// then run as one batch of the store, so that a kill or a full disk on the
// way leaves the data set as it was. --dry-run stops after the checks and
// says what the import would add or change. What the import takes but the
// secretary should know (a letter stored as its closest, a row that will
// count for nothing) is said on stderr, with a dry run or without.
//
// This file holds the commands, the table of named columns and the import's
// run; each kind is its own tools/transfer_KIND.cpp.
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "charset/cp437.h"
#include "db/store.h"
#include "league/store_words.h"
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
    bool changed = false;
    if (!data_text::utf8_to_cp437(std::string(s), out, &bad, &changed))
        return fail(std::string(c.name) + " " + quoted(s) + ", character " + std::to_string(bad.character) + ": " + bad.reason);
    if (out->size() > max_chars || out->size() > room)
        return fail(std::string(c.name) + " " + quoted(s) + " is longer than " + std::to_string(max_chars) + " characters");
    if (changed) note_stored_otherwise(s, charset::cp437_to_utf8(*out));
    return true;
}

namespace {
std::vector<std::pair<std::string, std::string>> g_stored_otherwise; // (given, stored) of the row being read
} // namespace

void note_stored_otherwise(std::string_view given, std::string_view stored) {
    g_stored_otherwise.emplace_back(given, stored);
}

void notice_stored_otherwise(Plan* plan, const std::string& record) {
    for (const auto& [given, stored] : g_stored_otherwise)
        plan->notices += "import: " + record + ": " + data_text::file_name(given) + " stored as " + stored + "\n";
    g_stored_otherwise.clear();
}

void forget_stored_otherwise() { g_stored_otherwise.clear(); }

// ---- the store ------------------------------------------------------------

void store_failure(const char* command, const std::string& what, int err, int fil, const std::string& detail) {
    const std::string words = league::store_failure_words(err);
    std::fprintf(stderr, "%s: %s%s%s (%s%sisam_err=%d isam_fil=%d)\n", command, words.c_str(),
                 words.empty() ? "" : ": ", what.c_str(), detail.c_str(), detail.empty() ? "" : "; ", err, fil);
}

namespace {
// What a command that stopped did not do: "nothing was imported".
std::string nothing_done(const char* command) { return std::string("nothing was ") + command + "ed"; }
} // namespace

bool OpenStore::ok(const char* command) const {
    if (rc_ == 0) return true;
    store_failure(command, nothing_done(command), isam_err, isam_fil);
    return false;
}

namespace {
int g_read_error = 0;
int g_read_fil = 0;

// The write of an import that failed, kept for the message once its batch
// is rolled back.
struct WriteFailure {
    std::string op;
    int record = 0; // of the import's writes, 1 up
    int err = 0, fil = 0;
} g_write_failure;
} // namespace

void note_read_failure(int err, int fil) {
    if (g_read_error != 0) return;
    g_read_error = err;
    g_read_fil = fil;
}
bool read_failure_noted() { return g_read_error != 0; }
void clear_read_failure() { g_read_error = g_read_fil = 0; }

bool read_failed(const char* command) {
    if (g_read_error == 0) return false;
    store_failure(command, "reading the data set failed; " + nothing_done(command), g_read_error, g_read_fil);
    return true;
}

int write_failed(const char* op, int done) {
    g_write_failure = {op, done + 1, isam_err, isam_fil};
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

int import_usage() {
    std::fprintf(stderr, "usage: fairquill-data import [--dry-run] KIND FILE.csv\n"
                         "       fairquill-data import [--dry-run] leaderboard --tour N [--week N] "
                         "[--add-missing] FILE\n");
    return 2;
}

// A whole number of a range from the command line, or false.
bool number_argument(const char* s, long low, long high, int* out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (errno != 0 || end == s || *end != '\0' || v < low || v > high) return false;
    *out = static_cast<int>(v);
    return true;
}

// fairquill-data import [--dry-run] KIND FILE.csv
// fairquill-data import [--dry-run] leaderboard --tour N [--week N] [--add-missing] FILE
int run_import_command(int argc, char** argv) {
    bool dry_run = false;
    LeaderboardImport how;
    bool leaderboard_options = false;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dry-run") {
            dry_run = true;
        } else if (a == "--add-missing") {
            how.add_missing = leaderboard_options = true;
        } else if (a == "--tour" || a == "--week") {
            const bool tour = a == "--tour";
            const auto range = tour ? transfer::R::kTour : transfer::R::kWeek;
            if (i + 1 >= argc || !number_argument(argv[i + 1], range.low, range.high, tour ? &how.tour : &how.week)) {
                std::fprintf(stderr, "import: %s takes a number from %ld to %ld\n", a.c_str(),
                             static_cast<long>(range.low), static_cast<long>(range.high));
                return import_usage();
            }
            ++i;
            leaderboard_options = true;
        } else {
            args.push_back(argv[i]); // "-" among them: the standard input
        }
    }
    if (args.size() != 2) return import_usage();
    if (std::strcmp(args[0], "leaderboard") == 0) {
        if (how.tour == 0) {
            std::fprintf(stderr, "import: a leaderboard is one tour's: give --tour 1, 2 or 3\n");
            return import_usage();
        }
        return import_leaderboard(how, args[1], dry_run, stdout);
    }
    if (leaderboard_options) {
        std::fprintf(stderr, "import: --tour, --week and --add-missing are for a leaderboard\n");
        return import_usage();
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
    "import", run_import_command,
    "import [--dry-run] KIND FILE.csv\n"
    "                        add or change records from a CSV file in UTF-8 (all rows or\n"
    "                        none); --dry-run checks it and says what it would do\n"
    "                        KIND: tournaments golfers league owners results rosters points\n"
    "  import [--dry-run] leaderboard --tour N [--week N] [--add-missing] FILE\n"
    "                        the week's results of a tour from its leaderboard as a\n"
    "                        results page shows it (CSV or tab-separated; FILE - reads\n"
    "                        the standard input); --add-missing adds new players");
const FairquillDataCommand export_command("export", run_export,
                                          "export KIND           write records as CSV to the standard output\n"
                                          "  export standings [--html FILE]\n"
                                          "                        the season standings as CSV, or as a web page");

// Reads a whole file into *out (fd 0 for "-"), in as few reads as its size
// allows (a pipe is read to its end). False with errno set when it cannot
// be read.
bool read_whole_file(const char* path, std::string* out) {
    const bool standard_input = std::strcmp(path, "-") == 0;
    const int fd = standard_input ? 0 : ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::size_t size = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        size = static_cast<std::size_t>(st.st_size);
    std::string text;
    text.resize(size + 1); // one byte more, to see the end in the same read
    std::size_t have = 0;
    const auto done = [&](bool ok) {
        const int e = errno;
        if (!standard_input) ::close(fd);
        errno = e;
        return ok;
    };
    for (;;) {
        if (have == text.size()) text.resize(text.size() * 2 + 65536);
        const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done(false);
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    text.resize(have);
    *out = std::move(text);
    return done(true);
}

} // namespace

namespace transfer {

int run_import(const ImportSteps& steps, const char* path, bool dry_run, std::FILE* report,
               std::chrono::steady_clock::time_point* written) {
    const std::string file = std::strcmp(path, "-") == 0 ? "the standard input" : data_text::file_name(path);
    std::string text;
    if (!read_whole_file(path, &text)) {
        std::fprintf(stderr, "import: cannot read %s: %s\n", file.c_str(), std::strerror(errno));
        return 1;
    }
    // A byte order mark, as spreadsheets write before UTF-8 text, is no column.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    csv::File parsed;
    const csv::Separator sep = steps.pasted ? csv::separator_of(text) : csv::Separator::kComma;
    parsed.text = std::move(text);
    Refusal err;
    const auto refuse = [&] {
        if (err.rows.empty()) {
            std::fprintf(stderr, "import: %s line %d: %s; nothing was imported\n", file.c_str(), err.line,
                         err.reason.c_str());
        } else {
            std::fprintf(stderr, "import: %s: %s; nothing was imported:\n", file.c_str(), err.reason.c_str());
            for (const Refusal::Row& r : err.rows) {
                if (r.line > 0)
                    std::fprintf(stderr, "  line %d: %s\n", r.line, r.reason.c_str());
                else
                    std::fprintf(stderr, "  %s\n", r.reason.c_str());
            }
        }
        if (!err.hint.empty()) std::fprintf(stderr, "import: %s\n", err.hint.c_str());
        return 1;
    };
    if (!csv::parse(&parsed, &err.line, &err.reason, sep)) return refuse();
    if (!steps.header(parsed, &err)) return refuse();
    OpenStore store;
    if (!store.ok("import")) return 1;
    clear_read_failure();
    forget_stored_otherwise();
    Plan plan;
    plan.describe = dry_run;
    const bool prepared = steps.prepare(&err, &plan);
    if (read_failed("import")) return 1;
    if (!prepared) return refuse();
    const std::string rows = count_of(steps.rows(), "row", "rows") + " of " + steps.kind;
    std::fwrite(plan.notices.data(), 1, plan.notices.size(), stderr);
    if (dry_run) {
        if (report) {
            std::fwrite(plan.said.data(), 1, plan.said.size(), report);
            std::fprintf(report, "import --dry-run: %s in %s checked; nothing was written\n", rows.c_str(),
                         file.c_str());
        }
        return store.close() ? 0 : 1;
    }
    // The plan holds all the writes need: the file's text goes now, so that
    // the store's batch can take its memory.
    std::string().swap(parsed.text);
    std::vector<csv::Span>().swap(parsed.fields);
    // One batch of the store: every row's write or none, even when the
    // program is killed or the disk fills on the way.
    if (store_begin() != 0) {
        store_failure("import", "the store cannot begin the import; nothing was imported", isam_err, isam_fil);
        return 1;
    }
    g_write_failure = {};
    if (plan.write() != 0) {
        const WriteFailure w = g_write_failure;
        const std::string at = w.op.empty() ? "" : w.op + " at record " + str(w.record) + " of the import";
        if (store_rollback() != 0) {
            store_failure("import", "the import stopped part way", w.err, w.fil, at);
            store_failure("import", "the data set could not be put back at once; qvlmend puts it back as it was "
                                    "before the import", isam_err, isam_fil);
        } else {
            store_failure("import", "nothing was imported", w.err, w.fil, at);
        }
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
        store_failure("import",
                      std::string("saving the import failed; nothing was imported") +
                          (isam_err == kStoreNeedsRebuild ? "; qvlmend puts the data set back as it was before "
                                                            "the import" : ""),
                      isam_err, isam_fil);
        return 1;
    }
    if (!store.close()) {
        // The batch is on disk: the rows are in, but the files stay marked
        // open until qvlmend has seen them.
        store_failure("import", rows + " imported from " + file + ", but closing the data set failed afterwards: "
                                "run qvlmend", isam_err, isam_fil);
        return 1;
    }
    if (report) std::fprintf(report, "import: %s imported from %s%s\n", rows.c_str(), file.c_str(), plan.added.c_str());
    return 0;
}

} // namespace transfer

int import_csv(const char* kind_name, const char* path, bool dry_run, std::FILE* report,
               std::chrono::steady_clock::time_point* written) {
    const transfer::Kind* kind = find_kind(kind_name);
    if (kind == nullptr) return 2;
    transfer::Table table;
    transfer::ImportSteps steps;
    steps.kind = kind_name;
    steps.header = [&](const csv::File& f, transfer::Refusal* err) { return table.init(f, kind->columns, err); };
    steps.prepare = [&](transfer::Refusal* err, transfer::Plan* plan) { return kind->prepare(table, err, plan); };
    steps.rows = [&] { return table.rows().size(); };
    return transfer::run_import(steps, path, dry_run, report, written);
}
