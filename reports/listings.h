// The tournament listing and the golfer roster listing: one line per record,
// on the console (plain text while the full screen is suspended) or on the
// printer (a print job), with a heading at the top of every page.
//
// A console page is 23 lines, a printed page 60; the heading counts as 3 of
// them. At a full console page the user presses a key for the next page (Q or
// Esc stops); a full printed page ends with a note that the listing goes on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "league/records.h"
#include "reports/report_output.h"

// The menu handlers. list_tournaments takes 1 to 3 for the schedule of one
// tour (by end date) or 4 for all tours (by end date, then tour); list_roster
// takes the tour (1 to 3) and lists its golfers by name.
void list_tournaments(int selection);
void list_roster(int tour);

// "PGA ", "LPGA", "SENR" for the tours, "UDef" for 0 and any other value.
const char* listing_tour_label(int tour);
// 23 on the console, 60 on the printer.
int listing_page_length(int output);

// A page of a listing while it is put together, before it goes to the
// stream whole.
using ListingPage = fmt::memory_buffer;

// What tells the two listings apart in the page loop.
struct ListingKind {
    const char* column_heads;     // the heading's line between its two rules
    const char* printer_page_end; // printed at the foot of a full printed page
};
extern const ListingKind kTournamentListing;
extern const ListingKind kRosterListing;

// The heading and the lines, each appended to the page being put together
// (fmt::format_to(fmt::appender(*page), ...)).
void put_listing_heading(ListingPage* page, const ListingKind& kind, int output);
void put_tournament_line(ListingPage* page, const league::TournamentRecord& t);
void put_golfer_line(ListingPage* page, const league::GolferRecord& g);

// The page loop's contact with the user.
struct ListingIo {
    std::FILE* stream = nullptr;
    int output = kOutputConsole;          // or kOutputPrinter
    std::function<int()> read_key;        // console: the key at a page end
    std::function<void()> clear_screen;   // console: before the next page
    std::function<bool()> stop_requested; // printer: Esc waiting between lines
};

// One byte of a console page as the terminal gets it, in UTF-8: a line feed
// and printable ASCII as they are, a letter of code page 437 as its Unicode
// letter, any other control byte as the picture the screens draw for it
// (nothing a name holds reaches the terminal as a control code).
void console_character(std::string& out, std::uint8_t c);

// Puts the current record's line on the page with put_line, then reads the
// next with read_next (false at the end), page by page; each page goes to
// the stream whole, before the console's prompt at its end. Returns the
// line counter at the end: equal to the page length when the last page is
// full or the user stopped at a page end.
int print_listing_pages(const ListingIo& io, const ListingKind& kind,
                        const std::function<void(ListingPage* page)>& put_line,
                        const std::function<bool()>& read_next);

// The listing's last words when the counter shows a part-filled page: the
// console's "Return to menu" prompt (the key is read by the caller) or the
// printer's end note with its form feed.
void print_listing_end(std::FILE* stream, int output, int counter);

// What one listing reads and prints: the first and next record of its
// selection on the open store (0 or the store's error code) and the line of
// the record read last.
struct ListingSource {
    const ListingKind* kind = nullptr;
    std::function<int()> read_first;
    std::function<int()> read_next;
    std::function<void(ListingPage* page)> put_line;
};
ListingSource tournament_source(int selection);
ListingSource roster_source(int tour);

// The pages of a source whose first record has been read.
int print_source_pages(const ListingIo& io, const ListingSource& source);

// The whole listing as the menu runs it: asks Console or Printer, opens the
// store, prints, closes everything and redraws the screen.
void run_listing(const ListingSource& source);
