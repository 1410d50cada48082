#include "besselian/cone_limit.h"

#include <cmath>

#include "besselian/elements.h"

namespace saku {

bool coneLimitPoint(const BesselianState& s, const ShadowCone& cone, double side,
                    const Refinement& refine, double& phi1, double& hourAngle, double& radius,
                    double* margin) {
  const bool converge = refine.tolerance > 0.0;
  double L = cone.l;
  double Q = std::atan(s.b / cone.c);
  double sinQ = std::sin(Q), cosQ = std::cos(Q);
  double xi = 0, eta1 = 0, zeta1 = 0, zeta = 0, B = 0;
  for (int pass = 0; pass < refine.passes; ++pass) {
    if (pass > 0) L = cone.l - zeta * cone.tanF;
    xi = s.x - L * side * sinQ;
    eta1 = (s.y - L * side * cosQ) / s.rho1;
    B = 1.0 - xi * xi - eta1 * eta1;
    if (B < 0.0 && !converge) return false;
    zeta1 = B > 0.0 ? std::sqrt(B) : 0.0;
    zeta = s.rho2 * (zeta1 * s.cosD1MinusD2 - eta1 * s.sinD1MinusD2);
    const double c = cone.c - s.muRate * zeta * s.cosD;
    // cos Q of the pass before this one's update, as the limit's motion term wants it.
    const double b = s.b - s.dRate * zeta - cone.a / (side * cosQ);
    const double nextQ = std::atan(b / c);
    const bool settled = converge && std::fabs(nextQ - Q) < refine.tolerance &&
                         std::fabs(cone.l - zeta * cone.tanF - L) < refine.tolerance;
    Q = nextQ;
    sinQ = std::sin(Q);
    cosQ = std::cos(Q);
    if (settled) break;
  }
  if (margin != nullptr) *margin = B;
  if (B < 0.0) return false;
  hourAngle = std::atan2(xi, -eta1 * s.sinD1 + zeta1 * s.cosD1) * kDegPerRad;
  phi1 = std::asin(eta1 * s.cosD1 + zeta1 * s.sinD1);
  radius = L;
  return true;
}

}  // namespace saku
