// Lines of the text files the program reads: a line ends at LF, at CR LF or at a CR alone
// (files from Unix, DOS and old Macintosh machines), and the line end is never part of the
// line. Includes nothing of ours, so every reader can share it.
#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace saku {

// Given:     rest  the text not yet split (not empty).
// Returned:  the next line; rest moves past it and its line end (to empty after the last
//            line, which needs no line end).
inline std::string_view takeTextLine(std::string_view& rest) {
  const std::size_t end = rest.find_first_of("\r\n");
  const std::string_view line = rest.substr(0, end);
  if (end == std::string_view::npos) {
    rest = std::string_view();
  } else {
    const bool crLf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
    rest.remove_prefix(end + (crLf ? 2 : 1));
  }
  return line;
}

// As std::getline, but a line also ends at CR LF (both taken) or a CR alone. hadLineEnd
// tells whether the line stood before a line end (false for a last line without one).
// Returns false, with line empty, when the stream held no more characters.
inline bool readTextLine(std::istream& in, std::string& line, bool& hadLineEnd) {
  line.clear();
  hadLineEnd = false;
  bool any = false;
  char c = 0;
  while (in.get(c)) {
    any = true;
    if (c == '\n') {
      hadLineEnd = true;
      return true;
    }
    if (c == '\r') {
      if (in.peek() == '\n') in.get(c);
      hadLineEnd = true;
      return true;
    }
    line.push_back(c);
  }
  return any;
}

inline bool readTextLine(std::istream& in, std::string& line) {
  bool hadLineEnd = false;
  return readTextLine(in, line, hadLineEnd);
}

}  // namespace saku
