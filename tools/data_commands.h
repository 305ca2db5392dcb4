// The sub-commands of fairquill-data. Each tools/data_*.cpp file registers its
// own with a static FairquillDataCommand, so files can be added without
// touching the dispatcher in data_main.cpp.
#pragma once

#include <map>
#include <string>

using DataCommandFn = int (*)(int argc, char** argv); // argv[0] is the sub-command

struct DataCommandInfo {
    DataCommandFn fn = nullptr;
    const char* usage = "";
};

inline std::map<std::string, DataCommandInfo>& data_commands() {
    static std::map<std::string, DataCommandInfo> commands;
    return commands;
}

struct FairquillDataCommand {
    FairquillDataCommand(const char* name, DataCommandFn fn, const char* usage) {
        data_commands()[name] = DataCommandInfo{fn, usage};
    }
};

// Exports made from the data set rather than read back as its records
// (export standings): each registers itself as a command does, and export
// hands it its arguments (argv[0] is its name).
inline std::map<std::string, DataCommandInfo>& data_exports() {
    static std::map<std::string, DataCommandInfo> exports;
    return exports;
}

struct FairquillDataExport {
    FairquillDataExport(const char* name, DataCommandFn fn) { data_exports()[name] = DataCommandInfo{fn, ""}; }
};
