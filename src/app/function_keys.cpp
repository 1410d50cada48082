#include "app/function_keys.h"

#include "screen/function_key_boxes.h"
#include "screen/screen_layer.h"

namespace saku {
namespace {

// The label of each key and its console column; its box is kKeyBoxes of the same index.
struct KeyLabel {
  const char* text;
  int column;
};

constexpr KeyLabel kLabels[10] = {
    {"PLACE ", 5}, {"LINE  ", 12}, {"MAP   ", 19}, {"SAVE  ", 26}, {"STOP  ", 33},
    {"AT/STR", 43}, {"NEXT  ", 50}, {"YEAR  ", 57}, {"MODE  ", 64}, {"END   ", 71},
};

}  // namespace

FunctionKeys::FunctionKeys(ScreenLayer& screen, const RunSettings& settings, RunState& run,
                           std::function<void()> exportRun)
    : screen_(screen), settings_(settings), run_(run), exportRun_(std::move(exportRun)) {}

void FunctionKeys::drawFunctionKeyBar() {
  screen_.setColour(2);
  for (int i = 0; i < 10; ++i) {
    const KeyLabel& k = kLabels[i];
    screen_.moveToCell(k.column, 25);
    // SAVE is offered only with an output directory; its box is drawn in either case.
    screen_.outText(i == 3 && settings_.argumentCount != 2 ? "      " : k.text);
    screen_.drawRectangle(kKeyBoxes[i].left, kKeyBoxTop, kKeyBoxes[i].right, kKeyBoxBottom, 2);
  }
}

void FunctionKeys::flushKeyboard() { screen_.flushKeyboard(); }

int16_t FunctionKeys::readCommandKey(int16_t mode) {
  for (;;) {
    const HeldKeys keys = screen_.pollKeys(PollKind::kCommandWait);
    const uint8_t g0c = keys.sense(kGroupF1toF6);
    int16_t result = -1;
    if (g0c & kMaskF1) {
      result = kCommandPlace;
    } else if (g0c & kMaskF2) {
      result = kCommandLine;
    } else {
      if ((g0c & kMaskF3) && run_.textPageShown == 1 && mode == 0) {
        screen_.clearGraphicsPage();
        screen_.setPages(0, 0);
        run_.textPageShown = 0;
        screen_.clearConsole();
      }
      if ((g0c & kMaskF4) && mode == 0 && settings_.argumentCount == 2) {
        screen_.clearGraphicsPage();
        screen_.setPages(0, 0);
        run_.textPageShown = 0;
        screen_.clearConsole();
        if (exportRun_) exportRun_();
        // A held key is seen by every poll; one press of SAVE makes one export, so wait for
        // its release before polling on.
        while (screen_.pollKeys(PollKind::kStopTest).sense(kGroupF1toF6) & kMaskF4) {
        }
      }
      if (g0c & kMaskF6) result = kCommandAutoRun;
    }
    if (result < 0) {
      const uint8_t g0d = keys.sense(kGroupF7toF10);
      if (g0d & kMaskF7) result = kCommandNext;
      else if (g0d & kMaskF8) result = kCommandYear;
      else if (g0d & kMaskF9) result = kCommandMode;
      else if (g0d & kMaskF10) result = kCommandEnd;
    }
    if (result < 0 && (keys.sense(kGroupEsc) & kMaskEsc)) result = kCommandEnd;
    if (result >= 0) {
      flushKeyboard();
      return result;
    }
  }
}

int16_t FunctionKeys::waitAutoAdvance(int32_t seconds) {
  const long noted = screen_.timeOfDaySeconds();
  for (;;) {
    const HeldKeys keys = screen_.pollKeys(PollKind::kAutoPause);
    if ((keys.sense(kGroupEsc) & kMaskEsc) || (keys.sense(kGroupF1toF6) & kMaskF5)) {
      flushKeyboard();
      return 0;
    }
    long now = screen_.timeOfDaySeconds();
    // The clock of the day wraps at midnight; a pause running across it still ends.
    if (now < noted) now += 86400;
    if (now - noted > seconds) return 1;
  }
}

int16_t FunctionKeys::pollStopKey() {
  const HeldKeys keys = screen_.pollKeys(PollKind::kStopTest);
  if ((keys.sense(kGroupEsc) & kMaskEsc) || (keys.sense(kGroupF1toF6) & kMaskF5) ||
      (keys.sense(kGroupF7toF10) & kMaskF10)) {
    flushKeyboard();
    return 1;
  }
  return 0;
}

}  // namespace saku
