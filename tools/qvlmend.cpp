// qvlmend: repairs the data set of the current directory from its data
// files: plays back an interrupted change, puts the headers and the deleted
// chains right (a header that cannot be trusted is rebuilt from golf.par,
// the damaged file kept beside as <name>.damaged), rebuilds every index and
// leaves every file closed properly.
// No arguments but --help and --version; exits non-zero when a file cannot
// be repaired.
#include "db/rebuild.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: qvlmend\n"
                    "Repairs the data set of the current directory (golf.par): plays back an\n"
                    "interrupted change, puts each data file right and rebuilds every index.\n"
                    "See qvlmend(1).\n");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("qvlmend %s\n", FQ_VERSION);
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr,
                     "qvlmend: unknown argument '%s': qvlmend takes no arguments; it repairs the "
                     "data set of the current directory (golf.par)\n",
                     argv[1]);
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
