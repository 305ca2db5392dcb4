// Select Printer over prlist.dat, and the printer test page.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reports/print_job.h"
#include "reports/printer_profile.h"
#include "shell/printer_select.h"
#include "shell/startup.h"
#include "tests/shell/shell_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace {

using shell_test::read_file;
using shell_test::ScratchDir;
using shell_test::write_file;

// Follows a printer choice from the list file to the bytes of the test page. The first tests read
// a list in pieces and then as names; the SelectPrinter fixture runs the dialog with scripted keys
// and keeps a snapshot whenever a key is asked for; the last ones compare the test page byte by
// byte. A choice is written to qvlprint.dat and loaded into the global printer_profile, so tests
// that change it remove the file and load again, which brings the defaults back for the next test.
// pieces_of calls read_printer_list_line until it reports the end.
std::vector<std::string> pieces_of(const std::string& bytes) {
    write_file("list.txt", bytes);
    std::FILE* f = std::fopen("list.txt", "r");
    std::vector<std::string> out;
    std::string line;
    while (read_printer_list_line(f, &line)) {
        out.push_back(line);
    }
    std::fclose(f);
    return out;
}

// One file content and the pieces that reading it to the end must give.
struct PieceCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> pieces;
};

// Has to stay above kPieceCases, which copies it while being initialised: within one source file
// such objects are set up in the order they are written.
const std::string kX126(126, 'x');

// A piece ends after a newline or at 126 characters, whichever comes first, and keeps its newline.
// So 300 x's and a newline come as 126, 126 and 48 with the newline, while after exactly 126 the
// newline is a piece of its own. CR LF turns into one newline but a lone CR stays, zero bytes pass
// through, and the end of the file closes a last piece that has no newline.
const PieceCase kPieceCases[] = {
    {"lines", "ab\ncd\n", {"ab\n", "cd\n"}},
    {"no_final_newline", "ab\ncd", {"ab\n", "cd"}},
    {"dos_line_ends", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
    {"lone_carriage_return", "a\rb\r", {"a\rb\r"}},
    {"long_line_in_pieces",
     std::string(300, 'x') + "\n",
     {kX126, kX126, std::string(48, 'x') + "\n"}},
    {"newline_after_126", kX126 + "\nz", {kX126, "\n", "z"}},
    {"binary_bytes", std::string("\xFF\0z\n\x1B", 5), {std::string("\xFF\0z\n", 4), "\x1B"}},
    {"empty_file", "", {}},
    {"empty_lines", "\n\n", {"\n", "\n"}},
};

class PrinterListLines : public ::testing::TestWithParam<PieceCase> {
  protected:
    // Gives each case a directory of its own for the list.txt that pieces_of writes.
    ScratchDir dir_;
};

TEST_P(PrinterListLines, ReadInPiecesOfAtMost126) {
    EXPECT_EQ(pieces_of(GetParam().bytes), GetParam().pieces);
}

// GoogleTest takes only letters, digits and underscores in these names and wants them unique, so
// the name of a new case has to keep to that.
INSTANTIATE_TEST_SUITE_P(Files, PrinterListLines, ::testing::ValuesIn(kPieceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Twelve code lines whose first line tells the entries apart.
std::string codes(const std::string& first) {
    std::string s = first + "\n";
    for (int i = 1; i < 12; ++i) {
        s += std::to_string(i) + "\n";
    }
    return s;
}

// The two Laser entries differ only in their first code line, so the name alone cannot tell which
// one was chosen. Short One has one code line instead of twelve and stands last, where the file
// ends early.
const std::string kList = "Dot Matrix! the built-in codes\n" + codes("27 80 18") + "Laser\n" +
                          codes("27 40") + "Laser\n" + codes("27 41") + "Short One\n27 80\n";

TEST(PrinterNames, EveryEntryInFileOrderWithoutCommentsAndCutTo63) {
    ScratchDir dir;
    // The long name has 70 letters before its exclamation mark, so it is the limit of 63 that cuts
    // it and not the comment. The last entry has a single code line without a final newline and
    // must still be listed.
    write_file("prlist.dat", "Dot Matrix! the built-in codes\n" + codes("1") +
                                 std::string(70, 'n') + "!\n" + codes("2") + "Short One\n27 80");
    std::FILE* f = std::fopen("prlist.dat", "r");
    std::vector<std::string> names = read_printer_names(f);
    std::fclose(f);
    EXPECT_EQ(names, (std::vector<std::string>{"Dot Matrix", std::string(63, 'n'), "Short One"}));
}

// Takes the first length bytes only: a zero byte inside a code counts, and whatever lies past the
// length does not.
std::vector<int> bytes_of(const PrinterCode& c) {
    return std::vector<int>(c.bytes, c.bytes + c.length);
}

// The demo league's list: the built-in codes' printer first, then two more.
TEST(PrinterNames, DemoListStartsWithTheBuiltInCodes) {
    ScratchDir dir;
    std::FILE* f = std::fopen(FQ_SOURCE_DIR "/data/demo/prlist.dat", "r");
    ASSERT_NE(f, nullptr);
    const std::vector<std::string> names = read_printer_names(f);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Dot Matrix (built-in)", "Dot Matrix, no small print",
                                        "Plain Text (no codes)"}));
    // Reading the names has used up the file, so find_printer_entry has to go back by itself. The
    // call after it gets a name but no index and depends on where this one leaves f, so the order
    // of the two matters.
    ASSERT_TRUE(find_printer_entry(f, 0, names[0]));
    EXPECT_TRUE(write_printer_profile(f, names[0], "qvlprint.dat").written);
    std::fclose(f);
    load_printer_profile();
    const PrinterProfile d = default_printer_profile();
    // A code line holds ten numbers, so the built-in normal pitch is given
    // without its closing ESC ~ 5 0.
    EXPECT_EQ(bytes_of(printer_profile.normal_pitch),
              (std::vector<int>{27, 80, 18, 27, 126, 52, 0}));
    // Starts at 1 because code 0 is the normal pitch, the one that differs: its eleven bytes are
    // one too many for a line of ten, and dropping the whole last sequence leaves seven.
    for (int i = 1; i < kPrinterCodes; ++i) {
        EXPECT_EQ(bytes_of(printer_profile.code(i)), bytes_of(d.code(i))) << i;
    }
    std::remove("qvlprint.dat");
    load_printer_profile();
}

// The screen as the user saw it when a key was asked for: the CP437 bytes
// and the attributes of every cell.
struct Snapshot {
    // One string for each screen row and one char for each column, so both are indexed by row,
    // then column.
    std::vector<std::string> chars, attrs;
    // Near the right edge substr gives fewer than n characters, and it throws if col lies beyond
    // the row.
    std::string text(int row, int col, int n) const { return chars[row].substr(col, n); }
    // The cast keeps attributes of 128 and above from coming out negative where char is signed.
    int attr(int row, int col) const { return static_cast<unsigned char>(attrs[row][col]); }
};

// Copies every cell, because the dialog draws over the live screen as soon as it has its key.
Snapshot snapshot() {
    Snapshot s;
    for (int r = 0; r < kScreenRows; ++r) {
        std::string c, a;
        for (int col = 0; col < kScreenCols; ++col) {
            c += static_cast<char>(ui::screen_char(r, col));
            a += static_cast<char>(ui::screen_attr(r, col));
        }
        s.chars.push_back(c);
        s.attrs.push_back(a);
    }
    return s;
}

// The whole selection on the in-memory screen.
class SelectPrinter : public ::testing::Test {
  protected:
    // The screen has to exist before start_up draws on it, and the probe is set last so that
    // screens_ begins with the first key of the code under test.
    void SetUp() override {
        dir_ = std::make_unique<ScratchDir>();
        ui::kit_init_memory();
        start_up();
        ui::kit_set_key_probe([this] { screens_.push_back(snapshot()); });
    }
    // The profile file is removed and the profile loaded again while the scratch directory still
    // exists; only then is the directory given up.
    void TearDown() override {
        ui::kit_set_key_probe(nullptr);
        ui::kit_reset();
        std::remove("qvlprint.dat");
        load_printer_profile();
        dir_.reset();
    }
    // The screen when the n-th key was asked for (from 1).
    const Snapshot& at_key(std::size_t n) { return screens_.at(n - 1); }

    std::vector<Snapshot> screens_;

  private:
    std::unique_ptr<ScratchDir> dir_;
};

TEST_F(SelectPrinter, ChoosingAnEntryWritesItsLinesAndLoadsTheProfile) {
    write_file("prlist.dat", kList);
    // Two Downs reach the third entry, the second Laser. With seven keys, screens 1 to 3 are the
    // list, 4 the question, 5 and 6 the question again after F1 and Left, and 7 the notice.
    ui::kit_push_keys({kKeyDown, kKeyDown, kKeyEnter, kKeyF1, kKeyLeft, 'Y', 'x'});
    select_printer();

    // The list, the question (an F1 and an arrow change nothing), the notice.
    EXPECT_EQ(at_key(1).text(4, 22, 18), "\xCD<Select Printer>\xCD");
    EXPECT_EQ(at_key(1).text(5, 22, 10), "Dot Matrix");
    EXPECT_EQ(at_key(1).text(8, 22, 9), "Short One");
    EXPECT_EQ(at_key(4).text(10, 13, 36), "Are you sure you wish to make: Laser");
    EXPECT_EQ(at_key(4).attr(10, 13), 10);
    EXPECT_EQ(at_key(4).text(11, 13, 30), "The new printer type (Y/N) ?  ");
    EXPECT_EQ(at_key(4).attr(11, 13), 9);
    EXPECT_EQ(at_key(6).chars, at_key(4).chars);
    EXPECT_EQ(at_key(7).text(10, 13, 34), "Fairquill is now setup for: Laser ");
    EXPECT_EQ(at_key(7).text(11, 13, 31), "Press any key to continue .... ");

    // The second of the two entries named Laser: its own codes.
    EXPECT_EQ(read_file("qvlprint.dat"), "Laser\n" + codes("27 41"));
    EXPECT_EQ(bytes_of(printer_profile.normal_pitch), (std::vector<int>{27, 41}));
    EXPECT_EQ(bytes_of(printer_profile.italic_off), (std::vector<int>{11}));
    EXPECT_EQ(win_current(), status_window);
    EXPECT_EQ(ui::screen_line(10).find("Fairquill is now"), std::string::npos);
}

// The list of prlist.dat's entries in file order, the first highlighted.
const char kPrinterList[] = R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                The Original FAIRQUILL System for 0                           ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                    ╔═<Select Printer>═╗                                      ║
║                    ║Dot Matrix        ║                                      ║
║                    ║Laser             ║                                      ║
║                    ║Laser             ║                                      ║
║                    ║Short One         ║                                      ║
║                    ╚══════════════════╝                                      ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                                                                              ║
║           Keys: Ctrl-Enter (or Ctrl-J, F10) saves  -  Esc cancels            ║
║                           The Current Week is: 00                            ║
╚══════════════════════════════════════════════════════════════════════════════╝)";

// The attributes: the screen (blank), the list (b), its title (t), the
// highlighted entry (f), the week (s).
const std::map<char, int> kPrinterListAttrs = {{' ', 1}, {'b', 9}, {'t', 10}, {'f', 31}, {'s', 13}};

// Each letter is looked up in kPrinterListAttrs, where a blank stands for 1. The title row is
// sixteen title cells with two border cells on either side, and the highlight fills all 18 columns
// inside the frame, not just the ten letters of Dot Matrix.
const char kFirstHighlighted[] = R"(




                     bbttttttttttttttttbb
                     bffffffffffffffffffb
                     bbbbbbbbbbbbbbbbbbbb
                     bbbbbbbbbbbbbbbbbbbb
                     bbbbbbbbbbbbbbbbbbbb
                     bbbbbbbbbbbbbbbbbbbb













                            sssssssssssssssssssssss

)";

// After Down the highlight is on the second entry; only its two rows are
// drawn, the rest of the screen is as at first.
const char kSecondHighlighted[] = R"(





                     bbbbbbbbbbbbbbbbbbbb
                     bffffffffffffffffffb


















)";

TEST_F(SelectPrinter, ListAsTheUserSeesIt) {
    write_file("prlist.dat", kList);
    int asked = 0;
    // Takes the place of the fixture's probe, so screens_ stays empty here and the comparison runs
    // on the live screen while the list is up.
    ui::kit_set_key_probe([&] {
        ++asked;
        // The same picture serves for both keys, since moving the highlight changes attributes and
        // no characters.
        expect_screen(kPrinterList);
        if (asked == 1) {
            expect_screen_attrs(kFirstHighlighted, kPrinterListAttrs);
        } else {
            // This map has no entry for a blank, so blank cells are not compared; the title, for
            // one, still has attribute 10.
            expect_screen_attrs(kSecondHighlighted, {{'b', 9}, {'f', 31}});
        }
    });
    ui::kit_push_keys({kKeyDown, kKeyEsc});
    select_printer();
    // The probe refers to the local variable asked, so it is taken out before that goes out of
    // scope.
    ui::kit_set_key_probe(nullptr);
    // Proves that the comparisons inside the probe ran at all: once before Down and once before
    // Esc.
    EXPECT_EQ(asked, 2);
}

TEST_F(SelectPrinter, CommentIsNotPartOfTheNameAndAShortEntryKeepsDefaults) {
    write_file("prlist.dat", kList);
    ui::kit_push_keys({kKeyEnter, 'y', 'x'});
    select_printer();
    EXPECT_EQ(read_file("qvlprint.dat"), "Dot Matrix\n" + codes("27 80 18"));

    // Typing S moves the highlight to Short One, the only entry with that first letter.
    ui::kit_push_keys({'S', kKeyEnter, 'y', 'x'});
    select_printer();
    EXPECT_EQ(read_file("qvlprint.dat"), "Short One\n27 80\n");
    EXPECT_EQ(bytes_of(printer_profile.normal_pitch), (std::vector<int>{27, 80}));
    // The Dot Matrix profile loaded a moment ago had given pitch_12 other bytes. Codes that an
    // entry lacks therefore come from the defaults and not from the profile loaded before.
    EXPECT_EQ(bytes_of(printer_profile.pitch_12), bytes_of(default_printer_profile().pitch_12));
}

TEST_F(SelectPrinter, NoAndEscAndLeavingTheListChangeNothing) {
    write_file("prlist.dat", kList);
    // start_up ran before this file existed, so it is loaded by hand. Its code 1 2 differs from
    // the default, so falling back to the defaults would also be noticed below.
    write_file("qvlprint.dat", "Old\n1 2\n");
    load_printer_profile();
    for (const std::vector<int>& keys : std::vector<std::vector<int>>{
             {kKeyEnter, 'n'}, {kKeyEnter, 'N'}, {kKeyEnter, kKeyEsc}, {kKeyEsc}}) {
        // Emptied for each round, so that the count below means one screen for each key: no notice
        // waited for a further one.
        screens_.clear();
        ui::kit_push_keys(keys);
        select_printer();
        EXPECT_EQ(screens_.size(), keys.size());
        EXPECT_EQ(read_file("qvlprint.dat"), "Old\n1 2\n");
        EXPECT_EQ(bytes_of(printer_profile.normal_pitch), (std::vector<int>{1, 2}));
        EXPECT_EQ(win_current(), status_window);
    }
}

TEST_F(SelectPrinter, WithoutTheListNothingIsShown) {
    // No prlist.dat is written and no key is pushed, so select_printer has to return without
    // asking for one.
    const std::string before = ui::screen_text();
    select_printer();
    EXPECT_TRUE(screens_.empty());
    EXPECT_EQ(ui::screen_text(), before);
    EXPECT_FALSE(shell_test::file_exists("qvlprint.dat"));
}

TEST_F(SelectPrinter, EntryGoneFromTheFileIsReportedInTheWindow) {
    write_file("prlist.dat", kList);
    write_file("qvlprint.dat", "Old\n1 2\n");
    load_printer_profile();
    // While the list is up, the file loses all but its first entry.
    ui::kit_set_key_probe([this] {
        screens_.push_back(snapshot());
        // The names were read before the first key was asked for, so the list goes on offering
        // entries that the file no longer has.
        if (screens_.size() == 1) {
            write_file("prlist.dat", "Dot Matrix\n" + codes("1"));
        }
    });
    // Down and Enter take the first Laser. The entry is looked up again before the question is
    // put, so the third key, y, answers the error message and not the question.
    ui::kit_push_keys({kKeyDown, kKeyEnter, 'y'});
    select_printer();
    ASSERT_EQ(screens_.size(), 3u);
    EXPECT_EQ(at_key(3).text(10, 13, 27), "Error reading printer file ");
    EXPECT_EQ(at_key(3).attr(10, 13), 13);
    EXPECT_EQ(read_file("qvlprint.dat"), "Old\n1 2\n");
    EXPECT_EQ(bytes_of(printer_profile.normal_pitch), (std::vector<int>{1, 2}));
    EXPECT_EQ(win_current(), status_window);
}

TEST_F(SelectPrinter, ProfileThatCannotBeWrittenIsReportedAndKeepsTheOldChoice) {
    write_file("prlist.dat", kList);
    // A directory of that name keeps the profile from being written there.
    std::filesystem::create_directory("qvlprint.dat");
    ui::kit_push_keys({kKeyEnter, 'y', 'x'});
    select_printer();
    ASSERT_EQ(screens_.size(), 3u);
    EXPECT_EQ(at_key(3).text(10, 13, 26), "Can't write qvlprint.dat: ");
    EXPECT_EQ(at_key(3).text(11, 13, 31), "Press any key to continue .... ");
    EXPECT_TRUE(std::filesystem::is_directory("qvlprint.dat"));
    // Nothing may be left behind under the .new name either.
    EXPECT_FALSE(shell_test::file_exists("qvlprint.dat.new"));
    EXPECT_EQ(bytes_of(printer_profile.normal_pitch),
              bytes_of(default_printer_profile().normal_pitch));
    std::filesystem::remove("qvlprint.dat");
}

// Returns the page as a string. The position after writing is the page's length, the rewind is
// required between writing and reading one stream, and the string is cut to what fread returned,
// so a short read shows as a difference.
std::string test_page(const PrinterProfile& p) {
    std::FILE* f = std::tmpfile();
    write_test_page(f, p);
    std::string bytes(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
}

// The length is spelled out because two of the bytes are zero. The sequences take 3 + 4 + 4 = 11
// bytes; without the length the string would stop before the first zero, after six.
const std::string kNormal = std::string("\x1bP\x12\x1b~4\0\x1b~5\0", 11);
// The part before the bold lines, the same in both expected pages. Each pitch code comes before
// the newline of the ruler it applies to, and the normal pitch stands at both ends.
const std::string kRulers =
    "\n\nFairquill Printer Options Test:\n" + kNormal +
    "\n|<--- 2  inches --->|    10 Characters per inch"
    "\x1bM\x12"
    "\n|<----- 2  inches ----->|     12 Characters per inch"
    "\x1bP\x0f"
    "\n|<---------- 2  inches ---------->|        17 Characters per inch"
    "\x1bM\x0f"
    "\n|<------------- 2  inches ------------->|         20 Characters per inch" +
    kNormal;
// A hex escape takes in every hex digit that follows, so \x1b is closed in its own literal before
// 4 and 5 here, and before E and F in the tests below; joined up, \x1b4 would be read as a single
// number.
const std::string kTail = std::string("\x1b-\0", 3) +
                          "\x1b"
                          "4\nThis line is 10 CPI ITALLIC\x1b"
                          "5\x1bM\x0f\x1bS\x01\nTHIS LINE IS 20 CPI SUBSCRIPT\x1bT" +
                          kNormal + "\n\n----- END of TEST -----\n\f";

TEST(TestPage, UnderTheDefaultProfile) {
    // Bold goes off after the first line and on again for the third. Underlining stays on through
    // the second and third lines and is switched off by the first three bytes of kTail.
    const std::string expected = kRulers +
                                 "\x1b"
                                 "E\nThis line is 10 CPI and BOLD PRINT\x1b"
                                 "F\x1b-\x01\nThis line is 10 CPI and UNDERLINED\x1b"
                                 "E\nThis line is 10 CPI BOLD PRINT and UNDERLINED\x1b"
                                 "F" +
                                 kTail;
    EXPECT_EQ(test_page(default_printer_profile()), expected);
}

TEST(TestPage, TestPrinterWritesThePageUnderTheLoadedProfileAsOneJob) {
    ScratchDir dir;
    // Four blank code lines come first, which makes the two bold codes the fifth and sixth.
    write_file("qvlprint.dat", "Bold only\n\n\n\n\n27 69\n27 70\n");
    load_printer_profile();
    test_printer();
    std::vector<std::filesystem::path> jobs;
    for (const auto& e : std::filesystem::directory_iterator("print")) {
        if (e.path().extension() == ".prn") {
            jobs.push_back(e.path());
        }
    }
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(read_file(jobs[0].string()), print_job_bytes(test_page(printer_profile)));
    // A blank code line gives an empty code, unlike a line missing at the end, which leaves the
    // default as it does for Short One.
    EXPECT_EQ(printer_profile.normal_pitch.length, 0);
    std::remove("qvlprint.dat");
    load_printer_profile();
}

// Has the shape of the system's write call and fails as that does on a full disk: -1 with errno
// set, which is where the reason in the message comes from.
ssize_t disk_full(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

TEST_F(SelectPrinter, TestPageThatCannotBeWrittenIsShown) {
    set_print_job_write(disk_full);
    test_printer();
    // Put back before the assertions, because a failing ASSERT leaves the test at once and later
    // print jobs would go on failing.
    set_print_job_write(nullptr);
    ASSERT_EQ(screens_.size(), 1u);
    std::string shown;
    // The rows are joined so that the check does not depend on which row the message is in.
    for (const std::string& row : screens_[0].chars) {
        shown += row + "\n";
    }
    EXPECT_NE(shown.find("The print job was not written whole: No space left on device"),
              std::string::npos)
        << shown;
    // A missing print directory and an empty one both pass; what may not remain is a partial job.
    EXPECT_FALSE(std::filesystem::exists("print") && !std::filesystem::is_empty("print"));
}

TEST(TestPage, EmptyBoldCodesGivePlainLines) {
    PrinterProfile p = default_printer_profile();
    // Setting the length to 0 is enough: the bytes stay in place, but a code counts only up to its
    // length. The page keeps its texts and loses just the four bold sequences.
    p.bold_on.length = 0;
    p.bold_off.length = 0;
    const std::string expected = kRulers +
                                 "\nThis line is 10 CPI and BOLD PRINT\x1b-\x01"
                                 "\nThis line is 10 CPI and UNDERLINED"
                                 "\nThis line is 10 CPI BOLD PRINT and UNDERLINED" +
                                 kTail;
    EXPECT_EQ(test_page(p), expected);
}

} // namespace
