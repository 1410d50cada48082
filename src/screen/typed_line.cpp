#include "screen/typed_line.h"

#include "screen/screen_layer.h"

namespace saku {
namespace {

constexpr std::size_t kMaxTypedInputs = 512;  // type-ahead kept while the program is busy
constexpr std::size_t kMaxLineBytes = 255;    // a typed line longer than this takes no more

// Splits UTF-8 into its characters (a byte that starts no character stands alone).
std::vector<std::string> utf8Chars(const std::string& s) {
  std::vector<std::string> chars;
  for (char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !chars.empty() &&
        chars.back().size() < 4)
      chars.back() += c;
    else
      chars.emplace_back(1, c);
  }
  return chars;
}

}  // namespace

void TypedLine::type(Input in) {
  if (typed_.size() < kMaxTypedInputs) typed_.push_back(std::move(in));
}

void TypedLine::flush() {
  typed_.clear();
  line_.clear();
}

std::optional<std::string> TypedLine::nextWord(ScreenLayer& screen) {
  // Typed keys are taken up to the end of the first line that gives a word; what follows
  // waits for the next read, as with a line-buffered console.
  while (words_.empty() && !typed_.empty()) {
    const Input in = std::move(typed_.front());
    typed_.pop_front();
    apply(screen, in);
  }
  if (words_.empty()) return std::nullopt;
  std::string word = std::move(words_.front());
  words_.pop_front();
  return word;
}

void TypedLine::apply(ScreenLayer& screen, const Input& in) {
  const Console& console = screen.console();
  switch (in.kind) {
    case Input::kText: {
      std::size_t bytes = 0;
      for (const EchoedChar& e : line_) bytes += e.utf8.size();
      for (const std::string& ch : utf8Chars(in.text)) {
        if (static_cast<unsigned char>(ch[0]) < 0x20 || ch[0] == 0x7F) continue;
        if (bytes + ch.size() > kMaxLineBytes) break;
        bytes += ch.size();
        screen.consoleWrite(ch);
        // Where the character went: just before the cursor, or at the end of the row above
        // when writing it moved the cursor to a new row.
        const int cells = textCells(ch);
        EchoedChar e{ch, console.column - cells, console.row, cells, console.scrolls};
        if (e.column < 1) {
          e.column = kConsoleColumns + 1 - cells;
          e.row -= 1;
        }
        line_.push_back(std::move(e));
      }
      break;
    }
    case Input::kBackspace: {
      if (line_.empty()) break;
      const EchoedChar e = line_.back();
      line_.pop_back();
      const long row = static_cast<long>(e.row) - static_cast<long>(console.scrolls - e.scrolls);
      if (row >= 1) {
        screen.blankCells(e.column, static_cast<int>(row), e.cells);
        screen.gotoCell(e.column, static_cast<int>(row));
      }
      break;
    }
    case Input::kEnter: {
      std::string text;
      for (const EchoedChar& e : line_) text += e.utf8;
      line_.clear();
      screen.consoleWrite("\n");
      std::size_t i = 0;
      while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
        if (j > i) words_.push_back(text.substr(i, j - i));
        i = j;
      }
      break;
    }
  }
}

}  // namespace saku
