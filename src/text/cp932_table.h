// The CP932 (Shift-JIS) conversion as the native C library does it, as compiled tables, for
// a build whose C library has no CP932 converter (the web page's): the same codes and
// characters, so that the same text shows the same glyphs.
#pragma once

#include <cstdint>

namespace saku::cp932 {

// The character of a code from 0x80 up (one byte, or lead << 8 | trail); 0 when it has none.
char32_t decode(uint16_t code);

// The code of a character from U+0080 up (one byte when below 0x100); 0 when it has none.
uint16_t encode(char32_t ch);

}  // namespace saku::cp932
