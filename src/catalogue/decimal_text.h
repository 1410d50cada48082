// Decimal numbers in text, as std::from_chars reads a double in its general format: no
// blank and no '+' first, digits with an optional point and exponent, or inf / nan; no
// hexadecimal. One function for every reader of numbers in the catalogue's text files, also
// where the C++ library has no from_chars for doubles (the web build's).
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace saku {

// Given:     [first, last)  the text; the number must start at first.
// Returned:  as std::from_chars (chars_format::general): on success ec is {}, ptr the end of
//            the number and value set; invalid_argument (ptr = first, value unchanged) when
//            there is none; result_out_of_range (ptr past the number, value unchanged) when it
//            is too large or too small for a double.
// Notes:     "inf", "infinity" and "nan" are numbers here: a reader that wants finite values
//            tests them itself. "0x1A" reads as the 0 alone.
std::from_chars_result decimalFromChars(const char* first, const char* last, double& value);

// The characters that plainDecimalFromChars may read past the end of its text.
inline constexpr std::size_t kPlainDecimalReadAhead = 8;

// The short plain decimals of the data files ("-3005.00", "75210.476") at once, eight digits
// at a time, for a reader that has many to read and keeps kPlainDecimalReadAhead characters
// after its text.
// Given:     [first, last)  the text; the number must start at first. The kPlainDecimalReadAhead
//                           characters from last on are readable and the one at last is no
//                           digit and no '.' (a NUL, as after a std::string's text).
// Returned:  the end of the number with value set, as decimalFromChars would give them; or
//            nullptr (value unchanged) for any number not of the form [-]D[.F] with D one to
//            seven digits, D and F together eight at most, or one followed by 'e' or 'E':
//            decimalFromChars is then to read it.
// Notes:     the number's value is the integer of its digits over 10^(digits of F), both
//            exact doubles, so the one rounded division is the correctly rounded value.
inline const char* plainDecimalFromChars(const char* first, const char* last, double& value);

// The same by the C library's strtod, for a C++ library without from_chars for doubles: held
// to what from_chars takes ('-' but no '+' or blank first, "0x" read as 0). The number ends
// at the first blank at the latest (the text need not be terminated). strtod reads with the C
// locale's point, which the program never changes.
std::from_chars_result decimalFromCharsByStrtod(const char* first, const char* last,
                                                double& value);

// plainDecimalFromChars here, so that a reader's loop has it without a call.

namespace decimal_detail {

// The eight characters at q, less '0' in each byte (the first character in the lowest), and
// the high bit of each byte whose character is no digit: less '0', a digit's byte is 0-9 and
// a byte below '0' has its high bit set; plus 0x46, a byte above '9' (up to 0xB9) has it, and
// one above that has it less '0'. Carries and borrows only go up, so the lowest high bit is
// always the first character that is no digit.
[[gnu::always_inline]] inline std::uint64_t digitBytes(const char* q, std::uint64_t& notDigit) {
  std::uint64_t chunk;
  std::memcpy(&chunk, q, 8);
  const std::uint64_t less = chunk - 0x3030303030303030ull;
  notDigit = ((chunk + 0x4646464646464646ull) | less) & 0x8080808080808080ull;
  return less;
}

// Eight digits of value 0-9, one a byte, the first (the most significant) in the lowest: the
// number they write. Pairs in bytes 0, 2, 4, 6, then pairs 0 and 2 times 10^6 and 10^2, pairs
// 1 and 3 times 10^4 and 1, summed in bits 32-63.
[[gnu::always_inline]] inline std::uint64_t eightDigitValue(std::uint64_t d) {
  d = d * 10 + (d >> 8);
  return ((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
          ((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
         32;
}

}  // namespace decimal_detail

[[gnu::always_inline]] inline const char* plainDecimalFromChars(const char* first,
                                                               const char* last,
                                                               double& value) {
  // 10^k, and -10^k for a number with a minus sign: x / -10^k is -(x / 10^k), rounded alike.
  static constexpr double kPowers[2][8] = {{1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7},
                                           {-1e0, -1e1, -1e2, -1e3, -1e4, -1e5, -1e6, -1e7}};
  (void)last;  // the character at last ends any run of digits
  const char* q = first;
  const bool negative = *q == '-';
  q += negative;
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
  (void)q, (void)value, (void)kPowers;
  return nullptr;  // the byte arithmetic reads the first character as the lowest byte
#else
  using namespace decimal_detail;
  // The digits of D and F together, eight bytes of them with zeros (digits 0) before: D's from
  // the top byte down, then shifted down under F's. The lowest high bit of notDigit is bit
  // 8 n + 7 for n digits.
  std::uint64_t notDigit;
  std::uint64_t digits = digitBytes(q, notDigit);
  if (notDigit == 0) return nullptr;  // eight digits or more
  const int wholeBit = __builtin_ctzll(notDigit);
  if (wholeBit == 7) return nullptr;  // no digit
  digits <<= 71 - wholeBit;           // 8 (8 - n)
  q += wholeBit >> 3;
  int fractionDigits = 0;
  if (__builtin_expect(*q == '.', 1)) {
    ++q;
    const std::uint64_t fraction = digitBytes(q, notDigit);
    if (notDigit == 0) return nullptr;
    const int fractionBit = __builtin_ctzll(notDigit);
    if (wholeBit + fractionBit > 64 + 14) return nullptr;  // more than eight digits
    if (fractionBit > 7) digits = digits >> (fractionBit - 7) | fraction << (71 - fractionBit);
    fractionDigits = fractionBit >> 3;
    q += fractionDigits;
  }
  if ((*q | 0x20) == 'e') return nullptr;
  // At most eight digits, an exact double, over an exact power of ten.
  value = static_cast<double>(static_cast<std::int64_t>(eightDigitValue(digits))) /
          kPowers[negative][fractionDigits];
  return q;
#endif
}

}  // namespace saku
