// Text between the CSV files and the data files. A CSV file is UTF-8; the
// data files hold the program's text in code page 437, one byte a character,
// as the screens draw it and the printer prints it.
#pragma once

#include <cstdio>
#include <string>

namespace data_text {

// Why a field cannot be stored: the character (1 up) where it goes wrong and
// what is wrong there.
struct TextError {
    int character = 0;
    std::string reason;
};

// UTF-8 text turned into code page 437. A character the code page lacks is
// stored as the closest letters it has (ø as o, Ł as L, œ as oe, a letter
// and the marks written after it as the letter with those of its marks the
// code page has; ui::cp437_closest), and *changed (when given) is set.
// Refuses bytes that are not UTF-8, a character with no such letter (an
// emoji, a mark with no letter before it), and control characters (also the
// code page's pictures for control bytes, which the printer would take for
// control codes). On success *out holds one byte per character stored.
bool utf8_to_cp437(const std::string& utf8, std::string* out, TextError* err, bool* changed = nullptr);

// The standard error for the program's own messages, whose text is code
// page 437 (a tournament's or a golfer's name among them): what is written
// to it reaches the standard error as UTF-8, line ends and ASCII as they
// are. Unbuffered, as the standard error is, so that its lines and those
// written to stderr itself keep their order.
std::FILE* utf8_stderr();

// A field as it may be shown in a message: in single quotes, cut to about
// 40 characters ("..." marks a cut), every control byte, escape sequence,
// byte that is not UTF-8 and character that changes the direction or the
// lines of the text shown as \xNN, so that nothing the file holds reaches
// the terminal raw.
std::string quoted(const std::string& field);

// A file's name as a message shows it: not quoted, and cut only past 200
// characters, but with every byte that quoted would show as \xNN shown so
// (a name given on the command line may hold an escape sequence too).
std::string file_name(const std::string& path);

// The current week read from curwk.dat as the program reads it; a file the
// program would not read (a link, a FIFO) is said on stderr after the
// command's name.
void load_current_week_telling(const char* command);

} // namespace data_text
