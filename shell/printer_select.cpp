// Select Printer and Test Printer of the Utilities menu.
#include "shell/printer_select.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "db/safe_files.h"
#include "reports/print_job.h"
#include "reports/print_outputs.h"
#include "shell/startup.h"
#include "ui/kit.h"

namespace {

// Both names are relative, so they are looked up in the folder the program runs in.
constexpr const char kPrinterList[] = "prlist.dat";
constexpr const char kProfileFile[] = "qvlprint.dat";

// The confirmation window in the middle of the screen.
int open_confirmation_window() {
    // Two rows are enough for each use below: the message goes on row 0, the question or key
    // prompt on row 1.
    int win = win_create(2, 59, kAttrNotice, true);
    win_move(win, 10, 11);
    win_set_border(win, kAttrNotice, kWindowBox);
    win_show(win, true, true);
    win_set_view(win, 2, 59);
    return win;
}

// Hands the screen back to the status window, which later screens expect to be the current one.
void close_confirmation_window(int win) {
    win_destroy(win, status_window);
    win_show(status_window, true, true);
}

// Shows a failure in the window and waits for a key.
void show_failure(int win, const std::string& text) {
    // The question asked before may still stand in both rows, and a shorter text would leave its
    // tail showing.
    win_clear(win);
    win_puts(win, 0, 2, kAttrError, text.c_str());
    win_puts(win, 1, 2, kAttrNotice, "Press any key to continue .... ");
    beep();
    key_read();
}

} // namespace

bool read_printer_list_line(std::FILE* f, std::string* line) {
    line->clear();
    for (;;) {
        int c = std::getc(f);
        if (c == EOF) {
            // A last line without a newline still counts as a line; false comes only when nothing
            // was left to read.
            return !line->empty();
        }
        // Only a carriage return directly before a newline is dropped. To know that, one character
        // is read ahead and put back when it is something else, so a lone carriage return stays in
        // the line.
        if (c == '\r') {
            int next = std::getc(f);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, f);
            }
        }
        line->push_back(static_cast<char>(c));
        // The newline counts towards the limit. A line of 125 characters comes back whole with its
        // newline; one of 126 comes back without it, and the next call returns the newline alone
        // as a line of its own, which callers that count lines count too.
        if (c == '\n' || static_cast<int>(line->size()) == kPrinterListLineChars) {
            return true;
        }
    }
}

std::string printer_name_of(const std::string& line) {
    std::size_t end = line.size();
    if (end > 0 && line[end - 1] == '\n') {
        --end;
    }
    std::string name = line.substr(0, end);
    // The length 2 is needed: without it the string would end at the NUL and only "!" would be
    // searched for. Blanks before the "!" stay, so "Model A ! old" gives "Model A " with its last
    // blank.
    name = name.substr(0, name.find_first_of(std::string("!\0", 2)));
    if (name.size() > static_cast<std::size_t>(kPrinterNameChars)) {
        name.resize(kPrinterNameChars);
    }
    return name;
}

std::vector<std::string> read_printer_names(std::FILE* list) {
    std::vector<std::string> names;
    std::string line;
    for (long n = 0; read_printer_list_line(list, &line); ++n) {
        if (n % kPrinterEntryLines == 0) {
            names.push_back(printer_name_of(line));
        }
    }
    return names;
}

bool find_printer_entry(std::FILE* list, int entry, const std::string& name) {
    std::rewind(list);
    std::string line;
    const long name_line = static_cast<long>(entry) * kPrinterEntryLines;
    for (long n = 0; n <= name_line; ++n) {
        if (!read_printer_list_line(list, &line)) {
            return false; // the file is shorter now
        }
    }
    return printer_name_of(line) == name;
}

// The list must stand at the entry's first code line, where find_printer_entry leaves it when it
// returns true.
PrinterChoiceResult write_printer_profile(std::FILE* list, const std::string& name,
                                          const char* profile_path) {
    // The new profile goes to a file beside the old one and takes its place
    // only when written whole, so a full disk keeps the old choice. The file
    // beside it is created as the program's own: a link planted at either
    // name is refused, never written through.
    const std::string temp = std::string(profile_path) + ".new";
    PrinterChoiceResult result;
    std::string refused;
    int error = 0;
    // Keeps the first failure only, since later calls may change errno. EIO stands in when a call
    // failed without setting it, so that error is never 0 after a failure.
    auto failed = [&error](bool bad) {
        if (bad && error == 0) {
            error = errno != 0 ? errno : EIO;
        }
        return bad;
    };
    errno = 0;
    const int fd = db::create_exclusive(temp.c_str(), &refused);
    std::FILE* out = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!failed(out == nullptr)) {
        failed(std::fprintf(out, "%s\n", name.c_str()) < 0);
        std::string line;
        for (int i = 0; error == 0 && i < kPrinterEntryLines - 1; ++i) {
            if (!read_printer_list_line(list, &line)) {
                break; // a short last entry: the codes it lacks keep their defaults
            }
            failed(std::fwrite(line.data(), 1, line.size(), out) != line.size());
        }
        // The order matters: the stream's buffer goes to the system, then to the disk, and only
        // then may the file replace the old profile. The close is done even after a failure,
        // because it also releases fd.
        failed(std::fflush(out) != 0);
        failed(error == 0 && ::fsync(::fileno(out)) != 0);
        failed(std::fclose(out) != 0);
        if (error == 0) {
            failed(!db::replace_file(temp.c_str(), profile_path, true, &refused));
        }
    } else if (fd >= 0) {
        ::close(fd);
    }
    // A refusal's own text is preferred to the errno text. From here fd only tells whether the
    // temporary file was created by this call: a refusal at creation leaves it at -1, while one
    // from replace_file comes with a file to remove.
    if (error != 0 || !refused.empty()) {
        result.written = false;
        result.error = refused.empty() ? std::strerror(error) : refused;
        result.refused = !refused.empty();
        if (refused.empty() || fd >= 0) {
            std::remove(temp.c_str()); // ours: a refused name is left alone
        }
    }
    return result;
}

void select_printer() {
    std::string refused;
    std::FILE* list = db::fopen_regular(kPrinterList, "r", &refused);
    if (list == nullptr) {
        if (!refused.empty()) {
            int win = open_confirmation_window();
            show_failure(win, refused);
            close_confirmation_window(win);
        }
        return;
    }
    const std::vector<std::string> names = read_printer_names(list);
    const int chosen = pick_list(5, 22, 10, kAttrNotice, kAttrNotice, kAttrAsk, "<Select Printer>",
                                 kWindowBox, names);
    if (chosen < 0) {
        std::fclose(list);
        return;
    }
    const std::string& name = names[static_cast<std::size_t>(chosen)];
    // The chosen entry is found again by its place in the file, so that
    // every entry can be chosen, even one whose name another entry shares.
    const bool found = find_printer_entry(list, chosen, name);

    int win = open_confirmation_window();
    if (!found) {
        show_failure(win, "Error reading printer file ");
        close_confirmation_window(win);
        std::fclose(list);
        return;
    }
    win_printf(win, 0, 2, kAttrAsk, "Are you sure you wish to make: %s", name.c_str());
    win_puts(win, 1, 2, kAttrNotice, "The new printer type (Y/N) ?  ");
    int key = 0;
    for (;;) {
        key = key_read();
        // Esc counts as no; other keys are ignored and the question stands.
        if (key == 'Y' || key == 'y' || key == 'N' || key == 'n' || key == kKeyEsc) {
            break;
        }
    }
    if (key == 'Y' || key == 'y') {
        PrinterChoiceResult r = write_printer_profile(list, name, kProfileFile);
        // Loaded after a failed write as well, so the codes in use follow what the profile file
        // holds now.
        load_printer_profile();
        if (!r.written) {
            show_failure(win, r.refused
                                  ? "Not saved: " + r.error
                                  : std::string("Can't write ") + kProfileFile + ": " + r.error);
        } else {
            win_clear(win);
            win_printf(win, 0, 2, kAttrNotice, "Fairquill is now setup for: %s", name.c_str());
            win_puts(win, 1, 2, kAttrNotice, "Press any key to continue .... ");
            key_read();
        }
    }
    close_confirmation_window(win);
    std::fclose(list);
}

// Each ruler has as many steps from bar to bar as two inches hold at its pitch: 20, 24, 34 and 40.
// On paper the four should therefore come out equally long. Each code is sent before the newline
// that starts its line.
void write_test_page(std::FILE* s, const PrinterProfile& p) {
    std::fputs("\n\nFairquill Printer Options Test:\n", s);
    send_code(s, p.normal_pitch);
    std::fputs("\n|<--- 2  inches --->|", s);
    std::fputs("    10 Characters per inch", s);
    send_code(s, p.pitch_12);
    std::fputs("\n|<----- 2  inches ----->|", s);
    std::fputs("     12 Characters per inch", s);
    send_code(s, p.pitch_17);
    std::fputs("\n|<---------- 2  inches ---------->|", s);
    std::fputs("        17 Characters per inch", s);
    send_code(s, p.pitch_20);
    std::fputs("\n|<------------- 2  inches ------------->|", s);
    std::fputs("         20 Characters per inch", s);
    send_code(s, p.normal_pitch);
    send_code(s, p.bold_on);
    std::fputs("\nThis line is 10 CPI and BOLD PRINT", s);
    send_code(s, p.bold_off);
    send_code(s, p.underline_on);
    std::fputs("\nThis line is 10 CPI and UNDERLINED", s);
    // Underlining is still on here, which is how this line gets both styles.
    send_code(s, p.bold_on);
    std::fputs("\nThis line is 10 CPI BOLD PRINT and UNDERLINED", s);
    send_code(s, p.bold_off);
    send_code(s, p.underline_off);
    send_code(s, p.italic_on);
    std::fputs("\nThis line is 10 CPI ITALLIC", s);
    send_code(s, p.italic_off);
    send_code(s, p.pitch_20);
    send_code(s, p.subscript_on);
    std::fputs("\nTHIS LINE IS 20 CPI SUBSCRIPT", s);
    send_code(s, p.subscript_off);
    // Leaves the printer at its normal pitch; the form feed after the last line ejects the page.
    send_code(s, p.normal_pitch);
    std::fputs("\n\n----- END of TEST -----\n\f", s);
}

void test_printer() {
    PrintJob job;
    if (!job.is_open()) {
        // There is no job to close here, so the reason is left as the outcome that run_menu_action
        // shows once this handler returns.
        set_report_outcome("Nothing printed: out of memory");
        return;
    }
    write_test_page(job.stream(), printer_profile);
    PrintJobResult r = job.close();
    if (!r.ok) {
        show_print_notice(r.message);
    }
}
