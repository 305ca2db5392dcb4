/*
 * Prepares the league that the weekly report tests run on and the bytes they expect. The fixture
 * is added while the store is open and leaves it closed with the week file written; scoring then
 * opens and closes the store by itself, so it comes second. Golden files are read as plain text,
 * and their markers are replaced by printer codes, blanks or a page header.
 */
#include "tests/weekly/weekly_support.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>


#include <cstdio>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "db/store.h"
#include "tests/reports/reports_support.h"
#include "tests/scoring/scoring_support.h"

namespace weekly_test {

bool score_fixture_week(LeagueWeek* lw) {
    WeekResults results;
    // The store is opened only once the results are there, so this early return never leaves it
    // open.
    if (retrieve_week_results(scoring_test::kFixtureWeek, &results, nullptr) != 1 ||
        store_open("golf.par") != 0)
        return false;
    league::OwnerBytes bytes{};
    // The lowest owner id is the reporting team.
    bool ok = store_first(league::kKeyOwnerId, bytes.data()) == 0;
    if (ok) {
        league::OwnerRecord reporting;
        league::decode(bytes.data(), &reporting);
        ok = score_league_week(lw, results, reporting, scoring_test::kFixtureWeek, false,
                               nullptr) == 1;
    }
    store_close();
    return ok;
}

std::string golden_text(const std::string& golden_name) {
    const std::string path = std::string(FQ_SOURCE_DIR) + "/tests/weekly/golden/" + golden_name;
    std::ifstream in(path, std::ios::binary);
    // A missing file throws, so it cannot pass for an empty expected job.
    if (!in)
        throw std::runtime_error("no golden file " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string golden_bytes(const std::string& golden_name, int week, long stamp) {
    using namespace reports_test::codes;
    const std::map<std::string, std::string> names = {
        {"HEADER", reports_test::golden_header(week, stamp)},
        {"NORMAL", kNormal},
        {"P12", kPitch12},
        {"P17", kPitch17},
        {"BON", kBoldOn},
        {"BOFF", kBoldOff},
        {"UON", kUnderlineOn},
        {"UOFF", kUnderlineOff},
        {"SUBON", kSubOn},
        {"SUBOFF", kSubOff},
        {"FF", "\f"},
    };
    std::istringstream in(golden_text(golden_name));
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        bool line_feed = true;
        // Only one end mark is removed from a line, so text that really ends in a bar is written
        // with two.
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            line_feed = false;
        } else if (!line.empty() && line.back() == '|') {
            line.pop_back();
        }
        for (std::size_t i = 0; i < line.size();) {
            const std::size_t close = line[i] == '<' ? line.find('>', i) : std::string::npos;
            if (close != std::string::npos) {
                const std::string name = line.substr(i + 1, close - i - 1);
                // A name that is not in the table and does not begin with SP falls through, and
                // its bracket is printed as ordinary text.
                if (auto it = names.find(name); it != names.end()) {
                    out += it->second;
                    i = close + 1;
                    continue;
                }
                if (name.size() > 2 && name.compare(0, 2, "SP") == 0) {
                    // <SP12> gives 12 blanks. Letters after SP make stoul throw.
                    out += std::string(std::stoul(name.substr(2)), ' ');
                    i = close + 1;
                    continue;
                }
            }
            out += line[i++];
        }
        if (line_feed)
            out += '\n';
    }
    return out;
}

void add_weekly_fixture() {
    using namespace scoring_test;
    add_week_fixture();
    league::OwnerRecord adams;
    league::decode(owner_bytes(1).data(), &adams);
    std::strcpy(adams.street, "12 Elm St");
    std::strcpy(adams.city, "Springfield");
    std::strcpy(adams.state, "IL");
    EXPECT_EQ(league::rewrite_record(league::kOwnerFile, adams), 0);
    league::OwnerRecord clark;
    league::decode(owner_bytes(3).data(), &clark);
    // Points are kept in tenths: -65 here and the 60 of week 2 make -5, a season total of -0.5.
    clark.points_by_week[1] = -65;
    EXPECT_EQ(league::rewrite_record(league::kOwnerFile, clark), 0);
    store_close();
    write_current_week(kFixtureWeek, kFixtureSeason);
}

} // namespace weekly_test
