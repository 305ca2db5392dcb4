// Inside the window kit: the screen model, the windows stacked on it and the
// backend that shows the model and supplies the keys. Only ui/ includes this.
#pragma once

#include "ui/kit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui::detail {

// The attribute of a cell no window has written, and of a window before it
// is given one: light grey on black, as the terminal shows plain text.
inline constexpr std::uint8_t kPlainAttr = 0x07;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = kPlainAttr;
    bool operator==(const Cell&) const = default;
};

using ScreenCells = std::array<std::array<Cell, kScreenCols>, kScreenRows>;

// What the screen shows besides its cells: the text cursor, when an entry
// field is being edited.
struct CursorState {
    bool visible = false;
    int row = 0;
    int col = 0;
};

// A window: its own rows x cols of cells; row/col place the top-left inside
// cell on the screen, the border (when set) lies one cell outside. The view
// is how much of the inside shows, from its top-left corner.
struct Window {
    int id = 0;
    int rows = 0;
    int cols = 0;
    int row = 0;
    int col = 0;
    int view_rows = 0;
    int view_cols = 0;
    std::uint8_t fill_attr = kPlainAttr;
    bool visible = false;
    bool bordered = false;
    std::uint8_t border_attr = kPlainAttr;
    std::string box; // 11 CP437 bytes
    std::string label;
    std::uint8_t label_attr = kPlainAttr;
    int cur_row = 0;
    int cur_col = 0;
    std::vector<Cell> cells;

    Cell& at(int r, int c) { return cells[static_cast<std::size_t>(r * cols + c)]; }
    int shown_rows() const { return view_rows < rows ? view_rows : rows; }
    int shown_cols() const { return view_cols < cols ? view_cols : cols; }
};

// The device under the model: shows composed screens and reads keys.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual void present(const ScreenCells& cells, const CursorState& cursor) = 0;
    virtual int read_key() = 0;
    virtual bool key_ready() = 0;
    virtual void beep() = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Gives the terminal back (idempotent); kit_exit and the signal paths.
    virtual void restore() = 0;
    virtual bool is_memory() const = 0;
};

struct KitState {
    std::map<int, Window> windows;
    std::vector<int> stack; // stacking order, bottom first
    int next_window = 1;
    int current = 0;
    ScreenCells screen{};
    bool dirty = true;
    CursorState cursor;
    bool suspended = false;
    std::unique_ptr<Backend> backend;
    void (*exit_hook)() = nullptr;
    bool exiting = false;
};

KitState& kit();
// The backend, a memory one when none was chosen yet.
Backend& backend();
Window* find_window(int id);
// Redraws the model from the windows when something changed.
const ScreenCells& composed();
// Composes and hands the screen to the backend.
void present();
void mark_dirty();
void set_cursor(bool visible, int win, int row, int col);
// Runs the program's exit hook once.
void run_exit_hook();
// Menus and forms are torn down by kit_reset.
void reset_menus();

std::unique_ptr<Backend> make_memory_backend(std::vector<int> keys);
void memory_push_keys(Backend& b, const std::vector<int>& keys);
int memory_beeps(Backend& b);
void memory_set_probe(Backend& b, std::function<void()> probe);

// A readable highlight for a fill attribute: its foreground colour becomes
// the background.
std::uint8_t inverse_attr(std::uint8_t attr);

} // namespace ui::detail
