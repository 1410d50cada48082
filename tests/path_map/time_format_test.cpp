#include "screen/time_format.h"

#include <gtest/gtest.h>

namespace saku {
namespace {

struct HmsCase {
  double x, h, m, s;
};

TEST(HoursToHMS, SplitsAndWrapsOnceEachWay) {
  const HmsCase cases[] = {
      {0.0, 0, 0, 0},
      {10.5125, 10, 30, 45},
      {24.5, 0, 30, 0},    // minutes are taken before the wrap
      {-0.5, 23, 30, 0},   // floor(-0.5) = -1
      {48.25, 24, 15, 0},  // only one day is taken off
      {-25.75, -2, 15, 0},  // -26 + 24: one wrap up leaves -2, and no more
      {23.75, 23, 45, 0},
  };
  for (const HmsCase& c : cases) {
    double h = -99, m = -99, s = -99;
    hoursToHMS(c.x, h, m, s);
    EXPECT_DOUBLE_EQ(h, c.h) << c.x;
    EXPECT_DOUBLE_EQ(m, c.m) << c.x;
    EXPECT_NEAR(s, c.s, 1e-9) << c.x;
  }
}

TEST(HoursToHMS, NeverRoundsUpToTheNextMinute) {
  double h = 0, m = 0, s = 0;
  hoursToHMS(12.999999, h, m, s);
  EXPECT_EQ(h, 12);
  EXPECT_EQ(m, 59);
  EXPECT_LT(s, 60.0);
  EXPECT_GT(s, 59.99);
}

TEST(HoursToHM, KeepsTheMinuteFraction) {
  const struct { double x, h, m; } cases[] = {
      {-1.25, 22, 45}, {24.5, 0, 30}, {-0.5, 23, 30}, {15.4, 15, 24}, {48.25, 24, 15},
  };
  for (const auto& c : cases) {
    double h = -99, m = -99;
    hoursToHM(c.x, h, m);
    EXPECT_DOUBLE_EQ(h, c.h) << c.x;
    EXPECT_NEAR(m, c.m, 1e-9) << c.x;
  }
  double h = 0, m = 0;
  hoursToHM(10.999999, h, m);
  EXPECT_EQ(h, 10);
  EXPECT_LT(m, 60.0);
}

TEST(DegreesToDM, BothPartsCarryTheSign) {
  const struct { double x, d, m; } cases[] = {
      {0.5, 0, 30}, {-1.5, -1, -30}, {-12.5, -12, -30}, {135.5, 135, 30}, {-0.25, 0, -15},
      {35.999, 35, 59.94}, {0.0, 0, 0},
  };
  for (const auto& c : cases) {
    double d = -99, m = -99;
    degreesToDM(c.x, d, m);
    EXPECT_DOUBLE_EQ(d, c.d) << c.x;
    EXPECT_NEAR(m, c.m, 1e-9) << c.x;
  }
}

}  // namespace
}  // namespace saku
