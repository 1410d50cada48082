#include "catalogue/decimal_text.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace saku {

namespace {

// The plain decimals of the catalogue's files ("-3005.00", "75210.476") at once: where the
// digits make an integer m below 2^53 with f <= 22 of them after the point, m and 10^f are
// both doubles exactly and their quotient, rounded once, is the number correctly rounded, as
// from_chars gives it. False (nothing read) for anything else: an exponent, more digits, inf
// or nan, no digit before the point.
bool plainDecimal(const char* first, const char* last, double& value, const char*& end) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  if (p == last || *p < '0' || *p > '9') return false;
  std::uint64_t m = 0;
  int digits = 0, fraction = 0;
  for (; p < last && *p >= '0' && *p <= '9'; ++p, ++digits) m = m * 10 + (*p - '0');
  if (p < last && *p == '.') {
    for (++p; p < last && *p >= '0' && *p <= '9'; ++p, ++digits, ++fraction)
      m = m * 10 + (*p - '0');
  }
  if (digits > 19 || m >= kExact || fraction > 22) return false;
  if (p < last && (*p == 'e' || *p == 'E')) return false;
  const double v = static_cast<double>(m) / kPowers[fraction];
  value = negative ? -v : v;
  end = p;
  return true;
}

}  // namespace

std::from_chars_result decimalFromChars(const char* first, const char* last, double& value) {
  if (const char* end = nullptr; plainDecimal(first, last, value, end)) return {end, std::errc{}};
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value, std::chars_format::general);
#else
  return decimalFromCharsByStrtod(first, last, value);
#endif
}

std::from_chars_result decimalFromCharsByStrtod(const char* first, const char* last,
                                                double& value) {
  // strtod, held to what from_chars takes: a '-' but no '+' or blank first.
  const char* digits = first < last && *first == '-' ? first + 1 : first;
  if (digits == last) return {first, std::errc::invalid_argument};
  const char c = *digits;
  if (!((c >= '0' && c <= '9') || c == '.' || c == 'i' || c == 'I' || c == 'n' || c == 'N'))
    return {first, std::errc::invalid_argument};
  if (c == '0' && last - digits > 1 && (digits[1] == 'x' || digits[1] == 'X')) {
    value = digits == first ? 0.0 : -0.0;  // "0x1": the 0, as from_chars reads it
    return {digits + 1, std::errc{}};
  }
  // strtod needs the end of the text marked: the word up to the next blank is enough.
  const char* wordEnd = first;
  while (wordEnd < last && *wordEnd != ' ' && *wordEnd != '\t' && *wordEnd != '\n' &&
         *wordEnd != '\r' && *wordEnd != '\v' && *wordEnd != '\f')
    ++wordEnd;
  const std::string word(first, wordEnd);
  char* stop = nullptr;
  errno = 0;
  const double v = std::strtod(word.c_str(), &stop);
  if (stop == word.c_str()) return {first, std::errc::invalid_argument};
  const char* end = first + (stop - word.c_str());
  if (errno == ERANGE) return {end, std::errc::result_out_of_range};
  value = v;
  return {end, std::errc{}};
}

}  // namespace saku
