// The exchange files' features are solved as tasks on several threads: they must be the very
// same, bit for bit and in the same order, whatever the number of threads (one, a few, more
// than there are tasks of a kind), and the same as the curves and the extras solved apart;
// the texts written on the workers the same as written on one thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "eclipse_fixture.h"
#include "eclipse_path/converged_path.h"
#include "eclipse_path/geojson_file.h"
#include "eclipse_path/kml_file.h"
#include "eclipse_path/path_extras.h"
#include "eclipse_path/path_tasks.h"

namespace saku::path_extras_test {
namespace {

// Where two lists of features first differ ("" when they are the same bit for bit).
std::string firstDifference(const std::vector<PathFeature>& a, const std::vector<PathFeature>& b) {
  auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  if (a.size() != b.size())
    return std::to_string(a.size()) + " features against " + std::to_string(b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const PathFeature& f = a[i];
    const PathFeature& g = b[i];
    const std::string at = "feature " + std::to_string(i) + " (" + pathFeatureKindName(f.kind) + ")";
    if (f.kind != g.kind || f.quantity != g.quantity || !same(f.level, g.level) ||
        !same(f.instant, g.instant) || f.parts.size() != g.parts.size() ||
        f.details.size() != g.details.size())
      return at + ": kind, value or parts";
    for (std::size_t p = 0; p < f.parts.size(); ++p) {
      if (f.parts[p].size() != g.parts[p].size()) return at + ": vertices of part " + std::to_string(p);
      for (std::size_t k = 0; k < f.parts[p].size(); ++k) {
        const FeatureVertex& u = f.parts[p][k];
        const FeatureVertex& v = g.parts[p][k];
        if (!same(u.longitude, v.longitude) || !same(u.latitude, v.latitude) || !same(u.t, v.t))
          return at + ": part " + std::to_string(p) + " vertex " + std::to_string(k);
      }
    }
    for (std::size_t p = 0; p < f.details.size(); ++p) {
      if (f.details[p].size() != g.details[p].size()) return at + ": details of part " + std::to_string(p);
      for (std::size_t k = 0; k < f.details[p].size(); ++k) {
        const CentralVertexDetails& u = f.details[p][k];
        const CentralVertexDetails& v = g.details[p][k];
        if (!same(u.duration, v.duration) || !same(u.width, v.width) ||
            !same(u.altitude, v.altitude) || !same(u.azimuth, v.azimuth))
          return at + ": details " + std::to_string(p) + "/" + std::to_string(k);
      }
    }
  }
  return "";
}

TEST(PathThreads, FeaturesAreTheSameWhateverTheThreads) {
  struct Case {
    double year, month;
    const char* what;
  };
  const Case cases[] = {
      {2024, 4, "2024-04-08 total"},
      {2023, 4, "2023-04-20 hybrid"},
      {2022, 10, "2022-10-25 partial"},
      {2012, 5, "2012-05-20 annular, antimeridian"},
  };
  PathExtras extras;  // the default: four isolines, outlines every 10 minutes
  PathExtras obscuration;
  obscuration.isolines = {0.3, 0.7};
  obscuration.quantity = IsolineQuantity::kObscuration;
  obscuration.outlineStepHours = 0.5;
  int compared = 0;
  for (const Case& c : cases) {
    LoadedEclipse e(c.year, c.month);
    if (!e.ok) GTEST_SKIP() << "no element catalogue in data/";
    for (const PathExtras* x : {&extras, &obscuration}) {
      // One thread: the curves, then the extras on them.
      std::vector<PathFeature> alone = convergedPathFeatures(e.core, e.frame, kPathToleranceKm, 1);
      addPathExtras(e.core, e.frame, *x, kPathToleranceKm, alone, 1);
      ASSERT_FALSE(alone.empty()) << c.what;
      // Midnight at greatest eclipse: the curves' instants run from one day into the next.
      const InstantText text{2451544.5, -e.frame.greatest.t};
      const std::string json = pathGeoJson(e.frame, alone, c.what, c.what, text, "model");
      const std::string kml = pathKml(e.frame, alone, e.record, c.what, c.what, text, "model");
      for (const std::size_t threads : {2, 3, 8, 40}) {
        PathWorkers workers(threads);
        const std::vector<PathFeature> together =
            exchangePathFeatures(workers, e.core, e.frame, *x, kPathToleranceKm);
        EXPECT_EQ(firstDifference(alone, together), "")
            << c.what << ", " << threads << " threads";
        // The curves and the extras apart, each on threads of their own.
        std::vector<PathFeature> apart =
            convergedPathFeatures(e.core, e.frame, kPathToleranceKm, threads);
        addPathExtras(e.core, e.frame, *x, kPathToleranceKm, apart, threads);
        EXPECT_EQ(firstDifference(alone, apart), "") << c.what << ", " << threads << " threads apart";
        // The files' texts, written on the workers.
        EXPECT_TRUE(pathGeoJson(e.frame, together, c.what, c.what, text, "model", &workers) == json)
            << c.what << ", " << threads << " threads: GeoJSON";
        EXPECT_TRUE(pathKml(e.frame, together, e.record, c.what, c.what, text, "model", &workers) ==
                    kml)
            << c.what << ", " << threads << " threads: KML";
        ++compared;
      }
    }
  }
  std::printf("%d solutions on several threads compared with one thread's\n", compared);
}

// A task that throws: the others still run, the failure is given to the caller, and the
// workers take the next list.
TEST(PathThreads, AFailingTaskIsThrownToTheCaller) {
  PathWorkers workers(4);
  std::vector<int> ran(20, 0);
  std::vector<WorkerTask> tasks;
  for (int i = 0; i < 20; ++i)
    tasks.push_back(WorkerTask{[i, &ran](std::size_t) {
                                 ran[i] = 1;
                                 if (i == 7) throw std::runtime_error("task 7");
                               },
                               i > 10 ? std::vector<std::size_t>{static_cast<std::size_t>(i - 1)}
                                      : std::vector<std::size_t>{}});
  EXPECT_THROW(workers.run(tasks), std::runtime_error);
  int count = 0;
  for (int r : ran) count += r;
  EXPECT_EQ(count, 20);
  // Each task after the one before it: they end in order.
  std::vector<int> order;
  std::vector<WorkerTask> chain;
  for (int i = 0; i < 10; ++i)
    chain.push_back(WorkerTask{[i, &order](std::size_t) { order.push_back(i); },
                               i > 0 ? std::vector<std::size_t>{static_cast<std::size_t>(i - 1)}
                                     : std::vector<std::size_t>{}});
  workers.run(chain);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Let go, the workers still do a list: on the caller's thread.
  workers.release();
  int done = 0;
  workers.run({WorkerTask{[&done](std::size_t worker) { done += worker == 0 ? 1 : 100; }, {}}});
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace saku::path_extras_test
