// The web presenter: the program compiled to WebAssembly runs in a page (index.html with
// saku_page.js beside it) and shows the screen layer's composed frame, exactly its pixels,
// in the page's 640x400 <canvas id="screen">.
//
// The page hands over what the user does as a queue of inputs, taken at every poll: F1-F10
// and ESC as keys held from their press to their release (a press let go again before the
// next poll is still seen by it), a click or tap on a box of the function-key bar as that
// key held for the next poll only, and typed characters, Backspace and Enter, edited as
// TypedLine says. A key pressed (and let go) or a click while an answer is typed, or before
// the keyboard is flushed, is dropped.
//
// The program's waits block as they do on a machine: while the program waits for a key, a
// word or the clock, control goes back to the page (the build uses Asyncify) and comes back
// after a few milliseconds. While it draws, the stop tests hand control back about 30 times
// a second to show the frame, so a drawing shows as it grows.
//
// The page is told when each wait for a word or a command key begins (its frame shown), so
// that a person or a test driving it knows the program is ready for input.
//
// Files live in the page's own file system. Element files are fetched from the web server
// when the search first opens one (bringIn), with a progress text on the page; a file that
// cannot be fetched stays missing. Each file the program writes into the output directory is
// offered for download when it is closed (or renamed into it), as soon as the program gives
// the page its turn; the page watches the file system's closes and renames, so that nothing
// looks through the folder.
//
// The page's title and language follow the language of the screens.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/data_files.h"
#include "common/run_state.h"  // Language
#include "screen/day_clock.h"
#include "screen/platform.h"
#include "screen/typed_line.h"

namespace saku {

class WebPlatform : public Platform, public DataFileSource {
 public:
  // outputDirectory: where SAVE and LINE write (the files written there are offered for
  // download); empty for none.
  explicit WebPlatform(const std::string& outputDirectory);

  // The page takes the language of the screens for its title and its lang attribute.
  void setLanguage(Language language);

  void attach(ScreenLayer& screen) override;
  HeldKeys pollKeys(PollKind kind) override;
  void flushKeyboard() override;
  std::string readWord() override;
  long timeOfDaySeconds() override;

  // Fetches the file of the page's file system at path from the same place on the web
  // server (path without its leading "/", relative to the page), if it is not there yet.
  void bringIn(const std::string& path) override;

  // Shows the current frame now.
  void presentNow();
  // The program has ended with this status: the last frame is shown and the page says so.
  void finished(int status);

 private:
  void takeInputs();
  // Tells the page that a wait for a word (1) or a command key (2) has begun, once per
  // wait, with its frame shown.
  void waiting(int kind);
  // Shows the frame when it changed, then gives control to the page for ms milliseconds.
  void rest(int ms);

  ScreenLayer* screen_ = nullptr;
  std::vector<uint8_t> frame_;  // the composed frame, RGB
  // The screen's revision when the frame was painted last; the first frame is painted in any case.
  uint64_t shownRevision_ = ~uint64_t{0};
  bool changed() const;
  std::chrono::steady_clock::time_point lastRest_{};
  bool held_[11] = {};     // ESC (0) and F1-F10 (1-10) held now
  bool pressed_[11] = {};  // pressed since the last poll
  HeldKeys clicked_;       // keys of the boxes clicked since the last poll
  TypedLine typed_;
  DayClock clock_;
  int waitShown_ = 0;  // the wait the page was last told of; 0 while none goes on
};

}  // namespace saku
