// fairquill-data render FILE.prn [-o FILE.pdf]: draws a print job as the
// printer would print it, into a PDF beside it (FILE.pdf) or where -o says.
#include <cstdio>
#include <cstring>
#include <string>

#include "reports/pdf_render.h"
#include "reports/print_outputs.h"
#include "tools/data_commands.h"

namespace {

constexpr const char* kUsage = "render FILE.prn [-o FILE.pdf]";
// The dispatcher indents only the first line by two blanks, so the second carries its own 24 to
// line up with the other descriptions.
constexpr const char* kHelp = "render FILE.prn [-o FILE.pdf]\n"
                              "                        draw a print job as a PDF, beside the job "
                              "unless -o names it";

int render_command(int argc, char** argv) {
    std::string job, pdf;
    for (int i = 1; i < argc; ++i) {
        // Taken once and only with a word behind it: a final -o, or a second one, falls to the
        // unknown option branch. A lone - passes that branch and counts as a file name.
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc && pdf.empty()) {
            pdf = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr,
                         "fairquill-data render: unknown option '%s'\nusage: fairquill-data %s\n",
                         argv[i], kUsage);
            return 2;
        } else if (job.empty()) {
            job = argv[i];
        } else {
            std::fprintf(stderr,
                         "fairquill-data render: one job at a time\nusage: fairquill-data %s\n",
                         kUsage);
            return 2;
        }
    }
    if (job.empty()) {
        std::fprintf(stderr, "usage: fairquill-data %s\n", kUsage);
        return 2;
    }
    if (pdf.empty())
        pdf = pdf_path_of_job(job);
    // Checked after the default is filled in, so it covers both a derived name and one given with
    // -o, before anything is drawn.
    if (pdf == job) {
        std::fprintf(stderr, "fairquill-data render: the PDF would replace the job %s\n",
                     job.c_str());
        return 2;
    }
    std::string error;
    if (!reports::render_job_file(job, pdf, &error)) {
        std::fprintf(stderr, "fairquill-data render: %s\n", error.c_str());
        return 1;
    }
    // Only the path goes to standard output, so a script can read it from there.
    std::printf("%s\n", pdf.c_str());
    return 0;
}

// Its constructor enters the command in the table before main looks it up.
const FairquillDataCommand kRender("render", render_command, kHelp);

} // namespace
