// The quiet observer of the program-wide run and the observer that prints
// the messages as lines.
#include "season/week_observer.h"

#include <cstdarg>

#include "season/week_results.h"

namespace {

WeekObserver quiet_observer;
WeekObserver* current_observer = &quiet_observer;

// The text of a window line as a line of its own: without the blanks that
// pad it to the window's width.
std::string trimmed(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

} // namespace

WeekObserver& week_observer() {
    return *current_observer;
}

void set_week_observer(WeekObserver* observer) {
    current_observer = observer != nullptr ? observer : &quiet_observer;
}

std::string week_message(const char* fmt, ...) {
    char text[160];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

void WeekMessageLines::line(const std::string& text) {
    const std::string t = trimmed(text);
    if (!t.empty())
        std::fprintf(to_, "%s: %s\n", prefix_.c_str(), t.c_str());
}

void WeekMessageLines::week_tournament(int tour_index, const league::TournamentRecord* t) {
    if (t == nullptr) {
        line(week_message("%s <None>", tour_name(tour_index)));
    } else {
        line(week_message("%s %.31s, ending %02d/%02d/%02d", tour_name(tour_index), t->name,
                          t->end_year, t->end_month, t->end_day));
    }
}

void WeekMessageLines::retrieving_scores() {
    line("Retrieving Golfers Scores .....");
}

void WeekMessageLines::sorting_tour(int tour_index) {
    line(week_message("Sorting %s ........", tour_name(tour_index)));
}

void WeekMessageLines::failure(int /*row*/, const std::string& text, bool /*bell*/) {
    line(text);
}

void WeekMessageLines::progress(int /*row*/, int /*col*/, int /*attr*/, const std::string& text) {
    line(text);
}
