// What becomes of a finished print job besides its print/NAME.prn file: the
// pages drawn beside it as print/NAME.pdf, and, when the data folder has a
// print.conf, the job sent on to a printer command.
//
// The PDF is drawn by the renderer program, fairquill-pdf, in a process of
// its own (the default), or in this process by a drawer the program links
// (draw_pdfs_in_process: fairquill-data and the tests, with
// reports::render_job_file). The full-screen program leaves each job's
// drawing running while the secretary goes on: it starts without the drawing
// libraries, and waits for a PDF only when the printer command is to get it.
// A PDF that could not be drawn that way is told later: at the next job
// (attach_print_job_outputs) and at the next key (the shell asks
// take_pdf_failures).
//
// print.conf, in the data folder (without it nothing is run):
//     # the office printer
//     command = lp -d office
//     send = pdf            (or prn: the printer's own bytes; pdf when left out)
// The command is split into words at blanks ('...' or "..." keep blanks in
// one word) and run directly, not through a shell, with the job's file as
// its last argument. It gets no input; what it writes (UTF-8, as the
// system's programs write) is kept for the failure message. One that runs
// too long is stopped, so a print never hangs the program; so is one that
// runs when the program is told to end (stop_print_command).
//
// print.conf is read only when it is a regular file: a link, a FIFO or a
// folder at its name is refused, naming it, and no job is sent.
#pragma once

#include <functional>
#include <string>
#include <string_view>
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

// What the program does while a printer command runs: sending(true) before
// it starts and sending(false) once it has ended (the screen says "Sending to
// the printer..." in between); waiting about every 50 ms while it runs (the
// program looks at its keys there, and so notices a signal that ends it).
struct PrintCommandWatch {
    std::function<void(bool running)> sending;
    std::function<void()> waiting;
};

// Runs the command with file as its last argument and waits for it, at most
// timeout_ms. Returns "" when it ran and exited with 0, otherwise what went
// wrong (it could not be started, its exit code and first line of output,
// or that it was stopped).
std::string run_print_command(const std::vector<std::string>& command, const std::string& file,
                              int timeout_ms = kPrintCommandTimeoutMs,
                              const PrintCommandWatch& watch = {});

// Stops the printer command that is running, with all it started (its
// process group), and waits for it; nothing when none runs. The program's
// exit hook calls it, so that a signal that ends the program while a job is
// being sent ends the command too.
void stop_print_command();

// The PDF of a job: print/NAME.prn -> print/NAME.pdf.
std::string pdf_path_of_job(const std::string& prn_path);

// ---- how the PDFs are drawn ----------------------------------------------

// Draws the job file as a PDF at pdf_path, in this process; false with the
// reason in *error (reports::render_job_file).
using PdfDrawer = bool (*)(const std::string& job_path, const std::string& pdf_path,
                           std::string* error);
// Every PDF drawn by drawer, in this process; nullptr goes back to the
// renderer program.
void draw_pdfs_in_process(PdfDrawer drawer);
// The renderer program to run, `RENDERER JOB.prn FILE.pdf`: exit code 0 once
// the PDF is written whole, otherwise the reason on its standard error. ""
// goes back to the one the program finds (pdf_renderer_of).
void draw_pdfs_with_program(std::string renderer);

// The name of the renderer program.
inline constexpr const char kPdfRenderer[] = "fairquill-pdf";
// Where the renderer is for the programs of a folder: beside them (the build
// tree), else in the folder the package installs it to (from /usr/bin:
// /usr/libexec/fairquill). The first when neither is there.
std::string pdf_renderer_of(const std::string& program_folder);

// The PDFs still being drawn by the renderer, in the background.
bool pdfs_being_drawn();
// What became of the PDFs drawn in the background that ended since the last
// call: a message for each that could not be drawn ("No PDF of
// print/NAME.prn (the job is kept): ..."), none for those that were.
std::vector<std::string> take_pdf_failures();
// Waits up to timeout_ms for the PDFs being drawn, then take_pdf_failures.
// One that takes longer is left to finish on its own (a PDF is published
// whole or not at all).
std::vector<std::string> wait_for_pdfs(int timeout_ms);

// How long the program waits for a drawing that must be done (the printer
// command is to get the PDF, or a tool draws), before it is stopped.
inline constexpr int kPdfDrawingTimeoutMs = 15000;

// What became of a job after it was written.
struct PrintJobOutputs {
    std::vector<std::string> messages; // for the user, none when all went well
    bool pdf_written = false;
    // Being drawn in the background: its outcome comes from take_pdf_failures.
    bool pdf_drawing = false;
    bool sent = false;     // print.conf's command took it
    bool not_sent = false; // print.conf asks for a printer, and the job did not reach it
};

// Everything after a job is written: its PDF, then print.conf of the current
// directory. The PDF is drawn before it returns (the renderer waited for,
// watched as a printer command is).
PrintJobOutputs finish_print_job_outputs(const std::string& prn_path,
                                         int timeout_ms = kPrintCommandTimeoutMs,
                                         const PrintCommandWatch& watch = {});
// The same, giving only the messages.
std::vector<std::string> finish_print_job(const std::string& prn_path,
                                          int timeout_ms = kPrintCommandTimeoutMs);

// The report outcome of a job: "Printed: print/NAME.prn (and .pdf)" (the
// PDF written or being drawn), with ", sent to the printer" or ", not sent
// to the printer" when print.conf names one.
std::string printed_outcome(const std::string& prn_path, const PrintJobOutputs& outputs);

// Makes every print job written whole (the print job hook) get its outputs,
// each message handed to notify and the outcome left for the status line
// (set_report_outcome). The renderer's drawing is left to run unless the
// printer command is to get the PDF; before each job, what became of the
// earlier drawings (take_pdf_failures) goes to notify.
void attach_print_job_outputs(std::function<void(const std::string&)> notify,
                              PrintCommandWatch watch = {});

// Shows a message about a print job in a window over the screen, with the
// bell, until a key is pressed; the window that was current is again. The
// text is UTF-8 (a printer command's own words, a file name), drawn in the
// screen's code page 437.
void show_print_notice(const std::string& text);

// UTF-8 text in code page 437, the screen's characters: each character as
// its CP437 byte or its closest letters (ui::cp437_closest: ’ as ', – as -,
// ã as a), or ? when it has none. A byte that is no UTF-8 (a control code,
// a CP437 byte) is kept as it is.
std::string cp437_of_utf8(std::string_view text);
