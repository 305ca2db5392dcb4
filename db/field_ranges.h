// The values each entered field of a record may hold, with the picture it is
// typed through. The data-entry forms take their pictures and field checks
// from here, and fairquill-data checks imported rows against the same
// ranges, so a value the screens refuse cannot come in through a file.
#pragma once

namespace db {

struct FieldRange {
    long low;
    long high;
    const char* picture; // the places a form types the value through
    bool holds(long v) const { return v >= low && v <= high; }
};

namespace range {

// Shared by several records.
inline constexpr FieldRange kTour{1, 3, "9"};
inline constexpr FieldRange kMoney{0, 99999999, "99,999,999"}; // whole dollars
inline constexpr FieldRange kWeek{0, 51, "99"};

// Tournaments. A day is taken up to 31 whatever the month on the screen;
// the import also holds it to the month's length.
inline constexpr FieldRange kYear{0, 99, "99"}; // two digits, meaning 1900 + year
inline constexpr FieldRange kMonth{1, 12, "99"};
inline constexpr FieldRange kDay{1, 31, "99"};
inline constexpr FieldRange kRounds{1, 5, "9"};
inline constexpr FieldRange kPar{0, 999, "999"};
inline constexpr FieldRange kTournamentType{1, 2, "9"}; // 1 standard, 2 major

// Golfers.
inline constexpr FieldRange kGolferId{1, 9999, "9999"}; // four digits on every screen
inline constexpr FieldRange kAge{0, 99, "99"};
inline constexpr FieldRange kEvents{0, 999, "999"}; // events entered or finished
inline constexpr FieldRange kPlaces{0, 99, "99"};   // first, second or third places

// A golfer's week: round 1 holds -1 for a missed cut, 0 when the golfer did
// not play; the other rounds 0 for no score.
inline constexpr FieldRange kRound1{-1, 999, "999"};
inline constexpr FieldRange kRound{0, 999, "999"};
inline constexpr FieldRange kPlace{0, 999, "999"};

// Teams and leagues.
inline constexpr FieldRange kOwnerId{1, 900, "9999"};
inline constexpr FieldRange kLeagueId{1, 99999, "99999"};
inline constexpr FieldRange kGolfersPerTeam{2, 10, "99"};
inline constexpr FieldRange kTourGolfers{0, 10, "99"}; // golfers of one tour per team
inline constexpr FieldRange kFlag{0, 1, "9"};          // a rule switched off (0) or on (1)

} // namespace range
} // namespace db
