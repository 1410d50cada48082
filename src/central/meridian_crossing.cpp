#include "central/meridian_crossing.h"

#include <cmath>

#include "local/local_circumstances.h"
#include "local/site_table.h"

namespace saku {
namespace {

constexpr double kTimeTolerance = 0.00001;  // hours
constexpr double kLatitudeTolerance = 0.001;  // degrees
constexpr int kMaxPasses = 40;  // the 41st pass gives up
constexpr double kDegPerRad = 57.29578;  // as the latitude derivative has always used it
constexpr double kEarthDiameterKm = 12756;  // equatorial

// Puts the ground point at a latitude with the geocentric terms that belong to it.
void placeAt(GroundPoint& g, double latitude) {
  g.latitude = latitude;
  geocentricTerms(latitude, g.height, g.rhoSinPhi, g.rhoCosPhi);
}

// Newton passes on time and latitude together. limitSign 0 drives the site onto the shadow
// axis (D = 0); +1 or -1 drives it to D = -limitSign |L2|, onto a limit of the umbral path.
// Returns false on the 41st pass or when a number stops being finite; t and latitude then
// hold the last values reached. A converged latitude is handed back within -90..90.
bool iterate(LocalContext& ctx, double deltaT, double limitSign, double& t, double& latitude) {
  GroundPoint& g = ctx.ground;
  const LocalState& s = ctx.state;
  t = 0;
  latitude = 0;
  double tau = 100;
  double dphi = 90;
  int passes = 0;
  // The passes go on until both steps are small. Stopping as soon as either one is small
  // (a first latitude step near zero, on a meridian crossed near the equator) would keep an
  // instant that has not converged, and with it a wrong point or a "No Central" row in the
  // middle of the path.
  while (std::fabs(tau) > kTimeTolerance || std::fabs(dphi) > kLatitudeTolerance) {
    placeAt(g, latitude);
    evaluateLocal(ctx, t, deltaT);
    const BesselianState& e = ctx.core.state;
    const double n2 = s.n * s.n;
    tau = -(s.u * s.a + s.v * s.b) / n2;
    t += tau;
    // Signed distance of the site from the track of the shadow axis (positive: the site
    // lies to the right of the track, i.e. south of it for an eastward shadow).
    const double D = (s.v * s.a - s.u * s.b) / s.n;
    const double q = std::cos(s.H) * e.sinD * g.rhoSinPhi + e.cosD * g.rhoCosPhi;
    // How fast D falls per degree of latitude along the meridian.
    const double G = (std::sin(s.H) * s.b * g.rhoSinPhi + s.a * q) / (s.n * kDegPerRad);
    dphi = (limitSign * std::fabs(s.L2) + D) / G;
    latitude += dphi;
    ++passes;
    if (passes > kMaxPasses) return false;
    // A NaN would end the loop as if it had converged.
    if (!std::isfinite(t) || !std::isfinite(latitude)) return false;
  }
  // The passes see the latitude only through the geocentric terms of a point at sea level,
  // which repeat every 180 degrees (tan of the latitude), so they can settle on a number such
  // as 454.9 or 100.3: the same point of the Earth as 454.9 - 540 = -85.1 or -79.7. It is
  // brought back instead of being thrown away, which would lose the central line near a pole.
  latitude = std::remainder(latitude, 180.0);
  return true;
}

}  // namespace

void placeOnMeridian(GroundPoint& ground, double eastLongitude) {
  ground.westLongitude = -eastLongitude;
  ground.height = 0;
  placeAt(ground, 0);
}

CentralPoint solveCentralPoint(LocalContext& ctx, double deltaT) {
  CentralPoint failed;  // latitude kNoLatitude, altitude kNoAltitude
  double t = 0;
  double latitude = 0;
  if (!iterate(ctx, deltaT, 0.0, t, latitude)) return failed;

  // The last step moved the latitude: evaluate at the point that is reported.
  placeAt(ctx.ground, latitude);
  evaluateLocal(ctx, t, deltaT);
  const LocalState& s = ctx.state;
  const BesselianState& e = ctx.core.state;
  CentralPoint p;
  p.latitude = latitude;
  p.time = t;
  p.altitude = sunAltitude(ctx);
  p.duration = 2 * s.L2 / s.n;
  if (!std::isfinite(p.altitude) || !std::isfinite(p.duration)) return failed;

  // B^2 < 0: the shadow axis passes beside the Earth, so the path has no width here.
  const double yScaled = e.y / e.rho1;
  const double B2 = 1 - e.x * e.x - yScaled * yScaled;
  if (!(B2 >= 0)) return p;
  const double K = e.x * s.a + e.y * s.b;
  const double width = std::fabs(s.L2) * kEarthDiameterKm / std::sqrt(K * K / (s.n * s.n) + B2);
  if (!std::isfinite(width)) return p;
  p.width = width;
  p.widthSet = true;
  return p;
}

double solveLimitLatitude(LocalContext& ctx, double deltaT, int16_t sign) {
  double t = 0;
  double latitude = 0;
  if (!iterate(ctx, deltaT, static_cast<double>(sign), t, latitude)) return kNoLatitude;
  placeAt(ctx.ground, latitude);
  return latitude;
}

}  // namespace saku
