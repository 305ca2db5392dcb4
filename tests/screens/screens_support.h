// Helpers shared by the screen tests: a scratch folder holding the
// program's data set with a few records, and a screen run on the in-memory
// 25x80 screen with scripted keys, the screen seen at every key wait.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "league/records.h"
#include "tests/scratch_dir.h"
#include "tests/ui/ui_test_support.h"

namespace screens_test {

// The program's empty data set in a fresh current folder.
class DataSet {
  public:
    DataSet();
    void add(const league::TournamentRecord& t);
    void add(const league::GolferRecord& g);
    // Every golfer by ID, every tournament by tour and date.
    std::vector<league::GolferRecord> golfers() const;
    std::vector<league::TournamentRecord> tournaments() const;
    // The integrity check's problems; empty when the set is sound.
    std::vector<std::string> problems() const;

  private:
    fqtest::ScratchDir dir_;
};

league::GolferRecord golfer(int id, int tour, const char* last, const char* first);
league::TournamentRecord tournament(int tour, int year, int month, int day, int rounds,
                                const char* name);

// What the user saw when the screen waited for a key.
struct Seen {
    std::vector<std::string> lines;  // 25 rows
    int beeps = 0;                   // bells so far
    std::vector<std::uint8_t> attrs; // 25 x 80
    // Text of a row from a column, n cells; without n up to column 78 (inside
    // a full-width window), trailing blanks dropped.
    std::string at(int row, int col, int n = -1) const;
    int attr(int row, int col) const { return attrs[static_cast<std::size_t>(row * 80 + col)]; }
    ScreenShot shot() const { return {lines, attrs}; } // for expect_screen
};

// Keys: characters as themselves; "\n" is Ctrl-Enter, "\r" Enter, "\x1b" Esc.
std::vector<int> keys(const std::string& s);

// Runs a screen on a fresh in-memory screen with the keys; returns what was
// seen at each key wait (the last entry: the screen after it returned). A
// screen that still waits when the keys are used up fails the test.
// on_wait, when given, runs at each wait with its index (before the key).
std::vector<Seen> run_screen(const std::function<void()>& screen, const std::vector<int>& keys,
                             const std::function<void(int)>& on_wait = nullptr);

// Record window rows and the message line on the screen.
inline constexpr int kRecordTop = 4;   // record window's row 0
inline constexpr int kMessageRow = 18; // its row 14 (the score window's row 6 too)
inline constexpr int kCommandRow = 22; // commands window's row 1

} // namespace screens_test
