// The window kit: windows, menus, pick lists, data-entry forms and keys on a
// 25x80 screen of cells (a CP437 byte and a PC attribute byte per cell).
//
// Every screen of the program talks to the terminal through these calls only.
// Rows and columns of a window are those of its inside, counted from 0; the
// border, when set, lies one cell outside. Operations that can fail return a
// negative code; handles are positive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Box strings, code page 437: horizontal, vertical, four corners (top left,
// top right, bottom right, bottom left) and five junctions.
inline constexpr const char kWindowBox[] =
    "\xCD\xBA\xC9\xBB\xBC\xC8\xCB\xB9\xCA\xCC\xCE";
inline constexpr const char kMenuBox[] =
    "\xCD\xB3\xD5\xB8\xBE\xD4\xD1\xB5\xCF\xC6\xD8";

// Screen attributes the program writes with (a PC attribute byte: the low
// nibble the foreground colour, bits 4-6 the background).
enum Attr : int {
    kAttrLabel = 1,  // labels and prompts: blue on black
    kAttrInfo = 7,   // information: light grey on black
    kAttrError = 13, // failures on a message line: light magenta on black
    kAttrWeek = 13,  // the current week on a banner or status line: light magenta
    kAttrNotice = 9, // the printer's windows and notices: light blue on black
    kAttrAsk = 10,   // a list's title, the line a question asks about: light green
};

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// Keys as key_read returns them: characters as themselves, other keys as the
// PC scan code times 256, and a character code page 437 lacks (or has only as
// the glyph of a control code) as kKeyUnicode plus its code point: a form's
// text field stores it as its closest letters, any other place takes it as
// no key of its own.
enum Key : int {
    kKeyCtrlEnter = 0x0A, // also Ctrl-J and F10
    kKeyEnter = 0x0D,
    kKeyEsc = 0x1B,
    kKeyTab = 0x09,
    kKeyBackspace = 0x08,
    kKeyShiftTab = 0x0F00,
    kKeyF1 = 0x3B00,
    kKeyF10 = 0x4400,
    kKeyHome = 0x4700,
    kKeyUp = 0x4800,
    kKeyPgUp = 0x4900,
    kKeyLeft = 0x4B00,
    kKeyRight = 0x4D00,
    kKeyEnd = 0x4F00,
    kKeyDown = 0x5000,
    kKeyPgDn = 0x5100,
    kKeyIns = 0x5200,
    kKeyDel = 0x5300,
    kKeyUnicode = 0x1000000, // + a code point up to 0x10FFFF
};

// ---- windows -------------------------------------------------------------
int win_create(int rows, int cols, int fill_attr, bool make_current);
// A bordered window shown at the top of the screen, centred across it, made
// current.
int win_open(int rows, int cols, int attr, int border_attr, const char* box,
             const char* top_label);
int win_move(int win, int row, int col);
int win_set_border(int win, int attr, const char* box);
int win_set_view(int win, int rows, int cols);
int win_set_label(int win, int where_top, int reserved, int attr, const char* text);
int win_show(int win, bool visible, bool make_current);
int win_select(int win);
// Destroys the window; next_current (0 = none) becomes the current window.
int win_destroy(int win, int next_current);
int win_clear(int win);
int win_goto(int win, int row, int col);
int win_clear_eol(int win); // from the window's cursor to the end of its row
int win_puts(int win, int row, int col, int attr, const char* text);
int win_printf(int win, int row, int col, int attr, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
int win_current();

// ---- keys and screen -----------------------------------------------------
int key_read();
bool key_ready();
void beep();
void screen_suspend(); // full screen off: plain standard output in between
void screen_resume();  // redraw everything
[[noreturn]] void kit_exit(int code);

// ---- menus ---------------------------------------------------------------
using MenuHandler = std::function<void()>;
int menu_create(int style);
int menu_set_position(int menu, int row, int col);
int menu_set_border(int menu, const char* box);
// Returns the item's handle (unique over all menus). parent 0 = top level.
int menu_add_item(const char* text, int reserved1, char letter, int reserved2, int parent,
                  int menu, MenuHandler handler);
// Option set (the default): choosing the item ends menu_run with it.
// Option cleared (0): choosing it runs its handler and the menu goes on.
int menu_item_option(int item, int option);
// Returns the chosen item whose option is set, or 0 when the user left the
// top level with Esc.
int menu_run(int menu, int flag);
int menu_destroy(int menu);

// A scrolling list; returns the index of the chosen line, or -1 after Esc.
int pick_list(int row, int col, int visible_lines, int fill_attr, int border_attr,
              int title_attr, const char* title, const char* box,
              const std::vector<std::string>& lines);

// ---- forms ---------------------------------------------------------------
struct Form;
enum FieldType : int {
    kFieldInt16 = 1,
    kFieldInt32 = 2,
    kFieldMoney = 3, // int32 dollars
    kFieldText = 11, // char buffer of at least width + 1 bytes
    kFieldDate = 12, // 8-character date text, buffer of 9 bytes
};
// A field check's answer when the user leaves a field.
enum class FieldVerdict {
    kRefuse, // the cursor stays in the field
    kAccept,
};
// Called when the user leaves a field.
using FieldCheck = std::function<FieldVerdict(Form*)>;
// What a key hook did with a key.
enum class KeyHookResult {
    kPass,        // the form handles the key as usual
    kTaken,       // the hook took it; the form reads the next key
    kAsEsc,       // form_run ends with Esc's result
    kAsCtrlEnter, // the form takes the key as Ctrl-Enter: check, store and end
};
// Called for every key before the form handles it.
using FormKeyHook = std::function<KeyHookResult(Form*, int key)>;

Form* form_create(int fields, int text_lines, FieldCheck check, FormKeyHook hook = nullptr);
void form_destroy(Form* form);
int form_field(Form* form, int index, int type, int row, int col, const char* prompt,
               int data_col, int width, const char* picture, void* address, int option);
int form_text(Form* form, int index, int row, int col, int attr, const char* text);
int form_field_right_justify(Form* form, int field, bool on);
int form_field_enterable(Form* form, int field, bool on);
int form_field_reload(Form* form, int field, bool on);
int form_field_refreshable(Form* form, int field, bool on);
int form_set_current_field(Form* form, int field);
int form_current_field(Form* form);
int form_redisplay(Form* form, int win); // win 0: the window it was shown in last
// flag 1: edit the enterable fields; flag 0: display only (draws and returns 0).
// Returns 0 after Ctrl-Enter, non-zero after Esc.
int form_run(Form* form, int win, int flag);
int prompt_value(int win, int row, int col, const char* prompt, int data_col, int width,
                 const char* picture, void* address, int option, int type);

// ---- added by the kit ------------------------------------------------------
// How forms behave (the reading the kit implements):
// - A field shows what its buffer holds, through its picture. A field set to
//   reload is filled from its bound data at the start of every form_run; one
//   without it keeps what it showed last (blank for a new form), so an Add
//   form starts blank. A refreshable field is filled from its data and
//   redrawn by every form_redisplay and after every field check; a reloaded
//   field is also refilled by form_redisplay.
// - Leaving a field stores it at its address first, then calls the field
//   check, which can therefore judge the bound data; a refusal keeps the
//   cursor in the field. A check may move on with form_set_current_field.
// - Ctrl-Enter checks the field being left and then stores every enterable
//   field whose text the user changed or that was never filled from its
//   data; Esc stores nothing more and returns 1.
// - Entering a field selects its whole text: the first character typed
//   replaces it, Backspace or Del clears it, a cursor key keeps it and moves.
//   Typing inserts; Ins switches to overwriting and back.
// - Numbers: invalid or empty input stores 0; a value too wide for its places
//   shows as asterisks. Places of 9 show leading zeros unless the field is
//   right-justified (money fields are, by their type).
// - A text or date field writes exactly its typed places plus one byte: the
//   text, zero-filled behind it ("(999)999-9999" writes 11 bytes). A date field
//   without a picture takes 8 characters of any kind. The option argument
//   of form_field and prompt_value is not used.
// - prompt_value clears its row from the prompt's column, starts blank, and
//   takes Enter (or Ctrl-Enter) as acceptance.
// Menus: Up and Down wrap round, Home and End go to the first and last item,
// Right opens a submenu as Enter does and Left closes it as Esc does. The
// boxes of a menu are removed when menu_run returns; it never changes the
// current window. pick_list does not wrap; a letter goes to the next line
// that starts with it.

// Fills one field from its bound data and redraws it (for a check that
// changed the data of a field that is neither reloaded nor refreshable).
int form_field_redisplay(Form* form, int field);

// Runs action once, right after the next key is read: a notice that stands
// until the user presses a key (what a report did, on the status line) goes
// with that key, which then does what it always does. A later call replaces
// an action that has not run yet; nullptr removes it.
void kit_after_next_key(std::function<void()> action);
