// CSV text as fairquill-data reads and writes it (RFC 4180): fields split
// by commas, rows by line ends (LF, CR LF or a lone CR); a field holding a
// comma, a double quote or a line end is quoted, quotes doubled inside. The
// reader also takes text split by tabs, as a table copied from a web page or
// a spreadsheet is pasted.
//
// The reader keeps the file's text and gives each field as a place in it:
// a quoted field is unquoted in place (it only gets shorter), so no field is
// copied. Places are 32-bit, which holds a file of up to 4 GiB.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace csv {

struct Row {
    int line = 0;            // line of the file on which the row starts
    std::uint32_t first = 0; // its first field in File::fields
    std::uint32_t count = 0; // how many fields it has
};

// Where a field's characters are in the file's text.
struct Span {
    std::uint32_t at = 0, size = 0;
};

// A file's text and its rows.
struct File {
    std::string text;
    std::vector<Span> fields; // every row's, one row after the other
    std::vector<Row> rows;
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Field i of a row (i < row.count).
    std::string_view field(const Row& r, std::uint32_t i) const {
        const Span& f = fields[r.first + i];
        return {text.data() + f.at, f.size};
    }
};

// What splits the fields of a row.
enum class Separator : char { kComma = ',', kTab = '\t' };

// Splits f->text into f->rows and f->fields. A row that is entirely empty
// is skipped. Returns false with *line and *error at a quote that is never
// closed or, between commas, a stray quote inside an unquoted field (between
// tabs a quote inside a field is one of its characters: a pasted table does
// not quote its cells). The memory it takes grows with the text, whatever
// its header promises.
bool parse(File* f, int* line, std::string* error, Separator sep = Separator::kComma);

// The separator of a pasted table: tabs when its first line holds one,
// else commas.
Separator separator_of(std::string_view text);

// A field as CSV: as it is, or quoted when it holds a comma, a double quote
// or a line end.
std::string quote(std::string_view s);

// A text a spreadsheet would take for a formula (it begins with =, +, -, @,
// a tab or a CR) is written with a ' before it, as spreadsheets themselves
// mark a text that only looks like one, so that opening an export runs
// nothing. A text that already begins with ' before such a character gets
// one more, so that unmark_formula gives every text back as it was.
bool looks_like_formula(std::string_view s);
std::string_view unmark_formula(std::string_view s);
// A field of free text as CSV: marked where it looks like a formula, then
// quoted where it needs it.
std::string quote_text(std::string_view s);

// Builds rows of CSV at the end of a string: fields are separated by
// commas and quoted where they need it, each row ends in LF.
class Writer {
public:
    explicit Writer(std::string* out) : out_(out) {}
    Writer& field(std::string_view s);
    // A field of free text (a name, a street): marked where a spreadsheet
    // would take it for a formula (looks_like_formula).
    Writer& text(std::string_view s);
    Writer& number(long v);
    void end_row();
    // A whole row of fields.
    void row(std::span<const std::string> fields);

private:
    void separate();
    std::string* out_;
    bool row_started_ = false;
};

} // namespace csv
