// Helpers of the screen tests: a small data set of the program's layout in a
// scratch folder, keys as the user types them, and the screen as seen at
// every key the program waits for.
#pragma once

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/check.h"
#include "db/store.h"
#include "league/dataset.h"
#include "league/records.h"
#include "tests/scratch_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace screentest {

// Keys: the characters of a text, and named keys between them.
inline std::vector<int> keys(const std::string& text) {
    std::vector<int> k;
    for (const char c : text)
        k.push_back(static_cast<unsigned char>(c));
    return k;
}
inline std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline const std::vector<int> kEnter = {kKeyEnter};
inline const std::vector<int> kSave = {kKeyCtrlEnter};
inline const std::vector<int> kEsc = {kKeyEsc};

// A text typed into a field and the field left with Enter.
inline std::vector<int> field(const std::string& text) {
    return keys(text) + kEnter;
}

// A row of the screen as CP437 text (box characters as their bytes).
inline std::string screen_row(int row, int col, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c)
        s += static_cast<char>(ui::screen_char(row, c));
    return s;
}
// The record window's inside starts at screen row 4, column 1; the
// commands window's at row 21, column 1.
inline std::string record_row(int row) {
    return screen_row(4 + row, 1, 78);
}
inline std::string command_row(int row) {
    return screen_row(21 + row, 1, 78);
}
inline int record_attr(int row, int col) {
    return ui::screen_attr(4 + row, 1 + col);
}
inline int command_attr(int row, int col) {
    return ui::screen_attr(21 + row, 1 + col);
}
// The record window's message line from a column, trailing blanks cut.
inline std::string message_at(int col) {
    std::string s = record_row(14).substr(static_cast<std::size_t>(col));
    return s.erase(s.find_last_not_of(' ') + 1);
}

// What the screen showed each time the program waited for a key: the
// message line from column 6 with its attribute at column 6, the command
// line, the bells so far, the record window and the whole screen.
struct Seen {
    std::string message;
    int message_attr = 0;
    std::string command;
    int bells = 0;
    std::vector<std::string> rows; // the record window's 15 rows
    int command_attr = 0;          // of the command line at column 5
    ScreenShot screen;             // for expect_screen
};

class Session {
  public:
    Session() { ui::kit_init_memory(); }
    ~Session() {
        ui::kit_set_key_probe(nullptr);
        if (store_is_open())
            store_close();
        ui::kit_reset();
    }
    // Runs a screen on the keys; seen[i] is the screen as key i was read.
    template <class F> void run(F screen, const std::vector<int>& k) {
        seen.clear();
        ui::kit_push_keys(k);
        ui::kit_set_key_probe([this] {
            std::string c = command_row(1);
            c.erase(c.find_last_not_of(' ') + 1);
            std::vector<std::string> rows;
            for (int r = 0; r < 15; ++r)
                rows.push_back(record_row(r));
            seen.push_back({message_at(6), record_attr(14, 6), c, ui::beep_count(), rows,
                            command_attr(1, 5), screen_shot()});
        });
        screen();
        ui::kit_set_key_probe(nullptr);
    }
    std::vector<Seen> seen;
};

// Sets a record's text field.
template <std::size_t N> void set(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(std::strlen(text), N - 1));
}

// The data set in a scratch folder that is the current one while it lives:
// golfers 1 to 19 of the PGA tour, 20 to 39 of the LPGA, 40 to 59 of the
// SENIOR, named after their number ("P7", "L21", "S40").
class DataSet {
  public:
    DataSet() : dir_(std::make_unique<fqtest::ScratchDir>("fq-screens")) {
        EXPECT_EQ(league::create_program_data_set(), 0);
        EXPECT_EQ(store_open("golf.par"), 0);
        for (int id = 1; id < 60; ++id) {
            league::GolferRecord g;
            g.golfer_id = static_cast<std::int16_t>(id);
            g.tour = static_cast<std::int16_t>(id < 20 ? 1 : id < 40 ? 2 : 3);
            std::snprintf(g.last_name, sizeof g.last_name, "%c%d", "PLS"[g.tour - 1], id);
            set(g.first_name, "First");
            EXPECT_EQ(league::add_record(league::kGolferFile, g), 0);
        }
        EXPECT_EQ(store_close(), 0);
    }
    const std::filesystem::path& path() const { return dir_->path(); }

  private:
    std::unique_ptr<fqtest::ScratchDir> dir_;
};

// Every file of a folder with its bytes.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        files[e.path().filename().string()] = ss.str();
    }
    return files;
}

// Every record of a file, by its ID key; the store is opened and closed.
template <class R> std::vector<R> all(int key) {
    std::vector<R> out;
    EXPECT_EQ(store_open("golf.par"), 0);
    R r;
    for (int rc = league::first_record(key, &r); rc == 0; rc = league::next_record(key, &r))
        out.push_back(r);
    store_close();
    return out;
}

template <class R> void add(int datfile, const std::vector<R>& records) {
    ASSERT_EQ(store_open("golf.par"), 0);
    for (const R& r : records)
        EXPECT_EQ(league::add_record(datfile, r), 0);
    EXPECT_EQ(store_close(), 0);
}
template <class R> void add(int datfile, const R& r) {
    add(datfile, std::vector<R>{r});
}

// The data set is sound, and the league's list of teams is exactly the
// teams of the league on file.
inline void expect_sound_and_agreeing() {
    std::vector<std::string> problems;
    EXPECT_EQ(db::check_data_set("golf.par", &problems), 0);
    for (const auto& p : problems)
        ADD_FAILURE() << p;
    const auto leagues = all<league::LeagueRecord>(league::kKeyLeagueId);
    const auto owners = all<league::OwnerRecord>(league::kKeyOwnerId);
    for (const auto& l : leagues) {
        std::multiset<int> listed, on_file;
        int count = 0;
        for (const std::int32_t id : l.owner_ids)
            if (id != 0)
                listed.insert(id), ++count;
        for (const auto& o : owners)
            if (o.league_id == l.league_id)
                on_file.insert(o.owner_id);
        EXPECT_EQ(listed, on_file) << "league " << l.league_id;
        EXPECT_EQ(l.teams_in_league, count) << "league " << l.league_id;
        // The list has no gaps.
        for (int i = 1; i < league::kMaxTeams; ++i)
            if (l.owner_ids[i] != 0) {
                EXPECT_NE(l.owner_ids[i - 1], 0) << "league " << l.league_id;
            }
    }
}

} // namespace screentest
