// Shift-JIS (CP932) and UTF-8. The program keeps its texts in UTF-8; the screen needs the
// Shift-JIS form of each character because a character is as many 8-pixel cells wide as it
// has Shift-JIS bytes, and the site file is written in Shift-JIS.
//
// Characters that cannot be shown (invalid UTF-8, or no CP932 code) become the replacement
// character U+FFFD, which draws as the replacement glyph and takes two cells.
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

// Splits a UTF-8 text into its characters with their Shift-JIS codes. Each invalid UTF-8
// byte becomes one replacement character.
std::vector<SjisChar> splitSjis(std::string_view utf8);

// The character of one Unicode code point.
SjisChar sjisCharOf(char32_t ch);

// UTF-8 text to Shift-JIS bytes. A character that cannot be shown is written as the
// full-width question mark (0x81 0x48), so that it keeps its two cells.
std::string utf8ToSjis(std::string_view utf8);

// Shift-JIS bytes to UTF-8. A byte pair or byte that is not valid CP932 becomes U+FFFD
// (one per bad byte, or one per pair when the lead and trail bytes are well-formed but the
// pair has no character).
std::string sjisToUtf8(std::string_view sjis);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t ch);

// The length of the longest prefix of a UTF-8 text of at most maxBytes bytes that does not
// end inside a character.
std::size_t utf8PrefixLength(std::string_view utf8, std::size_t maxBytes);

}  // namespace saku
