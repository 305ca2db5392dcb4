// A print job drawn as the printer would draw it, as a PDF.
//
// A job holds the bytes meant for the printer: text in code page 437 and the
// printer profile's control codes. Reading it is a pure step
// (`interpret_print_job`: bytes -> pages of positioned text runs, each with
// the print style it was printed in), so that what the codes do can be tested
// without drawing; `draw_pdf` then draws the pages with cairo.
//
// The paper is US Letter fed by the tractor: 66 lines of 1/6 inch per page,
// 10 characters per inch unless the codes say otherwise. The printer language
// understood:
//   ESC P / ESC M         10 / 12 characters per inch
//   SI / DC2              condensed on / off (17 cpi after ESC P, 20 after ESC M)
//   ESC E / ESC F         bold on / off
//   ESC - n               underline (n = 1 or '1' on, 0 or '0' off)
//   ESC S n / ESC T       superscript (n = 0 or '0'), subscript (1 or '1'); off
//   ESC 4 / ESC 5         italic on / off
//   ESC ! n               master select (12 cpi, condensed, bold, italic, underline bits)
//   ESC @                 back to the power-on state
//   CR, LF, FF, BS, HT    carriage return, line feed, form feed, back space, tab
// The parameters of the other common codes (ESC ~ n m, line spacing, graphics
// and so on) are skipped, and an escape sequence that is not known at all is
// skipped as ESC and its command byte: a code is never printed as text. Other
// control bytes are ignored. A line feed past the 66th line starts a new page,
// as a form feed does; a form feed where the paper already stands at the top
// of a form (at the start of the job, or after such a page break) ejects no
// blank sheet.
//
// A line may run past the right margin (8 inches): a report printed for the
// plain-text printer has no pitch codes, and prints its wide pages at 10 cpi
// (up to 96 columns). Those characters are kept, up to four printable
// widths a line (32 inches: 320 characters at 10 cpi, 640 at 20), so that
// a job of any bytes cannot grow a line without end; characters past that
// are lost. The drawing then fits each page to the sheet (see draw_pdf).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/pdf_pages.h"

namespace reports {

enum class Script : std::uint8_t { kNone, kSuper, kSub };

// The print modes that change how a character is drawn.
struct PrintStyle {
    bool elite = false;     // 12 cpi base pitch (ESC M) instead of 10 (ESC P)
    bool condensed = false; // SI: 17 cpi over 10, 20 over 12
    bool bold = false;
    bool underline = false;
    bool italic = false;
    Script script = Script::kNone;

    // Characters per inch: 10, 12, 17 or 20.
    int cpi() const;
    bool operator==(const PrintStyle&) const = default;
};

// Horizontal positions are kept in 1/1020 inch, so that a character of each
// pitch is a whole number of units wide (10 cpi: 102, 12: 85, 17: 60, 20: 51).
inline constexpr int kUnitsPerInch = 1020;
inline constexpr int kLinesPerPage = 66;
// The printable width: 8 inches of 8.5, from a left margin of 1/4 inch.
inline constexpr int kLineUnits = 8 * kUnitsPerInch;
// The longest a line can be, kept past the right margin.
inline constexpr int kMaxLineUnits = 4 * kLineUnits;

// Characters printed one after the other on one line in one style.
struct TextRun {
    int line = 0; // 0 = the top line of the page, up to kLinesPerPage - 1
    int x = 0;    // start of the first character, units from the left margin
    PrintStyle style;
    std::string text; // code page 437 bytes, one per character cell
};

struct PrintPage {
    std::vector<TextRun> runs;
};

struct PrintDocument {
    std::vector<PrintPage> pages; // at least one page, blank for an empty job
    PrintStyle final_style;       // the modes in force at the end of the job
};

PrintDocument interpret_print_job(std::string_view job);

// How wide the page's printing is: units from the left margin to the end of
// the last mark of its longest line. Blanks at the end of a run leave no mark
// (unless underlined), so a line padded with blanks past the margin is as
// wide as its text. 0 for a blank page.
int page_width(const PrintPage& page);

// The document as a PDF, in memory. Returns false with a reason in *error
// when cairo cannot draw it.
//
// Each sheet keeps a margin of 1/4 inch on every side, where an office
// printer printing at full size reaches: the 66 lines fill the 10.5 inches
// between the top and bottom margins (each line a little under 1/6 inch,
// the type as much shorter), and a page whose page_width is within the
// 8 inches between the side margins is drawn at the printer's own pitches.
// A wider page is drawn narrower, as a finer pitch would print it: every
// position and character of the page is scaled across by the one factor
// that brings its longest line to the right margin, so that its columns
// still line up. Only the width shrinks: the page holds its 66 lines
// whatever their length, so a smaller type would only leave the foot of the
// sheet empty; a 96-character line at 10 cpi then reads as 12 cpi does.
// The added pages, when there are any, follow the job's own pages.
bool draw_pdf(const PrintDocument& doc, std::string* pdf, std::string* error,
              const std::vector<PdfPagePainter>& added_pages = {});

// Reads the job file, draws it and writes the PDF to pdf_path (through a
// temporary file beside it, so that a failed write never leaves half a PDF).
// The pages named for the next PDF (reports/pdf_pages.h) end it. Returns
// false with a reason in *error (a page named that does not read is one).
bool render_job_file(const std::string& job_path, const std::string& pdf_path, std::string* error);

} // namespace reports
