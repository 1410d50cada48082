// The figures of the batch front end as whole processes (start, read, compute, write, end),
// beside the floor of any process on this machine, in one run: medians over repetitions and
// the peak resident set size of each. Targets: the whole-catalogue site scan at most 20 ms,
// one path (GeoJSON, KML, .llm) at most 5 ms (its curves alone; 10 ms with the default
// isolines and outlines), the whole catalogue without a site at most
// 40 ms, each at most 30 MB. bench/process_figures.sh runs it with the Swiss Ephemeris' loop
// beside it.
//
//   build-test/bench_process_figures          (31 runs of each; --benchmark_repetitions=N)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_process.h"

namespace {

const std::string kData = std::string(SAKU_SOURCE_DIR) + "/data";

void runProcess(benchmark::State& state, std::vector<std::string> args) {
  long peak = 0;
  for (auto _ : state) {
    long kilobytes = 0;
    if (!saku::bench::runMeasured(args, kilobytes)) {
      state.SkipWithError(("did not end cleanly: " + args[0]).c_str());
      break;
    }
    peak = std::max(peak, kilobytes);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
}

std::vector<std::string> saku(std::vector<std::string> words) {
  words.insert(words.begin(), SAKU_BINARY);
  words.push_back("--data");
  words.push_back(kData);
  return words;
}

// The floor: a C++ program that does nothing (bench/trivial/), and saku that only starts and
// ends.
void BM_TrivialProcess(benchmark::State& s) { runProcess(s, {SAKU_TRIVIAL_PROGRAM}); }
void BM_SakuVersion(benchmark::State& s) { runProcess(s, {SAKU_BINARY, "--version"}); }
// The figures.
void BM_ScanSiteVisibleModern(benchmark::State& s) {
  runProcess(s, saku({"eclipses", "--site", "139.77,35.68", "--min-magnitude", "0.5", "--visible",
                      "--delta-t", "modern"}));
}
void BM_ScanSite(benchmark::State& s) {
  runProcess(s, saku({"eclipses", "--site", "139.77,35.68", "--min-magnitude", "0.5"}));
}
void BM_ScanWholeCatalogue(benchmark::State& s) { runProcess(s, saku({"eclipses"})); }
void BM_ScanWholeCatalogueCsv(benchmark::State& s) { runProcess(s, saku({"eclipses", "--format", "csv"})); }
void BM_PathGeoJson(benchmark::State& s) { runProcess(s, saku({"path", "2024-04-08"})); }
void BM_PathKml(benchmark::State& s) { runProcess(s, saku({"path", "2024-04-08", "--format", "kml"})); }
void BM_PathLlm(benchmark::State& s) { runProcess(s, saku({"path", "2024-04-08", "--format", "llm"})); }
// The curves alone (the 5 ms figure; with the default isolines and outlines, above, at most
// twice that).
void BM_PathGeoJsonCurves(benchmark::State& s) {
  runProcess(s, saku({"path", "2024-04-08", "--isolines", "none", "--outline-step", "none"}));
}
void BM_PathKmlCurves(benchmark::State& s) {
  runProcess(s, saku({"path", "2024-04-08", "--format", "kml", "--isolines", "none",
                      "--outline-step", "none"}));
}

// Each repetition is one run of the process: the median is that of the runs.
#define SAKU_PROCESS(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(31)->ReportAggregatesOnly(true)
SAKU_PROCESS(BM_TrivialProcess);
SAKU_PROCESS(BM_SakuVersion);
SAKU_PROCESS(BM_ScanSiteVisibleModern);
SAKU_PROCESS(BM_ScanSite);
SAKU_PROCESS(BM_ScanWholeCatalogue);
SAKU_PROCESS(BM_ScanWholeCatalogueCsv);
SAKU_PROCESS(BM_PathGeoJson);
SAKU_PROCESS(BM_PathKml);
SAKU_PROCESS(BM_PathLlm);
SAKU_PROCESS(BM_PathGeoJsonCurves);
SAKU_PROCESS(BM_PathKmlCurves);

}  // namespace

BENCHMARK_MAIN();
