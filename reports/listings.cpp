// The lines, headings and pages of the tournament and roster listings.
#include "reports/listings.h"

#include <cstdint>
#include <cstring>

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

// One printed line put together piece by piece, as printf's %s and %d
// conversions with their widths and precisions would give it.
struct LineBuffer {
    char bytes[160];
    std::size_t length = 0;

    // The first n characters of text, padded with blanks to width on the
    // right (left-justified) or on the left.
    void text(const char* s, std::size_t n, std::size_t width, bool left) {
        const std::size_t pad = n < width ? width - n : 0;
        if (!left) {
            blanks(pad);
        }
        std::memcpy(bytes + length, s, n);
        length += n;
        if (left) {
            blanks(pad);
        }
    }
    // "%<width>.<digits>d": at least digits digits (zero-filled), the sign
    // before them, right-justified in width.
    void number(int value, std::size_t width, std::size_t digits) {
        char d[12];
        std::size_t n = 0;
        unsigned magnitude =
            value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        do {
            d[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (n < digits) {
            d[n++] = '0';
        }
        if (value < 0) {
            d[n++] = '-';
        }
        blanks(n < width ? width - n : 0);
        while (n > 0) {
            bytes[length++] = d[--n];
        }
    }
    void blanks(std::size_t n) {
        std::memset(bytes + length, ' ', n);
        length += n;
    }
};

// The text format_money gives for amount ("1,234,567"), written into out
// (16 bytes are enough for any amount); returns its length. Digits are put
// in from the right, with a comma before every group of three but the first.
std::size_t money_text(std::int32_t amount, char* out) {
    char reversed[16];
    std::size_t n = 0;
    std::uint32_t magnitude = amount < 0 ? 0u - static_cast<std::uint32_t>(amount)
                                         : static_cast<std::uint32_t>(amount);
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            reversed[n++] = ',';
        reversed[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    std::size_t length = 0;
    if (amount < 0)
        out[length++] = '-';
    while (n > 0)
        out[length++] = reversed[--n];
    return length;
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

void print_tournament_line(std::FILE* stream, const db::TournamentRecord& t) {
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

void print_golfer_line(std::FILE* stream, const db::GolferRecord& g) {
    // The listing of a big tour prints thousands of these lines: they are
    // built by hand with the widths of "%-5s%-22.22s%4d  %2.2d ",
    // "%10.10s   %3d %3d " and "%10.10s %3d %3d %3d\n", and written at once.
    LineBuffer line;
    line.text(listing_tour_label(g.tour), 4, 5, true);
    char name[16 + 2 + 16];
    const std::size_t last = field_length(g.last_name, sizeof g.last_name);
    const std::size_t first = field_length(g.first_name, sizeof g.first_name);
    std::memcpy(name, g.last_name, last);
    std::memcpy(name + last, ", ", 2);
    std::memcpy(name + last + 2, g.first_name, first);
    const std::size_t joined = last + 2 + first;
    line.text(name, joined < 22 ? joined : 22, 22, true);
    line.number(g.golfer_id, 4, 1);
    line.text("  ", 2, 0, true);
    line.number(g.age, 2, 2);
    line.text(" ", 1, 0, true);
    char money[16];
    std::size_t money_length = money_text(g.lifetime_money, money);
    line.text(money, money_length < 10 ? money_length : 10, 10, false);
    line.text("   ", 3, 0, true);
    line.number(g.prev_events_entered, 3, 1);
    line.text(" ", 1, 0, true);
    line.number(g.prev_events_finished, 3, 1);
    line.text(" ", 1, 0, true);
    money_length = money_text(g.prev_money_won, money);
    line.text(money, money_length < 10 ? money_length : 10, 10, false);
    line.text(" ", 1, 0, true);
    line.number(g.prev_first_places, 3, 1);
    line.text(" ", 1, 0, true);
    line.number(g.prev_second_places, 3, 1);
    line.text(" ", 1, 0, true);
    line.number(g.prev_third_places, 3, 1);
    line.text("\n", 1, 0, true);
    std::fwrite(line.bytes, 1, line.length, stream);
}

const ListingKind kTournamentListing = {print_tournament_heading,
                                        "\nListing continues on next page ...\n"};
const ListingKind kRosterListing = {print_roster_heading,
                                    "\nListing continues on next page .... \n"};

int print_listing_pages(const ListingIo& io, const ListingKind& kind,
                        const std::function<void(std::FILE*)>& print_line,
                        const std::function<bool()>& read_next) {
    const int page = listing_page_length(io.output);
    int counter = page;
    bool more = true;
    while (more) {
        if (counter == page) {
            kind.print_heading(io.stream, io.output);
            counter = kHeadingLines;
        }
        print_line(io.stream);
        ++counter;
        if (counter == page) {
            if (io.output == kOutputConsole) {
                std::fputs("\nPress any key to continue or \"Q\" to Quit ", io.stream);
                std::fflush(io.stream);
                const int key = io.read_key();
                if (key == 'Q' || key == 'q' || key == 0x1B) {
                    break;
                }
                io.clear_screen();
            } else {
                std::fputs(kind.printer_page_end, io.stream);
            }
        }
        more = read_next();
        if (io.output == kOutputPrinter && io.stop_requested()) {
            break;
        }
    }
    return counter;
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
