// The finishers and cut pages of the week's tournaments.
#include "reports/results_report.h"

#include <algorithm>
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

// A finisher's line put together in place: it runs for every finisher of a
// full field.
struct GolferLine {
    char bytes[128];
    std::size_t length = 0;

    void put(const char* text, std::size_t n) {
        std::memcpy(bytes + length, text, n);
        length += n;
    }
    // value as "%0*d" with `digits` places; by hand for the usual figures.
    void number(int value, int digits) {
        if (value < 0 || value >= (digits == 2 ? 100 : 1000)) {
            char buf[16];
            const int n = std::snprintf(buf, sizeof buf, "%0*d", digits, value);
            put(buf, static_cast<std::size_t>(n));
            return;
        }
        for (int i = digits - 1; i >= 0; --i) {
            bytes[length + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        length += static_cast<std::size_t>(digits);
    }
    // Blanks up to width places ("%-*s").
    void pad_to(std::size_t width) {
        if (length < width) {
            std::memset(bytes + length, ' ', width - length);
            length = width;
        }
    }
    void write(std::string* page) const { page->append(bytes, length); }
};

// "Last, First" padded with dots to 22 characters, the 22nd always a dot,
// then "NN-" for each round played and the three-digit total.
GolferLine golfer_text(const GolferWeekResult& e, int rounds) {
    GolferLine line;
    line.put(e.last_name, strnlen(e.last_name, 15));
    line.put(", ", 2);
    line.put(e.first_name, strnlen(e.first_name, 15));
    if (line.length < 22)
        std::memset(line.bytes + line.length, '.', 22 - line.length);
    line.length = 22;
    line.bytes[21] = '.';
    for (int r = 0; r < rounds; ++r) {
        line.number(e.round_strokes[r], 2);
        line.put("-", 1);
    }
    line.number(e.total_strokes, 3);
    return line;
}

// "  $" and the money, padded to width places when width is not 0.
void put_money_line(std::string* page, std::int32_t money, std::size_t width) {
    GolferLine line;
    line.put("  $", 3);
    const char* text = format_money(money);
    line.put(text, std::strlen(text));
    line.pad_to(width);
    line.write(page);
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
// returns the entry after the last printed. The pages of a full field run to
// thousands of lines, so they are put together in memory and written at once.
std::size_t put_one_finishers_page(std::string* page, const WeekResults& results, int p,
                                   std::int32_t stamp, std::size_t start) {
    const PrinterProfile& pp = printer_profile;
    const db::TournamentRecord& t = results.tournaments[p];
    const std::vector<GolferWeekResult>& list = results.finishers[p];
    const std::size_t n = list.size();
    const int rounds = std::clamp(static_cast<int>(t.rounds), 0, db::kRounds);

    put_page_header(page, stamp);
    put_code(page, pp.bold_on);
    char heading[128];
    const int h = std::snprintf(heading, sizeof heading,
                                "\n       %.31s  TOURNAMENT RESULTS  %02d/%02d/%02d-%02d/%02d\n",
                                t.name, t.start_year, t.start_month, t.start_day, t.end_month,
                                t.end_day);
    page->append(heading, static_cast<std::size_t>(std::clamp<int>(h, 0, sizeof heading - 1)));
    put_code(page, pp.bold_off);
    page->push_back('\n');
    put_code(page, pp.pitch_12);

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

    Column left{list, start, k};
    Column right{list, k, n};
    for (int line = 0; line < lines; ++line) {
        page->append(kNineSpaces, 9);
        if (!left.done()) {
            if (left.money_line()) {
                put_code(page, pp.bold_on);
                put_money_line(page, list[left.next].money, 43);
                put_code(page, pp.bold_off);
                left.last_was_money = true;
            } else {
                GolferLine line = golfer_text(list[left.next], rounds);
                line.pad_to(43);
                line.write(page);
                left.last_was_money = false;
                ++left.next;
            }
            left.first_line = false;
        }
        if (right.done()) {
            page->push_back('\n');
        } else if (right.money_line()) {
            put_code(page, pp.bold_on);
            put_money_line(page, list[right.next].money, 0);
            page->push_back('\n');
            put_code(page, pp.bold_off);
            right.last_was_money = true;
            right.first_line = false;
        } else {
            GolferLine line = golfer_text(list[right.next], rounds);
            line.put("\n", 1);
            line.write(page);
            right.last_was_money = false;
            right.first_line = false;
            ++right.next;
        }
    }
    page->push_back('\f');
    put_code(page, pp.normal_pitch);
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
    const db::TournamentRecord& t = results.tournaments[tour_index];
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
