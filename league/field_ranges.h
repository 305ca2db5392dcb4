// The values each entered field of a record may hold. The data-entry forms
// check their fields against these ranges, and fairquill-data checks
// imported rows against the same ones, so a value the screens refuse cannot
// come in through a file. (The picture a form types a value through belongs
// to the screens: screens/field_pictures.h.)
#pragma once

namespace league {

struct FieldRange {
    long low;
    long high;
    bool holds(long v) const { return v >= low && v <= high; }
};

namespace range {

// Shared by several records.
inline constexpr FieldRange kTour{1, 3};
inline constexpr FieldRange kMoney{0, 99999999}; // whole dollars
inline constexpr FieldRange kWeek{0, 51};

// Tournaments. A day is taken up to 31 whatever the month on the screen;
// the import also holds it to the month's length.
inline constexpr FieldRange kYear{0, 99}; // two digits, meaning 1900 + year
inline constexpr FieldRange kMonth{1, 12};
inline constexpr FieldRange kDay{1, 31};
inline constexpr FieldRange kRounds{1, 5};
inline constexpr FieldRange kPar{0, 999};
inline constexpr FieldRange kTournamentType{1, 2}; // 1 standard, 2 major

// Golfers.
inline constexpr FieldRange kGolferId{1, 9999};
inline constexpr FieldRange kAge{0, 99};
inline constexpr FieldRange kEvents{0, 999}; // events entered or finished
inline constexpr FieldRange kPlaces{0, 99};  // first, second or third places

// A golfer's week: round 1 holds -1 for a missed cut, 0 when the golfer did
// not play; the other rounds 0 for no score.
inline constexpr FieldRange kRound1{-1, 999};
inline constexpr FieldRange kRound{0, 999};
inline constexpr FieldRange kPlace{0, 999};

// Teams and leagues.
inline constexpr FieldRange kOwnerId{1, 900};
inline constexpr FieldRange kLeagueId{1, 99999};
inline constexpr FieldRange kGolfersPerTeam{2, 10};
inline constexpr FieldRange kTourGolfers{0, 10}; // golfers of one tour per team
inline constexpr FieldRange kFlag{0, 1};         // a rule switched off (0) or on (1)

} // namespace range
} // namespace league
