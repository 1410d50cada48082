// Cost of the geometry core: one instant of the path map, and the framing of one eclipse
// (greatest eclipse with the four contacts).
#include <benchmark/benchmark.h>

#include "besselian/besselian_state.h"
#include "besselian/central_line.h"
#include "besselian/contacts.h"
#include "besselian/penumbral_limits.h"

namespace {

using namespace saku;

// The elements of the total eclipse of 2024 April 8 (t0 = 18 h TD).
EclipseRecord record2024() {
  EclipseRecord r;
  r.type = kTypeCentralTotal;
  r.t0 = 18.0;
  const double x[4] = {-0.318244, 0.5117116, 3.26e-05, -8.4e-06};
  const double y[4] = {0.219764, 0.2709589, -5.95e-05, -4.7e-06};
  for (int k = 0; k < 4; ++k) {
    r.x[k] = x[k];
    r.y[k] = y[k];
  }
  r.d[0] = 7.5862002;
  r.d[1] = 0.014844;
  r.d[2] = -2e-06;
  r.mu[0] = 89.591217;
  r.mu[1] = 15.00408;
  r.l1[0] = 0.535814;
  r.l1[1] = 6.18e-05;
  r.l1[2] = -1.28e-05;
  r.l2[0] = -0.010272;
  r.l2[1] = 6.15e-05;
  r.l2[2] = -1.27e-05;
  r.tanF1 = 0.0046683;
  r.tanF2 = 0.004645;
  return r;
}

// Counts what would be drawn so that nothing is optimised away.
class CountingPlotter final : public Plotter {
 public:
  void plotDot(double longitude, double latitude) override { sum += longitude + latitude; }
  void plotMarker(double longitude, double latitude, int, int) override {
    sum += longitude - latitude;
  }
  int currentColour() const override { return 14; }
  double sum = 0;
};

void BM_PathMapInstant(benchmark::State& st) {
  const EclipseRecord r = record2024();
  CountingPlotter plotter;
  BesselianCore core{&r, &plotter, {}, 0};
  const double deltaT = 69.0;
  // Sweep the instants of the path map so that every branch (points present and missing) is
  // taken as it is in a real drawing.
  double t = -2.5;
  for (auto _ : st) {
    GeoPoint centre, north, south;
    centralLinePoint(core, t, deltaT, centre);
    benchmark::DoNotOptimize(centralUmbraRadius(core));
    umbralLimitPoint(core, +1, deltaT, north);
    umbralLimitPoint(core, -1, deltaT, south);
    penumbralLimitPoint(core, +1, deltaT);
    penumbralLimitPoint(core, -1, deltaT);
    sunriseSunsetPoint(core, +1, deltaT);
    sunriseSunsetPoint(core, -1, deltaT);
    maxAtSunriseSunsetPoint(core, +1, deltaT);
    maxAtSunriseSunsetPoint(core, -1, deltaT);
    benchmark::DoNotOptimize(north);
    benchmark::DoNotOptimize(south);
    t += 0.01;
    if (t > 2.5) t = -2.5;
  }
  benchmark::DoNotOptimize(plotter.sum);
}
BENCHMARK(BM_PathMapInstant);

void BM_GreatestEclipseAndContacts(benchmark::State& st) {
  const EclipseRecord r = record2024();
  CountingPlotter plotter;
  BesselianCore core{&r, &plotter, {}, 0};
  const double deltaT = 69.0;
  for (auto _ : st) {
    const GreatestEclipse g = greatestEclipse(core, 0.0, deltaT, r.type, 1);
    double sum = penumbralContact(core, g.t, deltaT, -1) + penumbralContact(core, g.t, deltaT, +1);
    GeoPoint first, last;
    sum += umbralContact(core, deltaT, -1, first) + umbralContact(core, deltaT, +1, last);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(last);
  }
  benchmark::DoNotOptimize(plotter.sum);
}
BENCHMARK(BM_GreatestEclipseAndContacts);

}  // namespace

BENCHMARK_MAIN();
