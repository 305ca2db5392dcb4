// The lines, headings and pages of the tournament and roster listings.
#include "reports/listings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reports/print_job.h"

namespace {

constexpr int kConsolePageLines = 23;
constexpr int kPrinterPageLines = 60;
constexpr int kHeadingLines = 3;

constexpr const char kRule[] =
    "-------------------------------------------------------------------------------"; // 79

// Bytes of a fixed text field up to its first NUL.
std::size_t field_length(const char* field, std::size_t size) {
    return strnlen(field, size);
}

// "00" to "99": the decimal digits of the golfer lines go in two at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233"
    "34353637383940414243444546474849505152535455565758596061626364656667"
    "6869707172737475767778798081828384858687888990919293949596979899";

// The decimal digits of v written backwards from end; returns where they
// start.
char* digits_before(char* end, std::uint32_t v) {
    while (v >= 100) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * v, 2);
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

std::uint32_t magnitude_of(std::int32_t value) {
    return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

// Bytes of a 16-byte name field up to its first NUL, looked for eight bytes
// at a time: a byte of a word is zero where (w - 0x01..01) & ~w & 0x80..80
// has its top bit set, the first such byte counting from the lowest.
std::size_t name_length(const char (&field)[16]) {
    if constexpr (std::endian::native == std::endian::little) {
        for (std::size_t half = 0; half < 16; half += 8) {
            std::uint64_t w;
            std::memcpy(&w, field + half, 8);
            const std::uint64_t zero = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
            if (zero != 0)
                return half + static_cast<std::size_t>(std::countr_zero(zero)) / 8;
        }
        return 16;
    } else {
        return strnlen(field, 16);
    }
}

constexpr char kBlanks[] = "                                "; // 32

// "%<width>.<digits>d" at p: at least digits digits (zero-filled), the sign
// before them, right-justified in width; a number wider than width takes the
// places it needs. Returns the end.
char* put_number_any(char* p, int value, int width, int digits) {
    char text[16];
    char* const end = text + sizeof text;
    char* s = digits_before(end, magnitude_of(value));
    while (end - s < digits)
        *--s = '0';
    if (value < 0)
        *--s = '-';
    const int n = static_cast<int>(end - s);
    if (n < width) {
        std::memset(p, ' ', static_cast<std::size_t>(width - n));
        p += width - n;
    }
    std::memcpy(p, s, static_cast<std::size_t>(n));
    return p + n;
}

// put_number_any for the fields of the golfer line, 2 to 4 places wide. A
// number that fits its field, the usual case, has its places filled without
// a branch on its digits: each place is a digit or, before the first digit
// that counts, a blank.
template <int kWidth, int kDigits> inline char* put_number(char* p, int value) {
    static_assert(kWidth >= 2 && kWidth <= 4 && kDigits >= 1 && kDigits <= kWidth);
    constexpr unsigned kLimit = kWidth == 2 ? 100 : kWidth == 3 ? 1000 : 10000;
    const unsigned v = static_cast<unsigned>(value);
    if (value < 0 || v >= kLimit)
        return put_number_any(p, value, kWidth, kDigits);
    const unsigned high = v / 100, low = v % 100; // places 4 3 and 2 1
    char place[4];
    std::memcpy(place, kDigitPairs + 2 * high, 2);
    std::memcpy(place + 2, kDigitPairs + 2 * low, 2);
    // A leading zero is a blank when it is outside the digits asked for.
    const unsigned thresholds[4] = {1000, 100, 10, 1};
    for (int i = 4 - kWidth; i < 4; ++i) {
        const bool shown = v >= thresholds[i] || 4 - i <= kDigits;
        p[i - (4 - kWidth)] = shown ? place[i] : ' ';
    }
    return p + kWidth;
}

// The text format_money gives for amount ("1,234,567") written backwards
// from end: digits from the right, a comma before every group of three but
// the first, the sign in front. Returns where it starts.
char* money_before(char* end, std::int32_t amount) {
    std::uint32_t v = magnitude_of(amount);
    while (v >= 1000) {
        const std::uint32_t group = v % 1000;
        v /= 1000;
        end -= 3;
        end[0] = static_cast<char>('0' + group / 100);
        std::memcpy(end + 1, kDigitPairs + 2 * (group % 100), 2);
        *--end = ',';
    }
    end = digits_before(end, v);
    if (amount < 0)
        *--end = '-';
    return end;
}

// "%10.10s" of the text format_money gives for amount ("1,234,567") at p:
// right-justified in 10 places, only its first 10 characters when longer.
// Returns the end.
char* put_money(char* p, std::int32_t amount) {
    const std::uint32_t v = magnitude_of(amount);
    // The usual amounts fit the field: 0 to 99,999,999 and -9,999,999 on.
    if (v < (amount < 0 ? 10000000u : 100000000u)) {
        std::memcpy(p, kBlanks, 10);
        money_before(p + 10, amount);
        return p + 10;
    }
    // A longer text, at most "-2,147,483,648": its first 10 characters.
    char text[16];
    const char* s = money_before(text + sizeof text, amount);
    std::memcpy(p, s, 10);
    return p + 10;
}

// "%3d" of 0 to 999 and a blank after it, four bytes for each value: a
// field of the golfer line and the blank that follows it in one store.
struct ThreePlaces {
    char text[1000][4];
};
constexpr ThreePlaces make_three_places() {
    ThreePlaces t{};
    for (int v = 0; v < 1000; ++v) {
        t.text[v][0] = v >= 100 ? static_cast<char>('0' + v / 100) : ' ';
        t.text[v][1] = v >= 10 ? static_cast<char>('0' + v / 10 % 10) : ' ';
        t.text[v][2] = static_cast<char>('0' + v % 10);
        t.text[v][3] = ' ';
    }
    return t;
}
constexpr ThreePlaces kThreePlaces = make_three_places();

// ",000" to ",999": a comma and a group of three digits, as an amount has
// them after its first group.
struct CommaGroups {
    char text[1000][4];
};
constexpr CommaGroups make_comma_groups() {
    CommaGroups t{};
    for (int v = 0; v < 1000; ++v) {
        t.text[v][0] = ',';
        t.text[v][1] = static_cast<char>('0' + v / 100);
        t.text[v][2] = static_cast<char>('0' + v / 10 % 10);
        t.text[v][3] = static_cast<char>('0' + v % 10);
    }
    return t;
}
constexpr CommaGroups kCommaGroups = make_comma_groups();

// "%10.10s" of the text format_money gives for 0 to 99,999,999 at p, a
// field the amount always fits: the first group blank-filled, each group
// after it with its comma.
inline void put_usual_money(char* p, unsigned v) {
    std::memcpy(p, kBlanks, 8);
    if (v < 1000) {
        std::memcpy(p + 7, kThreePlaces.text[v], 3);
        return;
    }
    const unsigned thousands = v / 1000;
    std::memcpy(p + 6, kCommaGroups.text[v - thousands * 1000], 4);
    if (thousands < 1000) {
        std::memcpy(p + 3, kThreePlaces.text[thousands], 3);
    } else {
        const unsigned millions = thousands / 1000; // below 100
        std::memcpy(p + 2, kCommaGroups.text[thousands - millions * 1000], 4);
        std::memcpy(p, kThreePlaces.text[millions] + 1, 2);
    }
}

// The golfer line when every figure fits its field, as the figures of the
// roster nearly always do: every field then stands at its own place, and
// each is put there whole, blanks and all. Returns null for a golfer with
// a figure outside (a negative one, an ID of 10000 on, an age of 100 on,
// an amount of 100,000,000 on, a count of 1000 on).
char* format_usual_golfer_line(char* out, const league::GolferRecord& g) {
    const auto below = [](int v, unsigned limit) { return static_cast<unsigned>(v) < limit; };
    if (!(below(g.golfer_id, 10000) && below(g.age, 100) && below(g.prev_events_entered, 1000) &&
          below(g.prev_events_finished, 1000) && below(g.prev_first_places, 1000) &&
          below(g.prev_second_places, 1000) && below(g.prev_third_places, 1000) &&
          below(g.lifetime_money, 100000000) && below(g.prev_money_won, 100000000)))
        return nullptr;
    char* p = out;
    std::memcpy(p, listing_tour_label(g.tour), 4);
    p[4] = ' ';
    // "Last, First" cut or padded to 22, at 5; the copies may run past its
    // end, the fields after it are written over them.
    const std::size_t last = name_length(g.last_name);
    const std::size_t first = name_length(g.first_name);
    std::memcpy(p + 5, g.last_name, sizeof g.last_name);
    p[5 + last] = ',';
    p[6 + last] = ' ';
    std::memcpy(p + 7 + last, g.first_name, sizeof g.first_name);
    const std::size_t joined = last + 2 + first;
    if (joined < 22)
        std::memcpy(p + 5 + joined, kBlanks, 22);
    // "%4d  %2.2d " at 27.
    const unsigned id = static_cast<unsigned>(g.golfer_id);
    if (id < 1000) {
        p[27] = ' ';
        std::memcpy(p + 28, kThreePlaces.text[id], 4); // and the first blank after
    } else {
        std::memcpy(p + 27, kDigitPairs + 2 * (id / 100), 2);
        std::memcpy(p + 29, kDigitPairs + 2 * (id % 100), 2);
        p[31] = ' ';
    }
    p[32] = ' ';
    std::memcpy(p + 33, kDigitPairs + 2 * g.age, 2);
    p[35] = ' ';
    // "%10.10s   %3d %3d " at 36.
    put_usual_money(p + 36, static_cast<unsigned>(g.lifetime_money));
    std::memcpy(p + 46, kBlanks, 3);
    std::memcpy(p + 49, kThreePlaces.text[g.prev_events_entered], 4);
    std::memcpy(p + 53, kThreePlaces.text[g.prev_events_finished], 4);
    // "%10.10s %3d %3d %3d\n" at 57.
    put_usual_money(p + 57, static_cast<unsigned>(g.prev_money_won));
    p[67] = ' ';
    std::memcpy(p + 68, kThreePlaces.text[g.prev_first_places], 4);
    std::memcpy(p + 72, kThreePlaces.text[g.prev_second_places], 4);
    std::memcpy(p + 76, kThreePlaces.text[g.prev_third_places], 4);
    p[79] = '\n';
    return p + 80;
}

} // namespace

const char* listing_tour_label(int tour) {
    static const char* const kLabels[] = {"UDef", "PGA ", "LPGA", "SENR"};
    return tour >= 0 && tour <= 3 ? kLabels[tour] : kLabels[0];
}

int listing_page_length(int output) {
    return output == kOutputPrinter ? kPrinterPageLines : kConsolePageLines;
}

void print_tournament_heading(std::FILE* stream, int output) {
    if (output == kOutputPrinter) {
        std::fputs("\f", stream);
    }
    std::fputs(kRule, stream);
    std::fputs("\nTour StrtDate End-Date Tournament-Name   Tourmt-Location ", stream);
    std::fputs("Rnd P1 P2 P3 P4 P5 TYP\n", stream);
    std::fputs(kRule, stream);
    std::fputs("\n", stream);
}

void print_tournament_line(std::FILE* stream, const league::TournamentRecord& t) {
    // The name and location fields need not end in a NUL: at most their own
    // bytes are printed.
    const int name = static_cast<int>(field_length(t.name, sizeof t.name));
    const int location = static_cast<int>(field_length(t.location, sizeof t.location));
    std::fprintf(stream, "%-5s%2.2d/%2.2d/%2.2d ", listing_tour_label(t.tour), t.start_year,
                 t.start_month, t.start_day);
    std::fprintf(stream, "%2.2d/%2.2d/%2.2d %-17.*s ", t.end_year, t.end_month, t.end_day,
                 name < 17 ? name : 17, t.name);
    std::fprintf(stream, "%-17.*s %1d %2d ", location < 17 ? location : 17, t.location, t.rounds,
                 t.par[0]);
    std::fprintf(stream, "%2d %2d %2d %2d  ", t.par[1], t.par[2], t.par[3], t.par[4]);
    std::fprintf(stream, " %1d\n", t.tournament_type);
}

void print_roster_heading(std::FILE* stream, int output) {
    if (output == kOutputPrinter) {
        std::fputs("\f", stream);
    }
    std::fputs(kRule, stream);
    std::fputs("\nTour Name                ID-Num Age  LifeMoney", stream);
    std::fputs("   Evt Fin   MoneyWon 1ST 2ND 3RD\n", stream);
    std::fputs(kRule, stream);
    std::fputs("\n", stream);
}

char* format_golfer_line(char* out, const league::GolferRecord& g) {
    // The listing of a big tour prints thousands of these lines: they are
    // built by hand with the widths of "%-5s%-22.22s%4d  %2.2d ",
    // "%10.10s   %3d %3d " and "%10.10s %3d %3d %3d\n". Fields are put in
    // left to right; a field may scribble past its end (never past
    // kListingLineBytes), the next one writes over that.
    if (char* const end = format_usual_golfer_line(out, g))
        return end;
    char* p = out;
    std::memcpy(p, listing_tour_label(g.tour), 4);
    p[4] = ' ';
    p += 5;
    // "Last, First" cut or padded to 22.
    const std::size_t last = name_length(g.last_name);
    const std::size_t first = name_length(g.first_name);
    std::memcpy(p, g.last_name, sizeof g.last_name);
    p[last] = ',';
    p[last + 1] = ' ';
    std::memcpy(p + last + 2, g.first_name, sizeof g.first_name);
    const std::size_t joined = last + 2 + first;
    if (joined < 22)
        std::memcpy(p + joined, kBlanks, 22);
    p += 22;
    p = put_number<4, 1>(p, g.golfer_id);
    p[0] = p[1] = ' ';
    p = put_number<2, 2>(p + 2, g.age);
    *p++ = ' ';
    p = put_money(p, g.lifetime_money);
    p[0] = p[1] = p[2] = ' ';
    p = put_number<3, 1>(p + 3, g.prev_events_entered);
    *p++ = ' ';
    p = put_number<3, 1>(p, g.prev_events_finished);
    *p++ = ' ';
    p = put_money(p, g.prev_money_won);
    *p++ = ' ';
    p = put_number<3, 1>(p, g.prev_first_places);
    *p++ = ' ';
    p = put_number<3, 1>(p, g.prev_second_places);
    *p++ = ' ';
    p = put_number<3, 1>(p, g.prev_third_places);
    *p++ = '\n';
    return p;
}

namespace {

// Whether the 22 bytes at p hold a line feed, looked for eight bytes at a
// time as name_length looks for a NUL.
bool line_feed_in_22(const char* p) {
    std::uint64_t any = 0;
    for (const int at : {0, 8, 14}) {
        std::uint64_t w;
        std::memcpy(&w, p + at, 8);
        w ^= 0x0A0A0A0A0A0A0A0Aull;
        any |= (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
    }
    return any != 0;
}

} // namespace

char* format_golfer_job_line(char* out, const league::GolferRecord& g) {
    // A line feed can only come with the name; a usual line without one has
    // its only line feed at its end.
    char* const end = format_usual_golfer_line(out, g);
    if (end != nullptr && !line_feed_in_22(out + 5)) {
        end[-1] = '\r';
        *end = '\n';
        return end + 1;
    }
    return print_job_line_ends(out, format_golfer_line(out, g));
}

void print_golfer_line(std::FILE* stream, const league::GolferRecord& g) {
    char line[kListingLineBytes];
    const char* const end = format_golfer_line(line, g);
    std::fwrite(line, 1, static_cast<std::size_t>(end - line), stream);
}

const ListingKind kTournamentListing = {print_tournament_heading,
                                        "\nListing continues on next page ...\n"};
const ListingKind kRosterListing = {print_roster_heading,
                                    "\nListing continues on next page .... \n"};

namespace {

// The page loop: heading and page_end put out the top and the printer's
// foot of a page, put_line the current record's line, flush sends what they
// may be holding back before anything else is written to the stream.
template <class Heading, class PutLine, class PageEnd, class Flush, class ReadNext>
int listing_pages(const ListingIo& io, Heading heading, PutLine put_line, PageEnd page_end,
                  Flush flush, const ReadNext& read_next) {
    const int page = listing_page_length(io.output);
    int counter = page;
    bool more = true;
    while (more) {
        if (counter == page) {
            heading();
            counter = kHeadingLines;
        }
        put_line();
        ++counter;
        if (counter == page) {
            flush();
            if (io.output == kOutputConsole) {
                std::fputs("\nPress any key to continue or \"Q\" to Quit ", io.stream);
                std::fflush(io.stream);
                const int key = io.read_key();
                if (key == 'Q' || key == 'q' || key == 0x1B) {
                    break;
                }
                io.clear_screen();
            } else {
                page_end();
            }
        }
        more = read_next();
        if (io.output == kOutputPrinter && io.stop_requested()) {
            break;
        }
    }
    flush();
    return counter;
}

// The heading of a printed page as job bytes; false when no memory could
// be had to make it.
bool job_heading(const ListingIo& io, const ListingKind& kind, std::string* bytes) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    if (f == nullptr)
        return false;
    kind.print_heading(f, io.output);
    const bool written = std::fclose(f) == 0;
    if (written)
        *bytes = print_job_bytes(std::string(text, size));
    std::free(text);
    return written;
}

// The printed pages put together in the job's own memory: lines, headings
// (heading, made once) and page ends as job bytes, handed to the job in
// pieces of up to kPiece bytes. format_job_line, when given, writes the
// line as job bytes itself.
template <class ReadNext>
int job_pages(const ListingIo& io, const ListingKind& kind, const std::string& heading,
              const std::function<char*(char*)>& format_line,
              const std::function<char*(char*)>& format_job_line, const ReadNext& read_next) {
    constexpr std::size_t kPiece = 8 * 1024;
    // A line and its carriage returns.
    constexpr std::size_t kLineRoom = 2 * kListingLineBytes;
    static_assert(kPiece <= kPrintJobRoomBytes && kLineRoom <= kPiece);
    PrintJob& job = *io.job;
    const std::string foot = print_job_bytes(kind.printer_page_end);
    char* p = nullptr;
    char* limit = nullptr;
    const auto need = [&](std::size_t n) {
        if (static_cast<std::size_t>(limit - p) < n) {
            if (p != nullptr)
                job.commit(p);
            p = job.room(kPiece);
            limit = p + kPiece;
        }
    };
    const auto put_text = [&](const std::string& text) {
        for (std::size_t at = 0; at < text.size();) {
            need(1);
            const std::size_t n = std::min(static_cast<std::size_t>(limit - p), text.size() - at);
            std::memcpy(p, text.data() + at, n);
            p += n;
            at += n;
        }
    };
    return listing_pages(
        io, [&] { put_text(heading); },
        [&] {
            need(kLineRoom);
            p = format_job_line ? format_job_line(p) : print_job_line_ends(p, format_line(p));
        },
        [&] { put_text(foot); },
        [&] {
            if (p != nullptr)
                job.commit(p);
            p = limit = nullptr;
        },
        read_next);
}

// Whether the pages go straight into io.job.
bool into_the_job(const ListingIo& io) {
    return io.output == kOutputPrinter && io.job != nullptr && io.job->is_open() &&
           io.job->stream() == io.stream;
}

} // namespace

int print_listing_pages(const ListingIo& io, const ListingKind& kind,
                        const std::function<void(std::FILE*)>& print_line,
                        const std::function<bool()>& read_next) {
    return listing_pages(
        io, [&] { kind.print_heading(io.stream, io.output); }, [&] { print_line(io.stream); },
        [&] { std::fputs(kind.printer_page_end, io.stream); }, [] {}, read_next);
}

int print_listing_pages(const ListingIo& io, const ListingKind& kind,
                        const std::function<char*(char*)>& format_line,
                        const std::function<bool()>& read_next) {
    std::string heading;
    if (into_the_job(io) && job_heading(io, kind, &heading))
        return job_pages(io, kind, heading, format_line, nullptr, read_next);
    // A page's lines are gathered here and written at once.
    char lines[kPrinterPageLines * kListingLineBytes];
    char* end = lines;
    return listing_pages(
        io, [&] { kind.print_heading(io.stream, io.output); },
        [&] {
            if (static_cast<std::size_t>(lines + sizeof lines - end) < kListingLineBytes) {
                std::fwrite(lines, 1, static_cast<std::size_t>(end - lines), io.stream);
                end = lines;
            }
            end = format_line(end);
        },
        [&] { std::fputs(kind.printer_page_end, io.stream); },
        [&] {
            std::fwrite(lines, 1, static_cast<std::size_t>(end - lines), io.stream);
            end = lines;
        },
        read_next);
}

int print_source_pages(const ListingIo& io, const ListingSource& source) {
    const auto read_next = [&] { return source.read_next() == 0; };
    std::string heading;
    if (source.format_job_line && into_the_job(io) && job_heading(io, *source.kind, &heading))
        return job_pages(io, *source.kind, heading, source.format_line, source.format_job_line,
                         read_next);
    if (source.format_line)
        return print_listing_pages(io, *source.kind, source.format_line, read_next);
    return print_listing_pages(io, *source.kind, source.print_line, read_next);
}

void print_listing_end(std::FILE* stream, int output, int counter) {
    if (counter == listing_page_length(output)) {
        return;
    }
    if (output == kOutputConsole) {
        std::fputs("\nPress any key to Return to menu ... ", stream);
        std::fflush(stream);
    } else {
        std::fputs("\nEnd of Listing\n\f", stream);
    }
}
