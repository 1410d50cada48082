// The zone of the partial eclipse as the exchange files write it, for eclipses whose zone is
// hard to close: every ring closed, counterclockwise, with at least three corners, and no two
// of its edges (nor edges of two rings of the zone) crossing or touching except neighbours at
// their shared corner; closed through the pole it holds and no other; and, where gdal-bin is
// installed, valid by GDAL (ST_IsValid).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "besselian/elements.h"
#include "besselian/penumbral_limits.h"
#include "besselian/plotter.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/element_file.h"
#include "eclipse_path/converged_path.h"
#include "eclipse_path/curve_sampler.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/path_features.h"
#include "temp_dir.h"
#include "../support/command_output.h"

namespace saku {
namespace {

// An eclipse of the catalogue with its partial zone as the exchange files write it.
struct SolvedZone {
  EclipseRecord record;
  PathFrame frame;
  PathFeature zone{PathFeatureKind::kPartialZone};
};

// The eclipse of that date (false when the catalogue has none then).
bool solveZone(int year, int month, int day, SolvedZone& out) {
  ElementReader reader;
  reader.directory = std::string(SAKU_SOURCE_DIR) + "/data";
  EclipseRecord& record = out.record;
  bool found = findFirstEclipse(reader, record, year, month) == 1;
  while (found && record.day != day && record.year == year && record.month == month)
    found = readNextEclipse(reader, record) == 1;
  closeElementFile(reader);
  if (!found || record.year != year || record.month != month || record.day != day) return false;
  record.deltaT = eclipseDeltaT(record, RunSettings{});
  BesselianCore core;
  NullPlotter null;
  core.record = &record;
  core.plotter = &null;
  out.frame = solvePathFrame(core, record, 0.0);
  for (PathFeature& f : convergedPathFeatures(core, out.frame, kPathToleranceKm))
    if (f.kind == PathFeatureKind::kPartialZone) out.zone = std::move(f);
  return true;
}

double cross(const FeatureVertex& o, const FeatureVertex& a, const FeatureVertex& b) {
  return (a.longitude - o.longitude) * (b.latitude - o.latitude) -
         (a.latitude - o.latitude) * (b.longitude - o.longitude);
}

bool onSegment(const FeatureVertex& a, const FeatureVertex& b, const FeatureVertex& p) {
  return std::fmin(a.longitude, b.longitude) <= p.longitude &&
         p.longitude <= std::fmax(a.longitude, b.longitude) &&
         std::fmin(a.latitude, b.latitude) <= p.latitude &&
         p.latitude <= std::fmax(a.latitude, b.latitude);
}

// Whether the closed segments a-b and c-d have a point in common (exact orientation tests).
bool segmentsMeet(const FeatureVertex& a, const FeatureVertex& b, const FeatureVertex& c,
                  const FeatureVertex& d) {
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return true;
  return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
         (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
}

struct Edge {
  std::size_t ring, index;
  FeatureVertex a, b;
};

// The first meeting of two edges that should not meet, as text; empty when there is none.
// Neighbours on a ring share their corner and must have nothing else in common (no edge
// turning back along the one before).
std::string firstBadMeeting(const std::vector<FeatureRing>& rings) {
  std::vector<Edge> edges;
  for (std::size_t r = 0; r < rings.size(); ++r)
    for (std::size_t i = 0; i + 1 < rings[r].size(); ++i)
      edges.push_back(Edge{r, i, rings[r][i], rings[r][i + 1]});
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
    return std::fmin(x.a.longitude, x.b.longitude) < std::fmin(y.a.longitude, y.b.longitude);
  });
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    const double eEast = std::fmax(e.a.longitude, e.b.longitude);
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      const Edge& f = edges[j];
      if (std::fmin(f.a.longitude, f.b.longitude) > eEast) break;
      if (!segmentsMeet(e.a, e.b, f.a, f.b)) continue;
      if (e.ring == f.ring) {
        const std::size_t n = rings[e.ring].size() - 1;  // edges of the ring
        const std::size_t lo = std::min(e.index, f.index), hi = std::max(e.index, f.index);
        const bool neighbours = hi == lo + 1 || (lo == 0 && hi == n - 1);
        if (neighbours) {
          // Only the shared corner: neither far end lies on the other edge.
          const bool wraps = !(hi == lo + 1);
          const Edge& before = (e.index == lo) != wraps ? e : f;
          const Edge& after = &before == &e ? f : e;
          const bool turnsBack =
              (cross(before.a, before.b, after.b) == 0.0 && onSegment(before.a, before.b, after.b)) ||
              (cross(after.a, after.b, before.a) == 0.0 && onSegment(after.a, after.b, before.a));
          if (!turnsBack) continue;
        }
      }
      char text[256];
      std::snprintf(text, sizeof text,
                    "ring %zu edge %zu (%.9f %.9f)-(%.9f %.9f) meets ring %zu edge %zu "
                    "(%.9f %.9f)-(%.9f %.9f)",
                    e.ring, e.index, e.a.longitude, e.a.latitude, e.b.longitude, e.b.latitude,
                    f.ring, f.index, f.a.longitude, f.a.latitude, f.b.longitude, f.b.latitude);
      return text;
    }
  }
  return "";
}

double signedAreaOf(const FeatureRing& r) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < r.size(); ++i)
    a += r[i].longitude * r[i + 1].latitude - r[i + 1].longitude * r[i].latitude;
  return a / 2.0;
}

// GDAL's reason for the zone as one MultiPolygon: "Valid Geometry" when it is valid.
std::string gdalValidity(const PathFeature& zone) {
  TempDir dir;
  const std::string path = dir.file("zone.geojson");
  {
    std::ofstream out(path);
    out << "{\"type\":\"FeatureCollection\",\"name\":\"zone\",\"features\":[{\"type\":\"Feature\","
           "\"properties\":{},\"geometry\":{\"type\":\"MultiPolygon\",\"coordinates\":[";
    for (std::size_t i = 0; i < zone.parts.size(); ++i) {
      out << (i ? ",[[" : "[[");
      for (std::size_t k = 0; k < zone.parts[i].size(); ++k) {
        char text[64];
        std::snprintf(text, sizeof text, "%s[%.9f,%.9f]", k ? "," : "",
                      zone.parts[i][k].longitude, zone.parts[i][k].latitude);
        out << text;
      }
      out << "]]";
    }
    out << "]}}]}\n";
  }
  const std::string text =
      commandOutput("ogrinfo -ro -q '" + path + "' -dialect SQLite -sql \"SELECT "
          "ST_IsValidReason(geometry) AS reason FROM zone\" 2>&1");
  const std::string field = "reason (String) = ";
  const std::size_t at = text.find(field);
  if (at == std::string::npos) return "no answer: " + text.substr(0, 400);
  const std::size_t end = text.find('\n', at);
  return text.substr(at + field.size(), end == std::string::npos ? end : end - at - field.size());
}

struct ZoneCase {
  const char* what;
  int year, month, day;
  int pole;  // +1: the zone holds the north pole (closed through it), -1 the south, 0 neither
};

// Eclipses whose zone once failed to close cleanly, each for its own reason.
const ZoneCase kZoneCases[] = {
    // One penumbral limit, closed by the loop of the sunrise/sunset curve, which is passed
    // through the contact where its two sides meet, each solved there.
    {"one limit, the loop through a contact", 2015, 3, 20, 0},
    // The limit ends on the sunrise/sunset curve, tangent to it: the end of the limit and the
    // curve's point there are one corner.
    {"one limit meeting the loop at a cusp", 2026, 2, 17, -1},
    {"one limit meeting the loop at a cusp, southern", 1974, 6, 20, 0},
    {"one limit, across the equator", 1970, 8, 31, 0},
    // A limit that folds back in time near the limb: from the limb it runs back to the fold
    // and on from there, and the ring follows it to the limb (a chord from the loop's point at
    // the fold's instant to the fold crossed the loop).
    {"hybrid, the southern limit folds at its start, the northern at its end", 2005, 4, 8, 0},
    {"the northern limit folds at its start, the southern at its end", 1929, 11, 1, 0},
    {"folds of both limits, the northern near the pole", 2005, 10, 3, 0},
    {"the southern limit folds at its start in the tropics, the northern at its end", 2010, 1,
     15, 0},
    {"hybrid, a limit folding near the south pole", 2023, 4, 20, 0},
    // The limit's end and the loop's point there solved some 1e-6 degrees apart.
    {"its end and the loop's point far apart", 2168, 1, 10, 0},
    // The zone round a pole: closed along the antimeridian up to the pole and back.
    {"round the north pole, the southern limit folding at its end", 2026, 8, 12, +1},
    {"round the south pole, the northern limit folding at its start", 2003, 11, 23, -1},
};

class PartialZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(PartialZone, RingsClosedCounterclockwiseAndSimple) {
  const ZoneCase& c = GetParam();
  SolvedZone solved;
  if (!solveZone(c.year, c.month, c.day, solved)) GTEST_SKIP() << "no element files in data/";
  const PathFeature& zone = solved.zone;
  ASSERT_FALSE(zone.parts.empty()) << c.what;
  std::size_t vertices = 0;
  for (const FeatureRing& r : zone.parts) {
    ASSERT_GE(r.size(), 4u) << c.what;
    EXPECT_EQ(r.front().longitude, r.back().longitude) << c.what;
    EXPECT_EQ(r.front().latitude, r.back().latitude) << c.what;
    EXPECT_GT(signedAreaOf(r), 0.0) << c.what;
    for (const FeatureVertex& v : r) {
      EXPECT_GE(v.longitude, -180.0);
      EXPECT_LE(v.longitude, 180.0);
      EXPECT_LE(std::fabs(v.latitude), 90.0);
    }
    vertices += r.size();
  }
  EXPECT_EQ(firstBadMeeting(zone.parts), "") << c.what;
  // Closed through the pole it holds, and touching no other.
  bool north = false, south = false;
  for (const FeatureRing& r : zone.parts)
    for (const FeatureVertex& v : r) {
      north = north || v.latitude == 90.0;
      south = south || v.latitude == -90.0;
    }
  EXPECT_EQ(north, c.pole > 0) << c.what;
  EXPECT_EQ(south, c.pole < 0) << c.what;
  if (std::system("ogrinfo --version > /dev/null 2>&1") == 0) {
    EXPECT_EQ(gdalValidity(zone), "Valid Geometry") << c.what;
  }
  std::printf("%04d-%02d-%02d %s: %zu rings, %zu vertices\n", c.year, c.month, c.day, c.what,
              zone.parts.size(), vertices);
}

// Every corner of the zone lies, at its instant, on one of the curves that bound it: a
// penumbral limit (either root by a cusp) or the penumbra's edge on the outline (either side);
// apart from the corners the map adds, on the antimeridian and at a pole.
TEST_P(PartialZone, CornersLieOnTheirCurves) {
  const ZoneCase& c = GetParam();
  SolvedZone solved;
  if (!solveZone(c.year, c.month, c.day, solved)) GTEST_SKIP() << "no element files in data/";
  BesselianCore core;
  NullPlotter null;
  core.record = &solved.record;
  core.plotter = &null;
  const double deltaT = solved.frame.deltaT;
  constexpr double kToleranceKm = 0.002;  // corners where two curves meet are one within 1 m
  double worst = 0;
  std::size_t corners = 0;
  std::string worstAt = "none";
  for (const FeatureRing& r : solved.zone.parts)
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
      const FeatureVertex& v = r[i];
      if (std::fabs(v.longitude) == 180.0 || std::fabs(v.latitude) == 90.0) continue;
      evaluateElements(core, v.t);
      const GeoPoint at{v.longitude, v.latitude};
      double nearest = 1e9;
      for (int16_t side : {int16_t{+1}, int16_t{-1}}) {
        GeoPoint p;
        if (penumbralLimitPoint(core, side, deltaT, kConverged, p) == kPointFound)
          nearest = std::fmin(nearest, sampling::distanceKm(at, p));
        if (penumbralLimitInnerPoint(core, side, deltaT, kConverged, p) == kPointFound)
          nearest = std::fmin(nearest, sampling::distanceKm(at, p));
        if (shadowEdgeOnOutline(core, Shadow::kPenumbra, side, deltaT, kConverged.tolerance, p) ==
            kPointFound)
          nearest = std::fmin(nearest, sampling::distanceKm(at, p));
      }
      ++corners;
      if (nearest > worst) {
        worst = nearest;
        char text[96];
        std::snprintf(text, sizeof text, "%.6f %.6f t %.9f", v.longitude, v.latitude, v.t);
        worstAt = text;
      }
    }
  std::printf("%04d-%02d-%02d: %zu corners, worst %.2e km from its curve (tolerance %.3f) at %s\n",
              c.year, c.month, c.day, corners, worst, kToleranceKm, worstAt.c_str());
  EXPECT_GT(corners, 100u) << c.what;
  EXPECT_LE(worst, kToleranceKm) << c.what << " " << worstAt;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PartialZone, ::testing::ValuesIn(kZoneCases),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) {
                           char name[32];
                           std::snprintf(name, sizeof name, "Of%04d_%02d_%02d", info.param.year,
                                         info.param.month, info.param.day);
                           return std::string(name);
                         });

}  // namespace
}  // namespace saku
