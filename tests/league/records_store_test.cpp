// The records through the store, on the program's own data set: typed adds
// and reads keep every byte, and the keys that golf.par declares order and
// find the records as the screens expect.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "league/dataset.h"
#include "league/records.h"
#include "db/store.h"
#include "tests/scratch_dir.h"


namespace {

class RecordsStore : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<fqtest::ScratchDir>("fq-records");
        ASSERT_EQ(league::create_program_data_set(), 0);
        ASSERT_EQ(store_open("golf.par"), 0) << isam_err << " " << isam_fil;
    }
    void TearDown() override {
        if (store_is_open()) store_close();
        dir_.reset();
    }
    std::unique_ptr<fqtest::ScratchDir> dir_;
};

league::TournamentRecord tournament(int tour, int month, int day, const char* name) {
    league::TournamentRecord t;
    t.tour = static_cast<std::int16_t>(tour);
    t.end_year = t.start_year = 91;
    t.end_month = t.start_month = static_cast<std::int16_t>(month);
    t.end_day = static_cast<std::int16_t>(day);
    t.start_day = static_cast<std::int16_t>(day > 3 ? day - 3 : 1);
    t.rounds = 3;
    t.par[0] = t.par[1] = t.par[2] = 72;
    t.tournament_type = 1;
    std::strcpy(t.name, name);
    return t;
}

TEST_F(RecordsStore, GolferKeepsEveryByteThroughAddAndRead) {
    league::GolferRecord g;
    g.golfer_id = 255; // starts with 0xFF like a deleted slot
    g.tour = 2;
    std::strcpy(g.last_name, "Lindqvist");
    std::strcpy(g.first_name, "Marta");
    g.round_scores[0][3] = -1;
    g.money_by_week[51] = 1234567;
    g.reserved_reals[7] = -2.5;
    g.lifetime_money = 99999999;
    for (int i = 0; i < 36; ++i) g.reserved_tail[i] = static_cast<std::uint8_t>(0xA0 + i);
    ASSERT_EQ(league::add_record(league::kGolferFile, g), 0);

    // By key 7, with the search value the roster screen builds.
    auto k7 = league::golfer_key_tour_name(2, "Lindqvist", "Marta");
    ASSERT_EQ(store_key_value(league::kKeyGolferTourName, k7.data()), 0);
    league::GolferRecord back;
    ASSERT_EQ(league::find_equal(league::kKeyGolferTourName, k7.data(), &back), 0);
    std::vector<std::uint8_t> want(league::kGolferSize), got(league::kGolferSize);
    league::encode(g, want.data());
    league::encode(back, got.data());
    EXPECT_EQ(got, want);

    back.age = 33;
    ASSERT_EQ(league::rewrite_record(league::kGolferFile, back), 0);
    auto k6 = league::golfer_key_id(255);
    ASSERT_EQ(store_key_value(league::kKeyGolferId, k6.data()), 0);
    league::GolferRecord again;
    ASSERT_EQ(league::find_equal(league::kKeyGolferId, k6.data(), &again), 0);
    EXPECT_EQ(again.age, 33);
    EXPECT_EQ(again.reserved_tail[35], 0xA0 + 35);

    // A failed read leaves the buffer as it was.
    auto missing = league::golfer_key_id(9);
    store_key_value(league::kKeyGolferId, missing.data());
    EXPECT_NE(league::find_equal(league::kKeyGolferId, missing.data(), &again), 0);
    EXPECT_EQ(again.golfer_id, 255);
}

// Key 2 sorts by tour and end date: a search for day 0 of March stands
// between the tour's February and March tournaments.
TEST_F(RecordsStore, TourDateKeyFindsTheMonth) {
    for (const auto& t : {tournament(2, 3, 10, "L March 10"), tournament(2, 2, 28, "L Feb 28"),
                          tournament(1, 3, 1, "P March 1"), tournament(2, 3, 3, "L March 3"),
                          tournament(3, 2, 1, "S Feb 1"), tournament(2, 2, 3, "L Feb 3")})
        ASSERT_EQ(league::add_record(league::kTournamentFile, t), 0);
    auto k = league::tournament_key_tour_date(2, 91, 3, 0);
    ASSERT_EQ(store_key_value(league::kKeyTourDate, k.data()), 0);
    league::TournamentRecord t;
    ASSERT_EQ(league::find_ge(league::kKeyTourDate, k.data(), &t), 0);
    EXPECT_STREQ(t.name, "L March 3");
    ASSERT_EQ(league::find_le(league::kKeyTourDate, k.data(), &t), 0);
    EXPECT_STREQ(t.name, "L Feb 28");
    // Key 3 (date, tour) walks all tours by date.
    std::vector<std::string> by_date;
    for (int rc = league::first_record(league::kKeyDateTour, &t); rc == 0;
         rc = league::next_record(league::kKeyDateTour, &t))
        by_date.push_back(t.name);
    EXPECT_EQ(by_date, (std::vector<std::string>{"S Feb 1", "L Feb 3", "L Feb 28", "P March 1",
                                                 "L March 3", "L March 10"}));
}

// Owners with the same zip or the same name are both stored and both found
// by stepping through keys 12 and 13; key 11 is unique.
TEST_F(RecordsStore, OwnerKeysAllowSameZipAndName) {
    auto owner = [](int id, const char* last, const char* zip) {
        league::OwnerRecord o;
        o.owner_id = id;
        std::strcpy(o.last_name, last);
        std::strcpy(o.first_name, "Pat");
        std::strcpy(o.zip, zip);
        o.league_id = 1;
        o.owner_kind = 1;
        return o;
    };
    ASSERT_EQ(league::add_record(league::kOwnerFile, owner(1, "Okafor", "33012")), 0);
    ASSERT_EQ(league::add_record(league::kOwnerFile, owner(2, "Okafor", "33012")), 0);
    ASSERT_EQ(league::add_record(league::kOwnerFile, owner(3, "Brannigan", "10001")), 0);
    EXPECT_NE(league::add_record(league::kOwnerFile, owner(2, "Other", "99999")), 0);
    for (const int key : {league::kKeyOwnerZip, league::kKeyOwnerName}) {
        std::vector<int> ids;
        league::OwnerRecord o;
        for (int rc = league::first_record(key, &o); rc == 0; rc = league::next_record(key, &o))
            ids.push_back(o.owner_id);
        EXPECT_EQ(ids, (std::vector<int>{3, 1, 2})) << "key " << key;
    }
}

// A new league with an empty name still has its entry in key 18, and the
// highest league ID comes back from the last key of key 16.
TEST_F(RecordsStore, LeagueWithEmptyNameIsOnEveryKey) {
    league::LeagueRecord l;
    l.league_id = 1;
    std::memcpy(l.zip_code, "00000", 6);
    l.golfers_per_team = 10;
    l.pga_golfers = 10;
    ASSERT_EQ(league::add_record(league::kLeagueFile, l), 0);
    for (const int key : {league::kKeyLeagueId, league::kKeyLeagueZipId, league::kKeyLeagueName}) {
        league::LeagueRecord r;
        EXPECT_EQ(league::first_record(key, &r), 0) << "key " << key;
        EXPECT_EQ(r.league_id, 1);
    }
    std::uint8_t last[4] = {};
    EXPECT_NE(LSTKEY(league::kKeyLeagueId, last), 0);
    store_key_value(league::kKeyLeagueId, last);
    EXPECT_EQ(last[0], 1);
    EXPECT_EQ(last[1] | last[2] | last[3], 0);
}

} // namespace
