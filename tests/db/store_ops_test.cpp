// The store operations as callers see them: searches on duplicates keys,
// sets, the current record across keys, saved state, LSTKEY and key values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/check.h"
#include "db/create.h"
#include "db/params.h"
#include "db/store.h"
#include "tests/db/store_test_support.h"
#include "tests/db/store_validate.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Tournaments (file 0): key 1 tour/date and member key 2 date/tour, both
// with duplicates. Golfers (file 5): key 6 id, members 7 tour/name and
// 8 name/tour.
const char* kPar =
    "3 10 8 2\n"
    "0 tourn.dat 96 960 0 2\n"
    "1 tourn.idx 12 0 1 1 1024 0 0 0 4  0 2 1  2 2 1  4 2 1  6 2 1\n"
    "2 12 0 1 0 0 4  2 2 1  4 2 1  6 2 1  0 2 1\n"
    "5 golfer.dat 1344 0 0 3\n"
    "6 golfer.idx 2 0 0 2 1024 0 0 0 1  0 2 1\n"
    "7 38 0 1 0 0 3  2 2 1  4 16 0  20 16 0\n"
    "8 38 0 1 0 0 3  4 16 0  20 16 0  2 2 1\n";

// Low byte first, as the records hold their int16 fields. Index order is the reverse, and
// store_key_value turns one into the other.
void put16(Bytes& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The name starts at 28 and takes at most 31 characters, so byte 59 stays zero and name_of always
// finds an end.
Bytes tournament(int tour, int y, int m, int d, const char* name) {
    Bytes r(96, 0);
    put16(r, 0, tour);
    put16(r, 2, y);
    put16(r, 4, m);
    put16(r, 6, d);
    std::strncpy(reinterpret_cast<char*>(&r[28]), name, 31);
    return r;
}
std::string name_of(const Bytes& t) { return reinterpret_cast<const char*>(&t[28]); }

// The first name at 20 to 35 stays zero, so in keys 7 and 8 golfers differ by tour, last name and,
// for equal keys, position.
Bytes golfer(int id, int tour, const char* last) {
    Bytes r(1344, 0);
    put16(r, 0, id);
    put16(r, 2, tour);
    std::strncpy(reinterpret_cast<char*>(&r[4]), last, 15);
    return r;
}
int id_of(const Bytes& g) { return g[0] | (g[1] << 8); }

// A key-1 search value (tour, year, month, day) in index order.
Bytes tour_date(int tour, int y, int m, int d) {
    // Key 1's segments are the record's first eight bytes in the same order, so a tournament cut
    // to 8 bytes is a search value in program order. store_key_value then reverses each part: tour
    // 2, year 91 becomes 0 2 0 91. The store must be open. Callers may pass .data() of the result
    // directly, as the temporary lives until the full expression ends.
    Bytes k = tournament(tour, y, m, d, "");
    k.resize(8);
    EXPECT_EQ(store_key_value(1, k.data()), 0);
    return k;
}

class StoreOps : public ::testing::Test {
protected:
    // The tournaments go in out of key order, at 192, 288 and so on up to 672. Key 1 reads them as
    // Pga, Feb, A, B, Later, Senior. A and B have equal keys and follow their positions, 192
    // before 576.
    void SetUp() override {
        ASSERT_EQ(storetest::make_data_set(kPar, &spec), 0);
        ASSERT_EQ(store_open("golf.par"), 0);
        for (const Bytes& t : {tournament(2, 91, 3, 10, "A"), tournament(2, 91, 2, 24, "Feb"),
                               tournament(2, 91, 3, 17, "Later"), tournament(1, 91, 3, 10, "Pga"),
                               tournament(2, 91, 3, 10, "B"), tournament(3, 91, 3, 10, "Senior")})
            ASSERT_EQ(ADDREC(0, t.data()), 0);
    }
    // After each test that leaves the store open, the files are closed first and then checked in
    // two ways, by the tests' own validate and by db::check_data_set. A test that damages an index
    // thus fails here even if its own expectations held.
    void TearDown() override {
        if (store_is_open()) {
            EXPECT_EQ(store_close(), 0);
            EXPECT_TRUE(storetest::validate(spec).empty()) << storetest::joined(storetest::validate(spec));
            std::vector<std::string> found;
            EXPECT_EQ(db::check_data_set("golf.par", &found), 0);
            EXPECT_TRUE(found.empty()) << storetest::joined(found);
        }
    }
    storetest::TempDir dir;
    db::ParamSpec spec;
    // Must hold a full 96-byte tournament, as the searches and steps copy whole records into it.
    Bytes t = Bytes(96, 0);
};

TEST_F(StoreOps, SearchesOnADuplicatesKey) {
    // Among equal keys, a search for less or equal ends on the last one and a search for equal on
    // the first: B at 576 and A at 192.
    ASSERT_EQ(store_find_le(1, tour_date(2, 91, 3, 10).data(), t.data()), 0);
    EXPECT_EQ(name_of(t), "B") << "the last tournament ending on the very day";
    ASSERT_EQ(store_find_equal(1, tour_date(2, 91, 3, 10).data(), t.data()), 0);
    EXPECT_EQ(name_of(t), "A");
    ASSERT_EQ(store_find_ge(1, tour_date(2, 91, 3, 0).data(), t.data()), 0);
    EXPECT_EQ(name_of(t), "A") << "day 0 positions before March";
    ASSERT_EQ(store_find_le(1, tour_date(2, 91, 3, 0).data(), t.data()), 0);
    EXPECT_EQ(name_of(t), "Feb") << "and after February";
    // No tour 2 entry lies on or after March 18, so the search runs on into tour 3; the key is
    // compared as a whole, not tour by tour.
    ASSERT_EQ(store_find_ge(1, tour_date(2, 91, 3, 18).data(), t.data()), 0);
    EXPECT_EQ(name_of(t), "Senior");
    ASSERT_EQ(store_find_le(1, tour_date(9, 0, 0, 0).data(), t.data()), 0);
    EXPECT_EQ(name_of(t), "Senior");

    // Four searches and steps that find nothing must leave both the buffer and the current record
    // alone, which here is still Senior.
    const Bytes before = t;
    const std::int32_t cur = store_current_position(0);
    EXPECT_EQ(store_find_le(1, tour_date(1, 0, 0, 0).data(), t.data()), kStoreNoRecord);
    EXPECT_EQ(store_find_equal(1, tour_date(2, 91, 3, 11).data(), t.data()), kStoreNoRecord);
    EXPECT_EQ(store_find_ge(1, tour_date(4, 0, 0, 0).data(), t.data()), kStoreNoRecord);
    EXPECT_EQ(isam_err, kStoreNoRecord);
    EXPECT_EQ(isam_fil, 1);
    EXPECT_EQ(store_next(1, t.data()), kStoreNoRecord) << "Senior is the last of key 1";
    EXPECT_EQ(t, before);
    EXPECT_EQ(store_current_position(0), cur);
}

// A set is the run of entries whose first bytes equal those of the search value. The length is
// given once, to store_first_in_set, and store_next_in_set goes on with it.
TEST_F(StoreOps, SetsOfOneBeginning) {
    const Bytes two = tour_date(2, 0, 0, 0);
    std::vector<std::string> names;
    // Two bytes cover just the tour, so the zero date in the value plays no part and the walk
    // stops before Senior of tour 3.
    for (int rc = store_first_in_set(1, two.data(), t.data(), 2); rc == 0; rc = store_next_in_set(1, t.data()))
        names.push_back(name_of(t));
    EXPECT_EQ(names, (std::vector<std::string>{"Feb", "A", "B", "Later"}));
    EXPECT_EQ(name_of(t), "Later") << "the failed step left the buffer";
    EXPECT_EQ(store_next(1, t.data()), 0);
    EXPECT_EQ(name_of(t), "Senior") << "the current record stayed at Later";
    EXPECT_EQ(store_first_in_set(1, tour_date(4, 0, 0, 0).data(), t.data(), 2), kStoreNoRecord);
    // Four bytes: tour 2 of 1991.
    names.clear();
    // Four bytes add the year to the comparison. The four tournaments of tour 2 are all of year
    // 91, so the set is the same size.
    for (int rc = store_first_in_set(1, tour_date(2, 91, 0, 0).data(), t.data(), 4); rc == 0;
         rc = store_next_in_set(1, t.data()))
        names.push_back(name_of(t));
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(store_first_in_set(1, two.data(), t.data(), -1), kStoreBadArgument);
}

// A data file has one current record, whichever key found it. Stepping on another key starts from
// that record's place in the other order, so the neighbours change with the key.
TEST_F(StoreOps, CurrentRecordIsSharedByTheKeysOfItsFile) {
    ASSERT_EQ(store_find_le(1, tour_date(2, 91, 3, 10).data(), t.data()), 0);
    ASSERT_EQ(name_of(t), "B");
    // Date/tour order: Feb, Pga, A, B, Senior, Later.
    ASSERT_EQ(store_next(2, t.data()), 0);
    EXPECT_EQ(name_of(t), "Senior");
    // Senior is last in key 1, after Later, but comes before Later in key 2. Stepping back on key
    // 1 and then on key 2 therefore goes to Later and returns to Senior.
    ASSERT_EQ(store_previous(1, t.data()), 0);
    EXPECT_EQ(name_of(t), "Later");
    ASSERT_EQ(store_previous(2, t.data()), 0);
    EXPECT_EQ(name_of(t), "Senior");
    ASSERT_EQ(store_previous(2, t.data()), 0);
    EXPECT_EQ(name_of(t), "B");
    ASSERT_EQ(store_first(2, t.data()), 0);
    EXPECT_EQ(name_of(t), "Feb");
    const Bytes feb = t;
    EXPECT_EQ(store_previous(2, t.data()), kStoreNoRecord);
    EXPECT_EQ(t, feb);
    // RRDREC reads the current record again without a key. Getting Feb shows that the failed step
    // before the first entry did not move it.
    Bytes again(96);
    ASSERT_EQ(RRDREC(0, again.data()), 0);
    EXPECT_EQ(again, feb);
    ASSERT_EQ(store_last(2, t.data()), 0);
    EXPECT_EQ(name_of(t), "Later");
}

TEST_F(StoreOps, RewriteMovesKeysAndDeleteLeavesAPlaceToStepFrom) {
    // SetUp's adds gave file 0 a current record, but file 5 has its own and nothing has set it
    // yet, so rewrite, delete and step each return 29.
    ASSERT_EQ(RWTREC(5, golfer(1, 1, "X").data()), 29) << "no current record yet";
    ASSERT_EQ(DELREC(5), 29);
    Bytes g(1344);
    ASSERT_EQ(store_next(7, g.data()), 29);
    for (const Bytes& r : {golfer(1, 1, "Adams"), golfer(2, 1, "Baker"), golfer(3, 1, "Clark"), golfer(4, 2, "Abel")})
        ASSERT_EQ(ADDREC(5, r.data()), 0);
    std::uint8_t k2[2] = {2, 0};
    store_key_value(6, k2);
    ASSERT_EQ(store_find_equal(6, k2, g.data()), 0);
    // In key 7 the order goes from Adams, Baker, Clark, Abel to Adams, Clark, Abel, Baker. The
    // rewritten record stays current, so the step back starts from its new place.
    ASSERT_EQ(RWTREC(5, golfer(2, 3, "Baker").data()), 0) << "Baker moves to tour 3";
    ASSERT_EQ(RRDREC(5, g.data()), 0);
    EXPECT_EQ(g[2], 3);
    ASSERT_EQ(store_previous(7, g.data()), 0);
    EXPECT_EQ(id_of(g), 4) << "tour 2 Abel comes before tour 3 Baker";
    ASSERT_EQ(store_previous(7, g.data()), 0);
    EXPECT_EQ(id_of(g), 3);
    // The deleted record can no longer be read, rewritten or deleted, but its place in key 7 is
    // kept: it lay between Adams and Abel, so the next step gives Abel, id 4.
    ASSERT_EQ(DELREC(5), 0) << "Clark";
    EXPECT_EQ(RRDREC(5, g.data()), kStoreCurrentDeleted);
    EXPECT_EQ(RWTREC(5, g.data()), kStoreCurrentDeleted);
    EXPECT_EQ(DELREC(5), 32);
    ASSERT_EQ(store_next(7, g.data()), 0);
    EXPECT_EQ(id_of(g), 4) << "steps on from where Clark was";
    // Key 8 sorts by name before tour, giving Abel 4, Adams 1, Baker 2. Clark must be missing from
    // this key too, and Baker must appear once despite the move.
    ASSERT_EQ(store_first(8, g.data()), 0);
    EXPECT_EQ(id_of(g), 4);
    ASSERT_EQ(store_next(8, g.data()), 0);
    EXPECT_EQ(id_of(g), 1);
    ASSERT_EQ(store_next(8, g.data()), 0);
    EXPECT_EQ(id_of(g), 2);
    EXPECT_EQ(store_next(8, g.data()), kStoreNoRecord);
}

TEST_F(StoreOps, SavedStateLetsAWalkGoOn) {
    // The names run from B for id 1 to F for id 5, so within tour 1 key 7 has the same order as
    // the ids.
    for (int id = 1; id <= 5; ++id) ASSERT_EQ(ADDREC(5, golfer(id, 1, std::string(1, char('A' + id)).c_str()).data()), 0);
    Bytes g(1344), other(1344);
    ASSERT_EQ(store_first(7, g.data()), 0);
    ASSERT_EQ(store_next(7, g.data()), 0);
    ASSERT_EQ(id_of(g), 2);
    // The saved state holds the position together with the key and buffer of the last step. The
    // buffer is kept as an address, so g must neither be resized nor go out of scope while the
    // state is in use.
    StoreSavedState saved;
    ASSERT_EQ(store_save_current(5, &saved), 0);
    EXPECT_EQ(saved.datfile, 5);
    EXPECT_EQ(saved.key, 7);
    EXPECT_EQ(saved.buffer, g.data());
    EXPECT_EQ(saved.position, store_current_position(5));
    // Makes golfer 5 current through another key and another buffer. Without the restore, the next
    // step on key 7 would find nothing after it.
    std::uint8_t k5[2] = {0, 5};
    ASSERT_EQ(store_find_equal(6, k5, other.data()), 0);
    ASSERT_EQ(store_restore_current(5, &saved), 0);
    EXPECT_EQ(id_of(other), 5) << "restoring does not touch the buffers";
    ASSERT_EQ(store_next(7, g.data()), 0);
    EXPECT_EQ(id_of(g), 3);
    // A saved record deleted since cannot be made current again.
    ASSERT_EQ(store_save_current(5, &saved), 0);
    ASSERT_EQ(DELREC(5), 0);
    ASSERT_EQ(store_first(7, g.data()), 0);
    EXPECT_EQ(store_restore_current(5, &saved), kStoreCurrentDeleted);
    EXPECT_EQ(id_of(g), 1);
    // A state belongs to the file it was saved from; one that names file 0 is refused for file 5.
    StoreSavedState wrong = saved;
    wrong.datfile = 0;
    EXPECT_EQ(store_restore_current(5, &wrong), kStoreBadArgument);
}

TEST_F(StoreOps, LastKeyAndKeyValues) {
    // 34 bytes, the longest key value asked for below. On an empty index LSTKEY returns 0, which
    // no record has as its position, and the reason is in isam_err.
    std::uint8_t v[34] = {};
    EXPECT_EQ(LSTKEY(6, v), 0);
    EXPECT_EQ(isam_err, kStoreNoRecord);
    // The tours come out as 2 for id 3, 1 for id 10 and 2 for id 7, at positions 1344, 2688 and
    // 4032.
    for (int id : {3, 10, 7}) ASSERT_EQ(ADDREC(5, golfer(id, 1 + id % 2, "N").data()), 0);
    const std::int32_t pos = LSTKEY(6, v);
    EXPECT_EQ(pos, 1344 + 1344) << "id 10 is the second record";
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 10);
    // Reversing the bytes is its own inverse, so the same call turns an index value back to
    // program order: 0 10 becomes 10 0.
    ASSERT_EQ(store_key_value(6, v), 0);
    EXPECT_EQ(v[0] | (v[1] << 8), 10) << "turned back to program order";
    // Ids 3 and 7 have the same key 7 value, tour 2 and name N, so the higher position, 4032, is
    // the last.
    EXPECT_EQ(LSTKEY(7, v), 1344 + 1344 + 1344) << "tour 2 is id 7";
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 'N');

    // Key 2 (year, month, day, tour): each int16 part reversed in place.
    Bytes k = {91, 0, 3, 0, 10, 0, 2, 0};
    ASSERT_EQ(store_key_value(2, k.data()), 0);
    EXPECT_EQ(k, (Bytes{0, 91, 0, 3, 0, 10, 0, 2}));
    ASSERT_EQ(store_find_equal(2, k.data(), t.data()), 0);
    EXPECT_EQ(name_of(t), "A");

    // The length is that of the key value alone. The parameter file's 38 and 12 include the 4-byte
    // position that entries of a duplicates key carry.
    EXPECT_EQ(store_key_length(7), 34);
    EXPECT_EQ(store_key_length(2), 8);
    EXPECT_EQ(store_key_datfile(8), 5);
    EXPECT_EQ(store_key_datfile(9), -1);
    EXPECT_EQ(store_record_length(0), 96);
    EXPECT_EQ(store_find_equal(9, k.data(), t.data()), 22);
    EXPECT_EQ(ADDREC(4, t.data()), 22);
}

// Uses no fixture, so it depends on earlier tests in the process having closed the store. The
// operations report the closed store whatever key or file number they are given.
TEST(StoreNotOpen, OperationsRefuse) {
    Bytes b(96);
    EXPECT_EQ(store_first(1, b.data()), kStoreNotOpen);
    EXPECT_EQ(ADDREC(0, b.data()), kStoreNotOpen);
    EXPECT_EQ(store_close(), kStoreNotOpen);
    EXPECT_FALSE(store_is_open());
}

} // namespace

namespace {

// Key type 1 compares from the last byte backwards, so an int16 taken as it
// is stored (mode 0, little-endian) sorts numerically; segment mode 2 keys
// compare upper-cased, and store_key_value upper-cases a search value too.
TEST(StoreKeyKinds, KeyTypeOneAndUpperCaseSegments) {
    // Three keys over one small file: key 1 has key type 1 on an int16, key 2 takes the name in
    // mode 2 and key 3 the same six bytes in mode 3.
    storetest::TempDir dir;
    const char* par =
        "3 4 8 1\n"
        "0 k.dat 16 0 0 3\n"
        "1 k1.idx 2 1 0 0 0 0 0 0 1  0 2 0\n"
        "2 k2.idx 10 0 1 0 0 0 0 0 1  2 6 2\n"
        "3 k3.idx 6 0 0 0 0 0 0 0 1  2 6 3\n";
    db::ParamSpec spec;
    ASSERT_EQ(storetest::make_data_set(par, &spec), 0);
    ASSERT_EQ(store_open("golf.par"), 0);
    // Copies at most the six key bytes without an end mark. "charly" fills them all, and the zero
    // at byte 8 of the record still ends the string when it is read back.
    auto rec = [](int v, const char* name) {
        Bytes r(16, 0);
        put16(r, 0, v);
        std::memcpy(&r[2], name, std::min<std::size_t>(std::strlen(name), 6));
        return r;
    };
    for (const Bytes& r : {rec(300, "delta"), rec(2, "Alpha"), rec(256, "charly"), rec(511, "BRAVO")})
        ASSERT_EQ(ADDREC(0, r.data()), 0);
    Bytes r(16);
    std::vector<int> order;
    for (int rc = store_first(1, r.data()); rc == 0; rc = store_next(1, r.data())) order.push_back(r[0] | (r[1] << 8));
    // Stored low byte first, 256 is 00 01 and 2 is 02 00, so comparing from the front would put
    // 256 before 2. Comparing from the last byte looks at the high byte first and gives the
    // numeric order.
    EXPECT_EQ(order, (std::vector<int>{2, 256, 300, 511}));
    std::vector<std::string> names;
    for (int rc = store_first(2, r.data()); rc == 0; rc = store_next(2, r.data()))
        names.push_back(reinterpret_cast<const char*>(&r[2]));
    // The names come from the records, which keep their own case; the upper-casing is applied to
    // the key values.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "BRAVO", "charly", "delta"}));
    Bytes v = {'c', 'h', 'a', 'r', 'l', 'y'};
    ASSERT_EQ(store_key_value(2, v.data()), 0);
    EXPECT_EQ(std::string(v.begin(), v.end()), "CHARLY");
    // The entry for "charly" is held as CHARLY, so the search value has to be converted before it
    // can match. The record found is the one with number 256.
    ASSERT_EQ(store_find_equal(2, v.data(), r.data()), 0);
    EXPECT_EQ(r[0] | (r[1] << 8), 256);
    // Mode 3: reversed, then upper-cased.
    Bytes w = {'a', 'v', 'l', 'e', 'd', 0};
    ASSERT_EQ(store_key_value(3, w.data()), 0);
    // The length 6 is needed because the reversed value starts with a zero byte, at which a plain
    // C string would end.
    EXPECT_EQ(std::string(w.begin(), w.end()), std::string("\0DELVA", 6));
    // The files are closed before the two checks read them, as in StoreOps::TearDown.
    ASSERT_EQ(store_close(), 0);
    EXPECT_TRUE(storetest::validate(spec).empty()) << storetest::joined(storetest::validate(spec));
    std::vector<std::string> found;
    EXPECT_EQ(db::check_data_set("golf.par", &found), 0);
    EXPECT_TRUE(found.empty()) << storetest::joined(found);
}

} // namespace
