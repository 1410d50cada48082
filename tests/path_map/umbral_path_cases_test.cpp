// The umbral path of eclipses whose shapes the path's construction must meet: grazing paths
// whose limits turn at a cusp short of the limb, paths by a pole, hybrids. For each, the path
// is there and valid by GDAL (ST_IsValid, SQLite dialect with SpatiaLite); the central line and
// the umbral limits end where their curves end and keep within the tolerance of them between
// vertices (path_line_checks.h); and the ring closes on the limits' own ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "besselian/plotter.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/element_file.h"
#include "common/run_state.h"
#include "eclipse_path/converged_path.h"
#include "eclipse_path/path_curves.h"
#include "temp_dir.h"
#include "../support/path_line_checks.h"
#include "../support/command_output.h"
#include "../support/framed_eclipse.h"

namespace saku {
namespace {

// The eclipse of the catalogue on that date (astronomical year, the calendar of the record).
bool loadEclipse(int year, int month, int day, EclipseRecord& record) {
  ElementReader reader;
  reader.directory = std::string(SAKU_SOURCE_DIR) + "/data";
  bool found = findFirstEclipse(reader, record, year, month) == 1;
  while (found && static_cast<int>(record.day) != day)
    found = readNextEclipse(reader, record) == 1 && static_cast<int>(record.month) == month;
  closeElementFile(reader);
  return found;
}

std::string multiPolygonJson(const PathFeature& f) {
  std::string out = "{\"type\":\"FeatureCollection\",\"name\":\"path\",\"features\":[{\"type\":"
                    "\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"MultiPolygon\","
                    "\"coordinates\":[";
  for (std::size_t i = 0; i < f.parts.size(); ++i) {
    out += i ? ",[[" : "[[";
    for (std::size_t k = 0; k < f.parts[i].size(); ++k) {
      char text[64];
      std::snprintf(text, sizeof text, "%s[%.9f,%.9f]", k ? "," : "", f.parts[i][k].longitude,
                    f.parts[i][k].latitude);
      out += text;
    }
    out += "]]";
  }
  return out + "]}}]}\n";
}

struct ShapeCase {
  int year, month, day;
  const char* shape;
};

// One of each shape the construction has met.
const ShapeCase kCases[] = {
    // The umbra grazes the Earth by the north pole; its northern limit turns at cusps some
    // 30 km short of the limb at both ends (the path was a ring crossing itself there).
    {-2821, 2, 12, "grazing, northern limit turning at cusps by the pole"},
    // The same by the south pole.
    {-1311, 12, 19, "grazing, southern limit turning at cusps by the pole"},
    // By the south pole the umbra lies wholly on the Earth for 53 s, less than the scan's
    // step: its edge on the outline was one stretch over that gap (the ring crossed itself).
    {1552, 7, 21, "grazing, the umbra wholly on the Earth between two scans"},
    // A path across the Earth whose limits turn 7 and 17 km short of the limb at sunrise and
    // sunset: the ring closed with gaps of that much.
    {2012, 5, 20, "limits turning at cusps at sunrise and sunset"},
    // Paths that had no umbral path at all: total, and hybrid.
    {901, 1, 23, "total, no path before"},
    {1522, 3, 27, "total, no path before"},
    {-1942, 11, 6, "hybrid, no path before"},
    // A hybrid whose limits cross each other 26 km short of a pinch (the phase's ring ran
    // round a little loop the other way there).
    {121, 12, 27, "hybrid, limits crossing short of a pinch"},
    // Hybrid with its transitions on the Earth, over the antimeridian.
    {2023, 4, 20, "hybrid across the antimeridian"},
    // By its end the southern limit's point is on the Earth only for heights in a window some
    // 0.01 radii wide just above the limb: the limb's search stepped over it, and the limit
    // stopped 0.25 km short of the umbra's edge on the outline.
    {-410, 1, 27, "limit on the Earth in a narrow window of heights by the limb"},
    // Hybrids whose first transition comes within a tenth of a second of the path's start.
    // Here the limit on one side turns at a cusp by the limb, and on the stretch from the cusp
    // to the limb its radius passes through zero: that stretch is two phases' limits (no path
    // was made, and the limit was traced over the change with a segment 9 km off its curve).
    {-379, 5, 13, "hybrid, transition on the stretch from a cusp to the limb"},
    // Here the first phase's limit, run back from the cusp, ends after the pinch's instant:
    // taken in the order of their starts the phases' limits were paired wrongly (the ring
    // crossed itself at the pinch).
    {38, 12, 14, "hybrid, transition 0.03 s after the start"},
};

TEST(UmbralPathShapes, ValidAndClosedOnTheSolvedLimits) {
  if (std::system("ogrinfo --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  TempDir dir;
  for (const ShapeCase& c : kCases) {
    char date[32];
    std::snprintf(date, sizeof date, "%d-%02d-%02d", c.year, c.month, c.day);
    SCOPED_TRACE(std::string(date) + " " + c.shape);
    EclipseRecord record;
    if (!loadEclipse(c.year, c.month, c.day, record)) GTEST_SKIP() << "no element files in data/";
    FramedEclipse e(record);
    BesselianCore& core = e.core;
    const PathFrame& frame = e.frame;
    const std::vector<PathFeature> fs = convergedPathFeatures(core, frame, kPathToleranceKm);
    const PathFeature* path = nullptr;
    for (const PathFeature& f : fs)
      if (f.kind == PathFeatureKind::kUmbralPath) path = &f;
    ASSERT_NE(path, nullptr);
    ASSERT_FALSE(path->parts.empty());

    const std::string file = dir.file(std::string("path") + date + ".geojson");
    writeWhole(file, multiPolygonJson(*path));
    const std::string validity = commandOutput(
        "ogrinfo -ro -q '" + file + "' -dialect SQLite -sql \"SELECT ST_IsValid(geometry) AS "
        "valid, ST_IsValidReason(geometry) AS reason FROM path\" 2>&1");
    EXPECT_NE(validity.find("valid (Integer) = 1"), std::string::npos) << validity;

    line_checks::LineReport r;
    line_checks::checkLines(core, frame.deltaT, fs, kPathToleranceKm, r);
    std::printf("%s %s: %d line ends, worst %.4f km from their curve; %d segments, worst curve "
                "%.4f km from its segment (tolerance %.2f), longest %.1f km (tolerance %.0f)\n",
                date, c.shape, r.ends, r.worstEndKm, r.segments, r.worstDeviationKm,
                kPathToleranceKm, r.worstChordKm, sampling::kMaxChordKm);
    EXPECT_GT(r.ends, 0);
    EXPECT_EQ(r.endsOffCurve + r.endsNotSolved + r.endsElsewhere, 0) << r.firstProblem;
    EXPECT_LE(r.worstDeviationKm, kPathToleranceKm) << r.firstProblem;
    EXPECT_LE(r.worstChordKm, sampling::kMaxChordKm) << r.firstProblem;

    // Every end of an umbral limit off the antimeridian is a vertex of the path's rings.
    int ends = 0;
    for (const PathFeature& f : fs) {
      if (f.kind != PathFeatureKind::kUmbralLimitNorth &&
          f.kind != PathFeatureKind::kUmbralLimitSouth)
        continue;
      for (const FeatureRing& part : f.parts)
        for (const FeatureVertex* v : {&part.front(), &part.back()}) {
          if (std::fabs(v->longitude) == 180.0) continue;
          double nearest = 1e30;
          for (const FeatureRing& ring : path->parts)
            for (const FeatureVertex& w : ring)
              nearest = std::fmin(nearest, line_checks::kmBetween(w.longitude, w.latitude,
                                                                  v->longitude, v->latitude));
          ++ends;
          EXPECT_LT(nearest, 0.001) << pathFeatureKindName(f.kind) << " end " << v->longitude
                                    << " " << v->latitude;
        }
    }
    EXPECT_GE(ends, 2);
  }
}

}  // namespace
}  // namespace saku
