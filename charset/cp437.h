// Code page 437, the character set of the screen model and of the data
// files' texts, and its Unicode equivalents: the one table that the screens,
// the printed pages, the history of corrections and the tools share.
#pragma once

#include <cstdint>
#include <string>

namespace charset {

// The Unicode code point drawn for a CP437 byte. 0x00 is drawn as a blank,
// 0x01-0x1F and 0x7F as the PC's glyphs (smileys, arrows and so on).
char32_t cp437_to_unicode(std::uint8_t byte);
// The CP437 byte for a code point, or -1 when code page 437 has none.
int unicode_to_cp437(char32_t code_point);
// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t code_point);
// CP437 text as UTF-8.
std::string cp437_to_utf8(const std::string& text);

} // namespace charset
