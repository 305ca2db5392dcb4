// Pages a job's PDF ends with beyond the job's own, which no byte of the job
// gives: the weekly report's standings chart. The report names them while it
// closes its job, and the drawing of that job's PDF (reports/pdf_render.h)
// takes them.
#pragma once

#include <functional>
#include <vector>

typedef struct _cairo cairo_t;

namespace reports {

// Draws one page on a fresh sheet of the PDF: US Letter, in points from the
// top left corner.
using PdfPagePainter = std::function<void(cairo_t*)>;

// While it lives, the PDF of the next job written whole ends with these
// pages. The drawing of that PDF takes them, so that they go with one job
// only; what no PDF took is dropped when the object goes.
class PagesOfNextPdf {
public:
    explicit PagesOfNextPdf(std::vector<PdfPagePainter> pages);
    ~PagesOfNextPdf();
    PagesOfNextPdf(const PagesOfNextPdf&) = delete;
    PagesOfNextPdf& operator=(const PagesOfNextPdf&) = delete;
};

// The pages named for the next PDF, none when none were; they are no longer
// named afterwards.
std::vector<PdfPagePainter> take_pages_of_next_pdf();

} // namespace reports
