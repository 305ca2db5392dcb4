// Windows on the 25x80 screen model, the keys and screen calls that go to the
// backend, and the test views of the model.
#include "ui/backend.h"
#include "charset/cp437.h"
#include "ui/kit.h"
#include "ui/kit_internal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace ui::detail {

// Holds the one KitState that the window calls, key calls and test views share, built on first use
// and kept until the program ends. Window calls change the cells or settings of a Window found by
// id and mark the model dirty. composed() then redraws the whole screen from the stacking order,
// and present() hands it to the backend. The key calls present first, so the screen is up to date
// before a key is awaited.
KitState& kit() {
    static KitState state;
    return state;
}

Backend& backend() {
    KitState& k = kit();
    // Made on demand, so beep() or key_read() works before any kit_init call. kit_exit tests
    // k.backend itself and so creates none.
    if (!k.backend)
        k.backend = make_memory_backend({});
    return *k.backend;
}

// Ids start at 1, so with no current window an id of 0 finds nothing and gives nullptr. The
// pointer stays good while other windows are created, since map nodes do not move, but not past
// win_destroy of this window.
Window* find_window(int id) {
    KitState& k = kit();
    if (id == 0)
        id = k.current; // 0 names the current window
    auto it = k.windows.find(id);
    return it == k.windows.end() ? nullptr : &it->second;
}

void mark_dirty() {
    kit().dirty = true;
}

// The mask drops the intensity and background bits: 0x1E has foreground 6 and gives 0x6F, bright
// white on that colour. Foregrounds 0 and 7 both give 0x70, black on light grey.
std::uint8_t inverse_attr(std::uint8_t attr) {
    int fg = attr & 0x07;
    if (fg == 0 || fg == 7)
        return 0x70;
    return static_cast<std::uint8_t>((fg << 4) | 0x0F);
}

namespace {

// Drops cells outside the screen, so draw_window needs no clipping of its own: a 25x80 window at
// row 0 has its top border at row -1.
void put_cell(ScreenCells& s, int r, int c, std::uint8_t ch, std::uint8_t attr) {
    if (r < 0 || r >= kScreenRows || c < 0 || c >= kScreenCols)
        return;
    s[r][c] = Cell{ch, attr};
}

void draw_window(ScreenCells& s, const Window& w) {
    const int vr = w.shown_rows();
    const int vc = w.shown_cols();
    if (w.bordered && w.box.size() >= 6) {
        // Box bytes: 0 is the horizontal edge, 1 the vertical, 2 to 5 the corners clockwise from
        // the top left.
        const auto b = [&](int i) { return static_cast<std::uint8_t>(w.box[i]); };
        const std::uint8_t a = w.border_attr;
        // The border follows the view, not the full window: row 1, col 30 with a 3x20 view gives
        // top 0, bottom 4, left 29, right 50.
        const int top = w.row - 1, bottom = w.row + vr, left = w.col - 1, right = w.col + vc;
        put_cell(s, top, left, b(2), a);
        put_cell(s, top, right, b(3), a);
        put_cell(s, bottom, right, b(4), a);
        put_cell(s, bottom, left, b(5), a);
        for (int c = w.col; c < right; ++c) {
            put_cell(s, top, c, b(0), a);
            put_cell(s, bottom, c, b(0), a);
        }
        for (int r = w.row; r < bottom; ++r) {
            put_cell(s, r, left, b(1), a);
            put_cell(s, r, right, b(1), a);
        }
        if (!w.label.empty()) {
            // Centred on the top border, between its corners.
            int len = std::min<int>(static_cast<int>(w.label.size()), vc);
            // A 5-character label over 20 columns starts 7 columns in, as 15 / 2 rounds down. A
            // label longer than the view was cut to vc above.
            int start = w.col + (vc - len) / 2;
            for (int i = 0; i < len; ++i)
                put_cell(s, top, start + i, static_cast<std::uint8_t>(w.label[i]), w.label_attr);
        }
    }
    for (int r = 0; r < vr; ++r)
        for (int c = 0; c < vc; ++c) {
            // The step from row to row is w.cols even when the view is narrower, because the cells
            // are stored at the window's full width.
            const Cell& cell = w.cells[static_cast<std::size_t>(r * w.cols + c)];
            put_cell(s, w.row + r, w.col + c, cell.ch, cell.attr);
        }
}

} // namespace

const ScreenCells& composed() {
    KitState& k = kit();
    if (k.dirty) {
        // Starting from blank cells is what removes the traces of windows since moved, hidden or
        // destroyed.
        for (auto& row : k.screen)
            row.fill(Cell{});
        for (int id : k.stack) {
            // at() throws for an unknown id, so the stack and the map must gain and lose windows
            // together, as win_create, win_destroy and kit_reset do.
            const Window& w = k.windows.at(id);
            if (w.visible)
                draw_window(k.screen, w);
        }
        k.dirty = false;
    }
    return k.screen;
}

void present() {
    KitState& k = kit();
    if (k.suspended)
        return;
    backend().present(composed(), k.cursor);
}

void set_cursor(bool visible, int win, int row, int col) {
    KitState& k = kit();
    // Hidden first, so an unknown or invisible window leaves no cursor showing.
    k.cursor.visible = false;
    if (!visible)
        return;
    Window* w = find_window(win);
    if (!w || !w->visible)
        return;
    // Stored as a screen position worked out now: a later win_move does not carry the cursor
    // along.
    k.cursor = CursorState{true, w->row + row, w->col + col};
}

void run_exit_hook() {
    KitState& k = kit();
    if (k.exiting)
        return;
    // Set before the call, so a hook that itself reaches kit_exit is not entered again.
    k.exiting = true;
    if (k.exit_hook)
        k.exit_hook();
}

} // namespace ui::detail

using namespace ui::detail;

namespace {

void raise(int id) {
    auto& st = kit().stack;
    st.erase(std::remove(st.begin(), st.end(), id), st.end());
    st.push_back(id);
}

// Keeps the low eight bits rather than limiting the value: 0x11F becomes 0x1F, not 0xFF.
int clamp_attr(int a) {
    return a & 0xFF;
}

} // namespace

// ---- windows -------------------------------------------------------------

int win_create(int rows, int cols, int fill_attr, bool make_current) {
    if (rows <= 0 || cols <= 0 || rows > kScreenRows || cols > kScreenCols)
        return -1;
    KitState& k = kit();
    Window w;
    // Ids are not reused after win_destroy; only kit_reset starts them again at 1.
    w.id = k.next_window++;
    w.rows = w.view_rows = rows;
    w.cols = w.view_cols = cols;
    w.row = (kScreenRows - rows) / 2;
    w.col = (kScreenCols - cols) / 2;
    w.fill_attr = static_cast<std::uint8_t>(clamp_attr(fill_attr));
    w.cells.assign(static_cast<std::size_t>(rows * cols), Cell{' ', w.fill_attr});
    w.box = kWindowBox;
    int id = w.id;
    k.windows.emplace(id, std::move(w));
    // A window takes its place in the stack even while hidden. Without make_current it stays
    // invisible until win_show or win_select.
    k.stack.push_back(id);
    if (make_current) {
        k.current = id;
        k.windows.at(id).visible = true;
    }
    mark_dirty();
    return id;
}

int win_open(int rows, int cols, int attr, int border_attr, const char* box,
             const char* top_label) {
    int id = win_create(rows, cols, attr, true);
    if (id < 0)
        return id;
    Window& w = *find_window(id);
    // Replaces the centred row from win_create; row 1 leaves screen row 0 for the top border.
    w.row = 1;
    w.col = (kScreenCols - cols) / 2;
    win_set_border(id, border_attr, box);
    if (top_label && *top_label)
        win_set_label(id, 1, 0, border_attr, top_label);
    win_show(id, true, true);
    return id;
}

int win_move(int win, int row, int col) {
    Window* w = find_window(win);
    if (!w)
        return -1;
    w->row = row;
    w->col = col;
    mark_dirty();
    return 0;
}

int win_set_border(int win, int attr, const char* box) {
    Window* w = find_window(win);
    if (!w)
        return -1;
    w->bordered = true;
    w->border_attr = static_cast<std::uint8_t>(clamp_attr(attr));
    // A null or short box keeps the one already set, since draw_window reads bytes 0 to 5.
    if (box && std::strlen(box) >= 6)
        w->box = box;
    mark_dirty();
    return 0;
}

int win_set_view(int win, int rows, int cols) {
    Window* w = find_window(win);
    if (!w || rows <= 0 || cols <= 0)
        return -1;
    // Only the view shrinks. The cells outside it keep their contents and show again when it is
    // widened.
    w->view_rows = std::min(rows, w->rows);
    w->view_cols = std::min(cols, w->cols);
    mark_dirty();
    return 0;
}

int win_set_label(int win, int where_top, int /*reserved*/, int attr, const char* text) {
    Window* w = find_window(win);
    if (!w || where_top != 1)
        return -1;
    w->label = text ? text : "";
    w->label_attr = static_cast<std::uint8_t>(clamp_attr(attr));
    mark_dirty();
    return 0;
}

int win_show(int win, bool visible, bool make_current) {
    Window* w = find_window(win);
    if (!w)
        return -1;
    w->visible = visible;
    // Showing also moves the window to the top, even if it was visible already; hiding leaves its
    // place in the stack alone.
    if (visible)
        raise(w->id);
    if (make_current)
        kit().current = w->id;
    mark_dirty();
    return 0;
}

int win_select(int win) {
    Window* w = find_window(win);
    if (!w)
        return -1;
    // A window made current is shown, in its place of the stacking order.
    w->visible = true;
    kit().current = w->id;
    mark_dirty();
    return 0;
}

int win_destroy(int win, int next_current) {
    KitState& k = kit();
    Window* w = find_window(win);
    if (!w)
        return -1;
    // Copied because w dangles once the map entry is erased, and win may have been 0.
    int id = w->id;
    k.windows.erase(id);
    k.stack.erase(std::remove(k.stack.begin(), k.stack.end(), id), k.stack.end());
    // Checked after the erase, so naming the destroyed window itself as the next one leaves no
    // current window.
    k.current = (next_current != 0 && k.windows.count(next_current)) ? next_current : 0;
    mark_dirty();
    return 0;
}

int win_clear(int win) {
    Window* w = find_window(win);
    if (!w)
        return -1;
    std::fill(w->cells.begin(), w->cells.end(), Cell{' ', w->fill_attr});
    w->cur_row = w->cur_col = 0;
    mark_dirty();
    return 0;
}

int win_goto(int win, int row, int col) {
    Window* w = find_window(win);
    if (!w)
        return -1;
    // col may equal cols, the place just past the last cell where win_puts stops after a full
    // line; win_clear_eol then clears nothing.
    if (row < 0 || row >= w->rows || col < 0 || col > w->cols)
        return -2;
    w->cur_row = row;
    w->cur_col = col;
    return 0;
}

int win_clear_eol(int win) {
    Window* w = find_window(win);
    if (!w)
        return -1;
    for (int c = w->cur_col; c < w->cols; ++c)
        w->at(w->cur_row, c) = Cell{' ', w->fill_attr};
    mark_dirty();
    return 0;
}

int win_puts(int win, int row, int col, int attr, const char* text) {
    Window* w = find_window(win);
    if (!w)
        return -1;
    if (row < 0 || row >= w->rows)
        return -2;
    if (!text)
        text = "";
    const auto a = static_cast<std::uint8_t>(clamp_attr(attr));
    int c = col;
    for (const char* p = text; *p; ++p, ++c) {
        // Characters left of the window are skipped but still counted: "ABCD" at column -2 puts C
        // in column 0 and D in column 1, and leaves the cursor at 2.
        if (c < 0)
            continue;
        if (c >= w->cols)
            break; // clipped at the window's edge
        w->at(row, c) = Cell{static_cast<std::uint8_t>(*p), a};
    }
    w->cur_row = row;
    // The clamp matters when the text lies wholly outside: "AB" at column -5 ends at -3 and the
    // cursor goes to 0.
    w->cur_col = std::clamp(c, 0, w->cols);
    mark_dirty();
    return 0;
}

int win_printf(int win, int row, int col, int attr, const char* fmt, ...) {
    if (!fmt)
        return -1;
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // The first vsnprintf only measures and uses up ap, so the real formatting needs its own copy.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(ap2);
        return -1;
    }
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(buf.data(), buf.size(), fmt, ap2);
    va_end(ap2);
    buf.resize(static_cast<std::size_t>(n));
    return win_puts(win, row, col, attr, buf.c_str());
}

int win_current() {
    return kit().current;
}

// ---- keys and screen -----------------------------------------------------

namespace {

std::function<void()>& after_next_key() {
    static std::function<void()> action;
    return action;
}

} // namespace

int key_read() {
    present();
    const int key = backend().read_key();
    if (after_next_key()) {
        // Taken out of its holder before it runs, so it runs once and may itself register an
        // action for the following key.
        const std::function<void()> action = std::exchange(after_next_key(), nullptr);
        action();
    }
    return key;
}

// Replaces an action still waiting; a null one cancels it, which is how kit_reset uses it.
void kit_after_next_key(std::function<void()> action) {
    after_next_key() = std::move(action);
}

bool key_ready() {
    present();
    return backend().key_ready();
}

void beep() {
    backend().beep();
}

void screen_suspend() {
    KitState& k = kit();
    if (k.suspended)
        return;
    std::fflush(stdout);
    backend().suspend();
    k.suspended = true;
}

void screen_resume() {
    KitState& k = kit();
    std::fflush(stdout);
    if (k.suspended) {
        // Must be cleared before present() below, which does nothing while the kit is suspended.
        k.suspended = false;
        backend().resume();
    }
    mark_dirty();
    present();
}

void kit_exit(int code) {
    run_exit_hook();
    KitState& k = kit();
    // On the memory backend the exit becomes an exception, so a caller can catch it and read the
    // code instead of losing the process.
    if (k.backend && k.backend->is_memory())
        throw ui::KitExit{code};
    if (k.backend)
        k.backend->restore();
    std::fflush(stdout);
    std::exit(code);
}

// ---- backend choice and test views ----------------------------------------

namespace ui {

void kit_init_memory(std::vector<int> keys) {
    kit_reset();
    kit().backend = make_memory_backend(std::move(keys));
}

void kit_push_keys(const std::vector<int>& keys) {
    memory_push_keys(backend(), keys);
}

// Leaves the backend and the exit hook in place. Ids held from before must be dropped, as new
// windows get the same numbers again.
void kit_reset() {
    KitState& k = kit();
    kit_after_next_key(nullptr);
    reset_menus();
    k.windows.clear();
    k.stack.clear();
    k.current = 0;
    k.next_window = 1;
    k.cursor = CursorState{};
    k.suspended = false;
    // Lets the exit hook run again for the next session in the same process.
    k.exiting = false;
    mark_dirty();
}

// Composes the model without presenting it. The result is UTF-8, so a row of 80 cells can take
// more than 80 bytes.
std::string screen_line(int row) {
    if (row < 0 || row >= kScreenRows)
        return {};
    const ScreenCells& s = composed();
    std::string out;
    for (const Cell& c : s[row])
        charset::append_utf8(out, charset::cp437_to_unicode(c.ch));
    return out;
}

std::string screen_text() {
    std::string out;
    for (int r = 0; r < kScreenRows; ++r) {
        out += screen_line(r);
        out += '\n';
    }
    return out;
}

std::uint8_t screen_attr(int row, int col) {
    if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols)
        return 0;
    return composed()[row][col].attr;
}

std::uint8_t screen_char(int row, int col) {
    if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols)
        return 0;
    return composed()[row][col].ch;
}

bool screen_cursor(int& row, int& col) {
    const CursorState& c = kit().cursor;
    // Filled in even when the cursor is hidden; set_cursor then leaves the last position standing,
    // so check the result first.
    row = c.row;
    col = c.col;
    return c.visible;
}

int beep_count() {
    return memory_beeps(backend());
}

void kit_set_key_probe(std::function<void()> probe) {
    memory_set_probe(backend(), std::move(probe));
}

bool screen_is_suspended() {
    return kit().suspended;
}

void kit_set_exit_hook(void (*hook)()) {
    kit().exit_hook = hook;
}

} // namespace ui
