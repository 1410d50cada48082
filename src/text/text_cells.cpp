/*
 * Formats strings and fits UTF-8 text to console cells. Every width comes from splitSjis through
 * textCells, so cutting and measuring agree.
 */
#include "text/text_cells.h"

#include <cstdio>

#include "text/sjis.h"

namespace saku {

std::string vstrprintf(const char* fmt, va_list ap) {
  va_list copy;
  // The first vsnprintf uses up its list, so it gets a copy and ap stays fresh for the second.
  va_copy(copy, ap);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, n);
  // n excludes the terminating NUL: 256 characters need 257 bytes here, and resize drops the extra
  // one.
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, ap);
  out.resize(n);
  return out;
}

std::string strprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vstrprintf(fmt, ap);
  va_end(ap);
  return s;
}

int textCells(std::string_view utf8) {
  int cells = 0;
  for (const SjisChar& c : splitSjis(utf8)) cells += c.cells;
  return cells;
}

std::string_view textTailWithin(std::string_view utf8, int cells) {
  std::size_t start = utf8.size();
  int used = 0;
  while (start > 0) {
    // Back to the lead byte of the character before `start` (a stray continuation byte
    // further back is a character of its own, as splitSjis reads it).
    std::size_t lead = start - 1;
    while (lead > 0 && start - lead < 4 && (static_cast<unsigned char>(utf8[lead]) & 0xC0) == 0x80)
      --lead;
    const int width = textCells(utf8.substr(lead, start - lead));
    // A two-cell character does not fit one remaining cell; at 0 cells or below the first
    // character already stops the loop.
    if (used + width > cells) break;
    used += width;
    start = lead;
  }
  return utf8.substr(start);
}

std::string shortenedFromTheLeft(std::string_view utf8, int cells) {
  if (textTailWithin(utf8, cells).size() == utf8.size()) return std::string(utf8);  // fits
  // Ten ASCII letters in 8 cells keep their last 5 after the dots.
  return "..." + std::string(textTailWithin(utf8, cells - 3));
}

}  // namespace saku
