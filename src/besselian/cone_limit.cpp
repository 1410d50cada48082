#include "besselian/cone_limit.h"

#include <cmath>

#include "besselian/elements.h"

namespace saku {

bool coneLimitPoint(const BesselianState& s, const ShadowCone& cone, double side, int passes,
                    double& phi1, double& hourAngle, double& radius) {
  double L = cone.l;
  double Q = std::atan(s.b / cone.c);
  double sinQ = std::sin(Q), cosQ = std::cos(Q);
  double xi = 0, eta1 = 0, zeta1 = 0, zeta = 0;
  for (int pass = 0; pass < passes; ++pass) {
    if (pass > 0) L = cone.l - zeta * cone.tanF;
    xi = s.x - L * side * sinQ;
    eta1 = (s.y - L * side * cosQ) / s.rho1;
    const double B = 1.0 - xi * xi - eta1 * eta1;
    if (B < 0.0) return false;
    zeta1 = std::sqrt(B);
    zeta = s.rho2 * (zeta1 * s.cosD1MinusD2 - eta1 * s.sinD1MinusD2);
    const double c = cone.c - s.muRate * zeta * s.cosD;
    // cos Q of the pass before this one's update, as the limit's motion term wants it.
    const double b = s.b - s.dRate * zeta - cone.a / (side * cosQ);
    Q = std::atan(b / c);
    sinQ = std::sin(Q);
    cosQ = std::cos(Q);
  }
  hourAngle = std::atan2(xi, -eta1 * s.sinD1 + zeta1 * s.cosD1) * kDegPerRad;
  phi1 = std::asin(eta1 * s.cosD1 + zeta1 * s.sinD1);
  radius = L;
  return true;
}

}  // namespace saku
