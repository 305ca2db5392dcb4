// The forms of the tournament schedule and golfer roster screens: their
// field checks as tables, and the roster's Add, Edit and Find.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "league/records.h"
#include "screens/browser.h"
#include "screens/golfer_roster.h"
#include "screens/tournament.h"
#include "season/week.h"
#include "tests/screens/screens_support.h"

namespace {

using namespace screens_test;

// Edits the screen's form on the working buffer, starting in one field:
// what is typed, then Enter to leave the field, then Esc.
template <class Record>
std::vector<Seen> edit_field(const screens::BrowserScreen& table, Record& working,
                             const Record& start, int field, const std::string& typed) {
    // The snapshots are taken between keys: entry n shows the screen after n keys, and one more
    // follows the last key. As Esc is the last key here, callers read entry size() - 2 to see the
    // form after Enter, with its message or its moved cursor, and before Esc closes it.
    return run_screen(
        [&] {
            screens::Browser b(table);
            b.open_windows();
            // The order matters: the start record goes into the buffer before display(), which
            // loads the form from it. Set later, the form would still show what the case before
            // left in the working buffer, since that buffer is shared by all the cases of a test.
            working = start;
            b.display(); // every field reloaded from the buffer
            // Every field is opened here, whatever the start record holds, so a test can begin in
            // any of them. A field that turns out to be closed later in the run was closed by one
            // of the form's own checks, which is what the test of the pars relies on.
            for (int i = 0; i < 17; ++i)
                form_field_enterable(b.form, i, true);
            form_set_current_field(b.form, field);
            // The form is run directly and not through the Edit command. Esc therefore ends the
            // run but leaves in the working buffer what was accepted before it, so callers can
            // check the record after this function returns. Through the command, Esc puts the old
            // record back, as EscDuringEditPutsTheRecordBack shows.
            form_run(b.form, b.record_win, 1);
            b.close_windows();
        },
        keys(typed + "\r\x1b"));
}

// One field, one entry and what must come of it. A refused entry needs its message, the message
// attribute and one beep; an accepted one needs an empty message line and no beep. Each case
// starts again from the same record, so cases can be added or moved freely.
struct CheckCase {
    int field;
    std::string typed;
    const char* refusal; // nullptr: accepted
    // Further checks on the working buffer and on the screen at the Esc. Given nullptr it is empty
    // and is skipped, so the case stands on message and beep alone.
    std::function<void(const league::TournamentRecord&, const Seen&)> then;
};

TEST(TournamentForm, FieldChecks) {
    season_year = 1991;
    // Four rounds matter for the par case below: they let par 1 fill pars 2 to 4 while par 5 has
    // to stay 0.
    league::TournamentRecord start;
    start.tour = 1;
    start.rounds = 4;
    std::strcpy(start.name, "Open");
    using T = league::TournamentRecord;
    // The limits are tried from both sides where it counts: month 12 passes and 13 is refused, day
    // 31 passes and 32 is refused, and rounds 0 and 6 are both outside 1 to 5. A tour of 0 or a
    // month of 0 is refused like one that is too high.
    const std::vector<CheckCase> cases = {
        {0, "4", "[Invalid Tour, use 1,2 or 3]", nullptr},
        {0, "0", "[Invalid Tour, use 1,2 or 3]", nullptr},
        {0, "3", nullptr,
         [](const T& t, const Seen& s) {
             EXPECT_EQ(t.tour, 3);
             // The title line is drawn again as soon as the tour is accepted, so the screen at the
             // Esc already names the new tour.
             EXPECT_EQ(s.at(kRecordTop + 3, 7), "------ SENIOR   P G A  TOUR ------");
         }},
        {1, "55", nullptr, [](const T& t, const Seen&) { EXPECT_EQ(t.start_year, 55); }},
        {2, "13", "[Invalid Month Entered]", nullptr},
        {2, "0", "[Invalid Month Entered]", nullptr},
        {2, "3", nullptr,
         [](const T& t, const Seen& s) {
             EXPECT_EQ(t.end_month, 3); // taken over while 0
             // Column 36 is the month of the End date: in "Start    91/02/07    End  91/02/10" the
             // S stands in column 7, the End year in 33 and its month in 36. The copied month must
             // therefore reach the screen as well as the record.
             EXPECT_EQ(s.at(kRecordTop + 5, 36, 2), "03");
         }},
        {3, "32", "[Invalid DAY Entered]", nullptr},
        {3, "31", nullptr, [](const T& t, const Seen&) { EXPECT_EQ(t.end_day, 31); }},
        {5, "12", nullptr, nullptr},
        {5, "13", "[Invalid Month Entered]", nullptr},
        {6, "0", "[Invalid DAY Entered]", nullptr},
        {9, "6", "[There can only be from 1 to 5 rounds]", nullptr},
        {9, "0", "[There can only be from 1 to 5 rounds]", nullptr},
        {9, "2", nullptr,
         [](const T& t, const Seen&) {
             EXPECT_EQ(t.rounds, 2);
             // Par 3 lies past the new number of rounds, so it has to be 0 once rounds is 2.
             EXPECT_EQ(t.par[2], 0);
         }},
        {10, "71", nullptr,
         [](const T& t, const Seen& s) {
             for (int r = 0; r < 4; ++r)
                 EXPECT_EQ(t.par[r], 71) << r; // the 0 pars of rounds 2-4
             EXPECT_EQ(t.par[4], 0);
             // Column 42 is the value of Par4: the labels start at 7, 17, 27 and 37, with each
             // value five columns after its label. Finding 071 there shows that the copied par was
             // also redrawn in a field the cursor never entered.
             EXPECT_EQ(s.at(kRecordTop + 10, 42, 3), "071");
         }},
        {15, "3", "[Tournament TYPE can only be 1 or 2] ", nullptr},
        {15, "2", nullptr, nullptr},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.field) + " typed " + c.typed);
        // This is a reference to the screen's own buffer, not a copy, so after edit_field it holds
        // what the form stored for this case.
        T& w = screens::tournament_working();
        const auto seen = edit_field(screens::tournament_table(), w, start, c.field, c.typed);
        const Seen& after = seen[seen.size() - 2]; // at the Esc
        if (c.refusal) {
            // The width is passed so that the text is compared exactly as long as the refusal. The
            // message for the tournament type ends in a blank, which would not match if the rest
            // of the line were read with its trailing blanks dropped, as happens when no width is
            // given.
            EXPECT_EQ(after.at(kMessageRow, 7, static_cast<int>(std::strlen(c.refusal))),
                      c.refusal);
            EXPECT_EQ(after.attr(kMessageRow, 7), 13);
            // The count runs on through the whole run, so 1 means that the refusal beeped once and
            // that nothing before or after it did.
            EXPECT_EQ(after.beeps, 1);
        } else {
            EXPECT_EQ(after.at(kMessageRow, 7), "");
            EXPECT_EQ(after.beeps, 0);
        }
        if (c.then)
            c.then(w, after);
    }
}

// Rounds cut to 3: pars 4 and 5 go to 0 and cannot be entered; par 1
// fills the later pars that are 0, up to the number of rounds.
TEST(TournamentForm, RoundsDecideWhichParsCanBeEntered) {
    league::TournamentRecord start;
    start.tour = 1;
    start.rounds = 5;
    for (auto& p : start.par)
        p = 0;
    // Pars 4 and 5 start at 70 so that a 0 at the end can only come from cutting the rounds. Pars
    // 1 to 3 start at 0, the value that par 1 is allowed to fill.
    start.par[3] = 70;
    start.par[4] = 70;
    league::TournamentRecord& w = screens::tournament_working();
    // Rounds 3, then par1 72 and Tab over every par: the typed 1s land only
    // in the pars that can be entered.
    const auto seen = edit_field(screens::tournament_table(), w, start, 9, "3\r72\r1\r1\r1");
    EXPECT_EQ(w.rounds, 3);
    EXPECT_EQ(w.par[0], 72);
    // When 72 was entered for par 1, pars 2 and 3 were 0 and within the three rounds, so they
    // became 72 first. The typed 1 then replaces that 72 and is not added to it.
    EXPECT_EQ(w.par[1], 1);
    EXPECT_EQ(w.par[2], 1);
    EXPECT_EQ(w.par[3], 0);
    EXPECT_EQ(w.par[4], 0);
    EXPECT_EQ(w.tournament_type, 1); // the third 1 went on to the type
}

TEST(GolferForm, TourAndNumberChecks) {
    season_year = 1991;
    // The golfer starts in tour 2, so the accepted 3 is a real change and the SENIOR title checked
    // below cannot have been there from the start.
    league::GolferRecord start = golfer(5, 2, "Cole", "Cy");
    struct Case {
        int field;
        std::string typed;
        const char* refusal;
    };
    // Negative numbers are refused with the range of the field they were typed in: up to 99 for
    // field 3, 999 for field 5 and 99999999 for field 4. The plain name in field 1 shows that a
    // text field takes its entry without any message.
    const std::vector<Case> cases = {
        {0, "4", "[Invalid Tour, use 1,2 or 3]"},
        {0, "0", "[Invalid Tour, use 1,2 or 3]"},
        {0, "3", nullptr},
        {3, "-5", "[Enter a number from 0 to 99]"},
        {3, "45", nullptr},
        {5, "-1", "[Enter a number from 0 to 999]"},
        {4, "-100", "[Enter a number from 0 to 99999999]"},
        {1, "Zed", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.field) + " typed " + c.typed);
        league::GolferRecord& w = screens::golfer_working();
        const auto seen = edit_field(screens::golfer_roster_table(), w, start, c.field, c.typed);
        const Seen& after = seen[seen.size() - 2];
        // No width is given, so this compares the whole rest of the message line. A refusal with
        // other text left behind it would fail, and so would any text after an accepted entry.
        EXPECT_EQ(after.at(kMessageRow, 7), c.refusal ? c.refusal : "");
        EXPECT_EQ(after.beeps, c.refusal ? 1 : 0);
        if (c.field == 0 && !c.refusal) {
            EXPECT_EQ(after.at(kRecordTop + 3, 19), "< SENIOR  P G A  TOUR >");
        }
    }
}

// Three golfers, one in each tour, in a data set made anew for each test. By tour and name they
// come as Adams, Cole, Dunn, so the screen opens on Adams and one Next reaches Cole. The IDs are
// 1, 7 and 3: the highest is neither the last in that order nor the number of golfers, so a new ID
// of 8 can only be the highest plus 1.
class Roster : public ::testing::Test {
  protected:
    void SetUp() override {
        // These globals outlive a test and nothing here puts them back, so each one is set before
        // a screen is run.
        golfer_priority = 0;
        season_year = 1991;
        CurrentWeek = 20;
        data.add(golfer(1, 1, "Adams", "Al"));
        league::GolferRecord lpga = golfer(7, 2, "Cole", "Cy");
        // Cole gets a figure other than 0 in every week. If an Add carried over the season of the
        // golfer shown, 70, 1000, 3 or 1.5 would turn up in the new record.
        for (int w = 0; w < league::kWeeks; ++w) {
            lpga.round_scores[0][w] = 70;
            lpga.money_by_week[w] = 1000;
            lpga.place_by_week[w] = 3;
            lpga.reserved_reals[w] = 1.5;
        }
        data.add(lpga);
        data.add(golfer(3, 3, "Dunn", "Di"));
    }
    DataSet data;
};

// Adding while an LPGA golfer is shown: tour 2 and its title, the highest ID
// plus 1, a refused tour 4, and no season results from the golfer shown.
TEST_F(Roster, AddStartsFromTheTourShownWithAClearSeason) {
    const auto seen = run_screen(golfer_roster_screen, keys("n"
                                                            "a"
                                                            "4\r"
                                                            "\b"
                                                            "2\rBrown\rBea\r33\r"
                                                            "\n"
                                                            "q"));
    // After the keys n and a: the Add form as it opens, before anything is typed. The tour and its
    // title come from Cole, while the name must not.
    const Seen& form = seen[2];
    EXPECT_EQ(form.at(kRecordTop + 1, 7), "ID Num    8");
    EXPECT_EQ(form.at(kRecordTop + 3, 7), "Tour      2 < LADIES  P G A  TOUR >");
    EXPECT_EQ(form.at(kRecordTop + 4, 17, 4), "    "); // the name starts blank
    // Five keys in, after the refused 4 and the backspace that removes it: the refusal stays on
    // the line while the user corrects the entry.
    EXPECT_EQ(seen[5].at(kMessageRow, 7), "[Invalid Tour, use 1,2 or 3]");
    const Seen& added = seen[seen.size() - 2];
    EXPECT_EQ(added.at(kMessageRow, 7), "Record has been ADDED");
    EXPECT_EQ(added.at(kCommandRow, 6), "(A)dd (E)dit (F)ind (K)ey (N)ext (P)rev (Q)uit");
    const auto golfers = data.golfers();
    // ASSERT and not EXPECT, because back() would be a wrong golfer, or no golfer at all, if the
    // Add had not stored one.
    ASSERT_EQ(golfers.size(), 4u);
    const league::GolferRecord& g = golfers.back();
    EXPECT_EQ(g.golfer_id, 8);
    EXPECT_EQ(g.tour, 2);
    EXPECT_STREQ(g.last_name, "Brown");
    EXPECT_STREQ(g.first_name, "Bea");
    EXPECT_EQ(g.age, 33);
    EXPECT_EQ(g.lifetime_money, 0);
    // The record is read from the data set and not from the working buffer, so this covers what
    // was really written for every week and round.
    for (int w = 0; w < league::kWeeks; ++w) {
        EXPECT_EQ(g.money_by_week[w], 0);
        EXPECT_EQ(g.place_by_week[w], 0);
        EXPECT_EQ(g.reserved_reals[w], 0.0);
        for (int r = 0; r < league::kRounds; ++r)
            EXPECT_EQ(g.round_scores[r][w], 0);
    }
    EXPECT_TRUE(data.problems().empty());
}

// The last ID the screens show and find is 9999: no Add past it.
TEST_F(Roster, NoAddPastTheLastId) {
    data.add(golfer(9999, 1, "Last", "Lou"));
    // The refusal comes before any form opens, so the q is taken as Quit and not as typed text.
    // IDs such as 2 and 4 are still free, but a new ID is the highest plus 1, here 10000, and gaps
    // are not filled.
    const auto seen = run_screen(golfer_roster_screen, keys("aq"));
    const Seen& after = seen[1];
    EXPECT_EQ(after.at(kMessageRow, 6), "No golfer ID is left, ADD Aborted (IDs end at 9999)");
    EXPECT_EQ(after.attr(kMessageRow, 6), 13);
    EXPECT_EQ(after.beeps, 1);
    // Nothing changed: the golfer shown before is shown still.
    EXPECT_EQ(after.at(kRecordTop + 1, 7), "ID Num    1");
    EXPECT_EQ(after.at(kRecordTop + 4, 7, 15), "Last      Adams");
    EXPECT_EQ(data.golfers().size(), 4u);
}

// After an Add the form shows the golfer as stored: what was left blank
// holds 0 and shows it.
TEST_F(Roster, AfterAnAddTheGolferAsStored) {
    // The first Enter keeps the tour offered, 1 from Adams; then comes the last name, and
    // Ctrl-Enter saves with the first name and all the numbers never touched. While the Add form
    // is open those numbers are blank, as the whole roster screen below shows, so the zeros must
    // come from showing the stored record again.
    const auto seen = run_screen(golfer_roster_screen, keys("a\rZed\r\nq"));
    const Seen& added = seen[seen.size() - 2];
    EXPECT_EQ(added.at(kMessageRow, 7), "Record has been ADDED");
    EXPECT_EQ(added.at(kRecordTop + 4, 7),
              "Last      Zed                             Age         00");
    EXPECT_EQ(added.at(kRecordTop + 5, 7),
              "First                          Lifetime Money          0");
    EXPECT_EQ(added.at(kRecordTop + 9, 7),
              "Events Entered      0             First  Places        0");
}

// Edit goes round fields 1 to 10 only: whatever is typed, the tour stays.
TEST_F(Roster, EditNeverReachesTheTour) {
    std::string typed = "e";
    // Twelve rounds for ten fields: the first ten 2s fill fields 1 to 10, and the last two land in
    // fields 1 and 2 again. If the tour were part of the circle, the eleventh would change it from
    // 1 to 2, a value the form accepts.
    for (int i = 0; i < 12; ++i)
        typed += "2\t";
    const auto seen = run_screen(golfer_roster_screen, keys(typed + "\nq"));
    EXPECT_EQ(seen[1].at(kCommandRow, 7), "<Ctrl-Enter> to SAVE Edits,  <Esc> to abort");
    EXPECT_EQ(seen[seen.size() - 2].at(kMessageRow, 6), "Record has been Updated");
    const league::GolferRecord g = data.golfers().front();
    EXPECT_EQ(g.golfer_id, 1);
    EXPECT_EQ(g.tour, 1);
    // The last name was typed twice, once on each pass, and still holds a single 2: typing in a
    // field entered anew replaces its text.
    EXPECT_STREQ(g.last_name, "2");
    EXPECT_EQ(g.age, 2);
    EXPECT_EQ(g.prev_third_places, 2);
}

TEST_F(Roster, EscDuringEditPutsTheRecordBack) {
    // Enter leaves the field first, so Zed has been taken over by the form when Esc comes. Both
    // the form and the data set must show Adams afterwards.
    const auto seen = run_screen(golfer_roster_screen, keys("eZed\r\x1bq"));
    const Seen& after = seen[seen.size() - 2];
    EXPECT_EQ(after.at(kMessageRow, 6), "Edit Aborted by User");
    EXPECT_EQ(after.at(kRecordTop + 4, 17, 5), "Adams");
    EXPECT_STREQ(data.golfers().front().last_name, "Adams");
}

// Each case picks its key with K, then finds. Adams comes first by tour, by name and by ID, so
// whichever key is in force the screen opens on him, and Adams shown at the end means that the
// Find moved nowhere.
TEST_F(Roster, FindOnEachKey) {
    struct Case {
        std::string typed; // from K
        std::string message;
        std::string last_shown;
    };
    // The message repeats the key searched for as last name, first name and tour, so an empty part
    // leaves only its comma: ",,3". A name or tour search takes the first golfer at or after the
    // key, as Co finds Cole; an ID must match exactly, as 9 finds nobody although it is asked of a
    // file with lower IDs.
    const std::vector<Case> cases = {
        // Tour 3 and an empty name: the first SENIOR golfer; 0 and 4 ask again.
        {"kt"
         "f\r\r0\r4\r3\r",
         "First Record >= ,,3", "Dunn"},
        {"kn"
         "fCo\r\r2\r",
         "First Record >= Co,,2", "Cole"},
        {"ki"
         "f7\r",
         "Record Found", "Cole"},
        {"ki"
         "f9\r",
         "ID Number NOT in use", "Adams"},
        {"kt"
         "fZz\r\r3\r",
         "Unsuccessful Find   201  7", "Adams"},
        {"kt"
         "fCole\r\x1b",
         "", "Adams"}, // Esc at a prompt: nothing found, nothing changed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // An Edit first leaves "Record has been Updated" from column 5: the
        // Find clears all of it.
        const auto seen = run_screen(golfer_roster_screen, keys("e\n" + c.typed + "q"));
        const Seen& after = seen[seen.size() - 2];
        // Read from column 1, so the six blanks before the message count too. "Record has been
        // Updated" starts one column further left than the Find messages do; if the Find cleared
        // only from its own column 7, the R in column 6 would stay.
        EXPECT_EQ(after.at(kMessageRow, 1), c.message.empty() ? "" : "      " + c.message);
        EXPECT_EQ(after.at(kRecordTop + 4, 17, static_cast<int>(c.last_shown.size())),
                  c.last_shown);
    }
}

// The whole tournament screen: an LPGA tournament of three rounds shown by
// Next, with Next's message; and the empty file, which offers only Quit.
TEST(TournamentScreen, WholeScreens) {
    season_year = 1991;
    tournament_priority = 0;
    {
        // The block ends this data set before the empty one below is made, so the second half runs
        // with no tournament left from the first.
        DataSet data;
        data.add(tournament(1, 91, 1, 13, 4, "Winter Open"));
        league::TournamentRecord t = tournament(2, 91, 2, 10, 3, "Ladies Cup");
        // The name is shorter than 31, so strncpy fills the rest of those 31 characters with zeros
        // and the text is ended.
        std::strncpy(t.location, "Palm Springs", 31);
        // Only three pars are set, to go with the three rounds; the other two are expected as 000.
        t.par[0] = 72, t.par[1] = 71, t.par[2] = 73;
        t.tournament_type = 2;
        data.add(t);
        const auto seen = run_screen(tournament_screen, keys("nq"));
        expect_screen(R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║      The Original FAIRQUILL Tournament Schedule for 1991                     ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔════════════════════════════< Tournament Record >═════════════════════════════╗
║                                                                              ║
║      Tour ( 1=PGA 2=LPGA 3=SENIORS )  2                                      ║
║                                                                              ║
║      ------ LADIES   P G A  TOUR ------                                      ║
║                                                                              ║
║      Start    91/02/07    End  91/02/10                                      ║
║      Name     Ladies Cup                                                     ║
║      Location Palm Springs                                                   ║
║                                                                              ║
║      Rounds   3                                                              ║
║      Par1 072  Par2 071  Par3 073  Par4 000  Par5 000                        ║
║      Tournament Type (1=Std 2=Major)   2                                     ║
║                                                                              ║
║                                                                              ║
║      NEXT record found and displayed                                         ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔═════════════════════════════════< Commands >═════════════════════════════════╗
║                                                    Search Priority: Tour/date║
║     (F)ind (K)ey (N)ext (P)rev (Q)uit                                        ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)",
                      seen[1].shot());
        // The letters lie under the message and the command line, and kProgramAttrs gives the
        // attributes they stand for. Here both lines carry an i; the roster screen below has an e
        // under the message of a refused Next.
        expect_screen_attrs(R"(


















       iiiiiiiiiiiiiiiiiiiiiiiiiiiiiii



      iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii


)",
                            kProgramAttrs, seen[1].shot());
    }
    DataSet empty;
    // The only key is q, and the picture compared is the one before it: with no record, the record
    // window stays blank down to its labels, and the command line has nothing but Quit.
    const auto seen = run_screen(tournament_screen, keys("q"));
    expect_screen(R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║      The Original FAIRQUILL Tournament Schedule for 1991                     ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔════════════════════════════< Tournament Record >═════════════════════════════╗
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔═════════════════════════════════< Commands >═════════════════════════════════╗
║                                                    Search Priority: Tour/date║
║     (Q)uit                                                                   ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)",
                  seen[0].shot());
}

// The whole roster screen: a golfer with every figure filled, Next at the
// end of the key refused on the message line; then the Add form that follows.
TEST(RosterScreen, WholeScreens) {
    season_year = 1991;
    golfer_priority = 0;
    DataSet data;
    data.add(golfer(1, 1, "Adams", "Al"));
    // Both golfers are in tour 1, so by tour and name Baker follows Adams and is the last. The
    // first n shows him, and the second has nowhere to go.
    league::GolferRecord g = golfer(2, 1, "Baker", "Bo");
    // Seven digits, and six for the money won, so that the thousands commas are seen in both
    // columns of the form.
    g.lifetime_money = 1234567;
    g.prev_events_entered = 25, g.prev_events_finished = 21;
    g.prev_money_won = 250000;
    g.prev_first_places = 1, g.prev_second_places = 3, g.prev_third_places = 2;
    data.add(g);
    const auto seen = run_screen(golfer_roster_screen, keys("nna\x1bq"));
    // After the refused second Next the record window must still show Baker in full, with only the
    // message line telling of it.
    expect_screen(R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║      The Original FAIRQUILL Profesional Roster for 1991                      ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════< Roster Member >═══════════════════════════════╗
║                                                                              ║
║      ID Num    2                                                             ║
║                                                                              ║
║      Tour      1 < P. G. A.  TOUR >                                          ║
║      Last      Baker                           Age         22                ║
║      First     Bo                   Lifetime Money  1,234,567                ║
║                                                                              ║
║      --------------- Previous Years Statistics ---------------               ║
║                                                                              ║
║      Events Entered     25             First  Places        1                ║
║      Events Finished    21             Second Places        3                ║
║      Money  Won    250,000             Third  Places        2                ║
║                                                                              ║
║                                                                              ║
║      No NEXT record for present Index: 201  7                                ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔═════════════════════════════════< Commands >═════════════════════════════════╗
║                                                  Search Priority: Tour/name  ║
║     (A)dd (E)dit (F)ind (K)ey (N)ext (P)rev (Q)uit                           ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)",
                  seen[2].shot());
    expect_screen_attrs(R"(


















       eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee



      iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii


)",
                        kProgramAttrs, seen[2].shot());
    // The form after the a key: ID 3 is Baker's 2 plus 1, the tour is his, the names and every
    // number are blank, and the message of the refused Next is gone. Esc then leaves the form,
    // which lets the last q quit the screen.
    expect_screen(R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║      The Original FAIRQUILL Profesional Roster for 1991                      ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════< Roster Member >═══════════════════════════════╗
║                                                                              ║
║      ID Num    3                                                             ║
║                                                                              ║
║      Tour      1 < P. G. A.  TOUR >                                          ║
║      Last                                      Age                           ║
║      First                          Lifetime Money                           ║
║                                                                              ║
║      --------------- Previous Years Statistics ---------------               ║
║                                                                              ║
║      Events Entered                    First  Places                         ║
║      Events Finished                   Second Places                         ║
║      Money  Won                        Third  Places                         ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔═════════════════════════════════< Commands >═════════════════════════════════╗
║                                                  Search Priority: Tour/name  ║
║      <Ctrl-Enter> to ADD, <Esc> to abort                                     ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)",
                  seen[3].shot());
}

} // namespace
