/*
 * Builds a small league by running the data tool as a child process, then reads data sets back in
 * the test's own process through the store. make_fixture feeds the CSV texts below to the tool one
 * kind at a time and writes a few more files by hand. The reading side works on the process's
 * current directory, which contents_of switches for the length of one call, so nothing else may
 * depend on that directory meanwhile. Two data sets are compared as the texts that contents
 * returns.
 */
#include "tests/season/season_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "db/check.h"
#include "db/store.h"
#include "league/records.h"

namespace season_test {

namespace {

const std::string kTool = FQ_BINARY_DIR "/tools/fairquill-data";

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
void write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

const char kTournaments[] =
    "tour,start_year,start_month,start_day,end_year,end_month,end_day,rounds,par1,par2,par3,par4,"
    "par5,tournament_type,name,location\n"
    "1,91,1,3,91,1,6,4,72,72,72,72,0,1,Alpha Open,\"Alpha, GA\"\n"
    "1,91,1,10,91,1,13,4,72,72,72,72,0,2,Beta Classic,\"Beta, FL\"\n"
    "2,91,1,10,91,1,13,4,72,72,72,72,0,1,Gamma Cup,\"Gamma, TX\"\n";

// Golfer 7 has entered 999 events: one more stops at the field's maximum.
const char kGolfers[] =
    "golfer_id,tour,last_name,first_name,age,prev_events_entered,prev_events_finished,"
    "prev_first_places,prev_second_places,prev_third_places,prev_money_won,lifetime_money\n"
    "1,1,Rosby,Grady,40,10,8,1,0,0,100000,900000\n"
    "2,1,Dunton,Merritt,35,0,0,0,0,0,0,0\n"
    "3,1,Brackworth,Jasper,30,5,5,0,0,0,5000,5000\n"
    "4,1,Ortiz,Luis,28,0,0,0,0,0,0,0\n"
    "5,2,Åberg,Linnea,25,3,3,0,0,0,3000,3000\n"
    "6,2,Nakamura,Yui,27,0,0,0,0,0,0,0\n"
    "7,2,Moreau,Élise,33,999,900,0,0,0,0,0\n";

// The three tour counts add up to golfers_per_team: 1 + 1 + 0 = 2.
const char kLeague[] =
    "league_id,league_name,golfers_per_team,pga_golfers,lpga_golfers,senior_golfers,standard_draft,"
    "top_three_finishers,top_ten_finishers,weekly_money_won,weekly_scoring_avg,"
    "major_tour_double_pts,bonus_points,penalty_points_if_cut,penalty_pts_on_trades\n"
    "1,Quill League,2,1,1,0,1,1,1,1,1,1,1,1,1\n";

// Names with a comma, quotes and letters of code page 437.
const char kOwners[] =
    "owner_id,last_name,first_name,phone,street,city,state,zip,league_id,owner_kind\n"
    "1,Ångström,Åsa,5550001111,1 First St,Alpha,GA,30301,1,2\n"
    "2,\"Smith, Jr\",Al,5550002222,2 Second St,Beta,FL,33001,1,1\n"
    "3,\"\"\"Ace\"\" O'Neil\",Bo,5550003333,3 Third St,Gamma,TX,75001,1,1\n";

// Slot 1 is the PGA golfer and slot 2 the LPGA one. Only team 3 changes: golfer 3 gives way to
// golfer 4 in week 2, so the season holds one trade.
const char kRosters[] =
    "owner_id,week,slot1,slot2,slot3,slot4,slot5,slot6,slot7,slot8,slot9,slot10\n"
    "1,0,1,5,0,0,0,0,0,0,0,0\n1,1,1,5,0,0,0,0,0,0,0,0\n1,2,1,5,0,0,0,0,0,0,0,0\n"
    "2,0,2,6,0,0,0,0,0,0,0,0\n2,1,2,6,0,0,0,0,0,0,0,0\n2,2,2,6,0,0,0,0,0,0,0,0\n"
    "3,0,3,7,0,0,0,0,0,0,0,0\n3,1,3,7,0,0,0,0,0,0,0,0\n3,2,4,7,0,0,0,0,0,0,0,0\n";

// Week 1: golfer 2 finishes first on strokes, golfer 1 second with more
// money, golfer 4 third, golfer 3 misses the cut; golfer 5's score counts for
// nothing (no LPGA tournament). Week 2: golfer 1 wins, golfer 3 second,
// golfer 2 misses the cut, golfer 4 does not play; golfers 5 and 6 tie
// (same strokes and money: both first), golfer 7 misses the cut.
const char kResults[] =
    "golfer_id,week,round1,round2,round3,round4,round5,money,place\n"
    "1,1,70,71,72,73,0,50000,0\n"
    "2,1,71,71,71,71,0,30000,0\n"
    "3,1,-1,0,0,0,0,0,0\n"
    "4,1,72,72,72,72,0,30000,0\n"
    "5,1,69,69,69,69,0,99000,0\n"
    "1,2,68,68,68,68,0,100000,0\n"
    "2,2,-1,0,0,0,0,0,0\n"
    "3,2,70,70,70,70,0,40000,0\n"
    "5,2,70,70,70,70,0,20000,0\n"
    "6,2,70,70,70,70,0,20000,0\n"
    "7,2,-1,0,0,0,0,0,0\n";

const char kPoints[] =
    "owner_id,week,points\n"
    "1,1,450\n1,2,305\n"
    "2,1,-65\n2,2,120\n"
    "3,1,200\n3,2,0\n";

// Appends the raw bytes of each record in the key's order, then the count and the code that ended
// the walk. With that code in the text, a walk broken off by an error doesn't compare equal to one
// that ran to the end.
void walk(int key, std::string* out) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(store_record_length(store_key_datfile(key))));
    int rc = store_first(key, bytes.data());
    int n = 0;
    for (; rc == 0; rc = store_next(key, bytes.data()), ++n)
        out->append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    *out += "\n[key " + std::to_string(key) + ": " + std::to_string(n) + " records, end " +
            std::to_string(rc) + "]\n";
}

} // namespace

void make_fixture(const fs::path& dir) {
    ASSERT_EQ(tool(dir, "init").rc, 0);
    // Each kind comes after those whose ids it names: owners after the league, rosters after
    // golfers and owners, results after golfers, points after owners.
    const std::pair<const char*, const char*> kinds[] = {
        {"tournaments", kTournaments}, {"golfers", kGolfers}, {"league", kLeague},
        {"owners", kOwners},           {"rosters", kRosters}, {"results", kResults},
        {"points", kPoints}};
    for (const auto& [kind, csv] : kinds) {
        write(dir / "in.csv", csv);
        const Run r = tool(dir, std::string("import ") + kind + " in.csv");
        ASSERT_EQ(r.rc, 0) << kind << ": " << r.err;
    }
    fs::remove(dir / "in.csv");
    fs::remove(dir / "history.csv"); // the fixture's points came in by import
    // The length is given because the second byte is 0; without it the string would end after the
    // first.
    write(dir / "curwk.dat", std::string("\x02\x00\xC7\x07", 4));
    write(dir / "qvlprint.dat", "Plain Text (no codes)\n" + std::string(12, '\n'));
    fs::copy_file(FQ_SOURCE_DIR "/data/demo/prlist.dat", dir / "prlist.dat");
    fs::create_directory(dir / "print");
    write(dir / "print" / "19910113-120000-0001.prn", "WEEK 2 REPORT\r\n\f");
}

std::string contents() {
    if (store_open("golf.par") != 0)
        return "the store does not open: " + std::to_string(isam_err);
    std::string out;
    for (const int key : {league::kKeyGolferId, league::kKeyOwnerId, league::kKeyLeagueId,
                          league::kKeyTourDate})
        walk(key, &out);
    store_close();
    // A history line's time is the run's own: two runs of the same change
    // differ in it alone.
    std::istringstream history(read("history.csv"));
    out += "[curwk.dat]" + read("curwk.dat") + "[history.csv]";
    // The text before the first comma gives way to a fixed marker, so lines T1,a,b and T2,a,b come
    // out the same. The heading and a line without a comma are kept whole.
    for (std::string line; std::getline(history, line);) {
        const std::size_t comma = line.find(',');
        const bool timed = line.rfind("when,", 0) != 0 && comma != std::string::npos;
        out += (timed ? "<when>" + line.substr(comma) : line) + "\n";
    }
    return out;
}

std::string contents_of(const fs::path& dir) {
    const fs::path here = fs::current_path();
    // A relative dir is resolved against the directory the process is in now. It has to exist, as
    // current_path throws otherwise.
    fs::current_path(dir);
    const std::string c = contents();
    fs::current_path(here);
    return c;
}

// Empty only when the check returned 0 and listed nothing; a refusal and the problems found go
// into the same text.
std::string check_problems() {
    std::vector<std::string> problems;
    const int rc = db::check_data_set("golf.par", &problems);
    std::string out = rc == 0 ? "" : "check refused: " + std::to_string(rc) + "\n";
    for (const std::string& p : problems)
        out += p + "\n";
    return out;
}

// The target folder itself stays and only its entries go, since it may be the process's current
// directory.
void copy_folder(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(to))
        fs::remove_all(e.path());
    fs::copy(from, to, fs::copy_options::recursive);
}

Run tool(const fs::path& dir, const std::string& args) {
    const fs::path out = dir / ".run-out", err = dir / ".run-err";
    // The redirections are opened after the cd, so dir must be an absolute path. args goes to the
    // shell unquoted and is split into words there.
    const std::string cmd = "cd '" + dir.string() + "' && '" + kTool + "' " + args + " >'" +
                            out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(cmd.c_str());
    Run r;
    // -1 stands for a shell that could not be started or was ended by a signal.
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read(out);
    r.err = read(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

} // namespace season_test
