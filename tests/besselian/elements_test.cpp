#include "besselian/elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "besselian_fixture.h"

namespace saku {
namespace {

using testing::CoreFixture;

TEST(Elements, ExampleRecordAtHalfAnHour) {
  CoreFixture f;
  evaluateElements(f.core, 0.5);
  const BesselianState& s = f.core.state;
  const struct {
    const char* name;
    double got, want;
    int decimals;
  } cases[] = {
      {"x", s.x, 0.374999, 6},
      {"y", s.y, 0.17497525, 8},
      {"d", s.d, 0.349100757, 9},
      {"mu", s.mu, 107.502, 3},
      {"l1", s.l1, 0.5400475, 7},
      {"l2", s.l2, -0.0059525, 7},
      {"xRate", s.xRate, 0.549994, 6},
      {"yRate", s.yRate, -0.1500985, 7},
      {"dRate", s.dRate, 0.000069813, 9},
      {"muRate", s.muRate, 0.261869201, 9},
      {"rho1", s.rho1, 0.997040049, 9},
      {"rho2", s.rho2, 0.999608301, 9},
      {"sinD1", s.sinD1, 0.343068410, 9},
      {"cosD1", s.cosD1, 0.939310420, 9},
      {"sinD1MinusD2", s.sinD1MinusD2, 0.002158946, 9},
      {"cosD1MinusD2", s.cosD1MinusD2, 0.999997669, 9},
      {"aPen", s.aPen, -0.000514476, 9},
      {"aUmb", s.aUmb, -0.000512630, 9},
      {"b", s.b, 0.183688335, 9},
      {"cPen", s.cPen, 0.566278381, 9},
      {"cUmb", s.cUmb, 0.565660372, 9},
  };
  double worstUlps = 0;  // in units of the last digit given
  for (const auto& c : cases) {
    const double unit = std::pow(10.0, -c.decimals);
    EXPECT_NEAR(c.got, c.want, 0.5 * unit + 1e-15) << c.name;
    worstUlps = std::fmax(worstUlps, std::fabs(c.got - c.want) / unit);
  }
  EXPECT_DOUBLE_EQ(s.sinD, std::sin(s.d));
  EXPECT_DOUBLE_EQ(s.cosD, std::cos(s.d));

  const GeoPoint p = toGeographic(f.core, 0.5, 30, 60);
  EXPECT_NEAR(p.longitude, -77.251316, 0.5e-6);
  EXPECT_NEAR(p.latitude, 28.728923, 0.5e-6);
  std::printf("state at t = 0.5: worst error %.3f of the last digit given (tolerance 0.5)\n",
              worstUlps);
}

TEST(Elements, AtZeroTheStateHoldsTheConstantTerms) {
  CoreFixture f;
  f.record.x[1] = 0.5512;
  f.record.l1[1] = 0.00023;
  f.record.d[1] = -0.0131;
  evaluateElements(f.core, 0.0);
  const BesselianState& s = f.core.state;
  EXPECT_EQ(s.x, f.record.x[0]);
  EXPECT_EQ(s.xRate, f.record.x[1]);
  EXPECT_EQ(s.yRate, f.record.y[1]);
  EXPECT_EQ(s.dRate, f.record.d[1] * 0.017453292519943295);
  EXPECT_EQ(s.muRate, f.record.mu[1] * 0.017453292519943295);
  EXPECT_EQ(s.l1Rate, f.record.l1[1]);
  EXPECT_EQ(s.mu, f.record.mu[0]);
}

TEST(Elements, MuIsNeverReduced) {
  CoreFixture f;
  evaluateElements(f.core, 100.0);
  EXPECT_NEAR(f.core.state.mu, 100.0 + 1500.4, 1e-9);
}

// The west longitude mu - H - 0.00417807*deltaT is reduced once, only when above 180.
TEST(Elements, LongitudeReduction) {
  CoreFixture f;
  const struct {
    double mu, hourAngle, deltaT, east;
  } cases[] = {
      {180.0, 0.0, 0.0, -180.0},          // exactly 180 west stays: -180 east
      {180.5, 0.0, 0.0, 179.5},           // reduced once
      {0.5, 179.9, 200.0, 180.235614},    // -180.235614 west is left alone
      {1000.0, 0.0, 0.0, -640.0},         // one reduction only, whatever mu has grown to
      {107.502, 30.0, 60.0, -77.251316},  // the example
  };
  for (const auto& c : cases) {
    f.core.state.mu = c.mu;
    EXPECT_NEAR(toGeographic(f.core, 0.3, c.hourAngle, c.deltaT).longitude, c.east, 0.5e-6)
        << "mu " << c.mu << " H " << c.hourAngle << " deltaT " << c.deltaT;
    EXPECT_NEAR(plotLimbPoint(f.core, 0.3, c.hourAngle, c.deltaT).longitude, c.east, 0.5e-6);
  }
}

TEST(Elements, GeodeticLatitudeFollowsPhi1) {
  CoreFixture f;
  evaluateElements(f.core, 0.0);
  EXPECT_EQ(toGeographic(f.core, 0.0, 10, 0).latitude, 0.0);
  for (double phi1 : {0.01, 0.5, 1.0, 1.5}) {
    const double north = toGeographic(f.core, phi1, 10, 0).latitude;
    const double south = toGeographic(f.core, -phi1, 10, 0).latitude;
    EXPECT_DOUBLE_EQ(south, -north);
    EXPECT_GT(north, phi1 * 57.29577951308232) << phi1;  // the flattening pushes it polewards
    EXPECT_LT(north, 90.0);
  }
  EXPECT_NEAR(toGeographic(f.core, std::numbers::pi / 2, 10, 0).latitude, 90.0, 1e-9);
}

TEST(Elements, PlottingOperationsDrawWhatTheySay) {
  CoreFixture f;
  evaluateElements(f.core, 0.5);
  const GeoPoint dot = plotPathPoint(f.core, 0.5, 30, 60);
  ASSERT_EQ(f.plotter.dots.size(), 1u);
  EXPECT_EQ(f.plotter.dots[0].longitude, dot.longitude);
  EXPECT_EQ(f.plotter.dots[0].latitude, dot.latitude);
  EXPECT_TRUE(f.plotter.markers.empty());

  f.plotter.clear();
  for (int16_t mark : {0, 2, -1}) {
    const GeoPoint p = markPathPoint(f.core, 0.5, 30, 60, mark);
    EXPECT_EQ(p.longitude, dot.longitude) << "mark " << mark << " still converts";
  }
  EXPECT_TRUE(f.plotter.markers.empty());
  EXPECT_TRUE(f.plotter.dots.empty());

  f.plotter.colour = 9;
  markPathPoint(f.core, 0.5, 30, 60, 1);
  ASSERT_EQ(f.plotter.markers.size(), 1u);
  EXPECT_EQ(f.plotter.markers[0].colour, 9);
  EXPECT_EQ(f.plotter.markers[0].radius, 3);
  EXPECT_EQ(f.plotter.markers[0].latitude, dot.latitude);

  // The limb points keep their spherical latitude as it is.
  f.plotter.clear();
  const GeoPoint limb = plotLimbPoint(f.core, 0.5, 30, 60);
  EXPECT_DOUBLE_EQ(limb.latitude, 0.5 * 57.29577951308232);
  EXPECT_EQ(limb.longitude, dot.longitude);
  ASSERT_EQ(f.plotter.dots.size(), 1u);
}

}  // namespace
}  // namespace saku
