/*
 * Builds key lists for tests; bytes above 127 give positive codes, not negative.
 */
#include "tests/shell/shell_support.h"

namespace shell_test {

std::vector<int> keys(const std::string& typed) {
    std::vector<int> out;
    for (char c : typed) {
        out.push_back(static_cast<unsigned char>(c));
    }
    return out;
}

} // namespace shell_test
