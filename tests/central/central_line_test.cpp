// The central line and its limits solved on meridians of the 2024 April 8 eclipse, checked
// against the path found instant by instant by the geometry core and against the local
// circumstances just inside and outside each limit.
#include <gtest/gtest.h>

#include <cmath>

#include "besselian/central_line.h"
#include "central/meridian_crossing.h"
#include "central_fixture.h"

namespace saku {
namespace {

using CentralLine2024 = Eclipse2024;

// Whether the umbra reaches a site at its maximum.
bool umbraReaches(Eclipse2024& f, double eastLongitude, double latitude) {
  f.site.ground.westLongitude = -eastLongitude;
  f.site.ground.latitude = latitude;
  geocentricTerms(latitude, 0, f.site.ground.rhoSinPhi, f.site.ground.rhoCosPhi);
  return findLocalMaximum(f.local, 0.0, f.deltaT).central == 1;
}

TEST_F(CentralLine2024, PointsAgreeWithThePathSolvedByTime) {
  for (double east = -110; east <= -60; east += 5) {
    SCOPED_TRACE(east);
    onMeridian(east);
    const CentralPoint p = solveCentralPoint(local, deltaT);
    ASSERT_NE(p.latitude, kNoLatitude);
    ASSERT_TRUE(p.widthSet);
    EXPECT_GT(p.altitude, 20);
    EXPECT_LT(p.duration, 0);  // total
    EXPECT_GT(-p.duration * 60, 3.0);
    EXPECT_LT(-p.duration * 60, 4.6);
    // The ground point stays on its meridian, at the latitude found, with its own terms.
    EXPECT_DOUBLE_EQ(site.ground.westLongitude, -east);
    EXPECT_DOUBLE_EQ(site.ground.latitude, p.latitude);
    double rs, rc;
    geocentricTerms(p.latitude, 0, rs, rc);
    EXPECT_DOUBLE_EQ(site.ground.rhoSinPhi, rs);
    EXPECT_DOUBLE_EQ(site.ground.rhoCosPhi, rc);

    // The shadow axis at the instant found meets the Earth on this meridian at this latitude.
    GeoPoint axis;
    CentralDetails details;
    ASSERT_EQ(centralPointDetails(core, p.time, deltaT, 0, axis, details), kPointFound);
    EXPECT_NEAR(axis.longitude, east, 0.01);
    EXPECT_NEAR(axis.latitude, p.latitude, 0.01);
    EXPECT_NEAR(p.duration, details.duration, 1e-4);  // hours: 0.4 s
    EXPECT_NEAR(p.width, details.width, 0.01 * details.width);
  }
}

TEST_F(CentralLine2024, CentralLineCrossesMexicoWithFourAndAHalfMinutes) {
  onMeridian(-105);
  const CentralPoint p = solveCentralPoint(local, deltaT);
  EXPECT_NEAR(p.latitude, 24.3, 0.3);
  const double ut = record.t0 + p.time - deltaT / 3600;
  EXPECT_NEAR(ut, 18.0 + 13.5 / 60, 2.0 / 60);
  EXPECT_NEAR(-p.duration * 60, 4.46, 0.05);  // minutes
  EXPECT_NEAR(p.width, 198, 4);               // km
  EXPECT_NEAR(p.altitude, 69.7, 1.0);
}

TEST_F(CentralLine2024, LimitsBoundTheUmbra) {
  for (double east = -110; east <= -60; east += 10) {
    SCOPED_TRACE(east);
    onMeridian(east);
    const CentralPoint p = solveCentralPoint(local, deltaT);
    ASSERT_NE(p.latitude, kNoLatitude);
    const double north = solveLimitLatitude(local, deltaT, +1);
    const double south = solveLimitLatitude(local, deltaT, -1);
    ASSERT_NE(north, kNoLatitude);
    ASSERT_NE(south, kNoLatitude);
    EXPECT_GT(north, p.latitude);
    EXPECT_LT(south, p.latitude);
    EXPECT_DOUBLE_EQ(site.ground.latitude, south);  // left at the last latitude found
    EXPECT_DOUBLE_EQ(site.ground.westLongitude, -east);
    // A few kilometres inside each limit the Sun is covered, a few outside it is not.
    EXPECT_TRUE(umbraReaches(*this, east, north - 0.03));
    EXPECT_FALSE(umbraReaches(*this, east, north + 0.03));
    EXPECT_TRUE(umbraReaches(*this, east, south + 0.03));
    EXPECT_FALSE(umbraReaches(*this, east, south - 0.03));
    // The path crosses the meridian obliquely, so the meridian's chord is the longer one.
    const double chordKm = (north - south) * 111.1;
    EXPECT_GT(chordKm, 0.98 * p.width);
    EXPECT_LT(chordKm, 2.0 * p.width);
  }
}

TEST_F(CentralLine2024, MeridianOutsideThePathGivesNoUsablePoint) {
  // The path runs from the Pacific across North America to the Atlantic: 60 E is on the
  // night side at every instant of the eclipse.
  for (double east : {60.0, 90.0, 120.0}) {
    SCOPED_TRACE(east);
    onMeridian(east);
    const CentralPoint p = solveCentralPoint(local, deltaT);
    EXPECT_TRUE(p.latitude == kNoLatitude || p.altitude <= -0.9) << p.altitude;
  }
}

// A partial eclipse has no central line: on every meridian the passes wander and the 41st
// gives up (latitude 100, altitude -100), for the centre and both limits alike.
TEST_F(CentralLine2024, PassesGiveUpWithoutACentralLine) {
  EclipseRecord partial;
  double dt = 0;
  ASSERT_TRUE(useEclipse(partial, 2025, 3, dt));
  ASSERT_EQ(partial.day, 29);
  ASSERT_EQ(static_cast<int>(partial.type), kTypePartial);
  for (double east : {-180.0, -60.0, 0.0}) {
    SCOPED_TRACE(east);
    onMeridian(east);
    const CentralPoint p = solveCentralPoint(local, dt);
    EXPECT_EQ(p.latitude, kNoLatitude);
    EXPECT_EQ(p.altitude, kNoAltitude);
    EXPECT_FALSE(p.widthSet);
    EXPECT_EQ(solveLimitLatitude(local, dt, +1), kNoLatitude);
    EXPECT_EQ(solveLimitLatitude(local, dt, -1), kNoLatitude);
  }
}

// The geocentric terms repeat every 180 degrees of latitude; the southern limit of the
// annular eclipse of 1212 October 26 near the South Pole settles at "454.91" on 45 E, which
// is the point at -85.09: it is brought back into -90..90 and lies beyond the centre, as a
// southern limit should.
TEST_F(CentralLine2024, LatitudeBeyondThePoleIsBroughtBack) {
  EclipseRecord annular;
  double dt = 0;
  ASSERT_TRUE(useEclipse(annular, 1212, 10, dt));
  ASSERT_EQ(annular.day, 26);
  onMeridian(45);
  const CentralPoint p = solveCentralPoint(local, dt);
  EXPECT_NEAR(p.latitude, -81.6, 0.2);
  EXPECT_GT(p.altitude, 20);
  EXPECT_NEAR(solveLimitLatitude(local, dt, +1), -78.66, 0.05);
  const double south = solveLimitLatitude(local, dt, -1);
  EXPECT_NEAR(south, -85.1, 0.2);
  EXPECT_EQ(site.ground.latitude, south);  // the ground point is left on the limit found
}

// The total eclipse of 2008 August 1 crosses 30-50 E near 80 N. The passes reach the centre
// and the northern limit there through "latitudes" beyond the pole; every meridian now has
// its three points, north of each other, and they move smoothly from one meridian to the next
// (38-48 E once read "No Central", 34-36 E a northern limit of 100.00).
TEST_F(CentralLine2024, CentralLineNearTheNorthPoleIsKept) {
  EclipseRecord total;
  double dt = 0;
  ASSERT_TRUE(useEclipse(total, 2008, 8, dt));
  ASSERT_EQ(total.day, 1);
  double previous[3] = {0, 0, 0};
  for (int east = 30; east <= 50; east += 2) {
    SCOPED_TRACE(east);
    onMeridian(east);
    const CentralPoint p = solveCentralPoint(local, dt);
    const double north = solveLimitLatitude(local, dt, +1);
    const double south = solveLimitLatitude(local, dt, -1);
    ASSERT_NE(p.latitude, kNoLatitude);
    ASSERT_NE(north, kNoLatitude);
    ASSERT_NE(south, kNoLatitude);
    EXPECT_TRUE(p.widthSet);
    EXPECT_GT(p.altitude, 20);
    EXPECT_LT(north, 90);
    EXPECT_GT(north, p.latitude);
    EXPECT_GT(p.latitude, south);
    EXPECT_GT(south, 75);
    const double now[3] = {north, p.latitude, south};
    if (east > 30) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(now[i], previous[i], 0.7) << "curve " << i;
    }
    for (int i = 0; i < 3; ++i) previous[i] = now[i];
  }
}

// Elements without motion make n = 0: the passes would divide by zero and a NaN would end
// the loop as if it had converged. The point fails instead.
TEST(CentralLineDegenerate, NoRelativeMotionFails) {
  EclipseRecord still;  // every coefficient 0
  NullPlotter plotter;
  BesselianCore core;
  core.record = &still;
  core.plotter = &plotter;
  GroundPoint ground;
  ground.westLongitude = -30;
  geocentricTerms(0, 0, ground.rhoSinPhi, ground.rhoCosPhi);
  LocalContext local{core, ground, LocalState{}};
  const CentralPoint p = solveCentralPoint(local, 0);
  EXPECT_EQ(p.latitude, kNoLatitude);
  EXPECT_EQ(p.altitude, kNoAltitude);
  EXPECT_FALSE(p.widthSet);
  EXPECT_EQ(solveLimitLatitude(local, 0, +1), kNoLatitude);
  EXPECT_EQ(solveLimitLatitude(local, 0, -1), kNoLatitude);
}

TEST(CentralTableRange, AsksForLongitudeAndStepAndPutsTheGroundOnTheMeridian) {
  struct Case {
    const char* longitude;
    const char* step;
    double west;
    double result;
  };
  const Case cases[] = {
      {"-110", "5", 110, 5},
      {"135.5", "-2.5", -135.5, -2.5},
      {"abc", "x", 0, 0},  // words that are no numbers read as 0
      // Typed meridians and steps are taken within half a turn: the same meridians.
      {"99999999999", "370", 81, 10},
      {"190", "-200", 170, 160},
      {"1e308", "1e308", 64, -64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longitude);
    FakePlatform platform({c.longitude, c.step});
    ScreenLayer screen(platform);
    screen.openScreen();
    SiteSelection site;
    site.ground.latitude = 35;  // somewhere else before
    site.ground.rhoSinPhi = 0.5;
    site.ground.height = 100;
    EXPECT_EQ(askCentralTableRange(screen, site), c.result);
    EXPECT_EQ(site.ground.westLongitude, c.west);
    EXPECT_EQ(site.ground.latitude, 0);
    EXPECT_EQ(site.ground.height, 0);
    EXPECT_DOUBLE_EQ(site.ground.rhoSinPhi, 0);
    EXPECT_DOUBLE_EQ(site.ground.rhoCosPhi, 1);
    // The title at row 6 and the first prompt at row 10 while the longitude was asked for.
    const auto& atFirst = platform.consoleAtWord().at(0);
    EXPECT_EQ(atFirst.at(5), "     皆既食帯経路計算");
    EXPECT_EQ(atFirst.at(9), "     Enter longitude (East is Plus) :");
    bool stepPrompt = false;
    for (const std::string& l : platform.consoleAtWord().at(1))
      stepPrompt |= l.find("     Caluculation Step (Degree)     :") != std::string::npos;
    EXPECT_TRUE(stepPrompt);
  }
}

}  // namespace
}  // namespace saku
