// The finishers and cut pages of the week's tournaments.
#include "reports/results_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "reports/print_job.h"
#include "reports/report_output.h"
#include "reports/status_window.h"
#include "reports/text_format.h"
#include "season/week.h"

namespace {

// Lines the left column may take before it ends (the page holds 54).
constexpr int kColumnLines = 53;
// The places of the left column, the right column starting after them.
constexpr std::size_t kLeftColumnWidth = 43;
constexpr int kCutRows = 52;

using reports::field_text;
using reports::Page;
using reports::put;
using reports::put_code;
using reports::put_repeated;
using reports::put_text;
using reports::write_page;

// "Last, First" of a results entry (15 characters of each name at most).
template <class Entry> reports::RecordText entry_name(const Entry& e) {
    return reports::RecordText::name(field_text(e.last_name, 15), field_text(e.first_name, 15));
}

// n in at least `digits` digits (zero-filled, as "{:0N}"), then `after`
// unless it is NUL. A round or a total nearly always has its digits already:
// those go through fmt::format_int, the few others through the format.
void put_number(Page& page, int n, int digits, char after) {
    const fmt::format_int text(n);
    if (n >= 0 && static_cast<int>(text.size()) >= digits)
        page.append(text.data(), text.data() + text.size());
    else
        put(page, FMT_COMPILE("{:0{}}"), n, digits);
    if (after != '\0')
        page.push_back(after);
}

// A finisher's golfer line: "Last, First" filled out with dots to 22
// places, the 22nd always a dot, then "NN-" for each round played and the
// three-digit total: "Couples, Fred.........68-70-71-69-278".
void put_golfer_text(Page& page, const GolferWeekResult& e, int rounds) {
    put(page, FMT_COMPILE("{:.<21.21}."), entry_name(e));
    for (int r = 0; r < rounds; ++r)
        put_number(page, e.round_strokes[r], 2, '-');
    put_number(page, e.total_strokes, 3, '\0');
}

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

// The column's next line appended to the page: its money line ("  $1,234"
// in bold) or its next golfer's line, filled out with blanks to width
// places (0: as it is), then line_end. A money line's bold ends after all
// of them.
void put_column_line(Page& page, Column* c, int rounds, std::size_t width,
                     const char* line_end) {
    const PrinterProfile& pp = printer_profile;
    const bool money = c->money_line();
    if (money)
        put_code(page, pp.bold_on);
    const std::size_t cell = page.size();
    if (money)
        put(page, FMT_COMPILE("  ${}"), reports::Money{c->list[c->next].money});
    else
        put_golfer_text(page, c->list[c->next], rounds);
    if (page.size() < cell + width)
        put_repeated(page, cell + width - page.size());
    put_text(page, line_end);
    if (money)
        put_code(page, pp.bold_off);
    c->first_line = false;
    c->last_was_money = money;
    if (!money)
        ++c->next;
}

// One page from entry `start` on, appended to the text of the pages;
// returns the entry after the last printed.
std::size_t put_one_finishers_page(Page& page, const WeekResults& results, int p,
                                   std::int32_t stamp, std::size_t start) {
    const PrinterProfile& pp = printer_profile;
    const league::TournamentRecord& t = results.tournaments[p];
    const std::vector<GolferWeekResult>& list = results.finishers[p];
    const std::size_t n = list.size();
    const int rounds = std::clamp(static_cast<int>(t.rounds), 0, league::kRounds);

    put_page_header(page, stamp);
    put(page, FMT_COMPILE("{}\n       {}  TOURNAMENT RESULTS  {:02}/{:02}/{:02}-{:02}/{:02}\n{}\n{}"),
                   pp.bold_on, field_text(t.name, 31), t.start_year, t.start_month, t.start_day,
                   t.end_month, t.end_day, pp.bold_off, pp.pitch_12);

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
        put_repeated(page, 9);
        if (!left.done())
            put_column_line(page, &left, rounds, kLeftColumnWidth, "");
        if (right.done())
            page.push_back('\n');
        else
            put_column_line(page, &right, rounds, 0, "\n");
    }
    page.push_back('\f');
    put_code(page, pp.normal_pitch);
    return right.next;
}

} // namespace

void print_finishers_page(std::FILE* printer, const WeekResults& results, int tour_index,
                          std::int32_t stamp) {
    if (tour_index < 0 || tour_index >= kTourCount)
        return;
    const std::size_t n = results.finishers[tour_index].size();
    Page pages;
    // Two lines of some 60 characters for each finisher at most.
    pages.reserve(1024 + 128 * n);
    std::size_t next = 0;
    do {
        next = put_one_finishers_page(pages, results, tour_index, stamp, next);
    } while (next < n);
    write_page(printer, pages);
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

    Page page;
    page.reserve(1024 + rows * (12 + 3 * 26 + 1));
    put_page_header(page, stamp);
    put(page, FMT_COMPILE("{}\n{:10}{}  (CUTS)\n\n{}{}"), pp.bold_on, "", field_text(t.name, 31),
        pp.bold_off, pp.pitch_12);
    // Down the first column, then the second and the third: each name cut to
    // 25 places and filled out to 26.
    for (std::size_t i = 0; i < rows; ++i) {
        put_repeated(page, 12);
        for (std::size_t at = i; at < c && at < i + 3 * kCutRows; at += kCutRows)
            put(page, FMT_COMPILE("{:<25.25} "), entry_name(cuts[at]));
        page.push_back('\n');
    }
    page.push_back('\f');
    put_code(page, pp.normal_pitch);
    write_page(printer, page);
}

void print_cut_page(std::FILE* printer, int tour_index, std::int32_t stamp) {
    print_cut_page(printer, week_results, tour_index, stamp);
}

void tell_print_job_failure(WeekObserver& observer, const PrintJobResult& result,
                            const char* nothing_done) {
    set_report_outcome("Nothing printed: " + result.reason);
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
        set_report_outcome("No tournament this week: nothing printed");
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
