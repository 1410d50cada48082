// The CP932 (Shift-JIS) conversion as the native C library does it, as compiled tables, for
// a build whose C library has no CP932 converter (the web page's): the same codes and
// characters, so that the same text shows the same glyphs.
#pragma once

#include <cstdint>

namespace saku::cp932 {

// Given:     code  a CP932 code from 0x80 up: one byte (0x80-0xFF), or lead << 8 | trail for a
//                  double-byte character.
// Returned:  its Unicode character; 0 when the code has none (codes below 0x80 are ASCII and
//            not in the table: 0 too).
char32_t decode(uint16_t code);

// Given:     ch  a Unicode character from U+0080 up.
// Returned:  its CP932 code: one byte when below 0x100, else lead << 8 | trail; 0 when it has
//            none (characters beyond U+FFFF and ASCII are not in the table: 0 too).
uint16_t encode(char32_t ch);

}  // namespace saku::cp932
