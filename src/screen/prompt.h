// Numeric prompts of the dialogs: one typed word converted as a number. Typed answers are
// never refused: a word that does not begin with a number reads as 0, and conversion stops
// at the first character that cannot belong to the number ("12abc" reads as 12).
#pragma once

#include <cstdint>
#include <string_view>

#include "text/number_words.h"

namespace saku {

class ScreenLayer;

// Write the prompt in yellow at the cursor, switch to white, read one word, convert it.
double readNumber(ScreenLayer& screen, std::string_view prompt);
int16_t readInteger(ScreenLayer& screen, std::string_view prompt);

}  // namespace saku
