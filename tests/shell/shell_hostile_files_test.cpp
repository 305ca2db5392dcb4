// A league folder someone else can write into: a link, a link to nowhere, a
// FIFO or a folder planted where the program reads or writes one of its
// files. For every such file the program goes on (no hang), writes nothing
// through the link, and tells the user what stands there, naming it.
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reports/print_job.h"
#include "reports/print_outputs.h"
#include "reports/printer_profile.h"
#include "shell/printer_select.h"
#include "shell/set_week.h"
#include "shell/startup.h"
#include "tests/hostile_files.h"
#include "ui/backend.h"
#include "ui/kit.h"

namespace {

namespace fs = std::filesystem;
using fqtest::Planted;
using fqtest::Victim;

// Every screen the user saw at a key, as words: the box characters and the
// line breaks of a window become blanks, so a message broken over two lines
// still reads as one.
std::string words_seen(const std::vector<std::string>& screens) {
    std::string out;
    for (const std::string& s : screens) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            const char w = (c < 0x80 && c >= 0x20) ? static_cast<char>(c) : ' ';
            if (w != ' ' || (!out.empty() && out.back() != ' '))
                out += w;
        }
        out += " | ";
    }
    return out;
}

const std::string kList = [] {
    std::string s = "Laser\n";
    for (int i = 0; i < 12; ++i)
        s += "27 " + std::to_string(40 + i) + "\n";
    return s;
}();

// A job as a report leaves it.
void make_job() {
    fs::create_directories("print");
    fqtest::write_file("print/a.prn", "Week 7\r\nresults\r\n\f");
}

// The names a job opened in the next few seconds takes first.
std::vector<std::string> next_job_names() {
    std::vector<std::string> names;
    const std::time_t now = std::time(nullptr);
    for (int s = 0; s < 5; ++s) {
        const std::time_t t = now + s;
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        names.push_back(std::string("print/") + stamp + "-0001.prn");
    }
    return names;
}

// The names in print/ that end with the text.
int files_ending(const std::string& end) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("print", ec)) {
        const std::string name = e.path().filename().string();
        n += name.size() >= end.size() &&
             name.compare(name.size() - end.size(), end.size(), end) == 0;
    }
    return n;
}

struct FileCase {
    const char* file;               // the program's file, as the user knows it
    std::vector<std::string> names; // where something is planted for it
    std::function<void()> setup;    // the other files the program needs there
    std::vector<int> keys;          // what the user types after start-up
    std::function<void()> act;      // what the user does
    // What the user is told after "NAME is a link" (or the like); empty
    // when the program no longer uses the name and has nothing to tell.
    std::string told;
    std::string told_of_folder = ""; // a folder there fails on its own, and this is said
    bool folder = true;              // false: a folder is what belongs there
    std::function<bool()> done = {}; // the program's work, done all the same
};

// The PDFs drawn by the renderer the build makes, as fairquill has them
// drawn; what the drawings of the test page came to is told once they end,
// as the program tells it at the next key.
void print_test_page() {
    draw_pdfs_with_program(pdf_renderer_of(FQ_BINARY_DIR "/shell"));
    attach_print_job_outputs(show_print_notice);
    test_printer();
    set_print_job_hook(nullptr);
    for (const std::string& m : wait_for_pdfs(10000))
        show_print_notice(m);
}

void render_job() {
    draw_pdfs_with_program(pdf_renderer_of(FQ_BINARY_DIR "/shell"));
    for (const std::string& m : finish_print_job("print/a.prn"))
        show_print_notice(m);
}

// Every file the program reads or writes in the league folder outside the
// store, and what the user does that reaches it.
std::vector<FileCase> file_cases() {
    const auto nothing = [] {};
    const auto with_list = [] { fqtest::write_file("prlist.dat", kList); };
    const auto job_printed = [] { return files_ending(".prn") == 1 && files_ending(".pdf") == 1; };
    const auto pdf_written = [] { return fqtest::read_file("print/a.pdf").rfind("%PDF-", 0) == 0; };
    return {
        {"print.conf",
         {"print.conf"},
         nothing,
         {},
         print_test_page,
         ", not a file; the job was not sent to a printer",
         "",
         true,
         job_printed},
        {"qvlprint.dat, read",
         {"qvlprint.dat"},
         nothing,
         {},
         start_up,
         ", not a file: it was not read, and the built-in printer codes are used"},
        {"qvlprint.dat, replaced",
         {"qvlprint.dat"},
         with_list,
         {kKeyEnter, 'y'},
         select_printer,
         ", not a file",
         "Can't write qvlprint.dat: Is a directory"},
        {"qvlprint.dat.new",
         {"qvlprint.dat.new"},
         with_list,
         {kKeyEnter, 'y'},
         select_printer,
         ", not a file"},
        {"prlist.dat", {"prlist.dat"}, nothing, {}, select_printer, ", not a file"},
        {"curwk.dat, read",
         {"curwk.dat"},
         nothing,
         {},
         start_up,
         ", not a file: it was not read, and the week is 00"},
        {"curwk.dat, replaced",
         {"curwk.dat"},
         nothing,
         {},
         set_week,
         ", not a file. Remove it and set the week again",
         "The week could not be saved in curwk.dat: the program will start again"},
        {"curwk.dat.new",
         {"curwk.dat.new"},
         nothing,
         {},
         set_week,
         ", not a file. Remove it and set the week again"},
        {"print", {"print"}, nothing, {}, print_test_page, ", not a folder", "", false},
        {"print/NAME.prn, read for its PDF",
         {"print/a.prn"},
         [] { fs::create_directory("print"); },
         {},
         render_job,
         ", not a file"},
        {"print/NAME.pdf", {"print/a.pdf"}, make_job, {}, render_job, ", not a file"},
        {"print/NAME.pdf.part",
         {"print/a.pdf.part"},
         make_job,
         {},
         render_job,
         "",
         "",
         true,
         pdf_written},
        {"print/NAME.prn, the job's own name",
         next_job_names(),
         nothing,
         {},
         print_test_page,
         "",
         "",
         true,
         [] { return files_ending("-0002.prn") == 1; }},
    };
}

// The program started on the in-memory screen, then the thing planted,
// then what the user does; the words of every screen at a key.
std::string run_case(const FileCase& c, const Victim& victim, Planted p) {
    ui::kit_init_memory();
    std::vector<std::string> screens;
    ui::kit_set_key_probe([&] { screens.push_back(ui::screen_text()); });
    start_up();
    for (const std::string& name : c.names)
        victim.plant(p, name);
    ui::kit_push_keys(c.keys);
    c.act();
    return words_seen(screens);
}

TEST(HostileFiles, NothingPlantedHangsIsWrittenThroughOrGoesUnsaid) {
    const std::size_t rows = file_cases().size();
    for (std::size_t row = 0; row < rows; ++row) {
        for (const fqtest::PlantedKind& kind : fqtest::kPlantedKinds) {
            const Planted p = kind.planted;
            // Made again for each case: the job names it plants at are those
            // of the next few seconds.
            const FileCase c = file_cases()[row];
            if (p == Planted::kFolder && !c.folder)
                continue;
            const std::string where = std::string(c.file) + " as " + kind.name;
            fqtest::ScratchDir dir("fq-hostile");
            Victim victim;
            c.setup();

            const auto seen = fqtest::run_with_deadline([&] { return run_case(c, victim, p); });
            EXPECT_TRUE(seen.has_value()) << where << ": hung or died";
            if (!seen)
                continue;
            EXPECT_TRUE(victim.untouched()) << where << ": written through the link";
            for (const std::string& name : c.names)
                EXPECT_TRUE(Victim::still_planted(p, name)) << where << ": " << name << " replaced";
            const std::string told = p == Planted::kFolder && !c.told_of_folder.empty()
                                         ? c.told_of_folder
                                         : c.names[0] + " " + kind.refused_as + c.told;
            if (!c.told.empty())
                EXPECT_NE(seen->find(told), std::string::npos) << where << ": " << *seen;
            else
                EXPECT_EQ(seen->find(kind.refused_as), std::string::npos) << where << ": " << *seen;
            if (c.done) {
                EXPECT_TRUE(c.done()) << where << ": the work was not done";
            }
        }
    }
}

} // namespace
