// The shadows' outlines of every central eclipse of the catalogue, at every whole hour of UT
// (a coarser step than saku path's 10 minutes, to keep the sweep within a couple of minutes
// on all cores): every polygon valid by GDAL (ST_IsValid, SQLite dialect), every vertex on
// the shadow's edge or on the day/night line, the edge and the day/night line meeting where
// one gives way to the other, and every umbral outline wholly on the Earth centred on the
// shadow axis, whose point on the Earth is the central line's at that instant. Not part of
// the default run: SAKU_PATH_SWEEP=1 ./build-test/test_path_sweep --gtest_filter='OutlineSweep.*'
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

#include "besselian/elements.h"
#include "besselian/plotter.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/element_file.h"
#include "common/run_state.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/path_extras.h"
#include "local/local_circumstances.h"
#include "../path_map/temp_dir.h"
#include "../support/command_output.h"
#include "../support/plane_fit.h"
#include "catalogue_sweep.h"
#include "../support/framed_eclipse.h"

namespace saku::outline_sweep_test {
namespace {

constexpr double kStepHours = 10.0 / 60.0;
// A vertex is on the shadow's edge when its distance from the axis is the shadow's radius at
// its height within this (fundamental plane), on the day/night line when the Sun's centre is
// on the horizon within this.
constexpr double kEdgeKm = 0.25, kHorizonDegrees = 0.05;
constexpr double kCentreKm = 1.0;
constexpr double kEarthRadiusKm = 6378.14;

std::vector<EclipseRecord> centralEclipses() {
  std::vector<EclipseRecord> central;
  for (const EclipseRecord& e : catalogueEclipses())
    if (isCentralEclipse(e)) central.push_back(e);
  return central;
}

struct Worst {
  double value = 0;
  std::string where;
  int count = 0;  // beyond the tolerance
  void see(double v, const std::string& at, double tolerance) {
    if (v > value) value = v, where = at;
    if (v > tolerance) ++count;
  }
  void merge(const Worst& o) {
    if (o.value > value) value = o.value, where = o.where;
    count += o.count;
  }
};

struct Findings {
  Worst offBoth;   // a vertex's distance from both curves, in their tolerances
  Worst junction;  // where edge and day/night line meet: the junction's distance from both
  Worst centre;    // km
  int outlines = 0, polygons = 0, centred = 0, junctions = 0;
  void merge(const Findings& o) {
    offBoth.merge(o.offBoth);
    junction.merge(o.junction);
    centre.merge(o.centre);
    outlines += o.outlines, polygons += o.polygons, centred += o.centred;
    junctions += o.junctions;
  }
};

// One vertex as the local circumstances see it at the outline's instant.
struct Seen {
  double edge;   // distance from the edge over its tolerance
  double night;  // the Sun's altitude over its tolerance (inside the shadow), else huge
  PlanePoint plane;
};

Seen see(BesselianCore& core, bool umbra, double lon, double lat, double t, double deltaT) {
  GroundPoint ground;
  ground.westLongitude = -lon;
  ground.latitude = lat;
  geocentricTerms(lat, 0, ground.rhoSinPhi, ground.rhoCosPhi);
  LocalContext local{core, ground, LocalState{}};
  evaluateLocal(local, t, deltaT);
  const double L = umbra ? std::fabs(local.state.L2) : local.state.L1;
  const double offEdgeKm = (local.state.m - L) * kEarthRadiusKm;
  Seen s;
  s.edge = std::fabs(offEdgeKm) / kEdgeKm;
  s.night = offEdgeKm < kEdgeKm ? std::fabs(sunAltitude(local)) / kHorizonDegrees : 1e9;
  s.plane = PlanePoint{local.state.xi, local.state.eta, L};
  return s;
}

void appendPolygon(std::ostringstream& out, const std::string& date, const char* kind,
                   double t, const FeatureRing& ring) {
  out << "{\"type\":\"Feature\",\"properties\":{\"date\":\"" << date << "\",\"kind\":\"" << kind
      << "\",\"t\":" << t << "},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
  for (std::size_t i = 0; i < ring.size(); ++i) {
    char xy[64];
    std::snprintf(xy, sizeof xy, "%s[%.9f,%.9f]", i ? "," : "", ring[i].longitude,
                  ring[i].latitude);
    out << xy;
  }
  out << "]]}},\n";
}

// The outlines of one eclipse, checked; their polygons appended to geojson.
void sweepOne(EclipseRecord record, Findings& found, std::ostringstream& geojson) {
  FramedEclipse e(record);
  BesselianCore& core = e.core;
  const PathFrame& frame = e.frame;
  const std::string date = dateOf(record);
  const double u0 = frame.utHoursAtT0 + frame.firstPenumbralContact;
  const double u1 = frame.utHoursAtT0 + frame.lastPenumbralContact;
  for (double k = std::ceil(u0 / kStepHours); k * kStepHours <= u1; ++k) {
    const double t = k * kStepHours - frame.utHoursAtT0;
    for (const bool umbra : {true, false}) {
      const std::vector<FeatureRing> rings =
          shadowOutlinePolygons(core, umbra, t, frame.deltaT, kOutlineToleranceKm);
      if (rings.empty()) continue;
      ++found.outlines;
      const char* kind = umbra ? "umbral_outline" : "penumbral_outline";
      char at[96];
      std::snprintf(at, sizeof at, "%s %s t %.4f", date.c_str(), kind, t);
      bool onNight = false;
      std::vector<PlanePoint> plane;
      for (const FeatureRing& ring : rings) {
        ++found.polygons;
        appendPolygon(geojson, date, kind, t, ring);
        std::vector<Seen> seen(ring.size());
        std::vector<bool> skip(ring.size());
        for (std::size_t i = 0; i < ring.size(); ++i) {
          // The closure through a pole is neither curve.
          skip[i] = std::fabs(ring[i].latitude) == 90.0;
          if (skip[i]) continue;
          seen[i] = see(core, umbra, ring[i].longitude, ring[i].latitude, t, frame.deltaT);
          const double off = std::fmin(seen[i].edge, seen[i].night);
          found.offBoth.see(off, std::string(at), 1.0);
          onNight = onNight || seen[i].edge > 1.0;
          plane.push_back(seen[i].plane);
        }
        // Where the ring goes over from the edge to the day/night line the two meet: between
        // a run of vertices on the edge alone and one on the day/night line alone there is a
        // vertex on both; the one of them nearest both curves is the junction, its figure the
        // larger of its two distances. A vertex on the edge alone next to one on the
        // day/night line alone is a gap between them, its figure the smaller of theirs.
        int side = 0;         // +1 the last vertex on one curve alone was on the edge, -1 the day/night line
        double best = 1e18;   // of the vertices on both since then
        for (std::size_t i = 0; i < ring.size(); ++i) {
          // Nor is the seam along the antimeridian where a polygon is cut.
          const bool seam = i > 0 && std::fabs(ring[i].longitude) == 180.0 &&
                            ring[i].longitude == ring[i - 1].longitude;
          if (skip[i] || seam) {
            side = 0;
            best = 1e18;
            continue;
          }
          const Seen& v = seen[i];
          const bool edge = v.edge <= 1.0, night = v.night <= 1.0;
          if (edge && night) {
            best = std::fmin(best, std::fmax(v.edge, v.night));
            continue;
          }
          const int now = edge ? 1 : night ? -1 : 0;
          if (now != 0 && side == -now) {
            ++found.junctions;
            const double gap = i > 0 ? std::fmin(std::fmax(seen[i - 1].edge, seen[i - 1].night),
                                                 std::fmax(v.edge, v.night))
                                     : 1e18;
            found.junction.see(best < 1e17 ? best : gap, std::string(at), 1.0);
          }
          if (now != 0) side = now;
          best = 1e18;
        }
      }
      if (!umbra || onNight || rings.size() != 1) continue;
      evaluateElements(core, t);
      double cx = 0, cy = 0;
      fittedCentre(plane, cx, cy);
      ++found.centred;
      found.centre.see(std::hypot(cx - core.state.x, cy - core.state.y) * kEarthRadiusKm,
                       std::string(at), kCentreKm);
    }
  }
}

TEST(OutlineSweep, EveryCentralEclipseHasValidOutlinesOnTheirCurves) {
  if (std::getenv("SAKU_PATH_SWEEP") == nullptr)
    GTEST_SKIP() << "the whole catalogue: SAKU_PATH_SWEEP=1 ./test_path_sweep";
  const std::vector<EclipseRecord> central = centralEclipses();
  if (central.empty()) GTEST_SKIP() << "no element files in " << sweepDataDirectory();
  if (std::system("ogrinfo --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  const unsigned n = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Findings> found(n);
  std::vector<std::ostringstream> geojson(n);
  std::atomic<std::size_t> next{0};
  TempDir dir;
  std::vector<std::string> invalid(n);
  auto worker = [&](unsigned w) {
    for (std::size_t k = next++; k < central.size(); k = next++)
      sweepOne(central[k], found[w], geojson[w]);
    // Each worker's polygons, one file, asked of GDAL.
    const std::string path = dir.file("outlines" + std::to_string(w) + ".geojson");
    std::string body = geojson[w].str();
    if (body.size() >= 2) body.erase(body.size() - 2);  // the last ",\n"
    {
      std::ofstream out(path);
      out << "{\"type\":\"FeatureCollection\",\"name\":\"outlines\",\"features\":[\n"
          << body << "\n]}\n";
    }
    invalid[w] = commandOutput("ogrinfo -ro -q '" + path + "' -dialect SQLite -sql \"SELECT date, kind, "
                     "t, ST_IsValidReason(geometry) AS reason FROM outlines WHERE "
                     "ST_IsValid(geometry) IS NOT 1\" 2>&1");
  };
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker, i);
  for (std::thread& t : threads) t.join();
  Findings all;
  for (const Findings& f : found) all.merge(f);
  int invalidCount = 0;
  std::string shown;
  for (const std::string& text : invalid) {
    std::istringstream lines(text);
    std::string line, record;
    while (std::getline(lines, line)) {
      if (line.find("date (") != std::string::npos) record = line.substr(line.find(" = ") + 3);
      if (line.find("kind (") != std::string::npos) record += " " + line.substr(line.find(" = ") + 3);
      if (line.find("t (") != std::string::npos) record += " t " + line.substr(line.find(" = ") + 3);
      if (line.find("reason (") != std::string::npos) {
        if (++invalidCount <= 40) shown += record + " " + line.substr(line.find(" = ") + 3) + "\n";
      }
      if (line.find("ERROR") != std::string::npos && invalidCount <= 40) shown += line + "\n";
    }
  }
  std::printf("  %zu central eclipses, outlines every %.0f min: %d outlines, %d polygons\n",
              central.size(), kStepHours * 60, all.outlines, all.polygons);
  std::printf("  polygons invalid by GDAL: %d (tolerance 0)\n", invalidCount);
  std::printf("  vertices off both the edge (%.2f km) and the day/night line (%.2f deg): %d, "
              "worst %.3f of the tolerance (tolerance 1) at %s\n",
              kEdgeKm, kHorizonDegrees, all.offBoth.count, all.offBoth.value,
              all.offBoth.where.c_str());
  std::printf("  %d junctions of edge and day/night line, not on both: %d, worst %.3f of the "
              "tolerance (tolerance 1) at %s\n",
              all.junctions, all.junction.count, all.junction.value, all.junction.where.c_str());
  std::printf("  %d umbral outlines wholly on the Earth: centre from the shadow axis worst "
              "%.5f km (tolerance %.0f) at %s\n",
              all.centred, all.centre.value, kCentreKm, all.centre.where.c_str());
  EXPECT_EQ(invalidCount, 0) << shown;
  EXPECT_EQ(all.offBoth.count, 0) << all.offBoth.where;
  EXPECT_EQ(all.junction.count, 0) << all.junction.where;
  EXPECT_EQ(all.centre.count, 0) << all.centre.where;
  EXPECT_GT(all.centred, 1000);
  EXPECT_GT(all.polygons, 40 * static_cast<int>(central.size()));
}

}  // namespace
}  // namespace saku::outline_sweep_test
