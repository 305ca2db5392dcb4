// The layers of the program hold by construction: every #include of a layer
// folder names only its own folder or a folder below it. A header of one
// layer pulled into a lower one would make the lower layer depend on the
// higher, and nothing else would notice until the link or a later change.
// A folder's inner header (NAME_internal.h) is its own: no other folder, not
// even the tests, benchmarks or fuzz targets, includes it.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Each layer folder and the folders it may include from (its own is always
// allowed). charset/ (code page 437) stands alone, and every layer may use
// it; ui/ and db/ stand alone beside it; league/ sits on db/; season/ on
// those; screens/, reports/ and scoring/ on those, not on each other
// (scoring draws nothing, so not on ui/ either); weekly/ on those; shell/
// and tools/ on everything.
const std::map<std::string, std::set<std::string>>& layers() {
    static const std::map<std::string, std::set<std::string>> m = {
        {"charset", {}},
        {"ui", {"charset"}},
        {"db", {}},
        {"league", {"db", "charset"}},
        {"season", {"league", "db", "charset"}},
        {"screens", {"season", "league", "db", "ui", "charset"}},
        {"reports", {"season", "league", "db", "ui", "charset"}},
        {"scoring", {"season", "league", "db", "charset"}},
        {"weekly", {"screens", "reports", "scoring", "season", "league", "db", "ui", "charset"}},
        {"shell", {"weekly", "screens", "reports", "scoring", "season", "league", "db", "ui", "charset"}},
        {"tools", {"weekly", "screens", "reports", "scoring", "season", "league", "db", "ui", "charset"}},
    };
    return m;
}

struct Include {
    std::string file; // relative to the source tree
    int line = 0;
    std::string target; // as written between the quotes
};

// The quoted includes of one file ("folder/name.h"); angle-bracket includes
// are the system's and the libraries'.
std::vector<Include> quoted_includes(const fs::path& root, const fs::path& file) {
    std::vector<Include> out;
    std::ifstream in(file);
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
        ++n;
        const auto hash = text.find_first_not_of(" \t");
        if (hash == std::string::npos || text[hash] != '#') continue;
        const auto word = text.find("include", hash);
        if (word == std::string::npos || text.find_first_not_of(" \t", hash + 1) != word) continue;
        const auto open = text.find('"', word);
        if (open == std::string::npos) continue;
        const auto close = text.find('"', open + 1);
        if (close == std::string::npos) continue;
        out.push_back({fs::relative(file, root).string(), n, text.substr(open + 1, close - open - 1)});
    }
    return out;
}

// The layer a quoted include reaches, or "" when it names no layer folder.
std::string layer_of(const std::string& target) {
    const auto slash = target.find('/');
    if (slash == std::string::npos) return "";
    const std::string folder = target.substr(0, slash);
    return layers().count(folder) ? folder : "";
}

bool is_source(const fs::path& p) {
    const auto ext = p.extension();
    return ext == ".cpp" || ext == ".h";
}

bool is_inner_header(const std::string& target) {
    const std::string tail = "_internal.h";
    return target.size() > tail.size() && target.compare(target.size() - tail.size(), tail.size(), tail) == 0;
}

// The folders whose files are looked at beside the layers: they may include
// any layer's public headers, but no inner one.
const char* const kOtherFolders[] = {"tests", "bench", "fuzz"};

// Every violation in the tree under root, one line each.
std::vector<std::string> violations(const fs::path& root) {
    std::vector<std::string> found;
    const auto check_inner = [&](const std::string& from, const Include& inc) {
        const std::string to = layer_of(inc.target);
        if (is_inner_header(inc.target) && to != from)
            found.push_back(inc.file + ":" + std::to_string(inc.line) + ": \"" + inc.target +
                            "\" is inner to " + to + "/");
    };
    for (const char* other : kOtherFolders) {
        const fs::path dir = root / other;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file() || !is_source(entry.path())) continue;
            for (const Include& inc : quoted_includes(root, entry.path())) check_inner(other, inc);
        }
    }
    for (const auto& [layer, allowed] : layers()) {
        const fs::path dir = root / layer;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file() || !is_source(entry.path())) continue;
            for (const Include& inc : quoted_includes(root, entry.path())) {
                check_inner(layer, inc);
                const std::string to = layer_of(inc.target);
                if (to.empty()) {
                    found.push_back(inc.file + ":" + std::to_string(inc.line) + ": \"" + inc.target +
                                    "\" names no layer folder (write it as folder/name.h)");
                } else if (to != layer && !allowed.count(to)) {
                    found.push_back(inc.file + ":" + std::to_string(inc.line) + ": " + layer +
                                    "/ may not include " + to + "/ (\"" + inc.target + "\")");
                }
            }
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "  " + l + "\n";
    return s;
}

TEST(Layers, EveryIncludeOfALayerNamesItsOwnFolderOrOneBelow) {
    const fs::path root = FQ_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root / "db")) << root;
    const auto found = violations(root);
    EXPECT_TRUE(found.empty()) << "includes against the layers:\n" << joined(found);
}

// The check itself: a small tree with one include of each kind.
TEST(Layers, TheCheckFindsAnIncludeThatRunsUpOrSideways) {
    const fs::path root = fs::temp_directory_path() / ("fq_layers_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    };
    write("db/store.cpp", "#include \"db/store.h\"\n#include <cstdio>\n");
    write("league/records.cpp", "#include \"db/store.h\"\n  #  include \"screens/browser.h\"\n");
    write("screens/browser.cpp", "#include \"reports/print_job.h\"\n#include \"ui/kit.h\"\n");
    write("reports/print_job.h", "#include \"print_job_inner.h\"\n");
    write("tools/data_main.cpp", "#include \"weekly/weekly_report.h\"\n");
    write("db/store_read.cpp", "#include \"db/store_internal.h\"\n");
    write("tests/db/store_test.cpp", "#include \"db/store_internal.h\"\n#include \"db/store.h\"\n");
    const auto found = violations(root);
    fs::remove_all(root);
    ASSERT_EQ(found.size(), 4u) << joined(found);
    EXPECT_NE(found[0].find("tests/db/store_test.cpp:1: \"db/store_internal.h\" is inner to db/"),
              std::string::npos);
    EXPECT_NE(found[1].find("league/records.cpp:2: league/ may not include screens/"), std::string::npos);
    EXPECT_NE(found[2].find("reports/print_job.h:1: \"print_job_inner.h\" names no layer folder"),
              std::string::npos);
    EXPECT_NE(found[3].find("screens/browser.cpp:1: screens/ may not include reports/"), std::string::npos);
}

} // namespace
