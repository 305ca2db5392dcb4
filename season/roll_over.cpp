// The golfers' and the teams' roll-over into a new season.
#include "season/roll_over.h"

#include <algorithm>
#include <unordered_map>

#include "league/field_ranges.h"
#include "season/week.h"

namespace season {

namespace {

// Adds to a figure of the record, stopping at the field's maximum.
template <class Field>
void add_capped(Field* field, std::int64_t more, const league::FieldRange& range,
                std::int16_t golfer_id, const char* figure, std::vector<RollOverNotice>* notices) {
    const std::int64_t wanted = static_cast<std::int64_t>(*field) + more;
    if (wanted > range.high) {
        *field = static_cast<Field>(range.high);
        notices->push_back({golfer_id, figure, wanted, range.high});
        return;
    }
    *field = static_cast<Field>(wanted);
}

} // namespace

TournamentWeeks read_tournament_weeks() {
    TournamentWeeks weeks{};
    for (int w = 0; w < league::kWeeks; ++w) {
        for (int p = 0; p < kTourCount; ++p) {
            league::TournamentRecord t;
            find_week_tournament(w, p + 1, &t);
            weeks[static_cast<std::size_t>(w)][static_cast<std::size_t>(p)] = t.tour != 0;
        }
    }
    return weeks;
}

std::vector<GolferSeason> count_golfer_seasons(std::span<const league::GolferRecord> golfers,
                                               const TournamentWeeks& weeks) {
    std::vector<GolferSeason> seasons(golfers.size());
    // Each tour's golfers in the order given, and where each golfer is.
    std::vector<std::size_t> of_tour[kTourCount];
    std::unordered_map<std::int16_t, std::size_t> at;
    for (std::size_t i = 0; i < golfers.size(); ++i) {
        const int p = golfers[i].tour - 1;
        if (p >= 0 && p < kTourCount)
            of_tour[p].push_back(i);
        at.emplace(golfers[i].golfer_id, i);
    }
    std::vector<GolferWeekResult> finishers;
    for (int w = 0; w < league::kWeeks; ++w) {
        for (int p = 0; p < kTourCount; ++p) {
            if (!weeks[static_cast<std::size_t>(w)][static_cast<std::size_t>(p)])
                continue;
            // The week's lists as the retrieval makes them: round 1 -1 a
            // missed cut, any other score a finisher, 0 did not play.
            finishers.clear();
            for (const std::size_t i : of_tour[p]) {
                const std::int16_t round1 = golfers[i].round_scores[0][w];
                if (round1 == -1)
                    ++seasons[i].events_entered;
                else if (round1 != 0)
                    finishers.push_back(make_finisher(golfers[i], w, p));
            }
            sort_and_place_finishers(&finishers);
            for (const GolferWeekResult& r : finishers) {
                GolferSeason& s = seasons[at.at(r.golfer_id)];
                ++s.events_entered;
                ++s.events_finished;
                s.first_places += r.place == 1 ? 1 : 0;
                s.second_places += r.place == 2 ? 1 : 0;
                s.third_places += r.place == 3 ? 1 : 0;
                s.money_won += r.money;
            }
        }
    }
    return seasons;
}

void roll_over_golfer(league::GolferRecord* g, const GolferSeason& s,
                      std::vector<RollOverNotice>* notices) {
    namespace R = league::range;
    const std::int16_t id = g->golfer_id;
    add_capped(&g->prev_events_entered, s.events_entered, R::kEvents, id, "events entered", notices);
    add_capped(&g->prev_events_finished, s.events_finished, R::kEvents, id, "events finished",
               notices);
    add_capped(&g->prev_first_places, s.first_places, R::kPlaces, id, "first places", notices);
    add_capped(&g->prev_second_places, s.second_places, R::kPlaces, id, "second places", notices);
    add_capped(&g->prev_third_places, s.third_places, R::kPlaces, id, "third places", notices);
    add_capped(&g->prev_money_won, s.money_won, R::kMoney, id, "money won", notices);
    add_capped(&g->lifetime_money, s.money_won, R::kMoney, id, "lifetime money", notices);

    for (auto& round : g->round_scores)
        std::fill(std::begin(round), std::end(round), std::int16_t{0});
    std::fill(std::begin(g->place_by_week), std::end(g->place_by_week), std::int16_t{0});
    std::fill(std::begin(g->money_by_week), std::end(g->money_by_week), std::int32_t{0});
    std::fill(std::begin(g->reserved_reals), std::end(g->reserved_reals), 0.0);
    g->reserved_a = 0;
    g->reserved_b = 0;
}

void roll_over_team(league::OwnerRecord* t, bool keep_roster, int last_week) {
    const int from = std::clamp(last_week, 0, league::kWeeks - 1);
    for (auto& slot : t->roster) {
        const std::int16_t kept = keep_roster ? slot[from] : std::int16_t{0};
        std::fill(std::begin(slot), std::end(slot), kept);
    }
    std::fill(std::begin(t->points_by_week), std::end(t->points_by_week), std::int16_t{0});
    t->season_total_a = t->season_total_b = t->season_total_c = t->season_total_d = 0;
    t->season_count_a = t->season_count_b = 0;
    t->trades_ytd = 0;
}

} // namespace season
