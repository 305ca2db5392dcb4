// The team weekly report, the league summary, the mailing label and the run
// of Print Weekly Report.
#include "weekly/weekly_report.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "db/store.h"
#include "reports/print_job.h"
#include "reports/report_output.h"
#include "reports/results_report.h"
#include "season/week.h"

namespace {

constexpr int kAttrLabel = 1;
constexpr int kTeamsPerGroup = 3;

// A text field of a record as text, whatever the file held: it ends at its
// first NUL or at the end of the field.
template <std::size_t N> std::string field(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

// "Last, First" of an owner or a golfer.
std::string owner_name(const league::OwnerRecord& o) {
    return field(o.last_name) + ", " + field(o.first_name);
}
std::string golfer_name(const GolferWeekResult& r) {
    return field(r.last_name) + ", " + field(r.first_name);
}

// Appends dots until the text and what follows it (`after` characters)
// reach `width`.
std::string dotted(std::string text, std::size_t after, std::size_t width) {
    while (text.size() + after < width)
        text += '.';
    return text;
}

std::string right_aligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void code(std::FILE* out, const PrinterCode& c) {
    send_code(out, c);
}

// One line of the status window's progress, overwriting the one before.
void show_progress(WeekObserver& o, const char* text) {
    o.progress(2, 2, kAttrLabel, week_message("%-37s", text));
}

// A page (or a section of one) put together in memory, as printf's %s and
// %d conversions would give it, and written to the job at once.
struct Page {
    std::string text;

    void put(std::string_view t) { text.append(t); }
    void spaces(std::size_t n) { text.append(n, ' '); }
    void code(const PrinterCode& c) { put_code(&text, c); }
    // "%-<width>.<precision>s"
    void left(std::string_view t, std::size_t width,
              std::size_t precision = std::string_view::npos) {
        t = t.substr(0, precision);
        text.append(t);
        if (t.size() < width)
            spaces(width - t.size());
    }
    // "%d", and "%-<width>d"
    void number(int value, std::size_t width = 0) {
        char digits[16];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        left(std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
    }
    void write(std::FILE* out) {
        std::fwrite(text.data(), 1, text.size(), out);
        text.clear();
    }
};

// ---- rosters and trades ---------------------------------------------------------

// The owners' names of a group over their columns, as the roster and the
// trades pages head them.
void put_owner_names(Page& page, const LeagueWeek& lw, int first, int last) {
    const PrinterProfile& pp = printer_profile;
    for (int i = first; i < last; ++i) {
        page.code(pp.underline_on);
        page.left(owner_name(lw.teams[i]), 20);
        page.code(pp.underline_off);
        page.spaces(9);
    }
    page.put("\n");
    page.code(pp.bold_off);
    page.code(pp.underline_off);
}

void print_roster_page(std::FILE* out, const LeagueWeek& lw) {
    const PrinterProfile& pp = printer_profile;
    Page page;
    put_page_header(&page.text, lw.teams[0].owner_id);
    page.code(pp.bold_on);
    page.spaces(35);
    page.put("TEAM ROSTER");
    page.code(pp.pitch_12);
    const int n = lw.team_count();
    for (int first = 0; first < n; first += kTeamsPerGroup) {
        const int last = std::min(n, first + kTeamsPerGroup);
        page.put("\n\n\n");
        page.spaces(9);
        page.code(pp.bold_on);
        put_owner_names(page, lw, first, last);
        for (int j = 0; j < lw.slot_count(); ++j) {
            page.spaces(9);
            for (int i = first; i < last; ++i)
                page.left(golfer_name(lw.results[i][j]), 29, 26);
            page.put("\n");
        }
    }
    page.code(pp.normal_pitch);
    page.put("\f");
    page.write(out);
}

// Last week's golfer of a traded slot, read from the golfer file.
bool last_week_golfer_name(std::int16_t golfer_id, std::string* last_name) {
    if (!store_is_open())
        return false;
    auto key = league::golfer_key_id(golfer_id);
    store_key_value(league::kKeyGolferId, key.data());
    league::GolferRecord golfer;
    if (league::find_equal(league::kKeyGolferId, key.data(), &golfer) != 0)
        return false;
    *last_name = field(golfer.last_name);
    return true;
}

void print_trades_page(std::FILE* out, LeagueWeek* lw) {
    if (lw->week == 0)
        return; // no trades in the first week of the season
    count_trades_this_week(lw);
    const PrinterProfile& pp = printer_profile;
    Page page;
    put_page_header(&page.text, lw->teams[0].owner_id);
    page.code(pp.bold_on);
    page.spaces(35);
    page.put("TEAM TRADES");
    page.code(pp.pitch_12);
    page.put("\n\n");
    const int n = lw->team_count();
    const int w = lw->week;
    for (int first = 0; first < n; first += kTeamsPerGroup) {
        const int last = std::min(n, first + kTeamsPerGroup);
        page.put("\n");
        page.spaces(9);
        page.code(pp.bold_on);
        put_owner_names(page, *lw, first, last);
        for (int j = 0; j < league::kRosterSlots; ++j) {
            page.spaces(9);
            for (int i = first; i < last; ++i) {
                const league::OwnerRecord& team = lw->teams[i];
                if (j < lw->slot_count() && slot_traded(team, j, w)) {
                    // "%-2d %s for " and this week's last name, cut to 26.
                    Page slot;
                    std::string left;
                    slot.number(j + 1, 2);
                    slot.put(" ");
                    slot.put(last_week_golfer_name(team.roster[j][w - 1], &left) ? left
                                                                                 : "????????");
                    slot.put(" for ");
                    slot.put(field(lw->results[i][j].last_name));
                    page.left(slot.text, 29, 26);
                } else {
                    page.number(j + 1, 2);
                    page.spaces(27);
                }
            }
            page.put("\n");
        }
        for (int i = first; i < last; ++i) {
            Page ytd;
            ytd.spaces(9);
            ytd.put("Trades YTD: ");
            ytd.number(season_trades(lw->teams[i], w));
            page.left(ytd.text, 29);
        }
        page.put("\n");
    }
    page.code(pp.normal_pitch);
    page.put("\f");
    page.write(out);
}

// ---- the category sections --------------------------------------------------------

void take_lines(int n) {
    page_lines_left = static_cast<std::int16_t>(page_lines_left - n);
}

void start_section(std::FILE* out, std::int32_t stamp) {
    if (page_lines_left == kFreshPageLines) {
        print_page_header(out, stamp);
        std::fputs("\n\n", out);
    }
}

void end_section(std::FILE* out) {
    if (page_lines_left > 18) {
        print_section_rule(out);
    } else {
        std::fputs("\f", out);
        page_lines_left = kFreshPageLines;
    }
}

void print_top_three(std::FILE* out, const LeagueWeek& lw) {
    const PrinterProfile& pp = printer_profile;
    std::fprintf(out, "\n\n%6s", "");
    code(out, pp.bold_on);
    code(out, pp.underline_on);
    std::fputs("FIRST, SECOND, THIRD PLACE\n\n", out);
    code(out, pp.bold_off);
    code(out, pp.underline_off);
    take_lines(4);
    for (const TopThreeNote& note : lw.top_three_notes) {
        if (!note.scores)
            continue;
        std::string text =
            week_message(" %d. %s", note.place, owner_name(lw.teams[note.team]).c_str());
        text = dotted(text, 0, 36);
        text += right_aligned(whole_points(note.points), 3);
        if (note.points % 10 == 0)
            text += week_message("   pts  %s", tour_name(note.tour_index));
        else
            text +=
                week_message(".%1d pts  %s", tenths_digit(note.points), tour_name(note.tour_index));
        std::fprintf(out, "%15s%s\n", "", text.c_str());
        take_lines(1);
    }
    while (page_lines_left > 40) {
        std::fputs("\n", out);
        take_lines(1);
    }
    print_section_rule(out);
}

enum class Section { kMoney, kAverage, kTopTen, kBonus, kPenalty };

void put_heading(Page& page, Section s) {
    const PrinterProfile& pp = printer_profile;
    page.spaces(6);
    page.code(pp.bold_on);
    page.code(pp.underline_on);
    switch (s) {
    case Section::kMoney:
    case Section::kAverage:
        page.put(s == Section::kMoney ? "MONEY WINNERS\n\n" : "SCORING AVERAGE\n\n");
        page.code(pp.bold_off);
        page.code(pp.underline_off);
        break;
    case Section::kTopTen:
    case Section::kBonus:
        page.put(s == Section::kTopTen ? "TOP TEN MONEY\n\n" : "BONUS POINTS\n\n");
        page.code(pp.underline_off);
        page.code(pp.bold_off);
        break;
    case Section::kPenalty:
        page.put("PENALTY POINTS\n");
        page.code(pp.underline_off);
        page.spaces(41);
        page.code(pp.underline_on);
        page.put("CUTS");
        page.code(pp.underline_off);
        page.spaces(2);
        page.code(pp.underline_on);
        page.put("TRADE");
        page.code(pp.underline_off);
        page.spaces(4);
        page.code(pp.underline_on);
        page.put("TOTAL\n");
        page.code(pp.underline_off);
        page.code(pp.bold_off);
        break;
    }
}

// The text of one ranked row after the rank.
std::string ranked_row(Section s, const LeagueWeek& lw, int team) {
    const TeamWeekScore& sc = lw.scores[team];
    const std::string name = owner_name(lw.teams[team]);
    switch (s) {
    case Section::kMoney: {
        const std::int64_t m = std::clamp<std::int64_t>(lw.team_money[team], INT32_MIN, INT32_MAX);
        const std::string money = format_money(static_cast<std::int32_t>(m));
        return dotted(name, money.size(), 31) + "$" + money + "....." +
               points_text(sc.money_points, 3);
    }
    case Section::kAverage: {
        const std::string avg = week_message("%2.2f", lw.team_average[team]);
        return dotted(name, avg.size(), 31) + avg + "......" + points_text(sc.average_points, 3);
    }
    case Section::kTopTen:
        return dotted(name, 0, 38) + points_text(sc.top_ten_points, 2);
    case Section::kBonus:
        return dotted(name, 0, 38) + points_text(sc.bonus_round_points, 2);
    case Section::kPenalty: {
        const std::string cuts = whole_points(sc.cut_points);
        const std::string trades = whole_points(sc.trade_points);
        const std::string total = whole_points(sc.cut_points + sc.trade_points);
        std::string text = name.substr(0, 21);
        text = dotted(text, cuts.size(), 26) + cuts;
        text += right_aligned(trades, 33 - text.size());
        text += right_aligned(total, 42 - text.size());
        return text + " pts";
    }
    }
    return "";
}

const std::vector<int>& ranking_of(Section s, const LeagueWeek& lw) {
    switch (s) {
    case Section::kMoney:
        return lw.money_ranking;
    case Section::kAverage:
        return lw.average_ranking;
    case Section::kTopTen:
        return lw.top_ten_ranking;
    case Section::kBonus:
        return lw.bonus_ranking;
    case Section::kPenalty:
        break;
    }
    return lw.penalty_ranking;
}

// A heading and exactly twelve rows, whatever the number of teams.
void print_ranked_section(std::FILE* out, Section s, const LeagueWeek& lw) {
    Page page;
    put_heading(page, s);
    const std::vector<int>& ranking = ranking_of(s, lw);
    for (int r = 1; r <= league::kMaxTeams; ++r) {
        page.spaces(r <= 9 ? 16 : 15);
        page.number(r);
        page.put(". ");
        if (r <= static_cast<int>(ranking.size()))
            page.put(ranked_row(s, lw, ranking[static_cast<std::size_t>(r - 1)]));
        page.put("\n");
    }
    page.write(out);
    take_lines(14);
}

// ---- the summary ------------------------------------------------------------------

// A standings or week row after the rank: the name cut to 21, dots until name
// and whole points reach `width`, the points.
std::string points_row(const league::OwnerRecord& team, int tenths, std::size_t width) {
    const std::string whole = whole_points(tenths);
    return dotted(owner_name(team).substr(0, 21), whole.size(), width) + whole +
           points_suffix(tenths);
}

void put_rank(Page& page, int r) {
    page.spaces(r <= 9 ? 21 : 20);
    page.number(r);
    page.put(". ");
}

bool team_plays_tour_this_week(const LeagueWeek& lw, int team, int p) {
    for (int j = 0; j < lw.slot_count(); ++j) {
        if (lw.teams[team].roster[j][lw.week] != 0 && lw.results[team][j].tour_index == p)
            return true;
    }
    return false;
}

} // namespace

void print_section_rule(std::FILE* printer) {
    std::fprintf(printer, "\n\n%6s", "");
    code(printer, printer_profile.underline_on);
    std::fprintf(printer, "%71s", "");
    code(printer, printer_profile.underline_off);
    std::fputs("\n\n\n", printer);
    take_lines(4);
}

int print_team_report(std::FILE* out, LeagueWeek* lw, const WeekResults& results, WeekObserver& o) {
    const league::OwnerRecord reporting = lw->teams[0];
    start_league_week(lw, reporting, lw->week);
    if (load_league_week(lw, results, &o) == 0) {
        o.failure(2,
                  week_message("Error Geting Leage data for team %ld",
                               static_cast<long>(reporting.owner_id)),
                  false);
        o.failure(3, "Nothing printed, no points stored", false);
        o.acknowledge();
        return kTeamReportNoLeague;
    }
    assign_score_owners(lw);
    const std::int32_t stamp = reporting.owner_id;

    o.stop_hint();
    o.progress(0, 2, kAttrLabel,
               week_message("League %ld: Team %ld %s", static_cast<long>(lw->league.league_id),
                            static_cast<long>(reporting.owner_id),
                            field(reporting.last_name).c_str()));

    static const char* const kTourLines[kTourCount] = {"Printing PGA Tour results ...",
                                                       "Printing LPGA Tour results ...",
                                                       "Printing SENIOR Tour results ..."};
    for (int p = 0; p < kTourCount; ++p) {
        if (!plays_tour(lw->league, p) || !results.has_tournament(p))
            continue;
        show_progress(o, kTourLines[p]);
        if (p == 0 && o.stop_requested())
            return kTeamReportStopped;
        print_finishers_page(out, results, p, stamp);
        if (o.stop_requested())
            return kTeamReportStopped;
        print_cut_page(out, results, p, stamp);
        if (o.stop_requested())
            return kTeamReportStopped;
    }

    show_progress(o, "Printing Team Roster ...");
    print_roster_page(out, *lw);
    if (o.stop_requested())
        return kTeamReportStopped;
    show_progress(o, "Printing Team Trade Report ...");
    print_trades_page(out, lw);
    if (o.stop_requested())
        return kTeamReportStopped;

    page_lines_left = kFreshPageLines;
    print_page_header(out, stamp);

    const league::LeagueRecord& league = lw->league;
    if (league.top_three_finishers != 0) {
        show_progress(o, "Printing Team 1st,2nd,3rd Report ...");
        score_top_three(lw, results);
        print_top_three(out, *lw);
        if (o.stop_requested())
            return kTeamReportStopped;
    }
    if (league.weekly_money_won != 0) {
        show_progress(o, "Printing Team Money Won Report ...");
        score_money(lw, results);
        print_ranked_section(out, Section::kMoney, *lw);
        end_section(out);
        if (o.stop_requested())
            return kTeamReportStopped;
    }
    struct Later {
        bool on;
        const char* line;
        void (*score)(LeagueWeek*, const WeekResults&);
        Section section;
    };
    const Later later[] = {
        {league.weekly_scoring_avg != 0, "Printing Team Weekly Averages ...", score_average,
         Section::kAverage},
        {league.top_ten_finishers != 0, "Printing Top Ten Report ...", score_top_ten,
         Section::kTopTen},
        {league.bonus_points != 0, "Printing Team Bonus Points ...", score_bonus, Section::kBonus},
        {penalties_on(league), "Printing Team Penalty Points ...", score_penalties,
         Section::kPenalty},
    };
    for (const Later& s : later) {
        if (!s.on)
            continue;
        start_section(out, stamp);
        show_progress(o, s.line);
        s.score(lw, results);
        print_ranked_section(out, s.section, *lw);
        end_section(out);
        if (o.stop_requested())
            return kTeamReportStopped;
    }
    if (page_lines_left != kFreshPageLines) {
        std::fputs("\f", out);
        page_lines_left = kFreshPageLines;
    }
    return kTeamReportDone;
}

int print_team_report(std::FILE* printer) {
    league_week.week = CurrentWeek;
    return print_team_report(printer, &league_week, week_results, week_observer());
}

void print_mailing_label(std::FILE* label, const league::OwnerRecord& owner) {
    std::fprintf(label, "%22s%02d-%05ld\n", "", CurrentWeek, static_cast<long>(owner.owner_id));
    std::fprintf(label, "%.15s %.15s\n", field(owner.first_name).c_str(),
                 field(owner.last_name).c_str());
    std::fprintf(label, "%.30s\n", field(owner.street).c_str());
    std::fprintf(label, "%.25s, %.3s %.5s\n\n\n", field(owner.city).c_str(),
                 field(owner.state).c_str(), field(owner.zip).c_str());
}

void print_league_summary(std::FILE* out, LeagueWeek* lw, const WeekResults& results) {
    total_week(lw);
    const PrinterProfile& pp = printer_profile;
    Page page;
    put_page_header(&page.text, lw->teams[0].owner_id);
    page.code(pp.normal_pitch);
    page.code(pp.bold_on);
    page.put("\n\n\n");
    page.spaces(24);
    page.put("WEEKLEY  SUMMARY  FOR  LEAGUE:\n\n");
    const std::string league_name = field(lw->league.league_name);
    // "%*s": a width below zero pads as much, on the other side.
    page.spaces(static_cast<std::size_t>(std::abs(40 - static_cast<int>(league_name.size()) / 2)));
    page.put(league_name);
    page.put("\n\n\n\n\n");

    int month = 0;
    int day = 0;
    day_to_month_day(season_year, 7 * lw->week, &month, &day);
    const int year = season_year - 1900;
    page.spaces(24);
    page.code(pp.bold_on);
    page.put(week_message("TEAM SCORES YEAR TO DATE %02d/%02d/%02d\n\n", month, day, year));
    page.code(pp.bold_off);

    int r = 0;
    const std::int32_t leader = lw->standings.empty() ? 0 : lw->season_points[lw->standings[0]];
    for (int team : lw->standings) {
        put_rank(page, ++r);
        const std::int32_t total = lw->season_points[team];
        page.put(points_row(lw->teams[team], total, 25));
        if (r == 1) {
            page.code(pp.bold_on);
            page.put(" BACK\n");
            page.code(pp.bold_off);
        } else {
            const std::int32_t behind = leader - total;
            page.put(right_aligned(whole_points(behind), 5));
            if (behind % 10 != 0) {
                page.put(".");
                page.number(tenths_digit(behind));
            }
            page.put("\n");
        }
    }

    page.put("\n\n");
    page.put("\n");
    page.spaces(24);
    page.code(pp.bold_on);
    page.put(week_message("TEAM SCORES THIS WEEK %02d/%02d/%02d\n", month, day, year));
    for (int p = 0; p < kTourCount; ++p) {
        if (!results.has_tournament(p) || !team_plays_tour_this_week(*lw, 0, p))
            continue;
        const std::string name = field(results.tournaments[p].name);
        page.spaces(static_cast<std::size_t>(std::max(0, 40 - static_cast<int>(name.size()) / 2)));
        page.put(name);
        page.put("\n");
    }
    page.code(pp.bold_off);
    page.put("\n");

    r = 0;
    for (int team : lw->week_ranking) {
        put_rank(page, ++r);
        page.put(points_row(lw->teams[team], lw->week_points[team], 30));
        page.put("\n");
    }
    page.put("\f");
    page.write(out);
}

void print_league_summary(std::FILE* printer) {
    print_league_summary(printer, &league_week, week_results);
}
