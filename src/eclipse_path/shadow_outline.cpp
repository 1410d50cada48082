/*
 * Finds where the edge of a shadow meets the Earth's surface at the instant held in core.state,
 * and whether it meets it at all. The state must be evaluated and the record set beforehand; the
 * core is only read. Everything turns on the margin of an edge point: its sign says whether a
 * direction has a place on the Earth, and the touch test samples it around the circle, then
 * maximises it if need be.
 */
#include "eclipse_path/shadow_outline.h"

#include <cmath>

#include "besselian/elements.h"

namespace saku {

OutlineVertex shadowEdgeVertex(const BesselianCore& core, Shadow shadow, double theta,
                               double deltaT) {
  const BesselianState& s = core.state;
  const EclipseRecord& r = *core.record;
  const double sinT = std::sin(theta), cosT = std::cos(theta);
  double xi = 0, eta1 = 0, zeta1 = 0, B = 0;
  // The radius at the point's height: a fixed point, the height changing the radius by a few
  // thousandths of it.
  double zeta = 0;
  for (int pass = 0; pass < 50; ++pass) {
    const double L = shadow == Shadow::kUmbra ? std::fabs(s.l2 - zeta * r.tanF2)
                                              : s.l1 - zeta * r.tanF1;
    xi = s.x + L * sinT;
    eta1 = (s.y + L * cosT) / s.rho1;
    B = 1.0 - xi * xi - eta1 * eta1;
    // Off the Earth the height is taken as 0, so no root of a negative number arises and the
    // margin can still be compared between directions.
    zeta1 = B > 0.0 ? std::sqrt(B) : 0.0;
    const double next = s.rho2 * (zeta1 * s.cosD1MinusD2 - eta1 * s.sinD1MinusD2);
    const bool settled = std::fabs(next - zeta) < 1e-14;
    zeta = next;
    if (settled) break;
  }
  OutlineVertex v;
  v.margin = B;
  v.xi = xi;
  v.eta1 = eta1;
  if (B < 0.0) return v;
  const double H = std::atan2(xi, -eta1 * s.sinD1 + zeta1 * s.cosD1) * kDegPerRad;
  const double phi1 = std::asin(std::fmax(-1.0, std::fmin(1.0, eta1 * s.cosD1 + zeta1 * s.sinD1)));
  v.place = toGeographic(core, phi1, H, deltaT);
  return v;
}

GeoPoint earthOutlinePoint(const BesselianCore& core, double P, double deltaT) {
  const BesselianState& s = core.state;
  const double xi = std::sin(P), eta1 = std::cos(P);
  // The same conversion as for an edge point, with zeta1 = 0 on the outline, so its zeta1 terms
  // drop out.
  const double H = std::atan2(xi, -eta1 * s.sinD1) * kDegPerRad;
  const double phi1 = std::asin(std::fmax(-1.0, std::fmin(1.0, eta1 * s.cosD1)));
  return toGeographic(core, phi1, H, deltaT);
}

bool shadowTouchesEarth(const BesselianCore& core, Shadow shadow, double deltaT,
                        double* offTheEarth) {
  constexpr int kDirections = 128;
  double best = -1e9, bestTheta = 0;
  bool touches = false, off = false;
  for (int i = 0; i < kDirections; ++i) {
    const double theta = 2.0 * M_PI * i / kDirections;
    const double margin = shadowEdgeVertex(core, shadow, theta, deltaT).margin;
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
  // One sampling step, 2.8 degrees, either side of the best direction. Each pass keeps 0.618 of
  // the interval, so 0.098 radians shrink below 1e-12 in 53 passes.
  double a = bestTheta - 2.0 * M_PI / kDirections, b = bestTheta + 2.0 * M_PI / kDirections;
  while (b - a > 1e-12) {
    const double c = b - g * (b - a), d = a + g * (b - a);
    if (shadowEdgeVertex(core, shadow, c, deltaT).margin >
        shadowEdgeVertex(core, shadow, d, deltaT).margin)
      b = d;
    else
      a = c;
  }
  // Every direction checked was off the Earth, and this one, 64 steps from the best, was among
  // them; it may exceed 2 pi.
  if (offTheEarth != nullptr) *offTheEarth = bestTheta + M_PI;
  return shadowEdgeVertex(core, shadow, 0.5 * (a + b), deltaT).margin >= 0.0;
}

}  // namespace saku
