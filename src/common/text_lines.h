// Lines of the text files the program reads: a line ends at LF, at CR LF or at a CR alone
// (files from Unix, DOS and old Macintosh machines), and the line end is never part of the
// line. Includes nothing of ours, so every reader can share it.
#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace saku {

// Given:     rest  the text not yet split (not empty).
// Returned:  the next line, without its line end (a view into rest's text); rest moves past
//            it and its line end (to empty after the last line, which needs no line end).
// Notes:     an empty rest gives an empty line and stays empty, so a caller loops while rest
//            is not empty. "a\n" is one line, "a\n\n" two (the second empty).
inline std::string_view takeTextLine(std::string_view& rest) {
  // By a plain loop: find_first_of looks each character up in the set by a call.
  std::size_t end = 0;
  while (end < rest.size() && rest[end] != '\n' && rest[end] != '\r') ++end;
  const std::string_view line = rest.substr(0, end);
  if (end == rest.size()) {
    rest = std::string_view();
  } else {
    const bool crLf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
    rest.remove_prefix(end + (crLf ? 2 : 1));
  }
  return line;
}

// Given:     in          the stream, read from its buffer one character at a time.
// Returned:  line        the next line without its line end (emptied first);
//            hadLineEnd  true when the line stood before a line end, false for a last line
//                        without one;
//            result      true when a line was read; false, with line empty, when the stream
//                        held no more characters (or was not good to begin with).
// Notes:     as std::getline, but a line also ends at CR LF (both taken) or a CR alone.
//            Unlike std::getline, a last line without a line end is returned with the stream
//            in eof and fail state (as get() leaves it at the end), so the next call returns
//            false: test the result, not the stream, to know whether a line was read.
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

// The same without the line-end flag.
inline bool readTextLine(std::istream& in, std::string& line) {
  bool hadLineEnd = false;
  return readTextLine(in, line, hadLineEnd);
}

}  // namespace saku
