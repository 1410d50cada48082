// Cost of fitting a path onto a console row (the SAVE and LINE failure messages): cut from
// the left in one pass, whatever the length of the path.
#include <benchmark/benchmark.h>

#include <string>

#include "screen/screen_layer.h"

namespace {

void BM_ShortenedFromTheLeft(benchmark::State& state) {
  std::string path(static_cast<std::size_t>(state.range(0)), 'd');
  path += "/out/central.prn";
  for (auto _ : state) benchmark::DoNotOptimize(saku::shortenedFromTheLeft(path, 75));
  state.SetLabel(std::to_string(path.size()) + " characters");
}
BENCHMARK(BM_ShortenedFromTheLeft)->Arg(100)->Arg(130000)->Arg(4000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
