// The real terminal through ncursesw. One 25x80 pad mirrors the screen model;
// only cells that changed are put into it and curses sends only what differs
// from the terminal's contents, so moving a menu highlight costs a few cells.
// Keys are read from the terminal directly and decoded by decode_key.
//
// Terminal care: the terminal is given back on every way out. kit_exit and a
// normal exit restore it through endwin; SIGHUP, SIGTERM, SIGINT, SIGQUIT and
// the other signals that end a program only set a flag that the key reading notices, and the orderly exit (exit hook,
// restore, exit) happens outside the signal handler; a crash (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL) puts the saved terminal modes back with
// async-signal-safe calls and dies of the same signal. Standard error is held
// in a temporary file while the full screen is up and written out after.
#include "ui/backend.h"
#include "charset/cp437.h"
#include "ui/curses_io.h"
#include "ui/keys.h"
#include "ui/kit_internal.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ui::detail {
namespace {

constexpr int kEscDelayMs = 25;
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Every other signal that would end the program ends it the orderly way, so
// that the terminal is given back and no data file stays marked open.
constexpr int kEndSignals[] = {SIGHUP,  SIGTERM, SIGINT,  SIGQUIT,   SIGALRM, SIGUSR1,
                               SIGUSR2, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM};

// State the signal handlers use: plain data only.
volatile sig_atomic_t g_end_signal = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_screen_up = 0;
struct termios g_shell_modes;
bool g_have_shell_modes = false;
char g_reset_seq[256];
std::size_t g_reset_len = 0;
int g_saved_stderr = -1; // the real standard error while it is held
int g_held_stderr = -1;  // the temporary file holding it

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Puts standard error back and writes out what was held (signal-safe).
void release_stderr() {
    if (g_saved_stderr < 0)
        return;
    ::dup2(g_saved_stderr, STDERR_FILENO);
    ::close(g_saved_stderr);
    g_saved_stderr = -1;
    if (g_held_stderr >= 0) {
        ::lseek(g_held_stderr, 0, SEEK_SET);
        char buf[4096];
        for (;;) {
            ssize_t r = ::read(g_held_stderr, buf, sizeof buf);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            write_all(STDERR_FILENO, buf, static_cast<std::size_t>(r));
        }
        ::close(g_held_stderr);
        g_held_stderr = -1;
    }
}

void hold_stderr() {
    char name[] = "/tmp/fairquill-stderr-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0)
        return; // then standard error simply stays where it was
    ::unlink(name);
    std::fflush(stderr);
    g_saved_stderr = ::dup(STDERR_FILENO);
    if (g_saved_stderr < 0) {
        ::close(fd);
        return;
    }
    ::dup2(fd, STDERR_FILENO);
    g_held_stderr = fd;
}

// Most terminals send the same byte for Ctrl-Enter as for Enter. Those that
// can tell them apart do so when asked: xterm's modifyOtherKeys (Ctrl-Enter
// then reads CSI 27;5;13~) and the progressive keyboard protocol of kitty and
// others (CSI 13;5u). Terminals that know neither ignore both requests.
constexpr char kKeysOn[] = "\x1b[>4;1m\x1b[>1u";
constexpr char kKeysOff[] = "\x1b[<u\x1b[>4m";

void keyboard_modes(bool on) {
    std::fflush(stdout);
    const char* s = on ? kKeysOn : kKeysOff;
    write_all(STDOUT_FILENO, s, std::strlen(s));
}

void on_end_signal(int sig) {
    g_end_signal = sig;
}
void on_resize(int) {
    g_resized = 1;
}

void on_fatal_signal(int sig) {
    if (g_screen_up) {
        if (g_have_shell_modes)
            ::tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_modes);
        write_all(STDOUT_FILENO, g_reset_seq, g_reset_len);
        g_screen_up = 0;
    }
    release_stderr();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags; // no SA_RESTART: a waiting poll() returns with EINTR
    ::sigaction(sig, &sa, nullptr);
}

class TerminalBackend final : public Backend {
  public:
    TerminalBackend() = default;
    ~TerminalBackend() override { restore(); }

    bool start(std::string& why) {
        if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
            why = "standard input and output must be a terminal";
            return false;
        }
        // Curses needs the character type of the locale only; numbers and
        // the like keep the "C" rules the rest of the program relies on.
        std::setlocale(LC_CTYPE, "");
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
            std::setlocale(LC_CTYPE, "C.UTF-8");

        g_have_shell_modes = ::tcgetattr(STDIN_FILENO, &g_shell_modes) == 0;
        // Our handlers go in before curses starts, so curses keeps them.
        for (int s : kEndSignals)
            install(s, on_end_signal, 0);
        install(SIGWINCH, on_resize, 0);
        for (int s : kFatalSignals)
            install(s, on_fatal_signal, SA_RESETHAND | SA_NODEFER);

        if (!cio::start(why))
            return false;
        keyboard_modes(true);
        const std::string reset = kKeysOff + cio::reset_sequence();
        g_reset_len = std::min(reset.size(), sizeof g_reset_seq);
        std::memcpy(g_reset_seq, reset.data(), g_reset_len);
        hold_stderr();
        active_ = true;
        g_screen_up = 1;
        std::atexit([] {
            if (kit().backend && !kit().backend->is_memory())
                kit().backend->restore();
        });
        check_size();
        return true;
    }

    void present(const ScreenCells& cells, const CursorState& cursor) override {
        if (!active_)
            return;
        // The same screen shown again (every key_ready() shows the screen,
        // and a printed listing asks after each of its lines whether Esc was
        // pressed): nothing to send, and no update round of the terminal.
        if (have_last_ && !full_ && !too_small_ && cursor.visible == last_cursor_.visible &&
            cursor.row == last_cursor_.row && cursor.col == last_cursor_.col &&
            std::memcmp(&cells, &last_, sizeof cells) == 0)
            return;
        last_ = cells;
        last_cursor_ = cursor;
        have_last_ = true;
        if (too_small_)
            return;
        for (int r = 0; r < kScreenRows; ++r)
            for (int c = 0; c < kScreenCols; ++c) {
                const Cell& cell = cells[r][c];
                if (!full_ && shown_[r][c] == cell)
                    continue;
                cio::put(r, c, charset::cp437_to_unicode(cell.ch), cell.attr);
                shown_[r][c] = cell;
            }
        full_ = false;
        cio::flush(cursor.visible, cursor.row, cursor.col);
    }

    int read_key() override {
        for (;;) {
            if (!keys_.empty()) {
                int k = keys_.front();
                keys_.pop_front();
                return k;
            }
            fill(-1);
        }
    }

    bool key_ready() override {
        if (keys_.empty())
            fill(0);
        return !keys_.empty();
    }

    void beep() override {
        if (active_ && !suspended_)
            cio::ring();
        else
            write_all(STDOUT_FILENO, "\a", 1);
    }

    void suspend() override {
        if (!active_ || suspended_)
            return;
        std::fflush(stdout);
        cio::suspend();
        keyboard_modes(false);
        suspended_ = true;
        // Plain output in between, but keys still come one at a time,
        // unechoed, as the listings read them.
        struct termios t;
        if (::tcgetattr(STDIN_FILENO, &t) == 0) {
            t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
            t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
            t.c_cc[VMIN] = 1;
            t.c_cc[VTIME] = 0;
            ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
        }
    }

    void resume() override {
        if (!active_ || !suspended_)
            return;
        std::fflush(stdout);
        suspended_ = false;
        keyboard_modes(true);
        cio::resume();
        full_ = true;
        if (resize_pending_)
            on_resized();
        else
            check_size();
    }

    void restore() override {
        if (!active_)
            return;
        active_ = false;
        g_screen_up = 0;
        std::fflush(stdout);
        if (!suspended_) {
            cio::stop();
            keyboard_modes(false);
        }
        if (g_have_shell_modes)
            ::tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_modes);
        std::fflush(stdout);
        release_stderr();
    }

    bool is_memory() const override { return false; }

  private:
    // The screen needs 80x25: on a smaller terminal a one-line request to
    // enlarge it stands alone until the terminal is big enough.
    void check_size() {
        const bool small = cio::lines() < kScreenRows || cio::cols() < kScreenCols;
        if (small) {
            char msg[160];
            std::snprintf(msg, sizeof msg, "Please enlarge the terminal to 80x25 (now %dx%d)",
                          cio::cols(), cio::lines());
            cio::show_alone(msg);
        } else if (too_small_) {
            cio::repaint_all();
            full_ = true;
        }
        too_small_ = small;
        if (!small && have_last_)
            present(last_, last_cursor_);
    }

    void on_resized() {
        g_resized = 0;
        if (suspended_) { // plain output now: the new size is taken on resume
            resize_pending_ = true;
            return;
        }
        resize_pending_ = false;
        struct winsize ws;
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
            cio::resize(ws.ws_row, ws.ws_col);
        cio::repaint_all();
        full_ = true;
        check_size();
    }

    // The orderly end on SIGHUP, SIGTERM and the like, away from the signal
    // handler.
    [[noreturn]] void end_by_signal() {
        const int sig = g_end_signal;
        run_exit_hook();
        restore();
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        std::_Exit(128 + sig);
    }

    // Waits up to timeout_ms (-1: for ever) for bytes and decodes what came.
    void fill(int timeout_ms) {
        for (;;) {
            if (g_end_signal)
                end_by_signal();
            if (g_resized)
                on_resized();
            if (suspended_)
                std::fflush(stdout);
            // While an escape sequence is cut off, wait only the Esc delay.
            const bool partial = !in_.empty();
            int wait = partial ? kEscDelayMs : timeout_ms;
            if (too_small_ && !partial)
                wait = -1; // nothing to do but wait
            struct pollfd p = {STDIN_FILENO, POLLIN, 0};
            int r = ::poll(&p, 1, wait);
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                g_end_signal = SIGHUP; // the terminal is gone
                continue;
            }
            if (r == 0) {
                if (partial) {
                    decode(true);
                    if (!keys_.empty() || timeout_ms == 0)
                        return;
                    continue;
                }
                return; // timed out with nothing
            }
            char buf[256];
            ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0) {
                g_end_signal = SIGHUP; // end of input: the terminal closed
                continue;
            }
            in_.append(buf, static_cast<std::size_t>(n));
            decode(false);
            if (too_small_) {
                keys_.clear(); // keys wait until the screen can be seen
                continue;
            }
            if (!keys_.empty())
                return;
        }
    }

    void decode(bool complete) {
        while (!in_.empty()) {
            KeyDecode d = decode_key(in_, complete);
            if (d.used == 0)
                return; // more bytes needed
            in_.erase(0, d.used);
            if (d.key != 0)
                keys_.push_back(d.key);
        }
    }

    bool active_ = false;
    bool suspended_ = false;
    bool too_small_ = false;
    bool full_ = true;
    bool resize_pending_ = false;
    ScreenCells shown_{};
    ScreenCells last_{};
    CursorState last_cursor_;
    bool have_last_ = false;
    std::string in_;
    std::deque<int> keys_;
};

} // namespace
} // namespace ui::detail

namespace ui {

void kit_init_terminal() {
    using namespace ui::detail;
    kit_reset();
    auto t = std::make_unique<TerminalBackend>();
    std::string why;
    if (!t->start(why)) {
        t->restore();
        std::fprintf(stderr, "fairquill: %s\n", why.c_str());
        std::exit(1);
    }
    kit().backend = std::move(t);
    mark_dirty();
}

} // namespace ui
