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

// The outline point whose angle has sine sn and cosine cs.
OutlinePoint outlinePointAt(const BesselianState& s, double sn, double cs) {
  OutlinePoint o;
  o.xi = sn;
  o.eta1 = cs;
  o.eta = s.rho1 * cs;
  o.zeta = -s.rho2 * cs * s.sinD1MinusD2;
  return o;
}

OutlinePoint outlinePoint(const BesselianState& s, double P) {
  return outlinePointAt(s, std::sin(P), std::cos(P));
}

// Turns of the searches below up to this angle (radians) take the sine and cosine of the turn
// from their series, the turned angle's from the angle sum: the series' first omitted terms
// are below 3e-19 there.
constexpr double kLargestSeriesTurn = 0.1;

// Turns (sn, cs), the sine and cosine of an angle, by delta radians (|delta| at most
// kLargestSeriesTurn), without calling the library.
void turnBy(double& sn, double& cs, double delta) {
  const double d2 = delta * delta;
  const double sinDelta =
      delta * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0 * (1.0 - d2 / 42.0 * (1.0 - d2 / 72.0))));
  const double versine =  // 1 - cos(delta)
      d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0 * (1.0 - d2 / 56.0 * (1.0 - d2 / 90.0))));
  const double turnedSn = sn - (sn * versine - cs * sinDelta);
  const double turnedCs = cs - (cs * versine + sn * sinDelta);
  sn = turnedSn;
  cs = turnedCs;
}

// The sine and cosine of the angle P that a search reached by a step of `step` radians from
// the angle whose sine and cosine are (sn, cs): turned for a small step, from P otherwise.
void followStep(double& sn, double& cs, double P, double step) {
  if (std::fabs(step) <= kLargestSeriesTurn) {
    turnBy(sn, cs, step);
  } else {
    sn = std::sin(P);
    cs = std::cos(P);
  }
}

// The radius of one shadow at an outline point: the umbra's |l2 - zeta*tanF2| or the
// penumbra's l1 - zeta*tanF1.
double shadowRadius(const BesselianState& s, const EclipseRecord& r, Shadow shadow, double zeta) {
  return shadow == Shadow::kUmbra ? std::fabs(s.l2 - zeta * r.tanF2) : s.l1 - zeta * r.tanF1;
}

// Squared distance of an outline point from the axis less the squared shadow radius there,
// with its first and second derivatives by the outline's angle.
struct EdgeGap {
  double gap, slope, curvature;
};

EdgeGap edgeGap(const BesselianState& s, const EclipseRecord& r, Shadow shadow, double sn,
                double cs) {
  const OutlinePoint o = outlinePointAt(s, sn, cs);
  const double dx = o.xi - s.x, dy = o.eta - s.y;
  const double L = shadowRadius(s, r, shadow, o.zeta);
  // The radius's signed form, l - zeta*tanF, and the rates of zeta along the outline.
  const double tanF = shadow == Shadow::kUmbra ? r.tanF2 : r.tanF1;
  const double signedL = (shadow == Shadow::kUmbra ? s.l2 : s.l1) - o.zeta * tanF;
  const double zetaSlope = s.rho2 * sn * s.sinD1MinusD2;
  const double zetaCurvature = s.rho2 * cs * s.sinD1MinusD2;
  EdgeGap g;
  g.gap = dx * dx + dy * dy - L * L;
  g.slope = 2.0 * (dx * cs - dy * s.rho1 * sn + signedL * tanF * zetaSlope);
  g.curvature = 2.0 * (cs * cs - dx * sn + s.rho1 * s.rho1 * sn * sn - dy * s.rho1 * cs -
                       tanF * tanF * zetaSlope * zetaSlope + signedL * tanF * zetaCurvature);
  return g;
}

// The outline's angle where a shadow's edge comes farthest over it (the gap least), with its
// sine and cosine: the point nearest the axis but for the radius's slight change along the
// outline (a few 1e-5 radians from it), where the edge's two crossings meet at a contact.
struct OutlineAngle {
  double P, sn, cs;
};

// Newton on the gap's derivative, from the direction of the axis.
OutlineAngle leastGapAngle(const BesselianState& s, const EclipseRecord& r, Shadow shadow) {
  OutlineAngle a;
  a.P = std::atan2(s.x, s.y / s.rho1);
  a.sn = std::sin(a.P);
  a.cs = std::cos(a.P);
  for (int i = 0; i < 50; ++i) {
    const EdgeGap g = edgeGap(s, r, shadow, a.sn, a.cs);
    if (!(g.curvature > 0.0)) break;  // not near a least gap: keep the direction of the axis
    const double step = std::fmax(-0.5, std::fmin(0.5, g.slope / g.curvature));
    a.P -= step;
    followStep(a.sn, a.cs, a.P, -step);
    if (std::fabs(step) < 1e-15) break;
  }
  return a;
}

// The crossing of a shadow's edge with the outline on one side of the point of least gap
// (leastGapAngle), at the angle near + side*u, 0 < u < pi, where the gap (edgeGap) is 0:
// fNear (<= 0) the gap at u = 0, the gap > 0 at u = pi. Newton with the gap's own derivative
// from the crossing of circles of the same least distance and radius on a sphere, kept inside
// the bracket of the signs seen (bisection where a step would leave it), until a step is below
// `tolerance` radians. The gap grows all the way from its least to the far side (but within
// the flattening of the far side itself, where it is positive), so the crossing is the only
// one of the half outline.
double edgeCrossingAngle(const BesselianState& s, const EclipseRecord& r, Shadow shadow,
                         int16_t side, const OutlineAngle& near, double fNear,
                         double tolerance) {
  // On a sphere of radius 1 with the axis m from its centre, the squared distance at u from
  // the nearest point is the least one plus 4m sin^2(u/2): the gap is fNear + 4m sin^2(u/2).
  const double m = std::sqrt(s.x * s.x + s.y * s.y);
  const double h = m > 0.0 ? std::sqrt(-fNear / (4.0 * m)) : 1.0;  // sin(u/2)
  double u = 0.5 * kPi, sn = 0, cs = 0;
  if (h > 0.0 && h < 1.0) {
    u = 2.0 * std::asin(h);
    // Turned by side*u from the nearest point: sin u = 2h cos(u/2), 1 - cos u = 2h^2.
    const double sinU = side * 2.0 * h * std::sqrt(1.0 - h * h), versine = 2.0 * h * h;
    sn = near.sn - (near.sn * versine - near.cs * sinU);
    cs = near.cs - (near.cs * versine + near.sn * sinU);
  } else {
    sn = std::sin(near.P + side * u);
    cs = std::cos(near.P + side * u);
  }
  double inside = 0, outside = kPi;  // the bracket in u: the gap <= 0 at inside, > 0 at outside
  for (int i = 0; i < 100; ++i) {
    const EdgeGap g = edgeGap(s, r, shadow, sn, cs);
    if (g.gap == 0.0) break;
    if (g.gap < 0.0)
      inside = u;
    else
      outside = u;
    double next = u - g.gap / (side * g.slope);
    if (!(next > std::fmin(inside, outside) && next < std::fmax(inside, outside)))
      next = 0.5 * (inside + outside);
    const double step = next - u;
    u = next;
    if (std::fabs(step) < tolerance || std::fabs(outside - inside) < tolerance) break;
    followStep(sn, cs, near.P + side * u, side * step);
  }
  return near.P + side * u;
}

// The geographic point of an outline point: zeta1 = 0 in the phi1 frame, geodetic latitude.
GeoPoint plotOutlinePoint(BesselianCore& core, const OutlinePoint& o, double deltaT) {
  const BesselianState& s = core.state;
  const double H = std::atan2(o.xi, -o.eta1 * s.sinD1) * kDegPerRad;
  const double phi1 = std::asin(o.eta1 * s.cosD1);
  return plotPathPoint(core, phi1, H, deltaT);
}

// Rate of the squared distance between the axis and an outline point turning with the Earth,
// and its derivative by the outline's angle.
struct DistanceRate {
  double rate, slope;
};

DistanceRate distanceRate(const BesselianState& s, const OutlinePoint& o) {
  const double xiRate = s.muRate * (-o.eta * s.sinD + o.zeta * s.cosD);
  const double etaRate = s.muRate * o.xi * s.sinD - s.dRate * o.zeta;
  // The same by the angle: xi' = eta1, eta' = -rho1*xi, zeta' = rho2*xi*sin(d1 - d2).
  const double etaSlope = -s.rho1 * o.xi, zetaSlope = s.rho2 * o.xi * s.sinD1MinusD2;
  const double xiRateSlope = s.muRate * (-etaSlope * s.sinD + zetaSlope * s.cosD);
  const double etaRateSlope = s.muRate * o.eta1 * s.sinD - s.dRate * zetaSlope;
  DistanceRate d;
  d.rate = (s.x - o.xi) * (s.xRate - xiRate) + (s.y - o.eta) * (s.yRate - etaRate);
  d.slope = -o.eta1 * (s.xRate - xiRate) - (s.x - o.xi) * xiRateSlope -
            etaSlope * (s.yRate - etaRate) - (s.y - o.eta) * etaRateSlope;
  return d;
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
  const OutlineAngle near = leastGapAngle(s, *core.record, shadow);
  const OutlinePoint o = outlinePointAt(s, near.sn, near.cs);
  const double dx = o.xi - s.x, dy = o.eta - s.y;
  margin = shadowRadius(s, *core.record, shadow, o.zeta) - std::sqrt(dx * dx + dy * dy);
  point = plotOutlinePoint(core, o, deltaT);
  return kPointFound;
}

PointStatus shadowEdgeOutlineAngle(const BesselianState& s, const EclipseRecord& r,
                                   Shadow shadow, int16_t side, double tolerance, double& P,
                                   double* margin) {
  const OutlineAngle near = leastGapAngle(s, r, shadow);
  const OutlinePoint o = outlinePointAt(s, near.sn, near.cs);
  const double dx = o.xi - s.x, dy = o.eta - s.y;
  const double gapMargin = shadowRadius(s, r, shadow, o.zeta) - std::sqrt(dx * dx + dy * dy);
  if (margin != nullptr) *margin = gapMargin;
  if (gapMargin < 0.0) return kNoPoint;
  // From the point of least gap (inside the shadow) half way round the outline, to beyond the
  // shadow: the Earth is far wider than the penumbra, so the far side is always outside.
  const double fNear = edgeGap(s, r, shadow, near.sn, near.cs).gap;
  const double fFar = edgeGap(s, r, shadow, -near.sn, -near.cs).gap;
  if (!(fNear <= 0.0 && fFar > 0.0)) return kNoPoint;
  P = fNear == 0.0 ? near.P : edgeCrossingAngle(s, r, shadow, side, near, fNear, tolerance);
  return kPointFound;
}

PointStatus shadowEdgeOnOutline(BesselianCore& core, Shadow shadow, int16_t side, double deltaT,
                                double tolerance, GeoPoint& point, double* margin,
                                double* distanceRateOut) {
  const BesselianState& s = core.state;
  double P = 0;
  if (shadowEdgeOutlineAngle(s, *core.record, shadow, side, tolerance, P, margin) != kPointFound)
    return kNoPoint;
  const OutlinePoint crossing = outlinePoint(s, P);
  point = plotOutlinePoint(core, crossing, deltaT);
  if (distanceRateOut != nullptr) *distanceRateOut = distanceRate(s, crossing).rate;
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
    double sn = std::sin(P), cs = std::cos(P);
    bool settled = false;
    // Each pass depends on P alone (its sine and cosine follow a small step by the series, to
    // the last bits, a large one from P itself): once P comes back to a value it had, the
    // passes go round the same values for ever and never settle (where there is no point they
    // mostly swing between two). Brent's test: P against the one kept at every power of two
    // passes.
    double kept = P;
    int sinceKept = 0, keptFor = 1;
    for (int pass = 0; pass < refine.passes; ++pass) {
      const double h = 1e-6;
      const double f = distanceRate(s, outlinePoint(s, P)).rate;
      const double slope = (distanceRate(s, outlinePoint(s, P + h)).rate -
                            distanceRate(s, outlinePoint(s, P - h)).rate) / (2.0 * h);
      if (slope == 0.0 || !std::isfinite(slope)) break;
      const double step = std::fmax(-0.3, std::fmin(0.3, f / slope));
      P -= step;
      if (std::fabs(step) < refine.tolerance) {
        settled = true;
        break;
      }
      if (P == kept) break;
      followStep(sn, cs, P, -step);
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
