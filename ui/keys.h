// Turning the bytes a terminal sends into the kit's key codes (characters as
// themselves, other keys as PC scan code x 256). Pure functions, so the
// decoding is tested without a terminal.
#pragma once

#include <cstddef>
#include <string_view>

namespace ui {

struct KeyDecode {
    int key;          // the key, or 0 for bytes that make no key (ignored)
    std::size_t used; // bytes taken; 0 when more bytes are needed to decide
};

// Decodes the first key of bytes. complete: no more bytes are coming (the
// Esc delay has passed), so a lone ESC is the Esc key and a cut-off sequence
// is dropped.
KeyDecode decode_key(std::string_view bytes, bool complete);

} // namespace ui
