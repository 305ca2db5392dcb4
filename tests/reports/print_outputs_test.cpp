// After a print job: its PDF beside it, and print.conf's printer command.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "reports/pdf_render.h"
#include "reports/print_job.h"
#include "reports/print_outputs.h"
#include "tests/scratch_dir.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace fs = std::filesystem;

namespace {

// Binary mode puts the bytes on disk as they are given, so the CR LF case really holds CR LF. An
// existing file is replaced. The stream closes on return, which the scripts need: on Linux a file
// still open for writing can't be executed.
void write(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}
// A file that can't be opened gives an empty string, so a missing args.txt shows up as a failed
// comparison.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One row of the settings table. command and send_pdf are compared when status is kRead and error
// when it is not, so the command and send_pdf of a failing row document it without being checked.
struct ConfCase {
    const char* name;
    std::string text;
    PrintConfStatus status;
    std::vector<std::string> command;
    bool send_pdf;
    std::string error; // a part of the reason
};

// Names without a folder are used throughout, so the scratch directory has to be the working
// directory while a test runs. It is declared first for that reason.
TEST(PrintConf, Settings) {
    fqtest::ScratchDir dir("fq-conf");
    const std::vector<ConfCase> cases = {
        {"command only: the PDF is sent",
         "command = lp -d office\n",
         PrintConfStatus::kRead,
         {"lp", "-d", "office"},
         true,
         ""},
        {"send prn, comments, blanks, CR LF",
         "# office\r\n\r\n  Command=lp  -d\toffice -o raw\r\nsend = PRN\r\n",
         PrintConfStatus::kRead,
         {"lp", "-d", "office", "-o", "raw"},
         false,
         ""},
        {"quotes keep blanks",
         "command = lp -t 'Week 7' -o \"media=Letter\"\nsend = pdf",
         PrintConfStatus::kRead,
         {"lp", "-t", "Week 7", "-o", "media=Letter"},
         true,
         ""},
        {"no command", "send = pdf\n", PrintConfStatus::kInvalid, {}, true, "no command"},
        {"empty command", "command =\n", PrintConfStatus::kInvalid, {}, true, "no command"},
        {"bad send",
         "command = lp\nsend = paper\n",
         PrintConfStatus::kInvalid,
         {"lp"},
         true,
         "line 2: send is pdf or prn"},
        {"unknown setting",
         "command = lp\nprinter = office\n",
         PrintConfStatus::kInvalid,
         {"lp"},
         true,
         "line 2: unknown setting \"printer\""},
        {"no equals sign", "lp -d office\n", PrintConfStatus::kInvalid, {}, true, "line 1: no '='"},
        {"open quote",
         "command = lp -t 'Week\n",
         PrintConfStatus::kInvalid,
         {},
         true,
         "quote is not closed"},
    };
    // Each row overwrites print.conf and starts from a fresh PrintConf, so no setting can leak in
    // from the row before.
    for (const ConfCase& c : cases) {
        write("print.conf", c.text);
        PrintConf conf;
        std::string error;
        EXPECT_EQ(read_print_conf("print.conf", &conf, &error), c.status) << c.name;
        if (c.status == PrintConfStatus::kRead) {
            EXPECT_EQ(conf.command, c.command) << c.name;
            EXPECT_EQ(conf.send_pdf, c.send_pdf) << c.name;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        }
    }
    // The loop leaves the last row's file behind. It has to go before the absent case can be
    // tried.
    fs::remove("print.conf");
    PrintConf conf;
    std::string error;
    EXPECT_EQ(read_print_conf("print.conf", &conf, &error), PrintConfStatus::kAbsent);
    // A directory under the file's name is something present that can't be read as settings, so it
    // counts as invalid and not as absent.
    fs::create_directory("print.conf");
    EXPECT_EQ(read_print_conf("print.conf", &conf, &error), PrintConfStatus::kInvalid);
}

// A stand-in printer command: writes its arguments, one a line, to args.txt.
void make_recorder(const fs::path& dir) {
    // "$@" in quotes keeps each argument whole, so one with a blank in it still takes one line.
    // The output goes beside the script, wherever it is started from, and each run replaces it:
    // args.txt tells of the latest run.
    write(dir / "record", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
    // The file is made without the execute bit, and it is started directly as a program.
    fs::permissions(dir / "record", fs::perms::owner_all);
}

TEST(PrintCommand, RunsDirectlyWithTheFileLastAndReportsFailures) {
    fqtest::ScratchDir dir("fq-cmd");
    make_recorder(dir.path());
    const std::string recorder = (dir.path() / "record").string();

    // Words reach the program as they are: no shell expands or splits them.
    EXPECT_EQ(run_print_command({recorder, "-d", "office", "$HOME;", "*"}, "print/a b.pdf"), "");
    // "$HOME;" and "*" come out unchanged, and "print/a b.pdf" is one line although it holds a
    // blank. The file name follows the command's own words.
    EXPECT_EQ(read("args.txt"), "-d\noffice\n$HOME;\n*\nprint/a b.pdf\n");

    // A program that can't be started is reported by its first word and the system's reason. Its
    // argument -x is left out of the message.
    EXPECT_EQ(run_print_command({"./no-such-printer", "-x"}, "job.pdf"),
              "Can't run ./no-such-printer: No such file or directory");

    write("fail", "#!/bin/sh\necho 'lp: printer office is on fire' >&2\nexit 3\n");
    fs::permissions("fail", fs::perms::owner_all);
    // A program that ran and failed is reported with all its words, the exit code and what it
    // wrote to the standard error, here without the line's final newline. The file name job.pdf is
    // not among the words.
    EXPECT_EQ(run_print_command({"./fail", "-d", "office"}, "job.pdf"),
              "./fail -d office failed (exit code 3): lp: printer office is on fire");

    // A command that waits on its input gets none and ends.
    EXPECT_EQ(run_print_command({"cat"}, "-"), "");

    // One that never ends is stopped, with what it started.
    write("hang", "#!/bin/sh\nsleep 30 &\nsleep 30\n");
    fs::permissions("hang", fs::perms::owner_all);
    // The steady clock doesn't jump when the system time is set, so the measured span can be
    // relied on.
    const auto start = std::chrono::steady_clock::now();
    // The last argument is the limit in milliseconds: 300 appears in the message as 0.3 seconds.
    const std::string stopped = run_print_command({"./hang"}, "job.pdf", 300);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(stopped, "./hang did not finish within 0.3 seconds and was stopped");
    // Both sleeps last 30 seconds, so a return within 5 shows that the call waited for neither the
    // script nor its background child. The wide margin allows for a slow machine.
    EXPECT_LT(took, std::chrono::seconds(5));
}

// The program stops a command that runs (its exit hook does, when a signal
// ends the program): the command and all it started are gone at once.
TEST(PrintCommand, StoppedWithAllItStartedWhenTheProgramStopsIt) {
    fqtest::ScratchDir dir("fq-cmd");
    write("hang", "#!/bin/sh\nsleep 30 &\necho $! > started.pid\nsleep 30\n");
    fs::permissions("hang", fs::perms::owner_all);
    int looks = 0;
    PrintCommandWatch watch;
    watch.waiting = [&] {
        if (fs::exists("started.pid") && !read("started.pid").empty())
            stop_print_command();
        ++looks;
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run_print_command({"./hang"}, "job.pdf", 10000, watch), "./hang was stopped");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_GT(looks, 0);
    // What it started in the background went with it (gone, or a zombie
    // waiting for the system to reap it).
    const std::string started = read("started.pid");
    ASSERT_FALSE(started.empty());
    // SIGKILL is sent at once but taken when the process next runs.
    const std::string proc = "/proc/" + started.substr(0, started.find('\n')) + "/stat";
    std::string stat = read(proc);
    for (int i = 0; i < 200 && !stat.empty() && stat.find(") Z ") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stat = read(proc);
    }
    EXPECT_TRUE(stat.empty() || stat.find(") Z ") != std::string::npos) << stat;
    stop_print_command(); // none runs: nothing to do
}

struct Cp437Case {
    const char* name;
    std::string utf8;
    std::string cp437;
};

TEST(Cp437OfUtf8, EachCharacterAsItsCellOrTheClosestOne) {
    const Cp437Case cases[] = {
        {"ascii", "lp: printer office", "lp: printer office"},
        {"letters code page 437 has", "Å é ñ ü ß", "\x8F \x82 \xA4 \x81 \xE1"},
        {"letters it lacks, as the plain letter", "Ã õ Ø ł Š", "A o O l S"},
        {"quotes, dashes, ellipsis", "‘a’ “b” – — …", "'a' \"b\" - - ..."},
        {"box drawing and signs it has", "═ ° ±", "\xCD \xF8 \xF1"},
        {"a letter and its accent written after it", "e\xCC\x81", "\x82"},
        {"an accent with no letter goes", "\xCC\x81x", "x"},
        {"control codes stay", "a\tb\x1b", "a\tb\x1b"},
        {"no such character", "🖨 ok", "? ok"},
        {"bytes that are no UTF-8 stay", "G\x94tz \xC3", "G\x94tz \xC3"},
        {"an overlong form is no UTF-8", "\xC0\xAF", "\xC0\xAF"},
    };
    for (const Cp437Case& c : cases)
        EXPECT_EQ(cp437_of_utf8(c.utf8), c.cp437) << c.name;
}

// A job as a report leaves it, with the codes of the default profile.
void make_job(const std::string& prn) {
    // Makes print/ when it is missing; a folder already there is no error.
    fs::create_directories(fs::path(prn).parent_path());
    // The literal is split after each \x1b because a hex escape takes in every hex digit that
    // follows. E and F are hex digits, so "\x1bE" in one piece would be a single escape and not
    // two characters.
    write(prn, "\x1b"
               "EWeek 7\x1b"
               "F\r\nresults\r\n\f");
}

// The renderer program as the build makes it, found as fairquill finds it.
const std::string kRenderer = pdf_renderer_of(FQ_BINARY_DIR "/shell");
// Long enough for any drawing of these tests, slow renderers and all.
constexpr int kDrawingWaitMs = 10000;

void back_to_the_default_drawing() {
    EXPECT_EQ(wait_for_pdfs(kDrawingWaitMs), std::vector<std::string>{}); // none left over
    draw_pdfs_in_process(nullptr);
    draw_pdfs_with_program("");
}

// The two ways a job's PDF is drawn: in this process (fairquill-data) and by
// the renderer program in a process of its own (fairquill). A job's outputs
// come out the same either way.
enum class Drawing { kInProcess, kRenderer };

class FinishPrintJob : public ::testing::TestWithParam<Drawing> {
  protected:
    void SetUp() override {
        if (GetParam() == Drawing::kInProcess)
            draw_pdfs_in_process(reports::render_job_file);
        else
            draw_pdfs_with_program(kRenderer);
    }
    void TearDown() override { back_to_the_default_drawing(); }
};

INSTANTIATE_TEST_SUITE_P(Drawings, FinishPrintJob,
                         ::testing::Values(Drawing::kInProcess, Drawing::kRenderer),
                         [](const auto& info) {
                             return info.param == Drawing::kInProcess ? "InProcess" : "Renderer";
                         });

TEST_P(FinishPrintJob, PdfBesideTheJobAndPrintConfObeyed) {
    fqtest::ScratchDir dir("fq-finish");
    make_recorder(dir.path());
    make_job("print/20261223-2100-0001.prn");

    // Without print.conf: the PDF and nothing run.
    EXPECT_EQ(finish_print_job("print/20261223-2100-0001.prn"), std::vector<std::string>{});
    EXPECT_EQ(read("print/20261223-2100-0001.pdf").substr(0, 5), "%PDF-");
    EXPECT_FALSE(fs::exists("args.txt"));

    write("print.conf", "command = ./record -d office\n");
    EXPECT_EQ(finish_print_job("print/20261223-2100-0001.prn"), std::vector<std::string>{});
    EXPECT_EQ(read("args.txt"), "-d\noffice\nprint/20261223-2100-0001.pdf\n");

    write("print.conf", "command = ./record\nsend = prn\n");
    EXPECT_EQ(finish_print_job("print/20261223-2100-0001.prn"), std::vector<std::string>{});
    EXPECT_EQ(read("args.txt"), "print/20261223-2100-0001.prn\n");

    write("print.conf", "command = ./record\nsend = paper\n");
    const std::vector<std::string> bad = finish_print_job("print/20261223-2100-0001.prn");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_NE(bad[0].find("send is pdf or prn"), std::string::npos) << bad[0];
    EXPECT_NE(bad[0].find("not sent"), std::string::npos) << bad[0];

    write("print.conf", "command = ./no-such-lp\n");
    const std::vector<std::string> missing = finish_print_job("print/20261223-2100-0001.prn");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], "Can't run ./no-such-lp: No such file or directory; the job is in "
                          "print/20261223-2100-0001.prn");
}

TEST_P(FinishPrintJob, AJobWhosePdfCannotBeWrittenKeepsItsPrnAndSaysSo) {
    fqtest::ScratchDir dir("fq-finish");
    make_recorder(dir.path());
    make_job("print/a.prn");
    fs::create_directory("print/a.pdf"); // in the way of the PDF

    write("print.conf", "command = ./record\n");
    const std::vector<std::string> m = finish_print_job("print/a.prn");
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].rfind("No PDF of print/a.prn (the job is kept): print/a.pdf", 0), 0u) << m[0];
    EXPECT_EQ(m[1], "The job was not sent to ./record: it has no PDF");
    EXPECT_TRUE(fs::exists("print/a.prn"));
    EXPECT_FALSE(fs::exists("args.txt"));

    // Sending the printer's bytes does not need the PDF.
    write("print.conf", "command = ./record\nsend = prn\n");
    EXPECT_EQ(finish_print_job("print/a.prn").size(), 1u);
    EXPECT_EQ(read("args.txt"), "print/a.prn\n");
}

// Through the program's own print job: the PDF appears beside every job, and
// a failure is shown on the screen until a key is pressed.
TEST_P(FinishPrintJob, EveryJobOfTheProgramAndItsFailuresOnTheScreen) {
    fqtest::ScratchDir dir("fq-finish");
    ui::kit_init_memory({'x'});
    attach_print_job_outputs(show_print_notice);

    PrintJob job;
    std::fputs("hello\n\f", job.stream());
    const PrintJobResult r = job.close();
    ASSERT_TRUE(r.ok) << r.message;
    // The renderer's drawing may still run: the program goes on meanwhile.
    EXPECT_EQ(wait_for_pdfs(kDrawingWaitMs), std::vector<std::string>{});
    EXPECT_EQ(read(pdf_path_of_job(r.path)).substr(0, 5), "%PDF-");
    EXPECT_EQ(ui::beep_count(), 0);

    write("print.conf", "command = ./no-such-lp\n");
    std::string seen;
    ui::kit_set_key_probe([&] { seen = ui::screen_text(); });
    PrintJob second;
    std::fputs("again\n\f", second.stream());
    const PrintJobResult r2 = second.close();
    ui::kit_set_key_probe(nullptr);
    set_print_job_hook(nullptr);
    ASSERT_TRUE(r2.ok);
    EXPECT_NE(seen.find("Can't run ./no-such-lp: No such file or directory; the job is in"),
              std::string::npos)
        << seen;
    EXPECT_NE(seen.find(r2.path), std::string::npos) << seen; // broken at a blank, not in it
    EXPECT_NE(seen.find("Press any key to continue"), std::string::npos) << seen;
    EXPECT_EQ(ui::beep_count(), 1);
    // The window is gone again after the key.
    EXPECT_EQ(ui::screen_text().find("no-such-lp"), std::string::npos) << ui::screen_text();
    ui::kit_reset();
}

// A printer command's own words come in UTF-8, as the system's programs
// write them, and read right on the screen's code page 437 cells.
TEST_P(FinishPrintJob, ACommandsWordsReadRightOnTheScreen) {
    fqtest::ScratchDir dir("fq-finish");
    make_job("print/a.prn");
    write("lp",
          "#!/bin/sh\necho \"lp: ‘$1’ – impresora “Oficina” sin papel… (Ørsted, señal)\" >&2\n"
          "exit 1\n");
    fs::permissions("lp", fs::perms::owner_all);
    write("print.conf", "command = ./lp\n");
    ui::kit_init_memory({'x'});
    std::string seen;
    ui::kit_set_key_probe([&] { seen = ui::screen_text(); });
    for (const std::string& m : finish_print_job("print/a.prn"))
        show_print_notice(m);
    ui::kit_set_key_probe(nullptr);
    // Broken at a blank over two lines of the notice.
    EXPECT_NE(seen.find("lp: 'print/a.pdf' - impresora \"Oficina\" sin "), std::string::npos)
        << seen;
    EXPECT_NE(seen.find("papel... (Orsted, señal); the job is in print/a.prn"), std::string::npos)
        << seen;
    ui::kit_reset();
}


// ---- the program's way: the renderer's drawing left running ----------------

using Clock = std::chrono::steady_clock;

// A renderer of the test's own: a shell script in the current folder.
std::string make_renderer(const std::string& name, const std::string& body) {
    write(name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(name, fs::perms::owner_all);
    return (fs::current_path() / name).string();
}
// One that takes its time, then draws as the real one does.
std::string slow_renderer(const char* seconds) {
    return make_renderer("slow", std::string("sleep ") + seconds + "\nexec '" + kRenderer +
                                     "' \"$@\"");
}

// The program's hook (attach_print_job_outputs) over a renderer, with what
// it tells kept in told.
class PdfInTheBackground : public ::testing::Test {
  protected:
    void SetUp() override {
        attach_print_job_outputs([this](const std::string& m) { told.push_back(m); });
    }
    void TearDown() override {
        set_print_job_hook(nullptr);
        take_report_outcome();
        back_to_the_default_drawing();
    }
    // Prints a job through the hook; returns its path.
    std::string print_a_job(Clock::duration* took = nullptr) {
        PrintJob job;
        std::fputs("Week 7\nresults\n\f", job.stream());
        const auto start = Clock::now();
        const PrintJobResult r = job.close();
        if (took != nullptr)
            *took = Clock::now() - start;
        EXPECT_TRUE(r.ok) << r.message;
        return r.path;
    }
    fqtest::ScratchDir dir{"fq-background"};
    std::vector<std::string> told;
};

TEST_F(PdfInTheBackground, TheJobIsDoneBeforeItsPdfIsAndThePdfComesWhole) {
    draw_pdfs_with_program(slow_renderer("0.6"));
    Clock::duration took{};
    const std::string job = print_a_job(&took);
    EXPECT_LT(took, std::chrono::milliseconds(400));
    EXPECT_EQ(take_report_outcome(), "Printed: " + job + " (and .pdf)");
    EXPECT_TRUE(pdfs_being_drawn());
    EXPECT_FALSE(fs::exists(pdf_path_of_job(job)));

    // Waiting less than the drawing takes leaves it running.
    const auto start = Clock::now();
    EXPECT_EQ(wait_for_pdfs(100), std::vector<std::string>{});
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_TRUE(pdfs_being_drawn());

    EXPECT_EQ(wait_for_pdfs(kDrawingWaitMs), std::vector<std::string>{});
    EXPECT_FALSE(pdfs_being_drawn());
    EXPECT_EQ(read(pdf_path_of_job(job)).substr(0, 5), "%PDF-");
    EXPECT_EQ(told, std::vector<std::string>{});
}

// A drawing that fails after its job has been reported is told with the
// next job, before what that job's own outputs say.
TEST_F(PdfInTheBackground, APdfThatFailsIsToldAtTheNextJob) {
    struct Case {
        const char* name;
        const char* body; // of the renderer
        std::string reason;
    };
    const Case cases[] = {
        {"it says why", "echo 'print/x.pdf: No space left on device' >&2\nexit 1",
         "print/x.pdf: No space left on device"},
        {"it says nothing", "exit 3", "bad failed (exit code 3)"},
        {"it is killed", "kill -9 $$", "bad ended by signal 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        draw_pdfs_with_program(make_renderer("bad", c.body));
        const std::string first = print_a_job();
        EXPECT_EQ(take_report_outcome(), "Printed: " + first + " (and .pdf)");
        for (int i = 0; i < 500 && pdfs_being_drawn(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(told, std::vector<std::string>{});

        draw_pdfs_with_program(kRenderer);
        write("print.conf", "command = ./no-such-lp\n");
        const std::string second = print_a_job();
        fs::remove("print.conf");
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0], "No PDF of " + first + " (the job is kept): " + c.reason);
        EXPECT_EQ(told[1].rfind("Can't run ./no-such-lp", 0), 0u) << told[1];
        EXPECT_EQ(take_pdf_failures(), std::vector<std::string>{}); // told once
        EXPECT_TRUE(fs::exists(first));
    }
}

TEST_F(PdfInTheBackground, ARendererThatCannotRunIsToldWithItsJob) {
    draw_pdfs_with_program((fs::current_path() / "no-such-renderer").string());
    const std::string job = print_a_job();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "No PDF of " + job + " (the job is kept): can't run " +
                           (fs::current_path() / "no-such-renderer").string() +
                           ": No such file or directory");
    EXPECT_EQ(take_report_outcome(), "Printed: " + job);
    EXPECT_FALSE(pdfs_being_drawn());
}

// The printer command that is to get the PDF gets it whole: the drawing is
// finished for it, while the screen says the job is being sent. One that
// gets the printer's bytes runs at once, the drawing going on beside it.
TEST_F(PdfInTheBackground, ThePrinterCommandGetsTheFinishedPdf) {
    write("take", "#!/bin/sh\ncp \"$1\" got\n");
    fs::permissions("take", fs::perms::owner_all);
    std::vector<std::string> seen;
    PrintCommandWatch watch;
    watch.sending = [&](bool on) { seen.push_back(on ? "sending" : "sent"); };
    watch.waiting = [&] {
        if (seen.back() != "waiting")
            seen.push_back("waiting");
    };
    attach_print_job_outputs([this](const std::string& m) { told.push_back(m); }, watch);
    draw_pdfs_with_program(slow_renderer("0.3"));

    write("print.conf", "command = ./take\n");
    const std::string job = print_a_job();
    EXPECT_EQ(told, std::vector<std::string>{});
    EXPECT_EQ(take_report_outcome(), "Printed: " + job + " (and .pdf), sent to the printer");
    EXPECT_EQ(seen, (std::vector<std::string>{"sending", "waiting", "sent"}));
    EXPECT_FALSE(pdfs_being_drawn());
    EXPECT_EQ(read("got"), read(pdf_path_of_job(job)));
    EXPECT_EQ(read("got").substr(0, 5), "%PDF-");

    write("print.conf", "command = ./take\nsend = prn\n");
    const std::string second = print_a_job();
    EXPECT_EQ(take_report_outcome(), "Printed: " + second + " (and .pdf), sent to the printer");
    EXPECT_EQ(read("got"), read(second));
    EXPECT_TRUE(pdfs_being_drawn());
    EXPECT_EQ(wait_for_pdfs(kDrawingWaitMs), std::vector<std::string>{});
    EXPECT_EQ(read(pdf_path_of_job(second)).substr(0, 5), "%PDF-");
}

// Where the program looks for the renderer: beside itself (the build tree),
// else where the package installs it.
TEST(PdfRenderer, BesideTheProgramElseWhereThePackagePutsIt) {
    fqtest::ScratchDir dir("fq-renderer");
    fs::create_directories("usr/bin");
    fs::create_directories("usr/libexec/fairquill");
    const std::string bin = (dir.path() / "usr/bin").string();
    EXPECT_EQ(pdf_renderer_of(bin), bin + "/fairquill-pdf"); // neither: named for the message
    make_recorder(dir.path());
    fs::copy_file("record", "usr/libexec/fairquill/fairquill-pdf");
    EXPECT_EQ(fs::weakly_canonical(pdf_renderer_of(bin)),
              dir.path() / "usr/libexec/fairquill/fairquill-pdf");
    fs::copy_file("record", "usr/bin/fairquill-pdf");
    EXPECT_EQ(pdf_renderer_of(bin), bin + "/fairquill-pdf");
}

} // namespace
