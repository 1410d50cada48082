// The function-key bar and the three ways the program polls the held keys: the wait for a
// command key, the pause of the automatic run, and the quick stop test while drawing.
// Keys are sensed as held at the moment of the poll, in a fixed order, never read from a
// buffer; leftover key presses are flushed before every return so typed input starts clean.
#pragma once

#include <cstdint>
#include <functional>

#include "common/command_keys.h"
#include "common/run_state.h"

namespace saku {

class ScreenLayer;

class FunctionKeys final : public CommandKeys {
 public:
  // exportRun: what SAVE runs (the path map again as an export run).
  FunctionKeys(ScreenLayer& screen, const RunSettings& settings, RunState& run,
               std::function<void()> exportRun);

  // Ten labels, each followed by an outline box, in colour 2 at the bottom of the active page.
  void drawFunctionKeyBar() override;
  // Blocks until a command key is held: f1 PLACE 0, f2 LINE 1, f6 AT/STR 6, f7 NEXT 7,
  // f8 YEAR 8, f9 MODE 9, f10 or ESC END 99, first in that order. MAP (f3, mode 0, while a
  // report is shown) and SAVE (f4, mode 0, with an output directory) act and keep waiting.
  int16_t readCommandKey(int16_t mode) override;
  // The pause of the automatic run: 1 when the time has run out, 0 when ESC or STOP was held.
  int16_t waitAutoAdvance(int32_t seconds);
  int16_t pollStopKey() override;
  void flushKeyboard();

 private:
  ScreenLayer& screen_;
  const RunSettings& settings_;
  RunState& run_;
  std::function<void()> exportRun_;
};

}  // namespace saku
