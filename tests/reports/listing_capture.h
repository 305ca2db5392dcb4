// Capturing what a report writes to a stream.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace report_test {

// Collects the output in a temporary file, which is rewound for reading and vanishes on fclose().
// If none can be made, the marker text turns up in the caller's comparison.
inline std::string capture(const std::function<void(std::FILE*)>& write) {
    std::FILE* f = std::tmpfile();
    if (f == nullptr) {
        return "<tmpfile failed>";
    }
    write(f);
    std::fflush(f);
    std::rewind(f);
    std::string bytes;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.append(buf, n);
    }
    std::fclose(f);
    return bytes;
}

} // namespace report_test
