// Helpers shared by the shell tests.
#pragma once

#include <string>
#include <vector>

namespace shell_test {

// Makes a fresh folder under the temporary directory and makes it the
// current directory; the destructor goes back and removes it.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

void write_file(const std::string& name, const std::string& bytes);
std::string read_file(const std::string& name); // empty when missing
bool file_exists(const std::string& name);

} // namespace shell_test
