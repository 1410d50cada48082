// Drawing the map (graticule, outline, coastlines) for each fixed region. Target: at most
// 2 ms per map.
#include <benchmark/benchmark.h>

#include <string>

#include "common/run_state.h"
#include "map/map_view.h"
#include "screen/platform.h"
#include "screen/screen_layer.h"

namespace {

class SilentPlatform final : public saku::Platform {
 public:
  void attach(saku::ScreenLayer&) override {}
  saku::HeldKeys pollKeys(saku::PollKind) override { return saku::HeldKeys{}; }
  void flushKeyboard() override {}
  std::string readWord() override { throw saku::EndOfSession(); }
  long timeOfDaySeconds() override { return 0; }
};

void drawRegion(benchmark::State& state, double radius, double lon, double lat) {
  SilentPlatform platform;
  saku::ScreenLayer screen(platform);
  screen.openScreen();
  saku::RunSettings settings;
  settings.mapScale = radius;
  settings.displayType = 0;
  saku::MapContext map{screen, settings, saku::MapView{}};
  saku::setMapView(map, lon, lat);
  for (auto _ : state) {
    saku::drawMap(map);
    benchmark::DoNotOptimize(screen.surface().pages[0].pixels.data());
  }
}

void BM_DrawMapEarth(benchmark::State& state) { drawRegion(state, 185.0, 140.0, 35.0); }
void BM_DrawMapAsia(benchmark::State& state) { drawRegion(state, 513.0, 125.0, 36.0); }
void BM_DrawMapEurope(benchmark::State& state) { drawRegion(state, 437.0, 25.0, 40.0); }

BENCHMARK(BM_DrawMapEarth)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawMapAsia)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawMapEurope)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
