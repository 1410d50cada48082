// Numbers of typed words. A word is never refused: a word that does not begin with a number
// reads as 0, and conversion stops at the first character that cannot belong to the number
// ("12abc" reads as 12). The dialogs' answers and the fields of the site file are read so.
#pragma once

#include <cstdint>
#include <string_view>

namespace saku {

// Given:     word  a typed word.
// Returned:  its decimal number: an optional sign, digits with an optional point and an
//            optional exponent ("-.5", "1.5e3"); 0 for a word that does not begin with a sign,
//            a point or a digit followed by a digit (a leading blank included), and 0 for a
//            number too large for a double ("1e999"), which would otherwise be infinite.
// Notes:     no "inf", "nan" or hexadecimal forms ("0x10" reads as 0).
double wordToNumber(std::string_view word);

// Given:     word  a typed word.
// Returned:  its integer: decimal, an optional sign, the digits up to the first other
//            character ("12.7" gives 12); 0 when it does not begin with a digit after the
//            sign; beyond the 16-bit range it saturates at -32768 or 32767.
int16_t wordToInteger(std::string_view word);

}  // namespace saku
