// The tournament schedule screen over the record browser.
#include "screens/tournament.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "league/field_ranges.h"
#include "screens/field_pictures.h"
#include "season/week.h"

// Supplies the record browser with the tournament schedule: two search keys, a form bound to one
// file-wide working record, a field check, a display step and a search. tournament_screen builds
// the table and hands it to run_browser. The functions share `working` and the banner text, so a
// record placed in `working` is what the form shows, and the check reads typed values from the
// same place. The command list offers no edit, yet the form still checks and fills in its fields
// when it is driven through the table and tournament_working.
int tournament_priority = 0;

namespace screens {

namespace {

namespace R = league::range;

// The form's fields hold pointers into this record, so it has to outlive the form; being at file
// scope, it does.
league::TournamentRecord working;
league::TournamentRecord read_buffer;
// The three banner texts are 34 characters long, which with the closing NUL takes 35 of these 36
// bytes.
char tour_banner[36];

// Fields of the tournament form, by place: the order Enter steps through.
enum TournamentField : int {
    kTourField = 0,
    kStartYearField = 1,
    kStartMonthField = 2,
    kStartDayField = 3,
    kEndYearField = 4,
    kEndMonthField = 5,
    kEndDayField = 6,
    kNameField = 7,
    kLocationField = 8,
    kRoundsField = 9,
    kFirstParField = 10, // Par1 to Par5: 10 to 14
    kTypeField = 15,
    kBannerField = 16, // the tour's banner line, shown only
    kFields = 17,
};

const char* banner_line(int tour) {
    switch (tour) {
    case league::kPga:
        return "--------- P. G. A.  TOUR ---------";
    case league::kLpga:
        return "------ LADIES   P G A  TOUR ------";
    case league::kSenior:
        return "------ SENIOR   P G A  TOUR ------";
    default:
        return "";
    }
}

// A tour outside the three gives an empty text, and the clearing first leaves nothing of the
// previous banner behind the NUL.
void set_banner(int tour) {
    std::memset(tour_banner, 0, sizeof tour_banner);
    std::snprintf(tour_banner, sizeof tour_banner, "%s", banner_line(tour));
}

// The field being left decides; a refusal keeps the cursor in the field.
FieldVerdict check_field(Browser& b, Form* f) {
    league::TournamentRecord& t = working;
    auto refuse = [&b](const char* text) {
        b.message(6, kAttrError, "%s", text);
        beep();
        return FieldVerdict::kRefuse;
    };
    switch (form_current_field(f)) {
    case kTourField:
        if (!R::kTour.holds(t.tour))
            return refuse("[Invalid Tour, use 1,2 or 3]");
        // The banner follows the tour just typed: a 2 brings up the LADIES text at once, before
        // another record is shown.
        set_banner(t.tour);
        form_redisplay(f, 0);
        break;
    case kStartMonthField:
        if (!R::kMonth.holds(t.start_month))
            return refuse("[Invalid Month Entered]");
        // A zero end month counts as not yet filled in. A start month of 4 then gives an end month
        // of 4, while an end month of 5 already there is kept.
        if (t.end_month == 0) {
            t.end_month = t.start_month;
            form_field_redisplay(f, kEndMonthField);
        }
        break;
    case kStartDayField:
        if (!R::kDay.holds(t.start_day))
            return refuse("[Invalid DAY Entered]");
        // The end day is filled in by the same rule. In that case the current field is also set by
        // hand to the end month; otherwise the form's own order stands.
        if (t.end_day == 0) {
            t.end_day = t.start_day;
            form_field_redisplay(f, kEndDayField);
            form_set_current_field(f, kEndMonthField);
        }
        break;
    case kEndMonthField:
        if (!R::kMonth.holds(t.end_month))
            return refuse("[Invalid Month Entered]");
        break;
    case kEndDayField:
        if (!R::kDay.holds(t.end_day))
            return refuse("[Invalid DAY Entered]");
        break;
    case kRoundsField:
        if (!R::kRounds.holds(t.rounds))
            return refuse("[There can only be from 1 to 5 rounds]");
        // Pars beyond the number of rounds are zeroed and closed to the cursor. With 3 rounds,
        // fields 13 and 14 (Par4 and Par5) become 0 and closed, while Par1 to Par3 are opened
        // again in case a smaller number had closed them.
        for (int r = 1; r <= league::kRounds; ++r) {
            const int field = kFirstParField + r - 1;
            if (r > t.rounds) {
                t.par[r - 1] = 0;
                form_field_redisplay(f, field);
            }
            form_field_enterable(f, field, r <= t.rounds);
        }
        break;
    case kFirstParField:
        // Par1 serves as the default for the later rounds: with 4 rounds and a Par1 of 72, zero
        // entries in Par2 to Par4 become 72, but a 71 already there stays. The second bound keeps
        // the index inside the array whatever `rounds` holds.
        for (int r = 2; r <= t.rounds && r <= league::kRounds; ++r) {
            if (t.par[r - 1] == 0) {
                t.par[r - 1] = t.par[0];
                form_field_redisplay(f, kFirstParField + r - 1);
            }
        }
        break;
    case kTypeField:
        if (!R::kTournamentType.holds(t.tournament_type))
            return refuse("[Tournament TYPE can only be 1 or 2] ");
        break;
    default:
        break;
    }
    // Reached when the value was accepted or the field has no check, so a refusal shown for an
    // earlier try goes away.
    b.clear_message(6);
    return FieldVerdict::kAccept;
}

Form* build_form(Browser& b) {
    league::TournamentRecord& t = working;
    // The check captures the browser by reference, so the browser must outlive the form.
    Form* f = form_create(kFields, 0, [&b](Form* form) { return check_field(b, form); });
    auto number = [f](int i, int row, int col, const char* prompt, int data_col, int width,
                      const char* picture, std::int16_t* at) {
        form_field(f, i, kFieldInt16, row, col, prompt, data_col, width, picture, at, 1);
    };
    number(kTourField, 1, 5, " Tour ( 1=PGA 2=LPGA 3=SENIORS ) ", 39, 1, picture::kTour, &t.tour);
    number(kStartYearField, 5, 5, " Start ", 15, 2, picture::kYear, &t.start_year);
    number(kStartMonthField, 5, 17, "/", 18, 2, picture::kMonth, &t.start_month);
    number(kStartDayField, 5, 20, "/", 21, 2, picture::kDay, &t.start_day);
    number(kEndYearField, 5, 26, " End ", 32, 2, picture::kYear, &t.end_year);
    number(kEndMonthField, 5, 34, "/", 35, 2, picture::kMonth, &t.end_month);
    number(kEndDayField, 5, 37, "/", 38, 2, picture::kDay, &t.end_day);
    form_field(f, kNameField, kFieldText, 6, 5, " Name     ", 15, 31, nullptr, t.name, 1);
    form_field(f, kLocationField, kFieldText, 7, 5, " Location ", 15, 31, nullptr, t.location, 1);
    number(kRoundsField, 9, 5, " Rounds ", 15, 1, picture::kRounds, &t.rounds);
    static const char* const kParPrompts[] = {" Par1 ", " Par2 ", " Par3 ", " Par4 ", " Par5 "};
    // The pars stand side by side, 10 columns apart: Par1 has its prompt at column 5 and its data
    // at 11, Par5 at 45 and 51.
    for (int r = 0; r < league::kRounds; ++r)
        number(kFirstParField + r, 10, 5 + 10 * r, kParPrompts[r], 11 + 10 * r, 3, picture::kPar,
               &t.par[r]);
    number(kTypeField, 11, 5, " Tournament Type (1=Std 2=Major) ", 40, 1, picture::kTournamentType,
           &t.tournament_type);
    form_field(f, kBannerField, kFieldText, 3, 5, "", 6, 35, nullptr, tour_banner, 1);
    form_field_refreshable(f, kBannerField, true);
    form_field_enterable(f, kBannerField, false);
    return f;
}

void display(Browser& b) {
    // The banner is not part of the record, so it has to be derived from the tour before the
    // fields are reloaded.
    set_banner(working.tour);
    // A check may have closed some par fields for the previous record, so the form starts again
    // with its fields open. That opens the banner too, which is why it is closed again after
    // form_run.
    for (int i = 0; i < kFields; ++i) {
        form_field_reload(b.form, i, true);
        form_field_enterable(b.form, i, true);
    }
    form_run(b.form, b.record_win, 0);
    form_field_enterable(b.form, kBannerField, false);
}

bool find(Browser& b, FindRequest* req) {
    long tour = 0;
    // Asks again until the tour is in range; giving up at the prompt ends the search with false
    // and leaves the request untouched.
    do {
        if (!prompt_number(b.commands_win, "Enter Search Tour (1,2,or 3)", 36, 1, picture::kTour,
                           &tour))
            return false;
    } while (!R::kTour.holds(tour));
    char date[9] = {};
    if (prompt_value(b.commands_win, 1, 6, "Enter Search Date (mm/dd/yy)", 40, 8, nullptr, date, 1,
                     kFieldDate) != 0)
        return false;
    // Each part read as a decimal number, as atoi reads it.
    auto part = [&date](int at) {
        // The date has the form mm/dd/yy, so its parts start at 0, 3 and 6: "04/12/96" gives month
        // 4, day 12 and year 96. Two blanks give 0.
        const char two[3] = {date[at], date[at + 1], '\0'};
        return static_cast<std::int16_t>(std::atoi(two));
    };
    const std::int16_t month = part(0), day = part(3), year = part(6);
    const auto t = static_cast<std::int16_t>(tour);
    // The key must be built in the order of the index being searched; priority 1 puts the date
    // first, otherwise the tour leads.
    const auto key = tournament_priority == 1 ? league::tournament_key_date_tour(year, month, day, t)
                                              : league::tournament_key_tour_date(t, year, month, day);
    req->value.assign(key.begin(), key.end());
    char line[64];
    std::snprintf(line, sizeof line, "First Record >= %d %s", t, date);
    req->found_message = line;
    return true;
}

} // namespace

BrowserScreen tournament_table() {
    BrowserScreen s;
    s.records = record_access(league::kTournamentFile, &working, &read_buffer);
    // The place in this list is the priority: entry 0 goes with the letter T and entry 1 with D,
    // and find tests for 1. Reordering one means reordering the others.
    s.keys = {{league::kKeyTourDate, "Tour/date"}, {league::kKeyDateTour, "Date/tour"}};
    s.priority = &tournament_priority;
    char title[80];
    // The year is fixed into the title when the table is made; tournament_screen makes a new table
    // on each visit and so picks up a changed season.
    std::snprintf(title, sizeof title, "The Original FAIRQUILL Tournament Schedule for %d",
                  season_year);
    s.title = title;
    s.label = "< Tournament Record >";
    s.prompt = "(F)ind (K)ey (N)ext (P)rev (Q)uit";
    s.empty_prompt = "(Q)uit";
    s.priority_col = 52;
    s.commands = "FKNPQ";
    // Made from a character: from the literal, GCC 12 at -O3 warns falsely
    // of an overlapping copy.
    s.empty_commands = std::string(1, 'Q');
    s.showing_commands = "FKNPQ";
    s.key_choice = "Select Search by (T)our/date or (D)ate/tour";
    s.key_letters = "TD";
    s.build_form = build_form;
    s.display = display;
    s.find = find;
    return s;
}

league::TournamentRecord& tournament_working() {
    return working;
}

} // namespace screens

void tournament_screen() {
    screens::run_browser(screens::tournament_table());
}
