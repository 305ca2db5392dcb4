// The golfer draft on a full golfer file: 9,999 golfers (3,333 of each tour)
// and one league of 12 teams of 10 golfers (4 PGA, 3 LPGA, 3 SENIOR) under
// the standard draft.
//
// BM_DraftCheckOneSlot: what leaving a roster field costs on the owner
// screen once the league is loaded: draft_check of a PGA golfer typed over
// the team's first PGA golfer (accepted: every rule is run).
// BM_LoadLeagueTeams: the load at the start of an Edit: the league, the 11
// other teams and the display names of their 110 golfers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "league/dataset.h"
#include "league/records.h"
#include "db/store.h"
#include "league/draft.h"
#include "tests/scratch_dir.h"

namespace {

constexpr int kWeek = 10;
constexpr int kGolfersPerTour = 3333;
constexpr int kTeams = 12;

void set_text(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(std::strlen(text), size - 1));
}

int golfer_of(int team, int slot) {
    const int tour = slot < 4 ? 0 : slot < 7 ? 1 : 2;
    return tour * kGolfersPerTour + team * 10 + slot + 1;
}

bool build_data_set() {
    if (league::create_program_data_set() != 0 || store_open("golf.par") != 0)
        return false;
    for (int id = 1; id <= 3 * kGolfersPerTour; ++id) {
        league::GolferRecord g;
        g.golfer_id = static_cast<std::int16_t>(id);
        g.tour = static_cast<std::int16_t>((id - 1) / kGolfersPerTour + 1);
        char name[16];
        std::snprintf(name, sizeof name, "Golfer%05d", (id * 7919) % 30011);
        set_text(g.last_name, sizeof g.last_name, name);
        set_text(g.first_name, sizeof g.first_name, "Bench");
        if (league::add_record(league::kGolferFile, g) != 0)
            return false;
    }
    league::LeagueRecord league;
    league.league_id = 1;
    set_text(league.zip_code, sizeof league.zip_code, "00000");
    league.teams_in_league = kTeams;
    league.golfers_per_team = 10;
    league.pga_golfers = 4, league.lpga_golfers = 3, league.senior_golfers = 3;
    league.standard_draft = 1;
    for (int i = 0; i < kTeams; ++i)
        league.owner_ids[i] = i + 1;
    if (league::add_record(league::kLeagueFile, league) != 0)
        return false;
    for (int i = 0; i < kTeams; ++i) {
        league::OwnerRecord o;
        o.owner_id = i + 1;
        char name[16];
        std::snprintf(name, sizeof name, "Owner%02d", i);
        set_text(o.last_name, sizeof o.last_name, name);
        o.league_id = 1;
        o.owner_kind = 1;
        for (int s = 0; s < 10; ++s)
            for (int w = 0; w < league::kWeeks; ++w)
                o.roster[s][w] = static_cast<std::int16_t>(golfer_of(i, s));
        if (league::add_record(league::kOwnerFile, o) != 0)
            return false;
    }
    return store_close() == 0;
}

class NoMessages final : public draft::Messages {
  public:
    void show(const std::string& text, bool) override { last = text; }
    std::string last;
};

// The data set lives while the program runs; the store is opened per bench.
struct DataSet {
    DataSet() : dir("fq-draft-bench") { ok = build_data_set(); }
    fqtest::ScratchDir dir;
    bool ok = false;
};
DataSet& data_set() {
    static DataSet d;
    return d;
}

// The owner screen's state with team 1 on the screen.
struct Screen {
    league::OwnerRecord working;
    draft::SlotNames names = {};
    draft::Draft d;
    NoMessages messages;
};

bool open_team(Screen* s) {
    auto kv = league::owner_key_id(1);
    store_key_value(league::kKeyOwnerId, kv.data());
    if (league::find_equal(league::kKeyOwnerId, kv.data(), &s->working) != 0)
        return false;
    s->d.week = kWeek;
    s->d.team = &s->working;
    s->d.names = s->names;
    draft::fill_slot_names(draft::store_records(), s->working, kWeek, s->names);
    return draft::load_league_teams(draft::store_records(), s->messages, 1, &s->d) == 1;
}

void BM_DraftCheckOneSlot(benchmark::State& state) {
    if (!data_set().ok || store_open("golf.par") != 0) {
        state.SkipWithError("no data set");
        return;
    }
    static Screen s;
    if (!open_team(&s)) {
        state.SkipWithError("the league did not load");
        store_close();
        return;
    }
    // A PGA golfer no team holds, over the team's first PGA golfer.
    const std::int16_t typed = static_cast<std::int16_t>(kGolfersPerTour - 5);
    s.working.roster[0][kWeek] = typed;
    for (auto _ : state) {
        const bool accepted = draft::draft_check(draft::store_records(), s.messages, s.d, 0, typed);
        benchmark::DoNotOptimize(accepted);
        if (!accepted) {
            state.SkipWithError(s.messages.last.c_str());
            break;
        }
    }
    store_close();
}
BENCHMARK(BM_DraftCheckOneSlot);

void BM_LoadLeagueTeams(benchmark::State& state) {
    if (!data_set().ok || store_open("golf.par") != 0) {
        state.SkipWithError("no data set");
        return;
    }
    static Screen s;
    if (!open_team(&s)) {
        state.SkipWithError("the league did not load");
        store_close();
        return;
    }
    for (auto _ : state) {
        const int loaded = draft::load_league_teams(draft::store_records(), s.messages, 1, &s.d);
        benchmark::DoNotOptimize(loaded);
        if (loaded != 1 || s.d.team_count != kTeams - 1) {
            state.SkipWithError("the league did not load");
            break;
        }
    }
    store_close();
}
BENCHMARK(BM_LoadLeagueTeams)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
