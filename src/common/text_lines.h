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
  // Straight from the stream's buffer, one character at a time, with the stream's state set as
  // get() and peek() would set it.
  using Traits = std::istream::traits_type;
  std::streambuf* buffer = in.rdbuf();
  if (!in.good() || buffer == nullptr) {
    in.setstate(std::ios::failbit);
    return false;
  }
  bool any = false;
  for (;;) {
    const Traits::int_type c = buffer->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      in.setstate(std::ios::eofbit | std::ios::failbit);
      return any;
    }
    any = true;
    const char ch = Traits::to_char_type(c);
    if (ch == '\n') {
      hadLineEnd = true;
      return true;
    }
    if (ch == '\r') {
      const Traits::int_type next = buffer->sgetc();
      if (Traits::eq_int_type(next, Traits::eof()))
        in.setstate(std::ios::eofbit);
      else if (Traits::to_char_type(next) == '\n')
        buffer->sbumpc();
      hadLineEnd = true;
      return true;
    }
    line.push_back(ch);
  }
}

inline bool readTextLine(std::istream& in, std::string& line) {
  bool hadLineEnd = false;
  return readTextLine(in, line, hadLineEnd);
}

}  // namespace saku
