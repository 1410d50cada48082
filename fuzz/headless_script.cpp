// A headless script of any bytes: HeadlessPlatform reads it from an istringstream while the
// harness asks, in a changing order, for typed words and for keys at each kind of poll,
// until EndOfSession.
//
// Checks against a model of the script rules written here independently: tokens split at
// white space, "#" comments to the end of the line, F1..F10 and ESC as keys; a word read
// drops keys (and is cut to 29 bytes), a command-key wait drops words, the pause of the automatic run takes ESC or F5
// only when it is next, the stop test takes nothing; the words echoed on the console leave
// it valid UTF-8; the session ends exactly when the
// model runs out of tokens where input is needed.
#include <deque>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "screen/headless_platform.h"
#include "screen/screen_layer.h"

using namespace saku;

namespace {

struct ModelToken {
  std::string text;
  bool isKey;
};

std::deque<ModelToken> modelTokens(const std::string& s) {
  std::deque<ModelToken> tokens;
  std::string cur;
  auto flush = [&] {
    if (cur.empty()) return;
    static const char* const keys[] = {"F1", "F2", "F3", "F4", "F5", "F6",
                                       "F7", "F8", "F9", "F10", "ESC"};
    bool key = false;
    for (const char* k : keys) key = key || cur == k;
    tokens.push_back({cur, key});
    cur.clear();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '#') {
      while (i < s.size() && s[i] != '\n') ++i;
      flush();
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      flush();
    } else {
      cur += c;
    }
  }
  flush();
  return tokens;
}

bool sameKeys(const HeldKeys& a, const HeldKeys& b) {
  return a.group00 == b.group00 && a.group0C == b.group0C && a.group0D == b.group0D;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::deque<ModelToken> model = modelTokens(script);

  std::istringstream in(script);
  std::ostringstream follow, warnings;
  HeadlessPlatform platform(in, follow, warnings);
  static fuzz::WordPlatform unused;
  static ScreenLayer screen(unused);
  // One input in eight runs with a screen: words are echoed on its console and the follow
  // stream shows it at each wait (slow to fuzz through: 25 lines at every wait).
  const bool withScreen = size % 8 == 0;
  if (withScreen) {
    platform.attach(screen);
    screen.clearConsole();
  }

  const std::size_t bound = 4 * (model.size() + 2);
  for (std::size_t step = 0;; ++step) {
    FUZZ_CHECK(step <= bound);
    const int op = static_cast<int>((step * 5 + size) % 4);
    if (op == 0) {  // a word read
      while (!model.empty() && model.front().isKey) model.pop_front();
      try {
        const std::string w = platform.readWord();
        FUZZ_CHECK(!model.empty());
        // A word is kept to its first 29 bytes, cut before a whole UTF-8 character (so a
        // longer token keeps at least 26 of them).
        const std::string& token = model.front().text;
        FUZZ_CHECK(w.size() <= kTypedWordBytes && token.compare(0, w.size(), w) == 0);
        FUZZ_CHECK(token.size() <= kTypedWordBytes ? w == token : w.size() + 3 >= kTypedWordBytes);
        FUZZ_CHECK(!w.empty() && w.find_first_of(" \t\n\r\v\f#") == std::string::npos);
        FUZZ_CHECK(!scriptKey(w));
        model.pop_front();
      } catch (const EndOfSession&) {
        FUZZ_CHECK(model.empty());
        break;
      }
    } else if (op == 1) {  // a command-key wait
      while (!model.empty() && !model.front().isKey) model.pop_front();
      try {
        const HeldKeys k = platform.pollKeys(PollKind::kCommandWait);
        FUZZ_CHECK(!model.empty() && k.any());
        FUZZ_CHECK(sameKeys(k, *scriptKey(model.front().text)));
        model.pop_front();
      } catch (const EndOfSession&) {
        FUZZ_CHECK(model.empty());
        break;
      }
    } else if (op == 2) {  // the pause of the automatic run
      const HeldKeys k = platform.pollKeys(PollKind::kAutoPause);
      if (!model.empty() && (model.front().text == "ESC" || model.front().text == "F5")) {
        FUZZ_CHECK(sameKeys(k, *scriptKey(model.front().text)));
        model.pop_front();
      } else {
        FUZZ_CHECK(!k.any());
      }
    } else {  // the stop test while drawing
      FUZZ_CHECK(!platform.pollKeys(PollKind::kStopTest).any());
    }
  }
  if (withScreen)
    for (const std::string& line : screen.consoleLines()) FUZZ_CHECK(fuzz::isValidUtf8(line));
  // The virtual clock moves on by an eighth of a second per call.
  const long t0 = platform.timeOfDaySeconds();
  for (int i = 0; i < 7; ++i) platform.timeOfDaySeconds();
  FUZZ_CHECK(platform.timeOfDaySeconds() == t0 + 1);
  return 0;
}
