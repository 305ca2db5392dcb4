// The team weekly report, the league summary and the mailing label, printed
// from a scored week.
#include "weekly/weekly_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/store.h"
#include "reports/print_job.h"
#include "reports/report_output.h"
#include "reports/results_report.h"
#include "reports/text_format.h"
#include "scoring/categories.h"
#include "season/week.h"
#include "ui/kit.h"

namespace {

using reports::Page;
using reports::put;
using reports::RecordText;
using reports::write_page;

// A group is three columns of 29 characters after a margin of 9, so a line is 9 + 3 * 29 = 96
// characters wide, 8 inches in the 12 pitch that both pages switch to.
constexpr int kTeamsPerGroup = 3;

// "Last, First" of an owner or a golfer.
RecordText owner_name(const league::OwnerRecord& o) {
    // The result views the record's own fields and copies nothing, so the record must outlive it.
    // The same goes for golfer_name.
    return RecordText::name(o.last_name, o.first_name);
}
RecordText golfer_name(const GolferWeekResult& r) {
    return RecordText::name(r.last_name, r.first_name);
}


// The width left for dots and a name before a figure of `figure` characters
// in a column of `width`.
int before(std::size_t width, std::string_view figure) {
    // Both sizes become int before the subtraction, so a figure wider than the column gives a
    // negative width, which RecordText's formatter pads with nothing. Unsigned, it would wrap to a
    // huge number.
    return static_cast<int>(width) - static_cast<int>(figure.size());
}

// One line of the status window's progress, overwriting the one before.
void show_progress(WeekObserver& o, const char* text) {
    // The text is padded to 37 characters so that a short message also covers the tail of a longer
    // one before it.
    o.progress(2, 2, kAttrLabel, week_message("%-37s", text));
}

// ---- rosters and trades ---------------------------------------------------------

// The owners' names of a group over their columns, as the roster and the
// trades pages head them.
void put_owner_names(Page& page, const LeagueWeek& lw, int first, int last) {
    const PrinterProfile& pp = printer_profile;
    for (int i = first; i < last; ++i) {
        // The underlined 20 columns and 9 blanks make the same 29 as the golfer and trade cells
        // below. Change one width and the others must follow.
        put(page, FMT_COMPILE("{}{:<20}{}{:9}"), pp.underline_on, owner_name(lw.teams[i]),
            pp.underline_off, "");
    }
    // Ends the bold that the caller turned on just before the call, so the rows below print plain.
    put(page, FMT_COMPILE("\n{}{}"), pp.bold_off, pp.underline_off);
}

// Builds the whole page in memory, one group of teams under the other, and writes it once at the
// end. It needs at least one team, since the header takes the owner_id of entry 0.
void print_roster_page(std::FILE* out, const LeagueWeek& lw) {
    const PrinterProfile& pp = printer_profile;
    Page page;
    put_page_header(page, lw.teams[0].owner_id);
    put(page, FMT_COMPILE("{}{:35}TEAM ROSTER{}"), pp.bold_on, "", pp.pitch_12);
    const int n = lw.team_count();
    for (int first = 0; first < n; first += kTeamsPerGroup) {
        // The last group may be short: 7 teams print as 0 to 2, 3 to 5 and 6 alone.
        const int last = std::min(n, first + kTeamsPerGroup);
        put(page, FMT_COMPILE("\n\n\n{:9}{}"), "", pp.bold_on);
        put_owner_names(page, lw, first, last);
        for (int j = 0; j < lw.slot_count(); ++j) {
            put(page, FMT_COMPILE("{:9}"), "");
            // A line runs across the teams of the group, so the slot is the outer loop and the
            // team the inner one.
            for (int i = first; i < last; ++i)
                put(page, FMT_COMPILE("{:<29.26}"), golfer_name(lw.results[i][j]));
            put(page, FMT_COMPILE("\n"));
        }
    }
    // The pitch goes back to normal before the form feed, so the next page doesn't start in 12
    // pitch.
    put(page, FMT_COMPILE("{}\f"), pp.normal_pitch);
    write_page(out, page);
}

// Last week's golfer of a traded slot, read from the golfer file.
bool last_week_golfer_name(std::int16_t golfer_id, std::string* last_name) {
    // A closed store, like a golfer that isn't found, gives false and leaves last_name as it was.
    // The trades page then prints question marks for the name.
    if (!store_is_open())
        return false;
    auto key = league::golfer_key_id(golfer_id);
    store_key_value(league::kKeyGolferId, key.data());
    // This record is gone when the function returns, so the name is handed back as a std::string
    // of its own and not as a view into the record.
    league::GolferRecord golfer;
    if (league::find_equal(league::kKeyGolferId, key.data(), &golfer) != 0)
        return false;
    *last_name = std::string(RecordText::of(golfer.last_name));
    return true;
}

void print_trades_page(std::FILE* out, const LeagueWeek& lw) {
    // Nothing has been written yet, so week 0 leaves no empty page in the job. The return also
    // keeps the index w - 1 below from becoming -1.
    if (lw.week == 0)
        return; // no trades in the first week of the season
    const PrinterProfile& pp = printer_profile;
    Page page;
    put_page_header(page, lw.teams[0].owner_id);
    put(page, FMT_COMPILE("{}{:35}TEAM TRADES{}\n\n"), pp.bold_on, "", pp.pitch_12);
    const int n = lw.team_count();
    const int w = lw.week;
    for (int first = 0; first < n; first += kTeamsPerGroup) {
        const int last = std::min(n, first + kTeamsPerGroup);
        put(page, FMT_COMPILE("\n{:9}{}"), "", pp.bold_on);
        put_owner_names(page, lw, first, last);
        // Runs over all the roster slots, not just the league's slot_count, so each group has the
        // same number of lines. The slots past slot_count show their number and blanks.
        for (int j = 0; j < league::kRosterSlots; ++j) {
            put(page, FMT_COMPILE("{:9}"), "");
            for (int i = first; i < last; ++i) {
                const league::OwnerRecord& team = lw.teams[i];
                // The slot_count test must come first: it keeps slots the league doesn't use away
                // from slot_traded and from lw.results.
                if (j < lw.slot_count() && slot_traded(team, j, w)) {
                    // The slot, last week's golfer for this week's, cut to 26.
                    std::string left;
                    if (!last_week_golfer_name(team.roster[j][w - 1], &left))
                        left = "????????";
                    // The entry is put together first because the cut to 26 and the padding to 29
                    // apply to it as a whole. With two names of 5 letters it is 2 + 1 + 5 + 5 + 5
                    // = 18 characters, and 11 blanks follow.
                    const std::string slot = fmt::format(FMT_COMPILE("{:<2} {} for {}"), j + 1, RecordText(left),
                                                         RecordText(lw.results[i][j].last_name));
                    put(page, FMT_COMPILE("{:<29.26}"), RecordText(slot));
                } else {
                    // 2 + 27 is again a cell of 29, so an untraded slot keeps the next team in its
                    // column.
                    put(page, FMT_COMPILE("{:<2}{:27}"), j + 1, "");
                }
            }
            put(page, FMT_COMPILE("\n"));
        }
        // No margin is printed before this line: each cell of 29 begins with nine blanks of its
        // own, which puts every total under its team's name.
        for (int i = first; i < last; ++i)
            put(page, FMT_COMPILE("{:<29}"), fmt::format(FMT_COMPILE("{:9}Trades YTD: {}"), "", season_trades(lw.teams[i], w)));
        put(page, FMT_COMPILE("\n"));
    }
    put(page, FMT_COMPILE("{}\f"), pp.normal_pitch);
    write_page(out, page);
}

// ---- the category sections --------------------------------------------------------
//
// Each category the league has on prints one section, in the order of the
// category table, laid out as its table row says.

void take_lines(int n) {
    // page_lines_left is shared by all the sections and counted by hand: no one counts the
    // newlines put on the page. A change to a section's lines must change the number it passes
    // here too.
    page_lines_left = static_cast<std::int16_t>(page_lines_left - n);
}

void put_section_rule(Page& page) {
    const PrinterProfile& pp = printer_profile;
    // The rule is 71 underlined blanks after a margin of 6. Without the underline codes nothing
    // would show.
    put(page, FMT_COMPILE("\n\n{:6}{}{:71}{}\n\n\n"), "", pp.underline_on, "", pp.underline_off);
    take_lines(4);
}

// After a ranked section: a rule when the page has room for another, else
// a form feed.
void put_section_end(Page& page) {
    // A rule takes 4 lines and a ranked section 14, together 18. With 33 lines left before a
    // section, 19 remain after it, the rule leaves 15 and the next section fits; that one leaves
    // 1, which brings the form feed.
    if (page_lines_left > 18) {
        put_section_rule(page);
    } else {
        put(page, FMT_COMPILE("\f"));
        // The full count is also the sign of a new page: print_category_section tests it for the
        // header, and print_team_report to see whether a last form feed is due.
        page_lines_left = kFreshPageLines;
    }
}

void put_heading(Page& page, const CategorySection& s) {
    const PrinterProfile& pp = printer_profile;
    const PrinterCode &bold_on = pp.bold_on, &bold_off = pp.bold_off;
    const PrinterCode &under_on = pp.underline_on, &under_off = pp.underline_off;
    // Whatever the layout, bold and underline are both off at the end, so the rows print plain.
    // The ranked headings each take 2 lines, a part of the 14 that put_ranked_section counts.
    switch (s.layout) {
    case SectionLayout::kPlaceNotes:
        put(page, FMT_COMPILE("\n\n{:6}{}{}{}\n\n{}{}"), "", bold_on, under_on, s.title, bold_off, under_off);
        break;
    case SectionLayout::kMoneyRows:
    case SectionLayout::kAverageRows:
        put(page, FMT_COMPILE("{:6}{}{}{}\n\n{}{}"), "", bold_on, under_on, s.title, bold_off, under_off);
        break;
    case SectionLayout::kPointsRows:
        put(page, FMT_COMPILE("{:6}{}{}{}\n\n{}{}"), "", bold_on, under_on, s.title, under_off, bold_off);
        break;
    case SectionLayout::kPenaltyRows:
        put(page, FMT_COMPILE("{:6}{}{}{}\n{}"), "", bold_on, under_on, s.title, under_off);
        // Each word ends over the last character of its figures. A row starts with 19 characters
        // of rank, so the cuts end at 19 + 26 = 45, the trades at 19 + 33 = 52 and the total at 19
        // + 42 = 61; here 41 + 4 = 45, 2 + 5 more make 52, and 4 + 5 more make 61.
        put(page, FMT_COMPILE("{:41}{}CUTS{}{:2}{}TRADE{}{:4}{}TOTAL\n{}{}"), "", under_on, under_off, "",
            under_on, under_off, "", under_on, under_off, bold_off);
        break;
    }
}

// The scoring golfers of each tour's top group, one line each, then blank
// lines down to the same place on the page whatever their number.
void put_place_notes(Page& page, const CategorySection& s, const LeagueWeek& lw) {
    put_heading(page, s);
    // The heading's four newlines: two before the title and two after it.
    take_lines(4);
    for (const TopThreeNote& note : lw.top_three_notes) {
        if (!note.scores)
            continue;
        // A place is one digit: only places 1 to 3 score.
        put(page, FMT_COMPILE("{:15} {}. {:.<32}{:>3}{}  {}\n"), "", note.place,
            owner_name(lw.teams[note.team]), whole_points(note.points),
            points_suffix(note.points), tour_name(note.tour_index));
        take_lines(1);
    }
    // Stops at 40 lines left, and the rule then leaves 36. Two ranked sections fit below: 36 - 14
    // = 22, a rule makes it 18, and the second leaves 4. With 40 or fewer left already, no blank
    // line is added.
    while (page_lines_left > 40) {
        put(page, FMT_COMPILE("\n"));
        take_lines(1);
    }
    put_section_rule(page);
}

// One ranked row after the rank: the team's name and its figures.
void put_ranked_row(Page& page, const ScoringCategory& c, const LeagueWeek& lw, int team) {
    const TeamWeekScore& sc = lw.scores[team];
    const std::span<const CategoryPoints> fields = c.fields();
    // The category's first field is a pointer to the member of TeamWeekScore that holds its
    // points, so a ranked category needs at least one field, and a penalty one two.
    const int points = sc.*fields[0].field;
    const RecordText name = owner_name(lw.teams[team]);
    switch (c.section.layout) {
    case SectionLayout::kMoneyRows: {
        // The amount is brought into the 32-bit range before the cast, so a sum beyond it prints
        // as the limit and not as a wrapped number.
        const std::int64_t m = std::clamp<std::int64_t>(lw.team_money[team], INT32_MIN, INT32_MAX);
        const std::string_view money = format_money(static_cast<std::int32_t>(m));
        // Name and amount together fill 31 characters: an amount of 6 leaves 25 for the name and
        // its dots. With the dollar sign and five dots the points start after 37, as they do in
        // the average rows with their six dots.
        put(page, FMT_COMPILE("{:.<{}}${}.....{}"), name, before(31, money), money, points_text(points, 3));
        break;
    }
    case SectionLayout::kAverageRows: {
        // The average is made into text first because its length sets the name's width: 71.5
        // becomes "71.50", 5 characters, and leaves 26.
        const std::string avg = fmt::format(FMT_COMPILE("{:2.2f}"), lw.team_average[team]);
        put(page, FMT_COMPILE("{:.<{}}{}......{}"), name, before(31, avg), avg, points_text(points, 3));
        break;
    }
    case SectionLayout::kPointsRows:
        put(page, FMT_COMPILE("{:.<38}{}"), name, points_text(points, 2));
        break;
    case SectionLayout::kPenaltyRows: {
        // Its two fields, the cuts' points and the trades'. The name is cut
        // to 21 and whole points take at most five characters, so the cuts
        // end at column 26, the trades at 33 and the total at 42.
        const int trades = sc.*fields[1].field;
        const std::string cuts = whole_points(points);
        put(page, FMT_COMPILE("{:.<{}.21}{}{:>7}{:>9} pts"), name, before(26, cuts), cuts,
            whole_points(trades), whole_points(points + trades));
        break;
    }
    case SectionLayout::kPlaceNotes:
        break;
    }
}

// A heading and exactly twelve rows, whatever the number of teams.
void put_ranked_section(Page& page, const ScoringCategory& c, const LeagueWeek& lw) {
    put_heading(page, c.section);
    const std::vector<int>& ranking = lw.*c.section.ranking;
    for (int r = 1; r <= league::kMaxTeams; ++r) {
        put(page, FMT_COMPILE("{:>17}. "), r);
        // Ranks beyond the ranked teams keep their number and stay empty, so the section has its
        // twelve rows.
        if (r <= static_cast<int>(ranking.size()))
            put_ranked_row(page, c, lw, ranking[static_cast<std::size_t>(r - 1)]);
        put(page, FMT_COMPILE("\n"));
    }
    // Two lines of heading and twelve rows.
    take_lines(14);
    put_section_end(page);
}

void print_category_section(std::FILE* out, const ScoringCategory& c, const LeagueWeek& lw) {
    Page page;
    // The header goes out only if the category asks for it and no line of the page has been taken
    // yet.
    if (c.section.heads_fresh_page && page_lines_left == kFreshPageLines) {
        put_page_header(page, lw.teams[0].owner_id);
        put(page, FMT_COMPILE("\n\n"));
    }
    if (c.section.layout == SectionLayout::kPlaceNotes)
        put_place_notes(page, c.section, lw);
    else
        put_ranked_section(page, c, lw);
    write_page(out, page);
}

// ---- the summary ------------------------------------------------------------------

// A standings or week row after the rank: the name cut to 21, dots until name
// and whole points reach `width`, the points.
void put_points_row(Page& page, const league::OwnerRecord& team, int tenths, std::size_t width) {
    const std::string whole = whole_points(tenths);
    // The suffix comes after the counted width, so the whole points of all rows end in the same
    // column with or without a fraction. The line is left open for the caller to add to and end.
    put(page, FMT_COMPILE("{:.<{}.21}{}{}"), owner_name(team), before(width, whole), whole,
        points_suffix(tenths));
}

// Ranks 1 to 12 end in the same column.
void put_rank(Page& page, int r) {
    put(page, FMT_COMPILE("{:>22}. "), r);
}

bool team_plays_tour_this_week(const LeagueWeek& lw, int team, int p) {
    for (int j = 0; j < lw.slot_count(); ++j) {
        // A roster entry of 0 is passed over before its result is looked at, so an empty slot
        // can't count for a tour.
        if (lw.teams[team].roster[j][lw.week] != 0 && lw.results[team][j].tour_index == p)
            return true;
    }
    return false;
}

} // namespace

void print_section_rule(std::FILE* printer) {
    Page page;
    // This also takes the rule's lines from page_lines_left, although the caller writes to the
    // stream directly.
    put_section_rule(page);
    write_page(printer, page);
}

// Prints in a fixed order: the tours' results, the rosters, the trades, then the category
// sections. Each piece is written before Esc is checked, so a stop falls between pieces and what
// was printed stays in the job.
int print_team_report(std::FILE* out, const LeagueWeek& lw, const WeekResults& results,
                      WeekObserver& o) {
    const league::OwnerRecord& reporting = lw.teams[0];
    const std::int32_t stamp = reporting.owner_id;

    o.stop_hint();
    o.progress(0, 2, kAttrLabel,
               week_message("League %ld: Team %ld %s", static_cast<long>(lw.league.league_id),
                            static_cast<long>(reporting.owner_id),
                            std::string(RecordText::of(reporting.last_name)).c_str()));

    // Indexed by tour, in the tours' order. A larger kTourCount needs a text here as well, or its
    // entry would be a null pointer.
    static const char* const kTourLines[kTourCount] = {"Printing PGA Tour results ...",
                                                       "Printing LPGA Tour results ...",
                                                       "Printing SENIOR Tour results ..."};
    for (int p = 0; p < kTourCount; ++p) {
        if (!plays_tour(lw.league, p) || !results.has_tournament(p))
            continue;
        show_progress(o, kTourLines[p]);
        // Only tour 0 has a check before its first page; a stop here means this report has printed
        // nothing.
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
    print_roster_page(out, lw);
    if (o.stop_requested())
        return kTeamReportStopped;
    show_progress(o, "Printing Team Trade Report ...");
    print_trades_page(out, lw);
    if (o.stop_requested())
        return kTeamReportStopped;

    // The counter is a global that may hold what an earlier report left, so it is set before the
    // first section counts on it.
    page_lines_left = kFreshPageLines;
    print_page_header(out, stamp);
    for (const ScoringCategory& c : scoring_categories()) {
        if (!c.on(lw.league))
            continue;
        show_progress(o, c.section.progress);
        print_category_section(out, c, lw);
        if (o.stop_requested())
            return kTeamReportStopped;
    }
    // A last section that ended in a form feed has already reset the counter; a second form feed
    // would put out a blank page.
    if (page_lines_left != kFreshPageLines) {
        std::fputs("\f", out);
        page_lines_left = kFreshPageLines;
    }
    return kTeamReportDone;
}

void print_mailing_label(std::FILE* label, const league::OwnerRecord& owner) {
    Page page;
    // Week 3 and owner 42 give "03-00042".
    put(page, FMT_COMPILE("{:22}{:02}-{:05}\n"), "", CurrentWeek, owner.owner_id);
    put(page, FMT_COMPILE("{:.15} {:.15}\n"), RecordText(owner.first_name), RecordText(owner.last_name));
    put(page, FMT_COMPILE("{:.30}\n"), RecordText(owner.street));
    // The three newlines end this line and add two blank ones, which makes six lines whatever the
    // fields hold. The precisions keep this line to 25 + 2 + 3 + 1 + 5 = 36 characters at most.
    put(page, FMT_COMPILE("{:.25}, {:.3} {:.5}\n\n\n"), RecordText(owner.city), RecordText(owner.state),
        RecordText(owner.zip));
    write_page(label, page);
}

void print_league_summary(std::FILE* out, const LeagueWeek& lw, const WeekResults& results) {
    const PrinterProfile& pp = printer_profile;
    Page page;
    put_page_header(page, lw.teams[0].owner_id);
    put(page, FMT_COMPILE("{}{}\n\n\n{:24}WEEKLEY  SUMMARY  FOR  LEAGUE:\n\n"), pp.normal_pitch,
        pp.bold_on, "");
    const RecordText league_name(lw.league.league_name);
    // Centred on column 40 as "%*s" would put it: a width below zero pads as
    // much, on the other side.
    put(page, FMT_COMPILE("{:{}}{}\n\n\n\n\n"), "", std::abs(40 - static_cast<int>(league_name.size()) / 2),
        league_name);

    int month = 0;
    int day = 0;
    day_to_month_day(season_year, 7 * lw.week, &month, &day);
    const int year = season_year - 1900;
    put(page, FMT_COMPILE("{:24}{}TEAM SCORES YEAR TO DATE {:02}/{:02}/{:02}\n\n{}"), "", pp.bold_on,
        month, day, year, pp.bold_off);

    int r = 0;
    // Without standings there is no first entry to read. The gaps below are taken from this total,
    // so the standings must come with the best team first.
    const std::int32_t leader = lw.standings.empty() ? 0 : lw.season_points[lw.standings[0]];
    for (int team : lw.standings) {
        put_rank(page, ++r);
        const std::int32_t total = lw.season_points[team];
        put_points_row(page, lw.teams[team], total, 25);
        if (r == 1) {
            // The leader has no gap to show, so its row carries the heading of the column instead.
            put(page, FMT_COMPILE("{} BACK\n{}"), pp.bold_on, pp.bold_off);
        } else {
            const std::int32_t behind = leader - total;
            put(page, FMT_COMPILE("{:>5}"), whole_points(behind));
            // Points are kept in tenths: a gap of 125 has remainder 5 and gets a point and its
            // digit, 120 gets neither. The fraction stands after the five columns, so the whole
            // numbers stay aligned.
            if (behind % 10 != 0)
                put(page, FMT_COMPILE(".{}"), tenths_digit(behind));
            put(page, FMT_COMPILE("\n"));
        }
    }

    // Bold stays on through the tournament names and is turned off after the loop.
    put(page, FMT_COMPILE("\n\n\n{:24}{}TEAM SCORES THIS WEEK {:02}/{:02}/{:02}\n"), "", pp.bold_on,
        month, day, year);
    for (int p = 0; p < kTourCount; ++p) {
        // Entry 0 is the reporting team: a tournament is named only if that team has a golfer on
        // its tour this week.
        if (!results.has_tournament(p) || !team_plays_tour_this_week(lw, 0, p))
            continue;
        const RecordText name(results.tournaments[p].name);
        // A long name starts at the left edge here: the width stops at 0, where the league's name
        // above takes the absolute value.
        put(page, FMT_COMPILE("{:{}}{}\n"), "", std::max(0, 40 - static_cast<int>(name.size()) / 2), name);
    }
    put(page, FMT_COMPILE("{}\n"), pp.bold_off);

    r = 0;
    for (int team : lw.week_ranking) {
        put_rank(page, ++r);
        put_points_row(page, lw.teams[team], lw.week_points[team], 30);
        put(page, FMT_COMPILE("\n"));
    }
    put(page, FMT_COMPILE("\f"));
    write_page(out, page);
}
