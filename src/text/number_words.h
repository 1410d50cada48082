// Numbers of typed words. A word is never refused: a word that does not begin with a number
// reads as 0, and conversion stops at the first character that cannot belong to the number
// ("12abc" reads as 12). The dialogs' answers and the fields of the site file are read so.
#pragma once

#include <cstdint>
#include <string_view>

namespace saku {

// Decimal number (double) of a word, by the rules above.
double wordToNumber(std::string_view word);
// Integer of a word (decimal, optional sign); beyond the 16-bit range it saturates.
int16_t wordToInteger(std::string_view word);

}  // namespace saku
