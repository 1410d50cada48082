#include "besselian/penumbral_limits.h"

#include <cmath>

#include "besselian/cone_limit.h"
#include "besselian/elements.h"

namespace saku {

PointStatus penumbralLimitPoint(BesselianCore& core, int16_t side, double deltaT, GeoPoint& point) {
  const BesselianState& s = core.state;
  // The penumbra is wide: its edge is far from the axis and needs one pass more than the umbra.
  double phi1 = 0, H = 0, L = 0;
  if (!coneLimitPoint(s, ShadowCone{s.l1, core.record->tanF1, s.aPen, s.cPen}, side, 3, phi1, H,
                      L))
    return kNoPoint;
  point = plotPathPoint(core, phi1, H, deltaT);
  return kPointFound;
}

PointStatus sunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT, GeoPoint& point) {
  const BesselianState& s = core.state;
  const double m = std::sqrt(s.x * s.x + s.y * s.y);
  const double M = std::atan2(s.x, s.y) * kDegPerRad;  // from +eta towards +xi
  // Cosine of the angle at the Earth's centre between the axis and the crossing points.
  const double k = (m * m + 1.0 - s.l1 * s.l1) / (2.0 * m);
  if (k > 1.0) return kNoPoint;
  double gamma = std::acos(k) * kDegPerRad;
  if (side < 0) gamma = 360.0 - gamma;
  const double P = (gamma + M) * kRadPerDeg;
  const double xi = std::sin(P);
  const double eta = std::cos(P);
  const double u = -eta * s.sinD;  // cos(phi) cos(H) of the limb point
  if (std::fabs(u) < 1e-6) return kNoPoint;
  const double Hdeg = std::atan2(xi, u) * kDegPerRad;
  if (std::fabs(xi) < 1e-6) return kNoPoint;
  double phi = std::acos(xi / std::sin(Hdeg * kRadPerDeg));
  if (eta < 0.0) phi = -phi;
  point = plotLimbPoint(core, phi, Hdeg, deltaT);
  return kPointFound;
}

PointStatus maxAtSunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT,
                                    GeoPoint& point) {
  const BesselianState& s = core.state;
  double Q = std::atan2(s.b, s.cPen) * kDegPerRad;
  if (s.y < 0.0) Q += 180.0;
  if (side < 0) Q += 180.0;
  const double Qr = Q * kRadPerDeg;
  const double w = s.x * std::cos(Qr) - s.y * std::sin(Qr);
  if (std::fabs(w) > 1.0) return kNoPoint;
  const double P = (std::asin(w) * kDegPerRad + Q) * kRadPerDeg;
  const double xi = std::sin(P);
  const double eta = std::cos(P);
  const double dx = s.x - xi, dy = s.y - eta;
  if (dx * dx + dy * dy > s.l1 * s.l1) return kNoPoint;  // limb point outside the penumbra
  const double u = -eta * s.sinD;
  if (std::fabs(xi) < 1e-5) return kNoPoint;
  if (std::fabs(u) < 1e-5) return kNoPoint;
  const double H = std::atan2(xi, u) * kDegPerRad;
  const double q = s.cosD * eta;
  if (std::fabs(q) > 1.0) return kNoPoint;
  point = plotLimbPoint(core, std::asin(q), H, deltaT);
  return kPointFound;
}

}  // namespace saku
