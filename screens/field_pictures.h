// The pictures the forms type each field's value through: one place per
// digit, with the thousands commas of money. The values they may hold are
// the league's ranges (league/field_ranges.h).
#pragma once

namespace picture {

inline constexpr const char kTour[] = "9";
inline constexpr const char kMoney[] = "99,999,999";

inline constexpr const char kYear[] = "99";
inline constexpr const char kMonth[] = "99";
inline constexpr const char kDay[] = "99";
inline constexpr const char kRounds[] = "9";
inline constexpr const char kPar[] = "999";
inline constexpr const char kTournamentType[] = "9";

inline constexpr const char kGolferId[] = "9999"; // four digits on every screen
inline constexpr const char kAge[] = "99";
inline constexpr const char kEvents[] = "999";
inline constexpr const char kPlaces[] = "99";

inline constexpr const char kRound1[] = "999";
inline constexpr const char kRound[] = "999";
inline constexpr const char kPlace[] = "999";

} // namespace picture
