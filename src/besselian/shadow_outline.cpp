#include "besselian/shadow_outline.h"

#include <cmath>

#include "besselian/elements.h"

namespace saku {
namespace {

// The cone's edge at position angle q (radians, north through east) on the Earth; false
// when it lies off the Earth's disc.
bool edgePoint(const BesselianCore& core, ShadowKind kind, double q, double deltaT,
               GeoPoint& point) {
  const ShadowEdgePoint e = shadowEdgePoint(core, kind, q, deltaT);
  if (e.margin < 0.0) return false;
  point = e.place;
  return true;
}

// Between an angle whose edge point is on the Earth and one whose is not, the angle at
// which the edge leaves the disc (to within 1e-9 radians), and its point.
GeoPoint limbPoint(const BesselianCore& core, ShadowKind kind, double onEarth, double offEarth,
                   double deltaT) {
  GeoPoint found, p;
  edgePoint(core, kind, onEarth, deltaT, found);
  for (int i = 0; i < 40 && std::fabs(offEarth - onEarth) > 1e-9; ++i) {
    const double mid = 0.5 * (onEarth + offEarth);
    if (edgePoint(core, kind, mid, deltaT, p)) {
      onEarth = mid;
      found = p;
    } else {
      offEarth = mid;
    }
  }
  return found;
}

}  // namespace

ShadowOutline shadowOutline(BesselianCore& core, double t, double deltaT, ShadowKind kind,
                            int samples) {
  evaluateElements(core, t);
  if (samples < 8) samples = 8;
  const double step = 2.0 * M_PI / samples;

  ShadowOutline outline;
  std::vector<GeoPoint> run;
  GeoPoint p;
  bool firstOnEarth = false, previousOnEarth = false;
  for (int k = 0; k <= samples; ++k) {
    const double q = step * k;  // k == samples: angle 0 again, to close a piece at the limb
    const bool onEarth = edgePoint(core, kind, q, deltaT, p);
    if (k == 0) {
      firstOnEarth = previousOnEarth = onEarth;
      if (onEarth) run.push_back(p);
      continue;
    }
    if (onEarth != previousOnEarth) {
      const GeoPoint limb = onEarth ? limbPoint(core, kind, q, q - step, deltaT)
                                    : limbPoint(core, kind, q - step, q, deltaT);
      if (onEarth) {
        run.push_back(limb);
      } else {
        run.push_back(limb);
        outline.pieces.push_back(std::move(run));
        run.clear();
      }
    }
    previousOnEarth = onEarth;
    if (onEarth && k < samples) run.push_back(p);
  }
  if (!run.empty()) {
    if (outline.pieces.empty() && firstOnEarth) {
      outline.closed = true;  // every angle on the Earth: the ring
      outline.pieces.push_back(std::move(run));
    } else if (firstOnEarth && !outline.pieces.empty()) {
      // The run through angle 0 is one piece: it goes on into the first one.
      run.insert(run.end(), outline.pieces.front().begin(), outline.pieces.front().end());
      outline.pieces.front() = std::move(run);
    } else {
      outline.pieces.push_back(std::move(run));
    }
  }
  return outline;
}

GeoPoint subsolarPoint(BesselianCore& core, double t, double deltaT) {
  evaluateElements(core, t);
  // xi = eta = 0 on the fundamental plane, zeta on the surface: hour angle 0 and the auxiliary
  // latitude d1.
  const double phi1 = std::asin(core.state.sinD1);
  return toGeographic(core, phi1, 0.0, deltaT);
}

namespace {

// shadowEdgePoint, its place taken only when `place` (the search of shadowTouchesEarth asks
// for the margin alone).
ShadowEdgePoint edgeCrossing(const BesselianCore& core, ShadowKind kind, double q, double deltaT,
                             bool second, bool place) {
  const BesselianState& s = core.state;
  const EclipseRecord& r = *core.record;
  const double sinT = std::sin(q), cosT = std::cos(q);
  // The cone's line in this direction, L = L0 - zeta T (the antumbra's and the umbra's
  // radius |l2 - zeta tanF2| taken with the sign of l2).
  double L0 = s.l1, T = r.tanF1;
  if (kind == ShadowKind::kUmbra) {
    const double sign = s.l2 < 0.0 ? -1.0 : 1.0;
    L0 = sign * s.l2;
    T = sign * r.tanF2;
  }
  // The point of height zeta on that line, (xi, eta1, zeta1) linear in zeta, zeta1 from
  // zeta = rho2 (zeta1 cos(d1 - d2) - eta1 sin(d1 - d2)); it lies on the Earth where
  // xi^2 + eta1^2 + zeta1^2 = 1, a quadratic in zeta.
  const double X0 = s.x + L0 * sinT, X1 = -T * sinT;
  const double E0 = (s.y + L0 * cosT) / s.rho1, E1 = -T * cosT / s.rho1;
  const double Z0 = E0 * s.sinD1MinusD2 / s.cosD1MinusD2;
  const double Z1 = (1.0 / s.rho2 + E1 * s.sinD1MinusD2) / s.cosD1MinusD2;
  const double a = X1 * X1 + E1 * E1 + Z1 * Z1;
  const double halfB = X0 * X1 + E0 * E1 + Z0 * Z1;
  const double c = X0 * X0 + E0 * E0 + Z0 * Z0 - 1.0;
  const double D = halfB * halfB - a * c;
  ShadowEdgePoint v;
  double zeta = -halfB / a;  // where the line passes nearest the Earth's centre
  if (D >= 0.0) {
    // The two crossings, without cancellation; zeta1 grows with zeta (Z1 > 0).
    const double root = std::sqrt(D);
    const double qq = halfB > 0.0 ? -(halfB + root) : -(halfB - root);
    const double z1 = qq / a, z2 = qq != 0.0 ? c / qq : z1;
    zeta = second ? std::fmin(z1, z2) : std::fmax(z1, z2);
  }
  const double xi = X0 + X1 * zeta, eta1 = E0 + E1 * zeta, zeta1 = Z0 + Z1 * zeta;
  v.xi = xi;
  v.eta1 = eta1;
  v.margin = D < 0.0 ? D / a : zeta1 * std::fabs(zeta1);
  if (v.margin < 0.0 || !place) return v;
  const double H = std::atan2(xi, -eta1 * s.sinD1 + zeta1 * s.cosD1) * kDegPerRad;
  const double phi1 = std::asin(std::fmax(-1.0, std::fmin(1.0, eta1 * s.cosD1 + zeta1 * s.sinD1)));
  v.place = toGeographic(core, phi1, H, deltaT);
  return v;
}

double edgeMargin(const BesselianCore& core, ShadowKind kind, double q) {
  return edgeCrossing(core, kind, q, 0.0, false, false).margin;
}

}  // namespace

ShadowEdgePoint shadowEdgePoint(const BesselianCore& core, ShadowKind kind, double q,
                                double deltaT, bool second) {
  return edgeCrossing(core, kind, q, deltaT, second, true);
}

GeoPoint earthOutlinePoint(const BesselianCore& core, double P, double deltaT) {
  const BesselianState& s = core.state;
  const double xi = std::sin(P), eta1 = std::cos(P);
  const double H = std::atan2(xi, -eta1 * s.sinD1) * kDegPerRad;
  const double phi1 = std::asin(std::fmax(-1.0, std::fmin(1.0, eta1 * s.cosD1)));
  return toGeographic(core, phi1, H, deltaT);
}

bool shadowTouchesEarth(const BesselianCore& core, ShadowKind kind, double* offTheEarth) {
  constexpr int kDirections = 64;
  double best = -1e9, bestTheta = 0;
  bool touches = false, off = false;
  for (int i = 0; i < kDirections; ++i) {
    const double theta = 2.0 * M_PI * i / kDirections;
    const double margin = edgeMargin(core, kind, theta);
    if (margin >= 0.0) touches = true;
    if (margin < 0.0 && !off) {
      off = true;
      if (offTheEarth != nullptr) *offTheEarth = theta;
    }
    if (margin > best) best = margin, bestTheta = theta;
    if (touches && off) return true;
  }
  if (touches) {
    if (offTheEarth != nullptr) *offTheEarth = 0.0;
    return true;
  }
  // Golden-section search for the largest margin near the best direction (a shadow that only
  // grazes the Earth's edge).
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  double a = bestTheta - 2.0 * M_PI / kDirections, b = bestTheta + 2.0 * M_PI / kDirections;
  while (b - a > 1e-12) {
    const double c = b - g * (b - a), d = a + g * (b - a);
    if (edgeMargin(core, kind, c) > edgeMargin(core, kind, d))
      b = d;
    else
      a = c;
  }
  if (offTheEarth != nullptr) *offTheEarth = bestTheta + M_PI;
  return edgeMargin(core, kind, 0.5 * (a + b)) >= 0.0;
}

}  // namespace saku
