#include "besselian/cone_limit.h"

#include <cmath>

#include "besselian/elements.h"

namespace saku {

double coneLimitAtHeight(const BesselianState& s, const ShadowCone& cone, double side,
                         double zeta, LimitAtHeight& p) {
  const double c = cone.c - s.muRate * zeta * s.cosD;
  const double b = s.b - s.dRate * zeta;
  const double phi = std::atan(b / c);
  const double arg = std::fmax(-1.0, std::fmin(1.0, -side * cone.a * std::cos(phi) / c));
  const double Q = phi + std::asin(arg);
  p.L = cone.l - zeta * cone.tanF;
  p.xi = s.x - p.L * side * std::sin(Q);
  p.eta1 = (s.y - p.L * side * std::cos(Q)) / s.rho1;
  p.B = 1.0 - p.xi * p.xi - p.eta1 * p.eta1;
  p.zeta1 = p.B > 0.0 ? std::sqrt(p.B) : 0.0;
  return s.rho2 * (p.zeta1 * s.cosD1MinusD2 - p.eta1 * s.sinD1MinusD2);
}

namespace {

double limitHeight(const BesselianState& s, const ShadowCone& cone, double side, double zeta,
                   LimitAtHeight& p) {
  return coneLimitAtHeight(s, cone, side, zeta, p);
}

}  // namespace

namespace {

void limitPlace(const BesselianState& s, const LimitAtHeight& p, double& phi1, double& hourAngle) {
  hourAngle = std::atan2(p.xi, -p.eta1 * s.sinD1 + p.zeta1 * s.cosD1) * kDegPerRad;
  phi1 = std::asin(p.eta1 * s.cosD1 + p.zeta1 * s.sinD1);
}

}  // namespace

bool coneLimitInnerPoint(const BesselianState& s, const ShadowCone& cone, double side,
                         const Refinement& refine, double& phi1, double& hourAngle,
                         double& radius) {
  LimitAtHeight p{};
  auto marginAt = [&](double zeta) {
    coneLimitAtHeight(s, cone, side, zeta, p);
    return p.B;
  };
  auto g = [&](double zeta) { return coneLimitAtHeight(s, cone, side, zeta, p) - zeta; };
  // The height at which the point reaches the limb, between the bounds of coneLimitPoint.
  double lo = -0.05, hi = 1.0;
  const double bLo = marginAt(lo), bHi = marginAt(hi);
  if ((bLo > 0.0) == (bHi > 0.0)) return false;
  // Where the margin falls with the height, height(zeta) - zeta falls all along the Earth's
  // side (both of its terms do): one root only.
  if (bHi <= 0.0) return false;
  for (int i = 0; i < 200 && hi - lo > refine.tolerance; ++i) {
    const double m = 0.5 * (lo + hi);
    if (marginAt(m) > 0.0)
      hi = m;
    else
      lo = m;
  }
  const double limb = hi;  // the margin is >= 0 there
  // Above that height, height(zeta) - zeta rises from the limb like a square root and then
  // falls: its greatest value by golden section.
  double a = limb, b = 1.0;
  constexpr double kGolden = 0.6180339887498949;
  double c = b - kGolden * (b - a), d = a + kGolden * (b - a);
  double gc = g(c), gd = g(d);
  for (int i = 0; i < 200 && b - a > refine.tolerance; ++i) {
    if (gc > gd) {
      b = d;
      d = c;
      gd = gc;
      c = b - kGolden * (b - a);
      gc = g(c);
    } else {
      a = c;
      c = d;
      gc = gd;
      d = a + kGolden * (b - a);
      gd = g(d);
    }
  }
  const double top = 0.5 * (a + b);
  const double gTop = g(top), gLimb = g(limb);
  if (!(gLimb < 0.0 && gTop > 0.0)) return false;
  // The root between the limb and the greatest value: Illinois.
  double x0 = limb, x1 = top, g0 = gLimb, g1 = gTop;
  double zeta = x0;
  int kept = 0;
  for (int pass = 0; pass < refine.passes && std::fabs(x1 - x0) > refine.tolerance; ++pass) {
    zeta = (g0 * x1 - g1 * x0) / (g0 - g1);
    const double gz = g(zeta);
    if (gz == 0.0) break;
    if (gz < 0.0) {
      x0 = zeta;
      g0 = gz;
      if (kept == 1) g1 /= 2.0;
      kept = 1;
    } else {
      x1 = zeta;
      g1 = gz;
      if (kept == -1) g0 /= 2.0;
      kept = -1;
    }
  }
  coneLimitAtHeight(s, cone, side, zeta, p);
  if (p.B < 0.0) return false;
  limitPlace(s, p, phi1, hourAngle);
  radius = p.L;
  return true;
}

bool coneLimitPoint(const BesselianState& s, const ShadowCone& cone, double side,
                    const Refinement& refine, double& phi1, double& hourAngle, double& radius,
                    double* margin) {
  double L = cone.l;
  double xi = 0, eta1 = 0, zeta1 = 0, B = 0;
  if (refine.tolerance > 0.0) {
    // The height of the point is the one unknown: a bracketed root of
    // height(zeta) - zeta, which stays well posed where the point nears the limb (there the
    // passes below swing ever wider). Below the plane by 0.05 radii the point is higher than
    // assumed, at 1 it is lower.
    LimitAtHeight p{};
    double lo = -0.05, hi = 1.0;
    double gLo = limitHeight(s, cone, side, lo, p) - lo;
    double gHi = limitHeight(s, cone, side, hi, p) - hi;
    double zeta = lo;
    if (gLo > 0.0 && gHi < 0.0) {
      int kept = 0;
      for (int pass = 0; pass < refine.passes && hi - lo > refine.tolerance; ++pass) {
        zeta = (gLo * hi - gHi * lo) / (gLo - gHi);
        const double g = limitHeight(s, cone, side, zeta, p) - zeta;
        if (g == 0.0) break;
        if (g > 0.0) {
          lo = zeta;
          gLo = g;
          if (kept == 1) gHi /= 2.0;
          kept = 1;
        } else {
          hi = zeta;
          gHi = g;
          if (kept == -1) gLo /= 2.0;
          kept = -1;
        }
      }
    }
    limitHeight(s, cone, side, zeta, p);
    if (margin != nullptr) *margin = p.B;
    if (p.B < 0.0) return false;
    L = p.L;
    xi = p.xi;
    eta1 = p.eta1;
    zeta1 = p.zeta1;
  } else {
    double Q = std::atan(s.b / cone.c);
    double sinQ = std::sin(Q), cosQ = std::cos(Q);
    double zeta = 0;
    for (int pass = 0; pass < refine.passes; ++pass) {
      if (pass > 0) L = cone.l - zeta * cone.tanF;
      xi = s.x - L * side * sinQ;
      eta1 = (s.y - L * side * cosQ) / s.rho1;
      B = 1.0 - xi * xi - eta1 * eta1;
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
  }
  hourAngle = std::atan2(xi, -eta1 * s.sinD1 + zeta1 * s.cosD1) * kDegPerRad;
  phi1 = std::asin(eta1 * s.cosD1 + zeta1 * s.sinD1);
  radius = L;
  return true;
}

}  // namespace saku
