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

// A direction on the outline: the sine and cosine of its angle P.
struct OutlineDirection {
  double sn, cs;
};

// Turns of the searches below up to this angle (radians) take the sine and cosine of the turn
// from their series: the series' first omitted terms are below 3e-19 there.
constexpr double kLargestSeriesTurn = 0.1;

// The direction d turned by delta radians: by the angle sum, with the sine and cosine of a
// small turn from their series, of a larger one from the library.
OutlineDirection turned(const OutlineDirection& d, double delta) {
  double sinDelta, versine;  // sin(delta), 1 - cos(delta)
  if (std::fabs(delta) <= kLargestSeriesTurn) {
    // The series' coefficients as products by the reciprocals (no divisions).
    const double d2 = delta * delta;
    const double sinTail = 1.0 - d2 * (1.0 / 42.0) * (1.0 - d2 * (1.0 / 72.0));
    sinDelta = delta * (1.0 - d2 * (1.0 / 6.0) * (1.0 - d2 * (1.0 / 20.0) * sinTail));
    versine = d2 * 0.5 *
              (1.0 - d2 * (1.0 / 12.0) *
                         (1.0 - d2 * (1.0 / 30.0) *
                                    (1.0 - d2 * (1.0 / 56.0) * (1.0 - d2 * (1.0 / 90.0)))));
  } else {
    sinDelta = std::sin(delta);
    versine = 1.0 - std::cos(delta);
  }
  return OutlineDirection{d.sn - (d.sn * versine - d.cs * sinDelta),
                          d.cs - (d.cs * versine + d.sn * sinDelta)};
}

// A step of a search limited to +-limit (NaN stays NaN).
double limited(double step, double limit) {
  return step > limit ? limit : (step < -limit ? -limit : step);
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

// The outline's direction where a shadow's edge comes farthest over it (the gap least), and
// the gap there: the point nearest the axis but for the radius's slight change along the
// outline (a few 1e-5 radians from it), where the edge's two crossings meet at a contact.
// Newton on the gap's derivative, from the direction of the axis, to within 1e-8 radians of
// the least (the gap there within 1e-16 of it).
struct LeastGap {
  OutlineDirection at;
  EdgeGap gap;
};

// The outline's direction towards the axis (on the circle xi^2 + (eta/rho1)^2 = 1), where
// the searches of the least gap start, with the gap there.
LeastGap towardsTheAxis(const BesselianState& s, const EclipseRecord& r, Shadow shadow) {
  const double yOnCircle = s.y / s.rho1, m = std::sqrt(s.x * s.x + yOnCircle * yOnCircle);
  LeastGap a{m > 0.0 ? OutlineDirection{s.x / m, yOnCircle / m} : OutlineDirection{0.0, 1.0},
             EdgeGap{}};
  a.gap = edgeGap(s, r, shadow, a.at.sn, a.at.cs);
  return a;
}

LeastGap leastGap(const BesselianState& s, const EclipseRecord& r, Shadow shadow,
                  LeastGap least) {
  for (int i = 0; i < 50; ++i) {
    if (!(least.gap.curvature > 0.0)) break;  // not near a least gap: keep the direction
    const double step = limited(least.gap.slope / least.gap.curvature, 0.5);
    // Newton's next step would be about step^2: the least is within |step| already.
    if (std::fabs(step) < 1e-8) break;
    least.at = turned(least.at, -step);
    least.gap = edgeGap(s, r, shadow, least.at.sn, least.at.cs);
  }
  return least;
}

// The crossing of a shadow's edge with the outline on one side of a point inside the shadow
// (`from`: the least gap, or any point where the gap is below 0), at u radians from it (side
// +1 towards greater angles), 0 < u < pi, where the gap is 0: the gap at u = 0 is
// from.gap.gap <= 0, at u = pi it is > 0. Halley's steps (the gap's slope and curvature)
// from the crossing of circles of the same distance and radius on a sphere, kept inside the
// bracket of the signs seen (bisection where a step would leave it), until a step is below
// `tolerance` radians or the error after it, by the step's size cubed, is far below. The gap
// grows all the way from its least to the far side (but within the flattening of the far
// side itself, where it is positive), so the crossing is the only one of the half outline.
OutlineDirection edgeCrossing(const BesselianState& s, const EclipseRecord& r, Shadow shadow,
                              int16_t side, const LeastGap& from, double tolerance) {
  // On a sphere of radius 1 with the axis m from its centre, the squared distance at u from
  // the nearest point is the least one plus 4m sin^2(u/2): the gap is fNear + 4m sin^2(u/2).
  const double fNear = from.gap.gap;
  const LeastGap& least = from;
  const double m = std::sqrt(s.x * s.x + s.y * s.y);
  const double h = m > 0.0 ? std::sqrt(-fNear / (4.0 * m)) : 1.0;  // sin(u/2)
  double u = 0.5 * kPi;
  OutlineDirection d;
  if (h > 0.0 && h < 1.0) {
    u = 2.0 * std::asin(h);
    // Turned by side*u from the least: sin u = 2h cos(u/2), 1 - cos u = 2h^2.
    const double sinU = side * 2.0 * h * std::sqrt(1.0 - h * h), versine = 2.0 * h * h;
    d = OutlineDirection{least.at.sn - (least.at.sn * versine - least.at.cs * sinU),
                         least.at.cs - (least.at.cs * versine + least.at.sn * sinU)};
  } else {
    d = turned(least.at, side * u);
  }
  double inside = 0, outside = kPi;  // the bracket in u: the gap <= 0 at inside, > 0 at outside
  for (int i = 0; i < 100; ++i) {
    const EdgeGap g = edgeGap(s, r, shadow, d.sn, d.cs);
    if (g.gap == 0.0) break;
    if (g.gap < 0.0)
      inside = u;
    else
      outside = u;
    const double perSlope = 1.0 / (side * g.slope);  // the slope by u
    const double newton = g.gap * perSlope;
    const double ratio = g.curvature * perSlope;
    const double bend = 0.5 * newton * ratio;
    const double step = std::fabs(bend) < 0.5 ? newton / (1.0 - bend) : newton;
    double next = u - step;
    const bool within = inside < outside ? next > inside && next < outside
                                         : next > outside && next < inside;
    if (!within) next = 0.5 * (inside + outside);
    const double moved = next - u;
    d = turned(d, side * moved);
    u = next;
    // Halley's error after a step is about (curvature/slope)^2 times the step cubed.
    if (std::fabs(moved) < tolerance || std::fabs(outside - inside) < tolerance ||
        (within && std::fabs(moved * moved * moved) * ratio * ratio < 1e-2 * tolerance))
      break;
  }
  return d;
}

// The crossing of shadowEdgeOutlineAngle as a direction and its margin.
PointStatus shadowEdgeDirection(const BesselianState& s, const EclipseRecord& r, Shadow shadow,
                                int16_t side, double tolerance, OutlineDirection& crossing,
                                double* margin) {
  // Where the edge comes well over the outline towards the axis, the crossings are those on
  // either side of that point as of the least gap (the gap is below 0 on an arc between
  // them), and the margin is positive: the least is sought only for the margin, or by the
  // contacts, where the edge comes nearly or not at all over the outline.
  LeastGap start = towardsTheAxis(s, r, shadow);
  if (margin != nullptr || !(start.gap.gap < -1e-6)) {
    start = leastGap(s, r, shadow, start);
    const OutlinePoint o = outlinePointAt(s, start.at.sn, start.at.cs);
    const double dx = o.xi - s.x, dy = o.eta - s.y;
    const double gapMargin = shadowRadius(s, r, shadow, o.zeta) - std::sqrt(dx * dx + dy * dy);
    if (margin != nullptr) *margin = gapMargin;
    if (gapMargin < 0.0) return kNoPoint;
  }
  // From inside the shadow half way round the outline, to beyond it: the Earth is far wider
  // than the penumbra, so the far side is always outside.
  const double fFar = edgeGap(s, r, shadow, -start.at.sn, -start.at.cs).gap;
  if (!(start.gap.gap <= 0.0 && fFar > 0.0)) return kNoPoint;
  crossing = start.gap.gap == 0.0 ? start.at : edgeCrossing(s, r, shadow, side, start, tolerance);
  return kPointFound;
}

// The geographic point of an outline point: zeta1 = 0 in the phi1 frame, geodetic latitude:
// the geodetic latitude from sin(phi1) = eta1*cos(d1): atan(tan(phi1)/sqrt(1 - e^2)), with
// tan(phi1) from its sine (no asin and tan).
GeoPoint plotOutlinePoint(BesselianCore& core, const OutlinePoint& o, double deltaT) {
  const BesselianState& s = core.state;
  const double H = std::atan2(o.xi, -o.eta1 * s.sinD1) * kDegPerRad;
  const double sinPhi1 = o.eta1 * s.cosD1;
  const double cos2Phi1 = 1.0 - sinPhi1 * sinPhi1;
  const double latitude =
      std::atan2(kInvSqrtOneMinusE2 * sinPhi1, std::sqrt(cos2Phi1 > 0.0 ? cos2Phi1 : 0.0));
  return plotLimbPoint(core, latitude, H, deltaT);
}

// Rate of the squared distance between the axis and an outline point turning with the Earth,
// and its derivative by the outline's angle.
struct DistanceRate {
  double rate, slope;
  double noise;  // the rate's rounding error at most, about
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
  d.noise = 8.0 * 2.220446049250313e-16 *
            (std::fabs((s.x - o.xi) * (s.xRate - xiRate)) +
             std::fabs((s.y - o.eta) * (s.yRate - etaRate)));
  d.slope = -o.eta1 * (s.xRate - xiRate) - (s.x - o.xi) * xiRateSlope -
            etaSlope * (s.yRate - etaRate) - (s.y - o.eta) * etaRateSlope;
  return d;
}

// The extreme of the rate (distanceRate) between the angles P, direction d, and lastP, where
// the rate's slope has opposite signs: regula falsi (Illinois) on the slope to 1e-10 radians.
struct RateExtreme {
  double P;
  OutlineDirection at;
  DistanceRate rate;
};

RateExtreme rateExtreme(const BesselianState& s, const OutlineDirection& d, double P,
                        const DistanceRate& atP, double lastP, const DistanceRate& atLast) {
  double a = P, b = lastP, fa = atP.slope, fb = atLast.slope;
  RateExtreme e{P, d, atP};
  int kept = 0;
  for (int i = 0; i < 40 && std::fabs(b - a) > 1e-10; ++i) {
    const double c = (fa * b - fb * a) / (fa - fb);
    const OutlineDirection dc = turned(d, c - P);
    const DistanceRate r = distanceRate(s, outlinePointAt(s, dc.sn, dc.cs));
    e = RateExtreme{c, dc, r};
    if (r.slope == 0.0) break;
    if ((r.slope < 0.0) == (fb < 0.0)) {
      b = c;
      fb = r.slope;
      if (kept == -1) fa /= 2.0;
      kept = -1;
    } else {
      a = c;
      fa = r.slope;
      if (kept == 1) fb /= 2.0;
      kept = 1;
    }
  }
  return e;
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
  const LeastGap least = leastGap(s, *core.record, shadow, towardsTheAxis(s, *core.record, shadow));
  const OutlinePoint o = outlinePointAt(s, least.at.sn, least.at.cs);
  const double dx = o.xi - s.x, dy = o.eta - s.y;
  margin = shadowRadius(s, *core.record, shadow, o.zeta) - std::sqrt(dx * dx + dy * dy);
  point = plotOutlinePoint(core, o, deltaT);
  return kPointFound;
}

PointStatus shadowEdgeOutlineAngle(const BesselianState& s, const EclipseRecord& r,
                                   Shadow shadow, int16_t side, double tolerance, double& P,
                                   double* margin) {
  OutlineDirection d;
  if (shadowEdgeDirection(s, r, shadow, side, tolerance, d, margin) != kPointFound)
    return kNoPoint;
  P = std::atan2(d.sn, d.cs);
  return kPointFound;
}

PointStatus shadowEdgeOnOutline(BesselianCore& core, Shadow shadow, int16_t side, double deltaT,
                                double tolerance, GeoPoint& point, double* margin,
                                double* distanceRateOut) {
  const BesselianState& s = core.state;
  OutlineDirection d;
  if (shadowEdgeDirection(s, *core.record, shadow, side, tolerance, d, margin) != kPointFound)
    return kNoPoint;
  const OutlinePoint crossing = outlinePointAt(s, d.sn, d.cs);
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
    const double sinW = std::fmax(-1.0, std::fmin(1.0, w));
    double P = std::asin(sinW) + Qr;
    // Its sine and cosine by the angle sum, from Q's taken for w.
    const double cosW = std::sqrt(1.0 - sinW * sinW), sinQ = std::sin(Qr), cosQ = std::cos(Qr);
    OutlineDirection d{sinW * cosQ + cosW * sinQ, cosW * cosQ - sinW * sinQ};
    bool settled = false;
    // Each pass depends on P alone (its sine and cosine follow a small step by the series, to
    // the last bits, a large one from P itself): once P comes back to a value it had, the
    // passes go round the same values for ever and never settle (where there is no point they
    // mostly swing between two). Brent's test: P against the one kept at every power of two
    // passes.
    double kept = P;
    int sinceKept = 0, keptFor = 1;
    double lastP = P;
    DistanceRate last{};
    for (int pass = 0; pass < refine.passes; ++pass) {
      const DistanceRate rate = distanceRate(s, outlinePointAt(s, d.sn, d.cs));
      if (pass > 0 && (rate.rate > 0.0) == (last.rate > 0.0) &&
          (rate.slope > 0.0) != (last.slope > 0.0)) {
        // The last step went over an extreme of the rate, the rate keeping its sign. Where
        // the rate there keeps it too, the two roots either side of the extreme do not exist
        // (the motion's line misses the limb, nearly): no point; within its rounding it is
        // the double root where they meet.
        const RateExtreme e = rateExtreme(s, d, P, rate, lastP, last);
        if (std::fabs(e.rate.rate) <= e.rate.noise) {
          P = e.P;
          d = e.at;
          settled = true;
          break;
        }
        if ((e.rate.rate > 0.0) == (rate.rate > 0.0)) break;
      }
      lastP = P;
      last = rate;
      if (rate.slope == 0.0 || !std::isfinite(rate.slope)) break;
      const double step = limited(rate.rate / rate.slope, 0.3);
      P -= step;
      // A rate within its rounding is a root as near as one can be told: by the point where
      // two roots meet (the curve's end where the motion's line leaves the limb), the steps
      // would go on at random there.
      if (std::fabs(step) < refine.tolerance || std::fabs(rate.rate) <= rate.noise) {
        d = turned(d, -step);
        settled = true;
        break;
      }
      if (P == kept) break;
      d = std::fabs(step) <= kLargestSeriesTurn ? turned(d, -step)
                                                : OutlineDirection{std::sin(P), std::cos(P)};
      if (++sinceKept == keptFor) {
        kept = P;
        keptFor *= 2;
        sinceKept = 0;
      }
    }
    if (!settled) return kNoPoint;
    const OutlinePoint o = outlinePointAt(s, d.sn, d.cs);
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
