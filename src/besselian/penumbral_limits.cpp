#include "besselian/penumbral_limits.h"

#include <cmath>

#include "besselian/cone_limit.h"
#include "besselian/elements.h"

namespace saku {
namespace {

constexpr double kPi = 3.141592653589793;

// A point of the Earth's outline on the fundamental plane, at angle P from +eta1 towards +xi:
// xi = sin P, eta1 = cos P (zeta1 = 0), and its height zeta above the plane (not quite 0 on an
// ellipsoid).
struct OutlinePoint {
  double xi, eta1, eta, zeta;
};

OutlinePoint outlinePoint(const BesselianState& s, double P) {
  OutlinePoint o;
  o.xi = std::sin(P);
  o.eta1 = std::cos(P);
  o.eta = s.rho1 * o.eta1;
  o.zeta = -s.rho2 * o.eta1 * s.sinD1MinusD2;
  return o;
}

// The radius of one shadow at an outline point: the umbra's |l2 - zeta*tanF2| or the
// penumbra's l1 - zeta*tanF1.
double shadowRadius(const BesselianState& s, const EclipseRecord& r, Shadow shadow, double zeta) {
  return shadow == Shadow::kUmbra ? std::fabs(s.l2 - zeta * r.tanF2) : s.l1 - zeta * r.tanF1;
}

// Squared distance of an outline point from the axis less the squared shadow radius there.
double edgeGap(const BesselianState& s, const EclipseRecord& r, Shadow shadow, double P) {
  const OutlinePoint o = outlinePoint(s, P);
  const double dx = o.xi - s.x, dy = o.eta - s.y;
  const double L = shadowRadius(s, r, shadow, o.zeta);
  return dx * dx + dy * dy - L * L;
}

// The outline's angle nearest the axis: Newton on the derivative of the squared distance.
double nearestOutlineAngle(const BesselianState& s) {
  double P = std::atan2(s.x, s.y / s.rho1);
  for (int i = 0; i < 50; ++i) {
    const double sn = std::sin(P), cs = std::cos(P);
    const double ex = sn - s.x, ey = s.rho1 * cs - s.y;
    const double g1 = 2.0 * (ex * cs - s.rho1 * ey * sn);
    const double g2 = 2.0 * (cs * cs - ex * sn + s.rho1 * s.rho1 * sn * sn - s.rho1 * ey * cs);
    if (!(g2 > 0.0)) break;  // not near a least distance: keep the direction of the axis
    const double step = std::fmax(-0.5, std::fmin(0.5, g1 / g2));
    P -= step;
    if (std::fabs(step) < 1e-15) break;
  }
  return P;
}

// A root of f between a and b where f(a) and f(b) differ in sign: regula falsi with the
// Illinois modification, to `tolerance` radians.
template <typename F>
double rootBetween(F f, double a, double b, double fa, double fb, double tolerance) {
  int kept = 0;
  for (int i = 0; i < 200 && std::fabs(b - a) > tolerance; ++i) {
    const double c = (fa * b - fb * a) / (fa - fb);
    const double fc = f(c);
    if (fc == 0.0) return c;
    if ((fc < 0.0) == (fb < 0.0)) {
      b = c;
      fb = fc;
      if (kept == -1) fa /= 2.0;
      kept = -1;
    } else {
      a = c;
      fa = fc;
      if (kept == 1) fb /= 2.0;
      kept = 1;
    }
  }
  return std::fabs(fa) < std::fabs(fb) ? a : b;
}

// The geographic point of an outline point: zeta1 = 0 in the phi1 frame, geodetic latitude.
GeoPoint plotOutlinePoint(BesselianCore& core, const OutlinePoint& o, double deltaT) {
  const BesselianState& s = core.state;
  const double H = std::atan2(o.xi, -o.eta1 * s.sinD1) * kDegPerRad;
  const double phi1 = std::asin(o.eta1 * s.cosD1);
  return plotPathPoint(core, phi1, H, deltaT);
}

// Rate of the squared distance between the axis and an outline point turning with the Earth.
double distanceRate(const BesselianState& s, double P) {
  const OutlinePoint o = outlinePoint(s, P);
  const double xiRate = s.muRate * (-o.eta * s.sinD + o.zeta * s.cosD);
  const double etaRate = s.muRate * o.xi * s.sinD - s.dRate * o.zeta;
  return (s.x - o.xi) * (s.xRate - xiRate) + (s.y - o.eta) * (s.yRate - etaRate);
}

}  // namespace

PointStatus penumbralLimitPoint(BesselianCore& core, int16_t side, double deltaT,
                                const Refinement& refine, GeoPoint& point, double* margin) {
  const BesselianState& s = core.state;
  double phi1 = 0, H = 0, L = 0;
  if (!coneLimitPoint(s, ShadowCone{s.l1, core.record->tanF1, s.aPen, s.cPen}, side, refine,
                      phi1, H, L, margin))
    return kNoPoint;
  point = plotPathPoint(core, phi1, H, deltaT);
  return kPointFound;
}

PointStatus penumbralLimitInnerPoint(BesselianCore& core, int16_t side, double deltaT,
                                     const Refinement& refine, GeoPoint& point) {
  const BesselianState& s = core.state;
  double phi1 = 0, H = 0, L = 0;
  if (!coneLimitInnerPoint(s, ShadowCone{s.l1, core.record->tanF1, s.aPen, s.cPen}, side, refine,
                           phi1, H, L))
    return kNoPoint;
  point = plotPathPoint(core, phi1, H, deltaT);
  return kPointFound;
}

PointStatus penumbralLimitPoint(BesselianCore& core, int16_t side, double deltaT, GeoPoint& point) {
  // The penumbra is wide: its edge is far from the axis and needs one pass more than the umbra.
  return penumbralLimitPoint(core, side, deltaT, kPenumbralMapPasses, point);
}

PointStatus outlinePointNearestAxis(BesselianCore& core, Shadow shadow, double deltaT,
                                    GeoPoint& point, double& margin) {
  const BesselianState& s = core.state;
  const OutlinePoint o = outlinePoint(s, nearestOutlineAngle(s));
  const double dx = o.xi - s.x, dy = o.eta - s.y;
  margin = shadowRadius(s, *core.record, shadow, o.zeta) - std::sqrt(dx * dx + dy * dy);
  point = plotOutlinePoint(core, o, deltaT);
  return kPointFound;
}

PointStatus shadowEdgeOnOutline(BesselianCore& core, Shadow shadow, int16_t side, double deltaT,
                                double tolerance, GeoPoint& point, double* margin,
                                double* distanceRateOut) {
  const BesselianState& s = core.state;
  const EclipseRecord& r = *core.record;
  const double near = nearestOutlineAngle(s);
  const OutlinePoint o = outlinePoint(s, near);
  const double dx = o.xi - s.x, dy = o.eta - s.y;
  const double gapMargin = shadowRadius(s, r, shadow, o.zeta) - std::sqrt(dx * dx + dy * dy);
  if (margin != nullptr) *margin = gapMargin;
  if (gapMargin < 0.0) return kNoPoint;
  // From the nearest point (inside the shadow) half way round the outline, to beyond the
  // shadow: the Earth is far wider than the penumbra, so the far side is always outside.
  const double far = near + side * kPi;
  auto f = [&](double P) { return edgeGap(s, r, shadow, P); };
  const double fNear = f(near), fFar = f(far);
  if (!(fNear <= 0.0 && fFar > 0.0)) return kNoPoint;
  const double P = fNear == 0.0 ? near : rootBetween(f, near, far, fNear, fFar, tolerance);
  point = plotOutlinePoint(core, outlinePoint(s, P), deltaT);
  if (distanceRateOut != nullptr) *distanceRateOut = distanceRate(s, P);
  return kPointFound;
}

PointStatus sunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT,
                               const Refinement& refine, GeoPoint& point, double* margin) {
  const BesselianState& s = core.state;
  if (refine.tolerance > 0.0)
    return shadowEdgeOnOutline(core, Shadow::kPenumbra, side, deltaT, refine.tolerance, point,
                               margin);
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

PointStatus sunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT, GeoPoint& point) {
  return sunriseSunsetPoint(core, side, deltaT, kLimbMapConstruction, point);
}

PointStatus maxAtSunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT,
                                    const Refinement& refine, GeoPoint& point, double* margin) {
  const BesselianState& s = core.state;
  double Q = std::atan2(s.b, s.cPen) * kDegPerRad;
  if (s.y < 0.0) Q += 180.0;
  if (side < 0) Q += 180.0;
  const double Qr = Q * kRadPerDeg;
  const double w = s.x * std::cos(Qr) - s.y * std::sin(Qr);
  if (refine.tolerance > 0.0) {
    // The map's point on the sphere is the first guess; Newton steps on the rate of the
    // distance along the outline.
    double P = std::asin(std::fmax(-1.0, std::fmin(1.0, w))) + Qr;
    bool settled = false;
    // Each pass depends on P alone: once P comes back to a value it had, the passes go round
    // the same values for ever and never settle (where there is no point they mostly swing
    // between two). Brent's test: P against the one kept at every power of two passes.
    double kept = P;
    int sinceKept = 0, keptFor = 1;
    for (int pass = 0; pass < refine.passes; ++pass) {
      const double h = 1e-6;
      const double f = distanceRate(s, P);
      const double slope = (distanceRate(s, P + h) - distanceRate(s, P - h)) / (2.0 * h);
      if (slope == 0.0 || !std::isfinite(slope)) break;
      const double step = std::fmax(-0.3, std::fmin(0.3, f / slope));
      P -= step;
      if (std::fabs(step) < refine.tolerance) {
        settled = true;
        break;
      }
      if (P == kept) break;
      if (++sinceKept == keptFor) {
        kept = P;
        keptFor *= 2;
        sinceKept = 0;
      }
    }
    if (!settled) return kNoPoint;
    const OutlinePoint o = outlinePoint(s, P);
    const double dx = s.x - o.xi, dy = s.y - o.eta;
    const double inside = s.l1 - o.zeta * core.record->tanF1 - std::sqrt(dx * dx + dy * dy);
    if (margin != nullptr) *margin = inside;
    if (inside < 0.0) return kNoPoint;
    point = plotOutlinePoint(core, o, deltaT);
    return kPointFound;
  }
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

PointStatus maxAtSunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT,
                                    GeoPoint& point) {
  return maxAtSunriseSunsetPoint(core, side, deltaT, kLimbMapConstruction, point);
}

}  // namespace saku
