// The platform seam: what the program asks of the machine it runs on. Two implementations
// exist, an SDL2 window and a headless script reader; the program polls them the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace saku {

// The bytes of a typed word that an answer can use (a 30-character buffer with its
// terminator): the screen layer cuts every word to this, never inside a UTF-8 character.
constexpr std::size_t kTypedWordBytes = 29;

class ScreenLayer;

// Key groups of the keyboard, as the program senses them: bit b of group g is set while the
// key with key code 8*g + b is held.
enum KeyGroup : int { kGroupEsc = 0x00, kGroupF1toF6 = 0x0C, kGroupF7toF10 = 0x0D };
enum KeyMask : uint8_t {
  kMaskEsc = 0x01,                                                          // group 0x00
  kMaskF1 = 0x04, kMaskF2 = 0x08, kMaskF3 = 0x10, kMaskF4 = 0x20,           // group 0x0C
  kMaskF5 = 0x40, kMaskF6 = 0x80,
  kMaskF7 = 0x01, kMaskF8 = 0x02, kMaskF9 = 0x04, kMaskF10 = 0x08,         // group 0x0D
};

// The keys held at one moment.
struct HeldKeys {
  uint8_t group00 = 0;
  uint8_t group0C = 0;
  uint8_t group0D = 0;
  // Returns the byte of the group (0 for groups the program does not use).
  uint8_t sense(int group) const {
    switch (group) {
      case kGroupEsc: return group00;
      case kGroupF1toF6: return group0C;
      case kGroupF7toF10: return group0D;
      default: return 0;
    }
  }
  bool any() const { return group00 | group0C | group0D; }
};

// Why the program polls the keys. A headless script feeds keys only where the program waits
// for one; the stop test while drawing sees no keys there.
enum class PollKind {
  kCommandWait,  // readCommandKey: blocks until a command key is held
  kAutoPause,    // the pause of the automatic run
  kStopTest,     // the quick stop test while a path is drawn or the animation runs
};

// Thrown by a platform when the session is over: end of the headless script where the program
// needs input, or the window closed. The main loop ends the run as END does.
struct EndOfSession : std::runtime_error {
  EndOfSession() : std::runtime_error("end of session") {}
};

class Platform {
 public:
  virtual ~Platform() = default;
  // Called once by the screen layer so the platform can show and dump what is drawn.
  virtual void attach(ScreenLayer& screen) = 0;
  // One key poll: the keys held now. May throw EndOfSession.
  virtual HeldKeys pollKeys(PollKind kind) = 0;
  // Drops key presses (and typed text not yet turned into words) left over for the next input.
  virtual void flushKeyboard() = 0;
  // The next blank-delimited word typed by the user (skipping blanks and line ends; never
  // empty). In the window it is echoed at the console cursor. May throw EndOfSession.
  // A platform may cut a longer word to kTypedWordBytes (the screen layer does in any case).
  virtual std::string readWord() = 0;
  // Time of day in whole seconds (a virtual clock in headless mode).
  virtual long timeOfDaySeconds() = 0;
};

}  // namespace saku
