// Texts measured in console cells, and printf-style formatting into strings. A character is
// as many cells (8 pixels) wide as it has bytes in Shift-JIS (CP932); strings are UTF-8.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace saku {

// printf-style formatting into a std::string (UTF-8 passes through unchanged).
std::string strprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vstrprintf(const char* fmt, va_list ap);

// Cells a UTF-8 text takes: the byte count of its Shift-JIS form (unconvertible characters
// count as two cells, and draw as a replacement glyph).
int textCells(std::string_view utf8);

// The longest end of a UTF-8 text that takes at most `cells` cells, cut before a whole
// character. One pass back from the end: the cost grows with the tail kept, not with the
// length of the text.
std::string_view textTailWithin(std::string_view utf8, int cells);

// The text itself when it takes at most `cells` cells; else "..." and the longest end of it
// that fits beside the dots (a path on a console row keeps its file name).
std::string shortenedFromTheLeft(std::string_view utf8, int cells);

}  // namespace saku
