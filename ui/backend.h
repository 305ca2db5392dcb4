// Choosing where the kit's screen goes: the real terminal or memory (tests).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// Real terminal through ncursesw; checks the size and restores the terminal
// on every way out (kit_exit, fatal signals).
void kit_init_terminal();
// In-memory 25x80 screen; key_read takes the scripted keys in order and, once
// they run out, returns Esc.
void kit_init_memory(std::vector<int> keys = {});
void kit_push_keys(const std::vector<int>& keys);
// Tears down all windows and menus (tests call it between cases).
void kit_reset();

// The screen as the user sees it: 25 lines of 80 characters, in UTF-8.
std::string screen_text();
std::string screen_line(int row);
std::uint8_t screen_attr(int row, int col);
std::uint8_t screen_char(int row, int col); // the CP437 byte

// Registered by the program: run before the terminal is restored on a fatal
// signal or kit_exit (the shell closes the store here).
void kit_set_exit_hook(void (*hook)());

// ---- added by the kit ------------------------------------------------------

// kit_exit on the in-memory screen: instead of ending the test program it
// throws this (after running the exit hook), so a test can see the code.
struct KitExit {
    int code;
};

// Where the text cursor is on the in-memory screen; false when it is hidden
// (it shows only while an entry field is being edited).
bool screen_cursor(int& row, int& col);
// How many times beep() sounded on the in-memory screen since kit_init_memory.
int beep_count();
// Called on the in-memory screen each time the program waits for a key,
// before the key is handed over: a test looks at the screen as the user
// would see it at that moment. nullptr removes it.
void kit_set_key_probe(std::function<void()> probe);
// True between screen_suspend and screen_resume.
bool screen_is_suspended();

} // namespace ui
