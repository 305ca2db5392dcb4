// fairquill-data check: verifies the data set of the current directory, every
// index against the live data records and the trees' own rules, and the
// league's own rules over the records.
#include <cstdio>
#include <string>
#include <vector>

#include "db/check.h"
#include "db/store.h"
#include "league/league_check.h"
#include "tools/data_commands.h"

namespace {

// The store's refusal, with the codes for those who know them; a set left
// open is said in words with what to do.
void print_store_failure(const char* what) {
    std::printf("isam_err=%d isam_fil=%d (%s)\n", isam_err, isam_fil, store_error_text(isam_err));
    if (isam_err == kStoreFileMarked)
        std::fprintf(stderr, "check: the data set was not closed: run qvlmend in the league's folder\n");
    else
        std::fprintf(stderr, "check: the store cannot %s the data set\n", what);
}

int run_check(int argc, char** argv) {
    (void)argv;
    if (argc != 1) {
        std::fprintf(stderr, "usage: fairquill-data check\n");
        return 2;
    }
    // The whole check under the data set's lock, shared: no other program
    // changes the files while they are read.
    if (store_lock("golf.par", nullptr, true) == kStoreInUse) {
        std::fprintf(stderr, "check: %s\n", store_in_use_text());
        return 1;
    }
    // First as the program would open it: a data set the store refuses is
    // reported with the store's two numbers.
    if (store_open("golf.par") != 0) {
        print_store_failure("open");
        // A set left open is read all the same: the files say whether
        // qvlmend can put it right (a checkpoint cut short, a journal lost).
        if (isam_err == kStoreFileMarked) {
            std::vector<std::string> problems;
            db::check_data_set("golf.par", &problems);
            for (const auto& p : problems) std::printf("%s\n", p.c_str());
        }
        return 1;
    }
    std::vector<std::string> league_problems;
    const int league_rc = league::check_league_rules(&league_problems);
    if (store_close() != 0) {
        print_store_failure("close");
        return 1;
    }
    std::vector<std::string> problems;
    const int rc = db::check_data_set("golf.par", &problems);
    if (league_rc != 0)
        problems.push_back(std::string("the league's records cannot be read: ") + store_error_text(league_rc));
    problems.insert(problems.end(), league_problems.begin(), league_problems.end());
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
