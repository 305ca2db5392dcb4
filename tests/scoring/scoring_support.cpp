/*
 * Builds the data that the scoring tests run on, in memory and on disk. The make_ functions fill
 * single records or whole tables without a store, and leave fields they do not set at the record
 * type's defaults. For tests through the store, a TempDataSet has to exist first: it creates the
 * files and opens the store, add_week_fixture() then writes one small league week into it, and
 * owner_bytes() reads owners back. These share the one open store and its current records, so a
 * lookup in a helper also moves the position seen by the code under test.
 */
#include "tests/scoring/scoring_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "league/dataset.h"
#include "db/store.h"

namespace scoring_test {

namespace {
// Clears the whole field and cuts the text to size - 1 characters, so a terminating zero remains
// and no stray bytes get into a stored record. "123456" in a field of 6 becomes "12345". The size
// must be at least 1.
void set_text(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(std::strlen(text), size - 1));
}
} // namespace

league::LeagueRecord make_league(int league_id, int n, int slots) {
    league::LeagueRecord l;
    l.league_id = league_id;
    set_text(l.zip_code, sizeof l.zip_code, "00000");
    set_text(l.league_name, sizeof l.league_name, "Fixture");
    l.teams_in_league = static_cast<std::int16_t>(n);
    l.golfers_per_team = static_cast<std::int16_t>(slots);
    // Every slot is given to the PGA tour here; a league with mixed tours has to change these
    // counts afterwards, as add_week_fixture() does.
    l.pga_golfers = static_cast<std::int16_t>(slots);
    l.standard_draft = 1;
    return l;
}

league::OwnerRecord make_owner(std::int32_t owner_id, const char* last_name, std::int32_t league_id) {
    league::OwnerRecord o;
    o.owner_id = owner_id;
    set_text(o.zip, sizeof o.zip, "12345");
    set_text(o.last_name, sizeof o.last_name, last_name);
    set_text(o.first_name, sizeof o.first_name, "Pat");
    o.league_id = league_id;
    o.owner_kind = 1;
    return o;
}

GolferWeekResult make_result(std::int16_t golfer_id, const char* last_name, std::vector<int> rounds,
                             std::int32_t money, int place, int tour_index) {
    GolferWeekResult r;
    r.golfer_id = golfer_id;
    set_text(r.last_name, sizeof r.last_name, last_name);
    set_text(r.first_name, sizeof r.first_name, "G");
    r.money = money;
    int total = 0;
    // At most five rounds are taken. The total is a plain sum of the values, so {70, 70} gives 140
    // and the cut marker {-1} gives -1, the same total that scoring gives a cut golfer.
    for (std::size_t i = 0; i < rounds.size() && i < 5; ++i) {
        r.round_strokes[i] = static_cast<std::int16_t>(rounds[i]);
        total += rounds[i];
    }
    r.total_strokes = static_cast<std::int16_t>(total);
    r.place = static_cast<std::int16_t>(place);
    r.tour_index = static_cast<std::int16_t>(tour_index);
    return r;
}

// Makes a league table without any store. Teams beyond the given names are called T and their
// index: three teams with the one name "A" become A, T1 and T2.
LeagueWeek make_table(int n, int slots, int week, std::vector<std::string> names) {
    LeagueWeek lw;
    lw.week = week;
    lw.league = make_league(1, n, slots);
    for (int i = 0; i < n; ++i) {
        std::string name = i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)]
                                                               : "T" + std::to_string(i);
        lw.teams[i] = make_owner(101 + i, name.c_str());
        lw.league.owner_ids[i] = 101 + i;
    }
    // Runs after the teams are filled in, since the score entries take their owner ids from them.
    assign_score_owners(&lw);
    return lw;
}

// Sets the roster entry and the result together so that they name the same golfer. It writes to
// the week held in the table, which must therefore be set beforehand, and it does not check team
// or slot.
void own(LeagueWeek* lw, int team, int slot, const GolferWeekResult& result) {
    lw->teams[team].roster[slot][lw->week] = result.golfer_id;
    lw->results[team][slot] = result;
}

// Collects one score field from each team in table order, as int, so that a test can compare a
// whole column at once.
std::vector<int> field_of(const LeagueWeek& lw, std::int16_t TeamWeekScore::*field) {
    std::vector<int> out;
    for (int i = 0; i < lw.team_count(); ++i) out.push_back(lw.scores[i].*field);
    return out;
}

// A ranking holds positions in the teams array and not owner ids; this turns them into ids, which
// are easier to read in a test.
std::vector<std::int32_t> owners_of(const LeagueWeek& lw, const std::vector<int>& ranking) {
    std::vector<std::int32_t> out;
    for (int team : ranking) out.push_back(lw.teams[team].owner_id);
    return out;
}

WeekResults make_week(int pga_type, int lpga_type, int senior_type) {
    WeekResults w;
    const int types[3] = {pga_type, lpga_type, senior_type};
    for (int p = 0; p < 3; ++p) {
        // Type 0 means that the tour has no tournament this week, so its record keeps tour 0.
        // make_week(1, 0, 1) fills entries 0 and 2 with tours 1 and 3.
        if (types[p] == 0) continue;
        w.tournaments[p] = make_tournament(p + 1, 91, 3, 10, types[p], "Open");
    }
    return w;
}

league::GolferRecord make_golfer(std::int16_t id, int tour, const char* last_name,
                             const char* first_name, int week, std::vector<int> rounds,
                             std::int32_t money) {
    league::GolferRecord g;
    g.golfer_id = id;
    g.tour = static_cast<std::int16_t>(tour);
    set_text(g.last_name, sizeof g.last_name, last_name);
    set_text(g.first_name, sizeof g.first_name, first_name);
    for (std::size_t r = 0; r < rounds.size() && r < 5; ++r) {
        // The round comes first and the week second. A first round of -1 marks a missed cut and 0
        // a golfer who did not play.
        g.round_scores[r][week] = static_cast<std::int16_t>(rounds[r]);
    }
    g.money_by_week[week] = money;
    return g;
}

league::TournamentRecord make_tournament(int tour, int year, int month, int day, int type,
                                     const char* name) {
    league::TournamentRecord t;
    t.tour = static_cast<std::int16_t>(tour);
    t.end_year = static_cast<std::int16_t>(year);
    t.end_month = static_cast<std::int16_t>(month);
    t.end_day = static_cast<std::int16_t>(day);
    t.start_year = t.end_year;
    t.start_month = t.end_month;
    // Starts three days before the end but stays within the month: an end on day 13 gives day 10,
    // an end on day 3 gives day 1.
    t.start_day = static_cast<std::int16_t>(day > 3 ? day - 3 : 1);
    t.rounds = 4;
    for (int r = 0; r < 4; ++r) t.par[r] = 72;
    t.tournament_type = static_cast<std::int16_t>(type);
    set_text(t.name, sizeof t.name, name);
    set_text(t.location, sizeof t.location, "Somewhere");
    return t;
}

TempDataSet::TempDataSet() : dir_("fq-scoring") {
    // The files have to exist before the store can be opened. ADD_FAILURE is used because the
    // fatal ASSERT macros cannot be used in a constructor.
    if (league::create_program_data_set() != 0) ADD_FAILURE() << "create_program_data_set failed";
    if (store_open("golf.par") != 0) {
        ADD_FAILURE() << "store_open failed: " << isam_err << " " << isam_fil;
    }
}

TempDataSet::~TempDataSet() {
    // Some tests close the store themselves, hence the check. The body runs before dir_ is
    // destroyed, so the files are closed before their directory object goes.
    if (store_is_open()) store_close();
}

} // namespace scoring_test

namespace scoring_test {

void add_week_fixture() {
    const int w = kFixtureWeek;
    // A failed add is reported and the fixture carries on, so one run can show several failures.
    // The template parameter lets the same lambda take all four record types.
    auto add = [](const auto& record, int datfile) {
        const int rc = league::add_record(datfile, record);
        if (rc != 0) ADD_FAILURE() << "ADDREC failed: " << rc << " " << isam_err << " " << isam_fil;
    };
    add(make_tournament(1, 91, 1, 13, 1, "Pga Open"), league::kTournamentFile);
    // Ends well after the fixture week, so golfer 8 has results in a week for which tour 2 has no
    // tournament.
    add(make_tournament(2, 91, 3, 3, 2, "Lpga Later"), league::kTournamentFile);
    add(make_tournament(3, 91, 1, 12, 1, "Senior Classic"), league::kTournamentFile);

    add(make_golfer(1, 1, "Abe", "G", w, {70, 70, 70, 70}, 1000), league::kGolferFile);
    add(make_golfer(2, 1, "Zed", "G", w, {70, 70, 70, 70}, 1000), league::kGolferFile);
    add(make_golfer(3, 1, "Moe", "G", w, {-1}, 0), league::kGolferFile);
    add(make_golfer(4, 1, "Nop", "G", w, {0}, 0), league::kGolferFile);
    add(make_golfer(5, 1, "Late", "G", w, {65}, 50), league::kGolferFile);
    add(make_golfer(6, 1, "Beta", "G", w, {-1}, 0), league::kGolferFile);
    add(make_golfer(7, 1, "Alpha", "G", w, {-1}, 0), league::kGolferFile);
    add(make_golfer(8, 2, "Lpga", "G", w, {68, 68, 68, 68}, 5000), league::kGolferFile);
    add(make_golfer(9, 3, "Sen", "G", w, {66, 70, 70, 70}, 3000), league::kGolferFile);

    league::LeagueRecord league = make_league(1, 3, 2);
    // Splits the two slots into one PGA and one senior golfer, replacing the two PGA slots set by
    // make_league().
    league.pga_golfers = 1;
    league.senior_golfers = 1;
    league.top_three_finishers = league.top_ten_finishers = league.weekly_money_won = 1;
    league.weekly_scoring_avg = league.major_tour_double_pts = league.bonus_points = 1;
    league.penalty_points_if_cut = league.penalty_pts_on_trades = 1;
    // Deliberately not in id order, so a test can tell the table's order from the order of this
    // list.
    league.owner_ids[0] = 2;
    league.owner_ids[1] = 1;
    league.owner_ids[2] = 3;
    add(league, league::kLeagueFile);

    league::OwnerRecord adams = make_owner(1, "Adams");
    // Different golfers in the two weeks make a trade; slot 1 keeps golfer 9 and makes none.
    adams.roster[0][w - 1] = 3, adams.roster[0][w] = 1;
    adams.roster[1][w - 1] = 9, adams.roster[1][w] = 9;
    adams.points_by_week[1] = 100;
    adams.points_by_week[0] = 7; // week 0 never counts in a later season
    league::OwnerRecord baker = make_owner(2, "Baker");
    baker.roster[0][w - 1] = 5, baker.roster[0][w] = 5;
    baker.roster[1][w - 1] = 3, baker.roster[1][w] = 3;
    baker.points_by_week[1] = 50;
    league::OwnerRecord clark = make_owner(3, "Clark");
    std::strcpy(clark.first_name, "Jo, Jr");
    clark.roster[0][w - 1] = 2, clark.roster[0][w] = 2;
    clark.roster[1][w - 1] = 8, clark.roster[1][w] = 4;
    clark.reserved[0] = 0xAB; // bytes the program never touches
    clark.season_total_c = -400;
    league::OwnerRecord other = make_owner(4, "Other", 2);
    other.roster[0][w] = 1;
    add(adams, league::kOwnerFile);
    add(baker, league::kOwnerFile);
    add(clark, league::kOwnerFile);
    add(other, league::kOwnerFile);
}

void write_current_week(int week, int year) {
    std::FILE* f = std::fopen("curwk.dat", "wb");
    if (f == nullptr) {
        ADD_FAILURE() << "cannot write curwk.dat";
        return;
    }
    // Week and year are written as two bytes each, low byte first, whatever the byte order of the
    // machine. Week 2 of 1991 becomes 02 00 C7 07.
    const unsigned char bytes[4] = {static_cast<unsigned char>(week & 0xFF),
                                    static_cast<unsigned char>((week >> 8) & 0xFF),
                                    static_cast<unsigned char>(year & 0xFF),
                                    static_cast<unsigned char>((year >> 8) & 0xFF)};
    std::fwrite(bytes, 1, 4, f);
    std::fclose(f);
}

// Returns the record as stored, undecoded, so tests can compare bytes that no field covers. An
// owner that is not found gives an empty vector. A successful lookup makes this owner the file's
// current record.
std::vector<std::uint8_t> owner_bytes(std::int32_t owner_id) {
    auto key = league::owner_key_id(owner_id);
    store_key_value(league::kKeyOwnerId, key.data());
    league::OwnerBytes bytes{};
    if (store_find_equal(league::kKeyOwnerId, key.data(), bytes.data()) != 0) return {};
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace scoring_test
