// Every central eclipse of the catalogue through the exchange files' path: the umbral path and
// the zone of the partial eclipse present, and valid by GDAL (ST_IsValid, SQLite dialect with
// SpatiaLite), each kind counted apart; the central line and the umbral limits ending where
// their curves end (on the outline, or a limit on the central line), and keeping within the
// tolerance of their curves between vertices (path_line_checks.h). The failures are counted
// and the first named. Runs on all cores (about a minute). Not part of the default run:
// SAKU_PATH_SWEEP=1 ./build-test/test_path_sweep
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "besselian/central_line.h"
#include "besselian/elements.h"
#include "besselian/penumbral_limits.h"
#include "besselian/plotter.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/element_file.h"
#include "eclipse_path/converged_path.h"
#include "eclipse_path/path_curves.h"
#include "../path_map/temp_dir.h"
#include "../support/path_line_checks.h"
#include "../support/command_output.h"
#include "catalogue_sweep.h"
#include "../support/framed_eclipse.h"

namespace saku {
namespace {

// Worker threads compute the features of each central eclipse once and use them twice: the
// polygons become GeoJSON text in a slot of their own, and the whole set goes to checkLines. After
// the threads are joined, the slots are written to one temporary file, which two ogrinfo queries
// read back, one listing the invalid geometries and one counting the rows. That output is parsed
// into counts per kind. The totals are printed before the expectations run, so a failing sweep
// still reports its figures.
void appendRing(std::ostringstream& out, const FeatureRing& ring) {
  out << '[';
  // Points are written as they come, with no closing point added; GeoJSON expects a ring to end on
  // its first point.
  for (std::size_t i = 0; i < ring.size(); ++i) {
    char text[64];
    // Longitude goes first, as GeoJSON orders it. Nine decimals of a degree are about 0.1 mm on
    // the ground, far below the path tolerance.
    std::snprintf(text, sizeof text, "%s[%.9f,%.9f]", i ? "," : "", ring[i].longitude,
                  ring[i].latitude);
    out << text;
  }
  out << ']';
}

// One polygon feature of GeoJSON text, a MultiPolygon of every ring.
std::string polygonFeature(const std::string& date, const PathFeature& f) {
  std::ostringstream out;
  out << "{\"type\":\"Feature\",\"properties\":{\"date\":\"" << date << "\",\"kind\":\""
      << pathFeatureKindName(f.kind) << "\"},\"geometry\":{\"type\":\"MultiPolygon\","
      << "\"coordinates\":[";
  for (std::size_t i = 0; i < f.parts.size(); ++i) {
    // Each part is a polygon with a single outer ring, never a hole: two parts give
    // [[ring],[ring]]. Parts that overlap therefore make the whole feature invalid.
    out << (i ? ",[" : "[");
    appendRing(out, f.parts[i]);
    out << ']';
  }
  out << "]}}";
  return out.str();
}

TEST(PathSweep, EveryCentralEclipseHasValidPolygons) {
  if (std::getenv("SAKU_PATH_SWEEP") == nullptr)
    GTEST_SKIP() << "the whole catalogue: SAKU_PATH_SWEEP=1 ./test_path_sweep";
  const std::vector<EclipseRecord> all = catalogueEclipses();
  if (all.empty()) GTEST_SKIP() << "no element files in " << sweepDataDirectory();
  if (std::system("ogrinfo --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  std::vector<std::size_t> central;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const int code = static_cast<int>(all[i].type);
    if (code == kTypeCentralTotal || code == kTypeCentralAnnular || code == kTypeAnnularTotal)
      central.push_back(i);
  }
  // One slot per central eclipse, sized before the threads start. A worker writes only the slot of
  // its own k, so this needs no lock, and the file keeps the catalogue's order however the threads
  // run.
  std::vector<std::string> features(central.size());
  std::vector<std::string> missing;
  int missingUmbral = 0, missingZone = 0;
  line_checks::LineReport lineReport;
  std::string lineProblems;
  int datesWithLineProblems = 0;
  std::string worstDeviationAt, worstChordAt;
  std::mutex lock;
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    // The atomic counter hands out each index once, so slow eclipses do not hold up the other
    // threads. Each worker stops at its first index past the end: 3 eclipses and 2 threads leave
    // the counter at 5.
    for (std::size_t k = next++; k < central.size(); k = next++) {
      // A copy for this thread; the shared catalogue is only read.
      EclipseRecord record = all[central[k]];
      FramedEclipse e(record);
      BesselianCore& core = e.core;
      const PathFrame& frame = e.frame;
      const std::vector<PathFeature> fs = convergedPathFeatures(core, frame, kPathToleranceKm);
      bool umbral = false, zone = false;
      std::string text;
      for (const PathFeature& f : fs) {
        if (!isPolygonKind(f.kind)) continue;
        (f.kind == PathFeatureKind::kUmbralPath ? umbral : zone) = true;
        text += (text.empty() ? "" : ",\n") + polygonFeature(dateOf(record), f);
      }
      features[k] = text;
      line_checks::LineReport r;
      line_checks::checkLines(core, frame.deltaT, fs, kPathToleranceKm, r);
      // Taken only after the slow computation and held to the end of the iteration, because the
      // totals, the texts and the dates below are shared by all workers.
      std::lock_guard<std::mutex> hold(lock);
      if (!umbral || !zone) {
        missing.push_back(dateOf(record) + (umbral ? "" : " umbral_path") +
                          (zone ? "" : " partial_zone"));
        missingUmbral += umbral ? 0 : 1;
        missingZone += zone ? 0 : 1;
      }
      lineReport.ends += r.ends;
      lineReport.endsOffCurve += r.endsOffCurve;
      lineReport.endsNotSolved += r.endsNotSolved;
      lineReport.endsElsewhere += r.endsElsewhere;
      lineReport.segments += r.segments;
      lineReport.segmentsOff += r.segmentsOff;
      lineReport.worstEndKm = std::fmax(lineReport.worstEndKm, r.worstEndKm);
      // The date must change together with its maximum, hence a comparison here instead of fmax.
      if (r.worstDeviationKm > lineReport.worstDeviationKm) {
        lineReport.worstDeviationKm = r.worstDeviationKm;
        worstDeviationAt = dateOf(record);
      }
      if (r.worstChordKm > lineReport.worstChordKm) {
        lineReport.worstChordKm = r.worstChordKm;
        worstChordAt = dateOf(record);
      }
      // Every date with a problem is counted, but only the first 40 to finish add their text.
      if (!r.firstProblem.empty() && ++datesWithLineProblems <= 40)
        lineProblems += dateOf(record) + " " + r.firstProblem + "\n";
    }
  };
  std::vector<std::thread> threads;
  // hardware_concurrency may return 0 when the number is unknown; at least one worker must run.
  const unsigned n = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker);
  // From here on the shared results are read without the lock, which is sound only once every
  // worker has ended.
  for (std::thread& t : threads) t.join();

  TempDir dir;
  const std::string path = dir.file("polygons.geojson");
  {
    // The inner scope closes the stream, so that the file is complete on disk before ogrinfo opens
    // it.
    std::ofstream out(path);
    // The collection's name becomes the layer name, which the queries below use in FROM sweep.
    out << "{\"type\":\"FeatureCollection\",\"name\":\"sweep\",\"features\":[\n";
    bool first = true;
    for (const std::string& f : features) {
      // An eclipse without polygons leaves an empty slot; writing it would put a stray comma into
      // the JSON.
      if (f.empty()) continue;
      out << (first ? "" : ",\n") << f;
      first = false;
    }
    out << "\n]}\n";
  }
  const std::string invalid =
      commandOutput("ogrinfo -ro -q '" + path + "' -dialect SQLite -sql \"SELECT date, kind, "
          "ST_IsValidReason(geometry) AS reason FROM sweep WHERE ST_IsValid(geometry) <> 1\" 2>&1");
  const std::string counted = commandOutput("ogrinfo -ro -q '" + path + "' -dialect SQLite -sql \"SELECT "
                                  "COUNT(*) AS n FROM sweep\" 2>&1");
  // The workers add dates in the order they finish; sorting makes the names shown the same from
  // run to run.
  std::sort(missing.begin(), missing.end());
  // ogrinfo's records, one line each: date kind reason.
  std::istringstream lines(invalid);
  std::string line, date, kind, compact;
  int invalidCount = 0, invalidUmbral = 0, invalidZone = 0;
  std::string compactZone;
  // Skips the three characters of the separator: "kind (String) = umbral_path" gives
  // "umbral_path". The line must contain it.
  auto valueOf = [](const std::string& l) { return l.substr(l.find(" = ") + 3); };
  while (std::getline(lines, line)) {
    // The fields come in the order of the SELECT, so date and kind are remembered until the reason
    // line completes the record.
    if (line.find("date (") != std::string::npos) date = valueOf(line);
    if (line.find("kind (") != std::string::npos) kind = valueOf(line);
    if (line.find("reason (") != std::string::npos) {
      ++invalidCount;
      if (kind == "umbral_path") ++invalidUmbral;
      if (kind == "partial_zone") ++invalidZone;
      // The cap of 60 limits only the text shown, not the count.
      if (kind == "umbral_path" && invalidUmbral <= 60)
        compact += date + " " + kind + " " + valueOf(line) + "\n";
      if (kind == "partial_zone" && invalidZone <= 60)
        compactZone += date + " " + kind + " " + valueOf(line) + "\n";
    }
  }
  std::printf("central eclipses %zu; polygons missing %zu; invalid %d (umbral paths %d)\n",
              central.size(), missing.size(), invalidCount, invalidUmbral);
  std::printf("umbral_path: missing %d, invalid %d\n", missingUmbral, invalidUmbral);
  std::printf("partial_zone: missing %d, invalid %d\n", missingZone, invalidZone);
  std::printf("line ends %d: off their curve %d, not solved %d, neither on the outline nor on "
              "the central line %d; worst end from its curve %.4f km (tolerance %.2f)\n",
              lineReport.ends, lineReport.endsOffCurve, lineReport.endsNotSolved, lineReport.endsElsewhere,
              lineReport.worstEndKm, kPathToleranceKm);
  std::printf("line segments %d, %d with the curve off by more than the tolerance: worst curve "
              "from its segment %.4f km at %s (tolerance %.2f), longest %.2f km at %s "
              "(tolerance %.1f)\n",
              lineReport.segments, lineReport.segmentsOff, lineReport.worstDeviationKm, worstDeviationAt.c_str(), kPathToleranceKm,
              lineReport.worstChordKm, worstChordAt.c_str(), sampling::kMaxChordKm);
  std::string shown;
  for (std::size_t i = 0; i < missing.size() && i < 40; ++i) shown += missing[i] + "\n";
  EXPECT_EQ(missingUmbral, 0) << shown;
  EXPECT_EQ(invalidUmbral, 0) << compact;
  EXPECT_EQ(missingZone, 0) << shown;
  EXPECT_EQ(invalidZone, 0) << compactZone;
  // Fails if an invalid record was read with a kind that is neither of the two.
  EXPECT_EQ(invalidCount, invalidUmbral + invalidZone);
  // Without any line ends, the zero counts below would pass with nothing checked.
  EXPECT_GT(lineReport.ends, 0);
  EXPECT_EQ(lineReport.endsOffCurve + lineReport.endsNotSolved + lineReport.endsElsewhere, 0) << lineProblems;
  EXPECT_LE(lineReport.worstDeviationKm, kPathToleranceKm) << lineProblems;
  EXPECT_LE(lineReport.worstChordKm, sampling::kMaxChordKm) << lineProblems;
  // An ogrinfo that could not read the file would list no invalid polygons either; the count's
  // line shows that it did answer a query.
  EXPECT_NE(counted.find("n (Integer) = "), std::string::npos) << counted;
}

}  // namespace
}  // namespace saku
