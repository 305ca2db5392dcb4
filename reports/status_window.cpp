// The status window of the week's runs.
#include "reports/status_window.h"

#include "reports/text_format.h"
#include "season/week_results.h"
#include "ui/kit.h"

// Returns 0 when no window can be created; the observer's methods take 0 as "no window" and then
// draw nothing.
int open_status_window() {
    const int win = win_create(5, 40, kAttrLabel, true);
    if (win < 0)
        return 0;
    win_move(win, 12, 22);
    win_set_border(win, kAttrLabel, kWindowBox);
    win_show(win, true, true);
    win_set_view(win, 5, 40);
    return win;
}

// The retrieval window goes first because it may hand over to the run window, which must still
// exist then.
StatusWindowObserver::~StatusWindowObserver() {
    if (retrieval_win_ > 0)
        win_destroy(retrieval_win_, run_win_ > 0 ? run_win_ : previous_);
    if (run_win_ > 0)
        win_destroy(run_win_, previous_);
}

int StatusWindowObserver::make_window() {
    // The window that was current before the first of ours comes back when
    // the last of ours goes.
    if (run_win_ == 0 && retrieval_win_ == 0) {
        previous_ = win_current();
        if (previous_ < 0)
            previous_ = 0;
    }
    return open_status_window();
}

// Does nothing when the window is open. After a failed creation run_win_ is still 0, so a later
// call tries again.
void StatusWindowObserver::open_run_window() {
    if (run_win_ == 0)
        run_win_ = make_window();
}

void StatusWindowObserver::close_run_window(int next_current) {
    if (run_win_ > 0)
        win_destroy(run_win_, next_current > 0 ? next_current : previous_);
    // Reset so that the destructor doesn't destroy the same window a second time.
    run_win_ = 0;
}

// While the retrieval window is open it takes all output; once it is closed, output goes to the
// run window again.
int StatusWindowObserver::window() const {
    return retrieval_win_ > 0 ? retrieval_win_ : run_win_;
}

void StatusWindowObserver::retrieval_started() {
    if (retrieval_win_ == 0)
        retrieval_win_ = make_window();
}

void StatusWindowObserver::retrieval_finished() {
    if (retrieval_win_ > 0)
        win_destroy(retrieval_win_, run_win_ > 0 ? run_win_ : previous_);
    retrieval_win_ = 0;
}

// p is both the tour and the row its line is written on. A null t means that the tour has no
// tournament that week.
void StatusWindowObserver::week_tournament(int p, const league::TournamentRecord* t) {
    const int win = window();
    if (win == 0)
        return;
    win_printf(win, p, 2, kAttrLabel, "%s", tour_name(p));
    if (t != nullptr) {
        win_printf(win, p, 9, kAttrLabel, "%.31s", t->name);
    } else {
        win_puts(win, p, 12, kAttrLabel, "<None>");
    }
}

void StatusWindowObserver::retrieving_scores() {
    if (window() > 0)
        win_puts(window(), 3, 2, kAttrInfo, "Retrieving Golfers Scores .....");
}

void StatusWindowObserver::reading_tour(int p) {
    if (window() > 0)
        win_printf(window(), 4, 2, kAttrLabel, "%s", tour_name(p));
}

// The name of the golfer being read (15 characters at most), left-justified
// in 18 columns over the name before it.
void StatusWindowObserver::reading_golfer(const char* last_name) {
    if (window() == 0)
        return;
    // Room for 18 columns and the terminator, which format_to doesn't write itself. The width in
    // the format pads but never cuts, so the size rests on the limit of 15 characters.
    char text[19];
    *fmt::format_to(text, "{:<18}", reports::RecordText(reports::field_text(last_name, 15))) = '\0';
    win_puts(window(), 4, 9, kAttrLabel, text);
}

void StatusWindowObserver::sorting_tour(int p) {
    if (window() > 0)
        win_printf(window(), 4, 2, kAttrLabel, "Sorting %s ........", tour_name(p));
}

// Opens the run window on demand, so that a message has somewhere to go even outside a run. The
// result can still be 0, and callers have to check it.
int StatusWindowObserver::window_for_message() {
    if (window() == 0)
        run_win_ = make_window();
    return window();
}

// The bell comes first and so sounds even when no window can be opened. Lines go from row to row 3
// at the most: starting at row 2 there are two, and text left after them is dropped.
void StatusWindowObserver::failure(int row, const std::string& text, bool bell) {
    if (bell)
        beep();
    const int win = window_for_message();
    if (win == 0)
        return;
    // A text wider than the window goes on over the rows below, broken
    // between words.
    constexpr std::size_t kWidth = 36;
    std::string rest = text;
    for (; row < 4; ++row) {
        std::string line = rest;
        rest.clear();
        if (line.size() > kWidth) {
            // The search starts at index 36, one past the last column, so a word ending exactly at
            // the width stays whole. Without a usable space the text is cut hard: a 40-letter word
            // becomes 36 and 4.
            std::size_t cut = line.rfind(' ', kWidth);
            if (cut == std::string::npos || cut == 0)
                cut = kWidth;
            // The space at the break is dropped; after a hard cut no character is lost.
            rest = line.substr(cut + (line[cut] == ' ' ? 1 : 0));
            line.resize(cut);
        }
        win_goto(win, row, 2);
        win_clear_eol(win);
        win_puts(win, row, 2, kAttrError, line.c_str());
        if (rest.empty())
            break;
    }
}

// A negative prompt_row leaves out the prompt, but the wait for a key takes place either way.
void StatusWindowObserver::acknowledge(int prompt_row) {
    if (prompt_row >= 0 && window_for_message() > 0) {
        win_goto(window(), prompt_row, 2);
        win_clear_eol(window());
        win_puts(window(), prompt_row, 2, kAttrInfo, "Press a key to continue ");
    }
    key_read();
}

void StatusWindowObserver::progress(int row, int col, int attr, const std::string& text) {
    if (window_for_message() > 0)
        win_puts(window(), row, col, attr, text.c_str());
}

void StatusWindowObserver::clear() {
    if (window() > 0)
        win_clear(window());
}

void StatusWindowObserver::stop_hint() {
    if (window() > 0)
        win_puts(window(), 4, 2, kAttrInfo, "Press <Esc> to STOP printing");
}

bool StatusWindowObserver::stop_requested() {
    // Every key typed meanwhile is taken: Esc among them stops the printing,
    // the others are dropped.
    bool stop = false;
    // The loop doesn't stop at Esc: keys left in the queue would otherwise answer the next prompt,
    // such as the one in acknowledge. Testing key_ready first keeps key_read from waiting.
    while (key_ready()) {
        if (key_read() == kKeyEsc)
            stop = true;
    }
    return stop;
}
