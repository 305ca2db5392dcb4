// The team weekly report, the league summary, the mailing label and the run
// of Print Weekly Report.
#include "weekly/weekly_report.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "db/store.h"
#include "reports/print_job.h"
#include "reports/report_output.h"
#include "reports/results_report.h"
#include "season/week.h"

namespace {

constexpr int kAttrLabel = 1;
// Three columns of 29 characters after a margin of 9 make rows of at most 96 characters, which the
// roster and trades pages print under pitch_12.
constexpr int kTeamsPerGroup = 3;
constexpr const char* kParFile = "golf.par";

// A text field of a record as text, whatever the file held: it ends at its
// first NUL or at the end of the field.
template <std::size_t N> std::string field(const char (&text)[N]) {
    // strnlen bounds the scan to the N characters of the field, so a field filled to its last
    // character, with no NUL, is still read correctly.
    return std::string(text, strnlen(text, N));
}

// "Last, First" of an owner or a golfer.
std::string owner_name(const db::OwnerRecord& o) {
    return field(o.last_name) + ", " + field(o.first_name);
}
std::string golfer_name(const GolferWeekResult& r) {
    return field(r.last_name) + ", " + field(r.first_name);
}

// Appends dots until the text and what follows it (`after` characters)
// reach `width`.
std::string dotted(std::string text, std::size_t after, std::size_t width) {
    // `after` is only counted here; the caller appends that part itself. With a 9-character name,
    // after = 5 and width = 31, 17 dots are added, giving 26 characters, and the 5 that follow end
    // at 31. Text already long enough comes back unchanged.
    while (text.size() + after < width)
        text += '.';
    return text;
}

std::string right_aligned(const std::string& text, std::size_t width) {
    // Text that fills the width is returned whole rather than cut. The test must come first
    // because the subtraction is unsigned and would wrap for longer text.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void code(std::FILE* out, const PrinterCode& c) {
    send_code(out, c);
}

// One line of the status window's progress, overwriting the one before.
void show_progress(WeekObserver& o, const char* text) {
    // The text is padded to 37 characters so that the tail of a longer earlier message is blanked
    // out.
    o.progress(2, 2, kAttrLabel, week_message("%-37s", text));
}

// ---- rosters and trades ---------------------------------------------------------

// The owners' names of a group over their columns, as the roster and the
// trades pages head them.
void print_owner_names(std::FILE* out, const LeagueWeek& lw, int first, int last) {
    const PrinterProfile& pp = printer_profile;
    for (int i = first; i < last; ++i) {
        // The underline covers the name padded to 20 characters but not the 9 blanks after it.
        // Together they make the 29 characters of one column, the same width as the cells the
        // callers print below.
        code(out, pp.underline_on);
        std::fprintf(out, "%-20s", owner_name(lw.teams[i]).c_str());
        code(out, pp.underline_off);
        std::fputs("         ", out);
    }
    std::fputs("\n", out);
    // The callers switch bold on before calling; it ends here so that the rows below the names
    // print plain.
    code(out, pp.bold_off);
    code(out, pp.underline_off);
}

void print_roster_page(std::FILE* out, const LeagueWeek& lw) {
    const PrinterProfile& pp = printer_profile;
    print_page_header(out, lw.teams[0].owner_id);
    code(out, pp.bold_on);
    std::fprintf(out, "%35sTEAM ROSTER", "");
    code(out, pp.pitch_12);
    const int n = lw.team_count();
    // Teams are taken three at a time, and the last group may be short: with 7 teams the groups
    // are 0 to 2, 3 to 5, and 6 alone.
    for (int first = 0; first < n; first += kTeamsPerGroup) {
        const int last = std::min(n, first + kTeamsPerGroup);
        std::fprintf(out, "\n\n\n%9s", "");
        code(out, pp.bold_on);
        print_owner_names(out, lw, first, last);
        // Each printed row is one roster slot across the teams of the group. The format cuts a
        // name to 26 characters and pads it to 29, which leaves at least three blanks between
        // columns.
        for (int j = 0; j < lw.slot_count(); ++j) {
            std::fprintf(out, "%9s", "");
            for (int i = first; i < last; ++i)
                std::fprintf(out, "%-29.26s", golfer_name(lw.results[i][j]).c_str());
            std::fputs("\n", out);
        }
    }
    code(out, pp.normal_pitch);
    std::fputs("\f", out);
}

// Last week's golfer of a traded slot, read from the golfer file.
bool last_week_golfer_name(std::int16_t golfer_id, std::string* last_name) {
    // Returns false, leaving *last_name untouched, when the store is closed or the golfer's record
    // isn't found. The trades page then prints question marks instead of a name.
    if (!store_is_open())
        return false;
    auto key = db::golfer_key_id(golfer_id);
    store_key_value(db::kKeyGolferId, key.data());
    db::GolferRecord golfer;
    if (db::find_equal(db::kKeyGolferId, key.data(), &golfer) != 0)
        return false;
    *last_name = field(golfer.last_name);
    return true;
}

void print_trades_page(std::FILE* out, LeagueWeek* lw) {
    // The test also guards the roster index w - 1 used below, which needs a week of at least 1.
    if (lw->week == 0)
        return; // no trades in the first week of the season
    count_trades_this_week(lw);
    const PrinterProfile& pp = printer_profile;
    print_page_header(out, lw->teams[0].owner_id);
    code(out, pp.bold_on);
    std::fprintf(out, "%35sTEAM TRADES", "");
    code(out, pp.pitch_12);
    std::fputs("\n\n", out);
    const int n = lw->team_count();
    const int w = lw->week;
    for (int first = 0; first < n; first += kTeamsPerGroup) {
        const int last = std::min(n, first + kTeamsPerGroup);
        std::fprintf(out, "\n%9s", "");
        code(out, pp.bold_on);
        print_owner_names(out, *lw, first, last);
        // Runs over every slot a record can hold, not just the slots this league uses; the extra
        // ones print their number and blanks.
        for (int j = 0; j < db::kRosterSlots; ++j) {
            std::fprintf(out, "%9s", "");
            for (int i = first; i < last; ++i) {
                const db::OwnerRecord& team = lw->teams[i];
                // The slot count is tested first, so slot_traded isn't asked about a slot outside
                // the league's roster and no result is read for one.
                if (j < lw->slot_count() && slot_traded(team, j, w)) {
                    std::string left;
                    // The text names the golfer of the week before, then this week's. If Smith
                    // gave way to Jones in slot index 2, the cell reads "3  Smith for Jones", cut
                    // to 26 characters and padded to 29.
                    std::string text;
                    if (last_week_golfer_name(team.roster[j][w - 1], &left))
                        text = week_message("%-2d %s for ", j + 1, left.c_str());
                    else
                        text = week_message("%-2d ???????? for ", j + 1);
                    text += field(lw->results[i][j].last_name);
                    std::fprintf(out, "%-29.26s", text.c_str());
                } else {
                    // Two characters, a blank and 26 blanks also make 29, so untraded slots keep
                    // the columns aligned.
                    std::fprintf(out, "%-2d %26s", j + 1, "");
                }
            }
            std::fputs("\n", out);
        }
        for (int i = first; i < last; ++i) {
            // This row has no separate left margin. The nine blanks inside each 29-character cell
            // replace it, so the texts start at offsets 9, 38 and 67, directly under the columns
            // above.
            const std::string ytd =
                week_message("%9sTrades YTD: %d", "", season_trades(lw->teams[i], w));
            std::fprintf(out, "%-29s", ytd.c_str());
        }
        std::fputs("\n", out);
    }
    code(out, pp.normal_pitch);
    std::fputs("\f", out);
}

// ---- the category sections --------------------------------------------------------

void take_lines(int n) {
    // page_lines_left is the shared count of lines remaining on the page. Whatever prints part of
    // a category section must report its lines here, since the page breaks are decided from this
    // count alone.
    page_lines_left = static_cast<std::int16_t>(page_lines_left - n);
}

void start_section(std::FILE* out, std::int32_t stamp) {
    // A count equal to kFreshPageLines means that the last section ended with a form feed, so this
    // one needs its own page header. Otherwise it continues below the rule on the same page.
    if (page_lines_left == kFreshPageLines) {
        print_page_header(out, stamp);
        std::fputs("\n\n", out);
    }
}

void end_section(std::FILE* out) {
    // 18 is the 4 lines counted for the rule plus the 14 of a ranked section. With 19 left, the
    // rule leaves 15 and the next section fits; with 18 or fewer the page is ejected and the count
    // reset.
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
    // Two line feeds before the heading and two after it.
    take_lines(4);
    for (const TopThreeNote& note : lw.top_three_notes) {
        if (!note.scores)
            continue;
        std::string text =
            week_message(" %d. %s", note.place, owner_name(lw.teams[note.team]).c_str());
        text = dotted(text, 0, 36);
        // Points are held in tenths. The whole part ends at character 39, and both endings below
        // put three characters before "pts": blanks for 120 tenths, ".5 " for 125.
        text += right_aligned(whole_points(note.points), 3);
        if (note.points % 10 == 0)
            text += week_message("   pts  %s", tour_name(note.tour_index));
        else
            text +=
                week_message(".%1d pts  %s", tenths_digit(note.points), tour_name(note.tour_index));
        std::fprintf(out, "%15s%s\n", "", text.c_str());
        take_lines(1);
    }
    // Blank lines make the block end at the same place whether there are few notes or none. From
    // 40 lines left, the rule leaves 36 and a money section 22; its rule then leaves 18, and one
    // more ranked section takes that to 4 and ends the page.
    while (page_lines_left > 40) {
        std::fputs("\n", out);
        take_lines(1);
    }
    print_section_rule(out);
}

// The sections that share the twelve-row layout. First, second and third place has its own format
// and is printed by print_top_three.
enum class Section { kMoney, kAverage, kTopTen, kBonus, kPenalty };

void print_heading(std::FILE* out, Section s) {
    const PrinterProfile& pp = printer_profile;
    std::fprintf(out, "%6s", "");
    code(out, pp.bold_on);
    code(out, pp.underline_on);
    switch (s) {
    case Section::kMoney:
    case Section::kAverage:
        std::fputs(s == Section::kMoney ? "MONEY WINNERS\n\n" : "SCORING AVERAGE\n\n", out);
        code(out, pp.bold_off);
        code(out, pp.underline_off);
        break;
    case Section::kTopTen:
    case Section::kBonus:
        std::fputs(s == Section::kTopTen ? "TOP TEN MONEY\n\n" : "BONUS POINTS\n\n", out);
        code(out, pp.underline_off);
        code(out, pp.bold_off);
        break;
    // The title ends with one line feed instead of two because the column titles take the second
    // line. Every heading therefore uses two lines, as the count in print_ranked_section expects.
    case Section::kPenalty:
        std::fputs("PENALTY POINTS\n", out);
        code(out, pp.underline_off);
        std::fprintf(out, "%41s", "");
        code(out, pp.underline_on);
        std::fputs("CUTS", out);
        code(out, pp.underline_off);
        std::fprintf(out, "%2s", "");
        code(out, pp.underline_on);
        std::fputs("TRADE", out);
        code(out, pp.underline_off);
        std::fprintf(out, "%4s", "");
        code(out, pp.underline_on);
        std::fputs("TOTAL\n", out);
        code(out, pp.underline_off);
        code(out, pp.bold_off);
        break;
    }
}

// The text of one ranked row after the rank.
std::string ranked_row(Section s, const LeagueWeek& lw, int team) {
    const TeamWeekScore& sc = lw.scores[team];
    const std::string name = owner_name(lw.teams[team]);
    switch (s) {
    case Section::kMoney: {
        // format_money takes a 32-bit amount, so a sum beyond that range is held at its limit
        // instead of wrapping to a wrong value.
        const std::int64_t m = std::clamp<std::int64_t>(lw.team_money[team], INT32_MIN, INT32_MAX);
        const std::string money = format_money(static_cast<std::int32_t>(m));
        // The dollar sign is not counted in the 31, so name, sign and amount make 32 characters
        // and the five dots bring them to 37. The average row reaches the same 37 with six dots
        // and no sign.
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
        // The three numbers end at characters 26, 33 and 42. After the 19 characters of margin and
        // rank, that is 45, 52 and 61, exactly where CUTS, TRADE and TOTAL end in the heading.
        // Cutting the name to 21 leaves room for the cuts figure.
        std::string text = name.substr(0, 21);
        text = dotted(text, cuts.size(), 26) + cuts;
        text += right_aligned(trades, 33 - text.size());
        text += right_aligned(total, 42 - text.size());
        return text + " pts";
    }
    }
    return "";
}

// The list holds indexes into lw.teams and lw.scores in rank order. It must be read after the
// category's scoring step has run.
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
    print_heading(out, s);
    const std::vector<int>& ranking = ranking_of(s, lw);
    for (int r = 1; r <= db::kMaxTeams; ++r) {
        // The margin shrinks by one from rank 10 on, so margin, number and ". " always take 19
        // characters and the names line up.
        std::fprintf(out, r <= 9 ? "%16s%d. " : "%15s%d. ", "", r);
        // Ranks beyond the number of teams print as a bare number, which keeps the section's
        // height constant.
        if (r <= static_cast<int>(ranking.size()))
            std::fputs(ranked_row(s, lw, ranking[static_cast<std::size_t>(r - 1)]).c_str(), out);
        std::fputs("\n", out);
    }
    // Two heading lines and twelve rows. This figure, the threshold in end_section and the row
    // count must change together.
    take_lines(14);
}

// ---- the summary ------------------------------------------------------------------

// A standings or week row after the rank: the name cut to 21, dots until name
// and whole points reach `width`, the points.
std::string points_row(const db::OwnerRecord& team, int tenths, std::size_t width) {
    const std::string whole = whole_points(tenths);
    // With a 9-character name, 1234 tenths and width 25, the whole part "123" is preceded by 13
    // dots and ends at character 25; the suffix follows it.
    return dotted(owner_name(team).substr(0, 21), whole.size(), width) + whole +
           points_suffix(tenths);
}

void print_rank(std::FILE* out, int r) {
    // Margin and rank take 24 characters for one or two digits, so names start under the summary's
    // headings, which are indented by 24.
    std::fprintf(out, r <= 9 ? "%21s%d. " : "%20s%d. ", "", r);
}

bool team_plays_tour_this_week(const LeagueWeek& lw, int team, int p) {
    for (int j = 0; j < lw.slot_count(); ++j) {
        // A slot with golfer id 0 is passed over whatever its tour_index holds, so an empty slot
        // can't make a tour count as played.
        if (lw.teams[team].roster[j][lw.week] != 0 && lw.results[team][j].tour_index == p)
            return true;
    }
    return false;
}

} // namespace

void print_section_rule(std::FILE* printer) {
    std::fprintf(printer, "\n\n%6s", "");
    code(printer, printer_profile.underline_on);
    // The visible line is made of 71 underlined blanks after the margin of 6.
    std::fprintf(printer, "%71s", "");
    code(printer, printer_profile.underline_off);
    std::fputs("\n\n\n", printer);
    take_lines(4);
}

int print_team_report(std::FILE* out, LeagueWeek* lw, const WeekResults& results, WeekObserver& o) {
    // A copy, because start_league_week and load_league_week work on lw itself while this record
    // is still needed, both as their input and for the messages.
    const db::OwnerRecord reporting = lw->teams[0];
    start_league_week(lw, reporting, lw->week);
    // A result of 0 means that no league was loaded. The return comes before any output, so the
    // caller can discard the job.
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
        // A tour's pages need both a league that plays it and a tournament in this week's results.
        if (!plays_tour(lw->league, p) || !results.has_tournament(p))
            continue;
        show_progress(o, kTourLines[p]);
        // Allows a stop before the first page of tour 0. The job can then still be empty, a case
        // run_weekly_report handles by discarding it. Later stop requests are looked at after a
        // page or section has been finished.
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
    // In week 0 this prints nothing, though its progress line still appears.
    print_trades_page(out, lw);
    if (o.stop_requested())
        return kTeamReportStopped;

    // The pages before this point end with their own form feeds and don't all keep the line count,
    // so it is set afresh here. The header is printed directly because the first two sections
    // don't call start_section.
    page_lines_left = kFreshPageLines;
    print_page_header(out, stamp);

    const db::LeagueRecord& league = lw->league;
    if (league.top_three_finishers != 0) {
        show_progress(o, "Printing Team 1st,2nd,3rd Report ...");
        // Scoring comes before printing because print_top_three reads the notes kept in lw. That
        // function also draws its own closing rule, so no end_section follows.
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
    // One entry per remaining category. They share the same steps and may each begin on a new
    // page, which is why they go through start_section while the two sections above don't.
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
        // Must run before the print call, which reads the category's points and ranking from lw.
        s.score(lw, results);
        print_ranked_section(out, s.section, *lw);
        end_section(out);
        if (o.stop_requested())
            return kTeamReportStopped;
    }
    // If the last section already ejected the page, the count is kFreshPageLines and a second form
    // feed would put out a blank sheet.
    if (page_lines_left != kFreshPageLines) {
        std::fputs("\f", out);
        page_lines_left = kFreshPageLines;
    }
    return kTeamReportDone;
}

int print_team_report(std::FILE* printer) {
    // The other overload takes the week from the structure, so it is set first. Entry 0 of
    // league_week and week_results must already be filled.
    league_week.week = CurrentWeek;
    return print_team_report(printer, &league_week, week_results, week_observer());
}

void print_mailing_label(std::FILE* label, const db::OwnerRecord& owner) {
    // Week 7 and owner 123 print as "07-00123". Weeks count from 0, so the first week of the
    // season shows 00.
    std::fprintf(label, "%22s%02d-%05ld\n", "", CurrentWeek, static_cast<long>(owner.owner_id));
    std::fprintf(label, "%.15s %.15s\n", field(owner.first_name).c_str(),
                 field(owner.last_name).c_str());
    std::fprintf(label, "%.30s\n", field(owner.street).c_str());
    // The precisions limit each part of the address to its room on the label. The two extra line
    // feeds complete the six lines.
    std::fprintf(label, "%.25s, %.3s %.5s\n\n\n", field(owner.city).c_str(),
                 field(owner.state).c_str(), field(owner.zip).c_str());
}

void print_league_summary(std::FILE* out, LeagueWeek* lw, const WeekResults& results) {
    // Must come first, and after all the scoring steps: the standings, season points and week
    // ranking printed below are read from lw once it has run.
    total_week(lw);
    const PrinterProfile& pp = printer_profile;
    print_page_header(out, lw->teams[0].owner_id);
    code(out, pp.normal_pitch);
    code(out, pp.bold_on);
    std::fprintf(out, "\n\n\n%24s", "");
    std::fputs("WEEKLEY  SUMMARY  FOR  LEAGUE:\n\n", out);
    const std::string league_name = field(lw->league.league_name);
    // Centres the name on column 40: a name of 20 characters gets 30 blanks before it.
    std::fprintf(out, "%*s%s", 40 - static_cast<int>(league_name.size()) / 2, "",
                 league_name.c_str());
    std::fputs("\n\n\n\n\n", out);

    int month = 0;
    int day = 0;
    day_to_month_day(season_year, 7 * lw->week, &month, &day);
    const int year = season_year - 1900;
    std::fprintf(out, "%24s", "");
    code(out, pp.bold_on);
    std::fprintf(out, "TEAM SCORES YEAR TO DATE %02d/%02d/%02d\n\n", month, day, year);
    code(out, pp.bold_off);

    int r = 0;
    // The first team in the standings is the leader. An empty list gives 0 instead of reading an
    // element that isn't there.
    const std::int32_t leader = lw->standings.empty() ? 0 : lw->season_points[lw->standings[0]];
    for (int team : lw->standings) {
        print_rank(out, ++r);
        const std::int32_t total = lw->season_points[team];
        std::fputs(points_row(lw->teams[team], total, 25).c_str(), out);
        // The leader's row carries the column title in place of a difference, and the title is
        // five characters wide like the figures under it.
        if (r == 1) {
            code(out, pp.bold_on);
            std::fputs(" BACK\n", out);
            code(out, pp.bold_off);
        } else {
            // In tenths, like the totals: a leader at 1250 and a team at 1185 give 65, printed as
            // "    6.5". A difference of whole points gets no decimal.
            const std::int32_t behind = leader - total;
            std::string back = right_aligned(whole_points(behind), 5);
            if (behind % 10 != 0)
                back += "." + std::to_string(tenths_digit(behind));
            std::fprintf(out, "%s\n", back.c_str());
        }
    }

    std::fputs("\n\n", out);
    std::fputs("\n", out);
    std::fprintf(out, "%24s", "");
    code(out, pp.bold_on);
    std::fprintf(out, "TEAM SCORES THIS WEEK %02d/%02d/%02d\n", month, day, year);
    for (int p = 0; p < kTourCount; ++p) {
        // Team 0 is the reporting team, so a tournament is listed when that team has a golfer on
        // its tour this week.
        if (!results.has_tournament(p) || !team_plays_tour_this_week(*lw, 0, p))
            continue;
        const std::string name = field(results.tournaments[p].name);
        // Centred on column 40 like the league name. The lower limit of 0 matters because a
        // negative count would become a huge size when converted.
        std::string line(
            static_cast<std::size_t>(std::max(0, 40 - static_cast<int>(name.size()) / 2)), ' ');
        std::fprintf(out, "%s\n", (line + name).c_str());
    }
    code(out, pp.bold_off);
    std::fputs("\n", out);

    r = 0;
    for (int team : lw->week_ranking) {
        print_rank(out, ++r);
        // The points end at 30 instead of the 25 of the standings, since no BACK column follows.
        std::fprintf(out, "%s\n", points_row(lw->teams[team], lw->week_points[team], 30).c_str());
    }
    std::fputs("\f", out);
}

void print_league_summary(std::FILE* printer) {
    // The week isn't set here: league_week is used as print_team_report left it, so the report has
    // to run first.
    print_league_summary(printer, &league_week, week_results);
}
