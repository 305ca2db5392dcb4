// A new season is all or nothing on the way: killed (whole or torn), cut by
// a power failure or refused by a full disk at any write through the
// store's I/O, the data folder is, once the next start has run (qvlmend
// first where the store asks for it), the old season exactly as it was with
// no archive, or the new season whole with its archive complete; and the
// data set checks clean either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "db/io.h"
#include "db/store.h"
#include "season/new_season.h"
#include "tests/db/cut_io.h"
#include "tests/failing_io.h"
#include "tests/scratch_dir.h"
#include "tests/season/next_start.h"
#include "tests/season/season_support.h"

namespace {

using namespace season_test;

constexpr const char kArchive[] = "seasons/1991";

// The new season as the tool starts it, through whatever I/O is set.
season::NewSeasonResult run_new_season() {
    season::NewSeasonRequest request;
    const season::SeasonEnd end = season::look_at_season_end(request);
    if (!end.refusal.empty()) {
        season::NewSeasonResult r;
        r.error = end.refusal;
        return r;
    }
    return season::start_new_season(request, end);
}

std::vector<std::string> files_below(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            names.push_back(fs::relative(e.path(), dir).string());
    return names;
}

// The visible files of the data folder (what an interrupted run may leave
// hidden in seasons/ is no part of a season).
// The folder's files but the hidden ones and the store's own bookkeeping
// (a data file's journal stays beside it once the store has opened it).
std::vector<std::string> visible_files() {
    std::vector<std::string> names;
    const auto bookkeeping = [](const std::string& n) {
        return n.size() > 4 && n.compare(n.size() - 4, 4, ".jnl") == 0;
    };
    for (const std::string& n : files_below("."))
        if (n.find("/.") == std::string::npos && n[0] != '.' && !bookkeeping(n))
            names.push_back(n);
    std::sort(names.begin(), names.end());
    return names;
}

class NewSeasonCut : public ::testing::Test {
protected:
    void SetUp() override {
        make_fixture(pristine_.path());
        before_ = contents_of(pristine_.path()); // the store opened and closed once
        fs::current_path(trial_.path());
        copy_folder(pristine_.path(), trial_.path());
        before_files_ = visible_files();
        // The whole run, and how many writes it makes.
        cuttest::CutIO io;
        io.arm(cuttest::CutIO::Mode::None, 0, {});
        db::set_store_io(&io);
        const season::NewSeasonResult r = run_new_season();
        db::set_store_io(nullptr);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_TRUE(r.warning.empty()) << r.warning;
        writes_ = io.writes();
        after_ = contents();
        ASSERT_NE(after_, before_);
        ASSERT_EQ(check_problems(), "");
        ASSERT_EQ(contents_of(kArchive), before_) << "the archive is the season that ended";
    }
    void TearDown() override {
        db::set_store_io(nullptr);
        if (store_is_open())
            store_abandon();
        fs::current_path(FQ_BINARY_DIR);
    }

    // Compares the trial folder, after the next start, with the two seasons.
    // Returns whether it holds the new one.
    bool expect_old_or_new(const std::string& what) {
        const std::string now = contents();
        EXPECT_EQ(check_problems(), "") << what;
        EXPECT_FALSE(fs::exists("history.pending")) << what;
        if (now == before_) {
            EXPECT_FALSE(fs::exists(kArchive)) << what << ": the old season has no archive";
            EXPECT_FALSE(fs::exists("seasons") && fs::is_empty("seasons")) << what;
            EXPECT_EQ(visible_files(), before_files_) << what;
            return false;
        }
        EXPECT_EQ(now, after_) << what << ": neither the old season nor the new one";
        EXPECT_EQ(contents_of(kArchive), before_) << what << ": the archive is not whole";
        return true;
    }

    fqtest::ScratchDir pristine_{"fq-season-pristine", false};
    fqtest::ScratchDir trial_{"fq-season-trial", false};
    std::string before_, after_;
    std::vector<std::string> before_files_;
    int writes_ = 0;
};

TEST_F(NewSeasonCut, KilledTornOrCutAtEveryWriteTheSeasonIsOldOrNew) {
    ASSERT_GT(writes_, 20);
    using Mode = cuttest::CutIO::Mode;
    const std::pair<Mode, const char*> modes[] = {
        {Mode::Kill, "kill"}, {Mode::TornKill, "torn kill"}, {Mode::PowerCut, "power cut"}};
    for (const auto& [mode, name] : modes) {
        int old_season = 0, new_season = 0;
        for (int k = 0; k < writes_; ++k) {
            const std::string what = std::string(name) + " at write " + std::to_string(k);
            copy_folder(pristine_.path(), trial_.path());
            cuttest::CutIO io;
            std::vector<std::string> files = files_below(".");
            io.arm(mode, k, files);
            db::set_store_io(&io);
            run_new_season();
            db::set_store_io(nullptr);
            if (store_is_open())
                store_abandon();
            io.cut();
            next_start();
            (expect_old_or_new(what) ? new_season : old_season)++;
            if (HasFailure())
                return;
        }
        EXPECT_GT(old_season, 0) << name;
        EXPECT_GT(new_season, 0) << name << ": every write after the commit keeps the new season";
        std::printf("%s: %d writes, %d left the old season, %d the new\n", name, writes_, old_season,
                    new_season);
    }
}

TEST_F(NewSeasonCut, AFullDiskAtAnyWriteIsRefusedWithTheSeasonAsItWas) {
    int refused = 0, stored = 0;
    for (int at = 1; at <= writes_ + 1; ++at) {
        const std::string what = "disk full at write " + std::to_string(at);
        copy_folder(pristine_.path(), trial_.path());
        fqtest::FullDiskIO io;
        io.at = at;
        db::set_store_io(&io);
        const season::NewSeasonResult r = run_new_season();
        db::set_store_io(nullptr);
        if (!r.ok) {
            ++refused;
            // Said clearly, and nothing is left to finish: the season is the
            // old one even before the next start (once the store has undone
            // the batch).
            EXPECT_TRUE(r.error.find("No space left on device") != std::string::npos ||
                        r.error.find("full disk") != std::string::npos)
                << what << ": " << r.error;
            EXPECT_FALSE(fs::exists(kArchive)) << what;
        } else {
            ++stored;
        }
        next_start();
        EXPECT_EQ(expect_old_or_new(what), r.ok) << what << ": " << r.error << r.warning;
        if (HasFailure())
            return;
    }
    EXPECT_GT(refused, 10);
    EXPECT_GT(stored, 0);
}

} // namespace
