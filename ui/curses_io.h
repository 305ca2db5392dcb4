// The few curses calls the terminal backend makes, kept apart: curses.h and
// kit.h both declare a global beep(), so no file includes both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ui::cio {

// Starts curses on standard input/output in raw mode with nonl(); false and
// a reason when the terminal cannot be used.
bool start(std::string& why);
void stop();    // endwin
void suspend(); // endwin, remembering the program's modes
void resume();  // the program's modes again; the next flush repaints all
int lines();
int cols();
void resize(int rows, int cols);
// One cell of the 25x80 pad: a code point and a PC attribute byte.
void put(int row, int col, char32_t code_point, std::uint8_t attr);
// Sends the changes; the cursor shows at row/col when visible.
void flush(bool cursor_visible, int row, int col);
// A one-line message alone on the screen (the request to enlarge it).
void show_alone(const std::string& text);
// The whole screen is sent again at the next flush.
void repaint_all();
void ring();
// Terminfo strings that give the terminal back (attributes off, cursor on,
// out of the alternate screen), for the crash path.
std::string reset_sequence();

} // namespace ui::cio
