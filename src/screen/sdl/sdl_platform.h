// The window presenter: an SDL2 window showing the screen layer's composed frame (the visual
// page with the console over it), scaled by a whole number.
//
// Keys are sensed as held keys, as the program expects: each poll pumps the window's events
// and reads the keyboard state of F1-F10 and ESC; a key pressed and let go again since the
// last poll (a short tap while the program was busy, or a press and release sent at once)
// is seen by the next poll as held, as the web page does. Typed answers are lines, edited
// as TypedLine says.
//
// The frame is shown at most about 60 times a second, at the polls when the screen's revision
// has moved on since the frame shown last (or the window was exposed), and
// never waits for the display, so drawing runs as fast as without a window.
// A left click or a tap on a box of the function-key bar presses the key of that box: it is
// held for the next key poll only. A key pressed or a click while an answer is typed, or
// before the keyboard is flushed, is dropped.
// Closing the window ends the session: the next poll or word read throws EndOfSession.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/day_clock.h"
#include "screen/platform.h"
#include "screen/typed_line.h"

struct SDL_Window;

namespace saku {

class SdlPlatform : public Platform {
 public:
  // True when SDL can open its video system here (a display to show a window on).
  static bool displayAvailable();
  // Why the display could not be opened, after displayAvailable() said false.
  static std::string displayError();

  // Opens the window, 640 x 400 pixels times scale (1 or more). Throws std::runtime_error when
  // it cannot.
  explicit SdlPlatform(int scale = 2, const std::string& title = "SAKU");
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  void attach(ScreenLayer& screen) override;
  HeldKeys pollKeys(PollKind kind) override;
  void flushKeyboard() override;
  std::string readWord() override;
  // Seconds since midnight of the day the run started, by the real clock; it goes on
  // counting past midnight, so that a pause started before it still ends.
  long timeOfDaySeconds() override;

  // Shows the current frame now (tests and the end of a run use it).
  void presentNow();

 private:
  void pumpEvents();
  void presentIfDue();
  void clickAt(int x, int y);              // a click at surface pixel (x, y)

  SDL_Window* window_ = nullptr;
  std::vector<uint8_t> frame_;  // the composed frame, RGB
  ScreenLayer* screen_ = nullptr;
  int scale_ = 2;
  bool closed_ = false;
  bool dirty_ = true;             // the window needs the frame again (exposed, resized)
  uint64_t shownRevision_ = 0;   // the screen's revision when the frame was shown last
  std::chrono::steady_clock::time_point lastPresent_{};
  TypedLine typed_;                   // the answer being typed, with its type-ahead
  HeldKeys pressed_;                  // ESC and F1-F10 pressed since the last poll
  HeldKeys clicked_;                  // keys of the boxes clicked since the last poll
  DayClock clock_;
};

}  // namespace saku
