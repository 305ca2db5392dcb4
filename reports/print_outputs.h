// What becomes of a finished print job besides its print/NAME.prn file: the
// pages drawn beside it as print/NAME.pdf, and, when the data folder has a
// print.conf, the job sent on to a printer command.
//
// print.conf, in the data folder (without it nothing is run):
//     # the office printer
//     command = lp -d office
//     send = pdf            (or prn: the printer's own bytes; pdf when left out)
// The command is split into words at blanks ('...' or "..." keep blanks in
// one word) and run directly, not through a shell, with the job's file as
// its last argument. It gets no input; what it writes is kept for the
// failure message. One that runs too long is stopped, so a print never
// hangs the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

inline constexpr const char kPrintConfFile[] = "print.conf";

struct PrintConf {
    std::vector<std::string> command; // the program and its arguments
    bool send_pdf = true;             // false: send the .prn file
};

enum class PrintConfStatus { kAbsent, kRead, kInvalid };

// Reads a print.conf. kInvalid comes with the reason in *error: an unknown
// setting, a send other than pdf or prn, no command, an unclosed quote.
PrintConfStatus read_print_conf(const std::string& path, PrintConf* conf, std::string* error);

// How long a printer command may run before it is stopped.
inline constexpr int kPrintCommandTimeoutMs = 15000;

// Runs the command with file as its last argument and waits for it, at most
// timeout_ms. Returns "" when it ran and exited with 0, otherwise what went
// wrong (it could not be started, its exit code and first line of output,
// or that it was stopped).
std::string run_print_command(const std::vector<std::string>& command, const std::string& file,
                              int timeout_ms = kPrintCommandTimeoutMs);

// The PDF of a job: print/NAME.prn -> print/NAME.pdf.
std::string pdf_path_of_job(const std::string& prn_path);

// Everything after a job is written: its PDF, then print.conf of the current
// directory. Returns the messages for the user, none when all went well.
std::vector<std::string> finish_print_job(const std::string& prn_path,
                                          int timeout_ms = kPrintCommandTimeoutMs);

// Makes finish_print_job run for every print job written whole (the print
// job hook), each message handed to notify.
void attach_print_job_outputs(std::function<void(const std::string&)> notify);

// Shows a message about a print job in a window over the screen, with the
// bell, until a key is pressed; the window that was current is again.
void show_print_notice(const std::string& text);
