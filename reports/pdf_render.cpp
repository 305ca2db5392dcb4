#include "reports/pdf_render.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/safe_files.h"
#include "reports/standings_chart.h"
#include "charset/cp437.h"

namespace reports {

int PrintStyle::cpi() const {
    if (condensed)
        return elite ? 20 : 17;
    return elite ? 12 : 10;
}

namespace {

constexpr std::uint8_t kEsc = 27;

int cell_units(const PrintStyle& s) {
    return kUnitsPerInch / s.cpi();
}

// Reads a job byte by byte and builds its pages.
class JobReader {
  public:
    explicit JobReader(std::string_view job) : job_(job) { pages_.emplace_back(); }

    PrintDocument run() {
        while (pos_ < job_.size())
            step(next());
        // The page still in the printer was never ejected: it only counts when
        // something is printed on it, or when the job printed nothing at all.
        if (pages_.size() > 1 && pages_.back().runs.empty())
            pages_.pop_back();
        return PrintDocument{std::move(pages_), style_};
    }

  private:
    std::uint8_t next() { return static_cast<std::uint8_t>(job_[pos_++]); }
    // The next byte of a code's parameters, or -1 when the job ends first.
    int param() { return pos_ < job_.size() ? next() : -1; }
    void skip(std::size_t n) { pos_ = n < job_.size() - pos_ ? pos_ + n : job_.size(); }

    void step(std::uint8_t b) {
        switch (b) {
        case '\r':
            x_ = 0;
            return;
        case '\n':
            line_feed();
            return;
        case '\f':
            form_feed();
            return;
        case 0x0F: // SI
            style_.condensed = true;
            return;
        case 0x12: // DC2
            style_.condensed = false;
            return;
        case 0x08:
            x_ = x_ > cell_units(style_) ? x_ - cell_units(style_) : 0;
            return;
        case '\t': {
            const int stop = 8 * cell_units(style_);
            x_ = std::min((x_ / stop + 1) * stop, kMaxLineUnits);
            return;
        }
        case kEsc:
            escape();
            return;
        default:
            break;
        }
        if (b < 0x20 || b == 0x7F)
            return; // a control byte this printer does nothing with
        print(b);
    }

    void print(std::uint8_t b) {
        const int w = cell_units(style_);
        if (x_ + w > kMaxLineUnits) {
            x_ = kMaxLineUnits; // past the longest line: the character is lost
            return;
        }
        std::vector<TextRun>& runs = pages_.back().runs;
        TextRun* last = runs.empty() ? nullptr : &runs.back();
        if (last != nullptr && last->line == line_ && last->style == style_ &&
            last->x + static_cast<int>(last->text.size()) * w == x_) {
            last->text.push_back(static_cast<char>(b));
        } else if (b != ' ' || style_.underline) {
            // A run starts at its first mark; blanks before it only move on.
            runs.push_back(TextRun{line_, x_, style_, std::string(1, static_cast<char>(b))});
        }
        x_ += w;
        at_top_of_form_ = false;
    }

    void line_feed() {
        x_ = 0;
        if (++line_ < kLinesPerPage)
            return;
        pages_.emplace_back();
        line_ = 0;
        at_top_of_form_ = true;
    }

    void form_feed() {
        x_ = 0;
        // Where the job starts, and right after a page ran over, the paper
        // stands at the top of a form: a form feed there ejects no blank
        // sheet (reports start their pages with one). A second one does.
        if (at_top_of_form_ && line_ == 0 && pages_.back().runs.empty()) {
            at_top_of_form_ = false;
            return;
        }
        pages_.emplace_back();
        line_ = 0;
        at_top_of_form_ = false;
    }

    static bool is_one(int n) { return n == 1 || n == '1'; }
    static bool is_zero(int n) { return n == 0 || n == '0'; }

    void escape() {
        const int c = param();
        if (c < 0)
            return;
        switch (c) {
        case 'P':
            style_.elite = false;
            return;
        case 'M':
            style_.elite = true;
            return;
        case 'E':
            style_.bold = true;
            return;
        case 'F':
            style_.bold = false;
            return;
        case '4':
            style_.italic = true;
            return;
        case '5':
            style_.italic = false;
            return;
        case 'T':
            style_.script = Script::kNone;
            return;
        case '@':
            style_ = PrintStyle{};
            return;
        case '-': {
            const int n = param();
            if (is_one(n))
                style_.underline = true;
            else if (is_zero(n))
                style_.underline = false;
            return;
        }
        case 'S': {
            const int n = param();
            if (is_zero(n))
                style_.script = Script::kSuper;
            else if (is_one(n))
                style_.script = Script::kSub;
            return;
        }
        case '$': { // to an absolute position, in 1/60 inch from the left margin
            const int lo = param(), hi = param();
            if (hi >= 0)
                x_ = std::min((lo + 256 * hi) * (kUnitsPerInch / 60), kMaxLineUnits);
            return;
        }
        case '!': {
            const int n = param();
            if (n < 0)
                return;
            style_.elite = (n & 0x01) != 0;
            style_.condensed = (n & 0x04) != 0;
            style_.bold = (n & 0x08) != 0;
            style_.italic = (n & 0x40) != 0;
            style_.underline = (n & 0x80) != 0;
            return;
        }
        default:
            skip_parameters(c);
            return;
        }
    }

    // The codes of the language that are not drawn: their parameters are
    // skipped so that none of them lands on the paper as text.
    void skip_parameters(int c) {
        switch (c) {
        // one parameter byte
        case '3':
        case 'A':
        case 'J':
        case 'j':
        case 'N':
        case 'Q':
        case 'l':
        case 'R':
        case 't':
        case 'x':
        case 'k':
        case 'p':
        case 'W':
        case 'w':
        case 'a':
        case 'U':
        case 'I':
        case 's':
        case 'q':
        case 'r':
        case '+':
        case 'i':
        case '%':
            skip(1);
            return;
        // two parameter bytes
        case '~':
        case '\\':
        case 'e':
        case 'f':
        case 'c':
            skip(2);
            return;
        case 'X':
            skip(3);
            return;
        case 'C': { // page length: ESC C n (lines) or ESC C 0 n (inches)
            if (param() == 0)
                skip(1);
            return;
        }
        case 'K':
        case 'L':
        case 'Y':
        case 'Z': { // bit images: nL nH, then the columns
            const int lo = param(), hi = param();
            if (hi >= 0)
                skip(static_cast<std::size_t>(lo + 256 * hi));
            return;
        }
        case '*': { // bit image of mode m: nL nH, then columns of 1, 3 or 6 bytes
            const int m = param(), lo = param(), hi = param();
            if (hi < 0)
                return;
            const std::size_t per_column = m >= 71 ? 6 : m >= 32 ? 3 : 1;
            skip(per_column * static_cast<std::size_t>(lo + 256 * hi));
            return;
        }
        case '(': { // extended codes: a letter, nL nH, then that many bytes
            skip(1);
            const int lo = param(), hi = param();
            if (hi >= 0)
                skip(static_cast<std::size_t>(lo + 256 * hi));
            return;
        }
        case 'B':
        case 'D':
        case 'b': { // tab stops: a list that ends with NUL
            if (c == 'b')
                skip(1);
            for (int i = 0; i < 64; ++i) {
                const int n = param();
                if (n <= 0)
                    return;
            }
            return;
        }
        default:
            return; // not known: ESC and its command byte are dropped
        }
    }

    std::string_view job_;
    std::size_t pos_ = 0;
    std::vector<PrintPage> pages_;
    PrintStyle style_;
    int line_ = 0;
    int x_ = 0;
    bool at_top_of_form_ = true; // nothing printed or fed on this form yet
};

// --- drawing ----------------------------------------------------------------

constexpr double kPageWidth = 612; // US Letter in points
constexpr double kPageHeight = 792;
constexpr double kMargin = 18; // 1/4 inch on every side
constexpr double kPrintableWidth = kPageWidth - 2 * kMargin;
constexpr double kPrintableHeight = kPageHeight - 2 * kMargin;
static_assert(kPrintableWidth * kUnitsPerInch == kLineUnits * 72.0);

// A line as the printer spaces it, in points: 1/6 inch.
constexpr double kLinePoints = 12;
constexpr double kGlyphHeight = 11; // the type's size, the same at every pitch
constexpr double kBaseline = 9;     // from the top of the line
// Super- and subscript print in half the line's height at the same pitch: the
// characters are as wide as the others, little more than half as tall.
constexpr double kScriptWidth = 0.9;
constexpr double kScriptHeight = 0.6;
constexpr double kSuperBaseline = 5.5;
constexpr double kSubBaseline = 10.5;
constexpr double kMonoAdvance = 0.6021; // the type's advance in em (1233/2048)
// The type's ascent and descent in em (1901 and 483 of 2048): what a PDF
// reader takes for the height of a word, the box it selects and copies.
constexpr double kAscent = 1901.0 / 2048;
constexpr double kDescent = 483.0 / 2048;

// The 66 lines of the printer's page are 11 inches, and the type stands out
// of them a little: above the first line the ascent of full-size type, below
// the last a subscript's descent. All of it is drawn in the height between
// the margins, every height (line spacing, type, baselines) in the one
// proportion: a little over 95%.
constexpr double kAboveFirstLine = kAscent * kGlyphHeight - kBaseline;
constexpr double kBelowLastLine = std::max(kBaseline + kDescent * kGlyphHeight,
                                           kSubBaseline + kDescent * kScriptHeight * kGlyphHeight) -
                                  kLinePoints;
constexpr double kHeightScale =
    kPrintableHeight / (kAboveFirstLine + kLinesPerPage * kLinePoints + kBelowLastLine);
static_assert(kAboveFirstLine > 0 && kBelowLastLine > 0 && kHeightScale < 1);

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

class PdfPainter {
  public:
    explicit PdfPainter(cairo_t* cr) : cr_(cr) {
        for (int i = 0; i < 4; ++i)
            faces_[i] = cairo_toy_font_face_create(
                "DejaVu Sans Mono", (i & 2) ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                (i & 1) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr_, opts);
        cairo_font_options_destroy(opts);
    }
    ~PdfPainter() {
        for (cairo_font_face_t* f : faces_)
            cairo_font_face_destroy(f);
    }
    PdfPainter(const PdfPainter&) = delete;
    PdfPainter& operator=(const PdfPainter&) = delete;

    // Draws the run with every width of its page times across (1 for a page
    // that fits between the margins).
    void draw(const TextRun& run, double across) {
        const PrintStyle& s = run.style;
        const double cell = across * 72.0 / s.cpi();
        const bool script = s.script != Script::kNone;
        const double wide = script ? kScriptWidth : 1.0;
        const double tall = script ? kScriptHeight : 1.0;
        const double baseline =
            kMargin + kHeightScale * (kAboveFirstLine + run.line * kLinePoints +
                                      (s.script == Script::kSuper ? kSuperBaseline
                                       : s.script == Script::kSub ? kSubBaseline
                                                                  : kBaseline));
        const double x0 = kMargin + across * run.x * 72.0 / kUnitsPerInch;
        const double inset = cell * (1 - wide) / 2;

        cairo_set_font_face(cr_, faces_[(s.bold ? 1 : 0) | (s.italic ? 2 : 0)]);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, wide * cell / kMonoAdvance, kHeightScale * tall * kGlyphHeight);
        cairo_set_font_matrix(cr_, &m);

        utf8_.clear();
        for (const char c : run.text)
            charset::append_utf8(utf8_, charset::cp437_to_unicode(static_cast<std::uint8_t>(c)));
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
        if (cairo_scaled_font_text_to_glyphs(font, x0, baseline, utf8_.data(),
                                             static_cast<int>(utf8_.size()), &glyphs, &count,
                                             nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
            // One glyph per character cell, each at its cell whatever the
            // type's own advance.
            if (count == static_cast<int>(run.text.size()))
                for (int i = 0; i < count; ++i)
                    glyphs[i].x = x0 + inset + i * cell;
            cairo_show_glyphs(cr_, glyphs, count);
            cairo_glyph_free(glyphs);
        }
        if (s.underline) {
            cairo_rectangle(cr_, x0, baseline + kHeightScale * 1.6 * tall, cell * run.text.size(),
                            0.7);
            cairo_fill(cr_);
        }
    }

  private:
    cairo_t* cr_;
    cairo_font_face_t* faces_[4] = {};
    std::string utf8_;
};

// The kinds of page a job's PDF may end with, each with the painter of its
// data.
struct AddedPageKind {
    const char* kind;
    bool (*painter)(std::string_view data, PdfPagePainter* painter);
};
constexpr AddedPageKind kAddedPageKinds[] = {
    {kStandingsPage, standings_page_painter},
};

bool painters_of(const std::vector<AddedPage>& pages, std::vector<PdfPagePainter>* painters,
                 std::string* error) {
    for (const AddedPage& page : pages) {
        const auto kind = std::find_if(std::begin(kAddedPageKinds), std::end(kAddedPageKinds),
                                       [&](const AddedPageKind& k) { return page.kind == k.kind; });
        PdfPagePainter painter;
        if (kind == std::end(kAddedPageKinds) || !kind->painter(page.data, &painter)) {
            *error = "the " + page.kind + " page to end the PDF with does not read";
            return false;
        }
        painters->push_back(std::move(painter));
    }
    return true;
}

// The job is read only when it is a regular file (a FIFO at its name would
// hang the program, a link could show another's file).
bool read_file(const std::string& path, std::string* bytes, std::string* error) {
    std::string refused;
    if (db::read_regular(path.c_str(), bytes, &refused))
        return true;
    *error = refused.empty() ? path + ": " + std::strerror(errno) : refused;
    return false;
}

// The PDF is made unnamed beside its name and linked in whole: a run killed
// on the way leaves no part of it, and a link planted at the name is
// refused, never written through.
bool write_file(const std::string& path, const std::string& bytes, std::string* error) {
    std::string refused;
    if (db::write_whole_file(path.c_str(), bytes, &refused))
        return true;
    *error = refused.empty() ? path + ": " + std::strerror(errno) : refused;
    return false;
}

} // namespace

PrintDocument interpret_print_job(std::string_view job) {
    return JobReader(job).run();
}

int page_width(const PrintPage& page) {
    int width = 0;
    for (const TextRun& run : page.runs) {
        const std::size_t marks =
            run.style.underline ? run.text.size() : run.text.find_last_not_of(' ') + 1;
        width = std::max(width, run.x + static_cast<int>(marks) * cell_units(run.style));
    }
    return width;
}

#if defined(__SANITIZE_ADDRESS__)
#define FQ_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FQ_LEAK_CHECKED 1
#endif
#endif

bool draw_pdf(const PrintDocument& doc, std::string* pdf, std::string* error,
              const std::vector<PdfPagePainter>& added_pages) {
#ifdef FQ_LEAK_CHECKED
    // Cairo and fontconfig keep the fonts they looked up in caches for the
    // whole run, through pointers the leak checker cannot follow. Under the
    // checker they are emptied at exit, when no drawing is alive any more.
    static const bool release_at_exit = [] {
        std::atexit([] {
            cairo_debug_reset_static_data();
            FcFini();
        });
        return true;
    }();
    (void)release_at_exit;
#endif
    pdf->clear();
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(append_to_string, pdf, kPageWidth, kPageHeight);
    cairo_t* cr = cairo_create(surface);
    {
        PdfPainter painter(cr);
        for (const PrintPage& page : doc.pages) {
            const int width = page_width(page);
            const double across =
                width > kLineUnits ? static_cast<double>(kLineUnits) / width : 1.0;
            cairo_set_source_rgb(cr, 0, 0, 0);
            for (const TextRun& run : page.runs)
                painter.draw(run, across);
            cairo_show_page(cr);
        }
    }
    for (const PdfPagePainter& page : added_pages) {
        cairo_save(cr);
        page(cr);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = std::string("cannot draw the PDF: ") + cairo_status_to_string(status);
        return false;
    }
    return true;
}

bool render_job_file(const std::string& job_path, const std::string& pdf_path, std::string* error) {
    std::string job;
    if (!read_file(job_path, &job, error))
        return false;
    std::vector<PdfPagePainter> pages;
    if (!painters_of(take_pages_of_next_pdf(), &pages, error))
        return false;
    std::string pdf;
    if (!draw_pdf(interpret_print_job(job), &pdf, error, pages))
        return false;
    return write_file(pdf_path, pdf, error);
}

} // namespace reports
