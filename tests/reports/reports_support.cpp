/*
 * Lists what a test run left in the print folder and compares printed pages with expected ones
 * byte by byte. Expected pages are put together from the printer codes, sp() and golden_header(),
 * then handed to same_bytes(), which on a difference passes both sides through readable() for the
 * message. The code strings are globals set up at program start, so constants of other files
 * mustn't be built from them. The folder is looked up relative to the working directory.
 */
#include "tests/reports/reports_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace reports_test {

// A folder that can't be opened sets ec and gives an empty list instead of an exception. Directory
// order is unspecified, hence the sort.
std::vector<std::string> print_folder_files() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("print", ec))
        if (e.path().extension() != ".pdf") // not the PDFs drawn beside the jobs
            names.push_back("print/" + e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the sorted order of print_folder_files(). The length check keeps size() - 4 from wrapping
// below zero.
std::vector<std::string> print_jobs() {
    std::vector<std::string> jobs;
    for (const std::string& name : print_folder_files())
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".prn") == 0)
            jobs.push_back(name);
    return jobs;
}

std::string readable(const std::string& bytes) {
    std::string out;
    // Unsigned, so that a byte such as 0x99 is shown as <153> and not as a negative number.
    for (unsigned char c : bytes) {
        switch (c) {
        case 27:
            out += "<ESC>";
            break;
        case 13:
            out += "<CR>";
            break;
        case 12:
            out += "<FF>";
            break;
        case 0:
            out += "<NUL>";
            break;
        case 10:
            out += "\n";
            break;
        default:
            if (c < 32 || c >= 127)
                out += "<" + std::to_string(c) + ">";
            else
                out += static_cast<char>(c);
        }
    }
    return out;
}

::testing::AssertionResult same_bytes(const std::string& expected, const std::string& actual) {
    if (expected == actual)
        return ::testing::AssertionSuccess();
    // If one side is the beginning of the other, this stops at the shorter length.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    // Show both from the start of the line that differs.
    std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    // The search starts before the differing byte, so a line feed that itself differs counts with
    // the line it ends. For "ab\ncd" against "ab\ncx" the offset is 4 and the line starts at 3.
    line_start = line_start == std::string::npos || at == 0 ? 0 : line_start + 1;
    auto tail = [&](const std::string& s) {
        std::string t = readable(s.substr(std::min(line_start, s.size())));
        return t.size() > 1500 ? t.substr(0, 1500) + "\n[...]" : t;
    };
    return ::testing::AssertionFailure()
           << "bytes differ at offset " << at << " (expected " << expected.size() << " bytes, got "
           << actual.size() << ")\n--- expected from that line:\n"
           << tail(expected) << "\n--- actual from that line:\n"
           << tail(actual) << "\n---";
}

namespace codes {
// The length must be given: without it the string would end at the first zero byte, after 6 of the
// 11.
const std::string kNormal("\x1bP\x12\x1b~4\0\x1b~5\0", 11);
const std::string kPitch12("\x1bM\x12");
const std::string kPitch17("\x1bP\x0f");
// Split in two because E and F are hex digits and would be read as part of the \x escape.
const std::string kBoldOn("\x1b" "E");
const std::string kBoldOff("\x1b" "F");
const std::string kUnderlineOn("\x1b-\x01");
const std::string kUnderlineOff("\x1b-\0", 3);
const std::string kSubOn("\x1bS\x01");
const std::string kSubOff("\x1bT");
} // namespace codes

std::string sp(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// The stamp has at least five digits: week 2 and stamp 12 give "02-00012". Its two line feeds come
// before the code that ends the small print.
std::string golden_header(int week, long stamp) {
    char st[32];
    std::snprintf(st, sizeof st, "%02d-%05ld\n\n", week, stamp);
    using namespace codes;
    return kNormal + sp(73) + kPitch17 + kSubOn + st + kSubOff + kNormal + sp(36) + kBoldOn +
           "FAIRQUILL\n" + kBoldOff + kSubOn +
           "                    THE ORIGINAL FAIRQUILL ASSOCIATION\n\n" + kSubOff;
}

} // namespace reports_test
