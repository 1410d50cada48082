// The answer a user types at a keyboard, for the presenters that take real keys (the window
// and the web page): typed characters echo at the console cursor, Backspace takes back the
// last one, Enter ends the line (the cursor goes to the next console row) and cuts it into
// words at blanks, which the program then reads one at a time, the rest of a line waiting
// for the next word read. Text typed while the program is not reading waits unechoed in the
// type-ahead until it reads, or until the keyboard is flushed.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace saku {

class ScreenLayer;

class TypedLine {
 public:
  // One typed key that edits the line.
  struct Input {
    enum Kind { kText, kBackspace, kEnter } kind;
    std::string text;  // UTF-8, for kText
  };

  // Keeps a typed key in the type-ahead (at most 512; later ones are dropped while it is full).
  void type(Input in);
  // Drops the type-ahead and the line being typed; finished words stay.
  void flush();
  // The next word: a finished one, or the first that the type-ahead gives, which is echoed
  // on the screen's console as it is taken (up to the end of the line that gives the word).
  // nullopt when no word is ready yet.
  std::optional<std::string> nextWord(ScreenLayer& screen);

 private:
  // An echoed character of the line: where it was written, to take it back.
  struct EchoedChar {
    std::string utf8;
    int column, row;        // console cell where it starts
    int cells;              // cells it took
    unsigned long scrolls;  // console scroll count when it was written
  };
  void apply(ScreenLayer& screen, const Input& in);  // edits the line, echoes; may finish it

  std::deque<Input> typed_;         // typed but not yet taken into the line
  std::vector<EchoedChar> line_;    // the line being typed
  std::deque<std::string> words_;   // words of finished lines, not yet read
};

}  // namespace saku
