/*
 * Decodes one key at a time from the front of a byte buffer: ESC opens a sequence, bytes from 0x80
 * up open a UTF-8 character, and the rest stand for themselves, apart from 0x7F. Nothing is kept
 * between calls, so a result with used 0 asks for the same bytes again with more behind them. A
 * sequence is cut out first and looked up afterwards, so an unknown one is swallowed as key 0
 * instead of typing its letters into a field. Characters sent as UTF-8 and as numbers in a
 * sequence share one mapping to code page 437.
 */
#include "ui/keys.h"

#include "charset/cp437.h"
#include "ui/kit.h"

#include <cctype>
#include <string>
#include <vector>

namespace ui {
namespace {

// Ends the wait for a sequence without a final byte. The bytes read so far are dropped, and what
// follows is decoded afresh.
constexpr std::size_t kLongestSequence = 32;

int function_key(int n) {
    // F1 to F9 have consecutive scan codes: F9 is 0x3B00 + 8 * 0x100 = 0x4300. F11 and F12 lie
    // outside that run and have their own values.
    if (n >= 1 && n <= 9)
        return kKeyF1 + (n - 1) * 0x100;
    if (n == 10)
        return kKeyCtrlEnter; // F10 saves, as Ctrl-Enter does
    if (n == 11)
        return 0x8500;
    if (n == 12)
        return 0x8600;
    return 0;
}

// A character other than ASCII: its CP437 byte, or the code point for the
// form to find its closest letters. Surrogates are no characters, and the
// private-use area is where the kitty keyboard protocol puts keys such as
// Shift and Caps Lock, which type nothing.
int character_key(char32_t cp) {
    // A result below 0x80 is not used as a byte, since it could act as a control key; such a
    // character goes on as a code point.
    const int b = charset::unicode_to_cp437(cp);
    if (b >= 0x80)
        return b;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xE000 && cp <= 0xF8FF))
        return 0;
    return kKeyUnicode + static_cast<int>(cp);
}

// A character key that came with modifiers, as CSI u and xterm's
// modifyOtherKeys send it.
int modified_char(long code, long mods) {
    // The modifier parameter is 1 plus a bit mask, with 1 for Shift and 4 for Ctrl: 5 means Ctrl
    // alone. A missing parameter arrives as 0 and means no modifiers.
    const bool shift = mods > 0 && ((mods - 1) & 1);
    const bool ctrl = mods > 0 && ((mods - 1) & 4);
    if (code == 13)
        return ctrl ? kKeyCtrlEnter : kKeyEnter;
    if (code == 9)
        return shift ? kKeyShiftTab : kKeyTab;
    if (code == 27)
        return kKeyEsc;
    if (code == 127 || code == 8)
        return kKeyBackspace;
    if (code >= 0x20 && code < 0x7F) {
        // Ctrl with a letter gives its control code, in either case: 's' is 0x73, and 0x73 & 0x1F
        // is 0x13. Ctrl with a digit or sign leaves the character as it is.
        if (ctrl && std::isalpha(static_cast<int>(code)))
            return static_cast<int>(code) & 0x1F;
        return static_cast<int>(code);
    }
    // The keypad under the kitty keyboard protocol (private-use code points).
    if (code >= 57399 && code <= 57426) {
        // One entry for each of the 28 codes in the range, in order: 57414 - 57399 = 15 is Enter.
        // An entry of 0 makes no key.
        static const int kKeypad[] = {'0',      '1',       '2',     '3',       '4',      '5',
                                      '6',      '7',       '8',     '9',       '.',      '/',
                                      '*',      '-',       '+',     kKeyEnter, '=',      0,
                                      kKeyLeft, kKeyRight, kKeyUp,  kKeyDown,  kKeyPgUp, kKeyPgDn,
                                      kKeyHome, kKeyEnd,   kKeyIns, kKeyDel};
        int k = kKeypad[code - 57399];
        if (k == kKeyEnter && ctrl)
            return kKeyCtrlEnter;
        return k;
    }
    if (code >= 0x80 && code <= 0x10FFFF)
        return character_key(static_cast<char32_t>(code));
    return 0;
}

int csi_key(const std::string& params, char final) {
    std::vector<long> p;
    long cur = -1;
    for (char c : params) {
        if (c == ';' || c == ':') {
            p.push_back(cur < 0 ? 0 : cur);
            cur = -1;
        } else if (c >= '0' && c <= '9') {
            // "1;5" becomes 1 and 5, and an empty parameter becomes 0. The cap keeps a long run of
            // digits from overflowing.
            cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
            if (cur > 1000000)
                cur = 1000000;
        }
    }
    // The last parameter has no separator behind it. Adding it here also means that p has at least
    // one element, so p[0] is valid even without parameters.
    p.push_back(cur < 0 ? 0 : cur);
    const long p0 = p[0];
    const long p1 = p.size() > 1 ? p[1] : 0;
    // For the cursor and function keys the modifiers are ignored, so "1;5A" is a plain Up.
    switch (final) {
    case 'A':
        return kKeyUp;
    case 'B':
        return kKeyDown;
    case 'C':
        return kKeyRight;
    case 'D':
        return kKeyLeft;
    case 'H':
        return kKeyHome;
    case 'F':
        return kKeyEnd;
    case 'Z':
        return kKeyShiftTab;
    case 'P':
        return function_key(1);
    case 'Q':
        return function_key(2);
    case 'R':
        return function_key(3);
    case 'S':
        return function_key(4);
    case 'u':
        return modified_char(p0, p1);
    case '~':
        // The numbers skip 16 and 22, so the amount taken off grows by one after each gap: 15 is
        // F5, 17 is F6 and 23 is F11.
        switch (p0) {
        case 1:
        case 7:
            return kKeyHome;
        case 2:
            return kKeyIns;
        case 3:
            return kKeyDel;
        case 4:
        case 8:
            return kKeyEnd;
        case 5:
            return kKeyPgUp;
        case 6:
            return kKeyPgDn;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return function_key(static_cast<int>(p0 - 10));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return function_key(static_cast<int>(p0 - 11));
        case 23:
        case 24:
            return function_key(static_cast<int>(p0 - 12));
        // Here the character comes third: "27;5;13~" is code 13 with modifier 5, Ctrl-Enter.
        case 27:
            return modified_char(p.size() > 2 ? p[2] : 0, p1);
        default:
            return 0;
        }
    default:
        return 0;
    }
}

// Looks up the one byte after ESC O. The keypad digits run from 'p' to 'y', so 's' gives '3'.
int ss3_key(unsigned char c) {
    switch (c) {
    case 'A':
        return kKeyUp;
    case 'B':
        return kKeyDown;
    case 'C':
        return kKeyRight;
    case 'D':
        return kKeyLeft;
    case 'H':
        return kKeyHome;
    case 'F':
        return kKeyEnd;
    case 'P':
        return function_key(1);
    case 'Q':
        return function_key(2);
    case 'R':
        return function_key(3);
    case 'S':
        return function_key(4);
    case 'M':
        return kKeyEnter; // keypad Enter
    default:
        break;
    }
    // The keypad in application mode.
    if (c >= 'p' && c <= 'y')
        return '0' + (c - 'p');
    switch (c) {
    case 'j':
        return '*';
    case 'k':
        return '+';
    case 'l':
        return ',';
    case 'm':
        return '-';
    case 'n':
        return '.';
    case 'o':
        return '/';
    default:
        return 0;
    }
}

KeyDecode decode_escape(std::string_view b, bool complete) {
    const std::size_t n = b.size();
    // A lone ESC may be the Esc key or the start of a sequence, so it is held back until complete
    // says that nothing follows.
    if (n == 1)
        return complete ? KeyDecode{kKeyEsc, 1} : KeyDecode{0, 0};
    const auto b1 = static_cast<unsigned char>(b[1]);
    if (b1 == '[') {
        // This must come before the general scan, which would take the second '[' as a final byte
        // and leave the letter to be typed as text.
        if (n >= 3 && b[2] == '[') { // the Linux console's F1-F5: ESC [ [ A..E
            if (n < 4)
                return complete ? KeyDecode{0, n} : KeyDecode{0, 0};
            const char c = b[3];
            return {c >= 'A' && c <= 'E' ? function_key(c - 'A' + 1) : 0, 4};
        }
        std::string params;
        for (std::size_t i = 2; i < n; ++i) {
            const auto c = static_cast<unsigned char>(b[i]);
            // The first byte from 0x40 to 0x7E ends the sequence, and the parameters gathered
            // before it are looked up together with it.
            if (c >= 0x40 && c <= 0x7E)
                return {csi_key(params, static_cast<char>(c)), i + 1};
            if (c < 0x20 || c > 0x3F)
                return {0, i}; // not a sequence after all: drop it
            params += static_cast<char>(c);
            if (i >= kLongestSequence)
                return {0, i + 1};
        }
        return complete ? KeyDecode{0, n} : KeyDecode{0, 0};
    }
    if (b1 == 'O') {
        if (n < 3)
            return complete ? KeyDecode{0, n} : KeyDecode{0, 0};
        return {ss3_key(static_cast<unsigned char>(b[2])), 3};
    }
    // Esc followed quickly by another key (as scripts type): Esc, then that key.
    return {kKeyEsc, 1};
}

KeyDecode decode_utf8(std::string_view b, bool complete) {
    const auto lead = static_cast<unsigned char>(b[0]);
    std::size_t len;
    char32_t cp;
    // A lead byte sets the length and gives its low bits to the code point. Stray continuation
    // bytes and bytes that can't start a character are dropped one at a time.
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
    } else {
        return {0, 1};
    }
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= b.size())
            return complete ? KeyDecode{0, b.size()} : KeyDecode{0, 0};
        const auto c = static_cast<unsigned char>(b[i]);
        // Taking just i bytes leaves the one that does not fit, so a key that follows a broken
        // character is still decoded.
        if ((c & 0xC0) != 0x80)
            return {0, i};
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        cp = (cp << 6) | (c & 0x3F);
    }
    // An overlong form or a code point past Unicode's last makes no key;
    // the glyphs of code page 437 for control codes make no control keys.
    static const char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, below the 0x800 that three bytes need, and F4 90 80 80 to 0x110000;
    // both are taken whole and dropped.
    if (cp < kShortest[len] || cp > 0x10FFFF)
        return {0, len};
    return {character_key(cp), len};
}

} // namespace

KeyDecode decode_key(std::string_view bytes, bool complete) {
    if (bytes.empty())
        return {0, 0};
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b == 0x1B)
        return decode_escape(bytes, complete);
    if (b == 0x7F)
        return {kKeyBackspace, 1};
    // Enter, Tab, Backspace (0x08) and Ctrl-J pass through here, because their key codes are these
    // same byte values.
    if (b < 0x80)
        return {b, 1};
    return decode_utf8(bytes, complete);
}

} // namespace ui
