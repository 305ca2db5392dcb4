// fairquill-data: the set-up and data tool. Works on the data set of the
// current directory, like the program itself. The sub-commands live in the
// other tools/data_*.cpp files and register themselves (data_commands.h).
//
// Exit codes: 0 done, 1 refused or failed, 2 usage.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "reports/pdf_render.h"
#include "reports/print_outputs.h"
#include "season/points_history.h"
#include "tools/data_commands.h"

namespace {

void print_usage(std::FILE* to) {
    std::fprintf(to, "usage: fairquill-data COMMAND [ARGUMENTS]\n"
                     "Works on the data set of the current directory.\n\n"
                     "commands:\n");
    for (const auto& [name, info] : data_commands())
        std::fprintf(to, "  %s\n", info.usage[0] != '\0' ? info.usage : name.c_str());
    std::fprintf(to, "\n  --help      this text\n  --version   the version\n");
}

// Told to end (TERM, HUP, INT, QUIT) while a print.conf command runs: the
// command and all it started go with the program, which then ends as the
// signal says. Only async-signal-safe calls: kill and waitpid.
extern "C" void end_on_signal(int sig) {
    stop_print_command();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

int main(int argc, char** argv) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        std::signal(sig, end_on_signal);
    if (argc < 2) {
        print_usage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        print_usage(stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("fairquill-data %s\n", FQ_VERSION);
        return 0;
    }
    const auto& commands = data_commands();
    const auto it = commands.find(argv[1]);
    if (it == commands.end() && argv[1][0] == '-') {
        std::fprintf(stderr, "fairquill-data: unknown option '%s'\n\n", argv[1]);
        print_usage(stderr);
        return 2;
    }
    if (it == commands.end()) {
        std::fprintf(stderr, "fairquill-data: unknown command '%s'\n\n", argv[1]);
        print_usage(stderr);
        return 2;
    }
    // What an interrupted run left beside the data set is finished (or
    // dropped) before any command reads it.
    for (const std::string& m : season::finish_interrupted_changes())
        std::fprintf(stderr, "fairquill-data: %s\n", m.c_str());
    // A print job a command writes gets its PDF, as in the program; the
    // tool draws it itself, before the command ends.
    draw_pdfs_in_process(reports::render_job_file);
    attach_print_job_outputs([](const std::string& text) {
        std::fprintf(stderr, "fairquill-data: %s\n", text.c_str());
    });
    return it->second.fn(argc - 1, argv + 1);
}
