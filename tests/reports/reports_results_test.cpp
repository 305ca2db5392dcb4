// The finishers and cut pages, byte for byte, with the default codes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reports/report_output.h"
#include "reports/results_report.h"
#include "season/week.h"
#include "tests/reports/reports_support.h"

using namespace reports_test;
using namespace reports_test::codes;

namespace {

// Both sides use it: printed() puts it in CurrentWeek, and golden_header() stamps it, so stamp 0
// reads "02-00000".
constexpr int kWeek = 2;

// Only ever lengthens: a text of n bytes or more comes back whole. The "Low, Bo" line below is 44
// bytes, one over its column of 43, and is expected uncut. Names that the page cuts must therefore
// be written already cut.
std::string pad(const std::string& s, std::size_t n) {
    return s.size() >= n ? s : s + std::string(n - s.size(), ' ');
}

// The total is added up here from the rounds given, so a test can't state one that disagrees with
// them. Rounds left out keep the value a new GolferWeekResult gives them; the page for "High"
// expects them as 00.
GolferWeekResult finisher(const char* last, const char* first, std::vector<int> rounds,
                          std::int32_t money) {
    GolferWeekResult r;
    // A 15-character name such as Villanueva-Ruiz fills the whole count, so strncpy adds no
    // terminator. The name then ends only where r already held a zero after it.
    std::strncpy(r.last_name, last, 15);
    std::strncpy(r.first_name, first, 15);
    int total = 0;
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        r.round_strokes[i] = static_cast<std::int16_t>(rounds[i]);
        total += rounds[i];
    }
    r.total_strokes = static_cast<std::int16_t>(total);
    r.money = money;
    return r;
}

// Fills slot 0 only. The dates and the name must agree with title(), which spells them out again
// for the expected pages.
WeekResults week_of(std::vector<GolferWeekResult> finishers, int rounds) {
    WeekResults w;
    league::TournamentRecord& t = w.tournaments[0];
    t.tour = 1;
    std::strcpy(t.name, "Pga Open");
    t.start_year = 91;
    t.start_month = 1;
    t.start_day = 10;
    t.end_year = 91;
    t.end_month = 1;
    t.end_day = 13;
    t.rounds = static_cast<std::int16_t>(rounds);
    w.finishers[0] = std::move(finishers);
    // Tests may list finishers in any order. The expected pages rely on this step for fewest
    // strokes first, and for Able before Baker when both have 280.
    sort_and_place_finishers(&w.finishers[0]);
    return w;
}

// Sets the week and the printer profile before each print, as both are globals that another test
// may have changed. The result is built from the size, not from a terminator, because the printer
// codes contain zero bytes.
template <class Print> std::string printed(Print print) {
    CurrentWeek = kWeek;
    printer_profile = default_printer_profile();
    char* out = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&out, &size);
    print(f);
    // A memory stream brings out and size up to date only on a flush or close, so the close must
    // come before they are read. The buffer then belongs to the caller, hence the free.
    std::fclose(f);
    std::string s(out, size);
    std::free(out);
    return s;
}

// (A function: the codes are globals of another file.)
std::string title() {
    return kBoldOn + "\n       Pga Open  TOURNAMENT RESULTS  91/01/10-01/13\n" + kBoldOff + "\n" +
           kPitch12;
}

// The three characters "  $" and the 40 of the amount make 43, the width the golfer lines are
// padded to. The right column so starts at the same place on both kinds of line.
std::string money_cell(const char* money) {
    return kBoldOn + "  $" + pad(money, 40) + kBoldOff;
}

TEST(FinishersPage, MoneyLinesOverTheirGolfersTiesSharingOneNamesCutAndDotted) {
    // The 282 is listed first and printed last. Villanueva-Ruiz (281) and the last golfer (282)
    // differ in strokes but share one "500" line: it's equal money that joins golfers, not equal
    // scores.
    const WeekResults w = week_of(
        {
            finisher("\x99hman", "Ola", {70, 70, 71, 71}, 500),
            finisher("Baker", "Al", {70, 70, 70, 70}, 1000),
            finisher("Villanueva-Ruiz", "Maximiliano", {70, 70, 70, 71}, 500),
            finisher("Able", "Tom", {70, 70, 70, 70}, 1000),
        },
        4);
    // The name takes 22 places: at most 21 characters, then dots. "Villanueva-Ruiz, " is 17, so
    // four letters of the first name remain and one dot follows.
    const std::string expected =
        golden_header(kWeek, 0) + title() +                                  //
        sp(9) + money_cell("1,000") + "\n" +                                 //
        sp(9) + pad("Able, Tom.............70-70-70-70-280", 43) + "\n" +    //
        sp(9) + pad("Baker, Al.............70-70-70-70-280", 43) + "\n" +    //
        sp(9) + money_cell("500") + "\n" +                                   //
        sp(9) + pad("Villanueva-Ruiz, Maxi.70-70-70-71-281", 43) + "\n" +    //
        sp(9) + pad("\x99hman, Ola............70-70-71-71-282", 43) + "\n" + //
        "\f" + kNormal;
    EXPECT_TRUE(
        same_bytes(expected, printed([&](std::FILE* f) { print_finishers_page(f, w, 0, 0); })));

    // No finishers: the heading and no body.
    const WeekResults none = week_of({}, 4);
    // The form feed and the reset to normal print are still expected on an empty page.
    EXPECT_TRUE(same_bytes(golden_header(kWeek, 7) + title() + "\f" + kNormal,
                           printed([&](std::FILE* f) { print_finishers_page(f, none, 0, 7); })));
}

// Figures a damaged or hand-made file may hold print as printf prints them:
// rounds and totals beyond their places or below zero, money below zero and
// at the limits.
TEST(FinishersPage, FiguresOutsideTheirUsualRangePrintAsPrintfDoes) {
    // Odd's total is 70 - 5 + 101 + 9 = 175. Low's -32768 is the least a 16-bit total can hold, so
    // it's stored unchanged.
    const WeekResults w = week_of(
        {
            finisher("Odd", "Al", {70, -5, 101, 9}, -1234567),
            finisher("Low", "Bo", {-32768, 0, 0, 0}, INT32_MIN),
            finisher("High", "Cy", {999, 999}, INT32_MAX),
        },
        4);
    // Builds a golfer line with the formats the page should match: %02d gives "-5" and "101" for
    // rounds outside two digits, and the total has at least three digits. All four rounds must be
    // passed, as missing ones aren't filled in here.
    auto line = [](const char* name, std::vector<int> rounds) {
        std::string s = name;
        s.resize(22, '.');
        int total = 0;
        char text[16];
        for (int r : rounds) {
            std::snprintf(text, sizeof text, "%02d-", r);
            s += text;
            total += r;
        }
        std::snprintf(text, sizeof text, "%03d", static_cast<std::int16_t>(total));
        return s + text;
    };
    // By strokes: Low (-32768), Odd (175), High (1998), all in the left column.
    const std::string expected =
        golden_header(kWeek, 0) + title() +                                //
        sp(9) + money_cell("-2,147,483,648") + "\n" +                      //
        sp(9) + pad(line("Low, Bo", {-32768, 0, 0, 0}), 43) + "\n" +       //
        sp(9) + money_cell("-1,234,567") + "\n" +                          //
        sp(9) + pad(line("Odd, Al", {70, -5, 101, 9}), 43) + "\n" +        //
        sp(9) + money_cell("2,147,483,647") + "\n" +                       //
        sp(9) + pad(line("High, Cy", {999, 999, 0, 0}), 43) + "\n" + "\f" + //
        kNormal;
    EXPECT_TRUE(
        same_bytes(expected, printed([&](std::FILE* f) { print_finishers_page(f, w, 0, 0); })));
}

// 60 finishers with different money: 27 in each column of 54 lines, and the
// six left over on a further page (a full field is never cut short). The
// right column starts with a money line even where its first finisher
// shares the money of the last one on the left.
TEST(FinishersPage, TwoColumnsOfFiftyFourLinesAndAFurtherPageForTheRest) {
    std::vector<GolferWeekResult> list;
    // Golfer 27 gets the money of golfer 26: 100000 - 2600 = 97400. They meet at the column break,
    // the last on the left and the first on the right, so the amount must appear twice.
    auto money_of = [](int i) { return 100000 - 100 * (i == 27 ? 26 : i); };
    for (int i = 0; i < 60; ++i) {
        // Totals run 200, 201 and so on to 259, so sorting by strokes leaves the list in its order
        // and index i is also the printed place.
        char name[8];
        std::snprintf(name, sizeof name, "G%02d", i);
        list.push_back(finisher(name, "X", {70, 70, 60 + i}, money_of(i)));
    }
    // With 3 as the tournament's rounds the lines carry three round figures, where the four-round
    // pages above show a 00 for a round not given.
    const WeekResults w = week_of(list, 3);
    auto golfer = [](int i) {
        char text[64];
        std::snprintf(text, sizeof text, "G%02d, X................70-70-%02d-%03d", i, 60 + i,
                      200 + i);
        return std::string(text);
    };
    auto money = [&](int i) { return std::string(format_money(money_of(i))); };
    // Each golfer takes two lines, money on the even one and name on the odd one, so 27 golfers
    // fill 54 lines. line / 2 is the golfer's place within the column.
    auto page = [&](int left_first, int left_count, int right_first, int right_count) {
        std::string s = golden_header(kWeek, 12) + title();
        for (int line = 0; line < 2 * left_count; ++line) {
            const int l = left_first + line / 2;
            s += sp(9);
            s += line % 2 == 0 ? money_cell(money(l).c_str()) : pad(golfer(l), 43);
            const int r = right_first + line / 2;
            // The right cell isn't padded, and its money line breaks before bold goes off, while a
            // left money cell ends bold before the break. The comparison is by bytes, so this
            // order matters.
            if (line / 2 >= right_count)
                s += "\n";
            else if (line % 2 == 0)
                s += kBoldOn + "  $" + money(r) + "\n" + kBoldOff;
            else
                s += golfer(r) + "\n";
        }
        return s + "\f" + kNormal;
    };
    // Golfers 0 to 26 and 27 to 53 fill the first page, and 54 to 59 stand on the left of the
    // second. With a right count of 0 the start 60 is never looked up.
    const std::string expected = page(0, 27, 27, 27) + page(54, 6, 60, 0);
    EXPECT_TRUE(
        same_bytes(expected, printed([&](std::FILE* f) { print_finishers_page(f, w, 0, 12); })));
}

// The columns fill downwards: 110 cuts are 52, 52 and 6.
TEST(CutPage, ThreeColumnsOfFiftyTwoRowsNamesCutToTwentyFive) {
    WeekResults w = week_of({}, 4);
    for (int i = 0; i < 110; ++i) {
        CutEntry c;
        std::snprintf(c.last_name, sizeof c.last_name, "C%03d", i);
        std::strcpy(c.first_name, "Y");
        w.cuts[0].push_back(c);
    }
    // This name would sort after every "C" name, yet it's expected first: the page keeps the order
    // of the list. Its 15 letters, the comma and blank, and eight more letters make 25.
    std::strcpy(w.cuts[0][0].last_name, "Villanueva-Ruiz");
    std::strcpy(w.cuts[0][0].first_name, "Maximiliano");
    auto name = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "C%03d, Y", i);
        return i == 0 ? std::string("Villanueva-Ruiz, Maximili") : std::string(text);
    };
    std::string expected = golden_header(kWeek, 0) + kBoldOn + "\n" + sp(10) +
                           "Pga Open  (CUTS)\n\n" + kBoldOff + kPitch12;
    for (int i = 0; i < 52; ++i) {
        expected += sp(12) + pad(name(i), 26) + pad(name(i + 52), 26);
        // Row 5 ends with entry 109, the last one. From row 6 on the line stops after the second
        // column, with no blanks for a third.
        if (i + 104 < 110)
            expected += pad(name(i + 104), 26);
        expected += "\n";
    }
    expected += "\f" + kNormal;
    EXPECT_TRUE(same_bytes(expected, printed([&](std::FILE* f) { print_cut_page(f, w, 0, 0); })));

    // A few cuts: one column.
    w.cuts[0].resize(2);
    // Rows without an entry aren't printed: two cuts give two lines and then the form feed.
    EXPECT_TRUE(same_bytes(golden_header(kWeek, 0) + kBoldOn + "\n" + sp(10) +
                               "Pga Open  (CUTS)\n\n" + kBoldOff + kPitch12 + sp(12) +
                               pad(name(0), 26) + "\n" + sp(12) + pad(name(1), 26) + "\n\f" +
                               kNormal,
                           printed([&](std::FILE* f) { print_cut_page(f, w, 0, 0); })));
}

} // namespace
