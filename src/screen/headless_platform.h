// The headless presenter: keys and typed answers come from a script (standard input in the
// program), waits take no real time, and each wait can leave a picture and a text dump of the
// screen in a folder.
//
// Script: whitespace-separated tokens; "#" starts a comment to the end of the line (also in
// the middle of a token). The tokens F1 ... F10 and ESC (exactly so, upper case) are key
// presses; every other token is a typed word. A key press is held for the one key poll that
// meets it:
//   - a command-key wait (PollKind::kCommandWait) drops words, with a warning on the warning
//     stream, until it meets a key, and holds that key;
//   - the pause of the automatic run (kAutoPause) holds a key only when the next token is
//     ESC or F5, the keys it senses (used up then); otherwise it sees nothing and the token
//     stays for the wait that follows;
//   - the stop test while drawing (kStopTest) sees no keys and uses up nothing.
// A token is kept to its first kTypedWordBytes bytes (cut at a UTF-8 character; the rest is
// read past, never held). A word read (readWord) drops key tokens, with a warning, until it
// meets a word, and echoes the word kept with a line end at the console cursor, as typing it
// and Enter would in the window. At the end
// of the script a word read or a command-key wait throws EndOfSession; a pause or a stop test
// sees no key.
//
// Clock: virtual. It starts at 0 and every timeOfDaySeconds() call moves it on by 1/8 second,
// so a pause of n seconds ends after about 8 n polls and takes no real time. It counts on
// past one day (no wrap at midnight).
//
// Screen dumps (when a folder is set): at every command-key wait poll and every word read,
// before the input is taken, the folder gets NNN.png (001, 002, ...; the visual page with the
// console over it, 640x400 RGB, exactly the palette colours) and NNN.txt:
//   wait: key            (or "wait: word"; "wait: end" for the final dump)
//   console:
//   <25 lines, UTF-8, trailing blanks removed>
//   graphics:
//   <X Y COLOUR TEXT for each graphics text of the visual page since it was last cleared,
//    in drawing order; X, Y the pixel where the text starts, COLOUR its palette number>
// Lines end in LF. At every wait the console lines (up to the last non-blank one) are also
// written to the follow stream after a separator line, so that a person can follow the run.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "screen/platform.h"

namespace saku {

class HeadlessPlatform : public Platform {
 public:
  // script: the token source; follow: where the console is shown at each wait (standard
  // output in the program); warnings: dropped tokens and failed dumps (standard error).
  HeadlessPlatform(std::istream& script, std::ostream& follow, std::ostream& warnings);

  // Folder for the screen dumps; empty (the default) writes none. It is created if missing.
  void setScreensDirectory(std::string directory);

  void attach(ScreenLayer& screen) override { screen_ = &screen; }
  HeldKeys pollKeys(PollKind kind) override;
  // Nothing to drop: script keys are held only by the poll that meets them, and words stay
  // for the next word read (as the rest of a typed line would).
  void flushKeyboard() override {}
  std::string readWord() override;
  long timeOfDaySeconds() override;

  // Writes the last dump of the run ("wait: end"), if a folder is set; the program calls it
  // when it ends.
  void dumpFinal();

 private:
  struct Token {
    std::string text;
    bool isKey = false;
    HeldKeys keys;
  };
  // The next token without taking it; nullopt at the end of the script.
  const std::optional<Token>& peek();
  void take() { next_.reset(); peeked_ = false; }
  void showScreen(const char* wait);
  void writeDump(const char* wait);

  std::istream& script_;
  std::ostream& follow_;
  std::ostream& warnings_;
  ScreenLayer* screen_ = nullptr;
  std::string directory_;
  std::optional<Token> next_;
  bool peeked_ = false;
  int screens_ = 0;
  bool dumpFailed_ = false;
  uint64_t clockEighths_ = 0;  // virtual time, eighths of a second
};

// The key of a script token (F1 ... F10, ESC); nullopt for a word.
std::optional<HeldKeys> scriptKey(const std::string& token);

}  // namespace saku
