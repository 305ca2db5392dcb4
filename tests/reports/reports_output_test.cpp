// Print jobs, the page header, the Console/Printer choice, money and points.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reports/print_job.h"
#include "reports/report_output.h"
#include "season/week.h"
#include "tests/reports/reports_support.h"
#include "ui/backend.h"
#include "ui/kit.h"

using reports_test::file_exists;
using reports_test::print_folder_files;
using reports_test::read_file;
using reports_test::same_bytes;
using reports_test::ScratchDir;

namespace {

// ---- print jobs ------------------------------------------------------------

TEST(PrintJob, WritesOneFileWithLineFeedsAsCarriageReturnLineFeedAndNothingElseChanged) {
    ScratchDir dir;
    std::vector<std::string> hooked;
    // The hook gets the path of a finished job; collecting the paths shows that it runs once and
    // with the path that close() returns.
    set_print_job_hook([&](const std::string& path) { hooked.push_back(path); });

    PrintJob job;
    ASSERT_TRUE(job.is_open());
    // Codes with zero bytes, a carriage return of the report's own, a form
    // feed and high bytes all pass unchanged.
    const char raw[] = "\x1bP\x12\x1b~4\0 A\nB\r\n\f\xC9\xCD\n\n";
    // The length is taken from the array because the text has a zero byte inside, where a C string
    // would end. The 1 leaves out the terminator of the literal.
    const std::string text(raw, sizeof raw - 1);
    std::fwrite(text.data(), 1, text.size(), job.stream());
    EXPECT_TRUE(same_bytes(text, job.text())) << "the text as the report wrote it";
    EXPECT_TRUE(print_folder_files().empty()) << "nothing is written before the close";
    const PrintJobResult r = job.close();
    // The hook refers to a local vector, so it is cleared before the ASSERT that could end the
    // test.
    set_print_job_hook(nullptr);

    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(print_folder_files(), std::vector<std::string>{r.path});
    // Each line feed gains a carriage return, even one that already has it: "B\r\n" becomes
    // "B\r\r\n".
    const char job_bytes[] = "\x1bP\x12\x1b~4\0 A\r\nB\r\r\n\f\xC9\xCD\r\n\r\n";
    EXPECT_TRUE(same_bytes(std::string(job_bytes, sizeof job_bytes - 1), read_file(r.path)));
    EXPECT_EQ(hooked, std::vector<std::string>{r.path});
    // print/YYYYMMDD-HHMMSS-NNNN.prn
    ASSERT_EQ(r.path.size(), std::string("print/20261223-204501-0001.prn").size()) << r.path;
    // The date and time vary, so only the length of the path and its end are checked; the first
    // job in a new folder has number 1.
    EXPECT_EQ(r.path.substr(r.path.size() - 9), "-0001.prn");

    EXPECT_FALSE(job.close().ok) << "a job is finished once";
}

TEST(PrintJob, JobsSortInTheOrderTheyWereMadeAndNeverOverwriteOneAnother) {
    ScratchDir dir;
    std::vector<std::string> paths;
    // Twelve jobs go past 9, where names would sort wrongly if the number had no leading zeros.
    for (int i = 0; i < 12; ++i) {
        PrintJob job;
        std::fprintf(job.stream(), "job %d\n", i);
        const PrintJobResult r = job.close();
        ASSERT_TRUE(r.ok) << r.message;
        paths.push_back(r.path);
    }
    // Equal lists also show that no two jobs got the same path.
    EXPECT_EQ(print_folder_files(), paths) << "sorted names are the jobs in order";
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(read_file(paths[static_cast<std::size_t>(i)]),
                  "job " + std::to_string(i) + "\r\n");
}

TEST(PrintJob, AnEmptyJobIsAnEmptyFile) {
    ScratchDir dir;
    PrintJob job;
    // Closing without any text still succeeds and makes a file.
    const PrintJobResult r = job.close();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(read_file(r.path), "");
}

// Claims to accept 100 bytes in all without writing them, then fails. A call for 502 bytes returns
// 100, and the next one fails with ENOSPC. Only that failing call sets the count back to 0, so a
// job must run into it for the next use to start afresh.
ssize_t disk_full_after_100(int /*fd*/, const void* /*data*/, std::size_t size) {
    static std::size_t written = 0;
    if (written >= 100) {
        written = 0;
        errno = ENOSPC;
        return -1;
    }
    const std::size_t n = std::min<std::size_t>(size, 100 - written);
    written += n;
    return static_cast<ssize_t>(n);
}

TEST(PrintJob, AJobThatCannotBeWrittenWholeLeavesNoJobAndSaysWhy) {
    ScratchDir dir;
    int hooked = 0;
    set_print_job_hook([&](const std::string&) { ++hooked; });

    set_print_job_write(disk_full_after_100);
    PrintJob full;
    // 500 characters and a line end, well over the 100 bytes accepted.
    std::fprintf(full.stream(), "%s\n", std::string(500, 'x').c_str());
    const PrintJobResult r = full.close();
    set_print_job_write(nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("No space left on device"), std::string::npos) << r.message;
    EXPECT_TRUE(print_folder_files().empty()) << "no part of the job is left in print/";

    // A file named print stands where the folder would be made.
    std::filesystem::remove("print");
    // A plain file of that name keeps the folder from being made, so this job fails for another
    // reason than a full disk.
    reports_test::write_file("print", "not a folder");
    PrintJob blocked;
    std::fputs("text\n", blocked.stream());
    const PrintJobResult b = blocked.close();
    EXPECT_FALSE(b.ok);
    EXPECT_NE(b.message.find("print"), std::string::npos) << b.message;
    // The file in the way must survive the failed job.
    EXPECT_EQ(read_file("print"), "not a folder");

    set_print_job_hook(nullptr);
    EXPECT_EQ(hooked, 0) << "a job not written is never passed on as printed";
}

// A disk that takes the first 100 bytes of a job and then is full.
ssize_t disk_full_after_100_written(int fd, const void* data, std::size_t size) {
    // Counts across calls and starts again at 0 only after a failure, as in the function above.
    // Here the bytes really are written, so a part of the job exists that has to be cleaned up.
    static std::size_t written = 0;
    if (written >= 100) {
        written = 0;
        errno = ENOSPC;
        return -1;
    }
    // The request is cut to what is left of the 100 bytes, and only bytes that write() reports as
    // taken are counted.
    const ssize_t n = ::write(fd, data, std::min<std::size_t>(size, 100 - written));
    if (n > 0)
        written += static_cast<std::size_t>(n);
    return n;
}

// A job goes to its file in blocks while the report writes; what the report
// wrote so far is still there to read whole, also once the disk is full, and
// a job given up leaves nothing.
TEST(PrintJob, TextSoFarIsTheReportsTextAndADiscardedJobLeavesNothing) {
    std::string text;
    // Mixes plain line feeds, line ends with their own carriage return and form feeds, so text()
    // would differ if it returned the converted bytes of the file.
    for (int i = 0; text.size() < 200000; ++i) // more than a few blocks
        text += "line " + std::to_string(i) + (i % 7 == 0 ? "\r\n" : "\n") + (i % 60 ? "" : "\f");
    for (const bool disk_full : {false, true}) {
        ScratchDir dir;
        set_print_job_write(disk_full ? disk_full_after_100_written : nullptr);
        PrintJob job;
        // Written in two halves, so text() is read once in the middle of the job and must not
        // disturb what follows.
        std::fwrite(text.data(), 1, text.size() / 2, job.stream());
        EXPECT_TRUE(job.text() == text.substr(0, text.size() / 2)) << disk_full;
        std::fwrite(text.data() + text.size() / 2, 1, text.size() - text.size() / 2, job.stream());
        EXPECT_TRUE(job.text() == text) << disk_full;
        EXPECT_TRUE(print_folder_files().empty()) << "nothing shows before the close";
        // Discarded while the disk still counts as full, so giving up a job must work then too. A
        // later close() reports failure.
        job.discard();
        set_print_job_write(nullptr);
        EXPECT_TRUE(print_folder_files().empty()) << disk_full;
        EXPECT_FALSE(job.close().ok);
    }
}

// Text written in pieces of many sizes reaches text() and the file whole
// and in order across the job's blocks, also when a line end's carriage
// return is the last byte of a block (the text after the "x" puts every
// carriage return at an odd place of the job), and when the disk fills up
// on the way.
TEST(PrintJob, TextInPiecesKeepsItsOrderAcrossTheJobsBlocks) {
    std::string lines;
    for (int i = 0; lines.size() < 300000; ++i)
        lines += "line " + std::to_string(i) + (i % 60 ? "\n" : "\n\f");
    // In the second text the "x" is byte 0, and the pairs put carriage returns at 1, 3, 5 and so
    // on. A block of even length ends on an odd offset, and so on a carriage return.
    for (const std::string& text : {lines, "x" + std::string(200000, '\n')}) {
        for (const bool disk_full : {false, true}) {
            ScratchDir dir;
            set_print_job_write(disk_full ? disk_full_after_100_written : nullptr);
            PrintJob job;
            std::size_t at = 0;
            for (int piece = 0; at < text.size(); ++piece) {
                // Pieces grow by 37 bytes, 1000, 1037, 1074 and so on, so their ends fall at
                // changing places within the blocks. The last piece is whatever remains.
                const std::size_t n = std::min<std::size_t>(text.size() - at, 1000 + 37 * piece);
                std::fwrite(text.data() + at, 1, n, job.stream());
                at += n;
            }
            std::fputs("end\n", job.stream());
            // Holds on a full disk too: what the report wrote stays readable although the job
            // cannot be finished. The comparison sits inside EXPECT_TRUE, so a failure does not
            // print both long texts.
            EXPECT_TRUE(job.text() == text + "end\n") << disk_full;
            const PrintJobResult r = job.close();
            set_print_job_write(nullptr);
            EXPECT_EQ(r.ok, !disk_full) << r.message;
            if (!disk_full) {
                EXPECT_TRUE(read_file(r.path) == print_job_bytes(text + "end\n"));
            }
        }
    }
}

TEST(PrintJob, TheNullDeviceCreatesNoFile) {
    ScratchDir dir;
    // The stream takes text and closes without error, yet the folder stays empty, with no file
    // named after a printer port either.
    std::FILE* lpt2 = open_null_device();
    ASSERT_NE(lpt2, nullptr);
    std::fputs("dropped\n", lpt2);
    EXPECT_EQ(std::fclose(lpt2), 0);
    EXPECT_FALSE(file_exists("lpt2"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// ---- the page header ---------------------------------------------------------

std::string header_bytes(int week, std::int32_t stamp) {
    // The header takes the week from this global and the stamp as an argument, so the week is set
    // before printing.
    CurrentWeek = static_cast<std::int16_t>(week);
    char* out = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&out, &size);
    print_page_header(f, stamp);
    // Closing the memory stream completes the buffer and its size, so both are used only
    // afterwards. The size keeps zero bytes of the printer codes in the copy, and the buffer is
    // then the caller's to free.
    std::fclose(f);
    std::string s(out, size);
    std::free(out);
    return s;
}

TEST(PageHeader, WeekStampSmallPrintTitleInBoldWithTheDefaultCodes) {
    printer_profile = default_printer_profile();
    // The length 11 is given because both ~ codes end in a zero byte, which would otherwise cut
    // the string short: 3 + 4 + 4 bytes.
    const std::string normal("\x1bP\x12\x1b~4\0\x1b~5\0", 11);
    // The literals are split after some escapes because a hex escape takes in every hex digit that
    // follows; "\x1b" joined to "E" would be read as one longer number. Week 7 and stamp 12 appear
    // as 07-00012.
    const std::string expected =
        normal + std::string(73, ' ') + "\x1bP\x0f" + "\x1bS\x01" + "07-00012\n\n" + "\x1bT" +
        normal + std::string(36, ' ') +
        "\x1b"
        "E" +
        "FAIRQUILL\n" +
        "\x1b"
        "F" +
        "\x1bS\x01" + "                    THE ORIGINAL FAIRQUILL ASSOCIATION\n\n" + "\x1bT";
    EXPECT_TRUE(same_bytes(expected, header_bytes(7, 12)));
    EXPECT_NE(header_bytes(3, 0).find("03-00000\n\n"), std::string::npos);

    // Codes the profile leaves empty print nothing.
    printer_profile = PrinterProfile{};
    EXPECT_TRUE(same_bytes(std::string(73, ' ') + "51-99999\n\n" + std::string(36, ' ') +
                               "FAIRQUILL\n" +
                               "                    THE ORIGINAL FAIRQUILL ASSOCIATION\n\n",
                           header_bytes(51, 99999)));
    // Profile and week are globals shared with the other tests of this program, so both are put
    // back.
    printer_profile = default_printer_profile();
    CurrentWeek = 0;
}

// ---- the Console/Printer choice ------------------------------------------------

TEST(ChooseOutput, ConsolePrinterOrNone) {
    struct Case {
        std::vector<int> keys;
        int result;
    };
    // A letter only moves the choice: 'p' then 'c' then Enter gives Console. Enter alone also
    // gives Console, so that is where the menu starts.
    const Case cases[] = {
        {{'p', 'c', kKeyEnter}, kOutputConsole},
        {{'P', kKeyEnter}, kOutputPrinter},
        {{kKeyEnter}, kOutputConsole},
        {{kKeyDown, kKeyEnter}, kOutputPrinter},
        {{kKeyEsc}, kOutputNone},
    };
    for (const Case& c : cases) {
        ui::kit_init_memory(c.keys);
        std::string shown;
        // The probe overwrites the text at each key, leaving the rows as they were at the last
        // read. Rows 15 and 16 are read because the menu is placed at row 15.
        ui::kit_set_key_probe([&] { shown = ui::screen_line(15) + "|" + ui::screen_line(16); });
        EXPECT_EQ(choose_output(15, 38), c.result);
        EXPECT_NE(shown.find(" Console "), std::string::npos) << shown;
        EXPECT_NE(shown.find(" Printer "), std::string::npos) << shown;
        EXPECT_EQ(ui::screen_text().find("Console"), std::string::npos)
            << "the menu is gone afterwards";
        // The probe refers to a string local to this round, so it is removed before the round
        // ends.
        ui::kit_set_key_probe(nullptr);
        ui::kit_reset();
    }
}

// ---- money and points ----------------------------------------------------------

TEST(FormatMoney, CommasBetweenDigitGroupsSignInFront) {
    // 999 and 1000 lie on either side of the first comma, and -123 shows that the sign does not
    // count as a digit and draw one in. The smallest value is written as a subtraction because
    // 2147483648 does not fit the type, nor does its amount without the sign.
    const std::pair<std::int32_t, const char*> cases[] = {
        {1234567, "1,234,567"},
        {999, "999"},
        {0, "0"},
        {1000, "1,000"},
        {-1234, "-1,234"},
        {-123, "-123"},
        {-123456, "-123,456"},
        {-1, "-1"},
        {2147483647, "2,147,483,647"},
        {-2147483647 - 1, "-2,147,483,648"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_STREQ(format_money(amount), text) << amount;
}

TEST(PointsText, NegativeFiguresKeepTheirSign) {
    struct Case {
        int tenths;
        const char* whole;
        const char* text3; // width 3, as the ranked sections print it
    };
    // The whole part is cut towards zero, so -25 tenths give -2 and not -3. For -5 it is 0, which
    // has no sign of its own, so the minus must be added to give "-0". A zero tenth is printed as
    // two blanks, which keeps "pts" in the same column: " 12   pts" under " 12.5 pts".
    const Case cases[] = {
        {120, "12", " 12   pts"}, {125, "12", " 12.5 pts"}, {0, "0", "  0   pts"},
        {5, "0", "  0.5 pts"},    {-5, "-0", " -0.5 pts"},  {-20, "-2", " -2   pts"},
        {-25, "-2", " -2.5 pts"}, {-1, "-0", " -0.1 pts"},  {1235, "123", "123.5 pts"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(whole_points(c.tenths), c.whole) << c.tenths;
        EXPECT_EQ(points_text(c.tenths, 3), c.text3) << c.tenths;
    }
}

} // namespace
