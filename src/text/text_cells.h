// Texts measured in console cells, and printf-style formatting into strings. A character is
// as many cells (8 pixels) wide as it has bytes in Shift-JIS (CP932); strings are UTF-8.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace saku {

// Given:     fmt and its arguments, as std::printf takes them (the program keeps the C
//            locale: a point before decimals).
// Returned:  the formatted text, whatever its length (UTF-8 passes through unchanged); empty
//            when the format cannot be formatted (vsnprintf fails).
std::string strprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same with a va_list (ap is used up, as by vsnprintf).
std::string vstrprintf(const char* fmt, va_list ap);

// Given:     utf8  a text in UTF-8.
// Returned:  the cells (8 pixels each) it takes: the byte count of its Shift-JIS form;
//            unconvertible characters and invalid bytes count as two cells each, and draw as a
//            replacement glyph.
int textCells(std::string_view utf8);

// Given:     utf8   a text in UTF-8;
//            cells  the most cells to keep (0 or below: nothing).
// Returned:  the longest end of the text (a view into it) that takes at most `cells` cells,
//            cut before a whole character.
// Notes:     one pass back from the end: the cost grows with the tail kept, not with the
//            length of the text.
std::string_view textTailWithin(std::string_view utf8, int cells);

// Given:     utf8   a text in UTF-8;
//            cells  the cells it may take.
// Returned:  the text itself when it takes at most `cells` cells; else "..." and the longest
//            end of it that fits beside the dots (a path on a console row keeps its file name).
// Notes:     with fewer than 3 cells a text that does not fit gives "..." alone, which is then
//            wider than asked.
std::string shortenedFromTheLeft(std::string_view utf8, int cells);

}  // namespace saku
