// The shortest text of a number made without to_chars (as the web page's C++ library must)
// is the text to_chars gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "files/table_writer.h"

namespace saku {
namespace {

TEST(ExactNumberByPrintf, TheTextOfToChars) {
  const double table[] = {1.0, -1.0, 0.1, 0.2, 0.3, 1.0 / 3.0, 2.0 / 3.0, 17.550639841310534,
                          -25.1532115684459, 2461265.241039, 1e-7, 1.5e-7, 123456789012.5,
                          1e21, 1e22, 1.25e23, 9.999999999999999e22, 5e-324, 1.7976931348623157e308,
                          2.2250738585072014e-308, 100.0, 1e15, 1234567890123456789.0,
                          0.000015161, 89.72966882776437, -0.0, 0.0, 3.0e-24, 4.35e-5};
  int differ = 0;
  for (double v : table) {
    EXPECT_EQ(exactNumberByPrintf(v), exactNumber(v)) << v;
    differ += exactNumberByPrintf(v) != exactNumber(v);
  }
  // Numbers of every size and sign, from random bit patterns and from the ranges the tables
  // hold (hours, degrees, magnitudes).
  std::mt19937_64 random(20261212);
  std::uniform_real_distribution<double> hours(-48.0, 48.0);
  for (int i = 0; i < 200000; ++i) {
    double v;
    if (i % 2 == 0) {
      const std::uint64_t bits = random();
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v)) continue;
    } else {
      v = hours(random);
    }
    if (exactNumberByPrintf(v) != exactNumber(v)) {
      if (++differ < 10) ADD_FAILURE() << exactNumberByPrintf(v) << " vs " << exactNumber(v);
    }
  }
  std::printf("texts that differ from to_chars: %d of 200000 and the table (tolerance 0)\n", differ);
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace saku
