// The floor of a full-screen start: a bare ncursesw program that draws the
// program's first screen (the banner, the main menu and the status window)
// the way the window kit draws its screens (ui/curses_io.cpp): newterm, raw
// keys, the 128 colour pairs of the PC colours, one 25x80 pad whose cells
// are put one by one as wide characters and sent with a single doupdate;
// the keyboard modes the kit asks of the terminal. Nothing else: no data
// files, no windows of its own, no menus. It ends at the key q.
//
// bench/terminal_bench starts it under the same pseudo-terminal as
// fairquill and sets the program's first full screen against it.
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

// The first screen of fairquill, as it reads.
constexpr const char* kScreen[kRows] = {
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║                The Original FAIRQUILL System for 0                           ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║                       ╒═══════════════════════╕                              ║",
    "║                       │ Set Current Week      │                              ║",
    "║                       │ Enter Weekly Scores  ►│                              ║",
    "║                       │ Print Weekly Report   │                              ║",
    "║                       │ Tournament Schedule   │                              ║",
    "║                       │ Roster of Golfers     │                              ║",
    "║                       │ Team Owners           │                              ║",
    "║                       │ League Data Base      │                              ║",
    "║                       │ Misc Reports         ►│                              ║",
    "║                       │ Utilities            ►│                              ║",
    "║                       │ Quit                  │                              ║",
    "║                       ╘═══════════════════════╛                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║                                                                              ║",
    "║           Keys: Ctrl-Enter (or Ctrl-J, F10) saves  -  Esc cancels            ║",
    "║                           The Current Week is: 00                            ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
};

// The PC colour numbers to curses colours, as the kit has them.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The colours of the screen's cells as the kit gives them: blue frames and
// labels, cyan menu items with a yellow letter, the highlight bar black on
// grey, the week in light magenta.
int attribute_at(int row, int col, char32_t ch) {
    const bool in_menu = row >= 5 && row <= 14 && col >= 25 && col <= 46;
    if (in_menu && ch != U'│') {
        const bool letter = col == 26;
        if (row == 5)
            return letter ? 0x74 : 0x70;
        return letter ? 0x0E : 0x03;
    }
    if (row == 23 && col >= 48 && col <= 49)
        return 0x0D;
    return 0x01;
}

void put(WINDOW* pad, int row, int col, char32_t ch, int attr) {
    const short pair = static_cast<short>(1 + ((attr >> 4) & 7) * 16 + (attr & 0x0F));
    wchar_t wc[2] = {static_cast<wchar_t>(ch), L'\0'};
    cchar_t cc;
    setcchar(&cc, wc, A_NORMAL, pair, nullptr);
    mvwadd_wch(pad, row, col, &cc);
}

} // namespace

int main() {
    std::setlocale(LC_CTYPE, "");
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        std::fprintf(stderr, "bare_screen: cannot use this terminal\n");
        return 1;
    }
    set_term(screen);
    raw();
    noecho();
    nonl();
    set_escdelay(25);
    curs_set(0);
    start_color();
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
            init_pair(static_cast<short>(1 + bg * 16 + fg),
                      static_cast<short>(kPcToCurses[fg & 7] + (fg & 8 ? 8 : 0)), kPcToCurses[bg]);
    constexpr char kKeysOn[] = "\x1b[>4;1m\x1b[>1u";
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, kKeysOn, std::strlen(kKeysOn));

    WINDOW* pad = newpad(kRows, kCols);
    for (int row = 0; row < kRows; ++row) {
        std::mbstate_t state{};
        const char* text = kScreen[row];
        const char* end = text + std::strlen(text);
        for (int col = 0; col < kCols && text < end; ++col) {
            wchar_t ch = L' ';
            const std::size_t used = std::mbrtowc(&ch, text, end - text, &state);
            text += used == 0 || used > 4 ? 1 : used;
            put(pad, row, col, static_cast<char32_t>(ch), attribute_at(row, col, ch));
        }
    }
    pnoutrefresh(pad, 0, 0, 0, 0, kRows - 1, kCols - 1);
    doupdate();

    char key = 0;
    while (::read(STDIN_FILENO, &key, 1) == 1 && key != 'q') {
    }
    constexpr char kKeysOff[] = "\x1b[<u\x1b[>4m";
    [[maybe_unused]] const ssize_t m = ::write(STDOUT_FILENO, kKeysOff, std::strlen(kKeysOff));
    endwin();
    return 0;
}
