// The lines, headings and pages of the tournament and roster listings.
#include "reports/listings.h"

#include <string_view>

#include "reports/text_format.h"
#include "charset/cp437.h"
#include "ui/kit.h"

using reports::Digits;
using reports::field_text;
using reports::Money;
using reports::RecordText;

namespace {

constexpr int kConsolePageLines = 23;
constexpr int kPrinterPageLines = 60;
constexpr int kHeadingLines = 3;

constexpr const char kRule[] =
    "-------------------------------------------------------------------------------"; // 79

// A form feed starts every printed page.
const char* page_start(int output) {
    return output == kOutputPrinter ? "\f" : "";
}

} // namespace

const char* listing_tour_label(int tour) {
    static const char* const kLabels[] = {"UDef", "PGA ", "LPGA", "SENR"};
    return tour >= 0 && tour <= 3 ? kLabels[tour] : kLabels[0];
}

int listing_page_length(int output) {
    return output == kOutputPrinter ? kPrinterPageLines : kConsolePageLines;
}

void put_listing_heading(ListingPage* page, const ListingKind& kind, int output) {
    fmt::format_to(fmt::appender(*page), "{}{}\n{}\n{}\n", page_start(output), kRule,
                   kind.column_heads, kRule);
}

void put_tournament_line(ListingPage* page, const league::TournamentRecord& t) {
    // The dates as YY/MM/DD, the name and the location in 17 places each
    // (their fields need not end in a NUL), the rounds, the five pars and
    // the tournament type.
    fmt::format_to(fmt::appender(*page),
                   "{:<5}{}/{}/{} {}/{}/{} {:<17.17} {:<17.17} {} {:2} {:2} {:2} {:2} {:2}   {}\n",
                   listing_tour_label(t.tour), Digits{t.start_year, 2}, Digits{t.start_month, 2},
                   Digits{t.start_day, 2}, Digits{t.end_year, 2}, Digits{t.end_month, 2},
                   Digits{t.end_day, 2}, RecordText(t.name),
                   RecordText(t.location), t.rounds, t.par[0],
                   t.par[1], t.par[2], t.par[3], t.par[4], t.tournament_type);
}

void put_golfer_line(ListingPage* page, const league::GolferRecord& g) {
    // "Last, First" in 22 places, the ID, the age in two digits, the
    // lifetime money, the events entered and finished, last season's money
    // and its first, second and third places. An amount too long for its 10
    // places keeps its first 10 characters.
    fmt::format_to(fmt::appender(*page),
                   "{:<5}{:<22.22}{:4}  {} {:>10.10}   {:3} {:3} {:>10.10} {:3} {:3} {:3}\n",
                   listing_tour_label(g.tour),
                   RecordText::name(g.last_name, g.first_name),
                   g.golfer_id, Digits{g.age, 2}, Money{g.lifetime_money}, g.prev_events_entered,
                   g.prev_events_finished, Money{g.prev_money_won}, g.prev_first_places,
                   g.prev_second_places, g.prev_third_places);
}

const ListingKind kTournamentListing = {
    "Tour StrtDate End-Date Tournament-Name   Tourmt-Location Rnd P1 P2 P3 P4 P5 TYP",
    "\nListing continues on next page ...\n"};
const ListingKind kRosterListing = {
    "Tour Name                ID-Num Age  LifeMoney   Evt Fin   MoneyWon 1ST 2ND 3RD",
    "\nListing continues on next page .... \n"};

void console_character(std::string& out, std::uint8_t c) {
    if (c == '\n' || (c >= 0x20 && c < 0x7F))
        out.push_back(static_cast<char>(c));
    else // a letter of the code page, or the picture of a control byte
        charset::append_utf8(out, charset::cp437_to_unicode(c));
}

int print_listing_pages(const ListingIo& io, const ListingKind& kind,
                        const std::function<void(ListingPage* page)>& put_line,
                        const std::function<bool()>& read_next) {
    const int length = listing_page_length(io.output);
    ListingPage page;
    std::string utf8;
    const auto write_page = [&] {
        if (io.output == kOutputConsole) {
            // The terminal reads UTF-8: every character of the page as the
            // screens draw it, one character a byte so that the columns stay.
            utf8.clear();
            for (const char c : std::string_view(page.data(), page.size()))
                console_character(utf8, static_cast<std::uint8_t>(c));
            std::fwrite(utf8.data(), 1, utf8.size(), io.stream);
        } else {
            std::fwrite(page.data(), 1, page.size(), io.stream);
        }
        page.clear();
    };
    int counter = length;
    bool more = true;
    while (more) {
        if (counter == length) {
            put_listing_heading(&page, kind, io.output);
            counter = kHeadingLines;
        }
        put_line(&page);
        ++counter;
        if (counter == length) {
            if (io.output == kOutputConsole) {
                write_page();
                std::fputs("\nPress any key to continue or \"Q\" to Quit ", io.stream);
                std::fflush(io.stream);
                const int key = io.read_key();
                if (key == 'Q' || key == 'q' || key == kKeyEsc) {
                    break;
                }
                io.clear_screen();
            } else {
                page.append(std::string_view(kind.printer_page_end));
                write_page();
            }
        }
        more = read_next();
        if (io.output == kOutputPrinter && io.stop_requested()) {
            break;
        }
    }
    write_page();
    return counter;
}

int print_source_pages(const ListingIo& io, const ListingSource& source) {
    return print_listing_pages(io, *source.kind, source.put_line,
                               [&] { return source.read_next() == 0; });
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
