// fairquill-pdf JOB.prn FILE.pdf [--pages]: draws one print job as its PDF.
// fairquill runs it for each job it prints, in a process of its own, so
// that the secretary never waits for a drawing and the program starts
// without the drawing libraries (reports/print_outputs.h). With --pages the
// pages the PDF ends with (the weekly report's standings chart) are on its
// standard input, as reports/pdf_pages.h writes them.
//
// Exit codes: 0 the PDF is written whole; 1 it is not, and why is the one
// line on standard error; 2 usage.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "reports/pdf_pages.h"
#include "reports/pdf_render.h"

namespace {

// The pages on standard input; false when they cannot be read or do not
// read as pages.
bool read_pages(std::vector<reports::AddedPage>* pages) {
    constexpr std::size_t kMostBytes = 64 << 20;
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0 || bytes.size() > kMostBytes)
            return false;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    return reports::read_pages_bytes(bytes, pages);
}

} // namespace

int main(int argc, char** argv) {
    const bool with_pages = argc == 4 && std::strcmp(argv[3], "--pages") == 0;
    if (argc != 3 && !with_pages) {
        std::fprintf(stderr, "usage: fairquill-pdf JOB.prn FILE.pdf [--pages]\n");
        return 2;
    }
    std::vector<reports::AddedPage> pages;
    if (with_pages && !read_pages(&pages)) {
        std::fprintf(stderr, "the pages to end %s with do not read\n", argv[2]);
        return 1;
    }
    const reports::PagesOfNextPdf named(std::move(pages));
    std::string error;
    if (!reports::render_job_file(argv[1], argv[2], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
