// Weekly team scoring: loading the league with the week's result of every
// rostered golfer, the scoring categories, the totals and the storing of the
// week's points.
#include "scoring/scoring.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

#include "db/store.h"
#include "scoring/categories.h"
#include "season/week.h"

// Turns a week's tournament lists and a league's rosters into team points, rankings and season
// totals, and writes the points to the owner file. score_league_week drives it: it resets a
// LeagueWeek around the reporting team, loads the league and the other teams, finds a result for
// each filled roster slot, runs the categories that are on and totals them. The steps pass
// everything through that LeagueWeek, so order matters: results before categories, trade counts
// before penalties, totals before storing. Failures are told to an observer and returned as 0.
// Overloads that take no LeagueWeek for loading, trades, totals and storing use the object
// declared here.
LeagueWeek league_week;

namespace {

// Failures go to the observer, or nowhere.
WeekObserver& told(WeekObserver* observer) {
    // Static because a reference to it is returned. With it the callers can report a failure
    // without testing the pointer each time.
    static WeekObserver quiet;
    return observer != nullptr ? *observer : quiet;
}

// Place points of the top three by the number of teams, whole points.
constexpr int kFirstPlacePoints[league::kMaxTeams + 1] = {0, 0, 4, 4, 6, 6, 8, 9, 12, 15, 18, 21, 24};
constexpr int kSecondPlacePoints[league::kMaxTeams + 1] = {0, 0, 3, 3, 4, 4, 4, 6, 8, 10, 12, 14, 16};
constexpr int kThirdPlacePoints[league::kMaxTeams + 1] = {0, 0, 1, 1, 2, 2, 2, 3, 4, 5, 6, 7, 8};

// Week 0 passes here, although trades and the running season sum begin with week 1.
bool week_in_range(int week) {
    return week >= 0 && week < league::kWeeks;
}

int clamp_teams(int n) {
    return std::clamp(n, 0, league::kMaxTeams);
}

// The cast does not check its range, so the value has to fit in -32768 to 32767.
std::int16_t to_points(long value) {
    return static_cast<std::int16_t>(value);
}

// Owners' last names, byte by byte over the field.
int compare_last_names(const league::OwnerRecord& a, const league::OwnerRecord& b) {
    // The length bound matters because a name that fills its field has no NUL. Bytes are compared
    // as they are, so upper and lower case differ.
    return std::strncmp(a.last_name, b.last_name, sizeof a.last_name);
}

// The n teams ordered by `before` (a strict "a ranks above b" on the
// category's figure), ties by the owner's last name. The sort is stable, so
// teams equal on both keep the order of the league table.
template <class Before> std::vector<int> rank_teams(const LeagueWeek& lw, Before before) {
    std::vector<int> order(static_cast<std::size_t>(lw.team_count()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Both directions are asked because neither team ranking above the other is what makes
        // them level; only then does the name decide. A comparison that is true both ways for
        // equal teams would break the ordering that stable_sort requires.
        if (before(a, b))
            return true;
        if (before(b, a))
            return false;
        return compare_last_names(lw.teams[a], lw.teams[b]) < 0;
    });
    return order;
}

// Money and average share one walk: the team at position i scores
// (n - i) * multiplier; a team whose figure is zero scores nothing; a team
// equal to the next one shares the points of the two positions with it, and
// only pairs share (a third equal team is compared with the one after it).
template <class Figure>
void score_pairs(const LeagueWeek& lw, const std::vector<int>& ranking, int multiplier,
                 Figure figure, std::int16_t TeamWeekScore::*field, LeagueWeek* out) {
    // With 12 teams, multiplier 10 and three equal teams on top, the first two share (12 + 11) *
    // 10 / 2 = 115 each, and the third, if the fourth differs, takes (12 - 2) * 10 = 100. Fields
    // of teams that score nothing are not written, so the caller has to zero them beforehand.
    const int n = lw.team_count();
    int i = 0;
    while (i < n) {
        const int team = ranking[static_cast<std::size_t>(i)];
        // A team without a figure still uses up its position, so i moves on and the points of
        // later teams do not shift up.
        if (figure(team) == 0) {
            ++i;
            continue;
        }
        if (i + 1 < n && figure(ranking[static_cast<std::size_t>(i + 1)]) == figure(team)) {
            // The multiplier is 10 or 20, so the halving leaves no remainder.
            const std::int16_t shared = to_points(((n - i) + (n - i - 1)) * multiplier / 2);
            out->scores[team].*field = shared;
            out->scores[ranking[static_cast<std::size_t>(i + 1)]].*field = shared;
            i += 2;
        } else {
            out->scores[team].*field = to_points((n - i) * multiplier);
            ++i;
        }
    }
}

} // namespace

// The index is the one the week's finisher, cut and tournament lists use: 0 PGA, 1 LPGA, 2 SENIOR.
// An index outside these counts as a tour not played.
bool plays_tour(const league::LeagueRecord& league, int tour_index) {
    switch (tour_index) {
    case 0:
        return league.pga_golfers != 0;
    case 1:
        return league.lpga_golfers != 0;
    case 2:
        return league.senior_golfers != 0;
    default:
        return false;
    }
}

// The count comes from a stored record and bounds loops over arrays of kMaxTeams, so a negative or
// oversized value is pulled into range here. Loops over the teams should use this and not the raw
// field.
int LeagueWeek::team_count() const {
    return clamp_teams(league.teams_in_league);
}

int LeagueWeek::slot_count() const {
    return std::clamp(static_cast<int>(league.golfers_per_team), 0, league::kRosterSlots);
}

// ---- week figures -------------------------------------------------------------

int week_multiplier(const league::LeagueRecord& league, const WeekResults& results) {
    // A single tournament of type 2 doubles the whole week, also for points earned on other tours.
    // One on a tour the league does not play has no effect.
    for (int p = 0; p < kTourCount; ++p) {
        if (plays_tour(league, p) && results.has_tournament(p) &&
            results.tournaments[p].tournament_type == 2) {
            return 20;
        }
    }
    return 10;
}

int penalty_unit(const league::LeagueRecord& league, const WeekResults& results) {
    // Follows the week's multiplier: -20 in a normal week, -40 in a doubled one. It is negative,
    // so multiplying by a count gives a deduction directly.
    return week_multiplier(league, results) == 20 ? -40 : -20;
}

// These are points before the week's multiplier: 12 teams give 24, 2 teams give 4, and 0 or 1 team
// gives none. The clamp keeps the table index valid for a bad count.
int first_place_points(int n) {
    return kFirstPlacePoints[clamp_teams(n)];
}
int second_place_points(int n) {
    return kSecondPlacePoints[clamp_teams(n)];
}
int third_place_points(int n) {
    return kThirdPlacePoints[clamp_teams(n)];
}

// Compares a slot with the same slot one week earlier, so week 0 has no trades. Golfer 7 followed
// by 9, or by an empty slot, is a trade; an empty slot being filled is not. Two golfers changing
// places within a team count as two.
bool slot_traded(const league::OwnerRecord& team, int slot, int week) {
    if (week < 1 || week >= league::kWeeks || slot < 0 || slot >= league::kRosterSlots)
        return false;
    const std::int16_t last_week = team.roster[slot][week - 1];
    return last_week != 0 && last_week != team.roster[slot][week];
}

// Adds up the trades from week 1 through the given week, over all roster slots, as no league
// record is at hand to give the team size. A week past the end of the season stops at the last
// one.
int season_trades(const league::OwnerRecord& team, int week) {
    int trades = 0;
    for (int w = 1; w <= week && w < league::kWeeks; ++w) {
        for (int slot = 0; slot < league::kRosterSlots; ++slot) {
            if (slot_traded(team, slot, w))
                ++trades;
        }
    }
    return trades;
}

// ---- loading ----------------------------------------------------------------

void start_league_week(LeagueWeek* lw, const league::OwnerRecord& reporting_team, int week) {
    *lw = LeagueWeek{};
    lw->week = week;
    // The table was wiped just before, so reporting_team must not refer to an entry of this same
    // LeagueWeek. Entry 0 is where load_league_week expects to find it.
    lw->teams[0] = reporting_team;
}

// Needs the teams to be loaded. It covers the whole table, so entries beyond the league's teams
// get the owner_id of their unused team record.
void assign_score_owners(LeagueWeek* lw) {
    for (int i = 0; i < league::kMaxTeams; ++i)
        lw->scores[i].owner_id = lw->teams[i].owner_id;
}

namespace {

// A golfer who missed the cut, as a week result.
GolferWeekResult cut_result(const CutEntry& c) {
    GolferWeekResult r;
    r.golfer_id = c.golfer_id;
    std::memcpy(r.last_name, c.last_name, sizeof r.last_name);
    std::memcpy(r.first_name, c.first_name, sizeof r.first_name);
    r.tour_index = c.tour_index;
    r.money = 0;
    // The -1 in round one is what the cut counts test for. The -1 in total_strokes keeps the
    // golfer out of averages and bonus points, and the -1 in place keeps him out of the top ten.
    r.round_strokes[0] = -1;
    r.total_strokes = -1;
    r.place = -1;
    return r;
}

// The week's list entries of the league's rostered golfers, found in one
// walk of the lists instead of one walk per slot: a full field has
// thousands of entries. The same entry as find_golfer_week_result takes
// (the first finisher, PGA to SENIOR, else the first cut).
class RosteredResults {
  public:
    // Gathers the rostered ids first and then makes one pass over the lists. Pointers to the list
    // entries are kept, not copies, so the WeekResults must outlive this object and stay
    // unchanged. The week is used as an index and has to be checked by the caller.
    RosteredResults(const LeagueWeek& lw, const WeekResults& results) {
        for (int i = 0; i < lw.team_count(); ++i) {
            for (int j = 0; j < lw.slot_count(); ++j) {
                const std::int16_t id = lw.teams[i].roster[j][lw.week];
                if (id != 0) {
                    ids_.push_back(id);
                    // The cast turns a negative id into an index from 32768 up, so every 16-bit id
                    // has its own bit.
                    rostered_.set(static_cast<std::uint16_t>(id));
                }
            }
        }
        std::sort(ids_.begin(), ids_.end());
        // A golfer may be held by several teams. Sorting before unique leaves one entry per id,
        // and the sorted order is also what the binary search in index_of needs.
        ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
        finishers_.assign(ids_.size(), nullptr);
        cuts_.assign(ids_.size(), nullptr);
        for (int p = 0; p < kTourCount; ++p) {
            for (const GolferWeekResult& f : results.finishers[p]) {
                const std::ptrdiff_t k = index_of(f.golfer_id);
                // The first entry found wins, so a golfer listed on two tours keeps the one from
                // the lower tour index.
                if (k >= 0 && finishers_[k] == nullptr)
                    finishers_[k] = &f;
            }
        }
        for (int p = 0; p < kTourCount; ++p) {
            for (const CutEntry& c : results.cuts[p]) {
                const std::ptrdiff_t k = index_of(c.golfer_id);
                if (k >= 0 && cuts_[k] == nullptr)
                    cuts_[k] = &c;
            }
        }
    }
    // False when the golfer is in none of the lists.
    bool find(std::int16_t golfer_id, GolferWeekResult* result) const {
        const std::ptrdiff_t k = index_of(golfer_id);
        if (k < 0)
            return false;
        // A finish outranks a cut, whichever tours they are on, which is why the two are kept in
        // separate vectors.
        if (finishers_[k] != nullptr) {
            *result = *finishers_[k];
            return true;
        }
        if (cuts_[k] != nullptr) {
            *result = cut_result(*cuts_[k]);
            return true;
        }
        return false;
    }

  private:
    std::ptrdiff_t index_of(std::int16_t golfer_id) const {
        // The bit test answers for unrostered golfers in constant time, so the binary search runs
        // just for ids known to be present.
        if (!rostered_.test(static_cast<std::uint16_t>(golfer_id)))
            return -1; // most of a field is on no team
        const auto it = std::lower_bound(ids_.begin(), ids_.end(), golfer_id);
        return it != ids_.end() && *it == golfer_id ? it - ids_.begin() : -1;
    }
    std::bitset<65536> rostered_; // by golfer_id as an unsigned 16-bit number
    // Sorted and free of duplicates. finishers_ and cuts_ run parallel to it: index k in all three
    // means the same golfer, and null means no such entry.
    std::vector<std::int16_t> ids_;
    std::vector<const GolferWeekResult*> finishers_;
    std::vector<const CutEntry*> cuts_;
};

} // namespace

// Looks in the finishers of all tours, then in the cuts, then in the golfer file. The result is
// written only when the golfer is found, so on 0 the caller's object is untouched.
int find_golfer_week_result(const WeekResults& results, std::int16_t golfer_id,
                            GolferWeekResult* result) {
    for (int p = 0; p < kTourCount; ++p) {
        for (const GolferWeekResult& f : results.finishers[p]) {
            if (f.golfer_id == golfer_id) {
                *result = f;
                return 1;
            }
        }
    }
    for (int p = 0; p < kTourCount; ++p) {
        for (const CutEntry& c : results.cuts[p]) {
            if (c.golfer_id == golfer_id) {
                *result = cut_result(c);
                return 1;
            }
        }
    }
    // Without an open store the lists are the only source, and a golfer in none of them counts as
    // not found.
    if (!store_is_open())
        return 0;
    auto key = league::golfer_key_id(golfer_id);
    store_key_value(league::kKeyGolferId, key.data());
    league::GolferRecord golfer;
    if (league::find_equal(league::kKeyGolferId, key.data(), &golfer) != 0)
        return 0;
    GolferWeekResult r;
    r.golfer_id = golfer.golfer_id;
    std::memcpy(r.last_name, golfer.last_name, sizeof r.last_name);
    std::memcpy(r.first_name, golfer.first_name, sizeof r.first_name);
    // The copied names may fill their fields, so the last byte is forced to NUL.
    r.last_name[sizeof r.last_name - 1] = '\0';
    r.first_name[sizeof r.first_name - 1] = '\0';
    // The golfer record counts tours from 1, the week's lists from 0.
    r.tour_index = static_cast<std::int16_t>(golfer.tour - 1);
    // -2 marks a golfer who did not play, apart from the -1 of a missed cut.
    r.place = -2;
    *result = r;
    return 1;
}

// Expects week and teams[0] to be set already, as start_league_week does. A missing owner ends the
// reading of teams, yet the results are still filled in for what was read, and the return value is
// then 0.
int load_league_week(LeagueWeek* lw, const WeekResults& results, WeekObserver* observer) {
    if (!week_in_range(lw->week))
        return 0;
    const league::OwnerRecord& reporting = lw->teams[0];
    auto league_key = league::league_key_id(reporting.league_id);
    store_key_value(league::kKeyLeagueId, league_key.data());
    if (league::find_equal(league::kKeyLeagueId, league_key.data(), &lw->league) != 0) {
        told(observer).failure(1, "League ID Not in use", true);
        return 0;
    }
    const int n = lw->team_count();
    bool failed = false;

    // The reads of the other teams move the owner file's current record; put
    // it back so that a walk of the owner file goes on from the reporting team.
    StoreSavedState saved;
    store_save_current(league::kOwnerFile, &saved);
    // The reporting team holds entry 0, so the others go in from 1 on, in the order of the
    // league's owner_ids.
    int next = 1;
    for (int e = 0; e < n; ++e) {
        const std::int32_t id = lw->league.owner_ids[e];
        // Skipped because it is already in the table; reading it again would enter it twice.
        if (id == reporting.owner_id)
            continue;
        // A league whose owner_ids do not list the reporting team names one
        // team more than the table holds room for when it is full.
        if (next >= league::kMaxTeams)
            break;
        auto owner_key = league::owner_key_id(id);
        store_key_value(league::kKeyOwnerId, owner_key.data());
        if (league::find_equal(league::kKeyOwnerId, owner_key.data(), &lw->teams[next]) != 0) {
            told(observer).failure(1, week_message("Can't find owner %ld", static_cast<long>(id)),
                                   true);
            failed = true;
            break;
        }
        ++next;
    }
    store_restore_current(league::kOwnerFile, &saved);

    if (fill_team_results(lw, results, observer) == 0)
        failed = true;
    return failed ? 0 : 1;
}

// Resolves each slot of the week's rosters and counts cuts and finishers. An unknown golfer is
// reported and makes the return value 0, but the remaining slots are still filled.
int fill_team_results(LeagueWeek* lw, const WeekResults& results, WeekObserver* observer) {
    if (!week_in_range(lw->week))
        return 0;
    const int n = lw->team_count();
    const int slots = lw->slot_count();
    bool failed = false;
    // Built once for all teams, after the rosters are loaded. Rosters changed later would not be
    // reflected in it.
    const RosteredResults listed(*lw, results);
    for (int i = 0; i < n; ++i) {
        // At this stage cut_points holds a number of golfers, not points. score_penalties replaces
        // it, and total_week leaves it out while the penalties are off.
        lw->scores[i].cut_points = 0;
        lw->scores[i].finisher_count = 0;
        for (int j = 0; j < slots; ++j) {
            GolferWeekResult& r = lw->results[i][j];
            // Clears what an earlier run left, so an empty slot or an unknown golfer carries no
            // old money or strokes into the categories.
            r = GolferWeekResult{};
            const std::int16_t golfer_id = lw->teams[i].roster[j][lw->week];
            if (golfer_id == 0)
                continue;
            // A golfer in none of the lists did not play: read from the golfer file.
            if (!listed.find(golfer_id, &r) && find_golfer_week_result(results, golfer_id, &r) == 0) {
                told(observer).failure(1,
                                       week_message("Can't find golfer %d on team %ld", golfer_id,
                                                    static_cast<long>(lw->teams[i].owner_id)),
                                       false);
                failed = true;
            }
            if (r.round_strokes[0] == -1)
                ++lw->scores[i].cut_points;
            if (r.round_strokes[0] > 0)
                ++lw->scores[i].finisher_count;
        }
    }
    return failed ? 0 : 1;
}

void count_trades_this_week(LeagueWeek* lw) {
    // Week 0 has no week before it to compare with, so the counts stay as they were.
    if (lw->week < 1 || !week_in_range(lw->week))
        return;
    const int slots = lw->slot_count();
    for (int i = 0; i < lw->team_count(); ++i) {
        int trades = 0;
        for (int j = 0; j < slots; ++j) {
            if (slot_traded(lw->teams[i], j, lw->week))
                ++trades;
        }
        // The count is kept twice: trades stays a count for score_penalties to multiply, while
        // trade_points is overwritten by that step.
        lw->trades[i] = static_cast<std::int16_t>(trades);
        lw->scores[i].trade_points = static_cast<std::int16_t>(trades);
    }
}

// ---- categories ---------------------------------------------------------------

void score_top_three(LeagueWeek* lw, const WeekResults& results) {
    // Cleared before the week check, so a rejected week leaves no notes from an earlier run.
    lw->top_three_notes.clear();
    if (!week_in_range(lw->week))
        return;
    const int n = lw->team_count();
    const int slots = lw->slot_count();
    const int multiplier = week_multiplier(lw->league, results);
    // Summed over all tours in a wider type and narrowed once at the end.
    long team_points[league::kMaxTeams] = {};

    for (int p = 0; p < kTourCount; ++p) {
        const std::vector<GolferWeekResult>& list = results.finishers[p];
        // The top group: the first three finishers and everyone tied with the
        // third (k is the first index from 2 on whose next entry has another
        // place; a list of one or two entries is all top group).
        std::size_t group_size = list.size();
        // The list has to be in order of place. Places 1, 2, 3, 3, 3, 6 move k from 2 to 4 and
        // give a group of 5; places 1, 2, 2, 4 stop at k = 2 and give 3.
        if (list.size() > 2) {
            std::size_t k = 2;
            while (k + 1 < list.size() && list[k + 1].place == list[k].place)
                ++k;
            group_size = k + 1;
        }

        std::vector<TopThreeNote> notes;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < slots; ++j) {
                const std::int16_t golfer_id = lw->teams[i].roster[j][lw->week];
                if (golfer_id == 0)
                    continue;
                for (std::size_t g = 0; g < group_size; ++g) {
                    if (list[g].golfer_id != golfer_id)
                        continue;
                    TopThreeNote note;
                    note.tour_index = p;
                    note.place = list[g].place;
                    note.golfer_id = golfer_id;
                    note.owner_id = lw->teams[i].owner_id;
                    note.team = i;
                    notes.push_back(note);
                    break; // one note per team slot
                }
            }
        }
        // Notes of one golfer held by two teams compare equal, and the stable sort keeps them in
        // team order.
        std::stable_sort(notes.begin(), notes.end(),
                         [](const TopThreeNote& a, const TopThreeNote& b) {
                             if (a.place != b.place)
                                 return a.place < b.place;
                             return a.golfer_id < b.golfer_id;
                         });

        // Different golfers at places 2 and 3 (one golfer held by two teams
        // counts once).
        std::vector<std::int16_t> seconds;
        std::vector<std::int16_t> thirds;
        for (const TopThreeNote& note : notes) {
            std::vector<std::int16_t>* seen = note.place == 2   ? &seconds
                                              : note.place == 3 ? &thirds
                                                                : nullptr;
            if (seen != nullptr &&
                std::find(seen->begin(), seen->end(), note.golfer_id) == seen->end()) {
                seen->push_back(note.golfer_id);
            }
        }
        // Only golfers on a roster are counted. If two tie for second and one of them is on no
        // team, p2 is 1 and the other takes the full second-place points.
        const int p2 = static_cast<int>(seconds.size());
        const int p3 = static_cast<int>(thirds.size());

        for (TopThreeNote& note : notes) {
            long points = 0;
            note.scores = true;
            if (note.place == 1) {
                // Winners do not share: each golfer at place 1 brings the full amount, even in a
                // tie.
                points = first_place_points(n) * multiplier;
            } else if (note.place == 2) {
                // Several seconds split the points of second and third place. With 12 teams and
                // multiplier 10, two get (16 + 8) * 10 / 2 = 120 each and three get 80. Two teams
                // holding the same golfer each get his full share.
                points = p2 <= 1
                             ? second_place_points(n) * multiplier
                             : (second_place_points(n) + third_place_points(n)) * multiplier / p2;
            } else if (note.place == 3 && p2 <= 1) {
                // p3 is at least 1, because this very note is at place 3. Three thirds among 12
                // teams get 8 * 10 / 3 = 26, the fraction being dropped.
                points = third_place_points(n) * multiplier / p3;
            } else {
                // The note is still kept in top_three_notes, marked as not scoring and with 0
                // points. This happens to a third when two or more different seconds have used up
                // the third-place points.
                note.scores = false;
            }
            note.points = to_points(points);
            team_points[note.team] += points;
            lw->top_three_notes.push_back(note);
        }
    }
    for (int i = 0; i < n; ++i)
        lw->scores[i].top_three_points = to_points(team_points[i]);
}

// Works from the slot results, so fill_team_results must have run. The largest sum ranks first,
// and equal sums share points in pairs.
void score_money(LeagueWeek* lw, const WeekResults& results) {
    const int n = lw->team_count();
    const int slots = lw->slot_count();
    for (int i = 0; i < n; ++i) {
        std::int64_t money = 0;
        for (int j = 0; j < slots; ++j)
            money += lw->results[i][j].money;
        lw->team_money[i] = money;
    }
    lw->money_ranking =
        rank_teams(*lw, [lw](int a, int b) { return lw->team_money[a] > lw->team_money[b]; });
    // score_pairs skips teams without money, so the old points have to go first.
    for (int i = 0; i < n; ++i)
        lw->scores[i].money_points = 0;
    score_pairs(
        *lw, lw->money_ranking, week_multiplier(lw->league, results),
        [lw](int team) { return lw->team_money[team]; }, &TeamWeekScore::money_points, lw);
}

void score_average(LeagueWeek* lw, const WeekResults& results) {
    const int n = lw->team_count();
    const int slots = lw->slot_count();
    for (int i = 0; i < n; ++i) {
        long strokes = 0;
        int rounds = 0;
        for (int j = 0; j < slots; ++j) {
            const GolferWeekResult& r = lw->results[i][j];
            // Missed cuts have a total of -1 and are left out.
            if (r.total_strokes <= 0)
                continue;
            for (int round = 0; round < league::kRounds; ++round) {
                if (r.round_strokes[round] > 0) {
                    strokes += r.round_strokes[round];
                    ++rounds;
                }
            }
        }
        // The average is per round, not per golfer: 280 strokes in 4 rounds and 144 in 2 give 424
        // / 6 = 70.67. 0.0 stands for no rounds at all, which the ranking and score_pairs both
        // treat as having no average.
        lw->team_average[i] = rounds > 0 ? static_cast<double>(strokes) / rounds : 0.0;
    }
    // The lowest real average is best; teams without one come after them all.
    lw->average_ranking = rank_teams(*lw, [lw](int a, int b) {
        const double x = lw->team_average[a];
        const double y = lw->team_average[b];
        // Without this test 0.0 would rank as the lowest and best average. Two teams without one
        // compare as level and fall back to the name.
        if (x == 0.0 || y == 0.0)
            return x != 0.0 && y == 0.0;
        return x < y;
    });
    for (int i = 0; i < n; ++i)
        lw->scores[i].average_points = 0;
    score_pairs(
        *lw, lw->average_ranking, week_multiplier(lw->league, results),
        [lw](int team) { return lw->team_average[team]; }, &TeamWeekScore::average_points, lw);
}

void score_top_ten(LeagueWeek* lw, const WeekResults& results) {
    const int n = lw->team_count();
    const int slots = lw->slot_count();
    for (int i = 0; i < n; ++i) {
        int count = 0;
        int sum = 0;
        for (int j = 0; j < slots; ++j) {
            const int place = lw->results[i][j].place;
            if (place >= 1 && place <= 10) {
                ++count;
                // Place 1 adds 10 and place 10 adds 1. The sum is only a tie-break for the ranking
                // and is never paid out as points.
                sum += 11 - place;
            }
        }
        lw->top_ten_count[i] = count;
        lw->top_ten_sum[i] = sum;
    }
    // The number of top ten places comes first, so three tenths (sum 3) rank above two wins (sum
    // 20).
    lw->top_ten_ranking = rank_teams(*lw, [lw](int a, int b) {
        if (lw->top_ten_count[a] != lw->top_ten_count[b])
            return lw->top_ten_count[a] > lw->top_ten_count[b];
        return lw->top_ten_sum[a] > lw->top_ten_sum[b];
    });
    for (int i = 0; i < n; ++i)
        lw->scores[i].top_ten_points = 0;

    const int multiplier = week_multiplier(lw->league, results);
    const std::vector<int>& ranking = lw->top_ten_ranking;
    int i = 0;
    while (i < n) {
        const int team = ranking[static_cast<std::size_t>(i)];
        // The ranking is by falling count, so the first team with none marks the end of the
        // scoring teams.
        if (lw->top_ten_count[team] == 0)
            break; // it and every team after it score nothing
        // Unlike money and averages, a tie here may include any number of teams; g is the size of
        // the group that starts at i.
        int g = 1;
        while (i + g < n) {
            const int other = ranking[static_cast<std::size_t>(i + g)];
            if (lw->top_ten_count[other] != lw->top_ten_count[team] ||
                lw->top_ten_sum[other] != lw->top_ten_sum[team]) {
                break;
            }
            ++g;
        }
        long positions = 0;
        for (int m = 0; m < g; ++m)
            positions += n - (i + m);
        // Each team gets the mean of the positions the group covers. Three level teams from i = 2
        // of 12 share 10 + 9 + 8 = 27, which at multiplier 10 gives 90 each, and the next team
        // goes on at i = 5.
        const std::int16_t points = to_points(positions * multiplier / g);
        for (int m = 0; m < g; ++m) {
            lw->scores[ranking[static_cast<std::size_t>(i + m)]].top_ten_points = points;
        }
        i += g;
    }
}

void score_bonus(LeagueWeek* lw, const WeekResults& results) {
    const int n = lw->team_count();
    const int slots = lw->slot_count();
    const int multiplier = week_multiplier(lw->league, results);
    for (int i = 0; i < n; ++i) {
        long points = 0;
        for (int j = 0; j < slots; ++j) {
            const GolferWeekResult& r = lw->results[i][j];
            if (r.total_strokes <= 0)
                continue;
            for (int round = 0; round < league::kRounds; ++round) {
                const int score = r.round_strokes[round];
                // A stored 0 means the round was not played, so it must not pass as a low score.
                if (score == 0 || score > 65)
                    continue;
                points += multiplier;
                // A low last round counts twice.
                if (round == league::kRounds - 1 || r.round_strokes[round + 1] == 0) {
                    // The last round is the final one or one followed by a 0; the index test comes
                    // first so that the array is not read past its end. Rounds of 65, 70, 64, 0 at
                    // multiplier 10 bring 10 for the 65 and 20 for the 64, 30 in all.
                    points += multiplier;
                }
            }
        }
        lw->scores[i].bonus_round_points = to_points(points);
    }
    // Ranks on the points just written, so it has to follow the loop over all teams.
    lw->bonus_ranking = rank_teams(*lw, [lw](int a, int b) {
        return lw->scores[a].bonus_round_points > lw->scores[b].bonus_round_points;
    });
}

void score_penalties(LeagueWeek* lw, const WeekResults& results) {
    // Turns the counts left by loading into points, so they are cleared first for the whole table.
    // With the cut penalty off they then stay 0.
    for (TeamWeekScore& s : lw->scores) {
        s.cut_points = 0;
        s.finisher_count = 0;
    }
    const int n = lw->team_count();
    const int slots = lw->slot_count();
    const int unit = penalty_unit(lw->league, results);
    for (int i = 0; i < n; ++i) {
        if (lw->league.penalty_points_if_cut != 0) {
            int cuts = 0;
            int finishers = 0;
            for (int j = 0; j < slots; ++j) {
                const int round1 = lw->results[i][j].round_strokes[0];
                if (round1 == -1)
                    ++cuts;
                if (round1 > 1)
                    ++finishers;
            }
            // The unit is negative: each cut costs it, each finisher gains it.
            lw->scores[i].cut_points = to_points(unit * cuts - unit * finishers);
        }
        // Taken from trades and not from trade_points, so running the step again does not multiply
        // twice. Two trades in a normal week give -40. With the trade penalty off, the count is
        // replaced by 0.
        lw->scores[i].trade_points =
            lw->league.penalty_pts_on_trades != 0 ? to_points(lw->trades[i] * unit) : 0;
    }
    // Ascending, unlike the other points rankings: the team with the heaviest deduction comes
    // first.
    lw->penalty_ranking = rank_teams(*lw, [lw](int a, int b) {
        return lw->scores[a].cut_points + lw->scores[a].trade_points <
               lw->scores[b].cut_points + lw->scores[b].trade_points;
    });
}

// ---- totals and storing ---------------------------------------------------------

void total_week(LeagueWeek* lw) {
    if (!week_in_range(lw->week))
        return;
    const int n = lw->team_count();
    // Needs the categories to have run. A category that is off normally adds 0, because its fields
    // were reset and never filled.
    for (int i = 0; i < n; ++i) {
        long points = 0;
        for (const ScoringCategory& c : scoring_categories()) {
            // With the penalties off the counts left in cut_points and
            // trade_points while loading and counting trades are no points.
            if (!c.counts(lw->league))
                continue;
            for (const CategoryPoints& p : c.fields())
                points += lw->scores[i].*p.field;
        }
        lw->week_points[i] = to_points(points);
        // Only the copy in memory changes here; store_week_points writes the file. The slot is
        // replaced, not added to, so totalling the same week twice gives the same result.
        lw->teams[i].points_by_week[lw->week] = lw->week_points[i];
        // Weeks 1 to this week - 1 as stored, and this week; week 0 counts
        // only in its own season total.
        std::int32_t season = lw->week_points[i];
        // In week 3, with 100 and 50 stored for weeks 1 and 2 and 30 now, the season stands at
        // 180. For weeks 0 and 1 the loop does not run.
        for (int w = 1; w < lw->week; ++w)
            season += lw->teams[i].points_by_week[w];
        lw->season_points[i] = season;
    }
    lw->standings =
        rank_teams(*lw, [lw](int a, int b) { return lw->season_points[a] > lw->season_points[b]; });
    lw->week_ranking =
        rank_teams(*lw, [lw](int a, int b) { return lw->week_points[a] > lw->week_points[b]; });
}

int store_week_points(LeagueWeek* lw, WeekObserver* observer, const char* what) {
    WeekObserver& o = told(observer);
    // Emptied first, so that after any failure points_changed does not show changes from an
    // earlier call.
    lw->points_changed.clear();
    lw->stored_before = false;
    if (!week_in_range(lw->week))
        return 0;
    bool all_stored = true;
    season::PendingChanges history(what);
    StoreSavedState saved;
    store_save_current(league::kOwnerFile, &saved);
    // The teams' points go to the files as one batch: a crash or a failed
    // write while they are written leaves every team's record as it was.
    // (Inside a caller's batch they are part of that one.)
    const bool own_batch = !store_in_batch() && store_begin() == 0;
    // A team that cannot be read or rewritten is reported and skipped; the others still go on to
    // the commit, and the return value is then 0.
    for (int i = 0; i < lw->team_count(); ++i) {
        // Taken from week_points because the read below overwrites the whole team record,
        // including the slot total_week has set.
        const std::int16_t points = lw->week_points[i];
        const std::int32_t id = lw->teams[i].owner_id;
        // Read the record afresh so that only this week's slot changes,
        // whatever the table holds.
        auto key = league::owner_key_id(id);
        store_key_value(league::kKeyOwnerId, key.data());
        int rc = league::find_equal(league::kKeyOwnerId, key.data(), &lw->teams[i]);
        if (rc != 0) {
            o.failure(1, week_message("Cant reread Team %ld", static_cast<long>(id)), false);
            o.failure(2, week_message("Stat=%d isam_err=%d isam_fil=%d", rc, isam_err, isam_fil),
                      false);
            o.acknowledge();
            all_stored = false;
            continue;
        }
        // The old value has to be picked up before the slot is overwritten, as the history records
        // both.
        const std::int16_t before = lw->teams[i].points_by_week[lw->week];
        lw->teams[i].points_by_week[lw->week] = points;
        rc = league::rewrite_record(league::kOwnerFile, lw->teams[i]);
        if (rc != 0) {
            o.failure(1, week_message("Can't rewrite Team %ld", static_cast<long>(id)), false);
            o.failure(2, week_message("Stat=%d isam_err=%d isam_fil=%d", rc, isam_err, isam_fil),
                      false);
            o.acknowledge();
            all_stored = false;
            continue;
        }
        // Stays true once one team had non-zero points for this week, which shows that the week
        // was stored earlier.
        lw->stored_before = lw->stored_before || before != 0;
        history.add(lw->teams[i], lw->week, before, points);
    }
    bool stored = !own_batch; // in a caller's batch: as far as this call goes
    if (own_batch) {
        // The history goes with the points: both or neither.
        std::string why;
        // Prepared before the commit, while the points can still be rolled back. If it fails
        // nothing is stored, and the owner file's position is restored on this exit too.
        if (!history.empty() && !history.prepare(&why)) {
            store_rollback();
            o.failure(1, "Can't store the week's points", false);
            o.failure(2, why.substr(0, 36), false);
            o.acknowledge();
            store_restore_current(league::kOwnerFile, &saved);
            return 0;
        }
        const int rc = store_commit();
        stored = rc == 0;
        if (rc != 0) {
            // The prepared history must not outlive points that were never committed.
            history.abandon();
            o.failure(1, "Can't store the week's points", false);
            o.failure(2, week_message("Stat=%d isam_err=%d isam_fil=%d", rc, isam_err, isam_fil),
                      false);
            o.acknowledge();
            all_stored = false;
        } else if (!history.empty() && !history.finish(&why)) {
            // The points are stored; the next start writes their history.
            o.failure(1, "history.csv is written at the next start", false);
            o.failure(2, why.substr(0, 36), false);
            o.acknowledge();
        }
    }
    // In a caller's batch the changes are handed over before they are final; the commit and the
    // history are then the caller's part.
    if (stored)
        lw->points_changed = history.changes();
    store_restore_current(league::kOwnerFile, &saved);
    return all_stored ? 1 : 0;
}

void score_week_categories(LeagueWeek* lw, const WeekResults& results) {
    // Comes first because score_penalties multiplies these counts. total_week comes last because
    // it adds up what the steps have left.
    count_trades_this_week(lw);
    for (const ScoringCategory& c : scoring_categories()) {
        if (c.on(lw->league))
            c.score(lw, results);
    }
    total_week(lw);
}

// Runs a whole week for one reporting team. It returns 1 once the week is scored; trouble in
// storing is told to the observer and does not change that value.
int score_league_week(LeagueWeek* lw, const WeekResults& results,
                      const league::OwnerRecord& reporting_team, int week, bool store,
                      WeekObserver* observer, const char* outcome) {
    start_league_week(lw, reporting_team, week);
    // The loading has already told its reason on row 1, so the lines here use rows 2 and 3,
    // followed by a single acknowledgement for them all.
    if (!week_in_range(week) || load_league_week(lw, results, observer) == 0) {
        WeekObserver& o = told(observer);
        o.failure(2,
                  week_message("Error Geting Leage data for team %ld",
                               static_cast<long>(reporting_team.owner_id)),
                  false);
        if (outcome != nullptr)
            o.failure(3, outcome, false);
        o.acknowledge();
        return 0;
    }
    // Has to wait for the loading, since before it only the reporting team is in the table.
    assign_score_owners(lw);
    score_week_categories(lw, results);
    if (store)
        store_week_points(lw, observer);
    return 1;
}

// ---- the program-wide run ---------------------------------------------------------

int find_golfer_week_result(std::int16_t golfer_id, GolferWeekResult* result) {
    // Binds the lookup to the program's own week results; the overloads below do the same with
    // league_week and, where they report, the current week observer.
    return find_golfer_week_result(week_results, golfer_id, result);
}
int load_league_week() {
    return load_league_week(&league_week, week_results, &week_observer());
}
void count_trades_this_week() {
    count_trades_this_week(&league_week);
}
void total_week() {
    total_week(&league_week);
}
int store_week_points() {
    return store_week_points(&league_week, &week_observer());
}
