// The command keys as the screens that wait for them see them. The main loop implements
// this; the path map and the local report only call it. Includes nothing of ours, so the
// lower modules can hold it without pulling in the main loop.
#pragma once

#include <cstdint>

namespace saku {

class CommandKeys {
 public:
  virtual ~CommandKeys() = default;
  // The bar of ten labelled boxes at the bottom of the active page.
  virtual void drawFunctionKeyBar() = 0;
  // Blocks until a command key is held; mode 0 at the main loop's waits (MAP and SAVE act
  // there), 1 inside the local circumstances animation. Returns a Command code.
  virtual int16_t readCommandKey(int16_t mode) = 0;
  // 1 when ESC, STOP (f5) or END (f10) is held at this moment, else 0. Does not wait.
  virtual int16_t pollStopKey() = 0;
};

}  // namespace saku
