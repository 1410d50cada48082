// The curves of equal magnitude and the outlines of the shadows, checked against the local
// circumstances at their own vertices, and the outlines' polygons against GDAL over a sample
// of the catalogue's central eclipses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/element_file.h"
#include "eclipse_fixture.h"
#include "eclipse_path/central_path.h"
#include "eclipse_path/converged_path.h"
#include "eclipse_path/geojson_file.h"
#include "eclipse_path/path_extras.h"
#include "local/local_circumstances.h"
#include "local/site_circumstances.h"
#include "local/site_table.h"
#include "besselian/elements.h"
#include "../support/command_output.h"
#include "../support/plane_fit.h"
#include "../support/framed_eclipse.h"

namespace saku::path_extras_test {
namespace {

struct Case {
  double year, month;
  const char* what;
};

const Case kCases[] = {
    {2024, 4, "2024-04-08 total"},         {2023, 10, "2023-10-14 annular"},
    {2021, 6, "2021-06-10 annular, polar"}, {2021, 12, "2021-12-04 total, Antarctic"},
    {2022, 10, "2022-10-25 partial"},      {2026, 8, "2026-08-12 total"},
    {2031, 11, "2031-11-14 hybrid"},       {2012, 5, "2012-05-20 annular, antimeridian"},
    // Its obscuration 0.8 turns fast by the Antarctic outline (from one node to the next by 18
    // degrees in the plane of the instant and the height).
    {1458, 7, "1458-07 Antarctic"},
};

struct Worst {
  double value = 0;
  std::string where;
  void see(double error, const std::string& at) {
    if (std::fabs(error) > std::fabs(value)) {
      value = error;
      where = at;
    }
  }
};

// The local circumstances at a place, as `saku local` computes them.
struct Place {
  GroundPoint ground;
  LocalContext local;
  Place(BesselianCore& core, double lon, double lat) : local{core, ground, LocalState{}} {
    ground.westLongitude = -lon;
    ground.latitude = lat;
    geocentricTerms(lat, 0, ground.rhoSinPhi, ground.rhoCosPhi);
  }
};

TEST(MagnitudeIsolines, EveryVertexHasItsMagnitudeAtTheMaximum) {
  // The Sun at the maximum of a line's end: on the horizon (the Earth's outline as the shadow
  // axis sees it).
  constexpr double kEndDegrees = 0.001;
  Worst magnitude, obscured, instant, end, obscuredEnd;
  int vertices = 0;
  for (const Case& c : kCases) {
    LoadedEclipse e(c.year, c.month);
    if (!e.ok) GTEST_SKIP() << "no element catalogue in data/";
    struct Line {
      IsolineQuantity quantity;
      double value;
    };
    for (const Line line : {Line{IsolineQuantity::kMagnitude, 0.2}, {IsolineQuantity::kMagnitude, 0.4},
                            {IsolineQuantity::kMagnitude, 0.6}, {IsolineQuantity::kMagnitude, 0.8},
                            {IsolineQuantity::kMagnitude, 0.95},
                            {IsolineQuantity::kObscuration, 0.2},
                            {IsolineQuantity::kObscuration, 0.5},
                            {IsolineQuantity::kObscuration, 0.8}}) {
      const auto parts = isolineParts(e.core, e.frame, line.quantity, line.value, 0.1);
      if (line.value <= 0.4) {
        EXPECT_FALSE(parts.empty()) << c.what << " " << line.value;
      }
      for (const FeatureRing& part : parts) {
        ASSERT_GE(part.size(), 2u);
        for (std::size_t i = 0; i < part.size(); ++i) {
          const FeatureVertex& v = part[i];
          ASSERT_LE(std::fabs(v.longitude), 180.0);
          Place p(e.core, v.longitude, v.latitude);
          const LocalMaximum m = findLocalMaximum(p.local, v.t, e.deltaT());
          ASSERT_TRUE(m.converged) << c.what;
          const std::string at = std::string(c.what) + " " + std::to_string(line.value) + " at " +
                                 std::to_string(v.longitude) + "," + std::to_string(v.latitude);
          ++vertices;
          if (line.quantity == IsolineQuantity::kMagnitude) {
            magnitude.see(m.magnitude - line.value, at);
            EXPECT_NEAR(m.magnitude, line.value, 0.002) << at;
          } else {
            const double o = obscuration(m.magnitude, p.local.state.A);
            obscured.see(o - line.value, at);
            EXPECT_NEAR(o, line.value, 0.002) << at;
          }
          // The vertex's instant is that maximum.
          instant.see((m.t - v.t) * 3600, at);
          EXPECT_NEAR(m.t, v.t, 10.0 / 3600) << at;
          // A line ends where its maximum is at sunrise or sunset (or on the antimeridian).
          const bool lineEnd = i == 0 || i + 1 == part.size();
          if (lineEnd && std::fabs(std::fabs(v.longitude) - 180.0) > 1e-9) {
            (line.quantity == IsolineQuantity::kMagnitude ? end : obscuredEnd).see(m.altitude, at);
            EXPECT_NEAR(m.altitude, 0.0, kEndDegrees) << at;
          }
        }
      }
    }
  }
  std::printf("  %d vertices\n", vertices);
  std::printf("  magnitude at the maximum less the isoline's: worst %.6f (tolerance 0.002) at %s\n",
              std::fabs(magnitude.value), magnitude.where.c_str());
  std::printf("  obscuration less the isoline's:              worst %.6f (tolerance 0.002) at %s\n",
              std::fabs(obscured.value), obscured.where.c_str());
  std::printf("  instant of the maximum less the vertex's:    worst %.3f s (tolerance 10) at %s\n",
              std::fabs(instant.value), instant.where.c_str());
  std::printf("  the Sun at the maximum at the lines' ends:   worst %.5f deg (tolerance %.3f) at %s\n",
              std::fabs(end.value), kEndDegrees, end.where.c_str());
  std::printf("  the same for the obscuration lines:          worst %.5f deg (tolerance %.3f) at %s\n",
              std::fabs(obscuredEnd.value), kEndDegrees, obscuredEnd.where.c_str());
}

// Over the catalogue (the first eclipse of every 97th year from -1900 to 3900, about sixty of
// every kind): every vertex of the isolines of magnitude and of obscuration 0.2, 0.5 and 0.8
// has its value at its maximum, and every end has that maximum on the horizon.
TEST(MagnitudeIsolines, HoldOverTheCatalogue) {
  constexpr double kValue = 0.002, kHorizonDegrees = 0.001;
  Worst value, horizon;
  int vertices = 0, ends = 0, eclipses = 0;
  for (int year = -1900; year <= 3900; year += 97) {
    LoadedEclipse e(year, 1 + (year % 12 + 12) % 12);
    if (!e.ok) GTEST_SKIP() << "no element catalogue in data/";
    ++eclipses;
    for (const IsolineQuantity quantity : {IsolineQuantity::kMagnitude, IsolineQuantity::kObscuration})
      for (const double level : {0.2, 0.5, 0.8})
        for (const FeatureRing& part : isolineParts(e.core, e.frame, quantity, level, 0.1))
          for (std::size_t i = 0; i < part.size(); ++i) {
            const FeatureVertex& v = part[i];
            Place p(e.core, v.longitude, v.latitude);
            const LocalMaximum m = findLocalMaximum(p.local, v.t, e.deltaT());
            ASSERT_TRUE(m.converged);
            const double got = quantity == IsolineQuantity::kMagnitude
                                   ? m.magnitude
                                   : obscuration(m.magnitude, p.local.state.A);
            const std::string at = std::to_string(year) +
                                   (quantity == IsolineQuantity::kMagnitude ? " magnitude " : " obscuration ") +
                                   std::to_string(level) + " at " + std::to_string(v.longitude) + "," +
                                   std::to_string(v.latitude);
            ++vertices;
            value.see(got - level, at);
            EXPECT_NEAR(got, level, kValue) << at;
            if ((i == 0 || i + 1 == part.size()) && std::fabs(std::fabs(v.longitude) - 180.0) > 1e-9) {
              ++ends;
              horizon.see(m.altitude, at);
              EXPECT_NEAR(m.altitude, 0.0, kHorizonDegrees) << at;
            }
          }
  }
  std::printf("  %d eclipses, %d vertices: value at the maximum worst %.6f (tolerance %.3f) at %s\n",
              eclipses, vertices, std::fabs(value.value), kValue, value.where.c_str());
  std::printf("  %d ends: the Sun at the maximum worst %.5f deg (tolerance %.3f) at %s\n", ends,
              std::fabs(horizon.value), kHorizonDegrees, horizon.where.c_str());
  EXPECT_GT(ends, 500);
}

// Ground distance (km) of p from the polyline's nearest segment, in the plane tangent at p.
double distanceToLine(const FeatureRing& line, double lon, double lat) {
  const double k = std::cos(lat * M_PI / 180.0), km = 111.19492664455873;
  double best = 1e18;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const double ax = std::remainder(line[i].longitude - lon, 360.0) * k * km;
    const double ay = (line[i].latitude - lat) * km;
    const double bx = std::remainder(line[i + 1].longitude - lon, 360.0) * k * km;
    const double by = (line[i + 1].latitude - lat) * km;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const double f = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::fmin(best, std::hypot(ax + f * dx, ay + f * dy));
  }
  return best;
}

// Each end of an isoline (but where it is cut at the antimeridian) lies on the curve of the
// maximum at sunrise or at sunset, as the exchange files carry those curves.
TEST(MagnitudeIsolines, EndOnTheCurvesOfMaximumAtSunriseOrSunset) {
  // A line ends where its place's maximum (its least distance from the axis) is on the
  // Earth's outline, as on those curves (not where its point at the vertex's instant, where
  // the cone of its value touches the place seconds from that maximum, reaches the outline, up
  // to 2 km away); the curves' segments keep within 0.1 km of them.
  constexpr double kEndKm = 0.2;
  Worst worst;
  int ends = 0;
  for (const Case& c : kCases) {
    LoadedEclipse e(c.year, c.month);
    if (!e.ok) GTEST_SKIP() << "no element catalogue in data/";
    const std::vector<PathFeature> curves = convergedPathFeatures(e.core, e.frame, 0.1);
    std::vector<const FeatureRing*> horizon;
    for (const PathFeature& f : curves)
      if (f.kind == PathFeatureKind::kMaxAtSunrise || f.kind == PathFeatureKind::kMaxAtSunset)
        for (const FeatureRing& part : f.parts) horizon.push_back(&part);
    for (const IsolineQuantity quantity : {IsolineQuantity::kMagnitude, IsolineQuantity::kObscuration})
      for (const double value : {0.2, 0.5, 0.8}) {
        for (const FeatureRing& part : isolineParts(e.core, e.frame, quantity, value, 0.1))
          for (const FeatureVertex* v : {&part.front(), &part.back()}) {
            if (std::fabs(std::fabs(v->longitude) - 180.0) < 1e-9) continue;
            double d = 1e18;
            for (const FeatureRing* h : horizon) d = std::fmin(d, distanceToLine(*h, v->longitude, v->latitude));
            const std::string at = std::string(c.what) +
                                   (quantity == IsolineQuantity::kMagnitude ? " magnitude " : " obscuration ") +
                                   std::to_string(value) + " at " + std::to_string(v->longitude) + "," +
                                   std::to_string(v->latitude);
            ++ends;
            worst.see(d, at);
            EXPECT_LT(d, kEndKm) << at;
          }
      }
  }
  std::printf("  %d ends of isolines from the curves of maximum at sunrise/sunset: worst %.4f km "
              "(tolerance %.2f) at %s\n",
              ends, worst.value, kEndKm, worst.where.c_str());
  EXPECT_GT(ends, 50);
}

TEST(ShadowOutlines, TheUmbraIsCentredOnTheCentralLineAndThePenumbraFollowsItsEdgeAndTheDayNightLine) {
  // A vertex is on the shadow's edge (its distance from the axis is the shadow's radius there,
  // within 0.25 km on the fundamental plane) or on the day/night line (the Sun's centre on the
  // horizon within 0.05 degrees, inside the shadow).
  constexpr double kEdgeKm = 0.25, kHorizonDegrees = 0.05;
  Worst centre, neither;
  int outlines = 0, clipped = 0, centred = 0, junctions = 0, gaps = 0;
  for (const Case& c : kCases) {
    LoadedEclipse e(c.year, c.month);
    if (!e.ok) GTEST_SKIP() << "no element catalogue in data/";
    std::vector<PathFeature> features;
    PathExtras extras;
    extras.isolines.clear();
    addPathExtras(e.core, e.frame, extras, 0.1, features);
    for (const PathFeature& f : features) {
      if (f.kind != PathFeatureKind::kUmbralOutline && f.kind != PathFeatureKind::kPenumbralOutline)
        continue;
      ++outlines;
      const double ut = (e.frame.utHoursAtT0 + f.instant) * 6;
      EXPECT_NEAR(ut, std::round(ut), 1e-9) << c.what << ": at whole ten minutes of UT";
      const bool umbra = f.kind == PathFeatureKind::kUmbralOutline;
      bool onNight = false;
      std::vector<PlanePoint> plane;
      for (const FeatureRing& ring : f.parts) {
        ASSERT_GE(ring.size(), 4u);
        EXPECT_EQ(ring.front().longitude, ring.back().longitude);
        EXPECT_EQ(ring.front().latitude, ring.back().latitude);
        // -1 the vertex before lay on the day/night line alone, +1 on the edge alone, 0 on
        // both (or it was the pole's closure or the antimeridian's seam).
        int before = 0;
        const FeatureVertex* previous = nullptr;
        for (const FeatureVertex& v : ring) {
          EXPECT_EQ(v.t, f.instant);
          ASSERT_LE(std::fabs(v.longitude), 180.0);
          const bool seam = previous != nullptr && std::fabs(v.longitude) == 180.0 &&
                            previous->longitude == v.longitude;
          previous = &v;
          if (std::fabs(v.latitude) == 90.0 || seam) {
            before = 0;
            if (std::fabs(v.latitude) == 90.0) continue;  // the closure through a pole
          }
          Place p(e.core, v.longitude, v.latitude);
          evaluateLocal(p.local, f.instant, e.deltaT());
          const double L = umbra ? std::fabs(p.local.state.L2) : p.local.state.L1;
          plane.push_back(PlanePoint{p.local.state.xi, p.local.state.eta, L});
          const double offEdgeKm = (p.local.state.m - L) * 6378.14;
          const double altitude = sunAltitude(p.local);
          const bool night = std::fabs(offEdgeKm) > kEdgeKm;
          onNight = onNight || night;
          const double score = std::fmin(std::fabs(offEdgeKm) / kEdgeKm,
                                         offEdgeKm < 0 ? std::fabs(altitude) / kHorizonDegrees : 1e9);
          const std::string at = std::string(c.what) + (umbra ? " umbra " : " penumbra ") +
                                 std::to_string(v.longitude) + "," + std::to_string(v.latitude);
          neither.see(score, at);
          EXPECT_LE(score, 1.0) << at << ": " << offEdgeKm << " km from the edge, the Sun at "
                                << altitude;
          // Where the ring goes over from the edge to the day/night line (or back) the two
          // meet at a vertex on both.
          const bool edge = std::fabs(offEdgeKm) <= kEdgeKm;
          const bool horizon = offEdgeKm < kEdgeKm && std::fabs(altitude) <= kHorizonDegrees;
          const int now = edge && horizon ? 0 : edge ? 1 : horizon ? -1 : 0;
          if (now != 0 && before == -now) {
            ++gaps;
            ADD_FAILURE() << at << ": the edge and the day/night line do not meet here";
          }
          if (edge && horizon) ++junctions;
          before = now;
        }
      }
      if (!umbra) continue;
      clipped += onNight;
      // On the fundamental plane the umbra's outline lies round the shadow axis, whose point
      // on the Earth is the central line's, at the shadow's radius at each point's height.
      CentralInstant axis;
      if (onNight || f.parts.size() != 1 || !centralInstant(e.core, f.instant, e.deltaT(), axis))
        continue;
      evaluateElements(e.core, f.instant);
      double cx = 0, cy = 0;
      fittedCentre(plane, cx, cy);
      const double off = std::hypot(cx - e.core.state.x, cy - e.core.state.y) * 6378.14;
      const std::string at = std::string(c.what) + " at t " + std::to_string(f.instant) +
                             ", Sun " + std::to_string(axis.altitude);
      ++centred;
      centre.see(off, at);
      EXPECT_LT(off, 1.0) << at;
    }
  }
  std::printf("  %d outlines, %d umbral ones reaching the day/night line, %d on the Earth whole\n", outlines,
              clipped, centred);
  std::printf("  umbral outline's centre from the shadow axis (fundamental plane): worst %.5f km "
              "(tolerance 1) at %s\n",
              centre.value, centre.where.c_str());
  std::printf("  vertices on both the edge and the day/night line %d; the one next to the other "
              "without such a vertex between %d (tolerance 0)\n",
              junctions, gaps);
  EXPECT_GT(junctions, 20);
  std::printf("  vertices off both the edge (0.25 km) and the day/night line (0.05 deg): worst "
              "%.3f of the tolerance (tolerance 1) at %s\n",
              neither.value, neither.where.c_str());
}

// Every outline polygon of a sample of the catalogue's central eclipses, written as GeoJSON
// and asked of GDAL (SQLite dialect, ST_IsValid): none is invalid.
TEST(ShadowOutlines, ValidForASampleOfTheCatalogueCentralEclipses) {
  if (!haveOgrinfo()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  if (!std::filesystem::exists(dataDirectory() + "/ecad22.PRN"))
    GTEST_SKIP() << "no element catalogue in data/";
  // Every 25th central eclipse (total, annular, hybrid) of the whole catalogue, and these:
  // their penumbra's edge misses the Earth for less than a step of the scan round it (a
  // tracing that split the edge there crossed the outline over itself).
  constexpr int kEvery = 25;
  const int named[][3] = {{2031, 5, 21}, {2128, 8, 25}, {3977, 5, 1}, {-853, 10, 28}, {-1257, 2, 1}};
  std::vector<EclipseRecord> chosen;
  int central = 0, namedFound = 0;
  std::string buffer;
  for (int file = 0; file < kElementFileCount; ++file) {
    const PreparedElementFile f = prepareElementFile(dataDirectory(), nullptr, file, buffer);
    ASSERT_TRUE(f.ready) << "element file " << file;
    for (const EclipseRecord& r : f.records) {
      const int type = static_cast<int>(r.type);
      if (type < kTypeCentralTotal || type > kTypeAnnularTotal) continue;
      bool isNamed = false;
      for (const auto& d : named)
        isNamed = isNamed || (r.year == d[0] && r.month == d[1] && r.day == d[2]);
      namedFound += isNamed;
      if (central++ % kEvery == 0 || isNamed) chosen.push_back(r);
    }
  }
  EXPECT_EQ(namedFound, 5);
  ASSERT_GT(chosen.size(), 100u);
  const auto dir = std::filesystem::temp_directory_path() / ("saku-outlines-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "outlines.geojson";
  std::ofstream out(file);
  out << "{\"type\":\"FeatureCollection\",\"name\":\"outlines\",\"features\":[\n";
  bool first = true;
  int polygons = 0;
  for (EclipseRecord& r : chosen) {
    FramedEclipse e(r);
    BesselianCore& core = e.core;
    const PathFrame& frame = e.frame;
    std::vector<PathFeature> features;
    PathExtras extras;
    extras.isolines.clear();
    addPathExtras(core, frame, extras, 0.1, features);
    for (const PathFeature& f : features) {
      if (!isPolygonKind(f.kind)) continue;
      for (const FeatureRing& ring : f.parts) {
        out << (first ? "" : ",\n") << "{\"type\":\"Feature\",\"properties\":{\"eclipse\":\""
            << r.year << "-" << r.month << "-" << r.day << "\",\"kind\":\""
            << pathFeatureKindName(f.kind) << "\",\"t\":" << f.instant
            << "},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
        first = false;
        for (std::size_t i = 0; i < ring.size(); ++i) {
          char xy[64];
          std::snprintf(xy, sizeof xy, "%s[%.6f,%.6f]", i ? "," : "", ring[i].longitude,
                        ring[i].latitude);
          out << xy;
        }
        out << "]]}}";
        ++polygons;
      }
    }
  }
  out << "\n]}\n";
  out.close();
  const auto report = dir / "invalid.txt";
  const std::string cmd =
      "ogrinfo -q -dialect SQLite -sql \"SELECT eclipse, kind, t FROM outlines WHERE "
      "ST_IsValid(geometry) = 0 OR ST_IsValid(geometry) IS NULL\" '" + file.string() + "' > '" +
      report.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(report);
  std::string line, text;
  int invalid = 0;
  while (std::getline(in, line)) {
    if (line.rfind("OGRFeature", 0) == 0) ++invalid;
    text += line + "\n";
  }
  std::printf("  %zu of %d central eclipses (every %dth), %d outline polygons: %d invalid "
              "(tolerance 0)\n",
              chosen.size(), central, kEvery, polygons, invalid);
  EXPECT_EQ(invalid, 0) << text;
  EXPECT_GT(polygons, 20 * static_cast<int>(chosen.size()));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace saku::path_extras_test
