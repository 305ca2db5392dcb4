// Retrieval of the week's results: each tour's tournament of the week, its
// finishers sorted and placed, and its missed cuts.
#include "season/week_results.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "db/store.h"
#include "season/week.h"

WeekResults week_results;

namespace {

constexpr const char* kTourNames[kTourCount] = {"PGA", "LPGA", "SENIOR"};

// Copies a name field of 16 bytes so that it always ends in NUL, whatever the
// file held.
void copy_name(char (&to)[16], const char (&from)[16]) {
    std::memcpy(to, from, sizeof to);
    to[sizeof to - 1] = '\0';
}

void fill_cut_entry(const league::GolferRecord& golfer, int tour_index, CutEntry* e) {
    e->golfer_id = golfer.golfer_id;
    copy_name(e->last_name, golfer.last_name);
    copy_name(e->first_name, golfer.first_name);
    e->tour_index = static_cast<std::int16_t>(tour_index);
}

void fill_finisher(const league::GolferRecord& golfer, int week, int tour_index, GolferWeekResult* r) {
    r->golfer_id = golfer.golfer_id;
    copy_name(r->last_name, golfer.last_name);
    copy_name(r->first_name, golfer.first_name);
    r->money = golfer.money_by_week[week];
    int total = 0;
    for (int round = 0; round < league::kRounds; ++round) {
        r->round_strokes[round] = golfer.round_scores[round][week];
        total += r->round_strokes[round];
    }
    r->total_strokes = static_cast<std::int16_t>(total);
    r->place = 0;
    r->tour_index = static_cast<std::int16_t>(tour_index);
}

// Reads the golfers of one tour in key-7 order until a read fails, and files
// each one who played this week as a finisher or a missed cut.
void read_tour_golfers(WeekObserver& observer, int week, int p, WeekResults* results) {
    auto key = league::golfer_key_tour_name(static_cast<std::int16_t>(p + 1), "", "");
    store_key_value(league::kKeyGolferTourName, key.data());
    league::GolferBytes bytes{};
    league::GolferRecord golfer;
    int rc = store_first_in_set(league::kKeyGolferTourName, key.data(), bytes.data(), 2);
    while (rc == 0) {
        league::decode_week(bytes.data(), week, &golfer);
        observer.reading_golfer(golfer.last_name);
        const std::int16_t round1 = golfer.round_scores[0][week];
        // Each entry is filled where it lies in its list: a full field is
        // thousands of them.
        if (round1 == -1) {
            fill_cut_entry(golfer, p, &results->cuts[p].emplace_back());
        } else if (round1 != 0) {
            fill_finisher(golfer, week, p, &results->finishers[p].emplace_back());
        }
        rc = store_next_in_set(league::kKeyGolferTourName, bytes.data());
    }
}

} // namespace

const char* tour_name(int tour_index) {
    return tour_index >= 0 && tour_index < kTourCount ? kTourNames[tour_index] : "";
}

void WeekResults::clear() {
    for (int p = 0; p < kTourCount; ++p) {
        tournaments[p] = league::TournamentRecord{};
        finishers[p].clear();
        cuts[p].clear();
    }
}

GolferWeekResult make_finisher(const league::GolferRecord& golfer, int week, int tour_index) {
    GolferWeekResult r;
    fill_finisher(golfer, week, tour_index, &r);
    return r;
}

int compare_finishers(const GolferWeekResult& a, const GolferWeekResult& b) {
    if (a.total_strokes != b.total_strokes)
        return a.total_strokes < b.total_strokes ? -1 : 1;
    if (a.money != b.money)
        return a.money > b.money ? -1 : 1;
    return std::strncmp(a.last_name, b.last_name, sizeof a.last_name);
}

namespace {

// Puts the entries in the order of `from`: entry k of the sorted list is
// entry from[k] of the list as it was. The entries are moved where they are,
// one cycle of the order at a time; a followed place is marked done by
// pointing it at itself.
void put_in_order(std::vector<GolferWeekResult>* finishers, std::vector<std::uint32_t>* from) {
    std::vector<GolferWeekResult>& list = *finishers;
    std::vector<std::uint32_t>& f = *from;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == i)
            continue;
        const GolferWeekResult first = list[i];
        std::size_t at = i;
        while (f[at] != i) {
            const std::size_t next = f[at];
            list[at] = list[next];
            f[at] = static_cast<std::uint32_t>(at);
            at = next;
        }
        list[at] = first;
        f[at] = static_cast<std::uint32_t>(at);
    }
}

// Fewer strokes, then more money, first: both in one number.
std::int64_t finisher_rank(const GolferWeekResult& r) {
    const std::int64_t more_money_first =
        static_cast<std::int64_t>(INT32_MAX) - static_cast<std::int64_t>(r.money);
    return static_cast<std::int64_t>(r.total_strokes) * (std::int64_t{1} << 32) + more_money_first;
}

} // namespace

void sort_and_place_finishers(std::vector<GolferWeekResult>* finishers) {
    std::vector<GolferWeekResult>& list = *finishers;
    const std::size_t n = list.size();
    // The retrieval hands the finishers over in last name order. Then
    // entries of equal strokes and money are in last name order already by
    // their index, and one number sorts the field in the order of
    // compare_finishers, as stably: the strokes (16 bits, offset to be
    // unsigned), the money (32 bits, more first) and the index (16 bits).
    bool by_last_name = n <= 65536;
    for (std::size_t i = 1; i < n && by_last_name; ++i) {
        if (std::strncmp(list[i - 1].last_name, list[i].last_name, sizeof list[i].last_name) > 0)
            by_last_name = false;
    }
    std::vector<std::uint32_t> from(n);
    if (by_last_name) {
        std::vector<std::uint64_t> keys(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto strokes = static_cast<std::uint16_t>(list[i].total_strokes ^ 0x8000);
            const auto money = static_cast<std::uint32_t>(finisher_rank(list[i]) & 0xFFFFFFFF);
            keys[i] = std::uint64_t{strokes} << 48 | std::uint64_t{money} << 16 | i;
        }
        std::sort(keys.begin(), keys.end());
        for (std::size_t i = 0; i < n; ++i)
            from[i] = static_cast<std::uint32_t>(keys[i] & 0xFFFF);
    } else {
        // Any other order: small keys of the packed strokes and money, the
        // last name compared only between equal numbers.
        struct SortKey {
            std::int64_t rank;
            std::uint32_t index;
        };
        std::vector<SortKey> keys(n);
        for (std::size_t i = 0; i < n; ++i)
            keys[i] = SortKey{finisher_rank(list[i]), static_cast<std::uint32_t>(i)};
        std::stable_sort(keys.begin(), keys.end(), [&list](const SortKey& a, const SortKey& b) {
            if (a.rank != b.rank)
                return a.rank < b.rank;
            return std::strncmp(list[a.index].last_name, list[b.index].last_name,
                                sizeof list[a.index].last_name) < 0;
        });
        for (std::size_t i = 0; i < n; ++i)
            from[i] = keys[i].index;
    }
    put_in_order(finishers, &from);
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0) {
            list[i].place = 1;
        } else if (list[i].money == list[i - 1].money) {
            list[i].place = list[i - 1].place;
        } else {
            list[i].place = static_cast<std::int16_t>(list[i - 1].place + 1);
        }
    }
}

int retrieve_week_results() {
    return retrieve_week_results(CurrentWeek, &week_results, &week_observer());
}

namespace {

// The retrieval itself, on a store already open; the caller closes it.
void retrieve_from_open_store(int week, WeekResults* results, WeekObserver& o) {
    for (int p = 0; p < kTourCount; ++p) {
        results->finishers[p].clear();
        results->cuts[p].clear();
        find_week_tournament(week, p + 1, &results->tournaments[p]);
        o.week_tournament(p, results->has_tournament(p) ? &results->tournaments[p] : nullptr);
    }

    o.retrieving_scores();
    for (int p = 0; p < kTourCount; ++p) {
        o.reading_tour(p);
        if (results->has_tournament(p))
            read_tour_golfers(o, week, p, results);
    }

    for (int p = 0; p < kTourCount; ++p) {
        o.sorting_tour(p);
        sort_and_place_finishers(&results->finishers[p]);
    }
}

// A week outside 0 to 51 (a damaged curwk.dat) has no results to index:
// the user is told, the results are emptied, and false is returned.
bool week_has_results(int week, WeekResults* results, WeekObserver& o) {
    if (week >= 0 && week < league::kWeeks)
        return true;
    o.failure(2, week_message("Week %d is not a week of the season", week), false);
    o.acknowledge();
    results->clear();
    o.retrieval_finished();
    return false;
}

} // namespace

int retrieve_week_results(int week, WeekResults* results, WeekObserver* observer) {
    WeekObserver quiet;
    WeekObserver& o = observer != nullptr ? *observer : quiet;
    o.retrieval_started();
    if (!week_has_results(week, results, o))
        return 0;
    if (store_open("golf.par") != 0) {
        o.failure(2, "Can't open ISAM files !", false);
        o.acknowledge();
        results->clear();
        o.retrieval_finished();
        return 0;
    }
    retrieve_from_open_store(week, results, o);
    store_close();
    o.retrieval_finished();
    return 1;
}

int retrieve_week_results_open(int week, WeekResults* results, WeekObserver* observer) {
    WeekObserver quiet;
    WeekObserver& o = observer != nullptr ? *observer : quiet;
    o.retrieval_started();
    if (!week_has_results(week, results, o))
        return 0;
    retrieve_from_open_store(week, results, o);
    o.retrieval_finished();
    return 1;
}
