// The information panel of the path map, read back from the graphics-text log of page 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/delta_t.h"
#include "path_map_rig.h"
#include "text/time_format.h"

namespace saku {
namespace {

// The worked example of the geometry core (type 2, from t = 0): greatest eclipse, contacts
// and their places at Delta T = 60 s. Only longitudes depend on Delta T.
constexpr double kGreatestT = -0.053855, kGreatestLon = -94.012372, kGreatestLat = 35.092032;
constexpr double kP1 = -2.713390, kP4 = 2.606872;
constexpr double kU1 = -1.754290, kU1Lon = -174.955386, kU1Lat = 28.778116;
constexpr double kU4 = 1.647081, kU4Lon = -34.409669, kU4Lat = 0.144056;

double exampleDeltaT() { return deltaTSeconds((2451401.5 - 2451545.0) / 36525.0); }
// A longitude of the worked example moved to the Delta T the path map computes.
double atDeltaT(double lonAt60) { return lonAt60 + 0.00417807 * (exampleDeltaT() - 60.0); }

std::string utText(const char* label, double t) {
  double h, m, s;
  hoursToHMS(11.0 + t - exampleDeltaT() / 3600.0, h, m, s);
  return strprintf("%s : %2.0f:%2.0f:%4.1f UT", label, h, m, s);
}

using Text = std::tuple<int, int, int, std::string>;  // x, y, colour, text

Text at(int column, int row, const std::string& text, int colour = 15) {
  return {PathMapRig::cellX(column), PathMapRig::cellY(row), colour, text};
}

std::vector<Text> logged(const PathMapRig& rig) {
  std::vector<Text> out;
  for (const GraphicsText& t : rig.texts()) out.emplace_back(t.x, t.y, t.colour, t.text);
  return out;
}

// "%5.1f゜ /%4.1f゜ " with the letters, as the panel writes a place in decimal degrees.
std::vector<Text> placeRow(int row, double lon, double lat) {
  return {at(11, row, strprintf("%5.1f゜ /%4.1f゜ ", std::fabs(lon), std::fabs(lat))),
          at(18, row, lon < 0 ? "W" : "E"), at(26, row, lat < 0 ? "S" : "N")};
}

// The readout of a view centre: degrees and minutes, then the letter right behind them.
std::vector<Text> readoutRow(int row, double value, const char* positive, const char* negative) {
  const double a = std::fabs(value), deg = std::floor(a), min = (a - deg) * 60.0;
  const std::string number = strprintf(" %3.0f゜%4.1f'", deg, min);
  return {at(14, row, number),
          {PathMapRig::cellX(14) + 8 * textCells(number), PathMapRig::cellY(row), 15,
           value < 0 ? negative : positive}};
}

void append(std::vector<Text>& to, const std::vector<Text>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

TEST(PathMapPanel, CentralTotalOnTheEarthView) {
  PathMapRig rig;
  rig.useRegion(kRegionEarth);
  showPathMap(rig.ctx, 0);

  const double dT = exampleDeltaT();
  std::vector<Text> expected = {
      at(2, 2, "     日蝕経路図", 3),
      at(2, 4, "DATE(UT) : 1999  8 11"),
      at(2, 5, "CENTRAL TOTAL ECLIPSE"),
      at(2, 7, "JD/Saros : 2451401.50/145"),
      at(2, 8, strprintf("Delta T  : %5.1f sec.", dT)),
      at(2, 10, "GREATEST ECLIPSE"),
      at(3, 11, utText("Time    ", kGreatestT)),
      at(3, 12, "Location :"),
  };
  append(expected, readoutRow(12, atDeltaT(kGreatestLon), " E", " W"));
  append(expected, readoutRow(13, kGreatestLat, " N", " S"));
  append(expected, {
      at(3, 14, "Ratio: 1.0397 r: 0.26750"),
      // |duration| 0.056163 h = 3 min 22.19 s; width 137.735 km
      at(3, 15, "Dura.: 3:22.2 w: 137.7km "),
      at(2, 17, "FIRST CONTACT"),
      at(3, 18, utText("Penumbra", kP1)),
      at(2, 21, "LAST CONTACT"),
      at(3, 24, utText("Penumbra", kP4)),
      at(3, 19, utText("Umbra   ", kU1)),
  });
  append(expected, placeRow(20, atDeltaT(kU1Lon), kU1Lat));
  expected.push_back(at(3, 22, utText("Umbra   ", kU4)));
  append(expected, placeRow(23, atDeltaT(kU4Lon), kU4Lat));
  EXPECT_EQ(logged(rig), expected);

  EXPECT_DOUBLE_EQ(rig.record.deltaT, dT);
  EXPECT_NEAR(rig.record.magnitude, 1.039658, 1e-6);  // the listed 0.123 is replaced
  EXPECT_NEAR(rig.ctx.state.greatestTime, kGreatestT, 1e-6);
  EXPECT_EQ(rig.run.textPageShown, 0);
  // The frame of the panel, in yellow.
  EXPECT_EQ(rig.screen.surface().pages[0].pixels[2 * kScreenWidth + 100], 6);
  EXPECT_EQ(rig.screen.surface().pages[0].pixels[375 * kScreenWidth + 220], 6);
}

// The same eclipse mirrored to the southern hemisphere and moved 200 degrees east: greatest
// eclipse at 106.0 E, 35.1 S, the umbral contacts at 25.0 E and 165.6 E.
EclipseRecord southEastRecord() {
  EclipseRecord r = exampleRecord(2);
  for (double& c : r.y) c = -c;
  for (double& c : r.d) c = -c;
  r.mu[0] -= 200.0;
  return r;
}

TEST(PathMapPanel, RegionViewsShowDecimalDegreesWithLetters) {
  const struct {
    int16_t region;
    bool south;
  } cases[] = {{kRegionAsia, false}, {kRegionEurope, true}, {kRegionCustom, true}};
  for (const auto& c : cases) {
    PathMapRig rig;
    rig.useRegion(c.region);
    rig.settings.viewLongitude = 100, rig.settings.viewLatitude = -30;
    if (c.south) rig.record = southEastRecord();
    showPathMap(rig.ctx, 0);
    const double lon = atDeltaT(kGreatestLon) + (c.south ? 200.0 : 0.0);
    const double lat = c.south ? -kGreatestLat : kGreatestLat;
    const std::vector<Text> row12 = placeRow(12, lon, lat);
    const std::vector<Text> all = logged(rig);
    // Row 12 follows the time of greatest eclipse directly; no "Location :" readout.
    auto time = std::find(all.begin(), all.end(), at(3, 11, utText("Time    ", kGreatestT)));
    ASSERT_NE(time, all.end()) << c.region;
    ASSERT_GE(all.end() - time, 4);
    EXPECT_EQ(std::vector<Text>(time + 1, time + 4), row12) << c.region;
    EXPECT_TRUE(rig.textsAt(3, 12).empty());
    EXPECT_TRUE(rig.textsAt(14, 12).empty());
    if (c.south) {
      EXPECT_EQ(rig.textsAt(11, 12), std::vector<std::string>{"106.0゜ /35.1゜ "});
      EXPECT_EQ(rig.textsAt(18, 12), std::vector<std::string>{"E"});
      EXPECT_EQ(rig.textsAt(26, 12), std::vector<std::string>{"S"});
      EXPECT_EQ(rig.textsAt(3, 14), std::vector<std::string>{"Ratio: 1.0397 r:-0.26750"});
      EXPECT_EQ(rig.textsAt(18, 20), std::vector<std::string>{"E"});
      EXPECT_EQ(rig.textsAt(26, 20), std::vector<std::string>{"S"});
    } else {
      EXPECT_EQ(rig.textsAt(11, 12), std::vector<std::string>{" 94.0゜ /35.1゜ "});
      EXPECT_EQ(rig.textsAt(18, 12), std::vector<std::string>{"W"});
      EXPECT_EQ(rig.textsAt(26, 12), std::vector<std::string>{"N"});
    }
  }
}

TEST(PathMapPanel, EarthViewReadoutInTheSouthAndEast) {
  PathMapRig rig;
  rig.record = southEastRecord();
  showPathMap(rig.ctx, 0);
  const std::vector<std::string> lon = rig.textsAt(14, 12), lat = rig.textsAt(14, 13);
  ASSERT_EQ(lon.size(), 1u);
  ASSERT_EQ(lat.size(), 1u);
  EXPECT_EQ(lat[0], "  35゜ 5.5'");
  const std::string all = rig.allText();
  EXPECT_NE(all.find(lon[0] + "\n E\n"), std::string::npos) << all;
  EXPECT_NE(all.find(lat[0] + "\n S\n"), std::string::npos) << all;
}

// Which optional lines a type shows: Ratio, Dura., the umbral contacts, or Magnitude.
TEST(PathMapPanel, LinesByEclipseType) {
  const struct {
    double type;
    const char* name;
    bool ratio, duration, umbra;
  } cases[] = {
      {1, "PARTIAL ECLIPSE", false, false, false},
      {2, "CENTRAL TOTAL ECLIPSE", true, true, true},
      {3, "CENTRAL ANNULAR ECLIPSE", true, true, true},
      {4, "ANNULAR-TOTAL ECLIPSE", true, true, true},
      {5, "NON CENTRAL-TOTAL ECLIPSE", true, false, true},
      {6, "NO CENTRAL ANNULAR ECLIPSE", true, false, true},
  };
  for (const auto& c : cases) {
    PathMapRig rig;
    rig.record = exampleRecord(c.type);
    showPathMap(rig.ctx, 0);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rig.textsAt(2, 5), std::vector<std::string>{c.name});
    const std::string all = rig.allText();
    EXPECT_EQ(all.find("Ratio:") != std::string::npos, c.ratio);
    EXPECT_EQ(all.find("Dura.:") != std::string::npos, c.duration);
    EXPECT_EQ(all.find("Umbra") != std::string::npos, c.umbra);
    EXPECT_EQ(all.find("Magnitude:") != std::string::npos, !c.ratio);
    const std::string lastPenumbra = utText("Penumbra", kP4);
    if (c.type == 1) {
      // The magnitude stands where the ratio would, the last contact moves up to row 22.
      EXPECT_EQ(rig.textsAt(3, 14),
                std::vector<std::string>{strprintf("Magnitude: %8.4f", rig.record.magnitude)});
      EXPECT_NE(rig.record.magnitude, 0.123);
      EXPECT_EQ(rig.textsAt(3, 22), std::vector<std::string>{lastPenumbra});
      EXPECT_TRUE(rig.textsAt(3, 24).empty());
      EXPECT_EQ(rig.texts().back().text, lastPenumbra);
    } else {
      EXPECT_EQ(rig.textsAt(3, 24), std::vector<std::string>{lastPenumbra});
      EXPECT_EQ(rig.textsAt(3, 22), std::vector<std::string>{utText("Umbra   ", kU4)});
      EXPECT_EQ(rig.textsAt(3, 19), std::vector<std::string>{utText("Umbra   ", kU1)});
    }
    if (c.type == 5 || c.type == 6) {
      // Not central: gamma is the axis distance, never negative, and there is no duration.
      EXPECT_GE(rig.ctx.state.gamma, 0.0);
      EXPECT_EQ(rig.ctx.state.centralDuration, 0.0);
    }
    // Markers: greatest eclipse and the two penumbral contacts, and the two umbral ones
    // unless partial; all in yellow.
    int markers = 0;
    for (const PlotEvent& e : rig.log)
      if (e.kind == PlotEvent::kMarker) {
        ++markers;
        EXPECT_EQ(e.colour, 6);
      }
    EXPECT_EQ(markers, c.umbra ? 5 : 3);
  }
}

TEST(PathMapPanel, ObserverLinesOfTheSelectionByMagnitude) {
  const struct {
    int16_t method;
    double filter, magnitude, altitude;
    bool valid, shown;
  } cases[] = {
      {2, 0.5, 0.8, 30.0, true, true},
      {2, 0.5, 0.8, -14.9, true, true},
      {2, 0.5, 0.8, -15.0, true, false},   // the Sun at -15 degrees or lower
      {2, 0.8, 0.8, 30.0, true, false},    // magnitude equal to the least magnitude
      {2, 0.5, 0.8, 30.0, false, false},   // the local maximum was not found
      {0, 0.5, 0.8, 30.0, true, false},
      {1, 0.5, 0.8, 30.0, true, false},
      {3, 0.5, 0.8, 30.0, true, false},
  };
  for (const auto& c : cases) {
    PathMapRig rig;
    rig.settings.selectionMethod = c.method;
    rig.settings.filterValue = c.filter;
    rig.site = SiteMagnitude{c.magnitude, c.altitude, c.valid};
    showPathMap(rig.ctx, 0);
    SCOPED_TRACE(testing::Message() << c.method << " " << c.filter << " " << c.altitude);
    if (c.shown) {
      EXPECT_EQ(rig.textsAt(68, 24), std::vector<std::string>{"Mag. : 0.800"});
      EXPECT_EQ(rig.textsAt(68, 25), std::vector<std::string>{strprintf("Alt. : %5.1f", c.altitude)});
    } else {
      EXPECT_TRUE(rig.textsAt(68, 24).empty());
      EXPECT_TRUE(rig.textsAt(68, 25).empty());
    }
  }
}

TEST(PathMapPanel, ADamagedRecordNeverShowsNanOrInf) {
  PathMapRig rig;
  rig.record.x[1] = std::nan("");
  rig.record.julianDay = INFINITY;
  rig.settings.stepHours = 0.5;
  showPathMap(rig.ctx, 0);
  const std::string all = rig.allText();
  EXPECT_EQ(all.find("nan"), std::string::npos) << all;
  EXPECT_EQ(all.find("inf"), std::string::npos) << all;
  EXPECT_NE(all.find("GREATEST ECLIPSE"), std::string::npos);
}

}  // namespace
}  // namespace saku
