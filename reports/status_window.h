// The status window of the week's runs: 5 rows by 40 columns inside, at
// screen row 12, column 22, border in attribute 1. It draws what the week's
// retrieval, the scoring and the weekly report tell their observer, waits
// for a key where the run must be acknowledged, and answers the Esc check.
#pragma once

#include <string>

#include "season/week_observer.h"

class StatusWindowObserver : public WeekObserver {
public:
    StatusWindowObserver() = default;
    ~StatusWindowObserver() override;
    StatusWindowObserver(const StatusWindowObserver&) = delete;
    StatusWindowObserver& operator=(const StatusWindowObserver&) = delete;

    // The run's own window (Print Weekly Report); the retrieval shows a
    // window of its own over it while it works. Closing makes next_current
    // the current window (0: the one that was current before the first of
    // these windows was made).
    void open_run_window();
    void close_run_window(int next_current = 0);
    // Where messages are drawn now: the retrieval's window while it works,
    // else the run's; 0 when there is none. A failure or a progress line told
    // while there is none opens the run's window for it.
    int window() const;

    void retrieval_started() override;
    void retrieval_finished() override;
    void week_tournament(int tour_index, const league::TournamentRecord* t) override;
    void retrieving_scores() override;
    void reading_tour(int tour_index) override;
    void reading_golfer(const char* last_name) override;
    void sorting_tour(int tour_index) override;
    void failure(int row, const std::string& text, bool bell) override;
    void acknowledge(int prompt_row = -1) override;
    void progress(int row, int col, int attr, const std::string& text) override;
    void clear() override;
    void stop_hint() override;
    bool stop_requested() override;

private:
    int window_for_message();
    int make_window();
    int run_win_ = 0;
    int retrieval_win_ = 0;
    int previous_ = 0;
};

// Creates a status window as above, shown and current; 0 when it cannot be.
int open_status_window();
