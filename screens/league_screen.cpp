// The league screen over the record browser.
#include "screens/league_screen.h"

#include "screens/league_rules.h"

// Ties one league record to a form and gives the shared browser a table of settings and callbacks
// that drive it. The form's fields point straight into the working buffer, so starting a league,
// checking a field and testing for deletion all act on the same record. The league rules decide;
// the callbacks here turn their answers into messages and verdicts. The buffers and the priority
// outlive a visit, while the table is built anew for each one.
int league_priority = 0;

namespace screens {

namespace {

league::LeagueRecord working;
league::LeagueRecord read_buffer;

// The fields of the form that can be entered in Add and Edit: all but the
// team count, the owner IDs and the league ID.
bool entered(int field) {
    // Accepts places 0 to 5 and 7 to 14, so the team count at 6 and everything from 15 up is
    // display only.
    return field <= league::kFieldStandardDraft ||
           (field >= league::kFieldFirstSwitch && field <= league::kFieldLastSwitch);
}

// The rule reads the working record, not the form, so the entry must already be stored there when
// this runs. Passing also wipes the refusal left by an earlier try.
FieldVerdict check_field(Browser& b, Form* f) {
    const char* refusal = league::field_check(working, form_current_field(f));
    if (refusal != nullptr) {
        b.error(6, "%s", refusal);
        return FieldVerdict::kRefuse;
    }
    b.clear_message(6);
    return FieldVerdict::kAccept;
}

Form* build_form(Browser& b) {
    league::LeagueRecord& l = working;
    // The callback holds the browser by reference, so the browser must outlive the form.
    Form* f =
        form_create(league::kFieldPlaces, 2, [&b](Form* form) { return check_field(b, form); });
    form_field(f, league::kFieldName, kFieldText, 1, 6, "League Name", 19, 15, nullptr,
               l.league_name, 1);
    form_field(f, league::kFieldGolfersPerTeam, kFieldInt16, 2, 6, "Golfers/Team", 19, 2, "99",
               &l.golfers_per_team, 1);
    form_field(f, league::kFieldPga, kFieldInt16, 3, 6, "PGA", 10, 2, "99", &l.pga_golfers, 1);
    form_field(f, league::kFieldLpga, kFieldInt16, 3, 14, "LPGA", 19, 2, "99", &l.lpga_golfers, 1);
    form_field(f, league::kFieldSenior, kFieldInt16, 3, 23, "SENIOR", 30, 2, "99",
               &l.senior_golfers, 1);
    form_field(f, league::kFieldStandardDraft, kFieldInt16, 2, 44, "Standard  Draft", 68, 1, "9",
               &l.standard_draft, 1);
    form_field(f, league::kFieldTeams, kFieldInt16, 3, 44, "Teams in League", 68, 2, "99",
               &l.teams_in_league, 1);
    struct Switch {
        int row, col;
        const char* prompt;
        std::int16_t* at;
    };
    // The position in this array plus 7 is the field number, so the order must match switch_of in
    // the league rules. Major Tour Double Pts, at index 4, is field 11 in both; a reordering here
    // alone would check the wrong switch.
    const Switch switches[] = {
        {6, 6, "Top Three Finishers", &l.top_three_finishers},
        {7, 6, "Top Ten   Finishers", &l.top_ten_finishers},
        {8, 6, "Weekly Money Won", &l.weekly_money_won},
        {9, 6, "Weekly Scoring Avg", &l.weekly_scoring_avg},
        {6, 44, "Major Tour Double Pts", &l.major_tour_double_pts},
        {7, 44, "Bonus Points", &l.bonus_points},
        {8, 44, "Penalty Points if Cut", &l.penalty_points_if_cut},
        {9, 44, "Penalty Pts on Trades", &l.penalty_pts_on_trades},
    };
    for (int i = 0; i < 8; ++i) {
        const Switch& s = switches[i];
        form_field(f, league::kFieldFirstSwitch + i, kFieldInt16, s.row, s.col, s.prompt,
                   s.col < 44 ? 28 : 68, 1, "9", s.at, 1);
    }
    // The twelve teams in two rows of six.
    for (int i = 0; i < league::kMaxTeams; ++i) {
        // Team 7, counted from 0, lands on row 12 at column 8 * 1 + 24 = 32. Only team 0 carries
        // the prompt, which serves both rows.
        const int row = i < 6 ? 11 : 12;
        form_field(f, league::kFieldFirstOwner + i, kFieldInt32, row, 6,
                   i == 0 ? "Owner ID Numbers" : "", 8 * (i % 6) + 24, 5, "99999", &l.owner_ids[i],
                   1);
    }
    form_field(f, league::kFieldLeagueId, kFieldInt32, 1, 44, "League  ID  Num", 64, 5, "99999",
               &l.league_id, 1);
    form_text(f, 0, 5, 6, kAttrLabel,
              "------------------ Point Scoring Catagories -------------------");
    form_text(f, 1, 10, 6, kAttrLabel,
              "---------------------------------------------------------------");
    for (int i = 0; i < league::kFieldPlaces; ++i) {
        form_field_reload(f, i, true);
        form_field_enterable(f, i, entered(i));
    }
    return f;
}

// Assigning in place keeps the addresses bound to the form valid.
void add_setup(Browser&) {
    working = league::new_league();
}

bool add_new_id(Browser&, long id) {
    // Add runs only on an empty file: the league is always number 1.
    working.league_id = static_cast<std::int32_t>(id);
    return true;
}

// A linked league is refused before anything is deleted; the wait for a key keeps the message on
// screen until it has been read.
bool delete_begin(Browser& b) {
    if (league::can_delete(working))
        return true;
    win_puts(b.commands_win, 1, 5, kAttrError,
             "Can't DELETE a LEAGUE until all Teams are disassociated");
    key_read();
    return false;
}

} // namespace

BrowserScreen league_table() {
    BrowserScreen s;
    s.records = record_access(league::kLeagueFile, &working, &read_buffer);
    // The ID key comes first, so priority 0 selects it, in agreement with id_key below.
    s.keys = {{league::kKeyLeagueId, "ID Number"},
              {league::kKeyLeagueName, "League Name"},
              {league::kKeyLeagueZipId, "ZipCode/ID"}};
    s.priority = &league_priority;
    s.id_key = league::kKeyLeagueId;
    s.title = "The Original FAIRQUILL League Data Base";
    s.label = "< League Member >";
    s.prompt = "(D)el  (E)dit  (Q)uit";
    // With a league on file, A is left out so that no second one can be started; with none, D and
    // E are left out because there is nothing to act on.
    s.commands = "ADEQ";
    s.empty_commands = "AQ";
    s.showing_commands = "DEQ";
    s.rrdrec_message = "RRDREC error %d %d";
    s.build_form = build_form;
    s.add_setup = add_setup;
    s.add_new_id = add_new_id;
    s.delete_begin = delete_begin;
    return s;
}

// Hands out the buffer itself, so a change made through it is seen by the form's checks.
league::LeagueRecord& league_working() {
    return working;
}

} // namespace screens

void league_screen() {
    screens::run_browser(screens::league_table());
}
