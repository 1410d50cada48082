#include "eclipse_path/magnitude_isoline.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "besselian/elements.h"
#include "local/local_circumstances.h"
#include "local/site_circumstances.h"
#include "local/site_table.h"

namespace saku {

ShadowCone magnitudeCone(const BesselianState& s, const EclipseRecord& r, double magnitude) {
  const double M = magnitude;
  const double l = s.l1 - M * (s.l1 + s.l2);
  const double tanF = r.tanF1 - M * (r.tanF1 + r.tanF2);
  const double lRate = s.l1Rate - M * (s.l1Rate + s.l2Rate);
  // As the rate terms of the umbra and the penumbra (elements.cpp), for this cone.
  const double a = -lRate - s.muRate * s.x * tanF * s.cosD;
  const double c = s.xRate + s.muRate * s.y * s.sinD + s.muRate * l * tanF * s.cosD;
  return ShadowCone{l, tanF, a, c};
}

double magnitudeOfArea(double area, double ratio, double guess) {
  const double k = ratio;
  // The area grows with the magnitude from 0 to its most, where the discs are concentric.
  double lo = 0.0, hi = std::fmin(1.0, k);
  if (area <= 0.0) return 0.0;
  if (area >= obscuration(hi, k)) return hi;
  double m = std::fmin(hi, std::fmax(lo, guess));
  for (int pass = 0; pass < 60; ++pass) {
    const double f = obscuration(m, k) - area;
    if (f == 0.0) return m;
    (f < 0.0 ? lo : hi) = m;
    // d(area)/dM: the common chord (2 sin a1 on the Sun's disc of radius 1) times dc/dM = -2,
    // over pi.
    const double c = 1.0 + k - 2.0 * m;
    const double cosA1 = std::clamp((c * c + 1.0 - k * k) / (2.0 * c), -1.0, 1.0);
    const double slope = 4.0 * std::sqrt(std::fmax(0.0, 1.0 - cosA1 * cosA1)) / M_PI;
    double next = slope > 0.0 ? m - f / slope : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - m) < 1e-15 || hi - lo < 1e-15) return next;
    m = next;
  }
  return m;
}

namespace {

// The heights at which the search looks for the roots, from the top down.
constexpr double kHeights[] = {1.0,  0.9,  0.8,   0.7,   0.6,   0.5,   0.4,  0.3,  0.2,
                               0.15, 0.1,  0.06,  0.03,  0.015, 0.007, 0.003, 0.001, -0.05};
constexpr int kHeightCount = sizeof kHeights / sizeof kHeights[0];

// The point's height less the height assumed, for the cone of the level's magnitude at the
// ratio of the diameters at that height.
struct Gap {
  const BesselianState& s;
  const EclipseRecord& r;
  const IsolineLevel& level;
  double side;
  ShadowCone cone;
  mutable double lastMagnitude;
  Gap(const BesselianState& state, const EclipseRecord& record, const IsolineLevel& l, double sd)
      : s(state), r(record), level(l), side(sd),
        cone(magnitudeCone(state, record, l.value)), lastMagnitude(l.value) {}
  double magnitudeAt(double zeta) const {
    if (!level.area) return level.value;
    const double L1 = s.l1 - zeta * r.tanF1, L2 = s.l2 - zeta * r.tanF2;
    lastMagnitude = magnitudeOfArea(level.value, (L1 - L2) / (L1 + L2), lastMagnitude);
    return lastMagnitude;
  }
  double operator()(double zeta, LimitAtHeight& p) const {
    if (!level.area) return coneLimitAtHeight(s, cone, side, zeta, p) - zeta;
    return coneLimitAtHeight(s, magnitudeCone(s, r, magnitudeAt(zeta)), side, zeta, p) - zeta;
  }
};

// The root of the gap between lo (gap gLo) and hi (gHi) of opposite signs: regula falsi with
// the Illinois modification, to 1e-13 Earth radii.
template <typename G>
double rootBetween(const G& gap, double lo, double gLo, double hi, double gHi) {
  LimitAtHeight p{};
  int kept = 0;
  double zeta = lo;
  for (int pass = 0; pass < 100 && std::fabs(hi - lo) > 1e-13; ++pass) {
    zeta = (gLo * hi - gHi * lo) / (gLo - gHi);
    const double g = gap(zeta, p);
    if (g == 0.0) break;
    if ((g > 0.0) == (gLo > 0.0)) {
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
  return zeta;
}

}  // namespace

namespace {

// The gap as a function of the instant and the height: the elements evaluated again only
// when the instant changes.
class Field {
 public:
  Field(BesselianCore& core, const IsolineLevel& level, int16_t side)
      : core_(core), level_(level), side_(static_cast<double>(side)) {}
  // The point below the Earth's outline instead (zeta1 < 0, the Sun under the horizon at the
  // instant): where a line runs on past the outline to its place's maximum on the horizon.
  void setNight(bool night) { night_ = night; }
  // After the elements were evaluated elsewhere.
  void invalidate() { gap_.reset(); }
  void at(double t) {
    if (gap_ && t == t_) return;
    evaluateElements(core_, t);
    gap_.emplace(core_.state, *core_.record, level_, side_);
    t_ = t;
  }
  double operator()(double t, double zeta, LimitAtHeight& p) {
    at(t);
    const double g = (*gap_)(zeta, p);
    if (!night_) return g;
    const double drop = 2.0 * core_.state.rho2 * p.zeta1 * core_.state.cosD1MinusD2;
    p.zeta1 = -p.zeta1;
    return g - drop;
  }
  double operator()(double t, double zeta) {
    LimitAtHeight p{};
    return (*this)(t, zeta, p);
  }
  // The same with the point's own height taken as if it were on the Earth's outline
  // (zeta1 = 0): smooth through the outline, where the curve ends with B = 0.
  double onOutline(double t, double zeta, LimitAtHeight& p) {
    const double g = (*this)(t, zeta, p);
    return g - core_.state.rho2 * p.zeta1 * core_.state.cosD1MinusD2;
  }
  const Gap& gap() const { return *gap_; }
  BesselianCore& core() const { return core_; }

 private:
  BesselianCore& core_;
  IsolineLevel level_;
  double side_;
  bool night_ = false;
  double t_ = 0;
  std::optional<Gap> gap_;
};

// Every root of the gap on the Earth at the instant of gap, from the top down: the sign
// changes over a list of heights, with the height where the point leaves the Earth put in,
// and the maximum of the gap between two heights where it rises without reaching 0.
void rootsAt(const Gap& gap, std::vector<double>& roots) {
  roots.clear();
  LimitAtHeight p{};
  double zPrev = kHeights[0], gPrev = gap(zPrev, p);
  double zPrev2 = zPrev, gPrev2 = gPrev;
  bool bPrev = p.B > 0.0;
  auto keep = [&](double zeta) {
    gap(zeta, p);
    if (p.B >= 0.0) roots.push_back(zeta);
  };
  int cutAt = 0;  // the height below which the Earth's outline was inserted
  for (int i = 1, visited = 1; i < kHeightCount; ++visited) {
    double z = kHeights[i];
    double g = gap(z, p);
    bool onEarth = p.B > 0.0;
    if (!onEarth && bPrev && cutAt != i) {
      // Below here the point leaves the Earth, where a root is no point: the height where it
      // reaches the outline (B = 0, by regula falsi, the Illinois variant, B being smooth in
      // the height) is put in, so that a root just above it is told from the one about the
      // plane off the Earth however near they come.
      double on = zPrev, off = z;
      const double bOffFirst = p.B;
      gap(on, p);
      double bOn = p.B, bOff = bOffFirst;
      int kept = 0;
      for (int k = 0; k < 100 && on - off > 1e-15; ++k) {
        double m = (bOn * off - bOff * on) / (bOn - bOff);
        if (!(m > off && m < on)) m = 0.5 * (on + off);
        gap(m, p);
        if (p.B >= 0.0) {
          on = m;
          bOn = p.B;
          if (kept == 1) bOff /= 2.0;
          kept = 1;
          if (p.B < 1e-15) break;
        } else {
          off = m;
          bOff = p.B;
          if (kept == -1) bOn /= 2.0;
          kept = -1;
        }
      }
      z = on;
      g = gap(z, p);
      onEarth = true;
      cutAt = i;
    } else {
      ++i;
    }
    if ((g > 0.0) != (gPrev > 0.0)) {
      if (bPrev || onEarth) keep(rootBetween(gap, z, g, zPrev, gPrev));
    } else if (visited >= 2 && g < 0.0 && gPrev < 0.0 && gPrev > g && gPrev > gPrev2 && bPrev &&
               gPrev > -0.05) {
      // A maximum of the gap between z and zPrev2: golden-section search for it.
      const double k = (std::sqrt(5.0) - 1.0) / 2.0;
      double a = z, b = zPrev2;
      double c = b - k * (b - a), d = a + k * (b - a);
      double gc = gap(c, p), gd = gap(d, p);
      for (int pass = 0; pass < 40 && b - a > 1e-12; ++pass) {
        if (gc > gd) {
          b = d;
          d = c;
          gd = gc;
          c = b - k * (b - a);
          gc = gap(c, p);
        } else {
          a = c;
          c = d;
          gc = gd;
          d = a + k * (b - a);
          gd = gap(d, p);
        }
      }
      const double zMax = 0.5 * (a + b), gMax = gap(zMax, p);
      if (gMax > 0.0) {
        keep(rootBetween(gap, zMax, gMax, zPrev2, gPrev2));
        keep(rootBetween(gap, z, g, zMax, gMax));
      }
    }
    zPrev2 = zPrev;
    gPrev2 = gPrev;
    zPrev = z;
    gPrev = g;
    bPrev = onEarth;
  }
}

// The root of the gap at the instant of gap nearest the height guess on the side that slope
// gives (slope +1: the gap rises through 0 there; 0: either side, the nearer root): the
// first sign change stepping out from the guess (a Newton step, then widening steps), then
// regula falsi. False when there is none within the heights of the Earth.
template <typename G>
bool rootNear(const G& gap, double guess, int slope, double& zeta) {
  LimitAtHeight p{};
  const double g0 = gap(guess, p);
  if (g0 == 0.0) {
    zeta = guess;
    return true;
  }
  constexpr double kLow = -0.1, kHigh = 1.1;
  double step = 1e-7;
  {
    const double e = 1e-9;
    const double slope0 = (gap(guess + e, p) - g0) / e;
    const double newton = slope0 != 0.0 ? -g0 / slope0 : 0.0;
    if (slope == 0 || (newton > 0.0) == (slope * g0 < 0.0))
      step = std::fmax(1e-12, std::fmin(0.05, 1.25 * std::fabs(newton)));
  }
  for (int widen = 0; widen < 30; ++widen, step *= 4.0) {
    for (const int dir : {+1, -1}) {
      if (slope != 0 && dir != (slope * g0 < 0.0 ? +1 : -1)) continue;
      const double z = guess + dir * step;
      if (z < kLow || z > kHigh) continue;
      const double g = gap(z, p);
      if ((g > 0.0) != (g0 > 0.0)) {
        // Within the step the nearest root lies between guess - dir*step/4... z; the part
        // searched before holds none.
        const double inner = widen == 0 ? guess : guess + dir * step / 4.0;
        const double gInner = widen == 0 ? g0 : gap(inner, p);
        if ((gInner > 0.0) != (g0 > 0.0)) {
          zeta = rootBetween(gap, guess, g0, inner, gInner);
        } else {
          zeta = rootBetween(gap, inner, gInner, z, g);
        }
        return true;
      }
    }
    if (guess + step > kHigh && guess - step < kLow) break;
  }
  return false;
}

// The root on the line of fixed instant (alongZeta) or fixed height through the predicted
// node, by secant steps, within reach of it; with its B.
bool corrected(Field& field, const IsolineNode& predicted, bool alongZeta, double reach,
               IsolineNode& out, double& B) {
  LimitAtHeight p{};
  auto f = [&](double x) {
    return alongZeta ? field(predicted.t, x, p) : field(x, predicted.zeta, p);
  };
  const double x00 = alongZeta ? predicted.zeta : predicted.t;
  double x0 = x00, g0 = f(x0);
  double x1 = x0 + 1e-7, g1 = f(x1);
  bool done = false;
  for (int pass = 0; pass < 12; ++pass) {
    if (g1 == 0.0) {
      done = true;
      break;
    }
    if (g1 == g0) break;
    const double x2 = x1 - g1 * (x1 - x0) / (g1 - g0);
    if (!(std::fabs(x2 - x00) <= reach)) return false;
    x0 = x1;
    g0 = g1;
    x1 = x2;
    g1 = f(x1);
    if (std::fabs(x1 - x0) < 1e-12) {
      done = true;
      break;
    }
  }
  if (!done) return false;
  out = alongZeta ? IsolineNode{predicted.t, x1} : IsolineNode{x1, predicted.zeta};
  f(x1);
  B = p.B;
  return true;
}

// As corrected, by the nearest sign change of the gap stepping out both ways from the
// predicted node, then regula falsi: for the gap near the Earth's outline, where it changes
// as the square root of B and secant steps go astray.
bool bracketed(Field& field, const IsolineNode& predicted, bool alongZeta, double reach,
               IsolineNode& out, double& B) {
  LimitAtHeight p{};
  const auto f = [&](double x, LimitAtHeight& q) {
    return alongZeta ? field(predicted.t, x, q) : field(x, predicted.zeta, q);
  };
  const double x0 = alongZeta ? predicted.zeta : predicted.t;
  const double g0 = f(x0, p);
  double x = x0;
  bool found = g0 == 0.0;
  for (double step = reach / 1024.0; !found && step <= reach; step *= 2.0) {
    for (const double dir : {+1.0, -1.0}) {
      const double inner = x0 + dir * step / 2.0, outer = x0 + dir * step;
      const double gi = step == reach / 1024.0 ? g0 : f(inner, p);
      const double xi = step == reach / 1024.0 ? x0 : inner;
      const double go = f(outer, p);
      if ((go > 0.0) != (gi > 0.0)) {
        x = rootBetween(f, xi, gi, outer, go);
        found = true;
        break;
      }
    }
  }
  if (!found) return false;
  out = alongZeta ? IsolineNode{predicted.t, x, predicted.night}
                  : IsolineNode{x, predicted.zeta, predicted.night};
  f(x, p);
  B = p.B;
  return true;
}

// Where the curve meets the Earth's outline near node a: B = 0 and the gap with the point on
// the outline 0 (both smooth there), by Newton's steps. False when they do not converge near.
bool outlineEnd(Field& field, const IsolineNode& a, double reach, IsolineNode& end) {
  LimitAtHeight p{};
  double t = a.t, z = a.zeta;
  const double h = 1e-7;
  int settled = 0;
  for (int pass = 0; pass < 20; ++pass) {
    const double g = field.onOutline(t, z, p), b = p.B;
    const double gz = field.onOutline(t, z + h, p), bz = p.B;
    const double gt = field.onOutline(t + h, z, p), bt = p.B;
    const double a11 = (gt - g) / h, a12 = (gz - g) / h, a21 = (bt - b) / h, a22 = (bz - b) / h;
    const double det = a11 * a22 - a12 * a21;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double dt = -(g * a22 - a12 * b) / det, dz = -(a11 * b - a21 * g) / det;
    t += dt;
    z += dz;
    if (std::hypot(t - a.t, z - a.zeta) > reach) return false;
    // Quadratic convergence: a step below 1e-9 leaves the next at the arithmetic's last bits.
    if (std::fabs(dt) < 1e-9 && std::fabs(dz) < 1e-9) {
      if (++settled == 2) {
        end = IsolineNode{t, z};
        return true;
      }
    }
  }
  return false;
}

// Whether end, an end on the outline solved from node a, lies ahead of a on the curve that runs
// from a in direction (dt, dz).
bool endAhead(Field& field, const IsolineNode& a, const IsolineNode& end, double dt, double dz) {
  const double ct = end.t - a.t, cz = end.zeta - a.zeta, n = std::hypot(ct, cz);
  if (!(n > 0.0) || (ct * dt + cz * dz) / n < 0.98) return false;
  const IsolineNode middle{a.t + 0.5 * ct, a.zeta + 0.5 * cz};
  IsolineNode q;
  double B = 0;
  if (!bracketed(field, middle, std::fabs(ct) >= std::fabs(cz), 0.2 * n, q, B) || B < 0.0)
    return false;
  return std::hypot(q.t - middle.t, q.zeta - middle.zeta) < 0.02 * n;
}

constexpr double kStepMax = 0.08;     // hours or Earth radii
constexpr double kStepFirst = 1e-3;
constexpr double kStepMin = 1e-12;
constexpr std::size_t kMaxNodes = 20000;

// Follows the curve from nodes.back() in the direction (dt, dz) (a unit vector in hours and
// Earth radii) to its end, appending its nodes; the end solved on the Earth's outline. False
// when the curve ran back to `start` (a loop, closed there).
bool traced(Field& field, std::vector<IsolineNode>& nodes, double dt, double dz, double tA,
            double tB, const IsolineNode& start) {
  double h = kStepFirst, lastGood = kStepFirst;
  while (nodes.size() < kMaxNodes && h >= kStepMin) {
    const IsolineNode a = nodes.back();
    const IsolineNode predicted{a.t + h * dt, a.zeta + h * dz};
    if (predicted.t < tA || predicted.t > tB) {
      h *= 0.5;
      continue;
    }
    IsolineNode q;
    double B = 0;
    // Secant steps on the line of fixed instant or height nearer across the curve, or on the
    // other (where the curve turns fast towards a fold); where they go astray (near the
    // outline, the gap changing as the square root of B) the nearest sign change.
    const bool alongZeta = std::fabs(dt) >= std::fabs(dz);
    bool ok = false;
    for (int k = 0; k < 4 && !ok; ++k) {
      const bool along = k % 2 == 0 ? alongZeta : !alongZeta;
      if (k < 2)
        ok = corrected(field, predicted, along, 0.5 * h, q, B) && B >= 0.0;
      else if (h < 1e-3)
        ok = bracketed(field, predicted, along, 0.5 * h, q, B) && B >= 0.0;
    }
    const double st = q.t - a.t, sz = q.zeta - a.zeta, n = std::hypot(st, sz);
    if (!ok || B < 0.0 || !(n > 0.0) || (st * dt + sz * dz) / n < 0.98) {
      // Near the Earth's outline the end is solved at once, where it lies ahead within the
      // step (the chord to it along the curve's direction, and the curve's point half way
      // on the Earth near the chord's middle).
      LimitAtHeight p{};
      field(a.t, a.zeta, p);
      IsolineNode end;
      if (h < 1e-4 && p.B < 0.05 && outlineEnd(field, a, 2e-4, end) &&
          endAhead(field, a, end, dt, dz)) {
        nodes.push_back(end);
        return true;
      }
      h *= 0.5;
      continue;
    }
    dt = st / n;
    dz = sz / n;
    nodes.push_back(q);
    lastGood = h;
    if (nodes.size() > 8 && std::hypot(q.t - start.t, q.zeta - start.zeta) < h) return false;
    h = std::fmin(kStepMax, 1.6 * h);
  }
  IsolineNode end;
  if (outlineEnd(field, nodes.back(), 4.0 * lastGood, end) &&
      endAhead(field, nodes.back(), end, dt, dz))
    nodes.push_back(end);
  return true;
}

// The gap's rate in the height at a node, by its sign.
int slopeAt(Field& field, const IsolineNode& n) {
  const double e = 1e-7;
  const double d = field(n.t, n.zeta + e) - field(n.t, n.zeta - e);
  return d > 0.0 ? 1 : d < 0.0 ? -1 : 0;
}

// The fold between nodes[i - 1] and nodes[i + 1] (where the instant turns back at nodes[i]):
// the extreme instant of the curve as a function of the height, by golden section.
IsolineNode foldNear(Field& field, const std::vector<IsolineNode>& nodes, std::size_t i) {
  const IsolineNode &l = nodes[i - 1], &m = nodes[i], &r = nodes[i + 1];
  if ((m.zeta - l.zeta) * (r.zeta - m.zeta) <= 0.0) return m;
  const double sign = m.t > l.t ? 1.0 : -1.0;  // a latest instant, or an earliest
  auto instantAt = [&](double zeta, double& t) {
    // The instant between those of the neighbours, from the parabola through the three.
    const double z0 = l.zeta, z1 = m.zeta, z2 = r.zeta;
    const double guess = l.t * (zeta - z1) * (zeta - z2) / ((z0 - z1) * (z0 - z2)) +
                         m.t * (zeta - z0) * (zeta - z2) / ((z1 - z0) * (z1 - z2)) +
                         r.t * (zeta - z0) * (zeta - z1) / ((z2 - z0) * (z2 - z1));
    IsolineNode q;
    double B = 0;
    const double reach = 2.0 * (std::fabs(m.t - l.t) + std::fabs(r.t - m.t)) + 1e-9;
    if (!corrected(field, IsolineNode{guess, zeta}, false, reach, q, B)) return false;
    t = q.t;
    return true;
  };
  const double k = (std::sqrt(5.0) - 1.0) / 2.0;
  double a = std::fmin(l.zeta, r.zeta), b = std::fmax(l.zeta, r.zeta);
  double c = b - k * (b - a), d = a + k * (b - a);
  double tc = 0, td = 0;
  if (!instantAt(c, tc) || !instantAt(d, td)) return m;
  for (int pass = 0; pass < 60 && b - a > 1e-13; ++pass) {
    if (sign * tc > sign * td) {
      b = d;
      d = c;
      td = tc;
      c = b - k * (b - a);
      if (!instantAt(c, tc)) return m;
    } else {
      a = c;
      c = d;
      tc = td;
      d = a + k * (b - a);
      if (!instantAt(d, td)) return m;
    }
  }
  const double zeta = 0.5 * (a + b);
  double t = 0;
  if (!instantAt(zeta, t)) return m;
  return IsolineNode{t, zeta};
}

// The curve's nodes, from one end to the other, cut at its folds into arcs.
IsolineCurve arcsOf(Field& field, std::vector<IsolineNode> nodes) {
  IsolineCurve curve;
  std::vector<IsolineNode> all;
  std::vector<bool> isFold;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0 && i + 1 < nodes.size() &&
        (nodes[i].t - nodes[i - 1].t) * (nodes[i + 1].t - nodes[i].t) < 0.0) {
      const IsolineNode f = foldNear(field, nodes, i);
      // In the order of the heights between the neighbours.
      const bool before = (f.zeta - nodes[i].zeta) * (nodes[i].zeta - nodes[i - 1].zeta) < 0.0;
      if (before) {
        all.push_back(f);
        isFold.push_back(true);
        all.push_back(nodes[i]);
        isFold.push_back(false);
      } else {
        all.push_back(nodes[i]);
        isFold.push_back(false);
        all.push_back(f);
        isFold.push_back(true);
      }
      continue;
    }
    all.push_back(nodes[i]);
    isFold.push_back(false);
  }
  IsolineArc arc;
  for (std::size_t i = 0; i < all.size(); ++i) {
    arc.nodes.push_back(all[i]);
    if ((isFold[i] && arc.nodes.size() > 1) || i + 1 == all.size()) {
      curve.arcs.push_back(std::move(arc));
      arc = IsolineArc{};
      arc.nodes.push_back(all[i]);
    }
  }
  for (IsolineArc& a : curve.arcs) {
    // An arc of its two ends alone (a short one, between a fold and an end or another fold)
    // gets nodes between them, where the curve bows from the chord.
    for (int pass = 0; pass < 4 && a.nodes.size() < 9; ++pass) {
      std::vector<IsolineNode> denser{a.nodes.front()};
      bool added = false;
      for (std::size_t i = 1; i < a.nodes.size(); ++i) {
        const IsolineNode &l = a.nodes[i - 1], &r = a.nodes[i];
        const double ct = r.t - l.t, cz = r.zeta - l.zeta, n = std::hypot(ct, cz);
        const IsolineNode middle{l.t + 0.5 * ct, l.zeta + 0.5 * cz};
        IsolineNode q;
        double B = 0;
        if ((a.nodes.size() < 3 || pass > 0) && !l.night && !r.night) {
          if (corrected(field, middle, std::fabs(ct) >= std::fabs(cz), 0.5 * n, q, B) &&
              B >= 0.0 && std::hypot(q.t - middle.t, q.zeta - middle.zeta) > 1e-3 * n &&
              (q.t - l.t) * (r.t - q.t) > 0.0) {
            denser.push_back(q);
            added = true;
          }
        }
        denser.push_back(r);
      }
      a.nodes = std::move(denser);
      if (!added) break;
    }
    // The instants strictly monotonic along the arc: a node beside a fold that the arithmetic
    // put past it goes.
    if (a.nodes.size() > 2) {
      const double dir = a.nodes.back().t > a.nodes.front().t ? 1.0 : -1.0;
      std::vector<IsolineNode> kept{a.nodes.front()};
      for (std::size_t i = 1; i + 1 < a.nodes.size(); ++i)
        if (dir * (a.nodes[i].t - kept.back().t) > 0.0 && dir * (a.nodes.back().t - a.nodes[i].t) > 0.0)
          kept.push_back(a.nodes[i]);
      kept.push_back(a.nodes.back());
      a.nodes = std::move(kept);
    }
    const IsolineNode& middle = a.nodes[a.nodes.size() / 2];
    a.slope = a.nodes.size() > 2 && !middle.night ? slopeAt(field, middle) : 0;
  }
  return curve;
}

// The height of the arc at instant t, interpolated between its nodes.
// night: whether the point there is of the arc's night stretch (beyond the outline).
bool heightGuess(const IsolineArc& arc, double t, double& zeta, bool& night) {
  const std::vector<IsolineNode>& n = arc.nodes;
  if (n.size() < 2) return false;
  const bool rising = n.back().t > n.front().t;
  std::size_t lo = 0, hi = n.size() - 1;
  if (rising ? (t < n[lo].t || t > n[hi].t) : (t > n[lo].t || t < n[hi].t)) return false;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if ((n[mid].t <= t) == rising)
      lo = mid;
    else
      hi = mid;
  }
  const double span = n[hi].t - n[lo].t;
  const double f = span != 0.0 ? (t - n[lo].t) / span : 0.5;
  zeta = n[lo].zeta + f * (n[hi].zeta - n[lo].zeta);
  night = n[lo].night || n[hi].night;
  return true;
}

// The arc's root at instant t (night: whether it is of the arc's night stretch); the field is
// left as it was given (not night).
bool arcRoot(Field& field, const IsolineArc& arc, double t, double& zeta, bool& night) {
  double guess = 0;
  if (!heightGuess(arc, t, guess, night)) return false;
  field.setNight(night);
  field.at(t);
  const auto gap = [&field, t](double z, LimitAtHeight& p) { return field(t, z, p); };
  // Past the outline the gap's slope is not the day stretch's.
  const bool found = rootNear(gap, guess, night ? 0 : arc.slope, zeta);
  field.setNight(false);
  return found;
}

PointStatus placeOf(Field& field, double t, double zeta, double deltaT, GeoPoint& point) {
  LimitAtHeight p{};
  field(t, zeta, p);
  if (p.B < -1e-12) return kNoPoint;
  const BesselianCore& core = field.core();
  const BesselianState& s = core.state;
  const double H = std::atan2(p.xi, -p.eta1 * s.sinD1 + p.zeta1 * s.cosD1) * kDegPerRad;
  const double phi1 =
      std::asin(std::fmax(-1.0, std::fmin(1.0, p.eta1 * s.cosD1 + p.zeta1 * s.sinD1)));
  point = toGeographic(core, phi1, H, deltaT);
  return kPointFound;
}

// How far the place of node n is above the Earth's outline at its own maximum (the instant it
// is nearest the axis for an observer turning with the Earth): rho2 zeta1 cos(d1 - d2) there,
// as the curves of maximum at sunrise/sunset take it (0 on them). False where the node has no
// place.
bool aboveAtMaximum(Field& field, const IsolineNode& n, double deltaT, double& above) {
  GeoPoint place;
  field.setNight(n.night);
  const PointStatus status = placeOf(field, n.t, n.zeta, deltaT, place);
  field.setNight(false);
  if (status != kPointFound) return false;
  GroundPoint ground;
  ground.westLongitude = -place.longitude;
  ground.latitude = place.latitude;
  geocentricTerms(place.latitude, 0.0, ground.rhoSinPhi, ground.rhoCosPhi);
  BesselianCore& core = field.core();
  LocalContext local{core, ground, LocalState{}};
  double t = n.t;
  for (int pass = 0; pass < 12; ++pass) {
    evaluateLocal(local, t, deltaT);
    const LocalState& l = local.state;
    const double step = -(l.u * l.a + l.v * l.b) / (l.n * l.n);
    if (!std::isfinite(step)) break;
    t += step;
    if (std::fabs(step) < 1e-13) break;
  }
  evaluateLocal(local, t, deltaT);
  field.invalidate();
  const BesselianState& s = core.state;
  above = local.state.zeta + s.rho2 * (local.state.eta / s.rho1) * s.sinD1MinusD2;
  return std::isfinite(above);
}

// The node between a (above the outline at its maximum by ea > 0) and b (below it, eb <= 0)
// where its place's maximum is on the outline: regula falsi (the Illinois variant) along the
// chord, each trial node brought on to the curve (a and b both of the night stretch, or both
// not, as `night`).
bool maximumOnOutline(Field& field, IsolineNode a, double ea, IsolineNode b, double eb,
                      bool night, double deltaT, IsolineNode& out) {
  int kept = 0;
  for (int pass = 0; pass < 60; ++pass) {
    const double ct = b.t - a.t, cz = b.zeta - a.zeta, n = std::hypot(ct, cz);
    if (n < 1e-11 || eb == 0.0) break;  // some 0.1 m
    const double f = std::clamp(ea / (ea - eb), 0.01, 0.99);
    IsolineNode q;
    double B = 0;
    field.setNight(night);
    const bool ok = bracketed(field, IsolineNode{a.t + f * ct, a.zeta + f * cz, night},
                              std::fabs(ct) >= std::fabs(cz), n, q, B);
    field.setNight(false);
    q.night = night;
    double above = 0;
    if (!ok || B < 0.0 || !aboveAtMaximum(field, q, deltaT, above)) return false;
    if (above > 0.0) {
      a = q;
      ea = above;
      if (kept == 1) eb /= 2.0;
      kept = 1;
    } else {
      b = q;
      eb = above;
      if (kept == -1) ea /= 2.0;
      kept = -1;
    }
  }
  out = eb == 0.0 ? b : a;
  return true;
}

// The end of a curve (nodes.back(), reached from the nodes before it) where its place's
// maximum is on the Earth's outline: an end on the outline at its instant (B = 0) is taken
// back along the curve to there, or the curve runs on past the outline (a night stretch) to
// there.
void endAtMaximumOnOutline(Field& field, std::vector<IsolineNode>& nodes, double deltaT) {
  if (nodes.size() < 2) return;
  IsolineNode end = nodes.back();
  LimitAtHeight p{};
  field(end.t, end.zeta, p);
  if (std::fabs(p.B) > 1e-6) return;  // not an end on the outline
  // On the outline exactly (a trace that stopped a few bits short of it).
  IsolineNode onOutline;
  if (p.B != 0.0 && outlineEnd(field, end, 1e-3, onOutline)) nodes.back() = end = onOutline;
  double above = 0;
  if (!aboveAtMaximum(field, end, deltaT, above) || above == 0.0) return;
  if (above < 0.0) {
    // Back to the last node above.
    std::size_t i = nodes.size() - 1;
    double ai = above;
    // (within some hundredths of an hour or Earth radius: a few km of the line)
    while (i > 0 && ai < 0.0 && std::hypot(nodes[i].t - end.t, nodes[i].zeta - end.zeta) < 0.02)
      if (!aboveAtMaximum(field, nodes[--i], deltaT, ai)) return;
    IsolineNode cut;
    double below = 0;
    if (ai < 0.0 || !aboveAtMaximum(field, nodes[i + 1], deltaT, below) ||
        !maximumOnOutline(field, nodes[i], ai, nodes[i + 1], below, false, deltaT, cut))
      return;
    nodes.resize(i + 1);
    nodes.push_back(cut);
    return;
  }
  // On past the outline: the curve through it is smooth, its height's zeta1 changing sign.
  const IsolineNode& before = nodes[nodes.size() - 2];
  double dt = end.t - before.t, dz = end.zeta - before.zeta;
  const double norm = std::hypot(dt, dz);
  if (!(norm > 0.0)) return;
  dt /= norm;
  dz /= norm;
  std::vector<IsolineNode> night;
  IsolineNode last = end;
  double lastAbove = above;
  double h = 1e-5;
  for (int step = 0; step < 24; ++step, h *= 2.0) {
    IsolineNode q;
    double B = 0;
    field.setNight(true);
    const bool ok = bracketed(field, IsolineNode{last.t + h * dt, last.zeta + h * dz, true},
                              std::fabs(dt) >= std::fabs(dz), h, q, B);
    field.setNight(false);
    if (!ok || B < 0.0) return;
    q.night = true;
    double aq = 0;
    if (!aboveAtMaximum(field, q, deltaT, aq)) return;
    if (aq <= 0.0) {
      IsolineNode cut;
      if (!maximumOnOutline(field, last, lastAbove, q, aq, true, deltaT, cut)) return;
      cut.night = true;
      for (const IsolineNode& n : night) nodes.push_back(n);
      nodes.push_back(cut);
      return;
    }
    const double st = q.t - last.t, sz = q.zeta - last.zeta, n = std::hypot(st, sz);
    dt = st / n;
    dz = sz / n;
    night.push_back(q);
    last = q;
    lastAbove = aq;
  }
}

}  // namespace

std::vector<IsolineCurve> isolineCurves(BesselianCore& core, const IsolineLevel& level,
                                        int16_t side, double tA, double tB, double scan,
                                        double deltaT) {
  Field field(core, level, side);
  std::vector<IsolineCurve> curves;
  const int n = std::max(2, static_cast<int>(std::ceil((tB - tA) / scan)));
  std::vector<double> roots;
  for (int i = 0; i <= n; ++i) {
    const double t = i == n ? tB : tA + i * (tB - tA) / n;
    field.at(t);
    rootsAt(field.gap(), roots);
    for (const double root : roots) {
      // A point that a curve found before runs through is that curve's.
      bool held = false;
      for (const IsolineCurve& c : curves)
        for (const IsolineArc& a : c.arcs) {
          double z = 0;
          bool night = false;
          if (!held && arcRoot(field, a, t, z, night) && !night && std::fabs(z - root) < 1e-7)
            held = true;
        }
      if (held) continue;
      // The curve's direction in the plane of the instant and the height: along the line
      // where the gap keeps 0.
      const IsolineNode seed{t, root};
      const double e = 1e-7;
      const double g = field(t, root);
      const double gz = (field(t, root + e) - g) / e;
      const double gt = (field(t + e, root) - g) / e;
      const double norm = std::hypot(gz, gt);
      if (!(norm > 0.0)) continue;
      std::vector<IsolineNode> back{seed}, ahead{seed};
      const bool open = traced(field, ahead, gz / norm, -gt / norm, tA, tB, seed);
      if (open) traced(field, back, -gz / norm, gt / norm, tA, tB, seed);
      std::vector<IsolineNode> nodes(back.rbegin(), back.rend());
      nodes.insert(nodes.end(), ahead.begin() + 1, ahead.end());
      if (!open) nodes.push_back(seed);
      if (nodes.size() < 2) continue;
      if (open) {
        endAtMaximumOnOutline(field, nodes, deltaT);
        std::reverse(nodes.begin(), nodes.end());
        endAtMaximumOnOutline(field, nodes, deltaT);
        std::reverse(nodes.begin(), nodes.end());
      }
      IsolineCurve curve = arcsOf(field, std::move(nodes));
      // The curve's longest stretch in time runs forward.
      std::size_t longest = 0;
      auto span = [](const IsolineArc& a) { return std::fabs(a.nodes.back().t - a.nodes.front().t); };
      for (std::size_t k = 0; k < curve.arcs.size(); ++k)
        if (span(curve.arcs[k]) > span(curve.arcs[longest])) longest = k;
      if (curve.arcs[longest].nodes.back().t < curve.arcs[longest].nodes.front().t) {
        std::reverse(curve.arcs.begin(), curve.arcs.end());
        for (IsolineArc& a : curve.arcs) std::reverse(a.nodes.begin(), a.nodes.end());
      }
      curves.push_back(std::move(curve));
    }
  }
  return curves;
}

PointStatus isolineArcPoint(BesselianCore& core, const IsolineLevel& level, int16_t side,
                            const IsolineArc& arc, double t, double deltaT, GeoPoint& point) {
  Field field(core, level, side);
  double zeta = 0;
  bool night = false;
  if (!arcRoot(field, arc, t, zeta, night)) return kNoPoint;
  field.setNight(night);
  return placeOf(field, t, zeta, deltaT, point);
}

PointStatus isolineNodePoint(BesselianCore& core, const IsolineLevel& level, int16_t side,
                             const IsolineNode& node, double deltaT, GeoPoint& point) {
  Field field(core, level, side);
  field.setNight(node.night);
  return placeOf(field, node.t, node.zeta, deltaT, point);
}

}  // namespace saku
