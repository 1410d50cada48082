// The map: an orthographic view of the globe centred on a chosen point, north up and east to
// the right, drawn in a fixed window to the right of the information panel. Holds the one
// view record, projects geographic points to pixels, plots dots, markers and polylines into
// the window, and draws the graticule, the globe outline and the coastlines.
//
// Screen geometry (pixels, x right, y down): the globe centre is at (440, 190); the map
// window is columns 225..639 and rows 0..384, both inclusive. Projected coordinates (X, P)
// are pixels relative to the globe centre with P upward.
#pragma once

#include <cstdint>

#include "common/run_state.h"
#include "besselian/plotter.h"

namespace saku {

class ScreenLayer;

// Degrees to radians, to the ten decimals the map has always used.
constexpr double kMapDegree = 0.01745329252;

constexpr int kMapCentreX = 440;
constexpr int kMapCentreY = 190;
constexpr int kMapWindowLeft = 225, kMapWindowRight = 639;  // columns, inclusive
constexpr int kMapWindowTop = 0, kMapWindowBottom = 384;    // rows, inclusive

// Depth limits (pixels, positive away from the viewer): a point is drawn when its depth is
// at most the limit, so points slightly behind the limb still show and lines meet the rim.
constexpr double kPointDepthLimit = 12.0;      // coastlines, dots and markers
constexpr double kGraticuleDepthLimit = 14.0;  // meridians and parallels

// The one projection state of the run. The rotations and penDown start at 0.
struct MapView {
  double radius = 0;           // R, radius of the globe on the screen, pixels
  int16_t centreLonWest = 0;   // 1 if the centre longitude is west of Greenwich, else 0
  double centreLonDeg = 0;     // whole degrees of |centre longitude|
  double centreLonMin = 0;     // minutes (with fraction) of |centre longitude|
  int16_t centreLatSouth = 0;  // 1 if the centre latitude is south, else 0
  double centreLatDeg = 0;     // whole degrees of |centre latitude|
  double centreLatMin = 0;     // minutes (with fraction) of |centre latitude|
  double rotLonDeg = 0;        // rotation about the polar axis, degrees
  double rotLatDeg = 0;        // tilt of the polar axis, degrees
  double rotLon = 0;           // rotLonDeg in radians
  double rotLat = 0;           // rotLatDeg in radians
  int16_t penDown = 0;         // 0: the next polyline point starts a new line; 1: joined
  int16_t lineColour = 0;      // palette number the graticule is being drawn in
  // True once setMapView has centred this view (false again after resetMapView). Markers
  // are drawn only on a view that has been set: before that the rotations mean nothing. A
  // view whose rotations happen to be 0 (centred near 90 W on the equator) still gets them.
  bool viewSet = false;
};

// The map as the program uses it: the screen it draws on, the settings it reads
// (displayType, mapScale) and the view.
struct MapContext {
  ScreenLayer& screen;
  const RunSettings& settings;
  MapView view;
};

// A geographic point on the screen. X, P: pixels from the globe centre (P up); D: depth,
// pixels, -R at the centre of the view and +R at its antipode; sx, sy: the pixel (column,
// row), 440 + X and 190 - P truncated toward zero.
struct Projected {
  double X, P, D;
  int sx, sy;
};

// Centres the view on a point (degrees, east and north positive) and takes its radius from
// settings.mapScale. Called each time a map is drawn, before anything is plotted.
void setMapView(MapContext& map, double centreLongitude, double centreLatitude);

// What taking new settings does to the view: rotations 0, pen lifted, no view set.
void resetMapView(MapView& view);

// Projects a point (degrees east, degrees north) with the view's rotations and radius.
Projected projectPoint(const MapView& view, double longitude, double latitude);

// True when a pixel (column, row) lies inside the map window.
bool insideMapWindow(int sx, int sy);

// Graticule (unless displayType 4), globe outline and coastlines for the current view and
// settings.displayType. Hides the console cursor.
void drawMap(MapContext& map);

// One pixel in the current drawing colour at a point (degrees east, north) when it is on the
// visible side (depth <= 12) and inside the window; otherwise the pen is lifted.
void plotDot(MapContext& map, double longitude, double latitude);

// A circle of `radius` pixels in palette colour `colour` centred on a point (degrees east,
// north), under the same visibility rules as a dot, and only on a view that has been set.
// The colour stays the drawing colour afterwards.
void plotMarker(MapContext& map, double longitude, double latitude, int colour, int radius);

// One point of a polyline, (x, y) in pixels from the globe centre (y up). A point outside
// the window lifts the pen and draws nothing, so no line is ever drawn into or out of the
// window; the first point of a line is set as a pixel, later ones are joined to it.
void plotPolylinePoint(MapContext& map, double x, double y, int colour);

// The map as the geometry core's plotter.
class MapPlotter final : public Plotter {
 public:
  explicit MapPlotter(MapContext& map) : map_(map) {}
  void plotDot(double longitude, double latitude) override;
  void plotMarker(double longitude, double latitude, int colour, int radius) override;
  int currentColour() const override;

 private:
  MapContext& map_;
};

}  // namespace saku
