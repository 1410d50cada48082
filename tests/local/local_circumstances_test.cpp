// The eclipse seen from a ground point: the evaluation, the maximum and the contacts.
#include "local/local_circumstances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "../support/canon_elements.h"
#include "besselian/elements.h"

namespace saku {
namespace {

GroundPoint groundAt(double eastLongitude, double latitude) {
  GroundPoint g;
  g.westLongitude = -eastLongitude;
  g.latitude = latitude;
  geocentricTerms(latitude, 0, g.rhoSinPhi, g.rhoCosPhi);
  return g;
}

// The eclipse of 2024 April 8 from the reference canon.
class Eclipse2024 : public ::testing::Test {
 protected:
  void SetUp() override {
    const CanonLocation& canon = canonElements();
    if (canon.path.empty()) GTEST_SKIP() << canon.looked;
    const auto r = canonEclipse(canon.path, 2024, 4, 8);
    ASSERT_TRUE(r) << "2024-04-08 not in " << canon.path;
    record = *r;
    core.record = &record;
    core.plotter = &plotter;
  }
  EclipseRecord record;
  NullPlotter plotter;
  BesselianCore core;
  static constexpr double kDeltaT = 74.0;
};

TEST_F(Eclipse2024, CentralLineSite) {
  GroundPoint ground = groundAt(-104.14, 25.29);
  LocalContext ctx{core, ground, {}};
  const LocalMaximum max = findLocalMaximum(ctx, 0, kDeltaT);
  ASSERT_TRUE(max.converged);
  EXPECT_EQ(max.central, 1);
  EXPECT_GT(max.magnitude, 1.0);
  EXPECT_LT(max.magnitude, 1.06);
  EXPECT_NEAR(max.altitude, 69.8, 0.3);  // the Sun stood about 70 degrees high there
  // Maximum near 18:17 UT.
  EXPECT_NEAR(record.t0 + max.t - kDeltaT / 3600, 18.0 + 17.3 / 60, 1.0 / 60);
  // The state is that of the maximum: the site is nearest the axis, under the umbra.
  EXPECT_NEAR(ctx.state.u * ctx.state.a + ctx.state.v * ctx.state.b, 0, 1e-5);
  EXPECT_LT(ctx.state.L2, 0);
  EXPECT_LT(ctx.state.m, 0.005);

  double t2 = 0, alt2 = 0, t3 = 0, alt3 = 0;
  ASSERT_TRUE(solveContact(ctx, max.t, kDeltaT, -1, ContactKind::kUmbra, t2, alt2));
  EXPECT_NEAR(ctx.state.m, std::fabs(ctx.state.L2), 1e-6);  // on the umbra's edge
  ASSERT_TRUE(solveContact(ctx, max.t, kDeltaT, +1, ContactKind::kUmbra, t3, alt3));
  EXPECT_NEAR(ctx.state.m, std::fabs(ctx.state.L2), 1e-6);
  EXPECT_LT(t2, max.t);
  EXPECT_GT(t3, max.t);
  EXPECT_NEAR((t3 - t2) * 3600, 4 * 60 + 28, 2.0);  // totality about 4 min 28 s
  EXPECT_NEAR(alt2, max.altitude, 0.5);
  EXPECT_NEAR(alt3, max.altitude, 0.5);

  double t1 = 0, alt1 = 0, t4 = 0, alt4 = 0;
  ASSERT_TRUE(solveContact(ctx, max.t, kDeltaT, -1, ContactKind::kPenumbra, t1, alt1));
  EXPECT_NEAR(ctx.state.m, ctx.state.L1, 1e-6);
  double mag, alt;
  magnitudeAndAltitude(ctx, t1, kDeltaT, mag, alt);
  EXPECT_NEAR(mag, 0, 1e-5);
  EXPECT_EQ(alt, alt1);
  ASSERT_TRUE(solveContact(ctx, max.t, kDeltaT, +1, ContactKind::kPenumbra, t4, alt4));
  // The partial phases there last about 1 h 19 min before and 1 h 23 min after the maximum.
  EXPECT_NEAR((max.t - t1) * 60, 78.9, 1.5);
  EXPECT_NEAR((t4 - max.t) * 60, 82.4, 1.5);

  // A second search from another start finds the same maximum.
  const LocalMaximum again = findLocalMaximum(ctx, record.t0, kDeltaT);
  EXPECT_NEAR(again.t, max.t, 1e-5);
}

TEST_F(Eclipse2024, PartialSiteHasPenumbralContactsOnly) {
  GroundPoint ground = groundAt(-96.80, 32.78 + 5);  // north of the path in Oklahoma
  LocalContext ctx{core, ground, {}};
  const LocalMaximum max = findLocalMaximum(ctx, 0, kDeltaT);
  ASSERT_TRUE(max.converged);
  EXPECT_EQ(max.central, 0);
  EXPECT_GT(max.magnitude, 0.8);
  EXPECT_LT(max.magnitude, 1.0);
  double t = -7, alt = -7;
  EXPECT_FALSE(solveContact(ctx, max.t, kDeltaT, -1, ContactKind::kUmbra, t, alt));
  EXPECT_FALSE(solveContact(ctx, max.t, kDeltaT, +1, ContactKind::kUmbra, t, alt));
  EXPECT_EQ(t, -7);
  EXPECT_EQ(alt, -7);
  double t1, a1, t4, a4;
  EXPECT_TRUE(solveContact(ctx, max.t, kDeltaT, -1, ContactKind::kPenumbra, t1, a1));
  EXPECT_TRUE(solveContact(ctx, max.t, kDeltaT, +1, ContactKind::kPenumbra, t4, a4));
  EXPECT_LT(t1, max.t);
  EXPECT_GT(t4, max.t);
}

TEST_F(Eclipse2024, SiteFarOutside) {
  GroundPoint ground = groundAt(18.4, -33.9);  // Cape Town, in the evening
  LocalContext ctx{core, ground, {}};
  const LocalMaximum max = findLocalMaximum(ctx, 0, kDeltaT);
  ASSERT_TRUE(max.converged);
  EXPECT_LT(max.magnitude, 0);
  EXPECT_EQ(max.central, 0);
  for (ContactKind kind : {ContactKind::kPenumbra, ContactKind::kUmbra}) {
    for (int16_t sign : {-1, 1}) {
      double t = 123, alt = 45;
      EXPECT_FALSE(solveContact(ctx, max.t, kDeltaT, sign, kind, t, alt));
      EXPECT_EQ(t, 123);  // outputs untouched
      EXPECT_EQ(alt, 45);
    }
  }
}

TEST_F(Eclipse2024, HourAngleFollowsLongitudeAndDeltaT) {
  GroundPoint ground = groundAt(-104.14, 25.29);
  LocalContext ctx{core, ground, {}};
  evaluateLocal(ctx, 0.3, kDeltaT);
  const double h = ctx.state.H;

  ground.westLongitude += 15;  // 15 degrees further west
  evaluateLocal(ctx, 0.3, kDeltaT);
  EXPECT_NEAR(ctx.state.H, h - 15 * kRadPerDeg, 1e-12);

  ground.westLongitude -= 15;
  evaluateLocal(ctx, 0.3, 0);
  const double h0 = ctx.state.H;
  const double x0 = core.state.x, mu0 = core.state.mu;
  evaluateLocal(ctx, 0.3, 3600);
  EXPECT_NEAR(ctx.state.H, h0 - 0.00417807 * 3600 * kRadPerDeg, 1e-12);
  // Delta T turns the Earth under the shadow; the shadow itself stays where it was.
  EXPECT_EQ(core.state.x, x0);
  EXPECT_EQ(core.state.mu, mu0);
}

// The rates come from the linear terms of mu and d only; they still match the motion of the
// site on the fundamental plane to a few millionths of an Earth radius per hour.
TEST_F(Eclipse2024, RatesAreTheMotionOfTheSite) {
  const double h = 0.001;
  for (double lat : {-40.0, 0.0, 25.29, 60.0}) {
    GroundPoint ground = groundAt(-104.14, lat);
    LocalContext ctx{core, ground, {}};
    for (double t : {-2.0, 0.3, 2.5}) {
      evaluateLocal(ctx, t - h, kDeltaT);
      const LocalState before = ctx.state;
      evaluateLocal(ctx, t + h, kDeltaT);
      const LocalState after = ctx.state;
      evaluateLocal(ctx, t, kDeltaT);
      EXPECT_NEAR(ctx.state.xiRate, (after.xi - before.xi) / (2 * h), 5e-6) << lat << " " << t;
      EXPECT_NEAR(ctx.state.etaRate, (after.eta - before.eta) / (2 * h), 5e-6) << lat << " " << t;
      EXPECT_NEAR(ctx.state.a, (after.u - before.u) / (2 * h), 5e-6);
      EXPECT_NEAR(ctx.state.b, (after.v - before.v) / (2 * h), 5e-6);
    }
  }
}

TEST_F(Eclipse2024, AnglesStayInTheirRanges) {
  for (double lat = -89; lat <= 89; lat += 4.5) {
    for (double lon = -180; lon < 180; lon += 7.5) {
      GroundPoint ground = groundAt(lon, lat);
      LocalContext ctx{core, ground, {}};
      for (double t = -3; t <= 3; t += 0.75) {
        evaluateLocal(ctx, t, kDeltaT);
        const LocalState& s = ctx.state;
        ASSERT_GE(s.P, 0);
        ASSERT_LT(s.P, 360);
        ASSERT_GT(s.gamma, -180);
        ASSERT_LE(s.gamma, 180);
        ASSERT_GE(s.Z, 0);
        ASSERT_LE(s.Z, 360);
        // The site lies on the Earth: xi^2 + eta^2 + zeta^2 is its squared distance from the
        // centre, between the polar and the equatorial radius.
        const double r2 = s.xi * s.xi + s.eta * s.eta + s.zeta * s.zeta;
        ASSERT_GE(r2, 0.99664719 * 0.99664719 - 1e-12);
        ASSERT_LE(r2, 1 + 1e-12);
      }
    }
  }
}

TEST(PositionAngles, NeverThreeSixty) {
  struct Case {
    double u, v, p;
  };
  const Case cases[] = {
      {0, 1, 0},     {1, 0, 90},   {0, -1, 180},     {-1, 0, 270},
      {-1e-300, 1, 0},  // just west of north: not 360
      {-1e-17, 1, 0},   {-1, 1, 315},
  };
  for (const Case& c : cases) {
    const double p = positionAngleDegrees(c.u, c.v);
    EXPECT_NEAR(p, c.p, 1e-9) << c.u << " " << c.v;
    EXPECT_LT(p, 360);
  }
  struct ZCase {
    double P, gamma, Z;
  };
  const ZCase zcases[] = {
      {10, 20, 350}, {200, -170, 10}, {350, -10, 360},  // exactly 360 stays
      {10, 10, 0},   {0, 1e-14, 0},                    // a hair below 0 does not become 360
      {359, -179, 178}, {0, 180, 180},
  };
  for (const ZCase& c : zcases) {
    const double z = zenithPositionAngle(c.P, c.gamma);
    EXPECT_NEAR(z, c.Z, 1e-9) << c.P << " " << c.gamma;
    if (c.Z != 360) {
      EXPECT_LT(z, 360);
    }
  }
}

// Elements on which the maximum search never settles: for a site at the north pole with the
// axis at declination 0, the search is Newton's method on x(t) = t^3 - 2t + 2, which from
// t = 0 jumps between 0 and 1 for ever.
EclipseRecord cyclingRecord() {
  EclipseRecord r;
  r.x[0] = 2;
  r.x[1] = -2;
  r.x[3] = 1;
  double rhoSin, rhoCos;
  geocentricTerms(90, 0, rhoSin, rhoCos);
  r.y[0] = rhoSin;
  r.mu[1] = 15;
  r.l1[0] = 0.54;
  r.l2[0] = -0.01;
  r.tanF1 = 0.0046;
  r.tanF2 = 0.0046;
  return r;
}

TEST(FindLocalMaximum, GivesUpOnACycleAndFailsTheTests) {
  EclipseRecord r = cyclingRecord();
  NullPlotter plotter;
  BesselianCore core;
  core.record = &r;
  core.plotter = &plotter;
  GroundPoint ground = groundAt(0, 90);
  LocalContext ctx{core, ground, {}};
  const LocalMaximum max = findLocalMaximum(ctx, 0, 0);
  EXPECT_FALSE(max.converged);
  EXPECT_EQ(max.t, 0);
  EXPECT_EQ(max.central, 0);
  EXPECT_LT(max.magnitude, 0);      // no least magnitude can be reached
  EXPECT_LT(max.altitude, -15);     // nor the altitude test
  // From a start beside the cycle, Newton converges to the real root near t = -1.77.
  const LocalMaximum elsewhere = findLocalMaximum(ctx, -1.5, 0);
  EXPECT_TRUE(elsewhere.converged);
  EXPECT_NEAR(elsewhere.t, -1.769292, 1e-4);
}

TEST(FindLocalMaximum, NonFiniteElementsGiveADefinedResult) {
  EclipseRecord r;
  r.x[1] = std::numeric_limits<double>::quiet_NaN();
  r.y[1] = 0.27;
  r.mu[1] = 15;
  r.l1[0] = 0.54;
  NullPlotter plotter;
  BesselianCore core;
  core.record = &r;
  core.plotter = &plotter;
  GroundPoint ground = groundAt(0, 0);
  LocalContext ctx{core, ground, {}};
  const LocalMaximum max = findLocalMaximum(ctx, 0.5, 0);
  EXPECT_FALSE(max.converged);
  EXPECT_EQ(max.t, 0.5);
  EXPECT_TRUE(std::isfinite(max.magnitude) && max.magnitude < 0);
  EXPECT_TRUE(std::isfinite(max.altitude));
  double t = 1, alt = 2;
  EXPECT_FALSE(solveContact(ctx, 0.5, 0, 1, ContactKind::kPenumbra, t, alt));
  EXPECT_EQ(t, 1);
  EXPECT_EQ(alt, 2);
}

TEST(SunAltitude, UsesTheGeodeticLatitude) {
  // Axis at declination 10 degrees, hour angle 0 at the site: the Sun culminates at
  // 90 - |lat - 10| degrees with the site's own (geodetic) latitude.
  EclipseRecord r;
  r.d[0] = 10;
  r.mu[0] = 30;
  r.mu[1] = 15;
  NullPlotter plotter;
  BesselianCore core;
  core.record = &r;
  core.plotter = &plotter;
  for (double lat : {-60.0, 0.0, 10.0, 45.0, 80.0}) {
    GroundPoint ground = groundAt(-30, lat);
    LocalContext ctx{core, ground, {}};
    double mag, alt;
    magnitudeAndAltitude(ctx, 0, 0, mag, alt);
    EXPECT_NEAR(ctx.state.H, 0, 1e-15);
    EXPECT_NEAR(alt, 90 - std::fabs(lat - 10), 1e-5) << lat;
    EXPECT_EQ(sunAltitude(ctx), alt);
  }
}

}  // namespace
}  // namespace saku
