// Shift-JIS (CP932) and UTF-8. The program keeps its texts in UTF-8; the screen needs the
// Shift-JIS form of each character because a character is as many 8-pixel cells wide as it
// has Shift-JIS bytes, and the site file is written in Shift-JIS.
//
// Characters that cannot be shown (invalid UTF-8, or no CP932 code) become the replacement
// character U+FFFD, which draws as the replacement glyph and takes two cells.
//
// The conversions use the C library's CP932 converter (iconv), or the compiled tables of
// cp932_table.h where it has none, and remember each character converted in tables of the
// process: they are meant for one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace saku {

constexpr char32_t kReplacementChar = U'\uFFFD';

// One character of a text, ready to be drawn.
struct SjisChar {
  char32_t ch = U' ';  // Unicode; kReplacementChar for a character that cannot be shown
  uint16_t code = 0;   // Shift-JIS: 0x00-0xFF single-byte, lead << 8 | trail double-byte;
                       // 0 for the replacement character
  int cells = 1;       // 1 single-byte, 2 double-byte or replacement
};

// Given:     utf8  a text in UTF-8.
// Returned:  its characters in order, each with its Shift-JIS code and cells.
// Notes:     each invalid UTF-8 byte (a stray continuation byte, a sequence cut short, an
//            overlong form, a surrogate, a code point past U+10FFFF) becomes one replacement
//            character.
std::vector<SjisChar> splitSjis(std::string_view utf8);

// Given:     ch  one Unicode code point.
// Returned:  the character: ASCII (below U+0080) as itself in one cell; any other with its
//            CP932 code, or the replacement character (code 0, two cells) when it has none.
//            U+FFFD itself is always the replacement character.
SjisChar sjisCharOf(char32_t ch);

// Given:     utf8  a text in UTF-8.
// Returned:  its Shift-JIS bytes. A character that cannot be shown is written as the
//            full-width question mark (0x81 0x48), so that it keeps its two cells.
std::string utf8ToSjis(std::string_view utf8);

// Given:     sjis  Shift-JIS (CP932) bytes.
// Returned:  the text in UTF-8. ASCII bytes pass unchanged. A byte pair or byte that is not
//            valid CP932 becomes U+FFFD: one per bad byte (a lead byte 0x81-0x9F or 0xE0-0xFC
//            without a trail byte 0x40-0x7E or 0x80-0xFC after it, or a single byte without a
//            character), or one per pair when the lead and trail bytes are well-formed but the
//            pair has no character.
std::string sjisToUtf8(std::string_view sjis);

// Given:     ch   a Unicode code point (not checked: a surrogate or a value past U+10FFFF is
//                 encoded all the same).
// Returned:  out  with the 1-4 bytes of ch's UTF-8 form appended.
void appendUtf8(std::string& out, char32_t ch);

// Given:     utf8      a text in UTF-8; maxBytes  the most bytes to keep.
// Returned:  the length in bytes of the longest prefix of at most maxBytes bytes that does not
//            end inside a character: the whole length when it fits.
// Notes:     bytes that are no valid UTF-8 may be cut anywhere (more than three continuation
//            bytes in a row: maxBytes itself).
std::size_t utf8PrefixLength(std::string_view utf8, std::size_t maxBytes);

}  // namespace saku
