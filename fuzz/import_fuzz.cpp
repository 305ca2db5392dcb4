// A file of arbitrary bytes given to fairquill-data's import: the CSV and
// tab-separated reader, the header of each kind, every row's checks against
// a small league (the golfers found by ID, by name and by folded names, the
// drafts, the week's tournaments) and what a dry run says, must end in a
// refusal or a plan, never in a crash, a hang or memory beyond the file's
// size. The dry run writes nothing: the data set stays as it was built.
//
// Input: the first byte picks the kind (and, for the leaderboard, the tour
// and --add-missing); the rest is the file. The reader is also run on its
// own over the rest, with commas and with tabs, and must give fields that
// lie in the text, no more of them than the text could hold; and the text
// as one field written as an export writes it reads back as itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "db/store.h"
#include "fuzz_files.h"
#include "league/dataset.h"
#include "tools/csv.h"
#include "tools/data_transfer.h"

namespace {

constexpr const char* kKinds[] = {"tournaments", "golfers", "league", "owners", "results", "rosters", "points"};
constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

void import_or_abort(const char* kind, const std::string& csv) {
    fuzz::write_file("seed.csv", csv);
    if (import_csv(kind, "seed.csv", false, nullptr) != 0) std::abort();
}

// A league of two teams, golfers of the three tours with names in several
// forms (accents, a shared last name), a tournament of each tour in week 7,
// curwk.dat at week 7. Built once, in the scratch directory.
void build_league() {
    if (league::create_program_data_set() != 0) std::abort();
    import_or_abort("league",
                    "league_id,league_name,golfers_per_team,pga_golfers,lpga_golfers,senior_golfers,standard_draft,"
                    "top_three_finishers,top_ten_finishers,weekly_money_won,weekly_scoring_avg,"
                    "major_tour_double_pts,bonus_points,penalty_points_if_cut,penalty_pts_on_trades\n"
                    "1,Fuzz,3,1,1,1,1,1,1,1,1,1,1,1,1\n");
    import_or_abort("golfers",
                    "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
                    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n"
                    "1,1,Scheffler,Scottie,28,0,0,0,0,0,0,0\n2,1,Åberg,Ludvig,25,0,0,0,0,0,0,0\n"
                    "3,1,Hojgaard,Nicolai,23,0,0,0,0,0,0,0\n4,1,Hojgaard,Rasmus,23,0,0,0,0,0,0,0\n"
                    "5,1,An,Byeong Hun,32,0,0,0,0,0,0,0\n6,1,Van Rooyen,Erik,34,0,0,0,0,0,0,0\n"
                    "7,1,Holmes,J.B.,42,0,0,0,0,0,0,0\n8,2,Korda,Nelly,25,0,0,0,0,0,0,0\n"
                    "9,3,Ortiz,Luis,55,0,0,0,0,0,0,0\n10,1,Bezuidenhout-Sm,Christiaan,30,0,0,0,0,0,0,0\n");
    import_or_abort("tournaments",
                    "tour,start_year,start_month,start_day,end_year,end_month,end_day,rounds,par1,par2,par3,"
                    "par4,par5,tournament_type,name,location\n"
                    "1,91,2,14,91,2,17,4,72,72,72,72,0,1,Open,Here\n"
                    "2,91,2,15,91,2,17,3,72,72,72,0,0,1,Classic,There\n"
                    "3,91,2,15,91,2,17,3,70,70,70,0,0,2,Seniors,Elsewhere\n");
    import_or_abort("owners",
                    "owner_id,last_name,first_name,phone,street,city,state,zip,league_id,owner_kind\n"
                    "1,Muñoz,Iñaki,3055550142,=1+1,Heron Bay,FL,33012,1,2\n2,Okafor,Grace,,,,,,1,1\n");
    import_or_abort("rosters", "owner_id,week,slot1,slot2,slot3,slot4,slot5,slot6,slot7,slot8,slot9,slot10\n"
                               "1,7,1,8,9,0,0,0,0,0,0,0\n");
    fuzz::write_file("curwk.dat", std::string("\x07\x00\xC7\x07", 4));
}

// The reader on its own: every field in the text, no more fields than the
// text has bytes and rows.
void check_reader(const std::string& text, csv::Separator sep) {
    csv::File f;
    f.text = text;
    int line = 0;
    std::string error;
    if (!csv::parse(&f, &line, &error, sep)) {
        if (line < 1 || error.empty()) std::abort();
        return;
    }
    if (f.fields.size() > text.size() + 1) std::abort();
    std::size_t fields = 0;
    int last_line = 0;
    for (const csv::Row& r : f.rows) {
        if (r.first != fields || r.line <= last_line) std::abort();
        fields += r.count;
        last_line = r.line;
    }
    if (fields != f.fields.size()) std::abort();
    for (const csv::Span& s : f.fields)
        if (s.at > f.text.size() || s.size > f.text.size() - s.at) std::abort();
}

// The text as one field of an export, read back.
void check_round_trip(const std::string& text) {
    if (text.empty()) return; // an empty row is no row
    csv::File f;
    csv::Writer(&f.text).text(text).end_row();
    int line = 0;
    std::string error;
    if (!csv::parse(&f, &line, &error) || f.rows.size() != 1 || f.rows[0].count != 1 ||
        csv::unmark_formula(f.field(f.rows[0], 0)) != text)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        // The refusals of a run are many: they go nowhere (the fuzzer and
        // the sanitizers write to the standard error's descriptor itself).
        stderr = std::fopen("/dev/null", "w");
        return stderr != nullptr;
    }();
    if (!quiet || size == 0) return 0;
    const fuzz::InScratchDir in_scratch;
    static const bool built = (build_league(), true);
    (void)built;
    const std::uint8_t pick = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    check_reader(text, csv::Separator::kComma);
    check_reader(text, csv::Separator::kTab);
    check_round_trip(text);

    fuzz::write_file("in.csv", text);
    int rc = 0;
    if (pick % (kKindCount + 1) == kKindCount) {
        LeaderboardImport how;
        how.tour = 1 + (pick >> 4) % 3;
        how.add_missing = (pick & 0x80) != 0;
        rc = import_leaderboard(how, "in.csv", true, nullptr);
    } else {
        rc = import_csv(kKinds[pick % (kKindCount + 1)], "in.csv", true, nullptr);
    }
    if (rc != 0 && rc != 1) std::abort();
    if (store_is_open()) std::abort(); // every way out closes the data set
    return 0;
}
