// Choosing the printer model from prlist.dat, and the printer test page.
//
// prlist.dat lists the known printers, 13 lines an entry, one entry after the
// other: the printer's name (a "!" starts a comment that is not part of it)
// and the twelve code lines of its profile. Choosing a printer copies its
// name and code lines to qvlprint.dat and loads the profile again.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "reports/printer_profile.h"

inline constexpr int kPrinterListLineChars = 126; // a longer line is read in pieces
inline constexpr int kPrinterNameChars = 63;
inline constexpr int kPrinterEntryLines = 13;

// The menu handlers of " Select Printer " and " Test Printer   ".
void select_printer();
void test_printer();

// ---- the pieces (also used by the tests) ------------------------------------

// Reads the next line of a printer list: at most kPrinterListLineChars
// characters, with its newline when it had one within them (a carriage
// return before the newline is dropped, as a DOS text file is read). The rest
// of a longer line is the next line. Returns false at the end of the file.
bool read_printer_list_line(std::FILE* f, std::string* line);

// The printer's name in a name line: without its newline, up to the first
// "!" (or NUL), at most kPrinterNameChars characters.
std::string printer_name_of(const std::string& line);

// The names of every entry, in file order.
std::vector<std::string> read_printer_names(std::FILE* list);

// Goes back to the start of the list and reads up to the name line of entry
// number `entry` (0 = the first). True when that line still gives `name`;
// the file then stands at the entry's first code line.
bool find_printer_entry(std::FILE* list, int entry, const std::string& name);

struct PrinterChoiceResult {
    bool written = true;  // the profile file was written whole
    std::string error;    // the system's reason when it was not
    bool refused = false; // ... or the link (or the like) at one of its names, named in error
};

// Writes profile_path: the name, then the next twelve lines of the list as
// read (fewer when the file ends early). The old profile file is replaced
// only by a complete new one, synced with its folder; its temporary name
// (profile_path.new) and profile_path itself must not be links.
PrinterChoiceResult write_printer_profile(std::FILE* list, const std::string& name,
                                          const char* profile_path);

// The test page: the four pitches with a 2-inch ruler each, then bold,
// underlined, italic and subscript lines, each sent with the profile's codes.
void write_test_page(std::FILE* stream, const PrinterProfile& profile);
