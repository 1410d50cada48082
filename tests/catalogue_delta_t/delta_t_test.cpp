#include "catalogue/delta_t.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace saku {
namespace {

// T whose year 100*T + 2000 comes out exactly Y, so that a case meant to sit on a rule's
// boundary is not moved across it by the rounding of (Y - 2000)/100.
double centuriesForYear(double Y) {
  double T = (Y - 2000.0) / 100.0;
  for (int i = 0; i < 8 && 100.0 * T + 2000.0 != Y; ++i) {
    T = std::nextafter(T, 100.0 * T + 2000.0 < Y ? INFINITY : -INFINITY);
  }
  return T;
}

struct Case {
  double year;
  double seconds;
  const char* why;
};

TEST(DeltaT, KnownValuesAndRuleBoundaries) {
  const Case cases[] = {
      {2000.0, 63.96, "table, index held at 370: extrapolated along 1990-1991"},
      {1990.5, 57.215, "halfway between 1990 and 1991"},
      {1620.0, 124.0, "first table entry; 1620 belongs to the table"},
      {1800.0, 13.7, "a table entry"},
      {1860.25, 7.865, "interpolated inside a year"},
      {1927.0, 24.10, "our entry for 1927, on the line between 1926 and 1928"},
      {1927.5, 24.22, "between our 1927 and 1928"},
      {1991.0, 57.57, "last table entry"},
      {1995.0, 60.41, "extrapolated past the table"},
      {2100.0, 185.9, "64.7 + 86.8 + 34.4"},
      {3000.0, 3672.0, "102 + 1020 + 2550"},
      {500.0, 4577.7, "2715.6 - 8600.4 + 10462.5"},
      {-1000.0, 26203.3, "1078.3 - 10245 + 35370"},
      // Each boundary belongs to the rule named; the neighbouring rule gives a different value.
      {2307.0, 655.39256, "2307 under 64.7 + 86.8 T + 34.4 T^2"},
      {948.0, 1830.584, "948 under 50.6 + 67.5 T + 22.5 T^2"},
      {-175.0, 12242.42625, "-175 under 2715.6 + 573.36 T + 46.5 T^2"},
  };
  double worst = 0;
  for (const Case& c : cases) {
    const double got = deltaTSeconds(centuriesForYear(c.year));
    EXPECT_NEAR(got, c.seconds, 1e-6) << "year " << c.year << ": " << c.why;
    worst = std::fmax(worst, std::fabs(got - c.seconds));
  }
  std::printf("Delta T worst error %.2e s (tolerance 1e-6 s)\n", worst);
}

// Just across each boundary the other rule takes over: the jumps the table is known for.
TEST(DeltaT, JustAcrossEachBoundaryTheNeighbouringRuleApplies) {
  const struct {
    double year;
    double seconds;
    double tolerance;
  } cases[] = {
      // A ten-millionth of a year across: far below any change of the rules' own values.
      {2000.0 + 1e-7, 64.7, 1e-5},      // first rule after 2000, T ~ 0
      {1620.0 - 1e-7, 119.0, 1e-5},     // 50.6 + 67.5 T + 22.5 T^2, T = -3.8
      {2307.0 + 1e-7, 655.47495, 1e-5},  // 102 + 102 T + 25.5 T^2
      {948.0 - 1e-7, 1830.0264, 1e-5},   // 2715.6 + 573.36 T + 46.5 T^2
      {-175.0 - 1e-7, 12242.03125, 1e-5},  // 1078.3 + 341.5 T + 39.3 T^2
  };
  for (const auto& c : cases) {
    const double T = (c.year - 2000.0) / 100.0;
    EXPECT_NEAR(deltaTSeconds(T), c.seconds, c.tolerance) << "year " << c.year;
  }
}

}  // namespace
}  // namespace saku
