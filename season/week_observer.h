// What the week's retrieval, the scoring and the weekly report tell the user
// while they run, handed to an observer instead of drawn: the rooms that do
// the work draw no window and read no key. The program's run draws the
// messages in its status window and waits for keys there; the data tool
// prints them as lines.
//
// Every method has a quiet default, so an observer takes only what it shows.
#pragma once

#include <cstdio>
#include <string>

#include "league/records.h"

class WeekObserver {
public:
    virtual ~WeekObserver() = default;

    // ---- the retrieval of the week's results ----
    // Brackets one retrieval (the screen shows its own window in between).
    virtual void retrieval_started() {}
    virtual void retrieval_finished() {}
    // The tour's tournament of the week, or nullptr when it has none.
    virtual void week_tournament(int /*tour_index*/, const league::TournamentRecord* /*t*/) {}
    virtual void retrieving_scores() {}
    virtual void reading_tour(int /*tour_index*/) {}
    // Each golfer as it is read: shown and overwritten at once, so a list
    // of lines leaves it out.
    virtual void reading_golfer(const char* /*last_name*/) {}
    virtual void sorting_tour(int /*tour_index*/) {}

    // ---- failures ----
    // A failure at row (column 2 of the status window, error colour), after
    // the bell when bell is set.
    virtual void failure(int /*row*/, const std::string& /*text*/, bool /*bell*/) {}
    // The run waits until the user has seen what was shown: a key on the
    // screen. prompt_row >= 0 also asks for the key there.
    virtual void acknowledge(int /*prompt_row*/ = -1) {}

    // ---- the weekly report's progress ----
    // A line of progress at row, col of the status window, in attribute attr.
    virtual void progress(int /*row*/, int /*col*/, int /*attr*/, const std::string& /*text*/) {}
    // The status window is cleared for the report's lines.
    virtual void clear() {}
    // The printing can be stopped: the screen says how.
    virtual void stop_hint() {}
    // The check between pages: true when the user pressed Esc; any other key
    // waiting is dropped.
    virtual bool stop_requested() { return false; }
};

// An observer that prints every message but the golfer being read as one
// line "prefix: text" on a stream (the data tool's standard error).
class WeekMessageLines : public WeekObserver {
public:
    WeekMessageLines(std::FILE* to, std::string prefix) : to_(to), prefix_(std::move(prefix)) {}
    void week_tournament(int tour_index, const league::TournamentRecord* t) override;
    void retrieving_scores() override;
    void sorting_tour(int tour_index) override;
    void failure(int row, const std::string& text, bool bell) override;
    void progress(int row, int col, int attr, const std::string& text) override;

private:
    void line(const std::string& text);
    std::FILE* to_;
    std::string prefix_;
};

// The observer of the program-wide run, which the calls without arguments
// use; a quiet one until set. nullptr puts the quiet one back.
WeekObserver& week_observer();
void set_week_observer(WeekObserver* observer);

// A failure message made with printf's format, for observer->failure.
std::string week_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
