#include "besselian/shadow_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "besselian/central_line.h"
#include "besselian/elements.h"
#include "besselian/penumbral_limits.h"
#include "besselian_fixture.h"

namespace saku {
namespace {

using testing::CoreFixture;

struct Vec {
  double x, y, z;
};

Vec unit(const GeoPoint& p) {
  const double lat = p.latitude * kRadPerDeg, lon = p.longitude * kRadPerDeg;
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// Great-circle distance on a sphere of 6371 km.
double km(const GeoPoint& a, const GeoPoint& b) {
  const Vec u = unit(a), v = unit(b);
  const double c = u.x * v.x + u.y * v.y + u.z * v.z;
  return 6371.0 * std::acos(std::clamp(c, -1.0, 1.0));
}

// The mean direction of the points, as a place.
GeoPoint centroid(const std::vector<GeoPoint>& ring) {
  Vec m{0, 0, 0};
  for (const GeoPoint& p : ring) {
    const Vec u = unit(p);
    m.x += u.x, m.y += u.y, m.z += u.z;
  }
  const double n = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
  return {std::atan2(m.y, m.x) * kDegPerRad, std::asin(m.z / n) * kDegPerRad};
}

// Distance from a point to the outline: to the nearest of the points that divide each of its
// segments in twenty.
double distanceToOutline(const ShadowOutline& o, const GeoPoint& p) {
  double best = 1e9;
  for (const auto& piece : o.pieces)
    for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
      const Vec a = unit(piece[i]), b = unit(piece[i + 1]);
      for (int k = 0; k <= 20; ++k) {
        const double w = k / 20.0;
        const Vec m{a.x + w * (b.x - a.x), a.y + w * (b.y - a.y), a.z + w * (b.z - a.z)};
        const double n = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
        best = std::min(best, km(p, {std::atan2(m.y, m.x) * kDegPerRad,
                                     std::asin(m.z / n) * kDegPerRad}));
      }
    }
  return best;
}

// At several instants of the example eclipse the umbra's outline is a closed ring about the
// central point, and it passes through the umbral limit points of that instant (where the
// outline touches the path's edge); the penumbra's outline passes through its limit points.
TEST(ShadowOutline, UmbraAboutTheCentralLineAndThroughTheLimits) {
  CoreFixture f;
  const double deltaT = 60;
  double worstCentre = 0, worstUmbralLimit = 0, worstPenumbralLimit = 0;
  for (const double t : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
    const ShadowOutline umbra = shadowOutline(f.core, t, deltaT, ShadowKind::kUmbra, 720);
    const ShadowOutline penumbra = shadowOutline(f.core, t, deltaT, ShadowKind::kPenumbra, 3600);
    GeoPoint centre, north, south, penNorth, penSouth;
    ASSERT_EQ(centralLinePoint(f.core, t, deltaT, centre), kPointFound) << t;
    ASSERT_EQ(umbralLimitPoint(f.core, +1, deltaT, north), kPointFound) << t;
    ASSERT_EQ(umbralLimitPoint(f.core, -1, deltaT, south), kPointFound) << t;
    const bool penNorthFound = penumbralLimitPoint(f.core, -1, deltaT, penNorth) == kPointFound;
    const bool penSouthFound = penumbralLimitPoint(f.core, +1, deltaT, penSouth) == kPointFound;
    ASSERT_TRUE(umbra.closed) << t;
    ASSERT_EQ(umbra.pieces.size(), 1u);
    ASSERT_EQ(umbra.pieces[0].size(), 720u);
    worstCentre = std::max(worstCentre, km(centroid(umbra.pieces[0]), centre));
    worstUmbralLimit = std::max({worstUmbralLimit, distanceToOutline(umbra, north),
                                 distanceToOutline(umbra, south)});
    if (penNorthFound)
      worstPenumbralLimit = std::max(worstPenumbralLimit, distanceToOutline(penumbra, penNorth));
    if (penSouthFound)
      worstPenumbralLimit = std::max(worstPenumbralLimit, distanceToOutline(penumbra, penSouth));
  }
  std::printf("umbra centre from the central point: worst %.3f km (tolerance 3)\n", worstCentre);
  std::printf("umbral limits from the outline: worst %.3f km (tolerance 2)\n", worstUmbralLimit);
  std::printf("penumbral limits from the outline: worst %.3f km (tolerance 10)\n",
              worstPenumbralLimit);
  EXPECT_LT(worstCentre, 3.0);
  EXPECT_LT(worstUmbralLimit, 2.0);
  EXPECT_LT(worstPenumbralLimit, 10.0);
}

// A penumbra reaching past the Earth's limb is broken where it leaves the disc, each piece
// on the Earth; a cone that misses the Earth has no outline.
TEST(ShadowOutline, BrokenAtTheLimbAndEmptyOffTheEarth) {
  EclipseRecord r = testing::exampleRecord();
  for (int k = 1; k < 4; ++k) r.x[k] = r.y[k] = 0;
  r.x[0] = 0.9;  // the penumbra (radius 0.54) reaches beyond the limb
  r.y[0] = 0.0;
  CoreFixture f(r);
  const ShadowOutline partly = shadowOutline(f.core, 0.0, 60, ShadowKind::kPenumbra, 360);
  EXPECT_FALSE(partly.closed);
  ASSERT_EQ(partly.pieces.size(), 1u);  // joined across position angle 0
  EXPECT_GT(partly.pieces[0].size(), 10u);
  EXPECT_LT(partly.pieces[0].size(), 360u);
  // The piece lies on the day side and ends where the Sun is on the horizon: its ends are
  // about a quarter of the Earth's circumference (10,008 km) from the sub-solar point.
  const GeoPoint sun = subsolarPoint(f.core, 0.0, 60);
  const auto& piece = partly.pieces[0];
  for (const GeoPoint& p : piece) EXPECT_LT(km(p, sun), 10008.0 + 25.0);
  std::printf("ends of the piece from the sub-solar point: %.1f and %.1f km (10008 +- 60)\n",
              km(piece.front(), sun), km(piece.back(), sun));
  EXPECT_NEAR(km(piece.front(), sun), 10008.0, 60.0);
  EXPECT_NEAR(km(piece.back(), sun), 10008.0, 60.0);

  r.x[0] = 2.0;  // far off the disc
  CoreFixture off(r);
  EXPECT_TRUE(shadowOutline(off.core, 0.0, 60, ShadowKind::kUmbra, 72).pieces.empty());
  EXPECT_TRUE(shadowOutline(off.core, 0.0, 60, ShadowKind::kPenumbra, 72).pieces.empty());
}

// The sub-solar point: geocentric latitude the declination of the axis, longitude the axis'
// Greenwich hour angle west (Delta T turning the Earth on), and the Sun at the zenith of the
// central point when the axis passes through the Earth's centre.
TEST(ShadowOutline, SubsolarPoint) {
  CoreFixture f;
  const double deltaT = 60;
  const GeoPoint p = subsolarPoint(f.core, 0.0, deltaT);
  const double geocentric = std::atan(kOneMinusE2 * std::tan(p.latitude * kRadPerDeg));
  EXPECT_NEAR(geocentric * kDegPerRad, 20.0, 1e-6);
  EXPECT_NEAR(p.longitude, -(100.0 - kEarthRotationPerSecond * deltaT), 1e-9);

  EclipseRecord r = testing::exampleRecord();
  for (int k = 0; k < 4; ++k) r.x[k] = r.y[k] = 0;
  CoreFixture through(r);
  GeoPoint centre;
  ASSERT_EQ(centralLinePoint(through.core, 0.0, deltaT, centre), kPointFound);
  EXPECT_LT(km(subsolarPoint(through.core, 0.0, deltaT), centre), 1e-6);
}

}  // namespace
}  // namespace saku
