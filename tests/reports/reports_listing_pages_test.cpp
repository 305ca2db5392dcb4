// The listings' lines, headings and pages, byte for byte.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "reports/listings.h"
#include "reports/print_job.h"
#include "tests/reports/listing_capture.h"
#include "tests/reports/reports_support.h"
#include "tests/test_seed.h"

using report_test::capture;

namespace {

// What one of the listing's put functions appends to an empty page.
template <class Put> std::string page_of(Put put) {
    ListingPage page;
    put(&page);
    // The buffer is copied by its size, so a stray NUL in the page would reach the comparison
    // instead of ending it early.
    return fmt::to_string(page);
}

// A macro rather than a function, so a failure names the line of the test and a caller can stream
// its case after it with <<.
#define EXPECT_BYTES(expected, actual) EXPECT_TRUE(reports_test::same_bytes(expected, actual))

// Defined before both headings, which are built from it: constants of one file are initialised in
// the order they stand.
const std::string kRule(79, '-');
// Three lines with the rules above and below. They count towards a page's length: 3 + 20 records
// fill a console page, 3 + 57 a printed one.
const std::string kTournamentHeading =
    kRule + "\nTour StrtDate End-Date Tournament-Name   Tourmt-Location Rnd P1 P2 P3 P4 P5 TYP\n" +
    kRule + "\n";
const std::string kRosterHeading =
    kRule + "\nTour Name                ID-Num Age  LifeMoney   Evt Fin   MoneyWon 1ST 2ND 3RD\n" +
    kRule + "\n";

// The fifth par is left as the record starts out, and the expected lines show it as 0.
league::TournamentRecord tournament(int tour, const char* name, const char* location) {
    league::TournamentRecord t;
    t.tour = static_cast<std::int16_t>(tour);
    t.start_year = 26, t.start_month = 1, t.start_day = 8;
    t.end_year = 26, t.end_month = 1, t.end_day = 11;
    t.rounds = 4;
    t.par[0] = t.par[1] = t.par[2] = t.par[3] = 70;
    t.tournament_type = 1;
    // strncpy zeroes the rest of the field after a short text, but writes no NUL when the text
    // fills the field. The line functions must cope with both.
    std::strncpy(t.name, name, sizeof t.name);
    std::strncpy(t.location, location, sizeof t.location);
    return t;
}

// The second places are left as the record starts out. With 1 first and 3 third places the columns
// read 1, 0, 3, so two of them swapped would show.
league::GolferRecord golfer(int tour, const char* last, const char* first) {
    league::GolferRecord g;
    g.tour = static_cast<std::int16_t>(tour);
    g.golfer_id = 12;
    g.age = 7;
    std::strncpy(g.last_name, last, sizeof g.last_name);
    std::strncpy(g.first_name, first, sizeof g.first_name);
    g.lifetime_money = 1234567;
    g.prev_events_entered = 20;
    g.prev_events_finished = 18;
    g.prev_money_won = 999;
    g.prev_first_places = 1;
    g.prev_third_places = 3;
    return g;
}

TEST(ListingLines, TournamentLineCutsNameAndLocationTo17) {
    const std::string line = page_of([](ListingPage* page) {
        put_tournament_line(page, tournament(1, "Sony Open in Hawaii", "Waialae Country Club"));
    });
    // Both texts lose their end without a mark: "Sony Open in Hawaii" has 19 characters and keeps
    // "Sony Open in Hawa", and "Waialae Country Club" has 20 and keeps "Waialae Country C".
    EXPECT_BYTES(
        "PGA  26/01/08 26/01/11 Sony Open in Hawa Waialae Country C 4 70 70 70 70  0   1\n", line);
}

TEST(ListingLines, TournamentFieldsWithoutNulPrintAtMostTheirBytes) {
    league::TournamentRecord t = tournament(3, "", "Pebble");
    std::memset(t.name, 'N', sizeof t.name); // no NUL anywhere in the field
    t.par[4] = 72;
    t.tournament_type = 2;
    const std::string line = page_of([&](ListingPage* page) { put_tournament_line(page, t); });
    // "Pebble" is padded with 11 blanks to the same 17 places, so the round count stays in its
    // column. The fifth par, 72, stands apart from the other four.
    EXPECT_BYTES(
        "SENR 26/01/08 26/01/11 NNNNNNNNNNNNNNNNN Pebble            4 70 70 70 70 72   2\n", line);
}

TEST(ListingLines, TourLabelsWithUDefOutsideTheTours) {
    // Each label is four characters wide, "PGA " with a blank of its own, and the values just
    // outside 1 to 3 are tried on both sides.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "UDef"}, {1, "PGA "},  {2, "LPGA"},    {3, "SENR"},
        {4, "UDef"}, {-1, "UDef"}, {32767, "UDef"}};
    for (const auto& [tour, label] : cases) {
        // The expected label is a std::string, so the texts are compared and not two pointers.
        EXPECT_EQ(listing_tour_label(tour), label) << tour;
    }
    const std::string line =
        page_of([](ListingPage* page) { put_golfer_line(page, golfer(9, "Ng", "Al")); });
    // The fallback label must also come through the whole line, with the blank that fills the
    // five-place column.
    EXPECT_EQ(line.substr(0, 5), "UDef ");
}

TEST(ListingLines, GolferLineJoinsTheNameAndFormatsMoney) {
    const std::string line =
        page_of([](ListingPage* page) { put_golfer_line(page, golfer(2, "Smith", "John")); });
    // "Smith, John" takes 11 of the name's 22 places, then 12 stands right-aligned in four. The
    // age 7 prints as 07, since it has at least two digits.
    EXPECT_BYTES(
        "LPGA Smith, John             12  07  1,234,567    20  18        999   1   0   3\n", line);
}

TEST(ListingLines, GolferLineCutsLongNameAndLongMoney) {
    league::GolferRecord g = golfer(1, "", "Christopher");
    // Copies the 16 letters without the literal's NUL. With ", " they make 18 of the name's 22
    // places, which leaves four for the first name: "Chri".
    std::memcpy(g.last_name, "Vanderbilt-Smith", 16); // fills the field, no NUL
    // Written out this is 123,456,789, 11 characters for a column of 10, so the last digit is cut
    // off.
    g.lifetime_money = 123456789;
    g.prev_money_won = -1234;
    g.golfer_id = 4321;
    // Two digits are the age's minimum and not its limit: 104 prints in full and moves the rest of
    // the line one place to the right.
    g.age = 104;
    const std::string line = page_of([&](ListingPage* page) { put_golfer_line(page, g); });
    // The id 4321 fills its four places and so touches the name, as the format has no blank
    // between them.
    EXPECT_BYTES(
        "PGA  Vanderbilt-Smith, Chri4321  104 123,456,78    20  18     -1,234   1   0   3\n", line);
}

// The line printf gives a golfer with the listing's three formats, the
// names up to their first NUL (a full field has none).
std::string printf_golfer_line(const league::GolferRecord& g) {
    // strnlen stops at the field's 16 bytes, so a name that fills it is not read on into the next
    // field.
    const std::string name = std::string(g.last_name, strnlen(g.last_name, 16)) + ", " +
                             std::string(g.first_name, strnlen(g.first_name, 16));
    // The longest amount, -2,147,483,648, has 14 characters and fits with its NUL. Each amount is
    // copied before the next call, so the line holds even if format_money reuses its buffer.
    char money[2][16];
    std::snprintf(money[0], 16, "%s", format_money(g.lifetime_money));
    std::snprintf(money[1], 16, "%s", format_money(g.prev_money_won));
    // Far more than the widest line needs, about 100 bytes. Nothing is cut, so the lengths
    // snprintf returns add up to the true place for the next part.
    char want[200];
    int n = std::snprintf(want, sizeof want, "%-5s%-22.22s%4d  %2.2d ", listing_tour_label(g.tour),
                          name.c_str(), g.golfer_id, g.age);
    n += std::snprintf(want + n, sizeof want - n, "%10.10s   %3d %3d ", money[0],
                       g.prev_events_entered, g.prev_events_finished);
    std::snprintf(want + n, sizeof want - n, "%10.10s %3d %3d %3d\n", money[1], g.prev_first_places,
                  g.prev_second_places, g.prev_third_places);
    return want;
}

std::string golfer_line(const league::GolferRecord& g) {
    return page_of([&](ListingPage* page) { put_golfer_line(page, g); });
}

// The golfer line gives what the three printf formats of the line give, for
// any values a record can hold.
TEST(ListingLines, GolferLineEqualsItsPrintfFormatsForExtremeValues) {
    // 9999 still fits the four places of the id and 10000 does not. None of the values is a tour
    // from 1 to 3, so these lines carry the UDef label.
    const std::int16_t shorts[] = {INT16_MIN, -100, -5, 0, 7, 99, 100, 9999, 10000, INT16_MAX};
    const std::int32_t amounts[] = {INT32_MIN, -1234567, -1, 0, 999, 1000, 123456789, INT32_MAX};
    for (std::int16_t v : shorts) {
        for (std::int32_t m : amounts) {
            league::GolferRecord g = golfer(v, "O'Neil", "Pat");
            g.golfer_id = g.age = g.prev_events_entered = g.prev_events_finished = v;
            g.prev_first_places = g.prev_second_places = g.prev_third_places = v;
            g.lifetime_money = m;
            // Negating INT32_MIN overflows, which is undefined, so the largest amount stands in
            // for it.
            g.prev_money_won = m == INT32_MIN ? INT32_MAX : -m;
            EXPECT_BYTES(printf_golfer_line(g), golfer_line(g)) << v << " " << m;
        }
    }
}

// Names are bytes: line feeds of their own (printed, or cut off with the
// rest of a long name), CP437 letters at 0x80 and above, which are not UTF-8
// and count one place each, and fields filled to their end without a NUL.
TEST(ListingLines, GolferLineEqualsItsPrintfFormatsForNamesOfAnyBytes) {
    struct Case {
        const char* last;
        const char* first;
        std::int32_t money;
    };
    const std::vector<Case> cases = {
        {"Smith", "John", 1234567},
        {"Sm\nith", "John", 1234567},
        {"Smith", "\nJohn", 5},
        {"Smith", "Jo\n\nhn", -5},
        {"Vanderbilt-Smith", "Chri\n", 0}, // cut before the feed
        {"\n", "\n", 123456789},
        {"M\x81ller", "J\x82r\x93me", 99},
        {"\x8E\x99\x9A\x81\x84\x94\xE1\xA4\xA5\x80\x87\x82\x90\x85\x8A\x88", "\xC9\xCD\xBB", 1000},
        {"Ng", "Al", -1}};
    for (const Case& c : cases) {
        // Empty names zero both fields first, so the copies below need to bring no NUL. A name of
        // 16 bytes then leaves none in its field.
        league::GolferRecord g = golfer(1, "", "");
        std::memcpy(g.last_name, c.last, std::strlen(c.last));
        std::memcpy(g.first_name, c.first, std::strlen(c.first));
        g.lifetime_money = c.money;
        EXPECT_BYTES(printf_golfer_line(g), golfer_line(g)) << reports_test::readable(c.last);
    }
}

// The same for the figures a roster holds, around every place where a
// figure takes one more digit or an amount one more group, and for names of
// every length and every kind of byte.
TEST(ListingLines, GolferLineEqualsItsPrintfFormatsForUsualFigures) {
    // Each pair, such as 99 and 100, lies on either side of one more digit.
    const int edges[] = {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000};
    const std::int32_t money_edges[] = {0,        9,        10,       999,     1000,
                                        99999,    100000,   999999,   1000000, 9999999,
                                        10000000, 99999999, 100000000};
    const std::string name_bytes = std::string("Lf ,'-\n\x81\x82\x94\xA4\xC9\xE1\xFF");
    const std::uint32_t seed = fqtest::test_seed(11);
    // Adds the seed's text to a failure in this test. The draws use the generator with % rather
    // than a library distribution, whose results may differ between libraries, so a seed gives the
    // same records again.
    SCOPED_TRACE(fqtest::seed_trace(seed));
    std::mt19937 rng(seed);
    // Half the draws are an edge and half lie from 0 to 999. The limit then caps them: an age
    // drawn as 9999 becomes 100.
    const auto figure = [&](int limit) {
        const int v = rng() % 2 ? edges[rng() % 10] : static_cast<int>(rng() % 1000);
        return static_cast<std::int16_t>(std::min(v, limit));
    };
    // Lengths run from 0 to 16, and 16 leaves no NUL. The bytes after a shorter name stay as the
    // new record has them, so each round needs a fresh record.
    const auto name = [&](char* field) {
        const std::size_t n = rng() % 17;
        for (std::size_t i = 0; i < n; ++i)
            field[i] = name_bytes[rng() % name_bytes.size()];
    };
    for (int i = 0; i < 20000; ++i) {
        league::GolferRecord g;
        // 0 to 4 covers the three tours and one value without a label of its own on each side.
        g.tour = static_cast<std::int16_t>(rng() % 5);
        name(g.last_name);
        name(g.first_name);
        g.golfer_id = figure(10000);
        g.age = figure(100);
        g.prev_events_entered = figure(1000);
        g.prev_events_finished = figure(1000);
        g.prev_first_places = figure(1000);
        g.prev_second_places = figure(1000);
        g.prev_third_places = figure(1000);
        const auto amount = [&] {
            const std::int32_t edge = money_edges[rng() % 13];
            // A draw below a random edge makes short amounts as usual as long ones; one draw over
            // the whole range would nearly always have eight digits. The + 1 includes the edge and
            // keeps the divisor from being 0.
            return rng() % 2 ? edge : static_cast<std::int32_t>(rng() % (edge + 1));
        };
        g.lifetime_money = amount();
        g.prev_money_won = amount();
        // ASSERT stops at the first difference, as one fault could otherwise report thousands of
        // records.
        ASSERT_TRUE(reports_test::same_bytes(printf_golfer_line(g), golfer_line(g))) << i;
    }
}

// The tournament line gives what its printf formats give: the dates in at
// least two digits with the sign before them, the name and the location
// cut to 17 bytes (CP437 letters, fields without a NUL), for any values.
TEST(ListingLines, TournamentLineEqualsItsPrintfFormats) {
    const std::int16_t shorts[] = {INT16_MIN, -100, -5, 0, 7, 99, 100, INT16_MAX};
    const std::vector<std::string> texts = {"", "Pebble", "Sony Open in Hawaii",
                                            "Club de Golf M\x82xico \x81 Sur",
                                            std::string(32, '\x94')};
    for (std::int16_t v : shorts) {
        for (const std::string& text : texts) {
            // The empty texts zero both fields, so the copies below end in a NUL unless they fill
            // the field. The text of 32 bytes does that to the name.
            league::TournamentRecord t = tournament(v, "", "");
            std::memcpy(t.name, text.data(), text.size());
            std::memcpy(t.location, text.data(), std::min<std::size_t>(text.size(), 20));
            t.start_year = t.start_month = t.start_day = v;
            t.end_year = t.end_month = t.end_day = v;
            t.rounds = t.par[0] = t.par[1] = t.par[2] = t.par[3] = t.par[4] = v;
            t.tournament_type = v;
            // The precision is the shorter of the text and 17, while the width stays 17: "Pebble"
            // gives 6 and is padded, a name of 19 gives 17 and is cut.
            const int name = static_cast<int>(std::min<std::size_t>(strnlen(t.name, 32), 17));
            const int location =
                static_cast<int>(std::min<std::size_t>(strnlen(t.location, 32), 17));
            char want[300];
            // %2.2d means at least two digits without the sign: 7 gives 07, -5 gives -05 and 100
            // stays 100.
            int n = std::snprintf(want, sizeof want, "%-5s%2.2d/%2.2d/%2.2d ",
                                  listing_tour_label(v), v, v, v);
            n += std::snprintf(want + n, sizeof want - n, "%2.2d/%2.2d/%2.2d %-17.*s ", v, v, v,
                               name, t.name);
            n += std::snprintf(want + n, sizeof want - n, "%-17.*s %1d %2d ", location, t.location,
                               v, v);
            n += std::snprintf(want + n, sizeof want - n, "%2d %2d %2d %2d  ", v, v, v, v);
            std::snprintf(want + n, sizeof want - n, " %1d\n", v);
            EXPECT_BYTES(want, page_of([&](ListingPage* page) { put_tournament_line(page, t); }))
                << v << " " << reports_test::readable(text);
        }
    }
}

TEST(ListingHeadings, PrinterStartsWithFormFeedConsoleDoesNot) {
    EXPECT_BYTES(kTournamentHeading, page_of([](ListingPage* page) {
                     put_listing_heading(page, kTournamentListing, kOutputConsole);
                 }));
    EXPECT_BYTES("\f" + kTournamentHeading, page_of([](ListingPage* page) {
                     put_listing_heading(page, kTournamentListing, kOutputPrinter);
                 }));
    EXPECT_BYTES(kRosterHeading, page_of([](ListingPage* page) {
                     put_listing_heading(page, kRosterListing, kOutputConsole);
                 }));
    EXPECT_BYTES("\f" + kRosterHeading, page_of([](ListingPage* page) {
                     put_listing_heading(page, kRosterListing, kOutputPrinter);
                 }));
}

// A run of the page loop over `records` numbered lines, with the keys the
// user presses at the console page ends and the record after which Esc is
// waiting on the printer (0: never).
struct PageRun {
    std::string bytes;
    // What print_listing_pages returned. It includes the heading's lines, as a console page of 20
    // records shows with 23.
    int counter = 0;
    int clears = 0;
    // Counts each request for a key, also those made after the given keys have run out.
    int keys_read = 0;
};

PageRun run_pages(int output, const ListingKind& kind, int records, std::vector<int> keys = {},
                  int esc_after = 0) {
    PageRun run;
    int current = 1;
    run.bytes = capture([&](std::FILE* f) {
        ListingIo io;
        io.stream = f;
        io.output = output;
        io.read_key = [&] {
            // Past the given keys an ordinary key is returned, so the listing goes on and the
            // index stays within the vector.
            const int k = run.keys_read < static_cast<int>(keys.size()) ? keys[run.keys_read] : 'x';
            ++run.keys_read;
            return k;
        };
        io.clear_screen = [&] {
            ++run.clears;
            // Written into the same stream as the lines, so the bytes show where the clearing came
            // and not just that it did.
            std::fputs("<clear>", f);
        };
        io.stop_requested = [&] { return esc_after != 0 && current > esc_after; };
        // With 3 records it answers true for 2 and 3 and false for 4, which ends the listing.
        const auto read_next = [&] { return ++current <= records; };
        run.counter = print_listing_pages(
            io, kind,
            [&](ListingPage* page) { fmt::format_to(fmt::appender(*page), "L{:02}\n", current); },
            read_next);
        // The end gets no record count, only the counter. From that it must tell a listing that
        // stopped within a page from one whose last line filled it.
        print_listing_end(f, output, run.counter);
    });
    return run;
}

std::string lines(int from, int to) {
    std::string s;
    char buf[8];
    for (int i = from; i <= to; ++i) {
        // Must match the line that run_pages puts out. The buffer holds numbers of up to five
        // digits with the feed and the NUL.
        std::snprintf(buf, sizeof buf, "L%02d\n", i);
        s += buf;
    }
    return s;
}

// The line before has ended already, so the leading feed leaves a blank line. Neither prompt ends
// in a feed, and the cursor stays behind it.
const std::string kMorePrompt = "\nPress any key to continue or \"Q\" to Quit ";
const std::string kReturnPrompt = "\nPress any key to Return to menu ... ";
const std::string kEndOfListing = "\nEnd of Listing\n\f";

TEST(ListingPages, ConsoleShortListingEndsWithReturnPrompt) {
    PageRun run = run_pages(kOutputConsole, kTournamentListing, 3);
    EXPECT_BYTES(kTournamentHeading + lines(1, 3) + kReturnPrompt, run.bytes);
    // The end of the listing just writes its prompt; it has no read_key to call, so waiting for
    // that key is left to the caller.
    EXPECT_EQ(run.keys_read, 0);
}

TEST(ListingPages, ConsoleLastLineOnThePagesLastLineEndsWithThePagePrompt) {
    PageRun run = run_pages(kOutputConsole, kRosterListing, 20);
    // The page is full before the loop knows that no record follows, so the prompt comes and its
    // key clears the screen. No second heading and no return prompt may follow.
    EXPECT_BYTES(kRosterHeading + lines(1, 20) + kMorePrompt + "<clear>", run.bytes);
    EXPECT_EQ(run.counter, 23);
    EXPECT_EQ(run.keys_read, 1);
}

TEST(ListingPages, ConsoleGoesOnPageByPageAndStopsAtQ) {
    for (int stop : std::vector<int>{'Q', 'q', 0x1B}) {
        // 45 records make pages of 20, 20 and 5. The blank goes on past the first page and the
        // second key stops at the next prompt.
        PageRun run = run_pages(kOutputConsole, kTournamentListing, 45, {' ', stop});
        EXPECT_BYTES(kTournamentHeading + lines(1, 20) + kMorePrompt + "<clear>" +
                         kTournamentHeading + lines(21, 40) + kMorePrompt,
                     run.bytes)
            << stop;
        // The stopping key leaves the page as it is: just the first prompt was followed by a
        // clearing.
        EXPECT_EQ(run.clears, 1);
    }
    // An arrow key is just another key: the listing goes on to its end.
    PageRun run = run_pages(kOutputConsole, kTournamentListing, 45, {0x4800, 0x5000});
    EXPECT_BYTES(kTournamentHeading + lines(1, 20) + kMorePrompt + "<clear>" + kTournamentHeading +
                     lines(21, 40) + kMorePrompt + "<clear>" + kTournamentHeading + lines(41, 45) +
                     kReturnPrompt,
                 run.bytes);
}

// On the console a line goes out in UTF-8, character for character: the
// letters of code page 437 as themselves, a control byte a name may hold as
// its picture, never as a code; the printer gets the code page's bytes.
TEST(ListingPages, TheConsoleGetsEveryNameInUtf8AndThePrinterItsBytes) {
    league::GolferRecord g;
    g.golfer_id = 412;
    g.tour = 2;
    // The literal is split because b and e are hex digits and would be read as part of the escape.
    std::strcpy(g.last_name, "\x8f""berg");           // Åberg
    std::strcpy(g.first_name, "In\xa4s\x1b[2J");     // Iñs, an escape and its sequence
    const auto one_line = [&](int output) {
        return capture([&](std::FILE* f) {
            ListingIo io;
            io.stream = f;
            io.output = output;
            // The key and clearing callbacks stay unset, as one record never fills a page and so
            // never reaches the prompt.
            io.stop_requested = [] { return false; };
            print_listing_pages(io, kRosterListing, [&](ListingPage* page) { put_golfer_line(page, g); },
                                [] { return false; });
        });
    };
    const std::string console = one_line(kOutputConsole);
    const std::string printed = one_line(kOutputPrinter);
    // The name is 5 + 2 + 8 = 15 bytes with the escape counted as one. Seven blanks fill it to 22
    // places, and an eighth comes from the id's four-place column.
    const std::string line_bytes = "LPGA \x8f""berg, In\xa4s\x1b[2J        412";
    EXPECT_NE(printed.find(line_bytes), std::string::npos) << printed;
    EXPECT_NE(console.find("LPGA \u00c5berg, In\u00f1s\u2190[2J        412"), std::string::npos) << console;
    EXPECT_EQ(console.find('\x1b'), std::string::npos);
    // The columns after the name stand where the printer has them, counted
    // in characters.
    const auto column_of_id = [](const std::string& text, bool utf8) {
        // The headings hold no 412, so the first one found is the id. The search back for a feed
        // then gives the start of its line.
        const std::size_t at = text.find("412");
        std::size_t line = text.rfind('\n', at) + 1, n = 0;
        // In UTF-8 the bytes of the form 10xxxxxx continue a character and are not counted. Both
        // texts give 28: five for the tour, 22 for the name and one blank before the id.
        for (std::size_t i = line; i < at; ++i)
            n += !utf8 || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        return n;
    };
    EXPECT_EQ(column_of_id(console, true), column_of_id(printed, false));
}

TEST(ListingPages, PrinterFullPageEndsWithContinuesNoteAndNoEndOfListing) {
    PageRun run = run_pages(kOutputPrinter, kTournamentListing, 57);
    // The note comes although no record follows, since the page was full first. The end of the
    // listing then adds nothing, not even its form feed.
    EXPECT_BYTES("\f" + kTournamentHeading + lines(1, 57) +
                     "\nListing continues on next page ...\n",
                 run.bytes);
    // The roster's note is not the tournaments' one: it has four dots and a blank before the feed.
    run = run_pages(kOutputPrinter, kRosterListing, 57);
    EXPECT_BYTES("\f" + kRosterHeading + lines(1, 57) + "\nListing continues on next page .... \n",
                 run.bytes);
}

TEST(ListingPages, PrinterSecondPageStartsWithFormFeedAndEndsTheListing) {
    PageRun run = run_pages(kOutputPrinter, kRosterListing, 58);
    // Record 58 opens a page of its own with a form feed and the whole heading, and this page, not
    // being full, gets the closing note.
    EXPECT_BYTES("\f" + kRosterHeading + lines(1, 57) + "\nListing continues on next page .... \n" +
                     "\f" + kRosterHeading + lines(58, 58) + kEndOfListing,
                 run.bytes);
    EXPECT_EQ(run.keys_read, 0);
}

TEST(ListingPages, PrinterEscStopsAfterTheCurrentLine) {
    PageRun run = run_pages(kOutputPrinter, kTournamentListing, 100, {}, 5);
    EXPECT_BYTES("\f" + kTournamentHeading + lines(1, 5) + kEndOfListing, run.bytes);
    // Esc on the line that ended a page: no end note.
    run = run_pages(kOutputPrinter, kTournamentListing, 100, {}, 57);
    // The page's own note is written before the stop takes effect, and the full page then leaves
    // the end note out, just as without Esc.
    EXPECT_BYTES("\f" + kTournamentHeading + lines(1, 57) +
                     "\nListing continues on next page ...\n",
                 run.bytes);
}

// A printed listing's job holds the job bytes of the pages that the same
// listing writes to a stream: lines of every length, some with line feeds
// of their own inside, pages over many of the job's blocks, and a stop by
// Esc.
TEST(ListingPages, APrintedListingsJobHoldsItsPagesAsJobBytes) {
    struct Case {
        int records, esc_after;
    };
    // Less than a page, exactly one page, many pages, and a stop in the middle of a page.
    for (const Case c : {Case{3, 0}, Case{57, 0}, Case{2500, 0}, Case{300, 130}}) {
        int current = 1;
        const auto put_line = [&](ListingPage* page) {
            // 37 and 159 share no divisor, so 159 records in a row take every length from 1 to 159
            // once. Record 1 has 38 characters and record 5 has 27.
            const int length = 1 + (current * 37) % 159;
            // Every fifth record has feeds at places 4, 13, 22 and so on, so record 5 holds three
            // of its own before the one that ends it.
            for (int i = 0; i < length; ++i)
                page->push_back(current % 5 == 0 && i % 9 == 4
                                    ? '\n'
                                    : static_cast<char>('a' + (current + i) % 26));
            page->push_back('\n');
        };
        const auto read_next = [&] { return ++current <= c.records; };
        const auto stop = [&] { return c.esc_after != 0 && current > c.esc_after; };
        const std::string text = capture([&](std::FILE* f) {
            ListingIo io;
            io.stream = f;
            io.output = kOutputPrinter;
            io.stop_requested = stop;
            // The pages are written while this call's arguments are worked out, so they come
            // before the end of the listing.
            print_listing_end(f, io.output,
                              print_listing_pages(io, kRosterListing, put_line, read_next));
        });

        // Made anew for each case and declared before the job, so it is destroyed after it.
        reports_test::ScratchDir dir;
        // The callbacks share this counter and the first run has used it up. Without the reset the
        // second listing would start past its last record.
        current = 1;
        PrintJob job;
        ListingIo io;
        io.stream = job.stream();
        io.output = kOutputPrinter;
        io.stop_requested = stop;
        const int counter = print_listing_pages(io, kRosterListing, put_line, read_next);
        // Has to come before close, or the job's file would lack the end of the listing.
        print_listing_end(io.stream, io.output, counter);
        const PrintJobResult r = job.close();
        ASSERT_TRUE(r.ok) << r.message;
        // The captured text is turned into job bytes first, as the two runs differ in form and not
        // in content.
        EXPECT_BYTES(print_job_bytes(text), reports_test::read_file(r.path)) << c.records;
    }
}

} // namespace
