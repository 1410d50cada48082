// `saku local --sites` and `saku eclipses --sites` as whole processes: 10,000 sites for one
// eclipse (2026-08-12, a grid over the Iberian peninsula and the Bay of Biscay), and 100 sites
// over the whole catalogue (-3000 to 4000). Beside them the same 100 sites of 2026-08-12 as 100
// processes of one site each, the way a script did it before --sites. Each is run five times
// and reported by its median; the counter per_site is the time of one site (compare the
// many-sites run with the one-process-a-site run for the ratio).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "run_process.h"

namespace {

const std::string kData = std::string(SAKU_SOURCE_DIR) + "/data";

std::filesystem::path scratch() {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("saku-bench-sites-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// n sites on a grid of latitudes 36-44 N and longitudes 10 W - 4 E, with elevations and a zone.
std::string siteFile(int n) {
  const auto path = scratch() / ("sites" + std::to_string(n) + ".csv");
  if (std::filesystem::exists(path)) return path.string();
  std::ofstream out(path);
  out << "name,lat,lon,elevation,tz\n";
  int side = 1;
  while (side * side < n) ++side;
  for (int i = 0; i < n; ++i) {
    const double lat = 36.0 + 8.0 * (i / side) / side, lon = -10.0 + 14.0 * (i % side) / side;
    char line[128];
    std::snprintf(line, sizeof line, "site %d,%.4f,%.4f,%d,Europe/Madrid\n", i, lat, lon, (i * 37) % 2000);
    out << line;
  }
  return path.string();
}

void run(benchmark::State& state, std::vector<std::string> args, int sites) {
  const std::string output = (scratch() / "out.csv").string();
  args.insert(args.end(), {"--format", "csv", "-o", output, "--data", kData});
  for (auto _ : state)
    if (!saku::bench::runQuietly(args)) {
      state.SkipWithError("saku did not end cleanly (no element files in data/?)");
      break;
    }
  state.counters["per_site"] = benchmark::Counter(
      sites, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Local10000SitesOneProcess(benchmark::State& s) {
  run(s, {SAKU_BINARY, "local", "2026-08-12", "--sites", siteFile(10000)}, 10000);
}
void BM_Local100SitesOneProcess(benchmark::State& s) {
  run(s, {SAKU_BINARY, "local", "2026-08-12", "--sites", siteFile(100)}, 100);
}
void BM_Local100SitesOneProcessEach(benchmark::State& state) {
  const std::string output = (scratch() / "one.csv").string();
  for (auto _ : state)
    for (int i = 0; i < 100; ++i) {
      char site[64];
      std::snprintf(site, sizeof site, "%.4f,%.4f", -10.0 + 14.0 * (i % 10) / 10, 36.0 + 8.0 * (i / 10) / 10);
      if (!saku::bench::runQuietly({SAKU_BINARY, "local", "2026-08-12", "--site", site, "--tz",
                                    "Europe/Madrid", "--format", "csv", "-o", output, "--data", kData})) {
        state.SkipWithError("saku did not end cleanly (no element files in data/?)");
        return;
      }
    }
  state.counters["per_site"] = benchmark::Counter(
      100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_Eclipses100SitesWholeCatalogue(benchmark::State& s) {
  run(s, {SAKU_BINARY, "eclipses", "--sites", siteFile(100), "--min-magnitude", "0.5"}, 100);
}

BENCHMARK(BM_Local10000SitesOneProcess)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Local100SitesOneProcess)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Local100SitesOneProcessEach)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Eclipses100SitesWholeCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
