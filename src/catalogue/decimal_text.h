// Decimal numbers in text, as std::from_chars reads a double in its general format: no
// blank and no '+' first, digits with an optional point and exponent, or inf / nan; no
// hexadecimal. One function for every reader of numbers in the catalogue's text files, also
// where the C++ library has no from_chars for doubles (the web build's).
#pragma once

#include <charconv>

namespace saku {

// Reads the number at the front of [first, last). As std::from_chars: on success ptr is the
// end of the number and value is set; invalid_argument (ptr = first) when there is none;
// result_out_of_range (ptr past the number, value unchanged) when it is too large or too
// small for a double.
std::from_chars_result decimalFromChars(const char* first, const char* last, double& value);

// The same by the C library's strtod, for a C++ library without from_chars for doubles.
std::from_chars_result decimalFromCharsByStrtod(const char* first, const char* last,
                                                double& value);

}  // namespace saku
