/*
 * Turns an eclipse record's polynomials into the shadow's position, size and rates at one instant,
 * and solver results into map points. The evaluation fills core.state, from which the conversions
 * take mu, so it must run for the wanted instant first. Drawing goes through core.plotter.
 */
#include "besselian/elements.h"

#include <cmath>

namespace saku {

void evaluateAxis(BesselianCore& core, double t) {
  const EclipseRecord& r = *core.record;
  BesselianState& s = core.state;

  s.x = r.x[0] + t * (r.x[1] + t * (r.x[2] + t * r.x[3]));
  s.y = r.y[0] + t * (r.y[1] + t * (r.y[2] + t * r.y[3]));
  s.d = (r.d[0] + t * (r.d[1] + t * r.d[2])) * kRadPerDeg;
  // Unlike d, mu stays in degrees, because eastLongitude subtracts degrees from it.
  s.mu = r.mu[0] + r.mu[1] * t;

  s.xRate = (2.0 * r.x[2] + 3.0 * t * r.x[3]) * t + r.x[1];
  s.yRate = (2.0 * r.y[2] + 3.0 * t * r.y[3]) * t + r.y[1];
  s.dRate = (r.d[1] + 2.0 * t * r.d[2]) * kRadPerDeg;
  // Radians here, since the rate multiplies lengths in the terms a, b and c.
  s.muRate = r.mu[1] * kRadPerDeg;

  s.cosD = std::cos(s.d);
  s.sinD = std::sin(s.d);
}

void evaluateElements(BesselianCore& core, double t) {
  // Must come first: the terms below read x, y, their rates, sinD and cosD.
  evaluateAxis(core, t);
  const EclipseRecord& r = *core.record;
  BesselianState& s = core.state;

  s.l1 = r.l1[0] + t * (r.l1[1] + t * r.l1[2]);
  s.l2 = r.l2[0] + t * (r.l2[1] + t * r.l2[2]);
  s.l1Rate = r.l1[1] + 2.0 * t * r.l1[2];
  s.l2Rate = r.l2[1] + 2.0 * t * r.l2[2];

  const double cosd = s.cosD;
  const double sind = s.sinD;
  // Both roots stay at or above sqrt(1 - e^2), so the divisions below never meet zero.
  s.rho1 = std::sqrt(1.0 - cosd * cosd * kEarthE2);
  s.rho2 = std::sqrt(1.0 - sind * sind * kEarthE2);

  const double sqrtOneMinusE2 = std::sqrt(kOneMinusE2);
  s.sinD1 = sind / s.rho1;
  s.cosD1 = sqrtOneMinusE2 * cosd / s.rho1;
  s.sinD1MinusD2 = sind * kEarthE2 * cosd / (s.rho1 * s.rho2);
  s.cosD1MinusD2 = sqrtOneMinusE2 / (s.rho1 * s.rho2);

  s.aPen = -s.l1Rate - s.muRate * s.x * r.tanF1 * cosd;
  s.aUmb = -s.l2Rate - s.muRate * s.x * r.tanF2 * cosd;
  s.b = -s.yRate + s.muRate * s.x * sind;
  s.cPen = s.xRate + s.muRate * s.y * sind + s.muRate * s.l1 * r.tanF1 * cosd;
  s.cUmb = s.xRate + s.muRate * s.y * sind + s.muRate * s.l2 * r.tanF2 * cosd;
}

namespace {

// East longitude of a point at hour angle H (degrees) from the axis whose hour angle is mu.
double eastLongitude(double mu, double hourAngle, double deltaT) {
  // With mu 300, H 20 and deltaT 70, west is 279.7075, reduced to -80.2925, giving 80.2925 east.
  double west = mu - hourAngle - kEarthRotationPerSecond * deltaT;
  if (west > 180.0) west -= 360.0;  // one reduction only; mu has already grown by t
  return -west;
}

}  // namespace

GeoPoint toGeographic(const BesselianCore& core, double phi1, double hourAngle, double deltaT) {
  GeoPoint p;
  // Inverts tan(phi1) = sqrt(1 - e^2) * tan(latitude): a phi1 of 45 degrees gives about 45.096.
  p.latitude = std::atan(kInvSqrtOneMinusE2 * std::tan(phi1)) * kDegPerRad;
  p.longitude = eastLongitude(core.state.mu, hourAngle, deltaT);
  return p;
}

GeoPoint plotPathPoint(BesselianCore& core, double phi1, double hourAngle, double deltaT) {
  const GeoPoint p = toGeographic(core, phi1, hourAngle, deltaT);
  core.plotter->plotDot(p.longitude, p.latitude);
  return p;
}

GeoPoint markPathPoint(BesselianCore& core, double phi1, double hourAngle, double deltaT,
                       int16_t mark) {
  const GeoPoint p = toGeographic(core, phi1, hourAngle, deltaT);
  if (mark == 1) {
    core.plotter->plotMarker(p.longitude, p.latitude, core.plotter->currentColour(), 3);
  }
  return p;
}

GeoPoint plotLimbPoint(BesselianCore& core, double latitude, double hourAngle, double deltaT) {
  GeoPoint p;
  // plotOutlinePoint passes a latitude that is already geodetic, so toGeographic's factor here
  // would correct it twice.
  p.latitude = latitude * kDegPerRad;
  p.longitude = eastLongitude(core.state.mu, hourAngle, deltaT);
  core.plotter->plotDot(p.longitude, p.latitude);
  return p;
}

}  // namespace saku
