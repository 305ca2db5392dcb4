// Pop-up menus (style 2: a vertical list in a bordered box, each submenu a
// box of its own beside its parent item) and the scrolling pick list.
#include "ui/kit.h"
#include "ui/kit_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

using namespace ui::detail;

namespace {

// Colours of the menus: blue borders as every window has, cyan items with
// the item's letter in yellow, the highlight bar black on grey.
constexpr int kMenuBorderAttr = 0x01;
constexpr int kMenuItemAttr = 0x03;
constexpr int kMenuLetterAttr = 0x0E;
constexpr int kMenuBarAttr = 0x70;
constexpr int kMenuBarLetterAttr = 0x74;
constexpr unsigned char kSubmenuMark = 0x10; // a right-pointing triangle

// Items refer to their menu, parent and children by id, not by pointer, so a link to a removed
// item is found out by a lookup.
struct MenuItem {
    int id = 0;
    int menu = 0;
    int parent = 0;
    std::string text;
    char letter = 0;
    MenuHandler handler;
    int option = 1;
    std::vector<int> children;
    int last_highlight = 0; // of its submenu, kept between visits
};

struct Menu {
    int id = 0;
    int style = 2;
    int row = 1;
    int col = 1;
    std::string box = kMenuBox;
    std::vector<int> items; // top level
    int last_highlight = 0;
};

// Built on first use, so menus can be created at any point of start-up. Map nodes stay put when
// others are added, which menu_add_item relies on.
std::map<int, Menu>& menus() {
    static std::map<int, Menu> m;
    return m;
}
std::map<int, MenuItem>& items() {
    static std::map<int, MenuItem> m;
    return m;
}
int& next_menu() {
    static int n = 1;
    return n;
}
// Numbering starts at 1 because 0 stands for no parent and for no choice. Numbers are not reused
// until reset_menus.
int& next_item() {
    static int n = 1;
    return n;
}

MenuItem* find_item(int id) {
    auto it = items().find(id);
    return it == items().end() ? nullptr : &it->second;
}
Menu* find_menu(int id) {
    auto it = menus().find(id);
    return it == menus().end() ? nullptr : &it->second;
}

// One open box of a running menu.
struct Level {
    int parent = 0; // the item whose submenu this is; 0 for the top level
    std::vector<int> entries;
    // An index into entries; since each entry takes one row, it is also the row of the bar inside
    // the box.
    int highlight = 0;
    int row = 0;
    int col = 0;
    int width = 0;
    int win = 0;
};

// The widest text decides, plus two columns for a gap and the submenu mark if some entry has
// children: a longest text of 6 gives 8. The cap leaves a column for the border on each side.
int level_width(const std::vector<int>& entries) {
    int width = 1;
    bool any_children = false;
    for (int id : entries) {
        const MenuItem& it = items().at(id);
        width = std::max(width, static_cast<int>(it.text.size()));
        any_children = any_children || !it.children.empty();
    }
    if (any_children)
        width += 2;
    return std::min(width, kScreenCols - 2);
}

// Where an item's letter shows: its first occurrence in the same case,
// failing that in the other case.
int letter_position(const MenuItem& it) {
    // An item without a letter gives -1, and draw_level then colours nothing.
    if (!it.letter)
        return -1;
    auto p = it.text.find(it.letter);
    if (p != std::string::npos)
        return static_cast<int>(p);
    for (std::size_t i = 0; i < it.text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(it.text[i])) ==
            std::toupper(static_cast<unsigned char>(it.letter)))
            return static_cast<int>(i);
    return -1;
}

// Looks the items up with at(), which throws for an id that is gone; menu_run therefore leaves its
// loop when a handler removed the menu or the chosen item.
void draw_level(const Level& lv) {
    for (int i = 0; i < static_cast<int>(lv.entries.size()); ++i) {
        const MenuItem& it = items().at(lv.entries[i]);
        const bool bar = i == lv.highlight;
        std::string line = it.text;
        // Pads or cuts the text to the box, so the bar spans the full width and the mark can sit
        // in the last column.
        line.resize(static_cast<std::size_t>(lv.width), ' ');
        if (!it.children.empty())
            line[line.size() - 1] = static_cast<char>(kSubmenuMark);
        win_puts(lv.win, i, 0, bar ? kMenuBarAttr : kMenuItemAttr, line.c_str());
        int lp = letter_position(it);
        // A letter cut off by the width is not drawn, and the index into line stays in range.
        if (lp >= 0 && lp < lv.width) {
            char one[2] = {line[static_cast<std::size_t>(lp)], 0};
            win_puts(lv.win, i, lp, bar ? kMenuBarLetterAttr : kMenuLetterAttr, one);
        }
    }
}

// The box is shown without becoming current, so a handler still finds the window that was current
// before the menu.
void open_window(Level& lv, const std::string& box) {
    const int rows = std::max<int>(1, static_cast<int>(lv.entries.size()));
    lv.win = win_create(std::min(rows, kScreenRows - 2), lv.width, kMenuItemAttr, false);
    win_move(lv.win, lv.row, lv.col);
    win_set_border(lv.win, kMenuBorderAttr, box.c_str());
    win_show(lv.win, true, false);
}

// Keeps a box on the screen, border included.
void fit_on_screen(Level& lv) {
    const int rows = static_cast<int>(lv.entries.size());
    // With 5 entries the lowest first row is 25 - 1 - 5 = 19: entries on 19 to 23, border on 24.
    // The inner max keeps clamp's upper bound from falling below its lower one.
    lv.row = std::clamp(lv.row, 1, std::max(1, kScreenRows - 1 - rows));
    lv.col = std::clamp(lv.col, 1, std::max(1, kScreenCols - 1 - lv.width));
}

Level top_level(Menu& m) {
    Level lv;
    lv.entries = m.items;
    lv.width = level_width(lv.entries);
    lv.row = m.row;
    lv.col = m.col;
    // The bar returns to where it stood on the last visit. For an empty list the upper bound
    // becomes 0 instead of -1.
    lv.highlight = std::clamp(m.last_highlight, 0, std::max(0, (int)lv.entries.size() - 1));
    fit_on_screen(lv);
    return lv;
}

// A submenu opens beside its parent box, level with the parent item. Where
// the screen is too narrow for that, it opens below the item instead, a
// little indented, so the item that opened it stays in sight.
Level sub_level(const Level& parent, MenuItem& item) {
    Level lv;
    lv.parent = item.id;
    lv.entries = item.children;
    lv.width = level_width(lv.entries);
    lv.row = parent.row + parent.highlight;
    // Leaves room for both borders: a parent at column 1 with width 10 has its right border in 11,
    // so the submenu's border is in 12 and its inside starts at 13.
    lv.col = parent.col + parent.width + 2;
    // The right border would fall in column lv.col + lv.width, which may be 79 at most.
    if (lv.col + lv.width + 1 > kScreenCols) {
        // Two rows down puts the top border directly under the parent item.
        lv.row += 2;
        lv.col = parent.col + 2;
    }
    lv.highlight = std::clamp(item.last_highlight, 0, std::max(0, (int)lv.entries.size() - 1));
    fit_on_screen(lv);
    return lv;
}

// Saves the bar's place in the parent item before the level goes. The top level has no parent
// item; menu_run saves its place in the menu.
void close_level(std::vector<Level>& levels) {
    Level& lv = levels.back();
    if (lv.parent) {
        if (MenuItem* p = find_item(lv.parent))
            p->last_highlight = lv.highlight;
    }
    int keep_current = win_current();
    // Names the current window as its own successor, so closing a box does not change it, unless
    // the box itself is current.
    win_destroy(lv.win, keep_current == lv.win ? 0 : keep_current);
    levels.pop_back();
}

// After a handler: its windows are gone, but it may have raised others over
// the menu; bring the open boxes back on top, in order.
void restore_levels(std::vector<Level>& levels, const std::string& box) {
    int keep_current = win_current();
    // Goes from the outermost box inward so the deepest ends on top. A box whose window the
    // handler destroyed is created again.
    for (Level& lv : levels) {
        if (find_window(lv.win))
            win_show(lv.win, true, false);
        else
            open_window(lv, box);
    }
    // The handler may have left another window current, and that choice is kept as long as the
    // window still exists.
    if (find_window(keep_current))
        kit().current = keep_current;
}

// The search starts after the bar and comes back to it last, so repeating a letter cycles through
// the items that share it: from 2 of 3 it tries 0, 1, 2. Returns -1 without a match.
int next_with_letter(const Level& lv, int key) {
    const int n = static_cast<int>(lv.entries.size());
    const int want = std::toupper(key);
    for (int step = 1; step <= n; ++step) {
        int i = (lv.highlight + step) % n;
        const MenuItem& it = items().at(lv.entries[i]);
        if (std::toupper(static_cast<unsigned char>(it.letter)) == want)
            return i;
    }
    return -1;
}

} // namespace

namespace ui::detail {
// Numbering starts over too, so handles kept from before may come to name new menus and items.
void reset_menus() {
    menus().clear();
    items().clear();
    next_menu() = 1;
    next_item() = 1;
}
} // namespace ui::detail

int menu_create(int style) {
    Menu m;
    m.id = next_menu()++;
    m.style = style;
    int id = m.id;
    menus().emplace(id, std::move(m));
    return id;
}

// Takes effect at the next menu_run, which also moves the box onto the screen if needed.
int menu_set_position(int menu, int row, int col) {
    Menu* m = find_menu(menu);
    if (!m)
        return -1;
    m->row = row;
    m->col = col;
    return 0;
}

int menu_set_border(int menu, const char* box) {
    Menu* m = find_menu(menu);
    // Six characters are the two lines and four corners; the junctions may be left out.
    if (!m || !box || std::strlen(box) < 6)
        return -1;
    m->box = box;
    return 0;
}

int menu_add_item(const char* text, int /*reserved1*/, char letter, int /*reserved2*/, int parent,
                  int menu, MenuHandler handler) {
    Menu* m = find_menu(menu);
    if (!m)
        return -1;
    MenuItem* p = nullptr;
    if (parent != 0) {
        p = find_item(parent);
        // A parent from another menu is refused: menu_destroy erases by menu id and would leave
        // that parent listing a child that is gone.
        if (!p || p->menu != menu)
            return -2;
    }
    MenuItem it;
    it.id = next_item()++;
    it.menu = menu;
    it.parent = parent;
    it.text = text ? text : "";
    it.letter = letter;
    it.handler = std::move(handler);
    int id = it.id;
    items().emplace(id, std::move(it));
    // p and m still point to live entries here, since the insertion above does not move map nodes.
    if (p)
        p->children.push_back(id);
    else
        m->items.push_back(id);
    return id;
}

int menu_item_option(int item, int option) {
    MenuItem* it = find_item(item);
    if (!it)
        return -1;
    it->option = option;
    return 0;
}

// Each round draws the innermost box, waits for a key and acts on it; only that box reacts.
// Returns -1 for an unknown or empty menu, which also keeps n above 0 in the wrap-round below, as
// submenus open only with children.
int menu_run(int menu, int /*flag*/) {
    Menu* m = find_menu(menu);
    if (!m || m->items.empty())
        return -1;
    // A copy, because a handler may destroy the menu while boxes still have to be reopened.
    const std::string box = m->box;
    std::vector<Level> levels;
    levels.push_back(top_level(*m));
    open_window(levels.back(), box);

    int result = 0;
    for (;;) {
        // Taken anew each round, since opening or closing a level can invalidate the reference.
        Level& lv = levels.back();
        const int n = static_cast<int>(lv.entries.size());
        draw_level(lv);
        int key = key_read();
        if (key == kKeyUp) {
            // Adding n - 1 steps back without going negative: from 0 of 4, (0 + 3) % 4 is 3.
            lv.highlight = (lv.highlight + n - 1) % n;
        } else if (key == kKeyDown) {
            lv.highlight = (lv.highlight + 1) % n;
        } else if (key == kKeyHome) {
            lv.highlight = 0;
        } else if (key == kKeyEnd) {
            lv.highlight = n - 1;
        } else if (key == kKeyEsc || (key == kKeyLeft && levels.size() > 1)) {
            if (levels.size() == 1)
                break; // result 0
            close_level(levels);
        } else if (key == kKeyEnter || key == kKeyRight) {
            const int id = lv.entries[static_cast<std::size_t>(lv.highlight)];
            MenuItem& it = items().at(id);
            if (!it.children.empty()) {
                // Built and drawn before push_back, which may move the levels and leave lv
                // dangling.
                Level sub = sub_level(lv, it);
                draw_level(lv);
                levels.push_back(sub);
                open_window(levels.back(), box);
                continue;
            }
            // Right only opens submenus; on an item without one it does nothing.
            if (key == kKeyRight)
                continue;
            MenuHandler handler = it.handler; // the handler may change the menus
            // Copied for the same reason as the handler: it may dangle after the call.
            const int option = it.option;
            if (handler) {
                handler();
                // Without the menu or the item the open boxes hold ids that no longer resolve, so
                // the run ends as if nothing was chosen.
                if (!find_menu(menu) || !find_item(id)) {
                    result = 0;
                    break;
                }
                restore_levels(levels, box);
            }
            // Tested after the handler, so an item with its option set runs the handler first and
            // then ends the menu.
            if (option) {
                result = id;
                break;
            }
        } else if (key > 0 && key < 0x100 && std::isalnum(key)) {
            // A letter only moves the bar; Enter is still needed to choose.
            int i = next_with_letter(lv, key);
            if (i >= 0)
                lv.highlight = i;
        }
    }
    // Looked up again because m may be gone after a handler. It must come before the loop below,
    // which empties levels.
    if (Menu* mm = find_menu(menu))
        mm->last_highlight = levels.front().highlight;
    // Closes from the innermost box outward, each leaving its bar position in its parent item. A
    // level whose window is already gone is just dropped.
    while (!levels.empty()) {
        if (find_window(levels.back().win)) {
            close_level(levels);
        } else {
            levels.pop_back();
        }
    }
    return result;
}

int menu_destroy(int menu) {
    Menu* m = find_menu(menu);
    if (!m)
        return -1;
    // Each item carries its menu's id, so submenu items at any depth go without walking the tree.
    // erase returns the next valid iterator.
    for (auto it = items().begin(); it != items().end();) {
        if (it->second.menu == menu)
            it = items().erase(it);
        else
            ++it;
    }
    menus().erase(menu);
    return 0;
}

// ---- pick list -------------------------------------------------------------

int pick_list(int row, int col, int visible_lines, int fill_attr, int border_attr, int title_attr,
              const char* title, const char* box, const std::vector<std::string>& lines) {
    const int n = static_cast<int>(lines.size());
    // An empty list still gets one blank row, and at most 23 rows leave space for the border.
    int rows = std::clamp(std::min(visible_lines, n), 1, kScreenRows - 2);
    int width = title ? static_cast<int>(std::strlen(title)) + 2 : 1;
    for (const std::string& s : lines)
        width = std::max(width, static_cast<int>(s.size()));
    width = std::min(width, kScreenCols - 2);
    // With rows at most 23 and width at most 78, both upper bounds stay at 1 or more, as clamp
    // requires.
    row = std::clamp(row, 1, kScreenRows - 1 - rows);
    col = std::clamp(col, 1, kScreenCols - 1 - width);

    const int keep_current = win_current();
    const int win = win_create(rows, width, fill_attr, true);
    win_move(win, row, col);
    win_set_border(win, border_attr, box ? box : kWindowBox);
    if (title && *title)
        win_set_label(win, 1, 0, title_attr, title);
    win_show(win, true, true);

    const int bar = inverse_attr(static_cast<std::uint8_t>(fill_attr));
    int top = 0;
    int sel = 0;
    int result = -1;
    for (;;) {
        if (sel < top)
            top = sel;
        if (sel >= top + rows)
            top = sel - rows + 1;
        for (int r = 0; r < rows; ++r) {
            const int i = top + r;
            std::string text = i < n ? lines[static_cast<std::size_t>(i)] : std::string();
            // Full-width rows overwrite what the previous line left behind after scrolling.
            text.resize(static_cast<std::size_t>(width), ' ');
            win_puts(win, r, 0, (i == sel && n > 0) ? bar : fill_attr, text.c_str());
        }
        const int key = key_read();
        if (key == kKeyEsc)
            break;
        // Only Esc leaves an empty list. This also keeps the code below from indexing lines or
        // taking a remainder by zero.
        if (n == 0)
            continue;
        if (key == kKeyEnter || key == kKeyCtrlEnter) {
            result = sel;
            break;
        }
        if (key == kKeyUp)
            sel = std::max(0, sel - 1);
        else if (key == kKeyDown)
            sel = std::min(n - 1, sel + 1);
        else if (key == kKeyPgUp)
            sel = std::max(0, sel - rows);
        else if (key == kKeyPgDn)
            sel = std::min(n - 1, sel + rows);
        else if (key == kKeyHome)
            sel = 0;
        else if (key == kKeyEnd)
            sel = n - 1;
        else if (key > 0x20 && key < 0x100 && std::isalnum(key)) {
            // A letter goes to the next line that starts with it.
            for (int step = 1; step <= n; ++step) {
                // Starts behind the selection and ends on it, so the same letter steps through all
                // its lines.
                int i = (sel + step) % n;
                const std::string& s = lines[static_cast<std::size_t>(i)];
                // Leading blanks are skipped, so an indented line is found by its first visible
                // character; a blank line matches nothing.
                auto p = s.find_first_not_of(' ');
                if (p != std::string::npos &&
                    std::toupper(static_cast<unsigned char>(s[p])) == std::toupper(key)) {
                    sel = i;
                    break;
                }
            }
        }
    }
    // The list had made itself current, so the earlier window is put back if it still exists.
    win_destroy(win, find_window(keep_current) ? keep_current : 0);
    return result;
}
