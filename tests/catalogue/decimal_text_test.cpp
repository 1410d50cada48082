// Numbers in the catalogue's text files read alike by the C++ library's from_chars and by
// the strtod reading that stands in for it where the library has none (the web build).
#include "catalogue/decimal_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>
#include <string>

namespace saku {
namespace {

using Reader = std::from_chars_result (*)(const char*, const char*, double&);

// Whether `read` gives for `text` what from_chars (general format) gives: the same error, the
// same end and the same bits (a NaN for a NaN).
::testing::AssertionResult readsAsFromChars(Reader read, const std::string& text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  double want = -7, got = -7;
  const auto a = std::from_chars(first, last, want, std::chars_format::general);
  const auto b = read(first, last, got);
  const bool same = a.ec == b.ec && a.ptr == b.ptr &&
                    (std::isnan(want) ? std::isnan(got)
                                      : std::bit_cast<std::uint64_t>(want) ==
                                            std::bit_cast<std::uint64_t>(got));
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << '"' << text << "\": from_chars " << want << " to " << (a.ptr - first) << ", read "
         << got << " to " << (b.ptr - first);
}

TEST(DecimalText, StrtodReadsWhatFromCharsReads) {
  const char* const cases[] = {
      "0",       "12",      "-3",      "+4",     " 5",      "1999abc", "8.x",   ".5",
      "5.",      ".",       "1e5",     "1e",     "1e+",     "2.5E-3",  "1e999", "1e-999",
      "inf",     "INF",     "infinity", "nan",   "NaN",     "nan(12)", "0x1A",  "0X",
      "abc",     "",        "-",       "-0x1",   "--5",     "-.5",     "- 5",   "-inf",
      "3 4",     "7\t8",    "9\r\n",   "1.25e2;", "0012.50", "0.000000000000000000000000000001",
  };
  for (const char* c : cases) EXPECT_TRUE(readsAsFromChars(decimalFromCharsByStrtod, c));
}

TEST(DecimalText, ReadsTheBitsFromCharsReads) {
  std::vector<std::string> cases = {
      "0", "-0", "-0.0", "0.", "12", "-3", "+4", " 5", "1999abc", "8.x", ".5", "5.", ".",
      "1e5", "1e", "2.5E-3", "inf", "nan", "abc", "", "-", "-.5", "3 4", "0012.50",
      "9007199254740991", "9007199254740992", "9007199254740993", "900719925474099.3",
      "0.1", "0.3", "-3005.00", "75210.476", "123456789012345678901234",
      "1.00000000000000000000001", "0.0000000000000000000001", "0.00000000000000000000001",
      "4.35", "2.675", "1.1e"};
  std::mt19937_64 random(20261220);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 21);
    const int point = static_cast<int>(random() % (digits + 4));  // past the end: none
    std::string text = random() % 2 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    cases.push_back(text);
  }
  for (const std::string& text : cases) ASSERT_TRUE(readsAsFromChars(decimalFromChars, text));
}

TEST(DecimalText, TheEndOfTheRangeEndsTheNumber) {
  const std::string text = "12345";
  double a = 0, b = 0;
  const auto ra = decimalFromChars(text.data(), text.data() + 3, a);
  const auto rb = decimalFromCharsByStrtod(text.data(), text.data() + 3, b);
  EXPECT_EQ(a, 123);
  EXPECT_EQ(b, 123);
  EXPECT_EQ(ra.ptr, text.data() + 3);
  EXPECT_EQ(rb.ptr, text.data() + 3);
}

}  // namespace
}  // namespace saku
