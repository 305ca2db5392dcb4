// fairquill-data season new as the secretary runs it: the season that ends
// read back from its archive with export, the new season's data set
// exported, every refusal with nothing changed, and the real program killed
// at random moments.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/season/season_support.h"
#include "tests/test_seed.h"
#include "tests/tools/tool_run.h"

namespace {

using namespace tooltest;

// Each kind is an argument of the export command. A kind missing from this list is compared by
// none of the tests that use exports().
const char* const kKinds[] = {"tournaments", "golfers", "league", "owners", "rosters", "results", "points"};

// Runs the tool once for each kind and keys its standard output by the kind, so two data sets
// compare with one ==. The check is EXPECT because ASSERT cannot stand in a function that returns
// a value; a failed export is reported and the loop goes on.
std::map<std::string, std::string> exports(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const char* kind : kKinds) {
        const tooltest::ToolRun r = tool(dir, std::string("export ") + kind);
        EXPECT_EQ(r.rc, 0) << kind << ": " << r.err;
        out[kind] = r.out;
    }
    return out;
}

// Every file below dir with its bytes.
std::map<std::string, std::string> files(const fs::path& dir) {
    std::map<std::string, std::string> out;
    // The walk goes into subfolders, so a partly made archive under seasons would show as extra
    // entries. Names are relative to dir, which lets maps of two different folders be compared.
    // Folders themselves are not entries.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            out[fs::relative(e.path(), dir).string()] = read_text(e.path());
    return out;
}

std::string header_of(const std::string& csv) {
    // The newline is kept, so that rows can be added straight after the header. Text without a
    // newline gives an empty string, since npos + 1 wraps to 0.
    return csv.substr(0, csv.find('\n') + 1);
}

TEST(SeasonNew, TheSeasonIsKeptWholeAndTheNewOneStartsFromTheGolfersAndTeams) {
    TempDir d;
    season_test::make_fixture(d.path());
    // Both views must be taken before the run, which changes this folder in place: the exports say
    // what the data set holds, the files give the bytes.
    const std::map<std::string, std::string> before = exports(d.path());
    const std::map<std::string, std::string> before_files = files(d.path());

    const tooltest::ToolRun r = tool(d.path(), "season new");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("the 1991 season is kept in seasons/1991"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the 1992 season begins at week 0: 7 golfers carried over, 3 teams cleared, "
                         "3 tournaments removed"),
              std::string::npos)
        << r.out;
    // Reaching the maximum is a warning only: the exit code is still 0, and golfer 7 is exported
    // below with 999 events entered.
    EXPECT_EQ(r.err, "season new: golfer 7: events entered stops at its maximum, 999 (the season "
                     "makes it 1000)\n");

    // The archive: the season that ended, file for file, and a data set that
    // checks and exports as the season did.
    const fs::path archive = d.path() / "seasons" / "1991";
    // Not const, because kept[name] below adds an empty entry for a name the archive lacks, which
    // is then compared with the bytes of the season.
    std::map<std::string, std::string> kept = files(archive);
    for (const auto& [name, bytes] : before_files) {
        // Data and index files are left out of the comparison by bytes; the archive's data set is
        // judged by its check and its exports instead.
        if (name.find(".dat") == std::string::npos && name.find(".idx") == std::string::npos) {
            EXPECT_EQ(kept[name], bytes) << name;
        }
    }
    tooltest::expect_sound(archive);
    EXPECT_EQ(exports(archive), before);

    // The new season: the golfers with the season in their figures (week
    // by week, as the results report lists them), no results, rosters,
    // points or schedule; the league and the teams as they were.
    tooltest::expect_sound(d.path());
    const std::map<std::string, std::string> now = exports(d.path());
    // The header comes from the earlier export, so only the rows are spelt out. The lifetime money
    // in the last column can be more than the season's beside it: golfer 1 has 250000 and 1050000.
    EXPECT_EQ(now.at("golfers"),
              header_of(before.at("golfers")) +
                  "1,1,Rosby,Grady,40,12,10,2,1,0,250000,1050000\n"
                  "2,1,Dunton,Merritt,35,2,1,1,0,0,30000,30000\n"
                  "3,1,Brackworth,Jasper,30,7,6,0,1,0,45000,45000\n"
                  "4,1,Ortiz,Luis,28,1,1,0,0,1,30000,30000\n"
                  "5,2,Åberg,Linnea,25,4,4,1,0,0,23000,23000\n"
                  "6,2,Nakamura,Yui,27,1,1,1,0,0,20000,20000\n"
                  "7,2,Moreau,Élise,33,999,900,0,0,0,0,0\n");
    // An export equal to its header alone has no rows, so these four kinds must come out empty.
    for (const char* kind : {"tournaments", "rosters", "results", "points"})
        EXPECT_EQ(now.at(kind), header_of(before.at(kind))) << kind;
    EXPECT_EQ(now.at("league"), before.at("league"));
    EXPECT_EQ(now.at("owners"), before.at("owners"));
    // Two numbers of two bytes, low byte first: week 0, then 0x07C8, which is 1992. The length 4
    // is needed because the literal starts with a zero byte and would otherwise make an empty
    // string.
    EXPECT_EQ(read_text(d.path() / "curwk.dat"), std::string("\x00\x00\xC8\x07", 4));
    const tooltest::ToolRun history = tool(d.path(), "history");
    EXPECT_EQ(std::count(history.out.begin(), history.out.end(), '\n'), 1 + 5) << history.out;
    EXPECT_NE(history.out.find("season new        1     2  Smith, Jr, Al                         -6.5       0.0"),
              std::string::npos)
        << history.out;
    // Printed reports are not cleared away with the season.
    EXPECT_TRUE(fs::exists(d.path() / "print" / "19910113-120000-0001.prn"));

}

TEST(SeasonNew, KeptRostersStandInEveryWeekOfTheNewSeason) {
    TempDir d;
    season_test::make_fixture(d.path());
    const tooltest::ToolRun r = tool(d.path(), "season new --keep-rosters --year 1995");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("3 teams cleared but for their rosters"), std::string::npos) << r.out;
    // Week 0 again, and 0x07CB is 1995: the year asked for is stored, not the one after 1991.
    EXPECT_EQ(read_text(d.path() / "curwk.dat"), std::string("\x00\x00\xCB\x07", 4));
    const std::string rosters = tool(d.path(), "export rosters").out;
    // The roster of week 2, the last played (team 3 traded in week 2).
    for (int w : {0, 1, 51}) {
        const std::string ws = std::to_string(w);
        // The leading newline ties the match to the start of a row, so a longer number that ends
        // in 1 cannot match.
        EXPECT_NE(rosters.find("\n1," + ws + ",1,5,0,0,0,0,0,0,0,0\n"), std::string::npos) << ws;
        EXPECT_NE(rosters.find("\n3," + ws + ",4,7,0,0,0,0,0,0,0,0\n"), std::string::npos) << ws;
    }
    // One header and 52 weeks for each of 3 teams make 157 lines. The count covers the weeks that
    // the loop above does not look at.
    EXPECT_EQ(std::count(rosters.begin(), rosters.end(), '\n'), 1 + 3 * 52);
}

// One way to be refused: set_up spoils a fresh fixture, args is the command line, rc is 1 for a
// refusal and 2 for wrong usage, and says is a part of what stderr must hold.
struct Refusal {
    const char* name;
    // An ASSERT that fails in here leaves only this function; the case itself still runs on.
    std::function<void(const fs::path&)> set_up;
    const char* args;
    int rc;
    const char* says;
};

TEST(SeasonNew, EveryRefusalSaysWhyAndChangesNothing) {
    const std::vector<Refusal> cases = {
        {"a week before the schedule's end", [](const fs::path& d) {
             write_text(d / "curwk.dat", std::string("\x01\x00\xC7\x07", 4));
         }, "season new", 1, "the current week is 1 and the schedule's last tournament is in week 2"},
        {"an archive that exists", [](const fs::path& d) {
             // An empty folder of that name is enough for the refusal.
             fs::create_directories(d / "seasons" / "1991");
         }, "season new", 1, "seasons/1991 exists already, and an archive is never overwritten"},
        {"seasons is no folder", [](const fs::path& d) { write_text(d / "seasons", "x"); },
         "season new", 1, "seasons is not a folder"},
        {"no tournaments", [](const fs::path& d) {
             fs::remove_all(d);
             fs::create_directory(d);
             ASSERT_EQ(tool(d, "init").rc, 0);
             // The league is imported so that the missing tournaments are the only reason left to
             // refuse. --force does not lift this refusal, nor the one for a missing league.
             write_text(d / "league.csv", "league_id,league_name,golfers_per_team,pga_golfers,"
                                          "lpga_golfers,senior_golfers,standard_draft,"
                                          "top_three_finishers,top_ten_finishers,weekly_money_won,"
                                          "weekly_scoring_avg,major_tour_double_pts,bonus_points,"
                                          "penalty_points_if_cut,penalty_pts_on_trades\n"
                                          "1,L,2,2,0,0,1,1,1,1,1,1,1,1,1\n");
             ASSERT_EQ(tool(d, "import league league.csv").rc, 0);
         }, "season new --force", 1, "There are no tournaments"},
        {"no league", [](const fs::path& d) {
             fs::remove_all(d);
             fs::create_directory(d);
             ASSERT_EQ(tool(d, "init").rc, 0);
         }, "season new --force", 1, "There is no league yet"},
        {"a year that does not follow", [](const fs::path&) {}, "season new --year 1991", 1,
         "The new season's year is 1992 to 1999 (the season that ends is 1991), not 1991"},
        {"a year past the schedule's two digits", [](const fs::path&) {}, "season new --year 2000", 1,
         "not 2000"},
        {"no such command", [](const fs::path&) {}, "season old", 2, "usage: fairquill-data season new"},
        {"an unknown option", [](const fs::path&) {}, "season new --now", 2, "usage:"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        season_test::make_fixture(d.path());
        c.set_up(d.path());
        // Taken after set_up, so that only what the tool itself does can make a difference.
        const std::map<std::string, std::string> before = files(d.path());
        const tooltest::ToolRun r = tool(d.path(), c.args);
        EXPECT_EQ(r.rc, c.rc) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.rc == 1) {
            EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
        }
        EXPECT_EQ(files(d.path()), before);
    }
    // Started all the same with --force before the schedule's end.
    TempDir d;
    season_test::make_fixture(d.path());
    // The same week as the first case, now accepted: --force lifts the refusal about the
    // schedule's end.
    write_text(d.path() / "curwk.dat", std::string("\x01\x00\xC7\x07", 4));
    EXPECT_EQ(tool(d.path(), "season new --force").rc, 0);
}

TEST(SeasonNew, AFolderThatCannotBeWrittenIsRefusedWithNothingChanged) {
    TempDir d;
    season_test::make_fixture(d.path());
    // Root writes to any folder: the tool then runs as nobody, whose the
    // folder is.
    std::string as_user;
    if (geteuid() == 0) {
        ASSERT_EQ(std::system(("chown -R 65534:65534 '" + d.path().string() + "'").c_str()), 0);
        as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const std::map<std::string, std::string> before = files(d.path());
    // Reading and entering stay allowed, so the tool can open the data set and fails only when it
    // makes the folder.
    ASSERT_EQ(chmod(d.path().c_str(), 0555), 0);
    const std::string command =
        "cd '" + d.path().string() + "' && " + as_user + "'" + tooltest::kTool + "' season new 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buf[512];
    // Reads until the tool closes its output, so that pclose does not cut it off while it still
    // writes.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        said.append(buf, n);
    const int status = pclose(p);
    // Given back before the checks, so that the folder can be emptied afterwards whatever they
    // find.
    chmod(d.path().c_str(), 0755);
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_NE(said.find("Can't make the folder seasons: Permission denied; nothing was changed"),
              std::string::npos)
        << said;
    EXPECT_EQ(files(d.path()), before);
}

TEST(SeasonNew, KilledAtRandomMomentsTheSeasonIsOldOrNewAndChecks) {
    const std::uint32_t seed = fqtest::test_seed(19911231);
    SCOPED_TRACE(fqtest::seed_trace(seed));
    std::mt19937 rng(seed);
    TempDir pristine;
    season_test::make_fixture(pristine.path());
    const std::string before = season_test::contents_of(pristine.path());
    TempDir whole;
    season_test::copy_folder(pristine.path(), whole.path());
    const auto start = std::chrono::steady_clock::now();
    // The run left alone serves twice: its time sets the range of the delays, and its result is
    // the only new season accepted below.
    ASSERT_EQ(tool(whole.path(), "season new").rc, 0);
    const long took = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
    const std::string after = season_test::contents_of(whole.path());
    int old_season = 0, new_season = 0;
    TempDir trial;
    for (int n = 0; n < 30; ++n) {
        // The copy must leave nothing of the trial before, above all no seasons folder, or the
        // archive check would see an older one.
        season_test::copy_folder(pristine.path(), trial.path());
        // From 0 to took microseconds, both included. The + 1 also keeps the divisor from being 0.
        const long delay = static_cast<long>(rng() % static_cast<unsigned>(took + 1));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(trial.path().c_str()) != 0)
                _exit(127);
            const int devnull = ::open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            // Started without a shell between, so pid is the tool itself and the kill reaches it.
            // If this fails, _exit ends the child without running the parent's destructors or the
            // test program's exit handlers.
            execl(tooltest::kTool.c_str(), tooltest::kTool.c_str(), "season", "new", nullptr);
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        // A tool that has finished already is harmless to kill: its pid stays taken until waitpid
        // collects it.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // The next start: qvlmend where the store asks for it, then any
        // command finishes or drops what the run left.
        if (tool(trial.path(), "check").rc != 0) {
            const tooltest::ToolRun q = tooltest::run_in(trial.path(), "'" FQ_BINARY_DIR "/tools/qvlmend'");
            EXPECT_EQ(q.rc, 0) << q.out << q.err;
            tool(trial.path(), "history");
        }
        tooltest::expect_sound(trial.path());
        const std::string now = season_test::contents_of(trial.path());
        const bool archived = fs::exists(trial.path() / "seasons" / "1991");
        // There is no third outcome: contents that differ from the old season must equal the
        // uninterrupted run's, and the archive must be absent with the old and complete with the
        // new.
        if (now == before) {
            ++old_season;
            EXPECT_FALSE(archived) << "trial " << n << " killed after " << delay << " us";
        } else {
            ++new_season;
            EXPECT_EQ(now, after) << "trial " << n << " killed after " << delay << " us";
            ASSERT_TRUE(archived);
            EXPECT_EQ(season_test::contents_of(trial.path() / "seasons" / "1991"), before);
        }
        EXPECT_FALSE(fs::exists(trial.path() / "history.pending"));
    }
    // Only the old season is required to turn up. No delay is longer than the timed run, so a
    // finished season is not certain and is just counted in the line printed.
    EXPECT_GT(old_season, 0);
    std::printf("kills: %d left the old season, %d the new\n", old_season, new_season);
}

} // namespace
