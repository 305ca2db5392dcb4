// The programs as installed: --help, --version and refused arguments, the man
// pages, and the Debian package that cpack makes of the build.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "reports/print_outputs.h"
#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// rc is -1 when the pipe could not be opened or the shell did not exit normally, a value no real
// exit status (0 to 255) can take.
struct Output {
    int rc = -1;
    std::string out, err;
};

// Runs a shell command line with standard output and standard error apart.
Output run(const std::string& command) {
    // The error file gets a folder of its own, so it can't turn up in the folder a test expects to
    // stay empty.
    fqtest::ScratchDir scratch("fq-pkg-run", false);
    const std::string err_file = (scratch.path() / "err").string();
    Output r;
    // popen pipes standard output only, so standard error goes by way of a file. The redirection
    // is appended and so binds to the last command of the line.
    std::FILE* p = popen((command + " 2>'" + err_file + "'").c_str(), "r");
    if (p == nullptr)
        return r;
    char buf[4096];
    std::size_t n;
    // The pipe is read to its end before pclose waits; a command with more output than the pipe
    // holds could not finish otherwise.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after pclose, when the command has ended and its messages are complete.
    if (std::FILE* e = std::fopen(err_file.c_str(), "r")) {
        while ((n = std::fread(buf, 1, sizeof buf, e)) > 0)
            r.err.append(buf, n);
        std::fclose(e);
    }
    return r;
}

// The name serves three checks: the --version line, the start of the usage and complaint lines,
// and the file name of the man page.
struct Program {
    const char* name;
    std::string path;
};

const std::vector<Program> kPrograms = {
    {"fairquill", FQ_BINARY_DIR "/shell/fairquill"},
    {"fairquill-data", FQ_BINARY_DIR "/tools/fairquill-data"},
    {"qvlmend", FQ_BINARY_DIR "/tools/qvlmend"},
};

TEST(Programs, AnswerHelpAndVersionAndRefuseOtherArguments) {
    fqtest::ScratchDir dir("fq-pkg"); // none of this may touch a data set
    for (const Program& p : kPrograms) {
        Output r = run("'" + p.path + "' --version");
        EXPECT_EQ(r.rc, 0) << p.name;
        EXPECT_EQ(r.out, std::string(p.name) + " " FQ_VERSION "\n");

        r = run("'" + p.path + "' --help");
        EXPECT_EQ(r.rc, 0) << p.name;
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with".
        EXPECT_EQ(r.out.rfind(std::string("usage: ") + p.name, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "") << p.name;

        // A long option, a short one and a plain file name. With /dev/null as input, a program
        // that wrongly started would meet end of file instead of waiting for keys.
        for (const char* bad : {"--colour", "-x", "golf.par"}) {
            r = run("'" + p.path + "' " + bad + " </dev/null");
            EXPECT_EQ(r.rc, 2) << p.name << " " << bad;
            EXPECT_EQ(r.out, "") << p.name << " " << bad;
            // The first line of the complaint names the program and the argument.
            const std::string first = r.err.substr(0, r.err.find('\n'));
            EXPECT_EQ(first.rfind(std::string(p.name) + ": unknown ", 0), 0u) << r.err;
            EXPECT_NE(first.find(std::string("'") + bad + "'"), std::string::npos) << r.err;
        }
        EXPECT_TRUE(fs::is_empty(dir.path())) << p.name << " wrote into the folder";
    }
}

TEST(Programs, ManPagesRenderWithoutWarnings) {
    for (const Program& p : kPrograms) {
        const std::string page = FQ_SOURCE_DIR "/packaging/" + std::string(p.name) + ".1";
        // -l formats this very file rather than an installed page, and the fixed width keeps the
        // terminal's size out of it. Formatter warnings arrive on standard error, hence the check
        // that it is empty.
        const Output r = run("MANWIDTH=80 man --warnings -E UTF-8 -l '" + page + "'");
        EXPECT_EQ(r.rc, 0) << page << "\n" << r.err;
        EXPECT_EQ(r.err, "") << page;
        EXPECT_NE(r.out.find("NAME"), std::string::npos) << page;
        EXPECT_NE(r.out.find("--version"), std::string::npos) << page;
    }
}

// Every command that fairquill-data --help lists has its entry in the man page.
TEST(Programs, ManPageOfTheDataToolHasEveryCommand) {
    const Output help = run("'" FQ_BINARY_DIR "/tools/fairquill-data' --help");
    const Output page =
        run("MANWIDTH=80 man -E UTF-8 -l '" FQ_SOURCE_DIR "/packaging/fairquill-data.1'");
    std::istringstream lines(help.out);
    std::string line;
    int commands = 0;
    while (std::getline(lines, line)) {
        // A command's line has two blanks and then a lower-case letter; deeper indents and lines
        // starting with a dash are passed over. The length is tested first so that line[2] exists.
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || !std::islower(line[2]))
            continue;
        // For "  abc FILE" the blank is found at 5, so 5 - 2 = 3 characters are taken: "abc". With
        // no blank after it, the count is huge and substr stops at the line's end.
        const std::string command = line.substr(2, line.find(' ', 2) - 2);
        ++commands;
        // The line break and man's seven-column indent make the match start a line, so a mention
        // in running text does not count.
        EXPECT_NE(page.out.find("\n       " + command), std::string::npos)
            << command << " is not in fairquill-data(1)";
    }
    // If the help's layout changed, the loop might match nothing and pass without checking; this
    // minimum prevents that.
    EXPECT_GE(commands, 7) << help.out;
}

TEST(Package, DebHoldsTheProgramsManPagesReadmeAndDemo) {
    fqtest::ScratchDir out("fq-deb", false);
    const Output pack = run("cpack --config '" FQ_BINARY_DIR "/CPackConfig.cmake' -G DEB -B '" +
                            out.path().string() + "'");
    ASSERT_EQ(pack.rc, 0) << pack.out << pack.err;
    fs::path deb;
    for (const auto& e : fs::directory_iterator(out.path()))
        if (e.path().extension() == ".deb")
            deb = e.path();
    ASSERT_FALSE(deb.empty()) << pack.out;

    const Output contents = run("dpkg-deb --contents '" + deb.string() + "'");
    ASSERT_EQ(contents.rc, 0) << contents.err;
    // The listing ends each file's line with its path, so the blank before and the line break
    // after pin the whole path.
    for (const char* file :
         {"./usr/bin/fairquill", "./usr/bin/fairquill-data", "./usr/bin/qvlmend",
          "./usr/libexec/fairquill/fairquill-pdf",
          "./usr/share/man/man1/fairquill.1.gz", "./usr/share/man/man1/fairquill-data.1.gz",
          "./usr/share/man/man1/qvlmend.1.gz", "./usr/share/doc/fairquill/README.md",
          "./usr/share/fairquill/demo/setup.sh", "./usr/share/fairquill/demo/golfers.csv",
          "./usr/share/fairquill/demo/tournaments.csv"})
        EXPECT_NE(contents.out.find(std::string(" ") + file + "\n"), std::string::npos)
            << file << "\n"
            << contents.out;

    // Asked for several fields, dpkg-deb prints each with its name in front, which the searches
    // below rely on.
    const Output control = run("dpkg-deb --field '" + deb.string() + "' Package Version Depends");
    EXPECT_NE(control.out.find("Package: fairquill\n"), std::string::npos) << control.out;
    EXPECT_NE(control.out.find("Version: " FQ_VERSION "\n"), std::string::npos) << control.out;
    EXPECT_NE(control.out.find("fonts-dejavu-core"), std::string::npos) << control.out;
    EXPECT_NE(control.out.find("libcairo2"), std::string::npos) << control.out;

    // Installed, fairquill finds its renderer, and the renderer draws a job.
    fqtest::ScratchDir root("fq-deb-root", false);
    // -x only unpacks the tree, so nothing is installed on the machine running the test.
    ASSERT_EQ(run("dpkg-deb -x '" + deb.string() + "' '" + root.path().string() + "'").rc, 0);
    const std::string renderer = pdf_renderer_of((root.path() / "usr/bin").string());
    // Canonical form is compared, so ".." steps in the renderer's path make no difference.
    EXPECT_EQ(fs::weakly_canonical(renderer),
              root.path() / "usr/libexec/fairquill/fairquill-pdf");
    const fs::path job = root.path() / "job.prn";
    std::FILE* f = std::fopen(job.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The literals are split after \x1b because a hex escape takes every hex digit that follows: E
    // and F would become part of the number.
    std::fputs("\x1b" "EWeek 7\x1b" "F\r\nresults\r\n\f", f);
    std::fclose(f);
    const fs::path pdf = root.path() / "job.pdf";
    const Output drawn = run("'" + renderer + "' '" + job.string() + "' '" + pdf.string() + "'");
    EXPECT_EQ(drawn.rc, 0) << drawn.err;
    EXPECT_EQ(run("head -c 5 '" + pdf.string() + "'").out, "%PDF-");
}

// fairquill starts without the drawing libraries: its renderer loads them,
// in a process of its own, when a job is printed.
TEST(Programs, FairquillLinksNoDrawingLibraries) {
    const Output program = run("ldd '" FQ_BINARY_DIR "/shell/fairquill'");
    ASSERT_EQ(program.rc, 0) << program.err;
    const Output renderer = run("ldd '" FQ_BINARY_DIR "/shell/fairquill-pdf'");
    ASSERT_EQ(renderer.rc, 0) << renderer.err;
    for (const char* library : {"libcairo", "libfontconfig", "libfreetype"}) {
        EXPECT_EQ(program.out.find(library), std::string::npos) << library << "\n" << program.out;
        // Finding the same names in the renderer shows that the search works, so their absence
        // above means something.
        EXPECT_NE(renderer.out.find(library), std::string::npos) << library << "\n" << renderer.out;
    }
}

} // namespace
