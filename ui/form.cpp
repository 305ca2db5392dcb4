// Data-entry forms: fields bound to the program's data through pictures,
// text lines, the field check, and the one-field prompt.
#include "ui/cp437.h"
#include "ui/kit.h"
#include "ui/kit_internal.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

using namespace ui::detail;

namespace {

// Six picture characters take typed input. Any other character in a picture is a literal: it is
// shown, but it is not part of the field's text.
bool typed_place(char p) {
    return p == 'X' || p == 'A' || p == '!' || p == '#' || p == '9' || p == '$';
}

bool numeric_type(int t) {
    return t == kFieldInt16 || t == kFieldInt32 || t == kFieldMoney;
}

// A date field gets at most this many typed places, so store, which writes one zero more, stays
// within 9 bytes.
constexpr std::size_t kDateChars = 8;

// One slot of a form. text leaves out the literals: the picture "(999)999-9999" has its places at
// 1-3, 5-7 and 9-12, so a full entry is ten characters. address is borrowed, so the bound variable
// must stay alive for as long as the form loads or stores it.
struct Field {
    bool used = false;
    int type = kFieldText;
    int row = 0;
    int col = 0;
    std::string prompt;
    int data_col = 0;
    std::string picture;     // as shown: typed places and literal characters
    std::vector<int> places; // positions of the typed places in the picture
    void* address = nullptr;
    bool right = false;
    bool enterable = true;
    bool reload = false;
    bool refresh = false;
    std::string text;    // the typed places' characters, without literals
    bool synced = false; // text mirrors the bound data

    std::size_t capacity() const { return places.size(); }
};

struct TextLine {
    bool used = false;
    int row = 0;
    int col = 0;
    int attr = 0;
    std::string text;
};

bool overwrite_mode = false; // Ins switches; kept from one field to the next

} // namespace

// current is where the form is asked to be, and a check or hook may change it; editing is the
// field that really has the cursor, or -1. The edit loop compares the two to see whether a move
// was requested.
struct Form {
    std::vector<Field> fields;
    std::vector<TextLine> texts;
    FieldCheck check;
    FormKeyHook hook;
    int current = 0;
    int win = 0;
    // While form_run edits: the field being edited, its cursor (an index into
    // the field's text) and whether its whole text is still selected.
    bool running = false;
    // Set just while the check runs, so that a form_redisplay called from it may also reload the
    // field being left.
    bool in_check = false;
    int editing = -1;
    std::size_t cursor = 0;
    bool selected = false;
};

namespace {

// Gives null for a missing form, an index out of range and a slot that form_field has not filled,
// so callers need just one test.
Field* field_at(Form* f, int i) {
    if (!f || i < 0 || i >= static_cast<int>(f->fields.size()) || !f->fields[i].used)
        return nullptr;
    return &f->fields[i];
}

// Spaces are dropped wherever they stand, so "- 5" reads as -5. Empty text counts as a valid 0,
// while a lone sign or any other character clears ok and gives 0.
long long parse_number(const std::string& text, bool& ok) {
    std::string s;
    for (char c : text)
        if (c != ' ')
            s += c;
    ok = true;
    if (s.empty())
        return 0;
    std::size_t i = 0;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) {
        ok = false;
        return 0;
    }
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) {
            ok = false;
            return 0;
        }
        // Further digits are ignored once the value has twelve, which keeps it from overflowing.
        // It is then already far beyond 32 bits, so the clamp in store gives the same result.
        if (v < 100000000000LL)
            v = v * 10 + (s[i] - '0');
    }
    return negative ? -v : v;
}

// With the picture "999", 7 becomes "007", or plain "7" when the field is right-justified.
// Negative numbers get no zeros. The result can be longer than the field's capacity, which shown
// answers with asterisks.
std::string format_number(const Field& f, long long v) {
    std::string s = std::to_string(v);
    bool all_nines = !f.places.empty();
    for (int p : f.places)
        all_nines = all_nines && f.picture[static_cast<std::size_t>(p)] == '9';
    if (!f.right && all_nines && v >= 0 && s.size() < f.capacity())
        s.insert(0, f.capacity() - s.size(), '0');
    return s;
}

void load(Field& f) {
    if (!f.address)
        return;
    // The read must match the width of the bound variable, since reading four bytes here would
    // take in whatever lies behind a 16-bit one. memcpy also works at an unaligned address.
    if (f.type == kFieldInt16) {
        std::int16_t v;
        std::memcpy(&v, f.address, sizeof v);
        f.text = format_number(f, v);
    } else if (numeric_type(f.type)) {
        std::int32_t v;
        std::memcpy(&v, f.address, sizeof v);
        f.text = format_number(f, v);
    } else {
        const char* p = static_cast<const char*>(f.address);
        std::size_t n = 0;
        // Stops at the capacity even when no zero byte has been met, so a full buffer is not read
        // beyond its typed places.
        while (n < f.capacity() && p[n] != '\0')
            ++n;
        f.text.assign(p, n);
    }
    f.synced = true;
}

// Writes text to the bound variable. A field without an address keeps its text, and synced stays
// as it was.
void store(Field& f) {
    if (!f.address)
        return;
    if (numeric_type(f.type)) {
        bool ok = true;
        long long v = parse_number(f.text, ok);
        if (!ok)
            v = 0;
        if (f.type == kFieldInt16) {
            // A number out of range stops at the limit of the type instead of wrapping round:
            // 40000 is stored as 32767.
            auto x = static_cast<std::int16_t>(std::clamp<long long>(v, INT16_MIN, INT16_MAX));
            std::memcpy(f.address, &x, sizeof x);
        } else {
            auto x = static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
            std::memcpy(f.address, &x, sizeof x);
        }
    } else {
        // The buffer holds the typed places and a terminating zero, never more.
        char* p = static_cast<char*>(f.address);
        // Clearing first removes the tail of a longer old value: "AB" stored over "HELLO" must not
        // leave "LLO" behind it.
        std::memset(p, 0, f.capacity() + 1);
        std::memcpy(p, f.text.data(), std::min(f.text.size(), f.capacity()));
    }
    f.synced = true;
}

// The default branch serves 'X' and '!', which take any byte from 0x20 up except 0x7F, the upper
// half of the code page included.
bool fits_place(char place, unsigned char c) {
    switch (place) {
    case '9':
    case '$':
        return std::isdigit(c) != 0;
    case '#':
        return std::isdigit(c) || c == '+' || c == '-' || c == ' ';
    case 'A': // ASCII letters and the accented letters of code page 437
        return std::isalpha(c) || (c >= 0x80 && c <= 0xA5);
    default:
        return c >= 0x20 && c != 0x7F;
    }
}

// The number of typed places left blank before the text: 4 characters right-justified in 6 places
// start at place 2. Text that is too long gets 0, which keeps the subtraction from going below
// zero.
std::size_t offset_of(const Field& f, std::size_t len) {
    return f.right && len <= f.capacity() ? f.capacity() - len : 0;
}

// Checks a candidate text against the picture, turning '!' places upper case.
bool fit_text(const Field& f, std::string& text) {
    if (text.size() > f.capacity())
        return false;
    // The offset depends on the length, so in a right-justified field one more or one fewer
    // character moves the text to other places. That is why the whole text is checked after each
    // change.
    const std::size_t off = offset_of(f, text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        char place = f.picture[static_cast<std::size_t>(f.places[off + k])];
        auto c = static_cast<unsigned char>(text[k]);
        // A number may start with a minus sign in a digit place (a missed
        // cut is round 1 of -1; a negative week asks again).
        const bool sign = k == 0 && c == '-' && numeric_type(f.type) && (place == '9' || place == '$');
        if (!sign && !fits_place(place, c))
            return false;
        // The text is changed in place, even if a later character is then refused. Callers
        // therefore pass a copy and take it over just when the result is true.
        if (place == '!')
            text[k] = static_cast<char>(std::toupper(c));
    }
    return true;
}

// Builds the picture as it appears on screen. A right-justified 1234 in "###,###" starts at place
// 2 and comes out as "  1,234".
std::string shown(const Field& f) {
    std::string out = f.picture;
    const std::size_t cap = f.capacity();
    const std::size_t n = f.text.size();
    // A cut-off number would look like a different valid one, so every typed place becomes an
    // asterisk. Literals stay.
    if (n > cap) {
        for (int p : f.places)
            out[static_cast<std::size_t>(p)] = '*';
        return out;
    }
    const std::size_t off = offset_of(f, n);
    for (std::size_t k = 0; k < cap; ++k)
        out[static_cast<std::size_t>(f.places[k])] =
            (k >= off && k - off < n) ? f.text[k - off] : ' ';
    if (numeric_type(f.type)) {
        // A number's commas and the like show only once a digit stands left of them.
        bool seen = false;
        std::size_t k = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // k follows the typed places in step with i, so a position that is not the next place
            // is a literal, blanked until something stands to its left.
            if (k < cap && static_cast<int>(i) == f.places[k]) {
                seen = seen || out[i] != ' ';
                ++k;
            } else if (!seen) {
                out[i] = ' ';
            }
        }
        // A minus sign stands just left of the first digit, never before a
        // comma that the number does not reach.
        if (n > 1 && f.text[0] == '-') {
            // For -123 in "###,###" the sign falls on position 2 and the first digit on 4, which
            // would read "  -,123". Moving the sign to position 3 overwrites the comma and gives "
            // -123".
            const auto minus = static_cast<std::size_t>(f.places[off]);
            const auto digit = static_cast<std::size_t>(f.places[off + 1]);
            out[minus] = ' ';
            out[digit - 1] = '-';
        }
    }
    return out;
}

std::uint8_t window_fill(int win) {
    Window* w = find_window(win);
    return w ? w->fill_attr : kPlainAttr;
}

// The index must name an existing slot. The colours depend on running and editing, so both must be
// up to date before a field is drawn.
void draw_field(Form* form, int i) {
    Field& f = form->fields[static_cast<std::size_t>(i)];
    const std::uint8_t fill = window_fill(form->win);
    if (!f.prompt.empty())
        win_puts(form->win, f.row, f.col, fill, f.prompt.c_str());
    const bool editing = form->running && form->editing == i;
    std::string s = shown(f);
    if (!s.empty())
        win_puts(form->win, f.row, f.data_col, editing ? inverse_attr(fill) : fill, s.c_str());
}

void draw_all(Form* form) {
    for (const TextLine& t : form->texts)
        if (t.used)
            win_puts(form->win, t.row, t.col, t.attr, t.text.c_str());
    for (int i = 0; i < static_cast<int>(form->fields.size()); ++i)
        if (form->fields[static_cast<std::size_t>(i)].used)
            draw_field(form, i);
}

void place_cursor(Form* form) {
    if (form->editing < 0) {
        set_cursor(false, 0, 0, 0);
        return;
    }
    const Field& f = form->fields[static_cast<std::size_t>(form->editing)];
    // The cursor counts characters of the text, so the blank places before right-justified text
    // are added to find its place. After the last place it stands one column further right.
    std::size_t k = offset_of(f, f.text.size()) + std::min(form->cursor, f.text.size());
    int col = f.data_col;
    if (f.capacity() == 0)
        col = f.data_col;
    else if (k < f.capacity())
        col += f.places[k];
    else
        col += f.places.back() + 1;
    // A field that ends at the window's edge would put the cursor outside after its last
    // character, so the column is held to the last one.
    Window* w = find_window(form->win);
    if (w)
        col = std::min(col, w->cols - 1);
    set_cursor(true, form->win, f.row, col);
}

// A field without typed places can't take the cursor, whatever its enterable setting.
bool is_enterable(Form* form, int i) {
    Field* f = field_at(form, i);
    return f && f->enterable && f->capacity() > 0;
}

// The next enterable field after i (step +1) or before it (step -1),
// wrapping; i itself when no other field can be entered.
int step_field(Form* form, int i, int step) {
    const int n = static_cast<int>(form->fields.size());
    for (int s = 1; s <= n; ++s) {
        // The remainder of a negative number is negative in C++, hence the second round: from
        // field 0 of 3 with step -1 it gives -1, then 2. The last turn of the loop comes back to i
        // itself.
        int j = ((i + step * s) % n + n) % n;
        if (is_enterable(form, j))
            return j;
    }
    return i;
}

// Makes i the field being edited, with its text selected. It neither stores nor checks the field
// it comes from; that is the work of leave_field.
void enter_field(Form* form, int i) {
    int before = form->editing;
    form->current = i;
    form->editing = i;
    Field& f = form->fields[static_cast<std::size_t>(i)];
    form->cursor = f.right ? f.text.size() : 0;
    form->selected = true;
    // editing already names the new field here, so the old one is drawn in its plain colours
    // again.
    if (before >= 0 && before != i)
        draw_field(form, before);
    draw_field(form, i);
    place_cursor(form);
}

void refresh_fields(Form* form) {
    for (int i = 0; i < static_cast<int>(form->fields.size()); ++i) {
        Field& f = form->fields[static_cast<std::size_t>(i)];
        if (f.used && f.refresh) {
            load(f);
            draw_field(form, i);
        }
    }
}

// Stores the field being edited and asks the check; true when accepted.
bool leave_field(Form* form) {
    const int left = form->editing;
    Field& f = form->fields[static_cast<std::size_t>(left)];
    // The order matters: the check reads the bound data, so the typed text must be stored before
    // it is called.
    store(f);
    load(f); // shows what was stored: a number as the number it became
    draw_field(form, left);
    FieldVerdict verdict = FieldVerdict::kAccept;
    if (form->check) {
        // current is set to the field being left so that the check can ask which one it is. If it
        // differs afterwards, the check has chosen another field.
        form->current = left;
        form->in_check = true;
        verdict = form->check(form);
        form->in_check = false;
    }
    // Runs after a refusal too, since the check may have changed bound data either way.
    refresh_fields(form);
    return verdict == FieldVerdict::kAccept;
}

void edit_key(Form* form, int key) {
    Field& f = form->fields[static_cast<std::size_t>(form->editing)];
    std::size_t& cur = form->cursor;
    // A reload can have shortened the text since the last key, so the cursor is brought back
    // inside it before use.
    cur = std::min(cur, f.text.size());
    // The selection lasts for one key. It is remembered here because deleting and typing act on
    // it, and input that is refused puts it back.
    const bool was_selected = form->selected;
    form->selected = false;
    switch (key) {
    case kKeyLeft:
        if (cur > 0)
            --cur;
        break;
    case kKeyRight:
        if (cur < f.text.size())
            ++cur;
        break;
    case kKeyHome:
        cur = 0;
        break;
    case kKeyEnd:
        cur = f.text.size();
        break;
    case kKeyIns:
        overwrite_mode = !overwrite_mode;
        break;
    case kKeyBackspace:
    case kKeyDel: {
        // The change is made on a copy, so a refused deletion leaves the field as it was. In the
        // picture "A9", deleting the "B" of "B7" would put the 7 on a letter place.
        std::string t = f.text;
        std::size_t c = cur;
        if (was_selected) {
            t.clear();
            c = 0;
        } else if (key == kKeyBackspace) {
            if (c == 0)
                break;
            t.erase(--c, 1);
        } else {
            if (c >= t.size())
                break;
            t.erase(c, 1);
        }
        if (!fit_text(f, t)) { // a deletion can shift characters off their kind of place
            beep();
            break;
        }
        f.text = t;
        f.synced = false;
        cur = c;
        break;
    }
    default: {
        std::string letters;
        // With the whole text selected, typing starts from an empty text at position 0, which is
        // how the first character replaces the old value.
        std::size_t c = was_selected ? 0 : cur;
        std::string t = was_selected ? std::string() : f.text;
        if (key >= kKeyUnicode && key <= kKeyUnicode + 0x10FFFF) {
            // A character the code page lacks goes in as its closest
            // letters, the letter shown as it will be stored; a mark goes
            // onto the letter before it. One that has none sounds the bell.
            const auto cp = static_cast<char32_t>(key - kKeyUnicode);
            bool ok;
            if (ui::is_combining_mark(cp) && c > 0) {
                std::string pair;
                charset::append_utf8(pair, charset::cp437_to_unicode(static_cast<std::uint8_t>(t[c - 1])));
                charset::append_utf8(pair, cp);
                ok = ui::cp437_closest_text(pair, &letters);
                if (ok) {
                    // The letter before the cursor is typed again with its
                    // mark, in insert mode as in overwrite mode.
                    t.erase(--c, 1);
                    t.insert(c, letters);
                    c += letters.size();
                    letters.clear();
                }
            } else {
                ok = ui::cp437_closest(cp, &letters);
            }
            if (!ok) {
                beep();
                form->selected = was_selected;
                break;
            }
        } else if (key < 0x20 || key > 0xFF || key == 0x7F) {
            break;
        } else {
            letters.assign(1, static_cast<char>(key));
        }
        // One key can bring several letters. They go in together or not at all, because the text
        // is checked once, after the last of them.
        for (const char l : letters) {
            if (overwrite_mode && c < t.size())
                t[c] = l;
            else if (t.size() < f.capacity())
                t.insert(c, 1, l);
            else
                t = std::string(f.capacity() + 1, ' '); // full: refused below
            ++c;
        }
        if (!fit_text(f, t)) {
            beep();
            form->selected = was_selected;
            break;
        }
        f.text = t;
        f.synced = false;
        cur = c;
        break;
    }
    }
    draw_field(form, form->editing);
    place_cursor(form);
}

constexpr int kEscResult = 1;

// The edit loop of form_run: 0 after Ctrl-Enter, kEscResult after Esc.
int edit(Form* form) {
    // Starts at the current field or the next enterable one. When there is none, editing stays -1
    // and the loop below ends just by Esc or Ctrl-Enter, pressed or given by the hook.
    int start = form->current;
    if (!is_enterable(form, start))
        start = step_field(form, start, 1);
    if (is_enterable(form, start))
        enter_field(form, start);

    for (;;) {
        int key = key_read();
        // The hook sees each key first, Esc included, and can swallow it or turn it into another.
        if (form->hook) {
            const KeyHookResult r = form->hook(form, key);
            if (r == KeyHookResult::kAsEsc)
                return kEscResult;
            if (r == KeyHookResult::kTaken) {
                // The hook may have moved to another field.
                if (form->editing >= 0 && form->current != form->editing &&
                    is_enterable(form, form->current))
                    enter_field(form, form->current);
                continue;
            }
            if (r == KeyHookResult::kAsCtrlEnter)
                key = kKeyCtrlEnter;
        }
        // The field being edited is not stored, but fields left earlier in this run already were,
        // so Esc does not undo those.
        if (key == kKeyEsc)
            return kEscResult;
        if (form->editing < 0) {
            if (key == kKeyCtrlEnter)
                return 0;
            continue;
        }
        const bool forward = key == kKeyEnter || key == kKeyTab || key == kKeyDown;
        const bool backward = key == kKeyShiftTab || key == kKeyUp;
        if (forward || backward || key == kKeyCtrlEnter) {
            const int left = form->editing;
            if (!leave_field(form)) {
                enter_field(form, left); // refused: the cursor stays
                continue;
            }
            if (key == kKeyCtrlEnter) {
                // The check has run for the field being left; the others are stored without one. A
                // field that was never loaded counts as unsynced, so a blank number is stored as
                // 0.
                for (Field& f : form->fields)
                    if (f.used && f.enterable && !f.synced)
                        store(f);
                return 0;
            }
            int next;
            // A check that names a field that can't be entered gets the next enterable one after
            // it. Naming the field being left looks the same as no choice, so the key then
            // decides.
            if (form->current != left) // the check chose where to go on
                next = is_enterable(form, form->current) ? form->current
                                                         : step_field(form, form->current, 1);
            else
                next = step_field(form, left, forward ? 1 : -1);
            enter_field(form, next);
            continue;
        }
        edit_key(form, key);
    }
}

} // namespace

// The caller owns the form and ends it with form_destroy. Negative counts give no slots.
Form* form_create(int fields, int text_lines, FieldCheck check, FormKeyHook hook) {
    auto* form = new Form;
    form->fields.resize(static_cast<std::size_t>(std::max(0, fields)));
    form->texts.resize(static_cast<std::size_t>(std::max(0, text_lines)));
    form->check = std::move(check);
    form->hook = std::move(hook);
    return form;
}

void form_destroy(Form* form) {
    delete form;
}

// Returns -1 for a bad slot and -2 for an unknown type. A text buffer needs one byte per typed
// place plus one for the zero.
int form_field(Form* form, int index, int type, int row, int col, const char* prompt, int data_col,
               int width, const char* picture, void* address, int /*option*/) {
    if (!form || index < 0 || index >= static_cast<int>(form->fields.size()))
        return -1;
    if (!numeric_type(type) && type != kFieldText && type != kFieldDate)
        return -2;
    // A fresh Field replaces whatever the slot held, so the on/off settings must be made after
    // this call, or they are lost.
    Field f;
    f.used = true;
    f.type = type;
    f.row = row;
    f.col = col;
    f.prompt = prompt ? prompt : "";
    f.data_col = data_col;
    f.address = address;
    if (picture && *picture) {
        f.picture = picture;
        if (width > 0 && f.picture.size() > static_cast<std::size_t>(width))
            f.picture.resize(static_cast<std::size_t>(width));
    } else {
        int w = std::max(0, width);
        // Without a picture, a date takes the given width up to 8, and 8 when the width is 0 or
        // negative.
        if (type == kFieldDate)
            w = std::min<int>(w > 0 ? w : kDateChars, kDateChars);
        f.picture.assign(static_cast<std::size_t>(w), numeric_type(type) ? '#' : 'X');
    }
    for (std::size_t i = 0; i < f.picture.size(); ++i)
        if (typed_place(f.picture[i]))
            f.places.push_back(static_cast<int>(i));
    if (type == kFieldDate && f.places.size() > kDateChars)
        f.places.resize(kDateChars);
    // Money starts right-justified; form_field_right_justify can still change it afterwards.
    f.right = type == kFieldMoney;
    form->fields[static_cast<std::size_t>(index)] = std::move(f);
    return 0;
}

int form_text(Form* form, int index, int row, int col, int attr, const char* text) {
    if (!form || index < 0 || index >= static_cast<int>(form->texts.size()))
        return -1;
    form->texts[static_cast<std::size_t>(index)] = TextLine{true, row, col, attr, text ? text : ""};
    return 0;
}

namespace {
// Sets one on/off setting of a field; -1 when there is no such field.
int set_field_flag(Form* form, int field, bool Field::*flag, bool on) {
    Field* f = field_at(form, field);
    if (!f)
        return -1;
    f->*flag = on;
    return 0;
}
} // namespace

int form_field_right_justify(Form* form, int field, bool on) {
    return set_field_flag(form, field, &Field::right, on);
}

int form_field_enterable(Form* form, int field, bool on) {
    return set_field_flag(form, field, &Field::enterable, on);
}

int form_field_reload(Form* form, int field, bool on) {
    return set_field_flag(form, field, &Field::reload, on);
}

int form_field_refreshable(Form* form, int field, bool on) {
    return set_field_flag(form, field, &Field::refresh, on);
}

int form_set_current_field(Form* form, int field) {
    if (!field_at(form, field))
        return -1;
    // Records the wish and draws nothing; the edit loop acts on it after the check or hook
    // returns, or when form_run starts.
    form->current = field;
    return 0;
}

int form_current_field(Form* form) {
    return form ? form->current : -1;
}

int form_redisplay(Form* form, int win) {
    if (!form)
        return -1;
    if (win != 0)
        form->win = win;
    if (!find_window(form->win))
        return -2;
    for (int i = 0; i < static_cast<int>(form->fields.size()); ++i) {
        Field& f = form->fields[static_cast<std::size_t>(i)];
        // What the user is typing is not thrown away, except when a check
        // runs: the field being left has just been stored.
        const bool typing = form->running && !form->in_check && i == form->editing;
        if (f.used && (f.reload || f.refresh) && !typing)
            load(f);
    }
    draw_all(form);
    if (form->running)
        place_cursor(form);
    return 0;
}

int form_field_redisplay(Form* form, int field) {
    Field* f = field_at(form, field);
    if (!f || !find_window(form->win))
        return -1;
    // Loads even the field being edited, so characters typed there and not yet stored are replaced
    // by the bound data.
    load(*f);
    draw_field(form, field);
    if (form->running)
        place_cursor(form);
    return 0;
}

int form_run(Form* form, int win, int flag) {
    if (!form)
        return -1;
    if (win != 0)
        form->win = win;
    if (!find_window(form->win))
        return -2;
    for (Field& f : form->fields)
        if (f.used && f.reload)
            load(f);
    draw_all(form);
    // Display only: running is not set here, and no key is read.
    if (flag == 0)
        return 0;
    // Saved so that running the same form again from its own check or hook gives the outer loop
    // its editing field back.
    const bool was_running = form->running;
    const int was_editing = form->editing;
    form->running = true;
    form->editing = -1;
    int result = edit(form);
    const int last = form->editing;
    form->running = was_running;
    form->editing = was_editing;
    // The state has been put back by now, so the last field loses its editing colours. A check or
    // hook may have destroyed the window, hence the second lookup.
    if (last >= 0 && find_window(form->win))
        draw_field(form, last);
    set_cursor(false, 0, 0, 0);
    return result;
}

int prompt_value(int win, int row, int col, const char* prompt, int data_col, int width,
                 const char* picture, void* address, int option, int type) {
    Window* w = find_window(win);
    if (!w)
        return -1;
    // form_run reads 0 as the window the form was last shown in, so it is given the id of the
    // window that was found.
    win = w->id;
    win_goto(win, row, std::max(0, col));
    win_clear_eol(win);
    // Enter accepts a one-field prompt, as Ctrl-Enter does.
    Form* form = form_create(1, 0, nullptr, [](Form*, int key) {
        return key == kKeyEnter ? KeyHookResult::kAsCtrlEnter : KeyHookResult::kPass;
    });
    int r = form_field(form, 0, type, row, col, prompt, data_col, width, picture, address, option);
    // The form belongs to this call and is freed on both ways out. The result is negative for a
    // bad window or field, 0 when accepted and 1 after Esc.
    if (r < 0) {
        form_destroy(form);
        return r;
    }
    // The prompt starts from the value at the address, so Enter alone keeps it.
    form_field_reload(form, 0, true);
    r = form_run(form, win, 1);
    form_destroy(form);
    return r;
}
