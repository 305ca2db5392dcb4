// fairquill-data check: verifies the data set of the current directory, every
// index against the live data records and the trees' own rules.
#include <cstdio>
#include <string>
#include <vector>

#include "db/check.h"
#include "db/store.h"
#include "tools/data_commands.h"

namespace {

int run_check(int argc, char** argv) {
    (void)argv;
    if (argc != 1) {
        std::fprintf(stderr, "usage: fairquill-data check\n");
        return 2;
    }
    // First as the program would open it: a data set the store refuses is
    // reported with the store's two numbers.
    if (store_open("golf.par") != 0) {
        std::printf("isam_err=%d isam_fil=%d (%s)\n", isam_err, isam_fil, store_error_text(isam_err));
        std::fprintf(stderr, "check: the store cannot open the data set\n");
        return 1;
    }
    if (store_close() != 0) {
        std::printf("isam_err=%d isam_fil=%d (%s)\n", isam_err, isam_fil, store_error_text(isam_err));
        std::fprintf(stderr, "check: the store cannot close the data set\n");
        return 1;
    }
    std::vector<std::string> problems;
    const int rc = db::check_data_set("golf.par", &problems);
    for (const auto& p : problems) std::printf("%s\n", p.c_str());
    if (rc != 0 || !problems.empty()) {
        std::fprintf(stderr, "check: %zu problem%s found\n", problems.size(),
                     problems.size() == 1 ? "" : "s");
        return 1;
    }
    std::printf("check: the data set is sound\n");
    return 0;
}

const FairquillDataCommand check_command("check", run_check,
                                         "check                 verify every file and index of the data set");

} // namespace
