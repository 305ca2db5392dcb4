// The closest code page 437 letters of typed, pasted and imported text (the
// code page itself is in charset/cp437.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/cp437.h"

namespace ui {

// The closest letters code page 437 has for a character, for a name typed,
// pasted or imported: the character's own CP437 byte when the code page has
// it as a printable character; else the letters of its decomposition with
// the marks stripped, as far as the code page has them (š is s, ő is o, ǘ
// is ü, ﬁ is fi); else, for the few letters no decomposition reaches, their
// usual plain reading (ø is o, Ł is L, œ is oe, þ is th), and typographic
// quotes and dashes as ' " and -. false for a character with no sensible
// letter: a control code, an emoji or other symbol, a combining mark alone,
// a letter of a script with no Latin reading. *letters is set only on true.
bool cp437_closest(char32_t code_point, std::string* letters);
// A UTF-8 text the same way, each letter with the combining marks written
// after it taken as one character ("e" and U+0301 is é). false at the first
// character cp437_closest refuses or at bytes that are no UTF-8, *bad_at
// (when given) being its byte offset in the text; *cp437 is set only on true.
bool cp437_closest_text(std::string_view utf8, std::string* cp437, std::size_t* bad_at = nullptr);
// An accent or other mark written after the letter it belongs to.
bool is_combining_mark(char32_t code_point);

} // namespace ui
