// Numbers in the catalogue's text files read alike by the C++ library's from_chars and by
// the strtod reading that stands in for it where the library has none (the web build).
#include "catalogue/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace saku {
namespace {

TEST(DecimalText, StrtodReadsWhatFromCharsReads) {
  const char* const cases[] = {
      "0",       "12",      "-3",      "+4",     " 5",      "1999abc", "8.x",   ".5",
      "5.",      ".",       "1e5",     "1e",     "1e+",     "2.5E-3",  "1e999", "1e-999",
      "inf",     "INF",     "infinity", "nan",   "NaN",     "nan(12)", "0x1A",  "0X",
      "abc",     "",        "-",       "-0x1",   "--5",     "-.5",     "- 5",   "-inf",
      "3 4",     "7\t8",    "9\r\n",   "1.25e2;", "0012.50", "0.000000000000000000000000000001",
  };
  for (const char* c : cases) {
    const std::string text = c;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    double want = -7, got = -7;
    const auto a = std::from_chars(first, last, want, std::chars_format::general);
    const auto b = decimalFromCharsByStrtod(first, last, got);
    EXPECT_EQ(a.ec, b.ec) << '"' << c << '"';
    EXPECT_EQ(a.ptr - first, b.ptr - first) << '"' << c << '"';
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got)) << c;
    else
      EXPECT_EQ(want, got) << '"' << c << '"';
  }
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
