// The pages named for the next job's PDF.
#include "reports/pdf_pages.h"

#include <utility>

namespace reports {

namespace {

std::vector<PdfPagePainter>& named() {
    static std::vector<PdfPagePainter> pages;
    return pages;
}

} // namespace

PagesOfNextPdf::PagesOfNextPdf(std::vector<PdfPagePainter> pages) {
    named() = std::move(pages);
}

PagesOfNextPdf::~PagesOfNextPdf() {
    named().clear();
}

std::vector<PdfPagePainter> take_pages_of_next_pdf() {
    return std::exchange(named(), {});
}

} // namespace reports
