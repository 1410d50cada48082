#include "text/time_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace saku {
namespace {

struct HmsCase {
  double x, h, m, s;
};

TEST(HoursToHMS, SplitsAndWrapsIntoTheDay) {
  const HmsCase cases[] = {
      {0.0, 0, 0, 0},
      {10.5125, 10, 30, 45},
      {24.5, 0, 30, 0},    // minutes are taken before the wrap
      {-0.5, 23, 30, 0},   // floor(-0.5) = -1
      {48.25, 0, 15, 0},    // two days are taken off, not one
      {-25.75, 22, 15, 0},  // -26 is two days back less 22 hours, never "-2"
      {-49.5, 22, 30, 0},   // a Delta T of more than a day in the far past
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
      {-1.25, 22, 45}, {24.5, 0, 30}, {-0.5, 23, 30}, {15.4, 15, 24}, {48.25, 0, 15},
      {-22.75, 1, 15}, {-47.0, 1, 0},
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

// The fields as a format with a rounded fraction prints them: rounded once at the last place
// shown and carried, so that no field reads 60 and the hours stay in the day.
TEST(HoursToShownHMS, RoundsAtTheShownPlaceAndCarries) {
  const struct {
    double x;
    int digits;
    double h, m, s;
  } cases[] = {
      {6.0 + 53.0 / 60 + 59.96 / 3600, 1, 6, 54, 0.0},   // 2015-09-13: never "6:53:60.0"
      {19.0 + 54.0 / 60 + 59.97 / 3600, 1, 19, 55, 0.0},
      {23.0 + 59.0 / 60 + 59.97 / 3600, 1, 0, 0, 0.0},   // the carry wraps into the next day
      {12.999999, 1, 13, 0, 0.0},
      {6.0 + 53.0 / 60 + 59.94 / 3600, 1, 6, 53, 59.9},  // rounds down: no carry
      {10.5125, 1, 10, 30, 45.0},
      {-1.0 - 22.0 / 60 - 57.1 / 3600, 1, 22, 37, 2.9},  // the day before
      {-49.5, 1, 22, 30, 0.0},
      {48.25, 1, 0, 15, 0.0},
      {5.0 + 7.0 / 60 + 59.6 / 3600, 0, 5, 8, 0.0},      // whole seconds carry too
      {0.2 / 3600, 0, 0, 0, 0.0},
  };
  for (const auto& c : cases) {
    double h = -99, m = -99, s = -99;
    hoursToShownHMS(c.x, c.digits, h, m, s);
    EXPECT_DOUBLE_EQ(h, c.h) << c.x;
    EXPECT_DOUBLE_EQ(m, c.m) << c.x;
    EXPECT_NEAR(s, c.s, 1e-9) << c.x;
    EXPECT_LT(s, 60.0) << c.x;
  }
  double h = -1, m = -1, s = -1;
  hoursToShownHMS(std::nan(""), 1, h, m, s);
  EXPECT_EQ(h + m + s, 0.0);
  hoursToShownHMS(1e300, 1, h, m, s);  // no overflow, still a time of the day
  EXPECT_GE(h, 0.0);
  EXPECT_LT(h, 24.0);
}

TEST(HoursToShownHM, RoundsTheMinutesAndCarries) {
  const struct { double x, h, m; } cases[] = {
      {12.0 + 59.97 / 60, 13, 0.0}, {23.0 + 59.96 / 60, 0, 0.0}, {12.0 + 59.94 / 60, 12, 59.9},
      {-1.25, 22, 45.0}, {-25.25, 22, 45.0},
  };
  for (const auto& c : cases) {
    double h = -99, m = -99;
    hoursToShownHM(c.x, 1, h, m);
    EXPECT_DOUBLE_EQ(h, c.h) << c.x;
    EXPECT_NEAR(m, c.m, 1e-9) << c.x;
  }
}

TEST(DegreesToShownDM, RoundsTheMinutesAndCarries) {
  const struct {
    double x;
    int digits;
    double d, m;
  } cases[] = {
      {22.0 + 59.97 / 60, 1, 23, 0.0},   // 1209-12-28: never "22 60.0"
      {-(22.0 + 59.97 / 60), 1, -23, 0.0},
      {22.0 + 59.94 / 60, 1, 22, 59.9},
      {35.999, 0, 36, 0},                // whole minutes: 35 59.94 becomes 36 00
      {35.2, 0, 35, 12},
      {-135.5, 0, -135, -30},
      {179.9999, 1, 180, 0.0},
  };
  for (const auto& c : cases) {
    double d = -99, m = -99;
    degreesToShownDM(c.x, c.digits, d, m);
    EXPECT_DOUBLE_EQ(d, c.d) << c.x;
    EXPECT_NEAR(m, c.m, 1e-9) << c.x;
  }
}

TEST(WrapLongitude, SameMeridianWithinHalfATurn) {
  const struct { double x, expected; } cases[] = {
      {0, 0}, {179.5, 179.5}, {180, 180}, {-180, -180}, {182.358, -177.642}, {-182.358, 177.642},
      {478.1, 118.1}, {-478.1, -118.1}, {360, 0}, {540, 180}, {99999999999.0, -81.0},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(wrapLongitude(c.x), c.expected, 1e-6) << c.x;
  EXPECT_LE(std::fabs(wrapLongitude(1e308)), 180.0);
}

}  // namespace
}  // namespace saku
