// `saku path DATE --format F` for one eclipse at the 1-minute step, as a whole process: start,
// read the element file, solve every curve, write the file. Target for GeoJSON: under 20 ms;
// the isolines and the outlines of the default output add at most 10 ms of work to it
// (BM_PathGeoJson less BM_PathGeoJsonCurvesOnly).
#include <benchmark/benchmark.h>

#include <string>

#include "batch/eclipse_dates.h"
#include "batch/session.h"
#include "besselian/plotter.h"
#include "catalogue/calendar.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/element_file.h"
#include "eclipse_path/converged_path.h"
#include "eclipse_path/path_extras.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/geojson_file.h"
#include "eclipse_path/kml_file.h"
#include "run_process.h"

namespace {

using saku::BesselianCore;
using saku::EclipseRecord;

void runPath(benchmark::State& state, const char* date, const char* format) {
  const std::string data = std::string(SAKU_SOURCE_DIR) + "/data";
  for (auto _ : state) {
    if (!saku::bench::runQuietly(
            {SAKU_BINARY, "path", date, "--format", format, "--step", "1", "--data", data})) {
      state.SkipWithError("saku path did not end cleanly (no element files in data/?)");
      break;
    }
  }
}

void BM_PathGeoJson2024April8(benchmark::State& s) { runPath(s, "2024-04-08", "geojson"); }
// The same without the isolines and the outlines: what they cost is the difference.
void BM_PathGeoJsonCurvesOnly2024April8(benchmark::State& state) {
  const std::string data = std::string(SAKU_SOURCE_DIR) + "/data";
  for (auto _ : state) {
    if (!saku::bench::runQuietly({SAKU_BINARY, "path", "2024-04-08", "--isolines", "none",
                                  "--outline-step", "none", "--data", data})) {
      state.SkipWithError("saku path did not end cleanly (no element files in data/?)");
      break;
    }
  }
}
void BM_PathTable2024April8(benchmark::State& s) { runPath(s, "2024-04-08", "csv"); }
void BM_PathGeoJson2012May20(benchmark::State& s) { runPath(s, "2012-05-20", "geojson"); }
void BM_PathKml2024April8(benchmark::State& s) { runPath(s, "2024-04-08", "kml"); }
void BM_PathLlm2024April8(benchmark::State& s) { runPath(s, "2024-04-08", "llm"); }
BENCHMARK(BM_PathGeoJson2024April8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PathGeoJsonCurvesOnly2024April8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PathTable2024April8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PathGeoJson2012May20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PathKml2024April8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PathLlm2024April8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same in the process, split into its parts: solving the curves, writing the text.
struct InProcess {
  EclipseRecord record;
  BesselianCore core;
  saku::NullPlotter null;
  bool ok = false;
  InProcess() {
    saku::ElementReader reader;
    reader.directory = std::string(SAKU_SOURCE_DIR) + "/data";
    ok = findFirstEclipse(reader, record, 2024, 4) == 1;
    closeElementFile(reader);
    record.deltaT = saku::eclipseDeltaT(record, saku::RunSettings{});
    core.record = &record;
    core.plotter = &null;
  }
};

void BM_SolvePathCurves2024April8(benchmark::State& state) {
  InProcess p;
  if (!p.ok) return state.SkipWithError("no element files in data/");
  for (auto _ : state)
    benchmark::DoNotOptimize(saku::solvePathCurves(p.core, p.record, 0.0, 1.0 / 60));
}
BENCHMARK(BM_SolvePathCurves2024April8)->Unit(benchmark::kMillisecond);

// What saku path does for GeoJSON and KML: the frame, then every curve to convergence with
// its vertices within kPathToleranceKm. Target: 5 ms.
void BM_ConvergedPath2024April8(benchmark::State& state) {
  InProcess p;
  if (!p.ok) return state.SkipWithError("no element files in data/");
  for (auto _ : state) {
    const saku::PathFrame frame = saku::solvePathFrame(p.core, p.record, 0.0);
    benchmark::DoNotOptimize(
        saku::convergedPathFeatures(p.core, frame, saku::kPathToleranceKm));
  }
}
BENCHMARK(BM_ConvergedPath2024April8)->Unit(benchmark::kMillisecond);

// The texts of the exchange files alone, on this thread: /0 of the curves (saku path
// --isolines none --outline-step none), /1 of the default run's curves, isolines and outlines.
struct SolvedFeatures {
  InProcess p;
  saku::PathFrame frame;
  std::vector<saku::PathFeature> features;
  saku::InstantText text;
  explicit SolvedFeatures(bool extras) {
    if (!p.ok) return;
    frame = saku::solvePathFrame(p.core, p.record, 0.0);
    features = saku::convergedPathFeatures(p.core, frame, saku::kPathToleranceKm);
    if (extras)
      saku::addPathExtras(p.core, frame, saku::PathExtras{}, saku::kPathToleranceKm, features);
    const saku::batch::CivilDate day = saku::batch::eclipseDay(p.record);
    text = saku::InstantText{saku::jdFromCalendar(day.year, day.month, day.day),
                             frame.utHoursAtT0};
  }
};

void BM_GeoJsonText2024April8(benchmark::State& state) {
  const SolvedFeatures s(state.range(0) != 0);
  if (!s.p.ok) return state.SkipWithError("no element files in data/");
  for (auto _ : state)
    benchmark::DoNotOptimize(
        saku::pathGeoJson(s.frame, s.features, "2024-04-08", "2024-04-08", s.text));
}
BENCHMARK(BM_GeoJsonText2024April8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_KmlText2024April8(benchmark::State& state) {
  const SolvedFeatures s(state.range(0) != 0);
  if (!s.p.ok) return state.SkipWithError("no element files in data/");
  for (auto _ : state)
    benchmark::DoNotOptimize(
        saku::pathKml(s.frame, s.features, s.p.record, "2024-04-08", "2024-04-08", s.text));
}
BENCHMARK(BM_KmlText2024April8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
