// The golfer roster screen over the record browser.
#include "screens/golfer_roster.h"

#include <cstdio>
#include <cstring>

#include "league/field_ranges.h"
#include "screens/field_pictures.h"
#include "season/week.h"

// Lets the user browse, find, add and edit golfer records by filling in a table of data and hooks
// that run_browser works through. Reads land in one file-wide buffer and the form's fields point
// straight into the other, so the hooks see and change what the form holds by touching that
// working buffer. An Add passes through add_setup, add_new_id, the form with its field checks,
// add_complete, the write and after_add, in that order. golfer_priority, kept between visits, is a
// position in the key list, and find and the key letters depend on that same numbering.
int golfer_priority = 0;

namespace screens {

namespace {

namespace R = league::range;

// The form keeps the addresses of this record's members, so it has to outlive every form built on
// it.
league::GolferRecord working;
league::GolferRecord read_buffer;
// Room for the title field's 35 characters and the terminating zero.
char tour_title[36];

// Fields of the roster form, by place: the order Enter steps through (the
// ID, shown first, is never entered).
enum GolferField : int {
    kTourField = 0,
    kLastField = 1,
    kFirstField = 2,
    kAgeField = 3,
    kLifetimeMoneyField = 4,
    kEventsEnteredField = 5,
    kEventsFinishedField = 6,
    kMoneyWonField = 7,
    kFirstPlacesField = 8,
    kSecondPlacesField = 9,
    kThirdPlacesField = 10,
    kIdField = 11,
    kTitleField = 12, // the tour's title, shown only
    // The field numbers run from 0 without a gap, so loops up to this count reach the whole form;
    // a new field needs its number below it.
    kFields = 13,
};

// A tour outside the three, such as the -1 set on entry to the screen, gives an empty title.
const char* title_of(int tour) {
    switch (tour) {
    case league::kPga:
        return "< P. G. A.  TOUR >";
    case league::kLpga:
        return "< LADIES  P G A  TOUR >";
    case league::kSenior:
        return "< SENIOR  P G A  TOUR >";
    default:
        return "";
    }
}

// Writes into the array the title field is bound to, rather than pointing the field at another
// string. Clearing it first leaves nothing of a longer earlier title behind the new one.
void set_title(int tour) {
    std::memset(tour_title, 0, sizeof tour_title);
    std::snprintf(tour_title, sizeof tour_title, "%s", title_of(tour));
}

// The numbers of the form other than the tour, with the values they may
// hold: a minus sign can be typed, a negative age cannot be kept.
struct NumberField {
    int field;
    const league::FieldRange* range;
    // Untyped, so wide must agree with the member's real type: check_field picks its cast by it.
    const void* at;
    bool wide; // int32
};

// Judges the current field by its value in the working buffer, not by the typed text. A refusal
// shows a message and beeps; an acceptance clears the message line from column 6. The name fields
// have no range and fall through to acceptance.
FieldVerdict check_field(Browser& b, Form* f) {
    const int field = form_current_field(f);
    if (field == kTourField) {
        if (!R::kTour.holds(working.tour)) {
            b.message(6, kAttrError, "[Invalid Tour, use 1,2 or 3]");
            beep();
            return FieldVerdict::kRefuse;
        }
        // The title depends on the tour just accepted, so it is rewritten before the form is drawn
        // again: changing 1 to 2 where those are PGA and LPGA swaps one title for the other.
        set_title(working.tour);
        form_redisplay(f, 0);
        b.clear_message(6);
        return FieldVerdict::kAccept;
    }
    const NumberField numbers[] = {
        {kAgeField, &R::kAge, &working.age, false},
        {kLifetimeMoneyField, &R::kMoney, &working.lifetime_money, true},
        {kEventsEnteredField, &R::kEvents, &working.prev_events_entered, false},
        {kEventsFinishedField, &R::kEvents, &working.prev_events_finished, false},
        {kMoneyWonField, &R::kMoney, &working.prev_money_won, true},
        {kFirstPlacesField, &R::kPlaces, &working.prev_first_places, false},
        {kSecondPlacesField, &R::kPlaces, &working.prev_second_places, false},
        {kThirdPlacesField, &R::kPlaces, &working.prev_third_places, false},
    };
    for (const NumberField& n : numbers) {
        if (n.field != field)
            continue;
        // Both sizes widen to long for one range test. Reading a 16-bit member as 32 bits would
        // take in the bytes of its neighbour.
        const long v = n.wide ? *static_cast<const std::int32_t*>(n.at)
                              : *static_cast<const std::int16_t*>(n.at);
        if (!n.range->holds(v)) {
            b.message(6, kAttrError, kRangeRefusal, n.range->low, n.range->high);
            beep();
            return FieldVerdict::kRefuse;
        }
    }
    b.clear_message(6);
    return FieldVerdict::kAccept;
}

Form* build_form(Browser& b) {
    league::GolferRecord& g = working;
    // The callback holds the Browser by reference, so the form must not be run after its Browser
    // is gone.
    Form* f = form_create(kFields, 1, [&b](Form* form) { return check_field(b, form); });
    form_field(f, kIdField, kFieldInt16, 1, 6, "ID Num", 16, 4, nullptr, &g.golfer_id, 1);
    form_field(f, kTourField, kFieldInt16, 3, 6, "Tour", 16, 1, picture::kTour, &g.tour, 1);
    form_field(f, kTitleField, kFieldText, 3, 17, "", 18, 35, nullptr, tour_title, 1);
    form_field(f, kLastField, kFieldText, 4, 6, "Last", 16, 15, nullptr, g.last_name, 1);
    form_field(f, kFirstField, kFieldText, 5, 6, "First", 16, 15, nullptr, g.first_name, 1);
    form_field(f, kAgeField, kFieldInt16, 4, 48, "Age", 60, 2, picture::kAge, &g.age, 1);
    form_field(f, kLifetimeMoneyField, kFieldMoney, 5, 37, "Lifetime Money", 52, 10,
               picture::kMoney, &g.lifetime_money, 1);
    form_field(f, kEventsEnteredField, kFieldInt16, 9, 6, "Events Entered", 24, 3, picture::kEvents,
               &g.prev_events_entered, 1);
    form_field(f, kEventsFinishedField, kFieldInt16, 10, 6, "Events Finished", 24, 3,
               picture::kEvents, &g.prev_events_finished, 1);
    form_field(f, kMoneyWonField, kFieldMoney, 11, 6, "Money  Won", 17, 10, picture::kMoney,
               &g.prev_money_won, 1);
    form_field(f, kFirstPlacesField, kFieldInt16, 9, 40, "First  Places", 60, 2, picture::kPlaces,
               &g.prev_first_places, 1);
    form_field(f, kSecondPlacesField, kFieldInt16, 10, 40, "Second Places", 60, 2, picture::kPlaces,
               &g.prev_second_places, 1);
    form_field(f, kThirdPlacesField, kFieldInt16, 11, 40, "Third  Places", 60, 2, picture::kPlaces,
               &g.prev_third_places, 1);
    form_text(f, 0, 7, 6, kAttrLabel, "--------------- Previous Years Statistics ---------------");
    for (int i : {kEventsEnteredField, kEventsFinishedField, kFirstPlacesField, kSecondPlacesField,
                  kThirdPlacesField})
        form_field_right_justify(f, i, true);
    form_field_refreshable(f, kTitleField, true);
    // The ID is assigned by add_new_id and never typed; the title follows from the tour.
    form_field_enterable(f, kIdField, false);
    form_field_enterable(f, kTitleField, false);
    return f;
}

// The title is worked out before the reload, because the title field takes its text from
// tour_title.
void display(Browser& b) {
    set_title(working.tour);
    for (int i = 0; i < kFields; ++i)
        form_field_reload(b.form, i, true);
    form_run(b.form, b.record_win, 0);
}

void add_setup(Browser& b) {
    // A fresh form starts blank but for the tour, the ID and the title.
    b.rebuild_form();
    for (int i : {kTourField, kIdField, kTitleField})
        form_field_reload(b.form, i, true);
    // -1 means no golfer has been shown since the screen was entered. Otherwise the tour already
    // in the buffer stays as the starting value, so several golfers of one tour can be added in a
    // row.
    if (working.tour == -1)
        working.tour = league::kPga;
    set_title(working.tour);
    form_set_current_field(b.form, kTourField);
}

// The ID shows and is found in four digits, and the import takes no more:
// past 9999 a new golfer would be out of reach (and past 32767 the number
// would turn negative and out of order in the ID key).
bool add_new_id(Browser& b, long id) {
    if (!R::kGolferId.holds(id)) {
        beep();
        b.message(5, kAttrError, kNoGolferIdLeft, R::kGolferId.high);
        return false;
    }
    // The range test above must come first: it works on the full long, and it is what makes this
    // narrowing exact.
    working.golfer_id = static_cast<std::int16_t>(id);
    return true;
}

// A new golfer starts the season with no results, whatever the golfer
// shown before held.
void add_complete(Browser&) {
    working.reserved_a = 0;
    working.reserved_b = 0;
    for (int w = 0; w < league::kWeeks; ++w) {
        working.place_by_week[w] = 0;
        working.money_by_week[w] = 0;
        working.reserved_reals[w] = 0.0;
        // The scores are stored by round first and week second, so each pass clears week w in
        // every round.
        for (auto& round : working.round_scores)
            round[w] = 0;
    }
}

// The golfer as added: the fields left blank in the form hold 0.
void after_add(Browser& b) {
    b.display();
}

// The tour cannot change once the golfer exists.
void edit_setup(Browser& b) {
    // Unlike an Add, an Edit opens with every field showing its stored value.
    for (int i = 0; i < kFields; ++i)
        form_field_reload(b.form, i, true);
    form_field_enterable(b.form, kTourField, false);
    // The tour, first in the Enter order, is closed here, so entry begins at the last name.
    form_set_current_field(b.form, kLastField);
}

// Fills the request only after the last prompt is answered, so leaving any prompt with Esc returns
// false with the request untouched.
bool find(Browser& b, FindRequest* req) {
    const int win = b.commands_win;
    // Priority 2 is the ID key's position in the list built by golfer_roster_table.
    if (golfer_priority == 2) {
        long id = 0;
        if (!prompt_number(win, "Enter ID Number", 30, 4, picture::kGolferId, &id))
            return false;
        const auto key = league::golfer_key_id(static_cast<std::int16_t>(id));
        req->value.assign(key.begin(), key.end());
        req->by_id = true;
        return true;
    }
    char last[16], first[16];
    if (!prompt_text(win, "Enter LAST name", 25, 15, last))
        return false;
    if (!prompt_text(win, "Enter FIRST name", 25, 15, first))
        return false;
    long tour = 0;
    // Asks again until the tour is in range; Esc is the other way out.
    do {
        if (!prompt_number(win, "Enter Search Tour (1,2,or 3)", 36, 1, picture::kTour, &tour))
            return false;
    } while (!R::kTour.holds(tour));
    const auto t = static_cast<std::int16_t>(tour);
    // The value must be laid out in the index's own order: name before tour for priority 1, tour
    // before name for priority 0.
    const auto key = golfer_priority == 1 ? league::golfer_key_name_tour(last, first, t)
                                          : league::golfer_key_tour_name(t, last, first);
    req->value.assign(key.begin(), key.end());
    char line[80];
    // At most 16 + 15 + 1 + 15 + 1 + 1 = 49 characters with a one-digit tour, well within the 80.
    std::snprintf(line, sizeof line, "First Record >= %s,%s,%d", last, first, t);
    req->found_message = line;
    return true;
}

} // namespace

BrowserScreen golfer_roster_table() {
    BrowserScreen s;
    s.records = record_access(league::kGolferFile, &working, &read_buffer);
    // Position is the search priority: 0 tour/name, 1 name/tour, 2 ID. Reordering these means
    // changing find and key_letters too.
    s.keys = {{league::kKeyGolferTourName, "Tour/name"},
              {league::kKeyGolferNameTour, "Name/tour"},
              {league::kKeyGolferId, "ID Number"}};
    // Shared by pointer, so a key chosen in the browser is the one find sees.
    s.priority = &golfer_priority;
    s.id_key = league::kKeyGolferId;
    char title[80];
    std::snprintf(title, sizeof title, "The Original FAIRQUILL Profesional Roster for %d",
                  season_year);
    // Copied into the screen's own string, since the local buffer ends with this function.
    s.title = title;
    s.label = "< Roster Member >";
    s.prompt = "(A)dd (E)dit (F)ind (K)ey (N)ext (P)rev (Q)uit";
    // There is no D here, so the roster offers no delete and the delete hooks stay unset.
    s.commands = "AEFKNPQ";
    s.empty_commands = "AQ";
    s.showing_commands = "AEFKNPQ";
    s.key_choice = "Select Search by (N)ame/tour (T)our/name or (I)D Number";
    s.key_letters = "TNI";
    s.edit_message_col = 5;
    s.build_form = build_form;
    s.display = display;
    s.find = find;
    s.add_setup = add_setup;
    s.add_new_id = add_new_id;
    s.add_complete = add_complete;
    s.after_add = after_add;
    s.edit_setup = edit_setup;
    return s;
}

// Gives code outside the unnamed namespace the very buffer the form edits, not a copy.
league::GolferRecord& golfer_working() {
    return working;
}

} // namespace screens

void golfer_roster_screen() {
    // No golfer shown yet: a first Add starts on the PGA tour.
    screens::golfer_working().tour = -1;
    // The Browser keeps a reference to its screen; the temporary table lives until run_browser
    // returns, which is long enough.
    screens::run_browser(screens::golfer_roster_table());
}
