// Retrieval of the week's results: each tour's tournament of the week, its
// finishers sorted and placed, and its missed cuts.
#include "scoring/week_results.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "db/store.h"
#include "season/week.h"
#include "ui/kit.h"

// Collects one week's golf results into a WeekResults. The retrieval checks the week, opens the
// store, looks up each tour's tournament and then reads the golfers of the tours that have one;
// the first-round score decides whether a golfer becomes a finisher, a missed cut or neither.
// Places are given only after all reading is done, because they depend on the whole sorted list.
// Progress goes to a small status window, failures to that window and to the message sink. The
// one-argument-free call uses CurrentWeek and this program-wide object.
WeekResults week_results;

namespace {

constexpr const char* kTourNames[kTourCount] = {"PGA", "LPGA", "SENIOR"};
constexpr int kAttrLabel = 1;
constexpr int kAttrInfo = 7;
constexpr int kAttrError = 13;

// The sink is a function-local static, constructed on first use, so it can be set before this
// file's own globals are initialised. It starts empty, which is why show_scoring_failure() tests
// it before calling.
ScoringMessageSink& message_sink() {
    static ScoringMessageSink sink;
    return sink;
}

// Copies a name field of 16 bytes so that it always ends in NUL, whatever the
// file held.
void copy_name(char (&to)[16], const char (&from)[16]) {
    std::memcpy(to, from, sizeof to);
    // Gives up the 16th byte even when the file used it, so at most 15 characters of a name are
    // kept.
    to[sizeof to - 1] = '\0';
}

CutEntry make_cut_entry(const db::GolferRecord& golfer, int tour_index) {
    CutEntry e;
    e.golfer_id = golfer.golfer_id;
    copy_name(e.last_name, golfer.last_name);
    copy_name(e.first_name, golfer.first_name);
    e.tour_index = static_cast<std::int16_t>(tour_index);
    return e;
}

// The run's status window of the retrieval: 5 by 40 at row 12, column 22.
int open_retrieval_window() {
    const int win = win_create(5, 40, kAttrLabel, true);
    // A failed create becomes 0, and the drawing steps test win > 0, so the retrieval still runs
    // when no window could be made.
    if (win < 0)
        return 0;
    win_move(win, 12, 22);
    win_set_border(win, kAttrLabel, kWindowBox);
    win_show(win, true, true);
    win_set_view(win, 5, 40);
    return win;
}

// The name of the golfer being read, left-justified in 18 columns. Done by
// hand rather than through printf: it is shown for every golfer of a tour.
void show_golfer_name(int win, const char (&last_name)[16]) {
    char text[19];
    std::size_t n = 0;
    while (n < 15 && last_name[n] != '\0') {
        text[n] = last_name[n];
        ++n;
    }
    // Padding to a fixed 18 columns wipes what a longer name left behind: a 6-letter name is
    // followed by 12 blanks.
    std::memset(text + n, ' ', 18 - n);
    text[18] = '\0';
    win_puts(win, 4, 9, kAttrLabel, text);
}

// Reads the golfers of one tour in key-7 order until a read fails, and files
// each one who played this week as a finisher or a missed cut.
void read_tour_golfers(int win, int week, int p, WeekResults* results) {
    // The file numbers tours from 1 and the arrays here from 0, so index 2 (SENIOR) reads tour 3.
    auto key = db::golfer_key_tour_name(static_cast<std::int16_t>(p + 1), "", "");
    store_key_value(db::kKeyGolferTourName, key.data());
    db::GolferBytes bytes{};
    db::GolferRecord golfer;
    int rc = store_first_in_set(db::kKeyGolferTourName, key.data(), bytes.data(), 2);
    while (rc == 0) {
        db::decode_week(bytes.data(), week, &golfer);
        if (win > 0)
            show_golfer_name(win, golfer.last_name);
        const std::int16_t round1 = golfer.round_scores[0][week];
        // Only the first round decides: -1 is a missed cut, 0 means the golfer did not play and is
        // filed nowhere, and a 70 makes a finisher whatever the later rounds hold.
        if (round1 == -1) {
            results->cuts[p].push_back(make_cut_entry(golfer, p));
        } else if (round1 != 0) {
            results->finishers[p].push_back(make_finisher(golfer, week, p));
        }
        rc = store_next_in_set(db::kKeyGolferTourName, bytes.data());
    }
}

} // namespace

// An index outside 0 to 2 gives an empty string instead of a read past the table.
const char* tour_name(int tour_index) {
    return tour_index >= 0 && tour_index < kTourCount ? kTourNames[tour_index] : "";
}

// Resets the tournaments along with the lists, so a failed retrieval leaves nothing of an earlier
// week behind.
void WeekResults::clear() {
    for (int p = 0; p < kTourCount; ++p) {
        tournaments[p] = db::TournamentRecord{};
        finishers[p].clear();
        cuts[p].clear();
    }
}

// The week must already be in range, since it indexes the golfer's arrays unchecked. Rounds of 70,
// 71, 69 and 72 give a total of 282.
GolferWeekResult make_finisher(const db::GolferRecord& golfer, int week, int tour_index) {
    GolferWeekResult r;
    r.golfer_id = golfer.golfer_id;
    copy_name(r.last_name, golfer.last_name);
    copy_name(r.first_name, golfer.first_name);
    r.money = golfer.money_by_week[week];
    int total = 0;
    for (int round = 0; round < db::kRounds; ++round) {
        r.round_strokes[round] = golfer.round_scores[round][week];
        total += r.round_strokes[round];
    }
    r.total_strokes = static_cast<std::int16_t>(total);
    // Stays 0 until sort_and_place_finishers() has seen the whole list.
    r.place = 0;
    r.tour_index = static_cast<std::int16_t>(tour_index);
    return r;
}

// Orders by fewer strokes, then more money, then last name: of two golfers on 280, the one with
// 5000 comes before the one with 3000.
int compare_finishers(const GolferWeekResult& a, const GolferWeekResult& b) {
    if (a.total_strokes != b.total_strokes)
        return a.total_strokes < b.total_strokes ? -1 : 1;
    if (a.money != b.money)
        return a.money > b.money ? -1 : 1;
    return std::strncmp(a.last_name, b.last_name, sizeof a.last_name);
}

void sort_and_place_finishers(std::vector<GolferWeekResult>* finishers) {
    std::vector<GolferWeekResult>& list = *finishers;
    std::stable_sort(list.begin(), list.end(),
                     [](const GolferWeekResult& a, const GolferWeekResult& b) {
                         return compare_finishers(a, b) < 0;
                     });
    // Places follow the money, not the strokes: a golfer shares the place of the one before when
    // both won the same, else gets the next number without a gap. Money of 900, 500, 500, 300
    // gives places 1, 2, 2, 3.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i == 0) {
            list[i].place = 1;
        } else if (list[i].money == list[i - 1].money) {
            list[i].place = list[i - 1].place;
        } else {
            list[i].place = static_cast<std::int16_t>(list[i - 1].place + 1);
        }
    }
}

int retrieve_week_results() {
    return retrieve_week_results(CurrentWeek, &week_results);
}

int retrieve_week_results(int week, WeekResults* results) {
    const int win = open_retrieval_window();
    // A week outside 0 to 51 (a damaged curwk.dat) has no results to index.
    if (week < 0 || week >= db::kWeeks) {
        show_scoring_failure(win, 2, "Week %d is not a week of the season", week);
        // Holds the message on the screen until a key is pressed, since the window is destroyed
        // right after.
        key_read();
        results->clear();
        if (win > 0)
            win_destroy(win, 0);
        return 0;
    }
    if (store_open("golf.par") != 0) {
        show_scoring_failure(win, 2, "Can't open ISAM files !");
        key_read();
        results->clear();
        if (win > 0)
            win_destroy(win, 0);
        return 0;
    }

    for (int p = 0; p < kTourCount; ++p) {
        results->finishers[p].clear();
        results->cuts[p].clear();
        find_week_tournament(week, p + 1, &results->tournaments[p]);
        if (win > 0) {
            win_printf(win, p, 2, kAttrLabel, "%s", tour_name(p));
            if (results->has_tournament(p)) {
                // The limit of 31 characters fills columns 9 to 39, exactly up to the edge of the
                // 40-column window.
                win_printf(win, p, 9, kAttrLabel, "%.31s", results->tournaments[p].name);
            } else {
                win_puts(win, p, 12, kAttrLabel, "<None>");
            }
        }
    }

    if (win > 0)
        win_puts(win, 3, 2, kAttrInfo, "Retrieving Golfers Scores .....");
    for (int p = 0; p < kTourCount; ++p) {
        if (win > 0)
            win_printf(win, 4, 2, kAttrLabel, "%s", tour_name(p));
        // A tour without a tournament keeps the lists emptied above, so the sorting below finds
        // nothing to do for it.
        if (results->has_tournament(p))
            read_tour_golfers(win, week, p, results);
    }

    for (int p = 0; p < kTourCount; ++p) {
        if (win > 0)
            win_printf(win, 4, 2, kAttrLabel, "Sorting %s ........", tour_name(p));
        sort_and_place_finishers(&results->finishers[p]);
    }

    // Closes what store_open() opened above; the two failure returns come before the store is
    // open.
    store_close();
    if (win > 0)
        win_destroy(win, 0);
    return 1;
}

void set_scoring_message_sink(ScoringMessageSink sink) {
    message_sink() = std::move(sink);
}

void show_scoring_failure(int win, int row, const char* fmt, ...) {
    // A longer message is cut to 159 characters by vsnprintf.
    char text[160];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (win > 0) {
        win_goto(win, row, 2);
        win_clear_eol(win);
        win_puts(win, row, 2, kAttrError, text);
    }
    // Told whether or not there is a window, so a failure is still reported when win is 0.
    if (message_sink())
        message_sink()(text);
}
