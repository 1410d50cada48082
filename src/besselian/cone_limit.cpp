#include "besselian/cone_limit.h"

#include <cmath>

#include "besselian/elements.h"

namespace saku {

double coneLimitAtHeight(const BesselianState& s, const ShadowCone& cone, double side,
                         double zeta, LimitAtHeight& p) {
  const double c = cone.c - s.muRate * zeta * s.cosD;
  const double b = s.b - s.dRate * zeta;
  // The direction Q = phi + asin(arg), phi = atan(b / c), by its sine and cosine from b, c and
  // arg alone: the solvers call this some thirty times for each point.
  const double r = std::sqrt(b * b + c * c);
  const double cosPhi = std::fabs(c) / r, sinPhi = std::copysign(1.0, c) * b / r;
  // Clamped by comparisons (as fmax(-1, fmin(1, x)) would, a NaN to 1): not a call each.
  const double a = -side * cone.a * cosPhi / c;
  const double arg = !(a <= 1.0) ? 1.0 : a < -1.0 ? -1.0 : a;
  const double cos2Alpha = 1.0 - arg * arg;
  const double cosAlpha = std::sqrt(cos2Alpha > 0.0 ? cos2Alpha : 0.0);
  const double sinQ = sinPhi * cosAlpha + cosPhi * arg;
  const double cosQ = cosPhi * cosAlpha - sinPhi * arg;
  p.L = cone.l - zeta * cone.tanF;
  p.xi = s.x - p.L * side * sinQ;
  p.eta1 = (s.y - p.L * side * cosQ) / s.rho1;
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

// The lower bound of the heights sought (below the fundamental plane, in Earth radii).
constexpr double kLowestHeight = -0.05;

void limitPlace(const BesselianState& s, const LimitAtHeight& p, double& phi1, double& hourAngle) {
  hourAngle = std::atan2(p.xi, -p.eta1 * s.sinD1 + p.zeta1 * s.cosD1) * kDegPerRad;
  phi1 = std::asin(p.eta1 * s.cosD1 + p.zeta1 * s.sinD1);
}

// A root of g between a and b where g(a) and g(b) differ in sign: regula falsi with the
// Illinois modification, to `tolerance` in at most `passes` steps.
template <typename G>
double heightRoot(G g, double a, double b, double ga, double gb, const Refinement& refine) {
  double x = a;
  int kept = 0;
  for (int pass = 0; pass < refine.passes && std::fabs(b - a) > refine.tolerance; ++pass) {
    x = (ga * b - gb * a) / (ga - gb);
    const double gx = g(x);
    if (gx == 0.0) break;
    if ((gx < 0.0) == (ga < 0.0)) {
      a = x;
      ga = gx;
      if (kept == 1) gb /= 2.0;
      kept = 1;
    } else {
      b = x;
      gb = gx;
      if (kept == -1) ga /= 2.0;
      kept = -1;
    }
  }
  return x;
}

// The shape of height(zeta) - zeta where the limit point nears the limb. Where the margin
// rises with the height, the function falls (linearly) below the first height at which the
// point is on the Earth, and above it rises like the square root of the margin, then falls:
// it has up to three roots, one off the Earth, and on the Earth the one nearer the limb
// (which meets the other at a cusp, or the limb) and the one farther. Where the margin falls
// with the height, the function falls all along: one root only.
struct NearLimb {
  double limb = 0;     // the last height off the Earth (the limb to the bisection's width)
  double gLimb = 0;    // height(zeta) - zeta there, with no square root of a rounded margin
  double top = 0;      // above the limb, where height(zeta) - zeta is greatest (or above 0)
  double gTop = 0;
};

// The limb is sought from `start` by doubling steps from 1e-6: up if the point is off the
// Earth there, down if it is on it. The heights on the Earth may form a window only some 0.01
// radii wide just above the limb, so a search from far below can step over it; a root of the
// bracket lies by the limb (off the Earth just below it, or on it in the window), and from
// there the steps are still short when they reach it.
bool nearLimb(const BesselianState& s, const ShadowCone& cone, double side,
              const Refinement& refine, double start, NearLimb& out) {
  LimitAtHeight p{};
  auto marginAt = [&](double zeta) {
    coneLimitAtHeight(s, cone, side, zeta, p);
    return p.B;
  };
  auto g = [&](double zeta) { return coneLimitAtHeight(s, cone, side, zeta, p) - zeta; };
  // Up to the first height on the Earth (the margin need not rise all the way up to the
  // upper bound of coneLimitPoint), or down to the last one off it.
  constexpr double kFirstStep = 1e-6;
  double lo = start, hi = start;
  if (marginAt(start) > 0.0) {
    if (start <= kLowestHeight) return false;
    for (double step = kFirstStep; lo > kLowestHeight; step *= 2.0) {
      lo = std::fmax(kLowestHeight, lo - step);
      if (!(marginAt(lo) > 0.0)) break;
      hi = lo;
    }
    if (marginAt(lo) > 0.0) return false;
  } else {
    for (double step = kFirstStep; hi < 1.0; step *= 2.0) {
      hi = std::fmin(1.0, hi + step);
      if (marginAt(hi) > 0.0) break;
      lo = hi;
    }
  }
  double mHi = marginAt(hi);
  if (!(mHi > 0.0)) return false;
  // The margin is smooth through the limb: regula falsi (Illinois) between the two heights,
  // with a halving wherever two steps together have not halved the bracket, until it is as
  // narrow as the tolerance.
  double mLo = marginAt(lo);
  double before = hi - lo;  // the width two steps back
  for (int i = 0, moved = 0; i < 200 && hi - lo > refine.tolerance; ++i) {
    double m = (mLo * hi - mHi * lo) / (mLo - mHi);
    if (i % 2 == 0) {
      if (i > 0 && hi - lo > 0.5 * before) m = 0.5 * (lo + hi);
      before = hi - lo;
    }
    if (!(m > lo && m < hi)) m = 0.5 * (lo + hi);
    const double mm = marginAt(m);
    if (mm > 0.0) {
      hi = m;
      mHi = mm;
      if (moved == 1) mLo /= 2.0;
      moved = 1;
    } else {
      lo = m;
      mLo = mm;
      if (moved == -1) mHi /= 2.0;
      moved = -1;
    }
  }
  out.limb = lo;
  out.gLimb = g(lo);
  // Golden section for the greatest value above the limb. Near its greatest the value changes
  // with the square of the distance, so the place to the square root of the tolerance gives
  // the value to the tolerance.
  constexpr double kGolden = 0.6180339887498949;
  const double placeTolerance = std::sqrt(refine.tolerance);
  double a = hi, b = 1.0;
  double c = b - kGolden * (b - a), d = a + kGolden * (b - a);
  double gc = g(c), gd = g(d);
  for (int i = 0; i < 200 && b - a > placeTolerance; ++i) {
    // A height where the function is above zero parts the two roots (the one nearer the limb
    // below it, the farther above): it serves as the greatest.
    if (gc > 0.0 || gd > 0.0) {
      out.top = gc > gd ? c : d;
      out.gTop = gc > gd ? gc : gd;
      return true;
    }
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
  out.top = 0.5 * (a + b);
  out.gTop = g(out.top);
  return true;
}

// The point at height zeta if it is on the Earth.
bool pointAt(const BesselianState& s, const ShadowCone& cone, double side, double zeta,
             double& phi1, double& hourAngle, double& radius, double* margin) {
  LimitAtHeight p{};
  coneLimitAtHeight(s, cone, side, zeta, p);
  if (margin != nullptr) *margin = p.B;
  if (p.B < 0.0) return false;
  limitPlace(s, p, phi1, hourAngle);
  radius = p.L;
  return true;
}

}  // namespace

bool coneLimitInnerPoint(const BesselianState& s, const ShadowCone& cone, double side,
                         const Refinement& refine, double& phi1, double& hourAngle,
                         double& radius) {
  LimitAtHeight p{};
  auto g = [&](double zeta) { return coneLimitAtHeight(s, cone, side, zeta, p) - zeta; };
  // The limb is sought from the bracket's root, which lies by it (see nearLimb).
  const double lo = kLowestHeight, hi = 1.0;
  const double gLo = g(lo), gHi = g(hi);
  const double start = gLo > 0.0 && gHi < 0.0 ? heightRoot(g, lo, hi, gLo, gHi, refine) : lo;
  NearLimb n;
  if (!nearLimb(s, cone, side, refine, start, n) || !(n.gLimb < 0.0 && n.gTop > 0.0))
    return false;
  const double zeta = heightRoot(g, n.limb, n.top, n.gLimb, n.gTop, refine);
  return pointAt(s, cone, side, zeta, phi1, hourAngle, radius, nullptr);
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
    double lo = kLowestHeight, hi = 1.0;
    double gLo = limitHeight(s, cone, side, lo, p) - lo;
    double gHi = limitHeight(s, cone, side, hi, p) - hi;
    double zeta = lo;
    auto g = [&](double z) { return limitHeight(s, cone, side, z, p) - z; };
    if (gLo > 0.0 && gHi < 0.0) zeta = heightRoot(g, lo, hi, gLo, gHi, refine);
    // Near the limb the bracket may hold three roots (NearLimb): one off the Earth, or the
    // one nearer the limb on it (where height(zeta) - zeta rises through zero), is not the
    // limit's while the farther one exists.
    const double h = 1e-9;
    limitHeight(s, cone, side, zeta, p);
    if (p.B < 0.0 || g(zeta + h) > g(zeta - h)) {
      // The limb lies by the root: the search starts there.
      NearLimb n;
      if (nearLimb(s, cone, side, refine, zeta, n) && n.gTop > 0.0)
        zeta = heightRoot(g, n.top, 1.0, n.gTop, g(1.0), refine);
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
