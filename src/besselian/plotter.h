// How the geometry core draws what it finds: the map implements this, tests record it.
// The core never includes the map or the screen.
#pragma once

namespace saku {

class Plotter {
 public:
  virtual ~Plotter() = default;
  // One dot in the current drawing colour at a geographic point (degrees, east and north
  // positive), if it lies on the visible side and inside the map window.
  virtual void plotDot(double longitude, double latitude) = 0;
  // A circle of `radius` pixels in `colour` centred on the point (same visibility rules).
  virtual void plotMarker(double longitude, double latitude, int colour, int radius) = 0;
  // The drawing colour now in force (palette number); markers of the core are drawn in it.
  virtual int currentColour() const = 0;
};

// A plotter that draws nothing: for computations made only for their numbers.
class NullPlotter final : public Plotter {
 public:
  void plotDot(double, double) override {}
  void plotMarker(double, double, int, int) override {}
  int currentColour() const override { return 0; }
};

}  // namespace saku
