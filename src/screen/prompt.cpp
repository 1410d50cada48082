#include "screen/prompt.h"

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <string>

#include "screen/screen_layer.h"

namespace saku {

double readNumber(ScreenLayer& screen, std::string_view prompt) {
  screen.setTextColour(kTextYellow);
  screen.consoleWrite(prompt);
  screen.setTextColour(kTextWhite);
  return wordToNumber(screen.readWord());
}

int16_t readInteger(ScreenLayer& screen, std::string_view prompt) {
  screen.setTextColour(kTextYellow);
  screen.consoleWrite(prompt);
  screen.setTextColour(kTextWhite);
  return wordToInteger(screen.readWord());
}

}  // namespace saku
