// Helpers shared by the shell tests.
#pragma once

#include <string>
#include <vector>

#include "tests/scratch_dir.h"

namespace shell_test {

// A fresh folder that is the current directory while it lives.
using ScratchDir = fqtest::ScratchDir;

void write_file(const std::string& name, const std::string& bytes);
std::string read_file(const std::string& name); // empty when missing
bool file_exists(const std::string& name);

} // namespace shell_test
