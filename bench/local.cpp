// The maximum search at one site for one eclipse: the step that the selection by magnitude
// repeats for every eclipse of the catalogue. Uses the 2024 April 8 elements of the reference
// canon (the repository's copy in tests/reference/, or SAKU_REFERENCE_DIR), else skips.
#include <benchmark/benchmark.h>

#include "../tests/support/canon_elements.h"
#include "besselian/plotter.h"
#include "local/local_circumstances.h"
#include "local/site_table.h"

namespace {

using namespace saku;

void runMaximum(benchmark::State& state, double eastLongitude, double latitude) {
  const CanonLocation& canon = canonElements();
  const auto record = canon.path.empty() ? std::nullopt : canonEclipse(canon.path, 2024, 4, 8);
  if (!record) {
    state.SkipWithError(canon.path.empty() ? canon.looked.c_str() : "2024-04-08 not in the canon");
    return;
  }
  NullPlotter plotter;
  BesselianCore core;
  core.record = &*record;
  core.plotter = &plotter;
  GroundPoint ground;
  ground.westLongitude = -eastLongitude;
  ground.latitude = latitude;
  geocentricTerms(latitude, 0, ground.rhoSinPhi, ground.rhoCosPhi);
  LocalContext ctx{core, ground, {}};
  for (auto _ : state) {
    LocalMaximum max = findLocalMaximum(ctx, 0, 74.0);
    benchmark::DoNotOptimize(max);
  }
}

// On the central line in Mexico, and at Tokyo (night side, the search still converges).
void BM_FindLocalMaximumCentral(benchmark::State& state) { runMaximum(state, -104.14, 25.29); }
void BM_FindLocalMaximumTokyo(benchmark::State& state) { runMaximum(state, 139.69, 35.69); }

BENCHMARK(BM_FindLocalMaximumCentral);
BENCHMARK(BM_FindLocalMaximumTokyo);

}  // namespace

BENCHMARK_MAIN();
