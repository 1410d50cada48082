// A typed word of any bytes: wordToNumber and wordToInteger on it directly, and readWord,
// readNumber and readInteger through a screen layer whose platform hands out the word.
//
// Checks: numbers are finite; a word that does not begin like a decimal number reads 0;
// the integer is the decimal value of the leading digits, saturated to 16 bits; readWord
// gives a prefix of the word of at most 29 bytes that does not split a UTF-8 character of a
// valid word; the prompts convert exactly what readWord gives.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "screen/prompt.h"
#include "screen/screen_layer.h"

using namespace saku;

namespace {

bool beginsLikeANumber(std::string_view w) {
  std::size_t i = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
  if (i < w.size() && w[i] == '.') ++i;
  return i < w.size() && w[i] >= '0' && w[i] <= '9';
}

// The integer of the leading [sign] digits, saturated to 16 bits, done by hand.
int16_t referenceInteger(std::string_view w) {
  std::size_t i = 0;
  bool negative = false;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  int64_t v = 0;
  bool any = false;
  for (; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i) {
    any = true;
    v = v * 10 + (w[i] - '0');
    if (v > 100000) v = 100000;  // beyond the range either way
  }
  if (!any) return 0;
  if (negative) v = -v;
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string word(reinterpret_cast<const char*>(data), size);

  const double number = wordToNumber(word);
  FUZZ_CHECK(std::isfinite(number));
  if (!beginsLikeANumber(word)) FUZZ_CHECK(number == 0.0);
  FUZZ_CHECK(wordToInteger(word) == referenceInteger(word));
  // Leading digits only: "12abc" is 12 both ways.
  if (!word.empty() && word[0] >= '1' && word[0] <= '9' && word.size() < 5 &&
      word.find_first_not_of("0123456789") == std::string::npos)
    FUZZ_CHECK(number == std::stod(word) && wordToInteger(word) == std::stoi(word));

  if (size % 2 != 0) return 0;  // one input in two also goes through the screen layer
  static fuzz::WordPlatform platform;
  static ScreenLayer screen(platform);
  screen.clearConsole();
  platform.words = {word, word, word};
  const std::string cut = screen.readWord();
  FUZZ_CHECK(cut.size() <= 29 && cut.size() <= word.size());
  FUZZ_CHECK(word.compare(0, cut.size(), cut) == 0);
  if (word.size() <= 29) FUZZ_CHECK(cut == word);
  if (fuzz::isValidUtf8(word)) {
    FUZZ_CHECK(fuzz::isValidUtf8(cut));
    if (word.size() > 29) FUZZ_CHECK(cut.size() >= 26);  // a character has at most 4 bytes
  }
  const double typed = readNumber(screen, "Year  : ");
  FUZZ_CHECK(typed == wordToNumber(cut));
  FUZZ_CHECK(readInteger(screen, "") == wordToInteger(cut));
  return 0;
}
