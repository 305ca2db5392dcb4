// The team owner screen over the record browser, with the golfer draft on
// its roster fields and the league's list of teams kept on Add and Delete.
#include "screens/team_owner_screen.h"

#include <cstdio>
#include <cstring>

#include "league/store_words.h"
#include "screens/team_rules.h"
#include "season/week.h"

// Lets the user add, edit, find and delete teams through hooks given to the record browser, and
// draft golfers on the roster fields. The form and the draft share one static owner record, while
// a second buffer keeps the team as it is on file. Add and Edit load the team's league, open as
// many roster slots as it uses and hold back the save while one of them is empty. Add and Delete
// change a copy of the league and write it together with the team in one batch.
int owner_priority = 0;

namespace screens {

namespace {

// Fields of the team owner form, by place: the order Enter steps through.
enum OwnerField : int {
    kLastField = 0,
    kFirstField = 1,
    kPhoneField = 2,
    kStreetField = 3,
    kCityField = 4,
    kStateField = 5,
    kZipField = 6,
    kFirstRosterField = 9, // the golfer IDs of slots 0 to 9: fields 9 to 18
    kIdField = 22,
    kFirstNameField = 23, // the golfers' names of slots 0 to 9, shown only: 23 to 32
    kFields = 33,
};

league::OwnerRecord working;
league::OwnerRecord read_buffer;
draft::SlotNames slot_names;
draft::Draft the_draft;
league::LeagueRecord league_copy; // the league as Add or Delete will write it

// The draft's messages on the owner window's message line.
class LineMessages final : public draft::Messages {
  public:
    explicit LineMessages(Browser& b) : b_(b) {}
    void show(const std::string& text, bool bell) override {
        b_.clear_message(6);
        if (bell)
            beep();
        b_.message(6, kAttrError, "%s", text.c_str());
    }

  private:
    Browser& b_;
};

// Week, team and names are set again on every call, so a changed CurrentWeek is picked up; the
// league loaded earlier is left alone.
draft::Draft& current_draft() {
    the_draft.week = CurrentWeek;
    the_draft.team = &working;
    the_draft.names = slot_names;
    return the_draft;
}

// Callers take 1 as a complete load. On another result the league itself may still have been read,
// which shows as a league_id other than 0 in the draft.
int load_league(Browser& b, std::int32_t league_id) {
    LineMessages m(b);
    return draft::load_league_teams(draft::store_records(), m, league_id, &current_draft());
}

// The roster fields of the league's slots can be entered, the others not.
void allow_roster(Browser& b, int used) {
    for (int s = 0; s < league::kRosterSlots; ++s)
        form_field_enterable(b.form, kFirstRosterField + s, s < used);
}

FieldVerdict check_field(Browser& b, Form* f) {
    const int field = form_current_field(f);
    if (field < kFirstRosterField || field >= kFirstRosterField + league::kRosterSlots) {
        b.clear_message(6);
        return FieldVerdict::kAccept;
    }
    LineMessages m(b);
    const bool accepted = draft::roster_field_check(draft::store_records(), m, current_draft(),
                                                    field - kFirstRosterField);
    form_redisplay(f, 0);
    if (!accepted) {
        beep();
        return FieldVerdict::kRefuse;
    }
    b.clear_message(6);
    return FieldVerdict::kAccept;
}

Form* build_form(Browser& b) {
    league::OwnerRecord& o = working;
    const int week = CurrentWeek;
    Form* f = form_create(kFields, 1, [&b](Form* form) { return check_field(b, form); });
    form_field(f, kLastField, kFieldText, 1, 6, "Last", 13, 15, nullptr, o.last_name, 1);
    form_field(f, kFirstField, kFieldText, 2, 6, "First", 13, 15, nullptr, o.first_name, 1);
    form_field(f, kPhoneField, kFieldText, 2, 50, "Phone", 56, 13, "(999)999-9999", o.phone, 1);
    form_field(f, kStreetField, kFieldText, 3, 6, "Street", 13, 24, nullptr, o.street, 1);
    form_field(f, kCityField, kFieldText, 4, 6, "City", 13, 18, nullptr, o.city, 1);
    form_field(f, kStateField, kFieldText, 4, 31, "State", 37, 2, "XX", o.state, 1);
    form_field(f, kZipField, kFieldText, 4, 41, "Zip", 46, 5, "99999", o.zip, 1);
    for (int s = 0; s < league::kRosterSlots; ++s) {
        const bool left = s < 5;
        const int row = left ? 8 + s : s + 3;
        form_field(f, kFirstRosterField + s, kFieldInt16, row, left ? 6 : 41, "ID#", left ? 9 : 44,
                   4, "9999", &o.roster[s][week], 1);
        form_field(f, kFirstNameField + s, kFieldText, row, left ? 15 : 50, "Name", left ? 20 : 55,
                   19, nullptr, slot_names[s], 1);
        form_field_right_justify(f, kFirstRosterField + s, true);
        form_field_refreshable(f, kFirstNameField + s, true);
        form_field_enterable(f, kFirstRosterField + s, false);
        form_field_enterable(f, kFirstNameField + s, false);
    }
    form_field(f, kIdField, kFieldInt32, 1, 50, "ID Number", 64, 5, "99999", &o.owner_id, 1);
    form_field_right_justify(f, kIdField, true);
    form_field_enterable(f, kIdField, false);
    form_text(f, 0, 6, 6, kAttrLabel,
              "----------------------- Team Roster ---------------------------");
    for (int i = 0; i < kFields; ++i)
        form_field_reload(f, i, true);
    return f;
}

void display(Browser& b) {
    // The owner record holds golfer IDs only, so the names have to be looked up before the form is
    // drawn.
    draft::fill_slot_names(draft::store_records(), working, CurrentWeek, slot_names);
    form_run(b.form, b.record_win, 0);
}

void add_setup(Browser&) {
    // Drops the league of the team shown before, so that nothing takes it for the new team's.
    the_draft.league.league_id = 0;
    working = team::blank_team();
    for (auto& name : slot_names)
        name[0] = '\0';
}

bool add_new_id(Browser& b, long id) {
    if (id > team::kMaxOwnerId) {
        b.error(5, "Can't ADD another record, Call Quorvin");
        return false;
    }
    working.owner_id = static_cast<std::int32_t>(id);
    working.league_id = 1;
    const int loaded = load_league(b, working.league_id);
    league_copy = the_draft.league;
    if (loaded == 1 && team::join_league(&league_copy, working.owner_id)) {
        allow_roster(b, draft::used_slots(the_draft.league));
        form_set_current_field(b.form, kLastField);
        return true;
    }
    if (loaded == 1)
        b.message(6, kAttrError, "The Selected League is Full");
    allow_roster(b, 0);
    key_read();
    return false; // the browser shows the team again
}

Accept roster_full(Browser& b, const char* refusal) {
    if (working.league_id != 0 &&
        team::first_empty_slot(working, draft::used_slots(the_draft.league), CurrentWeek) >= 0) {
        b.message(6, kAttrError, "%s", refusal);
        form_set_current_field(b.form, kFirstRosterField);
        beep();
        return Accept::kRunAgain;
    }
    return Accept::kSave;
}

Accept add_check(Browser& b) {
    return roster_full(b, "Can't save until the Roster is full");
}

// A new team holds nothing in any week before its draft: every later week
// takes the drafted roster.
void add_complete(Browser&) {
    team::copy_roster_forward(&working, team::blank_team(), CurrentWeek);
}

// The team shown becomes the owner file's current record again, after a
// batch that was undone left none.
void make_shown_current() {
    // With no team shown the read buffer's team is not on file: the look-up
    // fails and leaves no record current, as the undone batch did.
    league::OwnerRecord shown;
    auto kv = league::owner_key_id(read_buffer.owner_id);
    store_key_value(league::kKeyOwnerId, kv.data());
    league::find_equal(league::kKeyOwnerId, kv.data(), &shown);
}

// The team and the league that now lists it are written together. The
// league is read again first: it must be its file's current record, and a
// batch undone by an earlier try left none.
int add_team() {
    league::LeagueRecord on_file;
    auto league_key = league::league_key_id(league_copy.league_id);
    store_key_value(league::kKeyLeagueId, league_key.data());
    if (league::find_equal(league::kKeyLeagueId, league_key.data(), &on_file) != 0)
        return isam_err != 0 ? isam_err : -1;
    team::WriteFailure failure;
    if (team::add_team_and_league(working, league_copy, &failure) == 0) {
        read_buffer = working;
        return 0;
    }
    make_shown_current();
    isam_err = failure.err;
    isam_fil = failure.fil;
    return failure.err != 0 ? failure.err : -1;
}

void after_add_or_edit(Browser& b) {
    form_set_current_field(b.form, kLastField);
}

void edit_setup(Browser& b) {
    draft::fill_slot_names(draft::store_records(), working, CurrentWeek, slot_names);
    the_draft.league.league_id = 0;
    int used = 0;
    if (working.league_id != 0) {
        if (load_league(b, working.league_id) == 1) {
            league_copy = the_draft.league;
            used = draft::used_slots(the_draft.league);
        } else {
            // The league is not written back; the draft goes on with the
            // rules of what was read of it.
            used = draft::used_slots(the_draft.league);
            the_draft.league.league_id = 0;
        }
    } else {
        the_draft.league = league::LeagueRecord{};
    }
    allow_roster(b, used);
    form_set_current_field(b.form, kLastField);
}

Accept edit_check(Browser& b) {
    return roster_full(b, "Can't save until Roster is full!");
}

void edit_complete(Browser& b) {
    if (the_draft.league.league_id != 0 && league::rewrite_record(league::kLeagueFile, league_copy) != 0)
        b.message(6, kAttrError, "RWTREC error %d %d", isam_err, isam_fil);
    // The read buffer holds the team as it is on file, before this edit.
    const std::string kept =
        team::kept_rosters_note(team::copy_roster_forward(&working, read_buffer, CurrentWeek));
    if (!kept.empty())
        b.saved_note = "; " + kept;
    team::count_trades(&working, read_buffer, CurrentWeek);
}

// Delete: the team leaves its league and the owner file together.
void delete_team(Browser& b) {
    b.screen.records.read_to_working();
    b.clear_command_line();
    win_puts(b.commands_win, 1, 5, kAttrError,
             "Are you sure you want to DELETE this record (Y/N) ? ");
    const int answer = key_read();
    if (answer != 'Y' && answer != 'y')
        return;
    win_select(b.record_win);
    b.clear_message();

    const league::LeagueRecord* changed = nullptr;
    if (read_buffer.league_id != 0) {
        // The team leaves the league whenever the league itself was read,
        // even when another of its teams is missing a golfer.
        load_league(b, read_buffer.league_id);
        if (the_draft.league.league_id != 0) {
            league_copy = the_draft.league;
            if (team::leave_league(&league_copy, read_buffer.owner_id))
                changed = &league_copy;
            else
                b.message(6, kAttrError, "League Record does not contain this owner!");
        }
    }
    team::WriteFailure failure;
    if (team::delete_team_and_league(changed, &failure) != 0) {
        make_shown_current();
        b.clear_message(6);
        b.error(6, "not deleted: %s", league::store_failure_text(failure.err, failure.fil).c_str());
        // The team stays as it is on file: the league's load emptied the
        // slots beyond the roster size in the working copy only.
        b.screen.records.read_to_working();
        b.display();
        return;
    }
    const int key = b.search_key();
    b.clear_message(6);
    if (b.screen.records.next(key) != 0 && b.screen.records.previous(key) != 0) {
        b.message(6, kAttrError, "Data Base Empty or Err %d  %d", isam_err, isam_fil);
        b.empty = true;
        beep();
        return;
    }
    b.message(6, kAttrInfo, "Record DELETED, New current record shown");
    b.screen.records.read_to_working();
    b.display();
}

bool find(Browser& b, FindRequest* req) {
    const int win = b.commands_win;
    if (owner_priority == 0) {
        long id = 0;
        if (!prompt_number(win, "Enter ID Number", 30, 4, "9999", &id))
            return false;
        const auto key = league::owner_key_id(static_cast<std::int32_t>(id));
        req->value.assign(key.begin(), key.end());
        req->by_id = true;
        return true;
    }
    char line[80];
    if (owner_priority == 1) {
        char last[16], first[16];
        if (!prompt_text(win, "Enter Last name", 25, 15, last))
            return false;
        if (!prompt_text(win, "Enter First name", 25, 15, first))
            return false;
        req->value.assign(32, 0);
        std::memcpy(req->value.data(), last, strnlen(last, 15));
        std::memcpy(req->value.data() + 16, first, strnlen(first, 15));
        std::snprintf(line, sizeof line, "First Record >= %s", last);
    } else {
        char zip[16] = {};
        std::memset(zip, 0, sizeof zip);
        if (prompt_value(win, 1, 6, "Enter Zip Code", 25, 5, "99999", zip, 1, kFieldText) != 0)
            return false;
        req->value.assign(6, 0);
        std::memcpy(req->value.data(), zip, strnlen(zip, 5));
        std::snprintf(line, sizeof line, "First Record >= %s", zip);
    }
    req->found_message = line;
    return true;
}

void draw_banner(Browser& b) {
    win_printf(b.banner, 0, 61, kAttrWeek, "Week: %02d", CurrentWeek);
}

BrowserScreen owner_table() {
    BrowserScreen s;
    s.records = record_access(league::kOwnerFile, &working, &read_buffer);
    s.keys = {{league::kKeyOwnerId, "ID Number"},
              {league::kKeyOwnerName, "Owner Name"},
              {league::kKeyOwnerZip, "ZipCode"}};
    s.priority = &owner_priority;
    s.id_key = league::kKeyOwnerId;
    s.title = "The Original FAIRQUILL Team Owners Data Base";
    s.draw_banner = draw_banner;
    s.label = "< Team Owner >";
    s.prompt = "(A)dd (D)el (E)dit (F)ind (K)ey (N)ext (P)rev (Q)uit";
    s.commands = "ADEFKNPQ";
    s.empty_commands = "AQ";
    s.showing_commands = "ADEFKNPQ";
    s.key_choice = "Select Search by (I)D Number  (N)ame  (Z)ipcode";
    s.key_letters = "INZ";
    s.rrdrec_message = "RRDREC error %d %d";
    s.build_form = build_form;
    s.display = display;
    s.find = find;
    s.add_setup = add_setup;
    s.add_new_id = add_new_id;
    s.add_check = add_check;
    s.add_complete = add_complete;
    s.after_add = after_add_or_edit;
    s.edit_setup = edit_setup;
    s.edit_check = edit_check;
    s.edit_complete = edit_complete;
    s.after_edit = after_add_or_edit;
    s.delete_command = delete_team;
    // Add writes the team and its league together.
    s.records.add_working = add_team;
    return s;
}

} // namespace

league::OwnerRecord& owner_working() {
    return working;
}

// Goes through current_draft so that the caller gets the present week, team and names, not those
// of the last call.
draft::Draft& owner_draft() {
    return current_draft();
}

} // namespace screens

void team_owner_screen() {
    screens::run_browser(screens::owner_table());
}
