// Capturing what a report writes to a stream, and showing its bytes with
// the control codes spelled out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace report_test {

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

inline std::string visible(const std::string& bytes) {
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<std::uint8_t>(ch);
        switch (c) {
        case 0x1B:
            out += "<ESC>";
            break;
        case '\f':
            out += "<FF>";
            break;
        case '\r':
            out += "<CR>";
            break;
        case 0:
            out += "<NUL>";
            break;
        case '\n':
            out += "\\n\n";
            break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                static const char kHex[] = "0123456789ABCDEF";
                out += '<';
                out += kHex[c >> 4];
                out += kHex[c & 15];
                out += '>';
            } else {
                out += ch;
            }
        }
    }
    return out;
}

} // namespace report_test
