// The season standings from the points on file: each team's points of
// every week, its season total after each week and the points behind the
// leader, in the order the league summary ranks the teams.
//
// The season total after week w (w >= 1) is the sum of the team's points of
// weeks 1 to w: week 0 never enters a season total from week 1 on, and the
// total of week 0 is that week's points alone. Standings order: the highest
// season total first, equal totals by the owner's last name (byte by byte),
// then in the order of the league's table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "league/records.h"

namespace season {

struct TeamStanding {
    std::int32_t owner_id = 0;
    std::string name; // "Last, First", code page 437 as stored (season/points_history.h)
    std::string last_name;
    // From Standings::first_week to last_week: the week's points and the
    // season total after it, in tenths of a point.
    std::vector<std::int16_t> points;
    std::vector<std::int32_t> totals;
    std::int32_t behind = 0; // the leader's total less this team's

    std::int32_t total() const { return totals.empty() ? 0 : totals.back(); }
};

struct Standings {
    int first_week = 0; // 1, or 0 for the standings of week 0
    int last_week = 0;  // the week they are the standings of
    std::vector<TeamStanding> teams; // in standings order

    int weeks() const { return last_week - first_week + 1; }
};

// The standings of the teams after `week` (0 to 51). teams: the league's
// table, the reporting team first (season/standings.h order rules).
Standings standings_after(std::span<const league::OwnerRecord> teams, int week);

// The league table as the weekly report loads it: the reporting team (the
// first team of the owner file), then the other teams of its league in the
// order of the league's owner_ids, as many as the league's number of teams.
// The store must be open. False, with the reason in *error, when there is no
// team, no such league, or a team of the league is not on file.
bool read_league_table(league::LeagueRecord* league, std::vector<league::OwnerRecord>* teams,
                       std::string* error);

} // namespace season
