// curwk.dat: loading every shape of the file, and saving exactly 4 bytes.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "season/week.h"
#include "tests/shell/shell_support.h"

using shell_test::ScratchDir;

namespace {

struct LoadCase {
    const char* name;
    std::optional<std::string> bytes; // nullopt: no file at all
    int week;
    int year;
};

// The file's bytes are the two values low byte first; a value cut short by
// the end of the file keeps the bytes that are there.
const LoadCase kLoadCases[] = {
    {"missing", std::nullopt, 0, 0},
    {"empty", std::string(), 0, 0},
    {"one_byte", std::string("\x07", 1), 7, 0},
    {"week_only", std::string("\x07\x00", 2), 7, 0},
    {"three_bytes", std::string("\x07\x00\xC7", 3), 7, 0xC7},
    {"full", std::string("\x07\x00\xC7\x07", 4), 7, 1991},
    {"longer_than_four", std::string("\x33\x00\xE8\x07zz", 6), 51, 2024},
    {"high_byte_week", std::string("\x00\x01\xC7\x07", 4), 0, 1991}, // 256
    {"negative_week", std::string("\xFF\xFF\xC7\x07", 4), 0, 1991},
    {"week_52", std::string("\x34\x00\xC7\x07", 4), 0, 1991},
    {"negative_year", std::string("\x01\x00\xFF\xFF", 4), 1, -1},
};

class LoadCurrentWeek : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadCurrentWeek, GivesWeekAndYear) {
    ScratchDir dir;
    const LoadCase& c = GetParam();
    if (c.bytes) {
        shell_test::write_file("curwk.dat", *c.bytes);
    }
    CurrentWeek = 33; // left over from an earlier load
    season_year = 1234;
    load_current_week();
    EXPECT_EQ(CurrentWeek, c.week);
    EXPECT_EQ(season_year, c.year);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadCurrentWeek, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A curwk.dat that opens but cannot be read (here a folder) is a read error
// for both values: week 0, year 1900.
TEST(LoadCurrentWeekErrors, UnreadableFileGivesWeek0Year1900) {
    ScratchDir dir;
    std::filesystem::create_directory("curwk.dat");
    CurrentWeek = 5;
    season_year = 1991;
    load_current_week();
    EXPECT_EQ(CurrentWeek, 0);
    EXPECT_EQ(season_year, 1900);
}

TEST(SaveCurrentWeek, WritesExactlyFourBytesAndReadsBack) {
    ScratchDir dir;
    shell_test::write_file("curwk.dat", std::string(100, 'x')); // truncated
    CurrentWeek = 51;
    season_year = 1991;
    EXPECT_EQ(save_current_week(), 1);
    EXPECT_EQ(shell_test::read_file("curwk.dat"), std::string("\x33\x00\xC7\x07", 4));
    EXPECT_FALSE(std::filesystem::exists("curwk.dat.new")) << "the new file is put in place, not left beside";
    CurrentWeek = 0;
    season_year = 0;
    load_current_week();
    EXPECT_EQ(CurrentWeek, 51);
    EXPECT_EQ(season_year, 1991);
}

TEST(SaveCurrentWeek, ReportsAFileThatCannotBeCreated) {
    ScratchDir dir;
    std::filesystem::create_directory("curwk.dat");
    EXPECT_EQ(save_current_week(), 0);
    EXPECT_TRUE(std::filesystem::is_directory("curwk.dat"));
    EXPECT_FALSE(std::filesystem::exists("curwk.dat.new"));
}

} // namespace
