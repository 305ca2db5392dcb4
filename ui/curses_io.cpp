/*
 * Draws a fixed grid of 25 by 80 characters on a terminal through curses. start must succeed
 * before the drawing calls, since it makes the pad they write to and picks the colour mode. put
 * changes cells in that pad alone; flush then sends the part that fits to the terminal. The mode
 * kept in g_colours decides whether put expresses a PC attribute as a colour pair, bold or
 * reverse.
 */
#include "ui/curses_io.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ui::cio {
namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

SCREEN* g_screen = nullptr;
WINDOW* g_pad = nullptr;
int g_colours = 0;
bool g_cursor = false;

// PC colour number (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 grey) to curses colour.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void setup_colours() {
    if (!has_colors())
        return;
    start_color();
    // Pair 0 is the terminal's default, so the table starts at 1 and needs 1 + 8 * 16 = 129 pairs.
    // Attribute 0x1E has foreground 14 and background 1, giving pair 1 + 16 + 14 = 31; put must
    // use the same sum.
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
        g_colours = 16;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                init_pair(static_cast<short>(1 + bg * 16 + fg),
                          static_cast<short>(kPcToCurses[fg & 7] + (fg & 8 ? 8 : 0)),
                          kPcToCurses[bg]);
    } else if (COLOR_PAIRS >= 65) {
        // Eight colours: the bright foregrounds come out as bold.
        g_colours = 8;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg)
                init_pair(static_cast<short>(1 + bg * 8 + fg), kPcToCurses[fg], kPcToCurses[bg]);
    }
}

void add_cap(std::string& out, const char* cap) {
    char* s = tigetstr(const_cast<char*>(cap));
    // tigetstr gives null for a string the terminal lacks and -1 as a pointer for a name that is
    // no string capability.
    if (s && s != reinterpret_cast<char*>(-1))
        out += s;
}

} // namespace

bool start(std::string& why) {
    g_screen = newterm(nullptr, stdout, stdin);
    if (!g_screen) {
        why = "cannot use this terminal (is TERM set?)";
        return false;
    }
    set_term(g_screen);
    raw();
    noecho();
    nonl(); // Enter reads as 0x0D, Ctrl-J as 0x0A
    set_escdelay(25);
    curs_set(0);
    g_cursor = false;
    setup_colours();
    g_pad = newpad(kRows, kCols);
    if (!g_pad) {
        endwin();
        why = "cannot set up the screen";
        return false;
    }
    return true;
}

void stop() {
    endwin();
}
void suspend() {
    endwin();
}

void resume() {
    reset_prog_mode();
    repaint_all();
}

int lines() {
    return LINES;
}
int cols() {
    return COLS;
}

void resize(int rows, int cols) {
    resizeterm(rows, cols);
}

void put(int row, int col, char32_t cp, std::uint8_t attr) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07; // bit 7, blink, is ignored
    attr_t a = A_NORMAL;
    short pair = 0;
    if (g_colours == 16) {
        pair = static_cast<short>(1 + bg * 16 + fg);
    } else if (g_colours == 8) {
        pair = static_cast<short>(1 + bg * 8 + (fg & 7));
        if (fg & 8)
            a |= A_BOLD;
    } else {
        if (bg != 0)
            a |= A_REVERSE;
        if (fg & 8)
            a |= A_BOLD;
    }
    wchar_t wc[2] = {static_cast<wchar_t>(cp), L'\0'};
    cchar_t cc;
    setcchar(&cc, wc, a, pair, nullptr);
    mvwadd_wch(g_pad, row, col, &cc);
}

void flush(bool cursor_visible, int row, int col) {
    if (cursor_visible)
        wmove(g_pad, row, col);
    if (cursor_visible != g_cursor) {
        curs_set(cursor_visible ? 1 : 0);
        g_cursor = cursor_visible;
    }
    // The last two arguments are an inclusive corner, hence the - 1; a terminal smaller than the
    // pad shows its top left part.
    pnoutrefresh(g_pad, 0, 0, 0, 0, std::min(kRows, LINES) - 1, std::min(kCols, COLS) - 1);
    doupdate();
}

void show_alone(const std::string& text) {
    erase();
    mvaddnstr(0, 0, text.c_str(), std::max(0, COLS));
    refresh();
}

void repaint_all() {
    // Blanking stdscr first keeps a show_alone message from staying around the pad.
    erase();
    wnoutrefresh(stdscr);
    touchwin(g_pad);
    clearok(curscr, TRUE);
}

void ring() {
    beep();
}

std::string reset_sequence() {
    std::string s;
    add_cap(s, "sgr0");
    add_cap(s, "cnorm");
    add_cap(s, "rmcup");
    s += "\r\n";
    return s;
}

} // namespace ui::cio
