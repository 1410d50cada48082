#include "besselian/penumbral_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "besselian/central_line.h"
#include "besselian/elements.h"
#include "besselian_fixture.h"

namespace saku {
namespace {

using testing::CoreFixture;

enum class Curve { kPenumbral, kSunriseSunset, kMaxAtSunriseSunset };

PointStatus solve(Curve curve, BesselianCore& core, int16_t side, double deltaT,
                  GeoPoint& point) {
  switch (curve) {
    case Curve::kPenumbral: return penumbralLimitPoint(core, side, deltaT, point);
    case Curve::kSunriseSunset: return sunriseSunsetPoint(core, side, deltaT, point);
    case Curve::kMaxAtSunriseSunset: return maxAtSunriseSunsetPoint(core, side, deltaT, point);
  }
  return kNoPoint;
}

TEST(PenumbralLimits, ExampleRecordAfterTheCentralPoint) {
  const struct {
    double t;
    Curve curve;
    int16_t side;
    bool found;
    double longitude, latitude;
  } cases[] = {
      {0.0, Curve::kPenumbral, +1, true, -107.223552, 6.338408},
      {0.0, Curve::kPenumbral, -1, true, -55.417611, 65.865691},
      {0.0, Curve::kSunriseSunset, +1, false, 0, 0},  // m + l1 < 1
      {0.0, Curve::kSunriseSunset, -1, false, 0, 0},
      {-1.4, Curve::kPenumbral, +1, true, -130.559972, 8.779965},
      {-1.4, Curve::kPenumbral, -1, false, 0, 0},
      {-1.4, Curve::kSunriseSunset, +1, true, 152.296936, 59.942646},
      {-1.4, Curve::kSunriseSunset, -1, true, -169.374521, 1.733086},
      {-1.4, Curve::kMaxAtSunriseSunset, +1, true, 167.903339, 47.450435},
      {-1.4, Curve::kMaxAtSunriseSunset, -1, false, 0, 0},  // outside the penumbra
  };
  double worst = 0;
  for (const auto& c : cases) {
    CoreFixture f;
    GeoPoint centre;
    centralLinePoint(f.core, c.t, 60, centre);
    f.plotter.clear();
    const GeoPoint untouched{123.0, -45.0};
    GeoPoint returned = untouched;
    const PointStatus status = solve(c.curve, f.core, c.side, 60, returned);
    SCOPED_TRACE(::testing::Message() << "t " << c.t << " curve " << static_cast<int>(c.curve)
                                      << " side " << c.side);
    if (!c.found) {
      EXPECT_EQ(status, kNoPoint);
      EXPECT_TRUE(f.plotter.dots.empty());
      EXPECT_EQ(returned.longitude, untouched.longitude);
      EXPECT_EQ(returned.latitude, untouched.latitude);
      continue;
    }
    ASSERT_EQ(status, kPointFound);
    ASSERT_EQ(f.plotter.dots.size(), 1u);
    // The point handed back is the one plotted.
    EXPECT_EQ(returned.longitude, f.plotter.dots[0].longitude);
    EXPECT_EQ(returned.latitude, f.plotter.dots[0].latitude);
    EXPECT_NEAR(f.plotter.dots[0].longitude, c.longitude, 0.5e-6);
    EXPECT_NEAR(f.plotter.dots[0].latitude, c.latitude, 0.5e-6);
    worst = std::fmax(worst, std::fabs(f.plotter.dots[0].longitude - c.longitude));
    worst = std::fmax(worst, std::fabs(f.plotter.dots[0].latitude - c.latitude));
  }
  std::printf("penumbral example: worst error %.2e deg (tolerance 5e-7)\n", worst);
}

TEST(PenumbralLimits, NoneOfTheSolversEvaluates) {
  CoreFixture f;
  GeoPoint centre;
  centralLinePoint(f.core, -1.4, 60, centre);
  const BesselianState before = f.core.state;
  for (int16_t side : {+1, -1}) {
    penumbralLimitPoint(f.core, side, 60);
    sunriseSunsetPoint(f.core, side, 60);
    maxAtSunriseSunsetPoint(f.core, side, 60);
  }
  EXPECT_EQ(std::memcmp(&before, &f.core.state, sizeof before), 0);
}

// With the Sun on the celestial equator no sunrise/sunset point can be placed: u = -eta*sin d
// vanishes and both curves give up rather than divide by it.
TEST(PenumbralLimits, LimbCurvesFailWhenSinDVanishes) {
  EclipseRecord r = testing::exampleRecord();
  r.d[0] = 0;
  r.d[1] = 0;
  CoreFixture f(r);
  GeoPoint centre;
  centralLinePoint(f.core, -1.4, 60, centre);
  f.plotter.clear();
  for (int16_t side : {+1, -1}) {
    EXPECT_EQ(sunriseSunsetPoint(f.core, side, 60), kNoPoint) << side;
    EXPECT_EQ(maxAtSunriseSunsetPoint(f.core, side, 60), kNoPoint) << side;
  }
  EXPECT_TRUE(f.plotter.dots.empty());
}

// The penumbra's edge touches the limb at P = 0 (xi = 0): the point is refused, on both sides.
TEST(PenumbralLimits, SunriseSunsetFailsWhereXiIsZero) {
  CoreFixture f;
  evaluateElements(f.core, 0.0);
  f.core.state.x = 0.0;
  f.core.state.y = 0.5;
  f.core.state.l1 = 0.5;  // k = 1 exactly, gamma = 0
  for (int16_t side : {+1, -1}) EXPECT_EQ(sunriseSunsetPoint(f.core, side, 60), kNoPoint) << side;
  f.core.state.l1 = 0.6;  // cuts the limb either side of P = 0
  for (int16_t side : {+1, -1}) EXPECT_EQ(sunriseSunsetPoint(f.core, side, 60), kPointFound) << side;
  ASSERT_EQ(f.plotter.dots.size(), 2u);
  // The two crossings lie symmetric about the meridian of the axis (P = +/-gamma).
  const double meridian = f.core.state.mu - 0.00417807 * 60;
  EXPECT_NEAR(f.plotter.dots[0].latitude, f.plotter.dots[1].latitude, 1e-9);
  const double sum = f.plotter.dots[0].longitude + f.plotter.dots[1].longitude;
  EXPECT_NEAR(std::remainder(sum + 2 * meridian, 360.0), 0.0, 1e-9);
}

// The line through the axis along (sin Q, cos Q) cuts the limb twice; the half turn for y < 0
// makes side +1 the crossing on the axis' own side of the fundamental plane's equator, so that
// with a small enough penumbra only side +1 lies inside it, north or south alike.
TEST(PenumbralLimits, MaxAtSunriseSunsetTurnsForNegativeY) {
  for (double y : {0.2, -0.2}) {
    CoreFixture f;
    evaluateElements(f.core, 0.0);
    BesselianState& s = f.core.state;
    s.x = 0.3;
    s.y = y;
    s.b = 0.0;  // Q = 0: the line runs along eta
    s.cPen = 1.0;
    s.l1 = 0.8;  // reaches the near crossing (0.754 away), not the far one (1.154 away)
    EXPECT_EQ(maxAtSunriseSunsetPoint(f.core, +1, 60), kPointFound) << "y " << y;
    EXPECT_EQ(maxAtSunriseSunsetPoint(f.core, -1, 60), kNoPoint) << "y " << y;
    ASSERT_EQ(f.plotter.dots.size(), 1u);
    EXPECT_GT(f.plotter.dots[0].latitude * y, 0) << "y " << y;
    // eta = +/-sqrt(1 - 0.09); latitude = asin(cos d * eta) on the sphere.
    EXPECT_NEAR(std::fabs(f.plotter.dots[0].latitude),
                std::asin(s.cosD * std::sqrt(0.91)) * 57.29577951308232, 1e-9);
  }
}

}  // namespace
}  // namespace saku
