// Helpers of the report tests: files of the scratch folder, the print jobs
// written there, and byte comparisons that show control codes readably.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"
#include "tests/scratch_files.h"

namespace reports_test {

using ScratchDir = fqtest::ScratchDir;

using fqtest::file_exists;
using fqtest::read_file;
using fqtest::write_file;

// The files of print/ but the PDFs drawn beside the jobs, sorted by name
// (every other file, not only jobs).
std::vector<std::string> print_folder_files();
// The jobs of print/ (NAME.prn), sorted by name.
std::vector<std::string> print_jobs();

// Bytes with the codes spelt out: <ESC>, <CR>, <FF>, <NUL>, <15> ...; a line
// feed stays a line break so that the text reads as printed.
std::string readable(const std::string& bytes);

// Equal bytes, or a failure that shows both sides readably from the first
// differing line on, with the byte offset.
::testing::AssertionResult same_bytes(const std::string& expected, const std::string& actual);

// The default printer codes, written out by hand for golden pages.
namespace codes {
extern const std::string kNormal; // 10 pitch, back to normal print (11 bytes)
extern const std::string kPitch12;
extern const std::string kPitch17;
extern const std::string kBoldOn;
extern const std::string kBoldOff;
extern const std::string kUnderlineOn;
extern const std::string kUnderlineOff;
extern const std::string kSubOn;
extern const std::string kSubOff;
} // namespace codes

// A page header with the default codes: the week stamp "WW-SSSSS" at the
// right of the first line, the title in bold.
std::string golden_header(int week, long stamp);

// n spaces.
std::string sp(int n);

} // namespace reports_test
