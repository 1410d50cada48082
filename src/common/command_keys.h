// The command keys as the screens that wait for them see them. The main loop implements
// this; the path map and the local report only call it. Includes nothing of ours, so the
// lower modules can hold it without pulling in the main loop.
#pragma once

#include <cstdint>

namespace saku {

class CommandKeys {
 public:
  virtual ~CommandKeys() = default;

  // Draws the bar of ten labelled boxes (f1-f10) at the bottom of the active page.
  virtual void drawFunctionKeyBar() = 0;

  // Given:     mode  0 at the main loop's waits (MAP and SAVE act there, and the wait goes
  //                  on after them); 1 inside the local circumstances animation.
  // Returned:  a Command code (common/run_state.h): kCommandPlace (f1), kCommandLine (f2),
  //            kCommandAutoRun (f6), kCommandNext (f7), kCommandYear (f8), kCommandMode (f9)
  //            or kCommandEnd (f10 or ESC).
  // Notes:     blocks until one of those keys is held; the keyboard is then emptied.
  virtual int16_t readCommandKey(int16_t mode) = 0;

  // Returned:  1 when ESC, STOP (f5) or END (f10) is held at this moment (the keyboard is then
  //            emptied), else 0.
  // Notes:     does not wait.
  virtual int16_t pollStopKey() = 0;
};

}  // namespace saku
