// fairquill-pdf JOB.prn FILE.pdf: draws one print job as its PDF. fairquill
// runs it for each job it prints, in a process of its own, so that the
// secretary never waits for a drawing and the program starts without the
// drawing libraries (reports/print_outputs.h).
//
// Exit codes: 0 the PDF is written whole; 1 it is not, and why is the one
// line on standard error; 2 usage.
#include <cstdio>
#include <string>

#include "reports/pdf_render.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fairquill-pdf JOB.prn FILE.pdf\n");
        return 2;
    }
    std::string error;
    if (!reports::render_job_file(argv[1], argv[2], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
