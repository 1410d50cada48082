#include "catalogue/decimal_text.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace saku {

std::from_chars_result decimalFromChars(const char* first, const char* last, double& value) {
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
