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
