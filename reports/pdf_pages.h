// Pages a job's PDF ends with beyond the job's own, which no byte of the job
// gives: the weekly report's standings chart. The report names them while it
// closes its job, and the drawing of that job's PDF (reports/pdf_render.h)
// takes them: in this process, or handed to the renderer program that draws
// the PDF in a process of its own (reports/print_outputs.h). So a page is
// named by what it shows, as data; the drawing makes its painter of it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace reports {

// Draws one page on a fresh sheet of the PDF: US Letter, in points from the
// top left corner.
using PdfPagePainter = std::function<void(cairo_t*)>;

// A page named by what it shows: its kind ("standings", kStandingsPage) and
// its data, as its kind writes and reads them.
struct AddedPage {
    std::string kind;
    std::string data;
    bool operator==(const AddedPage&) const = default;
};

// While it lives, the PDF of the next job written whole ends with these
// pages. The drawing of that PDF takes them, so that they go with one job
// only; what no PDF took is dropped when the object goes.
class PagesOfNextPdf {
public:
    explicit PagesOfNextPdf(std::vector<AddedPage> pages);
    ~PagesOfNextPdf();
    PagesOfNextPdf(const PagesOfNextPdf&) = delete;
    PagesOfNextPdf& operator=(const PagesOfNextPdf&) = delete;
};

// The pages named for the next PDF, none when none were; they are no longer
// named afterwards.
std::vector<AddedPage> take_pages_of_next_pdf();

// A page's data written as numbers and texts one after the other (a number
// in decimal and a blank, a text as its length, a colon and its bytes), and
// read back the same way; every count and length is checked as it is read.
class PageDataWriter {
public:
    void number(long long n);
    void text(std::string_view s);
    const std::string& data() const { return data_; }

private:
    std::string data_;
};

class PageDataReader {
public:
    explicit PageDataReader(std::string_view data) : rest_(data) {}
    // False when what comes is no number from least to most.
    bool number(long long least, long long most, long long* n);
    // False when what comes is no text of at most longest bytes.
    bool text(std::size_t longest, std::string* s);
    bool at_end() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// The pages as bytes and back, as the renderer program gets them on its
// input. False when the bytes are not pages.
std::string pages_bytes(const std::vector<AddedPage>& pages);
bool read_pages_bytes(std::string_view bytes, std::vector<AddedPage>* pages);

} // namespace reports
