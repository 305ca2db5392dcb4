// fairquill-data init: a new, empty data set in the current directory.
#include <cstdio>

#include "league/dataset.h"
#include "tools/data_commands.h"

namespace {

int run_init(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: fairquill-data init\n");
        return 2;
    }
    (void)argv;
    if (league::create_program_data_set() != 0) return 1;
    std::printf("init: golf.par and the empty data and index files created\n");
    return 0;
}

const FairquillDataCommand init_command("init", run_init,
                                        "init                  create golf.par and empty data files");

} // namespace
