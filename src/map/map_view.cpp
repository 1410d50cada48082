#include "map/map_view.h"

#include <cmath>

#include "map/coastline/coastline.h"
#include "screen/screen_layer.h"

namespace saku {
namespace {

constexpr double kMeridianStep = 0.2617993878;  // 15 degrees, radians
constexpr double kParallelStep = 0.1745329252;  // 10 degrees, radians
constexpr double kCircleStep = 0.1308996939;    // 7.5 degrees along a grid circle, radians
constexpr double kPolarLimit = 3.15;            // last grid circle: just past 180 degrees
constexpr double kTurnLimit = 6.3;              // one turn sampled: 49 points
// The Greenwich / 180 degree circle is the one whose accumulated angle comes out as this
// value; adding the step 12 (or 6) times gives it exactly in double precision.
constexpr double kHalfTurn = 3.1415926536;

// Truncates toward zero to a pixel coordinate. A typed magnification can make the globe
// arbitrarily large (or the value not a number); such coordinates are held far outside the
// screen so the conversion to int stays defined and the window test still rejects them.
int toPixel(double v) {
  constexpr double kFar = 1.0e6;
  v = std::trunc(v);
  if (!(v > -kFar)) return static_cast<int>(-kFar);
  if (v > kFar) return static_cast<int>(kFar);
  return static_cast<int>(v);
}

// Upward coordinate P and depth D of a globe point after tilting the polar axis by rotLat
// (Y along the untilted axis, Z away from the viewer when rotLat is 0).
inline void tilt(const MapView& view, double Y, double Z, double& P, double& D) {
  const double c = std::cos(view.rotLat), s = std::sin(view.rotLat);
  P = Y * c - Z * s;
  D = Y * s + Z * c;
}

void drawOutline(MapContext& map) {
  MapView& v = map.view;
  const double R = v.radius;
  v.penDown = 0;
  for (double t = 0; t <= kTurnLimit; t += kCircleStep)
    plotPolylinePoint(map, R * std::cos(t), R * std::sin(t), v.lineColour);
  v.penDown = 0;
}

// One sampled point of a grid circle (X, Y, Z before the tilt, pixels): hidden beyond the
// graticule's depth limit, else joined to the circle drawn so far.
void graticulePoint(MapContext& map, double X, double Y, double Z) {
  MapView& v = map.view;
  double P, D;
  tilt(v, Y, Z, P, D);
  if (D > kGraticuleDepthLimit)
    v.penDown = 0;
  else
    plotPolylinePoint(map, X, P, v.lineColour);
}

void drawMeridians(MapContext& map, int displayType) {
  MapView& v = map.view;
  const double R = v.radius;
  const double s = displayType == 3 ? 2 * kMeridianStep : kMeridianStep;
  const int highlight = (displayType == 1 || displayType == 2) ? 2 : 9;
  for (double x = s; x <= kPolarLimit; x += s) {
    v.lineColour = static_cast<int16_t>(x == kHalfTurn ? highlight : 1);
    v.penDown = 0;
    const double u = x + v.rotLon;
    const double cu = std::cos(u), su = std::sin(u);
    for (double t = 0; t <= kTurnLimit; t += kCircleStep) {
      const double ct = std::cos(t);
      graticulePoint(map, R * ct * cu, R * std::sin(t), R * ct * su);
    }
  }
  v.penDown = 0;
  v.lineColour = 1;
  drawOutline(map);
}

void drawParallels(MapContext& map, int displayType) {
  MapView& v = map.view;
  const double R = v.radius;
  const double s = displayType == 3 ? 3 * kParallelStep : kParallelStep;
  const int equator = (displayType == 1 || displayType == 2) ? 4 : 9;
  int n = 0;
  // x is the polar distance; the last circle degenerates to the south pole.
  for (double x = s; x <= kPolarLimit; x += s) {
    ++n;
    const bool isEquator = (n == 9 && displayType <= 2) || (n == 3 && displayType == 3);
    v.lineColour = static_cast<int16_t>(isEquator ? equator : 1);
    v.penDown = 0;
    const double sx = std::sin(x), Y = R * std::cos(x);
    for (double t = 0; t <= kTurnLimit; t += kCircleStep) {
      graticulePoint(map, R * sx * std::cos(t), Y, R * sx * std::sin(t));
    }
  }
}

void drawCoastlines(MapContext& map) {
  MapView& v = map.view;
  v.penDown = 0;
  v.lineColour = 15;
  coastlineRead(-1, 2);
  for (;;) {
    const double lon = coastlineRead(-1, 1);
    const double lat = coastlineRead(-1, 1);
    if (lon == kCoastlineSetEnd && lat == kCoastlineSetEnd) break;
    // The set always ends on the pair above; the reader's wrap-around mark only shows up if
    // the data were cut short, and must not turn the drawing into an endless loop.
    if (lon == kCoastlineWrapped || lat == kCoastlineWrapped) break;
    if (lon == kCoastlinePieceEnd && lat == kCoastlinePieceEnd) {
      v.penDown = 0;
      continue;
    }
    const Projected p = projectPoint(v, lon, lat);
    if (p.D > kPointDepthLimit)
      v.penDown = 0;
    else
      plotPolylinePoint(map, p.X, p.P, v.lineColour);
  }
}

}  // namespace

void setMapView(MapContext& map, double centreLongitude, double centreLatitude) {
  MapView& v = map.view;
  v.radius = map.settings.mapScale;

  v.centreLatSouth = centreLatitude < 0 ? 1 : 0;
  const double a = std::fabs(centreLatitude);
  v.centreLatDeg = std::floor(a);
  v.centreLatMin = (a - std::floor(a)) * 60;

  v.centreLonWest = centreLongitude < 0 ? 1 : 0;
  const double b = std::fabs(centreLongitude);
  v.centreLonDeg = std::floor(b);
  v.centreLonMin = (b - std::floor(b)) * 60;

  const double lon = v.centreLonDeg + v.centreLonMin / 60;
  v.rotLonDeg = v.centreLonWest == 0 ? -(lon + 90) : lon - 90;
  const double lat = v.centreLatDeg + v.centreLatMin / 60;
  v.rotLatDeg = v.centreLatSouth == 0 ? -lat : lat;

  v.rotLon = v.rotLonDeg * kMapDegree;
  v.rotLat = v.rotLatDeg * kMapDegree;
  v.viewSet = true;
}

void resetMapView(MapView& view) {
  view.rotLonDeg = 0;
  view.rotLatDeg = 0;
  view.rotLon = 0;
  view.rotLat = 0;
  view.penDown = 0;
  view.viewSet = false;
}

Projected projectPoint(const MapView& view, double longitude, double latitude) {
  const double R = view.radius;
  const double u = longitude * kMapDegree + view.rotLon;
  const double w = latitude * kMapDegree;
  const double X = R * std::cos(w) * std::cos(u);
  const double Y = R * std::sin(w);
  const double Z = R * std::cos(w) * std::sin(u);
  Projected p;
  p.X = X;
  tilt(view, Y, Z, p.P, p.D);
  p.sx = toPixel(kMapCentreX + X);
  p.sy = toPixel(kMapCentreY - p.P);
  return p;
}

bool insideMapWindow(int sx, int sy) {
  return sx >= kMapWindowLeft && sx <= kMapWindowRight && sy >= kMapWindowTop &&
         sy <= kMapWindowBottom;
}

void plotPolylinePoint(MapContext& map, double x, double y, int colour) {
  MapView& v = map.view;
  const int sx = toPixel(kMapCentreX + x);
  const int sy = toPixel(kMapCentreY - y);
  if (!insideMapWindow(sx, sy)) {
    v.penDown = 0;
    return;
  }
  if (v.penDown == 0) {
    map.screen.moveToPixel(sx, sy);
    map.screen.plotPixel(sx, sy, colour);
    v.penDown = 1;
  } else {
    map.screen.lineToInColour(sx, sy, colour);
  }
}

void plotDot(MapContext& map, double longitude, double latitude) {
  MapView& v = map.view;
  const Projected p = projectPoint(v, longitude, latitude);
  if (p.D > kPointDepthLimit || !insideMapWindow(p.sx, p.sy)) {
    v.penDown = 0;
    return;
  }
  map.screen.putPixel(p.sx, p.sy, map.screen.getColour());
  v.penDown = 1;
}

void plotMarker(MapContext& map, double longitude, double latitude, int colour, int radius) {
  MapView& v = map.view;
  v.penDown = 0;
  if (!v.viewSet) return;
  const Projected p = projectPoint(v, longitude, latitude);
  if (p.D > kPointDepthLimit || !insideMapWindow(p.sx, p.sy)) return;
  v.penDown = 1;
  map.screen.setColour(colour);
  map.screen.circle(p.sx, p.sy, radius);
}

void drawMap(MapContext& map) {
  MapView& v = map.view;
  const int displayType = map.settings.displayType;
  v.lineColour = 1;
  map.screen.setCursor(0);
  if (displayType >= 0 && displayType <= 3) {
    drawMeridians(map, displayType);
    drawParallels(map, displayType);
  } else if (displayType == 4) {
    drawOutline(map);
  }
  drawCoastlines(map);
}

void MapPlotter::plotDot(double longitude, double latitude) {
  saku::plotDot(map_, longitude, latitude);
}

void MapPlotter::plotMarker(double longitude, double latitude, int colour, int radius) {
  saku::plotMarker(map_, longitude, latitude, colour, radius);
}

int MapPlotter::currentColour() const { return map_.screen.getColour(); }

}  // namespace saku
