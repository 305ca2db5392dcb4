// What a report did, told on the status line from its end until the next
// key, and what the screen shows while a printer command runs.
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "db/store.h"
#include "league/dataset.h"
#include "reports/print_job.h"
#include "reports/print_outputs.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "shell/status_line.h"
#include "tests/shell/shell_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace {

namespace fs = std::filesystem;
using shell_test::ScratchDir;
using shell_test::write_file;

constexpr int kNoticeRow = 21; // the status window's top line on the screen

// The one job in print/, as the program names it ("" when there is none).
std::string the_job() {
    std::string job;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("print", ec))
        if (e.path().extension() == ".prn")
            job = "print/" + e.path().filename().string();
    return job;
}

ssize_t disk_full(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

// A printer command standing in for lp: writes nothing, ends with 0.
void make_printer(const std::string& name, const std::string& body) {
    write_file(name, "#!/bin/sh\n" + body);
    fs::permissions(name, fs::perms::owner_all);
}

// The PDFs drawn as fairquill has them drawn: by the renderer the build
// makes, in the background; none is left running past a test.
void draw_with_the_renderer() {
    draw_pdfs_with_program(pdf_renderer_of(FQ_BINARY_DIR "/shell"));
}
void end_the_drawings() {
    EXPECT_EQ(wait_for_pdfs(10000), std::vector<std::string>{});
    draw_pdfs_with_program("");
}

struct OutcomeCase {
    const char* name;
    std::function<void()> setup;
    std::vector<int> keys; // from the top of the menu to the item, and the keys it asks for
    std::string told;      // the status line after it, "{job}" the job's path
};

const OutcomeCase kOutcomes[] = {
    {"test page", [] {}, {'u', kKeyEnter, 't', kKeyEnter}, "Printed: {job} (and .pdf)"},
    {"test page sent",
     [] {
         make_printer("lp", "exit 0\n");
         write_file("print.conf", "command = ./lp\n");
     },
     {'u', kKeyEnter, 't', kKeyEnter},
     "Printed: {job} (and .pdf), sent to the printer"},
    {"test page not sent",
     [] { write_file("print.conf", "command = ./no-such-lp\n"); },
     {'u', kKeyEnter, 't', kKeyEnter, 'x'},
     "Printed: {job} (and .pdf), not sent to the printer"},
    {"disk full",
     [] { set_print_job_write(disk_full); },
     {'u', kKeyEnter, 't', kKeyEnter, 'x'},
     "Nothing printed: No space left on device"},
    {"results of a week without a tournament",
     [] { ASSERT_EQ(league::create_program_data_set(), 0); },
     {'m', kKeyEnter, kKeyEnter},
     "No tournament this week: nothing printed"},
    {"a screen says nothing", [] {}, {'u', kKeyEnter, 'r', kKeyEnter, 'x'}, ""},
};

class StatusLine : public ::testing::TestWithParam<OutcomeCase> {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<ScratchDir>();
        ui::kit_init_memory();
        start_up();
        draw_with_the_renderer();
        attach_print_job_outputs(show_print_notice, print_command_watch());
    }
    void TearDown() override {
        end_the_drawings();
        set_print_job_hook(nullptr);
        set_print_job_write(nullptr);
        if (store_is_open())
            store_close();
        ui::kit_reset();
        dir_.reset();
    }
    std::unique_ptr<ScratchDir> dir_;
};

// The outcome stands on the status line from the end of the item until the
// next key, which then does what it always does (here it moves the
// highlight).
TEST_P(StatusLine, EachReportSaysWhatItDidUntilTheNextKey) {
    const OutcomeCase& c = GetParam();
    c.setup();
    std::vector<std::string> lines;
    std::vector<int> attrs; // of the line's middle cell
    ui::kit_set_key_probe([&] {
        lines.push_back(ui::screen_line(kNoticeRow));
        attrs.push_back(ui::screen_attr(kNoticeRow, 40));
    });
    std::vector<int> keys = c.keys;
    keys.push_back(kKeyDown);
    keys.push_back(kKeyEsc);
    keys.push_back(kKeyEsc);
    ui::kit_push_keys(keys);
    MainMenu menu = build_main_menu();
    run_main_menu(menu, 1);
    ui::kit_set_key_probe(nullptr);
    menu_destroy(menu.menu);

    std::string told = c.told;
    if (const auto at = told.find("{job}"); at != std::string::npos)
        told.replace(at, 5, the_job());
    const std::string blank = "║" + std::string(78, ' ') + "║";
    ASSERT_GE(lines.size(), c.keys.size() + 2);
    // Before the item: nothing; at the key after it: the outcome, centred;
    // at the key after that: nothing again.
    EXPECT_EQ(lines[0], blank);
    const std::string after = lines[c.keys.size()];
    if (told.empty()) {
        EXPECT_EQ(after, blank);
    } else {
        const std::size_t left = (78 - told.size()) / 2;
        EXPECT_EQ(after, "║" + std::string(left, ' ') + told +
                             std::string(78 - left - told.size(), ' ') + "║");
        EXPECT_EQ(attrs[c.keys.size()], kAttrInfo);
    }
    EXPECT_EQ(lines[c.keys.size() + 1], blank);
}

INSTANTIATE_TEST_SUITE_P(Reports, StatusLine, ::testing::ValuesIn(kOutcomes), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (ch == ' ')
            ch = '_';
    return n;
});

// While the printer command runs, the status line says so; it is gone
// again once the command has ended.
TEST(StatusLineWhileSending, SendingToThePrinterStandsWhileTheCommandRuns) {
    ScratchDir dir;
    ui::kit_init_memory();
    start_up();
    draw_with_the_renderer();
    make_printer("lp", "sleep 0.3\n");
    write_file("print.conf", "command = ./lp\n");
    PrintCommandWatch watch = print_command_watch();
    std::vector<std::string> seen;
    const auto wait = watch.waiting;
    watch.waiting = [&] {
        seen.push_back(ui::screen_line(kNoticeRow));
        wait();
    };
    attach_print_job_outputs(show_print_notice, watch);
    PrintJob job;
    std::fputs("page\n\f", job.stream());
    ASSERT_TRUE(job.close().ok);
    set_print_job_hook(nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "║" + std::string(26, ' ') + "Sending to the printer..." +
                                std::string(27, ' ') + "║");
    EXPECT_EQ(ui::screen_line(kNoticeRow), "║" + std::string(78, ' ') + "║");
    EXPECT_EQ(take_report_outcome(), "Printed: " + the_job() + " (and .pdf), sent to the printer");
    end_the_drawings();
    ui::kit_reset();
}

// A PDF that the renderer could not draw after its report had ended is told
// at the next key, in a notice over the menu, once the outcome has gone;
// the key then does what it always does.
TEST(StatusLineAfterAReport, APdfThatFailedIsToldAtTheNextKey) {
    ScratchDir dir;
    ui::kit_init_memory();
    start_up();
    make_printer("bad", "sleep 0.2\necho 'cannot draw: out of paper' >&2\nexit 1\n");
    draw_pdfs_with_program((fs::current_path() / "bad").string());
    attach_print_job_outputs(show_print_notice, print_command_watch());
    std::vector<std::string> screens;
    ui::kit_set_key_probe([&] {
        // The secretary reads the outcome a while: the drawing ends meanwhile.
        if (ui::screen_line(kNoticeRow).find("Printed:") != std::string::npos)
            while (pdfs_being_drawn())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        screens.push_back(ui::screen_text());
    });
    ui::kit_push_keys({'u', kKeyEnter, 't', kKeyEnter, kKeyDown, 'x', kKeyEsc, kKeyEsc});
    MainMenu menu = build_main_menu();
    run_main_menu(menu, 1);
    ui::kit_set_key_probe(nullptr);
    menu_destroy(menu.menu);
    set_print_job_hook(nullptr);
    draw_pdfs_with_program("");

    const std::string job = the_job();
    ASSERT_FALSE(job.empty());
    EXPECT_FALSE(fs::exists(pdf_path_of_job(job)));
    // At the key after the item: the outcome. At the one after that (Down):
    // the notice, the outcome gone. After the notice's key: the menu, with
    // the highlight moved by Down.
    ASSERT_GE(screens.size(), 7u);
    EXPECT_NE(screens[4].find("Printed: " + job + " (and .pdf)"), std::string::npos) << screens[4];
    const std::string notice = screens[5];
    // Broken at a blank over two lines of the notice.
    EXPECT_NE(notice.find("No PDF of " + job + " (the job is kept): cannot draw:"),
              std::string::npos)
        << notice;
    EXPECT_NE(notice.find("║ out of paper  "), std::string::npos) << notice;
    EXPECT_NE(notice.find("Press any key to continue"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("Printed:"), std::string::npos) << notice;
    EXPECT_EQ(screens[6].find("No PDF of"), std::string::npos) << screens[6];
    EXPECT_EQ(ui::beep_count(), 1);
    ui::kit_reset();
}

} // namespace
