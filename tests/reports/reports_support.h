// Helpers shared by the report tests.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace report_test {

// Runs write on a temporary stream and returns every byte written to it.
std::string capture(const std::function<void(std::FILE*)>& write);

// The bytes with control codes spelled out (<ESC>, <FF>, <CR>, <NUL>,
// <1B>-style for the rest) and a line break after each "\n", so that a
// failing comparison shows a readable difference.
std::string visible(const std::string& bytes);

} // namespace report_test
