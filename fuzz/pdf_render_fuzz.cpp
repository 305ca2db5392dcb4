// Print jobs of arbitrary bytes, as any printer profile can put codes in a
// job: the reader keeps every character on the paper, on one of the page's 66
// lines, in a pitch the printer has, and the pages draw as a PDF.
#include "reports/pdf_render.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// Fontconfig keeps patterns that it builds while a font is looked up for the
// first time in caches it frees only at exit, which the leak checker takes
// for leaks of the input at hand. Our own allocations are still checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view job(reinterpret_cast<const char*>(data), size);
    const reports::PrintDocument doc = reports::interpret_print_job(job);
    if (doc.pages.empty())
        std::abort();
    std::size_t characters = 0;
    for (const reports::PrintPage& page : doc.pages)
        for (const reports::TextRun& run : page.runs) {
            const int cpi = run.style.cpi();
            if (cpi != 10 && cpi != 12 && cpi != 17 && cpi != 20)
                std::abort();
            const long end = run.x + static_cast<long>(run.text.size()) * (reports::kUnitsPerInch / cpi);
            if (run.line < 0 || run.line >= reports::kLinesPerPage || run.x < 0 || run.text.empty() ||
                end > reports::kMaxLineUnits)
                std::abort();
            for (const char c : run.text)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    std::abort(); // a control byte printed as a character
            characters += run.text.size();
        }
    // Nothing is drawn that the job did not hold; a page needs a byte to end it.
    if (characters > size || doc.pages.size() > size + 1)
        std::abort();
    std::string pdf, error;
    if (!reports::draw_pdf(doc, &pdf, &error) || pdf.compare(0, 5, "%PDF-") != 0)
        std::abort();
    return 0;
}
