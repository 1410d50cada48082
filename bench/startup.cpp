// Start-up to the first dialog, headless: the program starts, reads the site table, opens
// its screen, shows the settings dialog and (its script being empty) ends there.
#include <benchmark/benchmark.h>

#include <string>

#include "run_process.h"

namespace {

void BM_StartupToFirstDialog(benchmark::State& state) {
  const std::string data = std::string(SAKU_SOURCE_DIR) + "/data";
  for (auto _ : state) {
    if (!saku::bench::runQuietly({SAKU_BINARY, "--headless", "--data", data})) {
      state.SkipWithError("saku did not end cleanly");
      break;
    }
  }
}
BENCHMARK(BM_StartupToFirstDialog)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
