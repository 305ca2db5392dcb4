// Utilities, New Season on the in-memory screen: the year asked, the start
// confirmed with Y (N or Esc changes nothing), a warning before the
// schedule's last week, a refusal shown, and the banner and status line of
// the new season afterwards.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "season/week.h"
#include "shell/new_season.h"
#include "shell/startup.h"
#include "tests/season/season_support.h"
#include "tests/shell/shell_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace {

namespace fs = std::filesystem;

// Drives the New Season dialog with scripted keys and checks what it leaves behind. The fixture
// lays out a season, runs start_up on the in-memory screen and keeps a screen shot whenever a key
// is asked for, so shots_[n] is what stood there before key n, counted from 0, was read. A test
// pushes its keys first, runs new_season() to its end, then looks at the shots, the live screen,
// the globals and the files. files_below maps relative paths to whole contents, so two equal maps
// mean the same files with the same bytes; directories are not entries.
std::map<std::string, std::string> files_below(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            out[fs::relative(e.path(), dir).string()] = shell_test::read_file(e.path().string());
    return out;
}

class NewSeasonDialog : public ::testing::Test {
protected:
    // The probe goes in after start_up, so shots_ begins with the first key new_season asks for.
    // dir_ is a member and therefore exists before the season files are laid out in the current
    // directory.
    void SetUp() override {
        season_test::make_fixture(fs::current_path());
        ui::kit_init_memory();
        start_up();
        ui::kit_set_key_probe([this] { shots_.push_back(screen_shot()); });
    }
    // The probe's lambda holds this, so it is taken out before the fixture goes away.
    void TearDown() override {
        ui::kit_set_key_probe(nullptr);
        ui::kit_reset();
    }
    shell_test::ScratchDir dir_;
    std::vector<ScreenShot> shots_;
};

// The question, after Enter took the year in the field.
const char kConfirm[] = R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                The Original FAIRQUILL System for 1991                        ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║     ╔═════════════════════════< New Season >═════════════════════════╗       ║
║     ║  The 1991 season ends and is kept in seasons/1991              ║       ║
║     ║  Year of the new season: 1992                                  ║       ║
║     ║                                                                ║       ║
║     ║  Start the 1992 season at week 00 (Y/N) ?                      ║       ║
║     ║                                                                ║       ║
║     ║                                                                ║       ║
║     ╚════════════════════════════════════════════════════════════════╝       ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                                                                              ║
║           Keys: Ctrl-Enter (or Ctrl-J, F10) saves  -  Esc cancels            ║
║                           The Current Week is: 02                            ║
╚══════════════════════════════════════════════════════════════════════════════╝)";

TEST_F(NewSeasonDialog, EnterTakesTheNextYearAndYStartsIt) {
    // Three keys give three shots: the year field before Enter, the question before Y and the
    // closing notice before x.
    ui::kit_push_keys({kKeyEnter, 'Y', 'x'});
    new_season();
    ASSERT_EQ(shots_.size(), 3u);
    // The next year stands in the field.
    EXPECT_NE(shots_[0].rows[10].find("Year of the new season  1992"), std::string::npos)
        << shots_[0].rows[10];
    expect_screen(kConfirm, shots_[1]);
    EXPECT_NE(shots_[2].rows[12].find("The 1992 season has begun: import its schedule"),
              std::string::npos)
        << shots_[2].rows[12];
    EXPECT_NE(shots_[2].rows[14].find("Press any key to continue"), std::string::npos);
    EXPECT_NE(shots_[2].rows[11].find("1 figure stops at its maximum (golfer 7: events entered)"),
              std::string::npos)
        << shots_[2].rows[11];
    EXPECT_TRUE(fs::exists("seasons/1991/golf.par"));
    // Week and year are two 16-bit numbers, low byte first: 0 and 0x07C8, which is 1992. The
    // length 4 is spelled out because the first byte is zero and would end a plain C string at
    // once.
    EXPECT_EQ(shell_test::read_file("curwk.dat"), std::string("\x00\x00\xC8\x07", 4));
    EXPECT_EQ(CurrentWeek, 0);
    EXPECT_EQ(season_year, 1992);
    // The dialog gone, the new season on the banner and the status line.
    EXPECT_NE(ui::screen_line(1).find("The Original FAIRQUILL System for 1992"), std::string::npos);
    EXPECT_NE(ui::screen_line(23).find("The Current Week is: 00"), std::string::npos);
    EXPECT_EQ(ui::screen_text().find("New Season"), std::string::npos);
    EXPECT_EQ(win_current(), status_window);
}

TEST_F(NewSeasonDialog, NOrEscAtTheQuestionOrTheYearChangesNothing) {
    const std::map<std::string, std::string> before = files_below(".");
    // The three ways out run on one data set without a reset, so each round also relies on the one
    // before having changed nothing.
    for (const std::vector<int>& keys : {std::vector<int>{kKeyEnter, 'N'}, std::vector<int>{kKeyEnter, kKeyEsc},
                                         std::vector<int>{kKeyEsc}}) {
        ui::kit_push_keys(keys);
        new_season();
        EXPECT_EQ(files_below("."), before);
        // No key is left over, so the dialog did not end before the last key of the script.
        EXPECT_FALSE(key_ready());
    }
    EXPECT_EQ(season_year, 1991);
}

TEST_F(NewSeasonDialog, ATypedYearBeforeTheSchedulesEndIsWarnedOf) {
    // start_up has already read the fixture's week 2, yet the warning below names week 1:
    // new_season goes by the file as it is now. 0x07C7 is 1991.
    shell_test::write_file("curwk.dat", std::string("\x01\x00\xC7\x07", 4));
    ui::kit_push_keys({'1', '9', '9', '4', kKeyEnter, 'Y', 'x'});
    new_season();
    // Four digits, Enter, Y and x make seven shots, so shots_[5] is the question waiting for its
    // Y. The first typed digit replaces the offered 1992 instead of being added to it.
    ASSERT_EQ(shots_.size(), 7u);
    EXPECT_NE(shots_[5].rows[10].find("Year of the new season: 1994"), std::string::npos)
        << shots_[5].rows[10];
    EXPECT_NE(shots_[5].rows[11].find("Week 1 is not the end: the last tournament is in week 2"),
              std::string::npos)
        << shots_[5].rows[11];
    EXPECT_NE(shots_[5].rows[12].find("Start the 1994 season at week 00 (Y/N) ?"), std::string::npos);
    // 0x07CA is 1994. The warning does not stop the start once Y is given.
    EXPECT_EQ(shell_test::read_file("curwk.dat"), std::string("\x00\x00\xCA\x07", 4));
}

TEST_F(NewSeasonDialog, ARefusalIsShownAndNothingChanges) {
    // An empty folder is enough for the refusal.
    fs::create_directories("seasons/1991");
    const std::map<std::string, std::string> before = files_below(".");
    ui::kit_push_keys({'x'});
    new_season();
    // The refusal comes before the year is asked, so the single x only dismisses the notice.
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_NE(shots_[0].rows[10].find("seasons/1991 exists already, and an archive is never"),
              std::string::npos)
        << shots_[0].rows[10];
    EXPECT_NE(shots_[0].rows[11].find("overwritten: move it elsewhere first"), std::string::npos)
        << shots_[0].rows[11];
    // attrs is one flat array, row after row; this cell is row 10, column 10, inside the dialog's
    // frame.
    EXPECT_EQ(shots_[0].attrs[10 * kScreenCols + 10], kAttrError);
    EXPECT_NE(shots_[0].rows[14].find("Press any key to continue"), std::string::npos);
    EXPECT_EQ(files_below("."), before);
}

} // namespace
