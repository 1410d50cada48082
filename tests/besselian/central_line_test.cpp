#include "besselian/central_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "besselian/elements.h"
#include "besselian_fixture.h"

namespace saku {
namespace {

using testing::CoreFixture;

// A record whose axis stands still at (x, y) with the example's declination and radii.
EclipseRecord fixedAxis(double x, double y) {
  EclipseRecord r = testing::exampleRecord();
  r.x[0] = x;
  r.y[0] = y;
  for (int k = 1; k < 4; ++k) r.x[k] = r.y[k] = 0;
  return r;
}

double rho1Of(const EclipseRecord& r) {
  NullPlotter none;
  BesselianCore c{&r, &none, {}, 0};
  evaluateElements(c, 0.0);
  return c.state.rho1;
}

TEST(CentralLine, ExampleRecordAtT0) {
  CoreFixture f;
  GeoPoint centre;
  ASSERT_EQ(centralLinePoint(f.core, 0.0, 60, centre), kPointFound);
  ASSERT_EQ(f.plotter.dots.size(), 1u);
  EXPECT_EQ(f.plotter.dots[0].longitude, centre.longitude);
  const double keptL2 = centralUmbraRadius(f.core);

  GeoPoint north, south;
  ASSERT_EQ(umbralLimitPoint(f.core, +1, 60, north), kPointFound);
  ASSERT_EQ(umbralLimitPoint(f.core, -1, 60, south), kPointFound);
  EXPECT_EQ(f.plotter.dots.size(), 3u);

  f.plotter.clear();
  GeoPoint marked;
  CentralDetails details;
  ASSERT_EQ(centralPointDetails(f.core, 0.0, 60, 1, marked, details), kPointFound);
  EXPECT_TRUE(f.plotter.dots.empty());
  EXPECT_EQ(f.plotter.markers.size(), 1u);

  const struct {
    const char* name;
    double got, want, tolerance;
  } cases[] = {
      {"central longitude", centre.longitude, -92.783207, 0.5e-6},
      {"central latitude", centre.latitude, 34.549646, 0.5e-6},
      {"kept L2", keptL2, -0.010406, 0.5e-6},
      {"details longitude", marked.longitude, -92.783207, 0.5e-6},
      {"details latitude", marked.latitude, 34.549646, 0.5e-6},
      {"ratio", details.ratio, 1.039628, 0.5e-6},
      {"duration h", details.duration, -0.056035, 0.5e-6},
      {"width km", details.width, 137.833, 0.5e-3},
      {"gamma", details.gamma, 0.269258, 0.5e-6},
      {"limit +1 longitude", north.longitude, -92.423123, 0.5e-6},
      {"limit +1 latitude", north.latitude, 35.096357, 0.5e-6},
      {"limit -1 longitude", south.longitude, -93.138106, 0.5e-6},
      {"limit -1 latitude", south.latitude, 34.002724, 0.5e-6},
  };
  double worst = 0;
  for (const auto& c : cases) {
    EXPECT_NEAR(c.got, c.want, c.tolerance) << c.name;
    worst = std::fmax(worst, std::fabs(c.got - c.want) / c.tolerance);
  }
  std::printf("central line example: worst error %.3f of its tolerance\n", worst);
}

TEST(CentralLine, AxisOnTheLimbIsAcceptedAndOffTheEarthIsNot) {
  {  // B = 0 exactly: the axis grazes the limb, the Sun is on the horizon there.
    EclipseRecord r = fixedAxis(0.0, 0.0);
    r.y[0] = rho1Of(r);
    CoreFixture f(r);
    GeoPoint p;
    EXPECT_EQ(centralLinePoint(f.core, 0.0, 60, p), kPointFound);
    EXPECT_EQ(f.plotter.dots.size(), 1u);
  }
  {  // B = 0 exactly on the equator of the fundamental plane, with the characteristics.
    CoreFixture f(fixedAxis(1.0, 0.0));
    GeoPoint p;
    CentralDetails details;
    EXPECT_EQ(centralLinePoint(f.core, 0.0, 60, p), kPointFound);
    EXPECT_EQ(centralPointDetails(f.core, 0.0, 60, 0, p, details), kPointFound);
    EXPECT_TRUE(std::isfinite(details.width));
    EXPECT_TRUE(std::isfinite(p.latitude));
  }
  {  // x = 0.8, y = 0.8 rho1: off the Earth, nothing is written or drawn.
    EclipseRecord r = fixedAxis(0.8, 0.0);
    r.y[0] = 0.8 * rho1Of(r);
    CoreFixture f(r);
    f.core.keptUmbraRadius = -0.0123;
    GeoPoint p{12.5, -7.25};
    CentralDetails details{1, 2, 3, 4};
    EXPECT_EQ(centralLinePoint(f.core, 0.0, 60, p), kNoPoint);
    EXPECT_EQ(centralPointDetails(f.core, 0.0, 60, 1, p, details), kNoPoint);
    EXPECT_EQ(p.longitude, 12.5);
    EXPECT_EQ(p.latitude, -7.25);
    EXPECT_EQ(details.ratio, 1);
    EXPECT_EQ(details.duration, 2);
    EXPECT_EQ(details.width, 3);
    EXPECT_EQ(details.gamma, 4);
    EXPECT_EQ(centralUmbraRadius(f.core), -0.0123);
    EXPECT_TRUE(f.plotter.dots.empty());
    EXPECT_TRUE(f.plotter.markers.empty());
    // The state still belongs to the instant asked for.
    EXPECT_EQ(f.core.state.x, 0.8);
  }
}

TEST(CentralLine, UmbraRadiusIsZeroBeforeAnyCentralPoint) {
  CoreFixture f;
  EXPECT_EQ(centralUmbraRadius(f.core), 0.0);
  GeoPoint p;
  centralLinePoint(f.core, 5.0, 60, p);  // far past the end of the path: no point
  EXPECT_EQ(centralUmbraRadius(f.core), 0.0);
}

TEST(CentralLine, GammaCarriesTheSignOfY) {
  const struct {
    double x, y, gamma;
  } cases[] = {{0.4, 0.0, 0.4}, {0.4, -0.3, -0.5}, {0.3, 0.4, 0.5}};
  for (const auto& c : cases) {
    CoreFixture f(fixedAxis(c.x, c.y));
    GeoPoint p;
    CentralDetails details;
    ASSERT_EQ(centralPointDetails(f.core, 0.0, 60, 0, p, details), kPointFound);
    EXPECT_NEAR(details.gamma, c.gamma, 1e-12) << "x " << c.x << " y " << c.y;
  }
}

// Total (l2 < 0): side +1 is the northern limit, the duration negative. Annular (l2 > 0): side
// +1 is the southern limit, the duration positive. The width is positive in both.
TEST(CentralLine, SidesAndSignsForTotalAndAnnular) {
  const struct {
    const char* kind;
    double l2;
    bool plusIsNorth;
  } cases[] = {{"total", -0.006, true}, {"annular", 0.012, false}};
  for (const auto& c : cases) {
    EclipseRecord r = testing::exampleRecord();
    r.l2[0] = c.l2;
    CoreFixture f(r);
    GeoPoint centre, plus, minus;
    CentralDetails details;
    ASSERT_EQ(centralPointDetails(f.core, 0.3, 60, 0, centre, details), kPointFound);
    ASSERT_EQ(centralLinePoint(f.core, 0.3, 60, centre), kPointFound);
    double plusRadius = 0, minusRadius = 0;
    ASSERT_EQ(umbralLimitPoint(f.core, +1, 60, plus, plusRadius), kPointFound);
    ASSERT_EQ(umbralLimitPoint(f.core, -1, 60, minus, minusRadius), kPointFound);
    // The radius at each limit tells which way it lies: north where -L * side > 0.
    EXPECT_EQ(-plusRadius > 0, c.plusIsNorth) << c.kind;
    EXPECT_EQ(minusRadius > 0, c.plusIsNorth == false) << c.kind;
    EXPECT_NEAR(plusRadius, centralUmbraRadius(f.core), 0.001) << c.kind;
    if (c.plusIsNorth) {
      EXPECT_GT(plus.latitude, centre.latitude) << c.kind;
      EXPECT_LT(minus.latitude, centre.latitude) << c.kind;
      EXPECT_LT(details.duration, 0) << c.kind;
      EXPECT_LT(centralUmbraRadius(f.core), 0) << c.kind;
    } else {
      EXPECT_LT(plus.latitude, centre.latitude) << c.kind;
      EXPECT_GT(minus.latitude, centre.latitude) << c.kind;
      EXPECT_GT(details.duration, 0) << c.kind;
      EXPECT_GT(centralUmbraRadius(f.core), 0) << c.kind;
    }
    EXPECT_GT(details.width, 0) << c.kind;
  }
}

// The limits reuse the evaluation: they leave it as it was and, when no fresh central point
// was computed, they solve for whatever instant was evaluated last.
TEST(CentralLine, LimitsReuseTheLastEvaluation) {
  CoreFixture f;
  GeoPoint p, firstPlus, firstMinus, again;
  centralLinePoint(f.core, 0.4, 60, p);
  const BesselianState before = f.core.state;
  ASSERT_EQ(umbralLimitPoint(f.core, +1, 60, firstPlus), kPointFound);
  ASSERT_EQ(umbralLimitPoint(f.core, -1, 60, firstMinus), kPointFound);
  EXPECT_EQ(std::memcmp(&before, &f.core.state, sizeof before), 0);
  ASSERT_EQ(umbralLimitPoint(f.core, +1, 60, again), kPointFound);
  EXPECT_EQ(again.longitude, firstPlus.longitude);

  evaluateElements(f.core, -0.4);  // someone else evaluates in between
  ASSERT_EQ(umbralLimitPoint(f.core, +1, 60, again), kPointFound);
  EXPECT_GT(std::fabs(again.longitude - firstPlus.longitude), 1.0);
}

// Near the ends of the path one limit leaves the Earth before the other; each side stands alone.
TEST(CentralLine, OneLimitCanFailWhileTheOtherExists) {
  CoreFixture f;
  int found = 0;
  for (double t = -2.0; t <= 2.0; t += 0.0005) {
    GeoPoint centre, plus{1000, 1000}, minus{1000, 1000};
    centralLinePoint(f.core, t, 60, centre);
    f.plotter.clear();
    const PointStatus sPlus = umbralLimitPoint(f.core, +1, 60, plus);
    const PointStatus sMinus = umbralLimitPoint(f.core, -1, 60, minus);
    if (sPlus == sMinus) continue;
    ++found;
    EXPECT_EQ(f.plotter.dots.size(), 1u) << "t " << t;
    const GeoPoint& missing = sPlus == kNoPoint ? plus : minus;
    const GeoPoint& present = sPlus == kNoPoint ? minus : plus;
    EXPECT_EQ(missing.longitude, 1000) << "t " << t;
    EXPECT_TRUE(std::isfinite(present.latitude)) << "t " << t;
  }
  EXPECT_GT(found, 0) << "no instant with only one limit on the Earth";
}

}  // namespace
}  // namespace saku
