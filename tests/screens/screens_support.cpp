/*
 * Builds a scratch data set for a screen test and drives one screen over it with scripted keys.
 * Each record helper opens golf.par for itself and closes it before returning, so the store is
 * closed when the screen starts and can be read back once it has ended. run_screen feeds the keys
 * to the in-memory kit and copies the display at each key wait; the tests then compare those
 * copies cell by cell through Seen::at.
 */
#include "tests/screens/screens_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "db/check.h"
#include "league/dataset.h"
#include "db/store.h"
#include "season/week.h"
#include "ui/backend.h"
#include "charset/cp437.h"
#include "ui/kit.h"

namespace screens_test {

namespace {

// Closes the store on every way out of a helper, a throw included. When the open itself fails the
// constructor throws, so the destructor does not run.
struct OpenStore {
    OpenStore() {
        if (store_open("golf.par") != 0)
            throw std::runtime_error("store_open failed");
    }
    ~OpenStore() { store_close(); }
};

// Thrown by the key probe to unwind a screen that wants more keys. It has no base class, so a
// handler for std::exception does not catch it.
struct OutOfKeys {};

} // namespace

DataSet::DataSet() : dir_("fq-screens") {
    if (league::create_program_data_set() != 0)
        throw std::runtime_error("no data set");
}

void DataSet::add(const league::TournamentRecord& t) {
    OpenStore s;
    if (league::add_record(league::kTournamentFile, t) != 0)
        throw std::runtime_error("ADDREC");
}

void DataSet::add(const league::GolferRecord& g) {
    OpenStore s;
    if (league::add_record(league::kGolferFile, g) != 0)
        throw std::runtime_error("ADDREC");
}

std::vector<league::GolferRecord> DataSet::golfers() const {
    OpenStore s;
    std::vector<league::GolferRecord> out;
    league::GolferRecord g;
    // Any nonzero code ends the walk, so a read error looks like the end of the file and gives a
    // shorter list.
    for (int rc = league::first_record(league::kKeyGolferId, &g); rc == 0;
         rc = league::next_record(league::kKeyGolferId, &g))
        out.push_back(g);
    return out;
}

std::vector<league::TournamentRecord> DataSet::tournaments() const {
    OpenStore s;
    std::vector<league::TournamentRecord> out;
    league::TournamentRecord t;
    for (int rc = league::first_record(league::kKeyTourDate, &t); rc == 0;
         rc = league::next_record(league::kKeyTourDate, &t))
        out.push_back(t);
    return out;
}

std::vector<std::string> DataSet::problems() const {
    std::vector<std::string> p;
    db::check_data_set("golf.par", &p);
    return p;
}

league::GolferRecord golfer(int id, int tour, const char* last, const char* first) {
    league::GolferRecord g;
    g.golfer_id = static_cast<std::int16_t>(id);
    g.tour = static_cast<std::int16_t>(tour);
    std::strncpy(g.last_name, last, 15);
    std::strncpy(g.first_name, first, 15);
    g.age = static_cast<std::int16_t>(20 + id);
    return g;
}

league::TournamentRecord tournament(int tour, int year, int month, int day, int rounds,
                                const char* name) {
    league::TournamentRecord t;
    t.tour = static_cast<std::int16_t>(tour);
    t.start_year = t.end_year = static_cast<std::int16_t>(year);
    t.start_month = t.end_month = static_cast<std::int16_t>(month);
    t.end_day = static_cast<std::int16_t>(day);
    // Three days before the end, but not before day 1: an end on the 13th starts on the 10th, one
    // on the 1st starts on the 1st.
    t.start_day = static_cast<std::int16_t>(day > 3 ? day - 3 : 1);
    t.rounds = static_cast<std::int16_t>(rounds);
    for (int i = 0; i < rounds; ++i)
        t.par[i] = 72;
    t.tournament_type = 1;
    std::strncpy(t.name, name, 31);
    std::strncpy(t.location, "Somewhere", 31);
    return t;
}

std::string Seen::at(int row, int col, int n) const {
    const std::string& line = lines[static_cast<std::size_t>(row)];
    // The lines are UTF-8; count cells, not bytes.
    std::string out;
    int cell = 0;
    for (std::size_t i = 0; i < line.size();) {
        // The lead byte gives the character's length: a border such as ║ starts with 0xE2 and
        // takes three bytes, yet counts as one cell.
        std::size_t len = 1;
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        // Without a count: up to the right border of a full-width window.
        if (cell >= col && (n < 0 ? cell < 79 : cell < col + n))
            out += line.substr(i, len);
        i += len;
        ++cell;
    }
    if (n < 0)
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
    return out;
}

std::vector<int> keys(const std::string& s) {
    std::vector<int> out;
    for (const char c : s)
        out.push_back(c == '\n' ? int{kKeyCtrlEnter} : static_cast<unsigned char>(c));
    return out;
}

std::vector<Seen> run_screen(const std::function<void()>& screen, const std::vector<int>& ks,
                             const std::function<void(int)>& on_wait) {
    ui::kit_init_memory(ks);
    std::vector<Seen> seen;
    auto snapshot = [&seen] {
        ScreenShot shot = screen_shot();
        Seen s;
        s.lines = std::move(shot.rows);
        s.attrs = std::move(shot.attrs);
        s.beeps = ui::beep_count();
        seen.push_back(s);
    };
    // One wait is allowed per key: with two keys, waits 0 and 1 are recorded and a third throws
    // before its snapshot.
    const std::size_t limit = ks.size();
    ui::kit_set_key_probe([&] {
        if (seen.size() >= limit)
            throw OutOfKeys{};
        if (on_wait)
            on_wait(static_cast<int>(seen.size()));
        snapshot();
    });
    bool out_of_keys = false;
    try {
        screen();
    } catch (const OutOfKeys&) {
        out_of_keys = true;
        // Closed here because the unwound screen had no chance to, so that only the missing key is
        // reported below and later helpers can open the store.
        if (store_is_open())
            store_close();
    }
    snapshot();
    // The probe refers to locals of this function, so it must be gone before they are.
    ui::kit_set_key_probe(nullptr);
    ui::kit_reset();
    EXPECT_FALSE(out_of_keys) << "the screen still waited for a key after the last one";
    EXPECT_FALSE(store_is_open()) << "the screen left the store open";
    return seen;
}

} // namespace screens_test
