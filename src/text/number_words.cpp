#include "text/number_words.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace saku {

double wordToNumber(std::string_view word) {
  const std::string s(word);
  // strtod also reads "inf", "nan" and hexadecimal forms; a typed answer is a plain decimal
  // number, so only a word starting like one is converted.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i < s.size() && s[i] == '.') ++i;
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return 0.0;
  // Cut off anything strtod would take beyond a decimal number (hex prefix, exponent forms
  // are decimal and fine).
  std::string plain;
  for (char c : s) {
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')
      plain += c;
    else
      break;
  }
  const double v = std::strtod(plain.c_str(), nullptr);
  // A number too large for a double ("1e999") would come back infinite and poison every
  // range test after it; it reads as 0 like any other word that is no usable number.
  if (!std::isfinite(v)) return 0.0;
  return v;
}

int16_t wordToInteger(std::string_view word) {
  const std::string s(word);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return 0;
  errno = 0;
  const long v = std::strtol(s.c_str(), nullptr, 10);
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

}  // namespace saku
