/*
 * Writes, reads and probes files for the shell tests. Relative names resolve against the current
 * directory, and binary mode keeps each byte as given, so zero bytes and line ends come back
 * unchanged.
 */
#include "tests/shell/shell_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace shell_test {

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool file_exists(const std::string& name) {
    return std::filesystem::exists(name);
}

} // namespace shell_test
