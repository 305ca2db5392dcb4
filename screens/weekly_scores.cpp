// The weekly scores entry: a record browser kept within the golfers of one
// tour, whose edit touches only the week's results.
#include "screens/weekly_scores.h"

#include <cstdio>
#include <cstring>

#include "league/field_ranges.h"
#include "screens/field_pictures.h"
#include "screens/golfer_roster.h"
#include "season/week.h"

// Runs the entry of one week's scores for the golfers of one tour. enter_weekly_scores fixes the
// tour and week, opens the windows and the store, finds the week's tournament, reads the tour's
// first golfer and then passes commands to the browser or to the local find and step, which refuse
// to leave the tour. The file-scope state ties these together: the form is bound to `working`,
// while `read_buffer` keeps the golfer last read, so that the store can be put back on him after a
// search strays. The week must be set before the form is built.
int scores_priority = 0;

namespace screens {

int total_strokes(const league::GolferRecord& g, int week) {
    int sum = 0;
    // The scores are indexed by round first and week second, so one entry is taken from each
    // round's row: 70, 71, 69, 72 and 0 give 282. The week must be a valid index; it is not
    // checked here.
    for (const auto& round : g.round_scores)
        sum += round[week];
    return sum;
}

namespace {

namespace R = league::range;

// Fields of the score form, by place: the order Enter steps through.
enum ScoreField : int {
    kLastField = 0,
    kFirstField = 1,
    kIdField = 2,
    kFirstRoundField = 3, // Rnd1 to Rnd5: 3 to 7
    kMoneyField = 8,
    kPlaceField = 9,
    kTotalField = 10, // Total Strokes, reckoned and shown only
    kFields = 11,
};

// The screen's state for one call.
int screen_tour = 0;
// build_form turns this into field addresses, so a form built for one week goes on pointing at
// that week even if the variable changes.
int week = 0;
league::TournamentRecord tournament;
league::GolferRecord working; // the form's golfer
// Holds the golfer as last read, apart from what is typed into `working`; its ID is what
// reposition searches for.
league::GolferRecord read_buffer;
// Not part of the golfer record. It lives at file scope because the form holds its address, and it
// must be reckoned again whenever `working` changes.
std::int16_t total = 0;

const char* info_title(int tour) {
    switch (tour) {
    case league::kPga:
        return "< P. G. A.  Tournament Info >";
    case league::kLpga:
        return "< LADIES  P G A  Tournament Info >";
    case league::kSenior:
        return "< SENIOR  P G A  Tournament Info >";
    default:
        return "";
    }
}

// Leaving a round recomputes Total Strokes; a round must hold what a round
// may hold (a minus sign is typed for a missed cut in round 1 only).
FieldVerdict check_field(Browser& b, Form* f) {
    const int field = form_current_field(f);
    if (field >= kFirstRoundField && field < kFirstRoundField + league::kRounds) {
        // Turns the form place into a round index: field 5 is round index 2, shown as Rnd3. Index
        // 0 has its own range, which lets the missed cut mark through.
        const int r = field - kFirstRoundField;
        const league::FieldRange& range = r == 0 ? R::kRound1 : R::kRound;
        if (!range.holds(working.round_scores[r][week])) {
            b.message(6, kAttrError, kRangeRefusal, range.low, range.high);
            beep();
            return FieldVerdict::kRefuse;
        }
        // Reached when the round is in range, so a refused value, though already in `working`,
        // does not get into the displayed total.
        total = static_cast<std::int16_t>(total_strokes(working, week));
        form_redisplay(f, 0);
    } else if (field == kMoneyField && !R::kMoney.holds(working.money_by_week[week])) {
        b.message(6, kAttrError, kRangeRefusal, R::kMoney.low, R::kMoney.high);
        beep();
        return FieldVerdict::kRefuse;
    }
    b.clear_message(6);
    return FieldVerdict::kAccept;
}

Form* build_form(Browser& b) {
    league::GolferRecord& g = working;
    // The check keeps a reference to the browser, so the form must be destroyed before the browser
    // goes away.
    Form* f = form_create(kFields, 0, [&b](Form* form) { return check_field(b, form); });
    form_field(f, kLastField, kFieldText, 1, 6, "Name", 12, 15, nullptr, g.last_name, 1);
    form_field(f, kFirstField, kFieldText, 1, 28, ",", 29, 15, nullptr, g.first_name, 1);
    form_field(f, kIdField, kFieldInt16, 1, 52, "ID Number:", 62, 4, nullptr, &g.golfer_id, 1);
    static const char* const kPrompts[] = {"Rnd1", "Rnd2", "Rnd3", "Rnd4", "Rnd5"};
    // Each round takes 13 columns: Rnd1 has its prompt at 6 and data at 11, Rnd5 at 58 and 63. The
    // data address is the current week's entry in that round's row.
    for (int i = 0; i < league::kRounds; ++i)
        form_field(f, kFirstRoundField + i, kFieldInt16, 3, 13 * i + 6, kPrompts[i], 13 * i + 11, 3,
                   (i == 0 ? picture::kRound1 : picture::kRound), &g.round_scores[i][week], 1);
    form_field(f, kMoneyField, kFieldMoney, 4, 6, "Money Won", 17, 10, picture::kMoney,
               &g.money_by_week[week], 1);
    form_field(f, kPlaceField, kFieldInt16, 4, 32, "Place", 39, 3, picture::kPlace,
               &g.place_by_week[week], 1);
    form_field(f, kTotalField, kFieldInt16, 4, 48, "Total Strokes:", 63, 3, "999", &total, 1);
    for (int i = 0; i < kFields; ++i)
        form_field_reload(f, i, true);
    form_field_right_justify(f, kIdField, true);
    for (int r = 0; r < league::kRounds; ++r)
        form_field_right_justify(f, kFirstRoundField + r, true);
    form_field_right_justify(f, kTotalField, true);
    // The total changes by reckoning while another field is being edited, so its field is marked
    // to be refreshed.
    form_field_refreshable(f, kTotalField, true);
    // These three are shown but not typed: the ID identifies the golfer, the place is not entered
    // on this screen, and the total is derived.
    for (int i : {kIdField, kPlaceField, kTotalField})
        form_field_enterable(f, i, false);
    return f;
}

void display(Browser& b) {
    // The golfer in `working` has just changed, so the total of the previous one must be replaced
    // before the form is drawn.
    total = static_cast<std::int16_t>(total_strokes(working, week));
    form_run(b.form, b.record_win, 0);
}

// Rnd1 to Rnd n of the week's tournament and Money Won.
void edit_setup(Browser& b) {
    form_field_enterable(b.form, kLastField, false);
    form_field_enterable(b.form, kFirstField, false);
    // The number of rounds is also the index of the first round not played: with 4 rounds the loop
    // starts at index 4 and closes Rnd5, leaving Rnd1 to Rnd4 and the money open.
    for (int r = tournament.rounds; r < league::kRounds; ++r)
        form_field_enterable(b.form, kFirstRoundField + r, false);
    form_set_current_field(b.form, kFirstRoundField);
}

BrowserScreen table() {
    BrowserScreen s;
    s.records = record_access(league::kGolferFile, &working, &read_buffer);
    s.keys = {{league::kKeyGolferTourName, "Name     "},
              {league::kKeyGolferNameTour, "Name/tour"},
              {league::kKeyGolferId, "ID Number"}};
    s.priority = &scores_priority;
    s.prompt = "(E)dit (F)ind (K)ey (N)ext (P)rev (Q)uit";
    s.commands = s.empty_commands = s.showing_commands = "EFKNPQ";
    s.key_choice = "Select Search by (N)ame or (I)D Number";
    s.key_letters = "N I";
    s.edit_message_col = 5;
    s.edit_reads_back = false;
    s.build_form = build_form;
    s.display = display;
    s.edit_setup = edit_setup;
    return s;
}

// Back onto the golfer last read (still in the read buffer), so that the
// store's position is on the golfer shown again.
void reposition() {
    const auto key = league::golfer_key_id(read_buffer.golfer_id);
    // store_key_value works on the key in place, so it is given a copy.
    auto value = key;
    store_key_value(league::kKeyGolferId, value.data());
    league::GolferRecord g;
    // The buffer is replaced after a successful read alone; on failure it still holds the golfer
    // shown, and `working` is not touched either way.
    if (league::find_equal(league::kKeyGolferId, value.data(), &g) == 0)
        read_buffer = g;
}

// Next and Previous stay within the tour. Under the name key the tour's
// golfers are side by side; under the ID key the other tours' golfers are
// passed over, so the step stops only at the tour's last (first) golfer.
void step(Browser& b, bool forward) {
    win_select(b.record_win);
    b.clear_message();
    const int key = b.search_key();
    // Records are read into a local first, so the golfer on the screen and his buffers stay as
    // they are until one of the right tour is found.
    league::GolferRecord g;
    auto read = [&] { return forward ? league::next_record(key, &g) : league::previous_record(key, &g); };
    if (read() != 0) {
        b.message(6, kAttrError,
                  forward ? "No NEXT record for present Index: %d  %d"
                          : "No PREVIOUS record for present Index: %d  %d",
                  isam_err, isam_fil);
        beep();
        return;
    }
    // Starts at 0 because the first read has succeeded; if that golfer is already of the tour, the
    // loop does not read again.
    int rc = 0;
    // With IDs 10 and 12 in this tour and 11 in another, Next from 10 passes over 11 and stops at
    // 12. Under the name key the loop ends at once, since a golfer of another tour there means
    // this tour's run is over.
    while (g.tour != screen_tour && key == league::kKeyGolferId && (rc = read()) == 0) {
    }
    if (rc == 0 && g.tour == screen_tour) {
        read_buffer = g;
        working = g;
        b.display();
        b.message(6, kAttrInfo,
                  forward ? "NEXT record found and displayed"
                          : "PREVIOUS record found and displayed");
        return;
    }
    // The reads have gone past the edge of the tour, or off the end of the index, while the old
    // golfer is still displayed. Without this the next step would start from the wrong place.
    reposition();
    beep();
    b.clear_message();
    b.message(6, kAttrError,
              forward ? "No NEXT record for this League" : "No PREVIOUS record for this League");
}

void find(Browser& b) {
    // The whole line: the Edit's messages stand from column 5.
    b.clear_message();
    b.clear_command_line();
    const int win = b.commands_win;
    league::GolferRecord g;
    if (scores_priority == 2) {
        long id = 0;
        if (!prompt_number(win, "Enter ID Number", 30, 4, picture::kGolferId, &id))
            return;
        // The prompt takes 4 characters, so the number is at most 9999 and the narrowing loses
        // nothing.
        auto key = league::golfer_key_id(static_cast<std::int16_t>(id));
        store_key_value(league::kKeyGolferId, key.data());
        win_select(b.record_win);
        if (league::find_equal(league::kKeyGolferId, key.data(), &g) != 0) {
            beep();
            b.message(6, kAttrError, "ID Number [%ld], NOT in use", id);
            return;
        }
        // The ID index covers the golfers of the three tours together, so an ID in use may belong
        // to another one. The search has already moved the store's position, hence the way back to
        // the golfer shown.
        if (g.tour != screen_tour) {
            reposition();
            b.message(6, kAttrError, "Requested ID Number [%ld], not in this League", id);
            beep();
            return;
        }
        read_buffer = g;
        working = g;
        b.display();
        b.message(6, kAttrInfo, "Record Found");
        return;
    }
    // Room for the 15 characters the prompts accept and a closing NUL.
    char last[16], first[16];
    if (!prompt_text(win, "Enter LAST name", 25, 15, last))
        return;
    if (!prompt_text(win, "Enter FIRST name", 25, 15, first))
        return;
    // The tour leads the key, so the search starts among this tour's golfers and a partial last
    // name is enough to land on the next one in order.
    auto key = league::golfer_key_tour_name(static_cast<std::int16_t>(screen_tour), last, first);
    store_key_value(league::kKeyGolferTourName, key.data());
    win_select(b.record_win);
    if (league::find_ge(league::kKeyGolferTourName, key.data(), &g) != 0) {
        beep();
        b.message(6, kAttrError, "Unsuccessful Find   %d  %d", isam_err, isam_fil);
        return;
    }
    // A name after the tour's last golfer brings the first golfer of a following tour, which
    // counts as not found here.
    if (g.tour != screen_tour) {
        reposition();
        b.message(6, kAttrError, "Requested Name '%s,%s', not in this League", last, first);
        beep();
        return;
    }
    read_buffer = g;
    working = g;
    b.display();
    b.message(6, kAttrInfo, "First Record >= %s,%s,%d", last, first, screen_tour);
}

void open_windows(Browser& b, int* info_win) {
    b.banner = win_open(1, 78, kAttrLabel, kAttrLabel, kWindowBox, "");
    win_printf(b.banner, 0, 6, kAttrLabel, "The Original FAIRQUILL Profesional Roster for %d",
               season_year);
    win_printf(b.banner, 0, 58, kAttrWeek, "Week: %02d", week);

    *info_win = win_create(6, 78, kAttrLabel, false);
    // The rows fit the window heights: from 4 to 12 there are 8 rows for 6 lines and a box, and
    // from 12 to 21 there are 9 for 7 lines and a box. Changing one height means moving the
    // windows below it.
    win_move(*info_win, 4, 1);
    win_set_label(*info_win, 1, 0, kAttrLabel, info_title(screen_tour));
    win_set_border(*info_win, kAttrLabel, kWindowBox);
    win_show(*info_win, true, false);

    b.record_win = win_create(7, 78, kAttrLabel, false);
    b.message_row = 6;
    win_move(b.record_win, 12, 1);
    win_set_label(b.record_win, 1, 0, kAttrLabel, "< Roster Members Score >");
    win_set_border(b.record_win, kAttrLabel, kWindowBox);
    win_show(b.record_win, true, false);
    // Builds the form through build_form, which binds it to the current week; the week must
    // therefore be set before the windows are opened.
    b.rebuild_form();

    b.commands_win = win_create(3, 78, kAttrLabel, false);
    win_move(b.commands_win, 21, 1);
    win_set_label(b.commands_win, 1, 0, kAttrLabel, "< Commands >");
    win_set_border(b.commands_win, kAttrLabel, kWindowBox);
    win_show(b.commands_win, true, true);
}

void show_tournament(int win) {
    const league::TournamentRecord& t = tournament;
    win_puts(win, 1, 6, kAttrLabel, "Name");
    win_printf(win, 1, 15, kAttrInfo, "%s", t.name);
    win_puts(win, 1, 52, kAttrLabel, "Start");
    win_printf(win, 1, 58, kAttrInfo, "%02d/%02d/%02d", t.start_year, t.start_month, t.start_day);
    win_puts(win, 2, 6, kAttrLabel, "Location");
    win_printf(win, 2, 15, kAttrInfo, "%s", t.location);
    win_puts(win, 2, 52, kAttrLabel, "End");
    win_printf(win, 2, 58, kAttrInfo, "%02d/%02d/%02d", t.end_year, t.end_month, t.end_day);
    // Shows the pars of the rounds played, 11 columns apart; the second bound keeps the index
    // inside the array if the record holds a larger number of rounds.
    for (int i = 0; i < t.rounds && i < league::kRounds; ++i) {
        win_printf(win, 4, 11 * i + 5, kAttrLabel, " Par%d", i + 1);
        win_printf(win, 4, 11 * i + 11, kAttrInfo, "%d", t.par[i]);
    }
    win_puts(win, 5, 6, kAttrLabel, "Tournament Type ( 1=Std 2=Major )");
    win_printf(win, 5, 42, kAttrInfo, "%d", t.tournament_type);
}

} // namespace

} // namespace screens

void enter_weekly_scores(int tour) {
    using namespace screens;
    screen_tour = tour;
    // Taken once on entry, so the banner, the form's addresses and the tournament lookup agree on
    // the same week for the whole visit.
    week = CurrentWeek;
    // Cleared because it outlives the call: a tournament left from an earlier visit would
    // otherwise pass the test for whether this week has one.
    tournament = league::TournamentRecord{};
    // Declared before the browser that is built from it, so it is also destroyed after it.
    const BrowserScreen s = table();
    Browser b(s);
    int info_win = 0;
    open_windows(b, &info_win);
    if (b.open_store()) {
        find_week_tournament(week, screen_tour, &tournament);
        // A tour of 0 after the lookup means that no tournament was found; the golfers are then
        // not read at all.
        if (tournament.tour == 0) {
            win_puts(b.commands_win, 1, 6, kAttrError,
                     "Sorry, there is no tournament this week for this league");
            win_puts(b.commands_win, 2, 6, kAttrInfo, "< Press any key to continue >");
            // The store is closed before the wait for a key, so it is not held open while the
            // message stands.
            store_close();
            key_read();
        } else {
            show_tournament(info_win);
            b.show_priority();
            // A key with the tour and empty names is the starting point for the tour's first
            // golfer in name order. The name index is used here even when the kept priority is the
            // ID number.
            auto prefix = league::golfer_key_tour_name(static_cast<std::int16_t>(tour), "", "");
            store_key_value(league::kKeyGolferTourName, prefix.data());
            std::uint8_t bytes[league::kGolferSize];
            // A tour without golfers fails here, and the screen closes without entering the
            // command loop.
            if (store_first_in_set(league::kKeyGolferTourName, prefix.data(), bytes, 2) == 0) {
                league::decode(bytes, &read_buffer);
                working = read_buffer;
                b.empty = false;
                b.display();
                // Find, Next and Previous go to this file's own functions, because those hold the
                // tour's limits; Edit and the choice of key are the browser's.
                b.command_loop([&b](int command) {
                    switch (command) {
                    case 'E':
                        b.edit();
                        break;
                    case 'F':
                        find(b);
                        break;
                    case 'K':
                        b.choose_key();
                        break;
                    case 'N':
                        step(b, true);
                        break;
                    case 'P':
                        step(b, false);
                        break;
                    default:
                        break;
                    }
                });
            }
            store_close();
        }
    }
    win_select(b.commands_win);
    // Done on each path, also when the store did not open, since the windows and the form were
    // made before that. The pointer is cleared because the browser outlives the form.
    form_destroy(b.form);
    b.form = nullptr;
    win_destroy(b.banner, 0);
    win_destroy(info_win, 0);
    win_destroy(b.record_win, 0);
    win_destroy(b.commands_win, 0);
}
