// The path as GeoJSON and KML, read back by GDAL (ogrinfo, Debian gdal-bin): the layers, the
// kinds of feature and their geometry types for eclipses of every kind, across the
// antimeridian and over Antarctica, with no vertex off the Earth.
#include "eclipse_path/geojson_file.h"
#include "eclipse_path/kml_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "batch/eclipse_dates.h"
#include "batch/session.h"
#include "besselian/plotter.h"
#include "catalogue/calendar.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/element_file.h"
#include "screen/screen_layer.h"
#include "eclipse_path/converged_path.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/path_features.h"
#include "temp_dir.h"
#include "../support/command_output.h"

namespace saku {
namespace {

struct SolvedPath {
  EclipseRecord record;
  PathCurves curves;
  std::vector<PathFeature> features;  // as the exchange files write them
  double midnightJd = 0;  // 0h UT of the eclipse's date
};

bool solveCatalogueEclipse(int year, int month, SolvedPath& out) {
  ElementReader reader;
  reader.directory = std::string(SAKU_SOURCE_DIR) + "/data";
  if (findFirstEclipse(reader, out.record, year, month) != 1) return false;
  closeElementFile(reader);
  out.record.deltaT = eclipseDeltaT(out.record, RunSettings{});
  BesselianCore core;
  NullPlotter null;
  core.record = &out.record;
  core.plotter = &null;
  out.curves = solvePathCurves(core, out.record, 0.0, 1.0 / 60);
  out.features = convergedPathFeatures(core, out.curves.frame, kPathToleranceKm);
  const EclipseDate d = eclipseDateUT(out.record);
  out.midnightJd = jdFromCalendar(static_cast<int>(d.year), static_cast<int>(d.month),
                                  static_cast<int>(d.day));
  return true;
}

// The texts of the instants as `saku path` writes them: ISO 8601, proleptic Gregorian.
InstantText instantTextOf(const SolvedPath& p) {
  const batch::CivilDate day = batch::eclipseDay(p.record);
  return InstantText{jdFromCalendar(day.year, day.month, day.day), p.curves.frame.utHoursAtT0};
}

// What ogrinfo sees in a file: its layers, the geometry type of each feature kind, the
// points and instants of each single line, and the extent.
struct GdalView {
  std::set<std::string> layers;
  std::map<std::string, std::string> geometryOfKind;
  std::map<std::string, int> pointsOfKind, timesOfKind;
  double minLon = 1e9, maxLon = -1e9, minLat = 1e9, maxLat = -1e9;
  std::string text;
};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// The rest of `line` after `prefix`, if it begins with it.
bool after(const std::string& line, const std::string& prefix, std::string& rest) {
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  rest = line.substr(prefix.size());
  return true;
}

// The rest of `line` after one or more blanks and then `prefix`.
bool afterIndent(const std::string& line, const std::string& prefix, std::string& rest) {
  const std::size_t text = line.find_first_not_of(" \t\r\n\v\f");
  if (text == 0 || text == std::string::npos) return false;
  return after(line.substr(text), prefix, rest);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number of ogrinfo's extent, -?[0-9.]+, read from `text` at `at`, which moves past it.
bool extentNumber(const std::string& text, std::size_t& at, double& value) {
  const std::size_t begin = at;
  if (at < text.size() && text[at] == '-') ++at;
  const std::size_t digits = at;
  while (at < text.size() && (isDigit(text[at]) || text[at] == '.')) ++at;
  if (at == digits) return false;
  value = std::stod(text.substr(begin, at - begin));
  return true;
}

bool literal(const std::string& text, std::size_t& at, const char* what) {
  const std::string w(what);
  if (text.compare(at, w.size(), w) != 0) return false;
  at += w.size();
  return true;
}

// "Extent: (minLon, minLat) - (maxLon, maxLat)", the whole line.
bool readExtent(const std::string& line, double (&e)[4]) {
  std::size_t at = 0;
  return literal(line, at, "Extent: (") && extentNumber(line, at, e[0]) &&
         literal(line, at, ", ") && extentNumber(line, at, e[1]) &&
         literal(line, at, ") - (") && extentNumber(line, at, e[2]) &&
         literal(line, at, ", ") && extentNumber(line, at, e[3]) && literal(line, at, ")") &&
         at == line.size();
}

// An indented geometry summary, "  LINESTRING : 195 points" or "  MULTILINESTRING : 2
// geometries:": its type, and its points when it gives them (-1 when not). The parts of a
// multi-geometry stand unindented below it and are not summaries of a feature.
bool readGeometry(const std::string& line, std::string& type, int& points) {
  for (const char* name :
       {"POINT", "LINESTRING", "MULTILINESTRING", "POLYGON", "MULTIPOLYGON"}) {
    std::string rest;
    if (!afterIndent(line, name, rest)) continue;
    const char next = rest.empty() ? ' ' : rest[0];
    if (isDigit(next) || (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') ||
        next == '_')
      continue;  // a longer word
    type = name;
    points = -1;
    std::size_t at = 0;
    if (literal(rest, at, " : ")) {
      const std::size_t digits = at;
      while (at < rest.size() && isDigit(rest[at])) ++at;
      if (at > digits && literal(rest, at, " points"))
        points = std::stoi(rest.substr(digits, at - digits));
    }
    return true;
  }
  return false;
}

GdalView readWithGdal(const std::string& path) {
  GdalView v;
  v.text = commandOutput("ogrinfo -ro -al -geom=SUMMARY '" + path + "' 2>&1");
  std::istringstream in(v.text);
  std::string line, kind, rest, type;
  int times = -1, points = -1;
  double e[4];
  // The lines are read with plain string searches: the instants of a feature make one line
  // of many kilobytes.
  while (std::getline(in, line)) {
    if (after(line, "Layer name: ", rest)) v.layers.insert(rest);
    if (afterIndent(line, "kind (String) = ", rest) && !rest.empty() &&
        rest.find_first_of(" \t\r\n\v\f") == std::string::npos)
      kind = rest;
    if (afterIndent(line, "times_ut (", rest)) {
      const std::size_t value = rest.rfind(") = ");
      if (value != std::string::npos) times = count(rest.substr(value), "Z\"");
    }
    if (readGeometry(line, type, points) && !kind.empty()) {
      v.geometryOfKind[kind] = type;
      if (points >= 0) v.pointsOfKind[kind] = points;
      if (times >= 0) v.timesOfKind[kind] = times;
      kind.clear();
      times = -1;
    }
    if (readExtent(line, e)) {
      v.minLon = std::fmin(v.minLon, e[0]);
      v.minLat = std::fmin(v.minLat, e[1]);
      v.maxLon = std::fmax(v.maxLon, e[2]);
      v.maxLat = std::fmax(v.maxLat, e[3]);
    }
  }
  return v;
}

// GDAL's own validity test of the umbral path (SQLite dialect with SpatiaLite).
std::string umbralPathValidity(const std::string& path) {
  const std::string out =
      commandOutput("ogrinfo -ro -q '" + path + "' -dialect SQLite -sql \"SELECT ST_IsValid(geometry) AS "
          "valid FROM eclipse_path WHERE kind = 'umbral_path'\" 2>&1");
  const std::string field = "valid (Integer) = ";
  const std::size_t at = out.find(field);
  if (at == std::string::npos) return "unknown";
  const std::size_t begin = at + field.size();
  std::size_t end = begin;
  while (end < out.size() && (isDigit(out[end]) || out[end] == '-')) ++end;
  if (end == begin) return "unknown";
  return out.substr(begin, end - begin);
}

const char* const kLine = "LINE";  // LINESTRING or MULTILINESTRING: gaps and the antimeridian
const char* const kArea = "AREA";  // POLYGON or MULTIPOLYGON

struct GdalCase {
  const char* name;
  int year, month;
  std::map<std::string, std::string> kinds;  // every kind present -> its geometry type
};

const GdalCase kCases[] = {
    {"total_2024_04_08", 2024, 4,
     {{"central_line", "LINESTRING"}, {"umbral_limit_north", "LINESTRING"},
      {"umbral_limit_south", "LINESTRING"}, {"umbral_path", "POLYGON"},
      {"penumbral_limit_north", kLine}, {"penumbral_limit_south", kLine},
      {"rise_set_curve", kLine}, {"max_at_sunrise", kLine}, {"max_at_sunset", kLine},
      {"partial_zone", kArea}, {"greatest_eclipse", "POINT"}}},
    {"annular_2023_10_14", 2023, 10,
     {{"central_line", "LINESTRING"}, {"umbral_limit_north", "LINESTRING"},
      {"umbral_limit_south", "LINESTRING"}, {"umbral_path", "POLYGON"},
      {"penumbral_limit_north", kLine}, {"penumbral_limit_south", kLine},
      {"rise_set_curve", kLine}, {"max_at_sunrise", kLine}, {"max_at_sunset", kLine},
      {"partial_zone", kArea}, {"greatest_eclipse", "POINT"}}},
    // Solved to its end, the path crosses the date line just before sunset; the umbral path is
    // one polygon for each phase of a hybrid, annular, total, annular, and two of them are cut
    // on the date line.
    {"hybrid_2023_04_20", 2023, 4,
     {{"central_line", "MULTILINESTRING"}, {"umbral_limit_north", "MULTILINESTRING"},
      {"umbral_limit_south", "MULTILINESTRING"}, {"umbral_path", "MULTIPOLYGON"},
      {"penumbral_limit_north", kLine}, {"penumbral_limit_south", kLine},
      {"rise_set_curve", kLine}, {"max_at_sunrise", kLine}, {"max_at_sunset", kLine},
      {"partial_zone", kArea}, {"greatest_eclipse", "POINT"}}},
    // A partial eclipse: no central line, no umbra; only the southern penumbral limit is on
    // the Earth.
    {"partial_2022_10_25", 2022, 10,
     {{"penumbral_limit_south", kLine}, {"rise_set_curve", kLine}, {"max_at_sunrise", kLine},
      {"max_at_sunset", kLine}, {"partial_zone", kArea}, {"greatest_eclipse", "POINT"}}},
    // The path crosses the date line: the lines are cut there, the path is two polygons.
    {"antimeridian_2012_05_20", 2012, 5,
     {{"central_line", "MULTILINESTRING"}, {"umbral_limit_north", "MULTILINESTRING"},
      {"umbral_limit_south", "MULTILINESTRING"}, {"umbral_path", "MULTIPOLYGON"},
      {"penumbral_limit_south", kLine}, {"rise_set_curve", kLine}, {"max_at_sunrise", kLine},
      {"max_at_sunset", kLine}, {"partial_zone", kArea}, {"greatest_eclipse", "POINT"}}},
    {"antarctic_2021_12_04", 2021, 12,
     {{"central_line", "LINESTRING"}, {"umbral_limit_north", "LINESTRING"},
      {"umbral_limit_south", "LINESTRING"}, {"umbral_path", "POLYGON"},
      {"penumbral_limit_north", kLine}, {"rise_set_curve", kLine}, {"max_at_sunrise", kLine},
      {"max_at_sunset", kLine}, {"partial_zone", kArea}, {"greatest_eclipse", "POINT"}}},
};

void expectKinds(const GdalView& v, const GdalCase& c, const char* format) {
  SCOPED_TRACE(format);
  std::set<std::string> seen, expected;
  for (const auto& [kind, geometry] : v.geometryOfKind) seen.insert(kind);
  for (const auto& [kind, geometry] : c.kinds) expected.insert(kind);
  EXPECT_EQ(seen, expected) << v.text.substr(0, 2000);
  for (const auto& [kind, geometry] : c.kinds) {
    if (!v.geometryOfKind.count(kind)) continue;
    const std::string& got = v.geometryOfKind.at(kind);
    if (geometry == std::string(kLine))
      EXPECT_TRUE(got == "LINESTRING" || got == "MULTILINESTRING") << kind << " " << got;
    else if (geometry == std::string(kArea))
      EXPECT_TRUE(got == "POLYGON" || got == "MULTIPOLYGON") << kind << " " << got;
    else
      EXPECT_EQ(got, geometry) << kind;
  }
  // No vertex off the Earth.
  EXPECT_GE(v.minLon, -180.0);
  EXPECT_LE(v.maxLon, 180.0);
  EXPECT_GE(v.minLat, -90.0);
  EXPECT_LE(v.maxLat, 90.0);
}

TEST(PathFiles, GeoJsonAndKmlReadBackByGdal) {
  if (!haveOgrinfo()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  for (const GdalCase& c : kCases) {
    SCOPED_TRACE(c.name);
    SolvedPath p;
    if (!solveCatalogueEclipse(c.year, c.month, p)) GTEST_SKIP() << "no element files in data/";
    TempDir dir;
    const std::string json = dir.file(std::string(c.name) + ".geojson");
    const std::string kml = dir.file(std::string(c.name) + ".kml");
    std::ofstream(json) << pathGeoJson(p.curves.frame, p.features, c.name, c.name, instantTextOf(p));
    std::ofstream(kml) << pathKml(p.curves.frame, p.features, p.record, c.name, c.name, instantTextOf(p));

    const GdalView j = readWithGdal(json);
    EXPECT_EQ(j.layers, std::set<std::string>{"eclipse_path"});
    expectKinds(j, c, "GeoJSON");
    // Every vertex of a single line has its instant.
    for (const auto& [kind, points] : j.pointsOfKind) {
      ASSERT_TRUE(j.timesOfKind.count(kind)) << kind;
      EXPECT_EQ(j.timesOfKind.at(kind), points) << kind;
    }
    if (c.kinds.count("umbral_path")) {
      EXPECT_EQ(umbralPathValidity(json), "1");
    }

    const GdalView k = readWithGdal(kml);
    EXPECT_EQ(k.layers, std::set<std::string>{c.name});  // the Document
    expectKinds(k, c, "KML");
  }
}

// Lines are cut on the antimeridian: no step of a part is longer than 180 degrees of
// longitude, and a part that ends on it is followed by one that begins on the other side at
// the same latitude and instant.
TEST(PathFiles, LinesAreCutOnTheAntimeridian) {
  SolvedPath p;
  if (!solveCatalogueEclipse(2012, 5, p)) GTEST_SKIP() << "no element files in data/";
  int cuts = 0;
  for (const PathFeature& f : p.features) {
    if (isPolygonKind(f.kind) || f.kind == PathFeatureKind::kGreatestEclipse) continue;
    // The sunrise/sunset curve is a loop: one side forward in time, the other back.
    const bool loop = f.kind == PathFeatureKind::kRiseSetCurve;
    // An umbral limit that turns at a cusp short of the limb runs back in time from it to
    // the limb: at the very start or end of the line, for less than a second.
    const bool limit = f.kind == PathFeatureKind::kUmbralLimitNorth ||
                       f.kind == PathFeatureKind::kUmbralLimitSouth;
    for (std::size_t i = 0; i < f.parts.size(); ++i) {
      const FeatureRing& part = f.parts[i];
      ASSERT_GE(part.size(), 2u);
      std::size_t first = 1, last = part.size();
      if (limit && i == 0)
        while (first < part.size() && part[first].t < part[first - 1].t) ++first;
      if (limit && i + 1 == f.parts.size())
        while (last > first && part[last - 1].t < part[last - 2].t) --last;
      EXPECT_LT(part[0].t - part[first - 1].t, 1.0 / 3600.0);
      EXPECT_LT(part[last - 1].t - part.back().t, 1.0 / 3600.0);
      for (std::size_t k = 1; k < part.size(); ++k) {
        EXPECT_LE(std::fabs(part[k].longitude - part[k - 1].longitude), 180.0);
        if (!loop && k >= first && k < last) {
          EXPECT_GE(part[k].t, part[k - 1].t) << k;
        }
      }
      if (i + 1 < f.parts.size() && std::fabs(part.back().longitude) == 180.0) {
        const FeatureVertex& next = f.parts[i + 1].front();
        EXPECT_EQ(next.longitude, -part.back().longitude);
        EXPECT_EQ(next.latitude, part.back().latitude);
        EXPECT_EQ(next.t, part.back().t);
        ++cuts;
      }
    }
  }
  EXPECT_GE(cuts, 3);  // the central line and both limits at least
}

// The instants run on across midnight: 2012 May 20 ends on May 21 in UT.
TEST(PathFiles, InstantsFollowTheDateAcrossMidnight) {
  SolvedPath p;
  if (!solveCatalogueEclipse(2012, 5, p)) GTEST_SKIP() << "no element files in data/";
  const InstantText text = instantTextOf(p);
  EXPECT_EQ(text(p.curves.frame.greatest.t), "2012-05-20T23:52:37.6Z");  // as saku eclipses
  EXPECT_EQ(text(p.curves.frame.firstPenumbralContact).substr(0, 16), "2012-05-20T20:55");
  EXPECT_EQ(text(p.curves.frame.lastPenumbralContact).substr(0, 16), "2012-05-21T02:49");
  SolvedPath total;
  ASSERT_TRUE(solveCatalogueEclipse(2024, 4, total));
  EXPECT_EQ(instantTextOf(total)(total.curves.frame.greatest.t).substr(0, 16),
            "2024-04-08T18:17");
}

TEST(PathFiles, KmlStylesInTheColoursOfTheColourDisplay) {
  SolvedPath p;
  if (!solveCatalogueEclipse(2024, 4, p)) GTEST_SKIP() << "no element files in data/";
  const std::string kml =
      pathKml(p.curves.frame, p.features, p.record, "2024-04-08", "2024-04-08", instantTextOf(p));
  for (const char* kind : {"central_line", "umbral_limit_north", "umbral_limit_south",
                           "penumbral_limit_north", "penumbral_limit_south", "rise_set_curve",
                           "max_at_sunrise", "max_at_sunset", "umbral_path", "greatest_eclipse"})
    EXPECT_NE(kml.find(std::string("<Style id=\"") + kind + "\">"), std::string::npos) << kind;
  // The colours of the colour display (aabbggrr): central line green (4), umbral limits of a
  // total eclipse dark green (12), penumbral limits dark yellow (14), the curves at sunrise and
  // sunset red (2) and of maximum there dark red (10), greatest eclipse yellow (6); the path
  // filled half-transparent.
  const std::pair<const char*, const char*> styles[] = {
      {"central_line", "<LineStyle><color>ff00ff00</color>"},
      {"umbral_limit_north", "<LineStyle><color>ff008800</color>"},
      {"umbral_limit_south", "<LineStyle><color>ff008800</color>"},
      {"penumbral_limit_north", "<LineStyle><color>ff008888</color>"},
      {"penumbral_limit_south", "<LineStyle><color>ff008888</color>"},
      {"rise_set_curve", "<LineStyle><color>ff0000ff</color>"},
      {"max_at_sunrise", "<LineStyle><color>ff000088</color>"},
      {"max_at_sunset", "<LineStyle><color>ff000088</color>"},
      {"umbral_path", "<LineStyle><color>ff008800</color>"},
      {"greatest_eclipse", "<IconStyle><color>ff00ffff</color>"},
  };
  for (const auto& [kind, colour] : styles)
    EXPECT_NE(kml.find(std::string("<Style id=\"") + kind + "\">" + colour), std::string::npos)
        << kind;
  const std::size_t path = kml.find("<Style id=\"umbral_path\">");
  ASSERT_NE(path, std::string::npos);
  EXPECT_NE(kml.substr(path, kml.find("</Style>", path) - path).find("<PolyStyle><color>80008800</color>"),
            std::string::npos);
  // An annular eclipse draws its umbral limits in the central line's green.
  SolvedPath annular;
  ASSERT_TRUE(solveCatalogueEclipse(2023, 10, annular));
  const std::string annularKml =
      pathKml(annular.curves.frame, annular.features, annular.record, "2023-10-14",
              "2023-10-14", instantTextOf(annular));
  for (const char* kind : {"umbral_limit_north", "umbral_limit_south", "umbral_path"})
    EXPECT_NE(annularKml.find(std::string("<Style id=\"") + kind + "\"><LineStyle><color>ff00ff00</color>"),
              std::string::npos)
        << kind;
  const std::size_t at = kml.find("<name>Greatest eclipse</name><description>");
  ASSERT_NE(at, std::string::npos);
  const std::string description = kml.substr(at, kml.find("</description>", at) - at);
  EXPECT_NE(description.find("Time: 2024-04-08T18:17:"), std::string::npos) << description;
  EXPECT_NE(description.find("Place: 104.0"), std::string::npos) << description;
  EXPECT_NE(description.find(" W, 25.2"), std::string::npos) << description;
  EXPECT_NE(description.find("Duration: 4m2"), std::string::npos) << description;
  EXPECT_NE(description.find("Width: 19"), std::string::npos) << description;
}

// The description of greatest eclipse, on a frame made for it: a longitude the solvers give
// beyond 180 degrees is named within them, and a duration a hair under a whole minute carries.
TEST(PathFiles, KmlDescriptionOfGreatestEclipse) {
  const struct {
    double longitude, seconds;
    const char* place;
    const char* duration;
  } cases[] = {
      {-182.3578, 299.96, "Place: 177.6422 E, 10.0000 N", "Duration: 5m00.0s"},
      {182.3578, 59.96, "Place: 177.6422 W, 10.0000 N", "Duration: 1m00.0s"},
      {-104.1, 268.04, "Place: 104.1000 W, 10.0000 N", "Duration: 4m28.0s"},
  };
  for (const auto& c : cases) {
    PathFrame frame;
    frame.greatest.place = GeoPoint{c.longitude, 10.0};
    frame.greatest.duration = -c.seconds / 3600.0;
    frame.greatest.width = 100.0;
    EclipseRecord record;
    record.type = kTypeCentralTotal;
    const std::vector<PathFeature> point = {
        PathFeature{PathFeatureKind::kGreatestEclipse, {{FeatureVertex{c.longitude, 10.0, 0.0}}}}};
    const std::string kml = pathKml(frame, point, record, "t", "2000-01-01",
                                    InstantText{2451544.5, 12.0});
    EXPECT_NE(kml.find(c.place), std::string::npos) << c.longitude;
    EXPECT_NE(kml.find(c.duration), std::string::npos) << c.seconds;
  }
}

// The path of 2026 August 12 solved to its sunset end: Valencia, Palma, Ibiza and Mahon,
// which have 59-96 s of totality, lie inside the umbral path, and the central line runs on
// past the last whole minute (0.39 W) to the horizon.
TEST(PathFiles, UmbralPathOf2026ReachesItsSunsetEnd) {
  SolvedPath p;
  if (!solveCatalogueEclipse(2026, 8, p)) GTEST_SKIP() << "no element files in data/";
  const PathFeature* path = nullptr;
  const PathFeature* central = nullptr;
  for (const PathFeature& f : p.features) {
    if (f.kind == PathFeatureKind::kUmbralPath) path = &f;
    if (f.kind == PathFeatureKind::kCentralLine) central = &f;
  }
  ASSERT_NE(path, nullptr);
  ASSERT_NE(central, nullptr);
  auto inside = [&](double lon, double lat) {
    bool in = false;  // even-odd over every ring
    for (const FeatureRing& r : path->parts)
      for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        if ((r[i].latitude > lat) != (r[j].latitude > lat) &&
            lon < r[j].longitude + (lat - r[j].latitude) * (r[i].longitude - r[j].longitude) /
                                       (r[i].latitude - r[j].latitude))
          in = !in;
    return in;
  };
  const struct {
    const char* name;
    double lon, lat;
    bool in;
  } places[] = {{"Valencia", -0.38, 39.47, true}, {"Palma", 2.65, 39.57, true},
                {"Ibiza", 1.43, 38.91, true},     {"Mahon", 4.27, 39.89, true},
                {"Barcelona", 2.17, 41.39, false}, {"Paris", 2.35, 48.86, false}};
  for (const auto& c : places) EXPECT_EQ(inside(c.lon, c.lat), c.in) << c.name;
  const FeatureVertex& end = central->parts.back().back();
  std::printf("2026-08-12 central line ends at %.4f %.4f\n", end.longitude, end.latitude);
  EXPECT_GT(end.longitude, 3.87);
}

}  // namespace
}  // namespace saku
