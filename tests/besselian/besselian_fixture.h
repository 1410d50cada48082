// Shared by the geometry tests: the example record and a plotter that remembers what it drew.
#pragma once

#include <vector>

#include "besselian/besselian_state.h"
#include "catalogue/eclipse_record.h"

namespace saku::testing {

struct DrawnDot {
  double longitude, latitude;
};
struct DrawnMarker {
  double longitude, latitude;
  int colour, radius;
};

class RecordingPlotter final : public Plotter {
 public:
  void plotDot(double longitude, double latitude) override {
    dots.push_back({longitude, latitude});
  }
  void plotMarker(double longitude, double latitude, int c, int radius) override {
    markers.push_back({longitude, latitude, c, radius});
  }
  int currentColour() const override { return colour; }
  void clear() {
    dots.clear();
    markers.clear();
  }

  int colour = 14;
  std::vector<DrawnDot> dots;
  std::vector<DrawnMarker> markers;
};

// A central total eclipse with round coefficients whose results have been worked out by hand
// and by an independent program: x, y, d (degrees), mu (degrees), l1, l2 from the constant term.
inline EclipseRecord exampleRecord() {
  EclipseRecord r;
  const double x[4] = {0.1, 0.55, 0, -0.000008};
  const double y[4] = {0.25, -0.15, -0.0001, 0.000002};
  for (int i = 0; i < 4; ++i) {
    r.x[i] = x[i];
    r.y[i] = y[i];
  }
  r.type = 2;
  r.d[0] = 20;
  r.d[1] = 0.004;
  r.d[2] = 0;
  r.mu[0] = 100;
  r.mu[1] = 15.004;
  r.l1[0] = 0.54;
  r.l1[1] = 0.0001;
  r.l1[2] = -0.00001;
  r.l2[0] = -0.006;
  r.l2[1] = 0.0001;
  r.l2[2] = -0.00001;
  r.tanF1 = 0.0046;
  r.tanF2 = 0.00458;
  return r;
}

// A core over its own record and recording plotter.
struct CoreFixture {
  explicit CoreFixture(const EclipseRecord& r = exampleRecord()) : record(r) {
    core.record = &record;
    core.plotter = &plotter;
  }
  CoreFixture(const CoreFixture&) = delete;
  CoreFixture& operator=(const CoreFixture&) = delete;

  EclipseRecord record;
  RecordingPlotter plotter;
  BesselianCore core;
};

}  // namespace saku::testing
