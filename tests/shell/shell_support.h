// Helpers shared by the shell tests.
#pragma once

#include <string>
#include <vector>

#include "tests/scratch_dir.h"
#include "tests/scratch_files.h"

namespace shell_test {

// A fresh folder that is the current directory while it lives.
using ScratchDir = fqtest::ScratchDir;

using fqtest::file_exists;
using fqtest::read_file;
using fqtest::write_file;

// One key per character of the text, as typed: '\r' is Enter, '\x1b' Esc.
std::vector<int> keys(const std::string& typed);

} // namespace shell_test
