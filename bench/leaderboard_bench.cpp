// A tour's week from its leaderboard, the players found by their folded
// names, against the same rows imported by exact name, in the same run.
//
// Data set: 3,000 golfers on tour 1 (names of a few syllables, one in eight
// with a letter such as å, é, ñ, ö or ü; some last names shared, told apart
// by first name), a four-round tournament of the tour in week 10 of 1991,
// curwk.dat at week 10. The rows: 156 of the golfers, a leaderboard's field.
//   results_a.csv, results_b.csv: the rows by tour, last and first name as
//     the golfer file spells them (import results);
//   board_a.txt, board_b.txt: the same rows as a results page prints them,
//     tab-separated: POS (ties as T4, the missed cuts as CUT), PLAYER as
//     "First Last" with the accents left off in one row of three, TO PAR,
//     R1 to R4, TOT, EARNINGS as "$1,935,000" (import leaderboard --tour 1).
// The a and b files differ in every golfer's money, and each benchmark
// imports them in turn, so that every import changes every golfer.
//
// BM_ExactNames / BM_Leaderboard: the whole import, as the command runs it
// (the benchmarks are registered from the table kTimed).
// ...DryRun: the same with --dry-run: reading and checking the file, finding
// every golfer, saying what would change (no writes): where the matching is.
// ...UntilCommit: the whole import timed until its batch is written and the
// store's durable commit begins (the commit and close run, untimed).
// At the end each leaderboard figure is printed with its ratio to the same
// import by exact name.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_data_set.h"
#include "bench/ratio_reporter.h"
#include "league/dataset.h"
#include "tools/data_transfer.h"

namespace {

constexpr int kWeek = 10;
constexpr int kGolfers = 3000;
constexpr int kField = 156;

// Names of a few syllables; letters with marks in some, as UTF-8.
const char* const kSyllables[] = {"ber", "son", "ka", "lin", "dor", "ma", "ri", "to", "vel", "han",
                                  "sen", "mo", "ra", "gu", "nel", "ste", "wa", "li", "cor", "py"};
const char* const kMarked[] = {"å", "é", "ñ", "ö", "ü"};
const char* const kPlain[] = {"a", "e", "n", "o", "u"};

struct Name {
    std::string last, first;       // as stored (UTF-8 here)
    std::string last_bare, first_bare; // without the marks, as a page may print them
};

// Golfer i: two golfers a last name (i and i + 1 for even i), told apart
// by the first name.
Name name_of(int i) {
    Name n;
    const auto word = [](std::initializer_list<int> syllables, int mark, std::string* bare) {
        std::string w;
        for (const int s : syllables) w += kSyllables[s % 20];
        *bare = w;
        if (mark >= 0) {
            w += kMarked[mark % 5];
            *bare += kPlain[mark % 5];
        }
        w[0] = static_cast<char>(w[0] - 'a' + 'A');
        (*bare)[0] = w[0];
        return w;
    };
    const int pair = i / 2;
    n.last = pair < 400 ? word({pair, pair / 20}, pair % 8 == 3 ? pair : -1, &n.last_bare)
                        : word({pair, pair / 20, pair / 400}, pair % 8 == 3 ? pair : -1, &n.last_bare);
    n.first = word({(i % 2) * 10 + pair % 10, i / 7}, i % 16 == 7 ? i : -1, &n.first_bare);
    return n;
}

std::string dollars(long v) {
    std::string d = std::to_string(v), out;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (i > 0 && (d.size() - i) % 3 == 0) out += ',';
        out += d[i];
    }
    return "$" + out;
}

// Builds the data set and the files in the current directory: the golfers
// and the tournament come in through the import as a secretary's files do.
bool build() {
    if (league::create_program_data_set() != 0) return false;
    std::vector<Name> names;
    std::set<std::pair<std::string, std::string>> seen, twice;
    std::string golfers = "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
                          "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n";
    for (int i = 0; i < kGolfers; ++i) {
        Name n = name_of(i);
        if (!seen.insert({n.last_bare, n.first_bare}).second) twice.insert({n.last_bare, n.first_bare});
        golfers += std::to_string(i + 1) + ",1," + n.last + "," + n.first + ",30,0,0,0,0,0,0,0\n";
        names.push_back(std::move(n));
    }
    std::ofstream("golfers.csv", std::ios::binary) << golfers;
    // The tour's tournament of week 10 of 1991 (ending 10 March), of four
    // rounds: the imports hold the rows' rounds to it.
    std::ofstream("tournament.csv", std::ios::binary)
        << "tour,start_year,start_month,start_day,end_year,end_month,end_day,rounds,par1,par2,par3,par4,par5,"
           "tournament_type,name,location\n1,91,3,7,91,3,10,4,72,72,72,72,0,1,Open,Here\n";
    if (import_csv("golfers", "golfers.csv", false, nullptr) != 0 ||
        import_csv("tournaments", "tournament.csv", false, nullptr) != 0)
        return false;

    // The field: golfers spread over the tour whose names tell them apart.
    std::vector<int> field;
    for (int i = 0; i < kGolfers && static_cast<int>(field.size()) < kField; i += 17)
        if (!twice.count({names[static_cast<std::size_t>(i)].last_bare, names[static_cast<std::size_t>(i)].first_bare}))
            field.push_back(i);
    if (static_cast<int>(field.size()) != kField) return false;
    for (int f = 0; f < 2; ++f) {
        std::string results = "tour,last_name,first_name,round1,round2,round3,round4,money,place\n";
        std::string board = "POS\tPLAYER\tTO PAR\tR1\tR2\tR3\tR4\tTOT\tEARNINGS\n";
        for (int k = 0; k < kField; ++k) {
            const Name& n = names[static_cast<std::size_t>(field[static_cast<std::size_t>(k)])];
            const bool cut = k >= 80;
            const int r = 66 + k / 8;
            const int place = k / 2 * 2 + 1; // ties two by two
            const long money = cut ? 0 : (200000 - k * 2000) * 10 + f;
            const std::string player = k % 3 == 0 ? n.first_bare + " " + n.last_bare : n.first + " " + n.last;
            if (cut) {
                results += "1," + n.last + "," + n.first + ",-1,0,0,0,0,0\n";
                board += "CUT\t" + player + "\t+" + std::to_string(k % 9) + "\t" + std::to_string(r + 4) + "\t" +
                         std::to_string(r + 5) + "\t\t\t" + std::to_string(2 * r + 9) + "\t\n";
                continue;
            }
            const std::string rounds[4] = {std::to_string(r), std::to_string(r + 1), std::to_string(r + 2),
                                           std::to_string(r)};
            results += "1," + n.last + "," + n.first + "," + rounds[0] + "," + rounds[1] + "," + rounds[2] + "," +
                       rounds[3] + "," + std::to_string(money) + "," + std::to_string(place) + "\n";
            board += (k % 2 ? "T" : "") + std::to_string(place) + "\t" + player + "\t-" + std::to_string(20 - k / 8) +
                     "\t" + rounds[0] + "\t" + rounds[1] + "\t" + rounds[2] + "\t" + rounds[3] + "\t" +
                     std::to_string(4 * r + 3) + "\t" + dollars(money) + "\n";
        }
        std::ofstream(f ? "results_b.csv" : "results_a.csv", std::ios::binary) << results;
        std::ofstream(f ? "board_b.txt" : "board_a.txt", std::ios::binary) << board;
    }
    const char week[4] = {kWeek, 0, static_cast<char>(0xC7), 0x07};
    std::ofstream("curwk.dat", std::ios::binary).write(week, 4);
    return true;
}

BenchDataSet* data_set = nullptr;

enum class Rows { kExactNames, kLeaderboard };
enum class Run { kWhole, kDryRun, kUntilCommit };

void import_rows(benchmark::State& state, Rows rows, Run run) {
    if (data_set == nullptr || !data_set->ok()) {
        state.SkipWithError("data set not built");
        return;
    }
    int n = 0;
    LeaderboardImport how;
    how.tour = 1;
    for (auto _ : state) {
        const bool b = n++ % 2 != 0;
        const bool dry = run == Run::kDryRun;
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point written{};
        const int rc = rows == Rows::kExactNames
                           ? import_csv("results", b ? "results_b.csv" : "results_a.csv", dry, nullptr, &written)
                           : import_leaderboard(how, b ? "board_b.txt" : "board_a.txt", dry, nullptr, &written);
        if (rc != 0) {
            state.SkipWithError("the import was refused or failed");
            break;
        }
        if (run == Run::kUntilCommit) state.SetIterationTime(std::chrono::duration<double>(written - start).count());
    }
    state.counters["rows"] = kField;
}

// The benchmarks, each an import of the rows one way, one run.
struct Timed {
    const char* name;
    Rows rows;
    Run run;
};
constexpr Timed kTimed[] = {
    {"BM_ExactNamesDryRun", Rows::kExactNames, Run::kDryRun},
    {"BM_LeaderboardDryRun", Rows::kLeaderboard, Run::kDryRun},
    {"BM_ExactNamesUntilCommit", Rows::kExactNames, Run::kUntilCommit},
    {"BM_LeaderboardUntilCommit", Rows::kLeaderboard, Run::kUntilCommit},
    {"BM_ExactNames", Rows::kExactNames, Run::kWhole},
    {"BM_Leaderboard", Rows::kLeaderboard, Run::kWhole},
};

} // namespace

int main(int argc, char** argv) {
    for (const Timed& t : kTimed) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
            t.name, [t](benchmark::State& state) { import_rows(state, t.rows, t.run); });
        b->Unit(benchmark::kMillisecond);
        if (t.run == Run::kUntilCommit) b->UseManualTime();
    }
    RatioReporter reporter;
    if (run_on_data_set(&argc, argv, "leaderboard_bench", build, &data_set, &reporter) != 0) return 1;
    const char* const pairs[][3] = {
        {"check only (--dry-run)", "BM_ExactNamesDryRun", "BM_LeaderboardDryRun"},
        {"import until its commit", "BM_ExactNamesUntilCommit/manual_time", "BM_LeaderboardUntilCommit/manual_time"},
        {"whole import", "BM_ExactNames", "BM_Leaderboard"},
    };
    std::printf("%d rows against %d golfers of the tour     exact names   leaderboard   ratio\n", kField, kGolfers);
    for (const auto& [what, exact, board] : pairs) {
        const double e = reporter.mean(exact), l = reporter.mean(board);
        if (e > 0 && l > 0) std::printf("%-40s %9.3f ms  %9.3f ms  %6.2f\n", what, e * 1e3, l * 1e3, l / e);
    }
    benchmark::Shutdown();
    return 0;
}
