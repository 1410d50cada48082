// The view record, the projection and the three plotting operations.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "map/map_view.h"
#include "map_fixture.h"

namespace saku {
namespace {

using testing::MapBench;

struct ViewCase {
  double lon, lat;
  int16_t west;
  double lonDeg, lonMin;
  int16_t south;
  double latDeg, latMin;
  double rotLonDeg, rotLatDeg;
};

TEST(SetMapView, FillsCentreAndRotations) {
  const ViewCase cases[] = {
      {125.0, 36.0, 0, 125, 0, 0, 36, 0, -215, -36},   // Asia
      {25.0, 40.0, 0, 25, 0, 0, 40, 0, -115, -40},     // Europe
      {-90.0, -30.0, 1, 90, 0, 1, 30, 0, 0, 30},       // west and south
      {0.0, 0.0, 0, 0, 0, 0, 0, 0, -90, 0},            // zero counts as east and north
      {-12.5, 45.75, 1, 12, 30, 0, 45, 45, -77.5, -45.75},
      {170.25, -89.5, 0, 170, 15, 1, 89, 30, -260.25, 89.5},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lon << " " << c.lat);
    MapBench b;
    b.settings.mapScale = 437.0;
    setMapView(b.map, c.lon, c.lat);
    const MapView& v = b.map.view;
    EXPECT_EQ(v.radius, 437.0);
    EXPECT_EQ(v.centreLonWest, c.west);
    EXPECT_EQ(v.centreLonDeg, c.lonDeg);
    EXPECT_NEAR(v.centreLonMin, c.lonMin, 1e-9);
    EXPECT_EQ(v.centreLatSouth, c.south);
    EXPECT_EQ(v.centreLatDeg, c.latDeg);
    EXPECT_NEAR(v.centreLatMin, c.latMin, 1e-9);
    EXPECT_NEAR(v.rotLonDeg, c.rotLonDeg, 1e-9);
    EXPECT_NEAR(v.rotLatDeg, c.rotLatDeg, 1e-9);
    EXPECT_EQ(v.rotLon, v.rotLonDeg * 0.01745329252);
    EXPECT_EQ(v.rotLat, v.rotLatDeg * 0.01745329252);
    EXPECT_TRUE(v.viewSet);
  }
}

TEST(ResetMapView, ClearsRotationsPenAndViewButKeepsRadius) {
  MapBench b;
  b.settings.mapScale = 513.0;
  setMapView(b.map, 125.0, 36.0);
  b.map.view.penDown = 1;
  resetMapView(b.map.view);
  const MapView& v = b.map.view;
  EXPECT_EQ(v.rotLonDeg, 0.0);
  EXPECT_EQ(v.rotLatDeg, 0.0);
  EXPECT_EQ(v.rotLon, 0.0);
  EXPECT_EQ(v.rotLat, 0.0);
  EXPECT_EQ(v.penDown, 0);
  EXPECT_FALSE(v.viewSet);
  EXPECT_EQ(v.radius, 513.0);
}

TEST(ProjectPoint, CentreOfViewIsAtGlobeCentreAndNearest) {
  const double centres[][2] = {{140, 35}, {125, 36}, {25, 40}, {-90, -30}, {0, 0},
                               {-179.5, 89}, {60.25, -45.5}};
  for (const auto& c : centres) {
    SCOPED_TRACE(::testing::Message() << c[0] << " " << c[1]);
    MapBench b;
    b.settings.mapScale = 185.0;
    setMapView(b.map, c[0], c[1]);
    const Projected p = projectPoint(b.map.view, c[0], c[1]);
    EXPECT_NEAR(p.X, 0.0, 1e-7);
    EXPECT_NEAR(p.P, 0.0, 1e-7);
    EXPECT_NEAR(p.D, -185.0, 1e-7);
    // The antipode is straight behind.
    const Projected q = projectPoint(b.map.view, c[0] + 180.0, -c[1]);
    EXPECT_NEAR(q.D, 185.0, 1e-7);
  }
}

// The steps of the projection are the standard orthographic projection written out.
TEST(ProjectPoint, AgreesWithTheOrthographicFormula) {
  const double rad = std::numbers::pi / 180.0;
  MapBench b;
  b.settings.mapScale = 513.0;
  const double lc = 125.0, pc = 36.0;
  setMapView(b.map, lc, pc);
  for (double lon = -180; lon <= 180; lon += 22.5) {
    for (double lat = -80; lat <= 80; lat += 20) {
      const Projected p = projectPoint(b.map.view, lon, lat);
      const double dl = (lon - lc) * rad;
      const double X = 513 * std::cos(lat * rad) * std::sin(dl);
      const double P = 513 * (std::cos(pc * rad) * std::sin(lat * rad) -
                              std::sin(pc * rad) * std::cos(lat * rad) * std::cos(dl));
      const double cosc = std::sin(pc * rad) * std::sin(lat * rad) +
                          std::cos(pc * rad) * std::cos(lat * rad) * std::cos(dl);
      EXPECT_NEAR(p.X, X, 1e-6) << lon << " " << lat;
      EXPECT_NEAR(p.P, P, 1e-6) << lon << " " << lat;
      EXPECT_NEAR(p.D, -513 * cosc, 1e-6) << lon << " " << lat;  // negative on the near side
      EXPECT_EQ(p.sx, static_cast<int>(std::trunc(440.0 + p.X)));
      EXPECT_EQ(p.sy, static_cast<int>(std::trunc(190.0 - p.P)));
    }
  }
}

// A value a hair below 440 (190) truncates to 439 (189), not to the nearest pixel.
TEST(ProjectPoint, PixelsAreTruncatedNotRounded) {
  MapBench b;
  b.settings.mapScale = 185.0;
  setMapView(b.map, 140.0, 35.0);
  const double hair = 1e-7;  // degrees: well under a pixel, well over rounding
  const Projected west = projectPoint(b.map.view, 140.0 - hair, 35.0);
  EXPECT_LT(west.X, 0.0);
  EXPECT_GT(west.X, -1e-3);
  EXPECT_EQ(west.sx, 439);
  EXPECT_EQ(projectPoint(b.map.view, 140.0 + hair, 35.0).sx, 440);
  const Projected north = projectPoint(b.map.view, 140.0, 35.0 + hair);
  EXPECT_GT(north.P, 0.0);
  EXPECT_EQ(north.sy, 189);
  EXPECT_EQ(projectPoint(b.map.view, 140.0, 35.0 - hair).sy, 190);
}

TEST(ProjectPoint, EarthDiscFitsTheWindow) {
  MapBench b;
  b.settings.mapScale = 185.0;
  setMapView(b.map, 0.0, 0.0);
  EXPECT_EQ(projectPoint(b.map.view, -90.0, 0.0).sx, 255);
  EXPECT_EQ(projectPoint(b.map.view, 90.0, 0.0).sx, 625);
  EXPECT_EQ(projectPoint(b.map.view, 0.0, 90.0).sy, 5);
  EXPECT_EQ(projectPoint(b.map.view, 0.0, -90.0).sy, 375);
}

// ---- plotPolylinePoint ---------------------------------------------------------------

struct EdgeCase {
  double x, y;  // pixels from the globe centre, y up
  bool inside;
  int sx, sy;   // the pixel set when inside
};

TEST(PlotPolylinePoint, WindowEdges) {
  const EdgeCase cases[] = {
      {-215.1, 0, false, 0, 0},   // 440 + x = 224.9: column 224
      {-215.0, 0, true, 225, 190},
      {199.0, 0, true, 639, 190},
      {199.99, 0, true, 639, 190},
      {200.0, 0, false, 0, 0},    // column 640
      {0, 190.5, true, 440, 0},   // 190 - y = -0.5 truncates toward zero: row 0
      {0, 190.0, true, 440, 0},
      {0, 191.0, false, 0, 0},    // row -1
      {0, -194.9, true, 440, 384},
      {0, -195.0, false, 0, 0},   // row 385
      {0, 0, true, 440, 190},
      {0, -0.99, true, 440, 190},
      {0, 0.01, true, 440, 189},  // a hair below 190
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << " " << c.y);
    MapBench b;
    b.map.view.penDown = 0;
    plotPolylinePoint(b.map, c.x, c.y, 7);
    if (c.inside) {
      EXPECT_EQ(b.map.view.penDown, 1);
      EXPECT_EQ(b.pixel(c.sx, c.sy), 7);
      EXPECT_EQ(b.countSet(), 1);
    } else {
      EXPECT_EQ(b.map.view.penDown, 0);
      EXPECT_EQ(b.countSet(), 0);
    }
  }
}

TEST(PlotPolylinePoint, JoinsPointsAndBreaksAtTheWindowEdge) {
  MapBench b;
  plotPolylinePoint(b.map, -100, 0, 5);  // (340, 190)
  plotPolylinePoint(b.map, -90, 0, 5);   // joined: (340..350, 190)
  for (int x = 340; x <= 350; ++x) EXPECT_EQ(b.pixel(x, 190), 5) << x;
  EXPECT_EQ(b.screen.getColour(), 5);  // the line colour stays the drawing colour

  // A point outside lifts the pen; the next inside point starts afresh, so nothing is drawn
  // between them or back to the last inside point.
  plotPolylinePoint(b.map, -300, 0, 5);
  EXPECT_EQ(b.map.view.penDown, 0);
  plotPolylinePoint(b.map, -90, 50, 6);  // (350, 140)
  EXPECT_EQ(b.map.view.penDown, 1);
  EXPECT_EQ(b.pixel(350, 140), 6);
  for (int y = 141; y < 190; ++y) EXPECT_EQ(b.pixel(350, y), 0) << y;
  EXPECT_EQ(b.countSet(), 12);

  plotPolylinePoint(b.map, -90, 40, 6);
  EXPECT_EQ(b.pixel(350, 150), 6);
  EXPECT_EQ(b.countSet(), 22);
}

// A long line that leaves the window never reaches its edge in a straight stroke: the last
// point inside is where it stops.
TEST(PlotPolylinePoint, NothingIsDrawnOutsideTheWindow) {
  MapBench b;
  for (double x = -400; x <= 400; x += 37.3) {
    for (double y = -400; y <= 400; y += 41.1) plotPolylinePoint(b.map, x, y, 15);
    b.map.view.penDown = 0;
  }
  EXPECT_GT(b.countSet(), 0);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (!insideMapWindow(x, y)) {
        ASSERT_EQ(b.pixel(x, y), 0) << x << " " << y;
      }
}

// ---- plotDot and plotMarker ----------------------------------------------------------

TEST(PlotDot, SetsOnePixelInTheDrawingColour) {
  MapBench b;
  b.settings.mapScale = 185.0;
  setMapView(b.map, 140.0, 35.0);
  b.screen.setColour(12);
  const Projected p = projectPoint(b.map.view, 140.0, 35.0);
  plotDot(b.map, 140.0, 35.0);
  EXPECT_EQ(b.pixel(p.sx, p.sy), 12);
  EXPECT_EQ(b.countSet(), 1);
  EXPECT_EQ(b.map.view.penDown, 1);
  EXPECT_EQ(b.screen.getColour(), 12);
}

TEST(PlotDot, HiddenOrOutsideLiftsThePenAndDrawsNothing) {
  MapBench b;
  b.settings.mapScale = 513.0;
  setMapView(b.map, 125.0, 36.0);
  b.screen.setColour(12);
  // London is on the visible side of the Asia view but far left of the window.
  const Projected london = projectPoint(b.map.view, 0.0, 51.5);
  ASSERT_LE(london.D, 12.0);
  ASSERT_LT(london.sx, 225);
  b.map.view.penDown = 1;
  plotDot(b.map, 0.0, 51.5);
  EXPECT_EQ(b.map.view.penDown, 0);
  EXPECT_EQ(b.countSet(), 0);
  // Buenos Aires is behind the globe.
  ASSERT_GT(projectPoint(b.map.view, -58.4, -34.6).D, 12.0);
  b.map.view.penDown = 1;
  plotDot(b.map, -58.4, -34.6);
  EXPECT_EQ(b.map.view.penDown, 0);
  EXPECT_EQ(b.countSet(), 0);
}

// On a globe of radius 12 centred at 0 E 0 N the point (180 E, 0 N) lies at depth exactly
// 12.0: drawn; on a globe of radius 12.01 it lies at 12.01: not drawn.
TEST(PlotDot, DepthLimitIsInclusive) {
  for (double radius : {12.0, 12.01}) {
    SCOPED_TRACE(radius);
    MapBench b;
    b.settings.mapScale = radius;
    setMapView(b.map, 0.0, 0.0);
    const Projected p = projectPoint(b.map.view, 180.0, 0.0);
    ASSERT_EQ(p.D, radius);
    b.screen.setColour(3);
    plotDot(b.map, 180.0, 0.0);
    plotMarker(b.map, 180.0, 0.0, 4, 2);
    if (radius == 12.0) {
      EXPECT_EQ(b.pixel(p.sx, p.sy), 3);
      EXPECT_EQ(b.pixel(p.sx + 2, p.sy), 4);  // the marker's circle
    } else {
      EXPECT_EQ(b.countSet(), 0);
    }
  }
}

TEST(PlotMarker, CircleAroundTheProjectedPointInItsColour) {
  MapBench b;
  b.settings.mapScale = 513.0;
  setMapView(b.map, 125.0, 36.0);
  b.screen.setColour(6);
  const Projected p = projectPoint(b.map.view, 139.7, 35.7);
  plotMarker(b.map, 139.7, 35.7, 10, 3);
  EXPECT_EQ(b.map.view.penDown, 1);
  EXPECT_EQ(b.screen.getColour(), 10);  // stays the drawing colour
  EXPECT_EQ(b.pixel(p.sx + 3, p.sy), 10);
  EXPECT_EQ(b.pixel(p.sx - 3, p.sy), 10);
  EXPECT_EQ(b.pixel(p.sx, p.sy - 3), 10);
  EXPECT_EQ(b.pixel(p.sx, p.sy + 3), 10);
  EXPECT_EQ(b.pixel(p.sx, p.sy), 0);  // an outline, not a disc
  EXPECT_EQ(b.countSet(), b.countColour(10));
}

TEST(PlotMarker, HiddenOrOutsideDrawsNothingAndLiftsThePen) {
  MapBench b;
  b.settings.mapScale = 513.0;
  setMapView(b.map, 125.0, 36.0);
  b.screen.setColour(6);
  for (const auto& pt : {std::pair{0.0, 51.5}, std::pair{-58.4, -34.6}}) {
    b.map.view.penDown = 1;
    plotMarker(b.map, pt.first, pt.second, 10, 3);
    EXPECT_EQ(b.map.view.penDown, 0);
  }
  EXPECT_EQ(b.countSet(), 0);
  EXPECT_EQ(b.screen.getColour(), 6);
}

// Before any view is set there is nothing to mark; a view whose rotations are both 0 (centred
// on 90 W at the equator) shows its markers like any other.
TEST(PlotMarker, DrawnOnEverySetViewButNotBeforeOne) {
  MapBench b;
  b.settings.mapScale = 185.0;
  resetMapView(b.map.view);
  plotMarker(b.map, -90.0, 0.0, 6, 3);
  EXPECT_EQ(b.countSet(), 0);
  EXPECT_EQ(b.map.view.penDown, 0);

  setMapView(b.map, -90.0, 0.0);
  ASSERT_EQ(std::trunc(b.map.view.rotLonDeg), 0.0);
  ASSERT_EQ(std::trunc(b.map.view.rotLatDeg), 0.0);
  plotMarker(b.map, -90.0, 0.0, 6, 3);
  const Projected c = projectPoint(b.map.view, -90.0, 0.0);
  EXPECT_EQ(b.pixel(c.sx + 3, c.sy), 6);
  setMapView(b.map, -90.4, 0.6);  // both rotations under a degree
  plotMarker(b.map, -60.0, 10.0, 6, 3);
  const Projected p = projectPoint(b.map.view, -60.0, 10.0);
  EXPECT_EQ(b.pixel(p.sx + 3, p.sy), 6);
}

// The geometry core draws through the plotter interface.
TEST(MapPlotter, DrawsThroughTheMap) {
  MapBench b;
  b.settings.mapScale = 185.0;
  setMapView(b.map, 140.0, 35.0);
  MapPlotter plotter(b.map);
  Plotter& core = plotter;
  b.screen.setColour(4);
  EXPECT_EQ(core.currentColour(), 4);
  const Projected p = projectPoint(b.map.view, 140.0, 35.0);
  core.plotDot(140.0, 35.0);
  EXPECT_EQ(b.pixel(p.sx, p.sy), 4);
  core.plotMarker(140.0, 35.0, core.currentColour(), 3);
  EXPECT_EQ(b.pixel(p.sx + 3, p.sy), 4);
  core.plotMarker(140.0, 35.0, 9, 5);
  EXPECT_EQ(core.currentColour(), 9);
  EXPECT_EQ(b.pixel(p.sx + 5, p.sy), 9);
}

// A typed magnification can make the globe enormous; the pixels must still be computed and
// rejected as outside, not overflow.
TEST(PlotPolylinePoint, HugeCoordinatesAreOutside) {
  MapBench b;
  b.map.view.penDown = 1;
  plotPolylinePoint(b.map, 1e300, -1e300, 15);
  EXPECT_EQ(b.map.view.penDown, 0);
  plotPolylinePoint(b.map, std::nan(""), 0, 15);
  EXPECT_EQ(b.map.view.penDown, 0);
  EXPECT_EQ(b.countSet(), 0);
}

}  // namespace
}  // namespace saku
