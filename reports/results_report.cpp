// The finishers and cut pages of the week's tournaments.
#include "reports/results_report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reports/print_job.h"
#include "reports/report_output.h"
#include "reports/status_window.h"
#include "season/week.h"

namespace {

// Lines the left column may take before it ends (the page holds 54).
constexpr int kColumnLines = 53;
constexpr int kCutRows = 52;

// The finishers pages are written straight into the text of the pages, at
// a place with room made for the page's lines at their widest: they run to
// thousands of lines for a full field.

// The most one column of a line can take without its codes: a golfer line
// with the names, five rounds and the total at their widest (63), or a money
// line (17), with room to spare for copying a name field whole.
constexpr std::size_t kCellRoom = 64;
static_assert(22 + 7 * league::kRounds + 6 <= kCellRoom);

// "00" to "99".
constexpr std::array<char, 200> kTwoDigits = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

char* put_bytes(char* p, const char* bytes, std::size_t n) {
    std::memcpy(p, bytes, n);
    return p + n;
}

char* put_code(char* p, const PrinterCode& c) {
    return put_bytes(p, reinterpret_cast<const char*>(c.bytes), c.length);
}

// Blanks from p up to `width` places after line; p when it is past them.
char* pad_to(char* line, char* p, std::size_t width) {
    if (p < line + width) {
        std::memset(p, ' ', static_cast<std::size_t>(line + width - p));
        return line + width;
    }
    return p;
}

// value as "%0*d" with `digits` (2 or 3) places; by hand for the usual figures.
char* put_number(char* p, int value, int digits) {
    if (value >= 0 && value < 100 && digits == 2)
        return put_bytes(p, &kTwoDigits[static_cast<std::size_t>(2 * value)], 2);
    if (value >= 0 && value < 1000 && digits == 3) {
        *p++ = static_cast<char>('0' + value / 100);
        return put_bytes(p, &kTwoDigits[static_cast<std::size_t>(2 * (value % 100))], 2);
    }
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%0*d", digits, value);
    return put_bytes(p, buf, static_cast<std::size_t>(n));
}

// "Last, First" padded with dots to 22 characters, the 22nd always a dot,
// then "NN-" for each round played and the three-digit total.
char* put_golfer_text(char* p, const GolferWeekResult& e, int rounds) {
    char* const line = p;
    // The fields are copied whole (the room is there) and the end set after
    // the name's last character.
    std::memcpy(p, e.last_name, sizeof e.last_name);
    p += strnlen(e.last_name, 15);
    p = put_bytes(p, ", ", 2);
    std::memcpy(p, e.first_name, sizeof e.first_name);
    p += strnlen(e.first_name, 15);
    if (p < line + 22)
        std::memset(p, '.', static_cast<std::size_t>(line + 22 - p));
    p = line + 22;
    p[-1] = '.';
    for (int r = 0; r < rounds; ++r) {
        p = put_number(p, e.round_strokes[r], 2);
        *p++ = '-';
    }
    return put_number(p, e.total_strokes, 3);
}

// "  $" and the money as format_money gives it: a comma before every group
// of three digits but the first, the sign in front.
char* put_money_text(char* p, std::int32_t money) {
    p = put_bytes(p, "  $", 3);
    char reversed[16];
    std::size_t n = 0;
    std::uint32_t magnitude =
        money < 0 ? 0u - static_cast<std::uint32_t>(money) : static_cast<std::uint32_t>(money);
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            reversed[n++] = ',';
        reversed[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (money < 0)
        *p++ = '-';
    while (n > 0)
        *p++ = reversed[--n];
    return p;
}

constexpr char kNineSpaces[] = "         ";

// One column's walk: a money line first and wherever the money changes
// (not twice running), else the next entry's golfer line.
struct Column {
    const std::vector<GolferWeekResult>& list;
    std::size_t next;       // the entry to print
    std::size_t end;        // one past the column's last entry
    bool first_line = true; // the column's first line is always a money line
    bool last_was_money = false;

    bool done() const { return next >= end; }
    // True when the next line is a money line.
    bool money_line() const {
        // Right after the column's first money line next is still its first
        // entry, so the money line is checked before the entry before it.
        return first_line || (!last_was_money && list[next].money != list[next - 1].money);
    }
};

// One page from entry `start` on, appended to the text of the pages;
// returns the entry after the last printed.
std::size_t put_one_finishers_page(std::string* page, const WeekResults& results, int p,
                                   std::int32_t stamp, std::size_t start) {
    const PrinterProfile& pp = printer_profile;
    const league::TournamentRecord& t = results.tournaments[p];
    const std::vector<GolferWeekResult>& list = results.finishers[p];
    const std::size_t n = list.size();
    const int rounds = std::clamp(static_cast<int>(t.rounds), 0, league::kRounds);

    put_page_header(page, stamp);
    ::put_code(page, pp.bold_on);
    char heading[128];
    const int h = std::snprintf(
        heading, sizeof heading, "\n       %.31s  TOURNAMENT RESULTS  %02d/%02d/%02d-%02d/%02d\n",
        t.name, t.start_year, t.start_month, t.start_day, t.end_month, t.end_day);
    page->append(heading, static_cast<std::size_t>(std::clamp<int>(h, 0, sizeof heading - 1)));
    ::put_code(page, pp.bold_off);
    page->push_back('\n');
    ::put_code(page, pp.pitch_12);

    // The left column ends with the entry that takes the count past 53
    // lines; a new place takes two lines (money and golfer), a shared one.
    std::size_t k = start;
    int lines = 0;
    while (k < n) {
        lines += (k == start || list[k].place != list[k - 1].place) ? 2 : 1;
        ++k;
        if (lines > kColumnLines)
            break;
    }

    // Room for every line at its widest: the indent, two columns each
    // between two codes, the line end; then the form feed and a code.
    const std::size_t row_room = 9 + 2 * (pp.bold_on.length + pp.bold_off.length + kCellRoom) + 1;
    const std::size_t at = page->size();
    page->resize(at + row_room * static_cast<std::size_t>(lines) + 1 + pp.normal_pitch.length);
    char* out = page->data() + at;
    Column left{list, start, k};
    Column right{list, k, n};
    for (int line = 0; line < lines; ++line) {
        out = put_bytes(out, kNineSpaces, 9);
        if (!left.done()) {
            if (left.money_line()) {
                out = put_code(out, pp.bold_on);
                char* const cell = out;
                out = pad_to(cell, put_money_text(out, list[left.next].money), 43);
                out = put_code(out, pp.bold_off);
                left.last_was_money = true;
            } else {
                char* const cell = out;
                out = pad_to(cell, put_golfer_text(out, list[left.next], rounds), 43);
                left.last_was_money = false;
                ++left.next;
            }
            left.first_line = false;
        }
        if (right.done()) {
            *out++ = '\n';
        } else if (right.money_line()) {
            out = put_code(out, pp.bold_on);
            out = put_money_text(out, list[right.next].money);
            *out++ = '\n';
            out = put_code(out, pp.bold_off);
            right.last_was_money = true;
            right.first_line = false;
        } else {
            out = put_golfer_text(out, list[right.next], rounds);
            *out++ = '\n';
            right.last_was_money = false;
            right.first_line = false;
            ++right.next;
        }
    }
    *out++ = '\f';
    out = put_code(out, pp.normal_pitch);
    page->resize(static_cast<std::size_t>(out - page->data()));
    return right.next;
}

// "%-26s" of "%.15s, %.15s" cut to 25 characters.
void put_cut_name(std::string* page, const CutEntry& c) {
    const std::size_t before = page->size();
    page->append(c.last_name, strnlen(c.last_name, 15));
    page->append(", ", 2);
    page->append(c.first_name, strnlen(c.first_name, 15));
    page->resize(std::min(page->size(), before + 25));
    page->resize(before + 26, ' ');
}

} // namespace

void print_finishers_page(std::FILE* printer, const WeekResults& results, int tour_index,
                          std::int32_t stamp) {
    if (tour_index < 0 || tour_index >= kTourCount)
        return;
    const std::size_t n = results.finishers[tour_index].size();
    std::string pages;
    // Two lines of some 60 characters for each finisher at most.
    pages.reserve(1024 + 128 * n);
    std::size_t next = 0;
    do {
        next = put_one_finishers_page(&pages, results, tour_index, stamp, next);
    } while (next < n);
    std::fwrite(pages.data(), 1, pages.size(), printer);
}

void print_finishers_page(std::FILE* printer, int tour_index, std::int32_t stamp) {
    print_finishers_page(printer, week_results, tour_index, stamp);
}

void print_cut_page(std::FILE* printer, const WeekResults& results, int tour_index,
                    std::int32_t stamp) {
    if (tour_index < 0 || tour_index >= kTourCount)
        return;
    const PrinterProfile& pp = printer_profile;
    const league::TournamentRecord& t = results.tournaments[tour_index];
    const std::vector<CutEntry>& cuts = results.cuts[tour_index];
    const std::size_t c = cuts.size();
    const std::size_t rows = std::min<std::size_t>(c, kCutRows);

    std::string page;
    page.reserve(1024 + rows * (12 + 3 * 26 + 1));
    put_page_header(&page, stamp);
    put_code(&page, pp.bold_on);
    page.push_back('\n');
    page.append(10, ' ');
    page.append(t.name, strnlen(t.name, 31));
    page.append("  (CUTS)\n\n");
    put_code(&page, pp.bold_off);
    put_code(&page, pp.pitch_12);
    for (std::size_t i = 0; i < rows; ++i) {
        page.append(12, ' ');
        put_cut_name(&page, cuts[i]);
        if (i + kCutRows < c)
            put_cut_name(&page, cuts[i + kCutRows]);
        if (i + 2 * kCutRows < c)
            put_cut_name(&page, cuts[i + 2 * kCutRows]);
        page.push_back('\n');
    }
    page.push_back('\f');
    put_code(&page, pp.normal_pitch);
    std::fwrite(page.data(), 1, page.size(), printer);
}

void print_cut_page(std::FILE* printer, int tour_index, std::int32_t stamp) {
    print_cut_page(printer, week_results, tour_index, stamp);
}

void tell_print_job_failure(WeekObserver& observer, const PrintJobResult& result,
                            const char* nothing_done) {
    observer.failure(1, "The print job was not written whole", true);
    observer.failure(2, result.reason, false);
    observer.failure(3, nothing_done, false);
    observer.acknowledge(4);
}

int run_tournament_results(WeekObserver* observer, std::string* job_path) {
    WeekObserver quiet;
    WeekObserver& o = observer != nullptr ? *observer : quiet;
    if (retrieve_week_results(CurrentWeek, &week_results, &o) == 0)
        return 0;
    PrintJob job;
    if (!job.is_open()) {
        tell_print_job_failure(o, job.close(), "Nothing was printed");
        return 0;
    }
    for (int p = 0; p < kTourCount; ++p) {
        if (!week_results.has_tournament(p))
            continue;
        print_finishers_page(job.stream(), p, 0);
        print_cut_page(job.stream(), p, 0);
    }
    // A week without tournaments prints nothing: no empty job is made.
    if (job.text().empty()) {
        job.discard();
        return 1;
    }
    const PrintJobResult r = job.close();
    if (!r.ok) {
        tell_print_job_failure(o, r, "Nothing was printed");
        return 0;
    }
    if (job_path != nullptr)
        *job_path = r.path;
    return 1;
}

void tournament_results_report() {
    StatusWindowObserver status;
    run_tournament_results(&status);
}
