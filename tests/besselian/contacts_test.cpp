#include "besselian/contacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "besselian/elements.h"
#include "besselian_fixture.h"

namespace saku {
namespace {

using testing::CoreFixture;

TEST(Contacts, ExampleRecord) {
  CoreFixture f;
  const GreatestEclipse fromZero = greatestEclipse(f.core, 0.0, 60, 2, 1);
  ASSERT_EQ(f.plotter.markers.size(), 1u);
  EXPECT_EQ(f.plotter.markers[0].longitude, fromZero.place.longitude);
  const GreatestEclipse fromLater = greatestEclipse(f.core, 2.5, 60, 2, 0);
  EXPECT_EQ(f.plotter.markers.size(), 1u) << "mark 0 draws nothing";

  // Each contact marks its place on the limb; keep the markers to read the penumbral ones.
  f.plotter.clear();
  GeoPoint firstPenPlace, lastPenPlace;
  const double firstPen = penumbralContact(f.core, fromZero.t, 60, -1, firstPenPlace);
  const double lastPen = penumbralContact(f.core, fromZero.t, 60, +1, lastPenPlace);
  GeoPoint firstUmbPlace, lastUmbPlace;
  const double firstUmb = umbralContact(f.core, 60, -1, firstUmbPlace);
  const double lastUmb = umbralContact(f.core, 60, +1, lastUmbPlace);
  ASSERT_EQ(f.plotter.markers.size(), 4u);
  const auto& m = f.plotter.markers;
  EXPECT_EQ(m[0].longitude, firstPenPlace.longitude);
  EXPECT_EQ(m[1].latitude, lastPenPlace.latitude);
  EXPECT_EQ(m[2].longitude, firstUmbPlace.longitude);
  EXPECT_EQ(m[3].latitude, lastUmbPlace.latitude);

  const struct {
    const char* name;
    double got, want, tolerance;
  } cases[] = {
      {"greatest t", fromZero.t, -0.053855, 0.5e-6},
      {"greatest longitude", fromZero.place.longitude, -94.012372, 0.5e-6},
      {"greatest latitude", fromZero.place.latitude, 35.092032, 0.5e-6},
      {"ratio", fromZero.magnitude, 1.039658, 0.5e-6},
      {"duration h", fromZero.duration, -0.056163, 0.5e-6},
      {"width km", fromZero.width, 137.735, 0.5e-3},
      {"gamma", fromZero.gamma, 0.267502, 0.5e-6},
      {"greatest t from 2.5", fromLater.t, -0.053855, 0.5e-6},
      {"first penumbral t", firstPen, -2.713390, 0.5e-6},
      {"first penumbral longitude", m[0].longitude, -158.244592, 0.5e-6},
      {"first penumbral latitude", m[0].latitude, 23.742752, 0.5e-6},
      {"last penumbral t", lastPen, 2.606872, 0.5e-6},
      {"last penumbral longitude", m[1].longitude, -50.684151, 0.5e-6},
      {"last penumbral latitude", m[1].latitude, -4.987763, 0.5e-6},
      {"first umbral t", firstUmb, -1.754290, 0.5e-6},
      {"first umbral longitude", firstUmbPlace.longitude, -174.955386, 0.5e-6},
      {"first umbral latitude", firstUmbPlace.latitude, 28.778116, 0.5e-6},
      {"last umbral t", lastUmb, 1.647081, 0.5e-6},
      {"last umbral longitude", lastUmbPlace.longitude, -34.409669, 0.5e-6},
      {"last umbral latitude", lastUmbPlace.latitude, 0.144056, 0.5e-6},
  };
  double worst = 0;
  for (const auto& c : cases) {
    EXPECT_NEAR(c.got, c.want, c.tolerance) << c.name;
    worst = std::fmax(worst, std::fabs(c.got - c.want) / c.tolerance);
  }
  EXPECT_TRUE(fromZero.centralPointFound);
  std::printf("contacts example: worst error %.3f of its tolerance\n", worst);
}

// x linear in t and y constant: the closest approach is where x = 0, from any start.
TEST(Contacts, GreatestEclipseOfLinearMotionFromAnyStart) {
  EclipseRecord r = testing::exampleRecord();
  r.x[0] = 0.5;
  r.x[1] = 0.5;
  r.x[2] = r.x[3] = 0;
  r.y[0] = 0.3;
  r.y[1] = r.y[2] = r.y[3] = 0;
  CoreFixture f(r);
  for (double start : {-30.0, -1.0, 0.0, 2.5, 40.0}) {
    EXPECT_NEAR(greatestEclipse(f.core, start, 60, 2, 0).t, -1.0, 1e-12) << "start " << start;
  }
}

// x = 1 + t^2, y = 0: the correction is Newton's step for t^2 + 1 = 0, which wanders for ever.
// The search must still end, with a finite instant.
TEST(Contacts, GreatestEclipseOfADamagedRecordEnds) {
  EclipseRecord r = testing::exampleRecord();
  r.x[0] = 1.0;
  r.x[1] = 0.0;
  r.x[2] = 1.0;
  r.x[3] = 0.0;
  for (double& c : r.y) c = 0;
  r.type = 1;
  CoreFixture f(r);
  const GreatestEclipse g = greatestEclipse(f.core, 0.3, 60, 1, 0);
  EXPECT_TRUE(std::isfinite(g.t));
  EXPECT_TRUE(std::isfinite(g.magnitude));
}

TEST(Contacts, NonCentralResultsHaveNoDurationOrWidthAndUnsignedGamma) {
  EclipseRecord r = testing::exampleRecord();
  for (double& c : r.y) c = -c;
  r.y[0] = -1.1;  // the axis passes south of the Earth
  for (double type : {1.0, 5.0, 6.0, 6.5, 1.2}) {
    CoreFixture f(r);
    const GreatestEclipse g = greatestEclipse(f.core, 0.0, 60, type, 1);
    EXPECT_EQ(g.duration, 0.0) << type;
    EXPECT_EQ(g.width, 0.0) << type;
    EXPECT_GT(g.gamma, 1.0) << type;
    EXPECT_GT(g.magnitude, 0.0) << type;
    EXPECT_LT(g.magnitude, 1.0) << type;
    EXPECT_LT(g.place.latitude, 0.0) << type;  // the limb point below the axis
    EXPECT_EQ(f.plotter.markers.size(), 1u) << type;
  }
}

TEST(Contacts, CentralGammaIsNegativeSouthOfTheEquator) {
  EclipseRecord r = testing::exampleRecord();
  for (double& c : r.y) c = -c;
  CoreFixture f(r);
  const GreatestEclipse g = greatestEclipse(f.core, 0.0, 60, 2, 0);
  EXPECT_TRUE(g.centralPointFound);
  EXPECT_LT(g.gamma, -0.2);
  EXPECT_LT(g.duration, 0.0);
  EXPECT_GT(g.width, 0.0);
}

// A record marked central whose axis misses the Earth: the result is the non-central one,
// flagged, with no NaN for the panel.
TEST(Contacts, CentralTypeWithoutCentralPointFallsBackToTheLimb) {
  EclipseRecord r = testing::exampleRecord();
  r.y[0] = 1.2;
  CoreFixture central(r);
  CoreFixture partial(r);
  const GreatestEclipse g = greatestEclipse(central.core, 0.0, 60, 2, 1);
  const GreatestEclipse p = greatestEclipse(partial.core, 0.0, 60, 1, 1);
  EXPECT_FALSE(g.centralPointFound);
  EXPECT_TRUE(p.centralPointFound);
  EXPECT_EQ(g.t, p.t);
  EXPECT_EQ(g.magnitude, p.magnitude);
  EXPECT_EQ(g.gamma, p.gamma);
  EXPECT_EQ(g.place.longitude, p.place.longitude);
  EXPECT_EQ(g.place.latitude, p.place.latitude);
  EXPECT_EQ(g.duration, 0.0);
  EXPECT_EQ(g.width, 0.0);
  EXPECT_TRUE(std::isfinite(g.magnitude));
  EXPECT_EQ(central.plotter.markers.size(), 1u);
}

// A cone that never reaches the Earth's outline: the contact is finite and lands on the
// closest approach instead.
TEST(Contacts, ContactOfAConeThatMissesTheEarthIsFinite) {
  EclipseRecord r = testing::exampleRecord();
  r.y[0] = 1.4;  // umbra (|l2| ~ 0.006) never touches; penumbra (0.54) does
  CoreFixture f(r);
  const double greatest = greatestEclipse(f.core, 0.0, 60, 1, 0).t;
  GeoPoint place{999, 999};
  for (int16_t side : {-1, +1}) {
    const double t = umbralContact(f.core, 60, side, place);
    EXPECT_TRUE(std::isfinite(t)) << side;
    EXPECT_NEAR(t, greatest, 1e-3) << side;
    EXPECT_TRUE(std::isfinite(place.longitude)) << side;
    EXPECT_TRUE(std::isfinite(place.latitude)) << side;
  }
  r.y[0] = 2.0;  // now the penumbra misses as well
  CoreFixture g(r);
  const double far = greatestEclipse(g.core, 0.0, 60, 1, 0).t;
  for (int16_t side : {-1, +1}) {
    const double t = penumbralContact(g.core, far, 60, side);
    EXPECT_NEAR(t, far, 1e-3) << side;
    ASSERT_FALSE(g.plotter.markers.empty());
    EXPECT_TRUE(std::isfinite(g.plotter.markers.back().latitude));
  }
  // The penumbra of the first record still has real contacts either side of greatest eclipse.
  EXPECT_LT(penumbralContact(f.core, greatest, 60, -1), greatest - 0.5);
  EXPECT_GT(penumbralContact(f.core, greatest, 60, +1), greatest + 0.5);
}

// A damaged record whose shadow stands still (xRate = yRate = 0) has no closest approach and
// no contact to predict: nothing moves, every instant stays at its start, and the panel gets
// numbers, not NaN.
TEST(Contacts, ShadowThatDoesNotMoveKeepsItsStartingInstant) {
  EclipseRecord r = testing::exampleRecord();
  r.x[0] = 0.2;
  r.y[0] = 0.1;
  for (int k = 1; k < 4; ++k) r.x[k] = r.y[k] = 0;
  for (double type : {2.0, 3.0, 4.0, 1.0, 5.0, 6.0}) {
    CoreFixture f(r);
    const GreatestEclipse g = greatestEclipse(f.core, 0.7, 60, type, 1);
    EXPECT_EQ(g.t, 0.7) << type;
    for (double v : {g.place.longitude, g.place.latitude, g.magnitude, g.duration, g.width,
                     g.gamma}) {
      EXPECT_TRUE(std::isfinite(v)) << type;
    }
    EXPECT_NEAR(std::fabs(g.gamma), std::sqrt(0.05), 1e-12) << type;
    EXPECT_EQ(penumbralContact(f.core, 0.7, 60, -1), 0.7) << type;
    EXPECT_EQ(penumbralContact(f.core, 0.7, 60, +1), 0.7) << type;
    GeoPoint place{999, 999};
    EXPECT_EQ(umbralContact(f.core, 60, +1, place), 0.0) << type;
    EXPECT_TRUE(std::isfinite(place.longitude) && std::isfinite(place.latitude)) << type;
    for (const auto& m : f.plotter.markers) {
      EXPECT_TRUE(std::isfinite(m.longitude) && std::isfinite(m.latitude)) << type;
    }
  }
}

// An axis through the Earth's very centre (x = y = 0 exactly at greatest eclipse) has no
// direction; the contacts started there must still find the real contacts, where the axis is
// l1 + 1 from the centre along xi.
TEST(Contacts, ContactsStartedWithTheAxisThroughTheCentre) {
  EclipseRecord r = testing::exampleRecord();
  r.x[0] = 0.0;
  r.x[1] = 0.5;
  r.x[2] = r.x[3] = 0;
  for (double& c : r.y) c = 0;
  r.l1[1] = r.l1[2] = 0;
  CoreFixture f(r);
  const GreatestEclipse g = greatestEclipse(f.core, 0.7, 60, 2, 0);
  ASSERT_EQ(g.t, 0.0);
  for (int16_t side : {-1, +1}) {
    const double t = penumbralContact(f.core, g.t, 60, side);
    EXPECT_NEAR(t, side * 2.0 * (0.54 + 1.0), 1e-9) << side;
  }
  CoreFixture still(r);
  still.record.x[1] = 0;  // and with nothing moving, at the centre itself
  const GreatestEclipse h = greatestEclipse(still.core, 0.7, 60, 1, 1);
  EXPECT_TRUE(std::isfinite(h.magnitude));
  EXPECT_TRUE(std::isfinite(h.place.latitude));
  EXPECT_EQ(penumbralContact(still.core, h.t, 60, +1), h.t);
}

// Only 1 and 6 are tested by truncation; 5 must be exactly 5.0. A code such as 5.5 or 2.9 is
// central: the axis' point on the Earth, with its width and duration.
TEST(Contacts, TypeCodesTruncatedExceptFive) {
  const struct {
    double type;
    bool central;
  } cases[] = {{1.0, false}, {1.9, false}, {5.0, false}, {6.0, false}, {6.99, false},
               {2.0, true},  {2.9, true},  {3.0, true},  {4.0, true},  {5.5, true},
               {4.999, true}};
  for (const auto& c : cases) {
    CoreFixture f;
    const GreatestEclipse g = greatestEclipse(f.core, 0.0, 60, c.type, 0);
    EXPECT_TRUE(g.centralPointFound) << c.type;
    if (c.central) {
      EXPECT_NEAR(g.width, 137.735, 0.5e-3) << c.type;
      EXPECT_NEAR(g.magnitude, 1.039658, 0.5e-6) << c.type;
    } else {
      EXPECT_EQ(g.width, 0.0) << c.type;
      EXPECT_EQ(g.duration, 0.0) << c.type;
    }
  }
}

// Each solver leaves the state at the instant it found, so that what follows reads that
// instant (and the path map knows it must evaluate again).
TEST(Contacts, EachSolverLeavesTheStateAtItsInstant) {
  auto stateAt = [](double t) {
    CoreFixture g;
    evaluateElements(g.core, t);
    return g.core.state;
  };
  for (double type : {2.0, 1.0}) {
    CoreFixture f;
    const GreatestEclipse g = greatestEclipse(f.core, 0.0, 60, type, 0);
    EXPECT_EQ(f.core.state.x, stateAt(g.t).x) << type;
    EXPECT_EQ(f.core.state.mu, stateAt(g.t).mu) << type;
    const double first = penumbralContact(f.core, g.t, 60, -1);
    EXPECT_EQ(f.core.state.x, stateAt(first).x) << type;
    GeoPoint place;
    const double last = umbralContact(f.core, 60, +1, place);
    EXPECT_EQ(f.core.state.y, stateAt(last).y) << type;
    EXPECT_EQ(f.core.state.mu, stateAt(last).mu) << type;
  }
}

}  // namespace
}  // namespace saku
