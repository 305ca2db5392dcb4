// qvlmend: repairs the data set of the current directory from its data
// files: plays back an interrupted change, puts the headers and the deleted
// chains right (a header that cannot be trusted is rebuilt from golf.par,
// the damaged file kept beside as <name>.damaged), rebuilds every index and
// leaves every file closed properly.
// No arguments; exits non-zero when a file cannot be repaired.
#include "db/rebuild.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    (void)argv;
    if (argc > 1) {
        std::fprintf(stderr, "qvlmend takes no arguments: it repairs the data set of the current "
                             "directory (golf.par)\n");
        return 2;
    }
    std::vector<std::string> log;
    std::vector<std::string> errors;
    const int rc = db::rebuild_data_set("golf.par", &log, &errors);
    for (const std::string& line : log)
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    for (const std::string& line : errors)
        std::fprintf(stderr, "qvlmend: %s\n", line.c_str());
    if (rc == 2)
        std::fprintf(stderr, "qvlmend: nothing was repaired\n");
    else if (rc != 0)
        std::fprintf(stderr, "qvlmend: the data set is not fully repaired\n");
    else
        std::printf("qvlmend: every file repaired\n");
    return rc == 0 ? 0 : 1;
}
