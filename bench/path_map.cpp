// One path map, computed and drawn: Delta T, greatest eclipse, contacts, panel, map, and every
// curve at a 1-minute step on the Earth view. Target: 10 ms or less.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/path_map/path_map_rig.h"
#include "catalogue/element_file.h"

namespace saku {
namespace {

void runPathMaps(benchmark::State& state, const EclipseRecord& record) {
  PathMapRig rig;
  rig.useRegion(kRegionEarth);
  rig.settings.stepHours = 1.0 / 60;
  rig.record = record;
  for (auto _ : state) {
    rig.ctx.state.currentInstant = 0;
    rig.log.clear();
    rig.keys.polls = 0;
    showPathMap(rig.ctx, 0);
    benchmark::DoNotOptimize(rig.screen.surface().pages[0].pixels.data());
  }
  state.counters["instants"] = rig.keys.polls;
}

void BM_PathMapExampleEclipse(benchmark::State& state) { runPathMaps(state, exampleRecord(2)); }
BENCHMARK(BM_PathMapExampleEclipse)->Unit(benchmark::kMillisecond);

void BM_PathMap2024April8(benchmark::State& state) {
  ElementReader reader;
  reader.directory = std::string(SAKU_SOURCE_DIR) + "/data";
  EclipseRecord record;
  if (findFirstEclipse(reader, record, 2024, 4) != 1) {
    state.SkipWithError("no element files in data/");
    return;
  }
  closeElementFile(reader);
  runPathMaps(state, record);
}
BENCHMARK(BM_PathMap2024April8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace saku

BENCHMARK_MAIN();
