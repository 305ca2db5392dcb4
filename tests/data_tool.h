// Runs the built fairquill-data in the current directory, as a secretary's
// script would, and hands back its exit status and what it printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fqtest {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// args: the command line after the program's name, as the shell takes it.
inline ToolRun run_data_tool(const std::string& args) {
    const std::string tool = std::string(FQ_BINARY_DIR) + "/tools/fairquill-data";
    ToolRun r;
    if (!std::filesystem::exists(tool)) {
        ADD_FAILURE() << tool << " is not built";
        return r;
    }
    const std::string cmd = "'" + tool + "' " + args + " 2>.stderr";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) {
        ADD_FAILURE() << "popen failed";
        return r;
    }
    char buf[4096];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, got);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(".stderr", std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    e.close();
    std::remove(".stderr");
    return r;
}

} // namespace fqtest
