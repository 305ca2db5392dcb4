// The pages named for the next job's PDF, and their data as bytes.
#include "reports/pdf_pages.h"

#include <charconv>
#include <utility>

namespace reports {

namespace {

std::vector<AddedPage>& named() {
    static std::vector<AddedPage> pages;
    return pages;
}

// How many pages, and how long a page's data, the renderer takes at most.
constexpr long long kMostPages = 64;
constexpr std::size_t kLongestKind = 64;
constexpr std::size_t kLongestData = 1 << 20;

} // namespace

PagesOfNextPdf::PagesOfNextPdf(std::vector<AddedPage> pages) {
    // Replaces the list instead of adding to it: of two living objects the later one's pages
    // count, and the end of either empties the list.
    named() = std::move(pages);
}

PagesOfNextPdf::~PagesOfNextPdf() {
    named().clear();
}

std::vector<AddedPage> take_pages_of_next_pdf() {
    return std::exchange(named(), {});
}

void PageDataWriter::number(long long n) {
    data_ += std::to_string(n);
    data_ += ' ';
}

// The byte length comes first, so the text may hold blanks or colons unescaped: "a b" is written
// as "3:a b".
void PageDataWriter::text(std::string_view s) {
    data_ += std::to_string(s.size());
    data_ += ':';
    data_ += s;
}

bool PageDataReader::number(long long least, long long most, long long* n) {
    const std::size_t blank = rest_.find(' ');
    if (blank == std::string_view::npos || blank == 0)
        return false;
    long long v = 0;
    const auto [end, ec] = std::from_chars(rest_.data(), rest_.data() + blank, v);
    // The digits must run right up to the blank: "12x " fails, and so does a value too large for
    // long long. On failure rest_ and *n stay as they were.
    if (ec != std::errc() || end != rest_.data() + blank || v < least || v > most)
        return false;
    *n = v;
    rest_.remove_prefix(blank + 1);
    return true;
}

bool PageDataReader::text(std::size_t longest, std::string* s) {
    const std::size_t colon = rest_.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(rest_.data(), rest_.data() + colon, n);
    // The length is held against the bytes after the colon: "5:abc" has 5 - 1 - 1 = 3 left, so 5
    // is refused.
    if (ec != std::errc() || end != rest_.data() + colon || n > longest ||
        n > rest_.size() - colon - 1)
        return false;
    s->assign(rest_.substr(colon + 1, n));
    rest_.remove_prefix(colon + 1 + n);
    return true;
}

std::string pages_bytes(const std::vector<AddedPage>& pages) {
    PageDataWriter w;
    w.number(static_cast<long long>(pages.size()));
    for (const AddedPage& p : pages) {
        w.text(p.kind);
        w.text(p.data);
    }
    return w.data();
}

bool read_pages_bytes(std::string_view bytes, std::vector<AddedPage>* pages) {
    PageDataReader r(bytes);
    long long count = 0;
    // The count is checked before it sizes the vector, so a huge number in the input cannot cause
    // a huge allocation.
    if (!r.number(0, kMostPages, &count))
        return false;
    pages->assign(static_cast<std::size_t>(count), {});
    for (AddedPage& p : *pages)
        if (!r.text(kLongestKind, &p.kind) || !r.text(kLongestData, &p.data))
            return false;
    // Bytes left over after the last page also make the read fail. *pages is filled by then, so
    // its content counts only when the result is true.
    return r.at_end();
}

} // namespace reports
