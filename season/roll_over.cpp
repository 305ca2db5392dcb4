// The golfers' and the teams' roll-over into a new season.
#include "season/roll_over.h"

#include <algorithm>
#include <climits>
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

// A finisher of the week, ranked as the results report's sort ranks them:
// fewer strokes, then more money, first.
struct Ranked {
    std::int64_t rank;
    std::size_t golfer;
};

std::int64_t rank_of(const league::GolferRecord& g, int week) {
    int total = 0;
    for (int round = 0; round < league::kRounds; ++round)
        total += g.round_scores[round][week];
    const std::int64_t more_money_first =
        static_cast<std::int64_t>(INT32_MAX) - static_cast<std::int64_t>(g.money_by_week[week]);
    return static_cast<std::int64_t>(static_cast<std::int16_t>(total)) * (std::int64_t{1} << 32) +
           more_money_first;
}

// The head of a week's finishers list with its places, as the results
// report places the whole list (sort_and_place_finishers), long enough to
// hold every finisher at place 1, 2 or 3. Places only grow down the list, so
// the list's first entries in result order are placed as the whole list
// places them; finishers equal in strokes and money share a place, so which
// of them a head takes at its end does not matter. The head is taken ever
// longer until it reaches a place past 3 or the end of the list.
void place_leaders(std::span<const league::GolferRecord> golfers, std::vector<Ranked>* ranked,
                   int week, int tour_index, std::vector<GolferWeekResult>* leaders) {
    const auto before = [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; };
    for (std::size_t head = 16;; head *= 2) {
        const std::size_t n = std::min(head, ranked->size());
        leaders->clear();
        if (n == 0)
            return;
        std::nth_element(ranked->begin(), ranked->begin() + static_cast<std::ptrdiff_t>(n - 1),
                         ranked->end(), before);
        for (std::size_t k = 0; k < n; ++k)
            leaders->push_back(make_finisher(golfers[(*ranked)[k].golfer], week, tour_index));
        sort_and_place_finishers(leaders);
        if (n == ranked->size() || leaders->back().place > 3)
            return;
    }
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
    std::vector<Ranked> finishers;
    std::vector<GolferWeekResult> leaders;
    for (int w = 0; w < league::kWeeks; ++w) {
        for (int p = 0; p < kTourCount; ++p) {
            if (!weeks[static_cast<std::size_t>(w)][static_cast<std::size_t>(p)])
                continue;
            // The week's lists as the retrieval makes them: round 1 -1 a
            // missed cut, any other score a finisher, 0 did not play.
            finishers.clear();
            for (const std::size_t i : of_tour[p]) {
                const std::int16_t round1 = golfers[i].round_scores[0][w];
                if (round1 == -1) {
                    ++seasons[i].events_entered;
                } else if (round1 != 0) {
                    finishers.push_back({rank_of(golfers[i], w), i});
                    GolferSeason& s = seasons[i];
                    ++s.events_entered;
                    ++s.events_finished;
                    s.money_won += golfers[i].money_by_week[w];
                }
            }
            place_leaders(golfers, &finishers, w, p, &leaders);
            for (const GolferWeekResult& r : leaders) {
                GolferSeason& s = seasons[at.at(r.golfer_id)];
                s.first_places += r.place == 1 ? 1 : 0;
                s.second_places += r.place == 2 ? 1 : 0;
                s.third_places += r.place == 3 ? 1 : 0;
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
