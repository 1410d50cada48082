// Whole processes, from the spawn to the end of the child, beside a trivial C++ program (the
// yardstick: bench/trivial/trivial_program.cpp) timed in the same run:
//   saku --version
//   saku path 2024-04-08 (GeoJSON, the 1-minute step)
//   saku eclipses --site 139.77,35.68 --min-magnitude 0.5 --visible --delta-t modern, the
//   scan of the whole catalogue (-3000 to 4000) for a site.
// Each repetition is one process run; the median of the repetitions is reported, and at the
// end each median beside the yardstick's: the difference and the ratio. Expected: saku
// --version within 2 ms of the trivial program (saku loads no window library for it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "run_process.h"

namespace {

const std::string kData = std::string(SAKU_SOURCE_DIR) + "/data";

void runProcess(benchmark::State& state, std::vector<std::string> args) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = saku::bench::runQuietly(args);
    const auto end = std::chrono::steady_clock::now();
    if (!ok) {
      state.SkipWithError((args[0] + " did not end cleanly").c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

constexpr int kRuns = 101;  // repetitions of one run each: the median is that of the runs

void registerProcess(const char* name, std::vector<std::string> args) {
  benchmark::RegisterBenchmark(name, runProcess, std::move(args))
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(kRuns)
      ->ReportAggregatesOnly(true);
}

// The console's table, and the medians kept for the comparison.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians[r.run_name.function_name] = r.GetAdjustedRealTime();  // in the unit: ms
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

const char* const kYardstick = "trivial_program";

}  // namespace

int main(int argc, char** argv) {
  registerProcess(kYardstick, {SAKU_TRIVIAL_PROGRAM});
  registerProcess("saku_version", {SAKU_BINARY, "--version"});
  registerProcess("saku_path_2024_04_08", {SAKU_BINARY, "path", "2024-04-08", "--data", kData});
  registerProcess("saku_eclipses_site_scan",
                  {SAKU_BINARY, "eclipses", "--site", "139.77,35.68", "--min-magnitude", "0.5",
                   "--visible", "--delta-t", "modern", "--data", kData});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto yardstick = reporter.medians.find(kYardstick);
  if (yardstick == reporter.medians.end()) return 0;
  const double base = yardstick->second;
  std::printf("\nmedians of %d runs beside the trivial program (%.2f ms), same run:\n", kRuns, base);
  for (const auto& [name, ms] : reporter.medians) {
    if (name == kYardstick) continue;
    std::printf("  %-26s %9.2f ms  %+9.2f ms  %6.2fx\n", name.c_str(), ms, ms - base, ms / base);
  }
  if (const auto v = reporter.medians.find("saku_version"); v != reporter.medians.end())
    std::printf("saku --version: %.2f ms above the trivial program (expected: within 2 ms)\n",
                v->second - base);
  return 0;
}
