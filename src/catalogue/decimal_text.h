// Decimal numbers in text, as std::from_chars reads a double in its general format: no
// blank and no '+' first, digits with an optional point and exponent, or inf / nan; no
// hexadecimal. One function for every reader of numbers in the catalogue's text files, also
// where the C++ library has no from_chars for doubles (the web build's).
#pragma once

#include <charconv>

namespace saku {

// Given:     [first, last)  the text; the number must start at first.
// Returned:  as std::from_chars (chars_format::general): on success ec is {}, ptr the end of
//            the number and value set; invalid_argument (ptr = first, value unchanged) when
//            there is none; result_out_of_range (ptr past the number, value unchanged) when it
//            is too large or too small for a double.
// Notes:     "inf", "infinity" and "nan" are numbers here: a reader that wants finite values
//            tests them itself. "0x1A" reads as the 0 alone.
std::from_chars_result decimalFromChars(const char* first, const char* last, double& value);

// The same by the C library's strtod, for a C++ library without from_chars for doubles: held
// to what from_chars takes ('-' but no '+' or blank first, "0x" read as 0). The number ends
// at the first blank at the latest (the text need not be terminated). strtod reads with the C
// locale's point, which the program never changes.
std::from_chars_result decimalFromCharsByStrtod(const char* first, const char* last,
                                                double& value);

}  // namespace saku
