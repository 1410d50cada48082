// The selection by magnitude at a site over the whole catalogue: every element file read,
// Delta T and the local maximum search for every eclipse, as NEXT does when no eclipse
// passes. With the Swiss Ephemeris present the same question (every eclipse of magnitude
// 0.5 or more at Tokyo over a span) is also asked of its local eclipse search, for the ratio.
#include <benchmark/benchmark.h>

#include <string>

#include "besselian/plotter.h"
#include "catalogue/element_file.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/selection.h"
#include "local/local_circumstances.h"
#include "local/site_table.h"

#ifdef SAKU_WITH_SWE
#include <swephexp.h>
#endif

namespace {

using namespace saku;

const std::string kData = std::string(SAKU_SOURCE_DIR) + "/data";

struct Searcher {
  explicit Searcher(double eastLongitude, double latitude) {
    reader.directory = kData;
    core.record = &record;
    core.plotter = &plotter;
    site.observer.westLongitude = -eastLongitude;
    site.observer.latitude = latitude;
    geocentricTerms(latitude, 0, site.observer.rhoSinPhi, site.observer.rhoCosPhi);
    settings.selectionMethod = 2;
    ctx.siteMagnitude = [this](const EclipseRecord& r) {
      restoreObserver(site);
      const LocalMaximum m = findLocalMaximum(local, 0.0, r.deltaT);
      return SiteMagnitude{m.magnitude, m.altitude, m.converged};
    };
  }
  // Counts the eclipses that pass the read-on test from the start of startYear until the
  // catalogue ends (or endYear is passed).
  int countFrom(double startYear, double least, double endYear = 1e9) {
    settings.filterValue = least;
    run.searchYear = startYear;
    run.searchMonth = 1;
    if (findFirstEclipse(reader, record, startYear, 1) != 1) return -1;
    run.searchYear = record.year;
    int found = 0;
    while (nextSelectedEclipse(ctx) == SearchResult::kFound && record.year <= endYear) ++found;
    return found;
  }
  EclipseRecord record;
  ElementReader reader;
  NullPlotter plotter;
  BesselianCore core;
  SiteSelection site;
  LocalContext local{core, site.ground, {}};
  RunSettings settings;
  RunState run;
  SelectionContext ctx{reader, record, settings, run, nullptr, SiteMagnitude{}};
};

// The whole catalogue, -3000 to 4000, for Tokyo; least magnitude 1.2 is never reached by a
// partial phase there often enough to stop early, so (almost) every eclipse is read and tested.
void BM_MagnitudeSearchWholeCatalogue(benchmark::State& state) {
  Searcher s(139.69, 35.69);
  int found = 0;
  for (auto _ : state) found = s.countFrom(-3000, 1.2);
  state.counters["passing"] = found;
  state.counters["eclipses/s"] = benchmark::Counter(16630, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MagnitudeSearchWholeCatalogue)->Unit(benchmark::kMillisecond);

// The same with --delta-t modern: Delta T from the table (read once, before the first pass).
void BM_MagnitudeSearchWholeCatalogueModernDeltaT(benchmark::State& state) {
  Searcher s(139.69, 35.69);
  s.settings.deltaTModel = DeltaTModel::kModern;
  s.settings.dataDirectory = kData;
  std::string message;
  if (!prepareDeltaT(s.settings, message)) state.SkipWithError(message.c_str());
  int found = 0;
  for (auto _ : state) found = s.countFrom(-3000, 1.2);
  state.counters["passing"] = found;
  state.counters["eclipses/s"] = benchmark::Counter(16630, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MagnitudeSearchWholeCatalogueModernDeltaT)->Unit(benchmark::kMillisecond);

// Every eclipse of magnitude 0.5 or more at Tokyo, 1900 to 2100.
void BM_TokyoHalfMagnitude1900to2100(benchmark::State& state) {
  Searcher s(139.69, 35.69);
  int found = 0;
  for (auto _ : state) found = s.countFrom(1900, 0.5, 2100);
  state.counters["found"] = found;
}
BENCHMARK(BM_TokyoHalfMagnitude1900to2100)->Unit(benchmark::kMillisecond);

#ifdef SAKU_WITH_SWE
// The same question asked of the Swiss Ephemeris: its local eclipse search in a loop.
void BM_SwissEphemerisTokyoHalfMagnitude1900to2100(benchmark::State& state) {
  swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe"));
  double geopos[3] = {139.69, 35.69, 0};
  const double start = swe_julday(1900, 1, 1, 0, SE_GREG_CAL);
  const double end = swe_julday(2101, 1, 1, 0, SE_GREG_CAL);
  int found = 0;
  for (auto _ : state) {
    found = 0;
    double t = start;
    char err[256];
    for (;;) {
      double tret[10], attr[20];
      if (swe_sol_eclipse_when_loc(t, SEFLG_SWIEPH, geopos, tret, attr, 0, err) < 0) break;
      if (tret[0] > end) break;
      if (attr[0] >= 0.5) ++found;
      t = tret[0] + 20;
    }
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_SwissEphemerisTokyoHalfMagnitude1900to2100)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
