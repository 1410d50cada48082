// The drawing of the map: graticule per display type, outline, clipping to the window.
//
// The graticule is read back from the screen along two paths that cross only open ocean in
// a view from below the south pole (so no coastline hides a grid line): a ring at about
// 57.6 S, crossed once by every meridian, and the screen row from the pole to the rim along
// 82.5 W, crossed once by every parallel.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "map/map_view.h"
#include "map_fixture.h"

namespace saku {
namespace {

using testing::MapBench;

// A maximal stretch of grid-coloured pixels along a path.
struct GridRun {
  std::set<int> colours;
  double angle = 0;  // degrees, for the ring: where the run starts, anticlockwise from right
};

bool isGrid(int colour) { return colour != 0 && colour != 15; }

// South-pole view with 82.5 W pointing left, along screen row 190.
void drawFromBelow(MapBench& b, int16_t displayType) {
  b.showRegion(kRegionEarth, 185.0, 7.5, -90.0, displayType);
}

// The ring of radius 99 pixels about the globe centre, as a 4-connected pixel path (so that
// no line can slip through it diagonally), split into runs of grid colours.
std::vector<GridRun> ringRuns(const MapBench& b) {
  const double r = 99.0;
  std::vector<std::pair<int, int>> path;
  std::vector<double> angles;
  const int steps = 20000;
  for (int i = 0; i < steps; ++i) {
    const double th = 2 * std::numbers::pi * i / steps;
    const int x = static_cast<int>(std::lround(440 + r * std::cos(th)));
    const int y = static_cast<int>(std::lround(190 - r * std::sin(th)));
    if (!path.empty()) {
      auto [px, py] = path.back();
      if (px == x && py == y) continue;
      if (px != x && py != y) {
        path.push_back({x, py});
        angles.push_back(th * 180 / std::numbers::pi);
      }
    }
    path.push_back({x, y});
    angles.push_back(th * 180 / std::numbers::pi);
  }
  // Start the walk on a background pixel so that no run is split by the wrap-around.
  std::size_t start = 0;
  while (start < path.size() && isGrid(b.pixel(path[start].first, path[start].second))) ++start;
  std::vector<GridRun> runs;
  bool in = false;
  for (std::size_t k = 0; k < path.size(); ++k) {
    const std::size_t i = (start + k) % path.size();
    const int c = b.pixel(path[i].first, path[i].second);
    if (isGrid(c)) {
      if (!in) runs.push_back({{}, angles[i]});
      in = true;
      runs.back().colours.insert(c);
    } else {
      in = false;
    }
  }
  return runs;
}

// Row 190 from 20 pixels left of the pole out to past the rim.
std::vector<GridRun> rowRuns(const MapBench& b) {
  std::vector<GridRun> runs;
  bool in = false;
  for (int x = 420; x >= 250; --x) {
    const int c = b.pixel(x, 190);
    if (isGrid(c)) {
      if (!in) runs.push_back({});
      in = true;
      runs.back().colours.insert(c);
    } else {
      in = false;
    }
  }
  return runs;
}

struct GraticuleCase {
  int16_t displayType;
  int meridianCircles;    // each crosses the ring twice
  int highlightColour;    // Greenwich / 180 degree circle
  int parallelsCrossed;   // south of the equator and the equator itself
  int equatorColour;
};

TEST(DrawMap, GraticulePerDisplayType) {
  const GraticuleCase cases[] = {
      {0, 12, 9, 9, 9},
      {1, 12, 2, 9, 4},
      {2, 12, 2, 9, 4},
      {3, 6, 9, 3, 9},
  };
  for (const GraticuleCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "displayType " << c.displayType);
    MapBench b;
    drawFromBelow(b, c.displayType);

    const std::vector<GridRun> ring = ringRuns(b);
    ASSERT_EQ(static_cast<int>(ring.size()), 2 * c.meridianCircles);
    std::vector<double> highlighted;
    for (const GridRun& r : ring) {
      ASSERT_EQ(r.colours.size(), 1u);
      const int colour = *r.colours.begin();
      if (colour == c.highlightColour)
        highlighted.push_back(r.angle);
      else
        EXPECT_EQ(colour, 1) << r.angle;
    }
    // Greenwich points up and a little left (97.5 degrees), the 180th meridian opposite.
    ASSERT_EQ(highlighted.size(), 2u);
    for (double a : highlighted) {
      const double m = std::fmod(a + 360, 360);
      EXPECT_TRUE(std::fabs(m - 97.5) < 1.0 || std::fabs(m - 277.5) < 1.0) << m;
    }

    const std::vector<GridRun> row = rowRuns(b);
    ASSERT_EQ(static_cast<int>(row.size()), c.parallelsCrossed);
    for (std::size_t i = 0; i + 1 < row.size(); ++i)
      EXPECT_EQ(row[i].colours, std::set<int>{1}) << "parallel " << i;
    // The equator lies on the rim, over the outline.
    EXPECT_TRUE(row.back().colours.count(c.equatorColour)) << "equator";
  }
}

TEST(DrawMap, DisplayType4DrawsOnlyTheOutline) {
  MapBench b;
  drawFromBelow(b, 4);
  EXPECT_TRUE(ringRuns(b).empty());
  const std::vector<GridRun> row = rowRuns(b);
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0].colours, std::set<int>{1});
}

// The far side of a grid circle is not drawn: in display type 1 the Greenwich / 180 degree
// circle has a colour of its own, and every pixel of it lies on the part of those two
// meridians that is in front or at most 14 pixels behind the limb.
TEST(DrawMap, FarSideOfTheGraticuleIsHidden) {
  MapBench b;
  b.showRegion(kRegionEarth, 185.0, 60.0, 30.0, 1);
  std::set<std::pair<int, int>> front;
  for (double lon : {0.0, 180.0})
    for (double lat = -90; lat <= 90; lat += 0.05) {
      const Projected p = projectPoint(b.map.view, lon, lat);
      if (p.D <= 14.0) front.insert({p.sx, p.sy});
    }
  int drawn = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (b.pixel(x, y) != 2) continue;
      ++drawn;
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx) near = front.count({x + dx, y + dy}) > 0;
      EXPECT_TRUE(near) << x << " " << y;
    }
  EXPECT_GT(drawn, 300);  // half an ellipse of semi-axes 185 and about 160
}

// What a whole page holds: graticule colours of the display type, outline 1, coastlines 15.
TEST(DrawMap, ColoursOnThePage) {
  const std::pair<int16_t, std::set<int>> cases[] = {
      {0, {0, 1, 9, 15}},
      {1, {0, 1, 2, 4, 15}},
      {2, {0, 1, 2, 4, 15}},
      {3, {0, 1, 9, 15}},
      {4, {0, 1, 15}},
  };
  for (const auto& [displayType, colours] : cases) {
    SCOPED_TRACE(::testing::Message() << "displayType " << displayType);
    MapBench b;
    b.showRegion(kRegionEarth, 185.0, 140.0, 35.0, displayType);
    EXPECT_EQ(b.coloursOnPage(), colours);
    EXPECT_FALSE(b.screen.console().cursorOn);
  }
}

// Display type 4 keeps exactly the outline of type 0 under the coastlines: with the graticule
// gone, every pixel of colour 1 lies on the rim.
TEST(DrawMap, OutlineIsTheRim) {
  MapBench b;
  b.showRegion(kRegionEarth, 185.0, 140.0, 35.0, 4);
  std::set<int> sectors;  // 2-degree sectors of the rim that are drawn
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const int c = b.pixel(x, y);
      const double r = std::hypot(x - 440.0, y - 190.0);
      // chords of 7.5 degrees (0.4 px inside) and truncated pixels (up to 1 px each way)
      if (c == 1) {
        EXPECT_NEAR(r, 185.0, 2.0) << x << " " << y;
      }
      if (c != 0 && std::fabs(r - 185.0) <= 2.0) {
        const double a = std::atan2(190.0 - y, x - 440.0) * 180 / std::numbers::pi + 180;
        sectors.insert(static_cast<int>(a / 2) % 180);
      }
    }
  EXPECT_EQ(sectors.size(), 180u);  // the whole circle, not a few chords
}

// The Earth disc lies inside the window, so only the depth test removes points: nothing is
// drawn beyond the rim. The Asia and Europe discs overflow the window and are cut at its edges.
TEST(DrawMap, StaysInsideTheDiscAndTheWindow) {
  struct RegionCase {
    int16_t region;
    double radius, lon, lat;
  };
  const RegionCase cases[] = {
      {kRegionEarth, 185.0, 140.0, 35.0},
      {kRegionEarth, 185.0, -90.0, -30.0},
      {kRegionAsia, 513.0, 125.0, 36.0},
      {kRegionEurope, 437.0, 25.0, 40.0},
      {kRegionCustom, 2 * 513.0, 139.7, 35.7},
  };
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lon << " " << c.lat << " R " << c.radius);
    MapBench b;
    b.showRegion(c.region, c.radius, c.lon, c.lat, 0);
    int inside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        if (b.pixel(x, y) == 0) continue;
        ASSERT_TRUE(insideMapWindow(x, y)) << x << " " << y;
        ASSERT_LE(std::hypot(x - 440.0, y - 190.0), c.radius + 1.5) << x << " " << y;
        ++inside;
      }
    EXPECT_GT(inside, 1000);
  }
}

// The Antarctic outline crosses the date line over the Ross Sea with one short step and
// keeps to the ice front, which nowhere comes within 11 degrees of the pole: seen from below
// the pole, no coastline pixel lies within 185 sin 11 = 35 pixels of it, but the Ross Sea
// step itself is drawn (a white pixel on the chord between 170 E and 160 W).
TEST(DrawMap, AntarcticaKeepsAwayFromThePole) {
  MapBench b;
  b.showRegion(kRegionEarth, 185.0, 7.5, -90.0, 4);
  int nearPole = 0;
  for (int y = 190 - 35; y <= 190 + 35; ++y)
    for (int x = 440 - 35; x <= 440 + 35; ++x)
      if ((x - 440) * (x - 440) + (y - 190) * (y - 190) <= 35 * 35 && b.pixel(x, y) == 15)
        ++nearPole;
  EXPECT_EQ(nearPole, 0);

  const Projected west = projectPoint(b.map.view, 170.0, -77.5);
  const Projected east = projectPoint(b.map.view, -160.0, -78.1);
  const int mx = (west.sx + east.sx) / 2, my = (west.sy + east.sy) / 2;
  int onChord = 0;
  for (int y = my - 1; y <= my + 1; ++y)
    for (int x = mx - 1; x <= mx + 1; ++x) onChord += b.pixel(x, y) == 15;
  EXPECT_GT(onChord, 0);
}

// Taking new settings lifts the pen even in the middle of a line.
TEST(DrawMap, PenIsLiftedAtTheStartOfTheMap) {
  MapBench b;
  b.settings.mapScale = 185.0;
  setMapView(b.map, 140.0, 35.0);
  plotPolylinePoint(b.map, -200, 0, 15);  // stale pen position far left (outside)
  plotPolylinePoint(b.map, 0, 0, 15);     // and a line start at the centre
  ASSERT_EQ(b.map.view.penDown, 1);
  b.screen.clearGraphicsPage();
  drawMap(b.map);
  // The first circle does not start with a line from the centre.
  MapBench fresh;
  fresh.showRegion(kRegionEarth, 185.0, 140.0, 35.0, 0);
  EXPECT_EQ(b.page().pixels, fresh.page().pixels);
}

}  // namespace
}  // namespace saku
