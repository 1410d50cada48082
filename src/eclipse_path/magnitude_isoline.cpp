#include "eclipse_path/magnitude_isoline.h"

#include <algorithm>
#include <cmath>

#include "besselian/elements.h"
#include "local/site_circumstances.h"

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
double rootBetween(const Gap& gap, double lo, double gLo, double hi, double gHi) {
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

PointStatus magnitudeIsolinePoint(const BesselianCore& core, const IsolineLevel& level,
                                  int16_t side, int branch, double deltaT, GeoPoint& point,
                                  double* ratio) {
  const BesselianState& s = core.state;
  const EclipseRecord& r = *core.record;
  const Gap gap(s, r, level, static_cast<double>(side));
  // The roots of height(zeta) - zeta from the top down: the point on the Earth is a root
  // where B >= 0; below the top one the direction Q of a lower height can turn the point
  // towards the Earth's edge and back (a second root, its maximum nearer the horizon); off
  // the Earth the height found is the outline's, about 0 (a root there is no point). Where
  // the gap rises to a maximum between two heights of the search without reaching 0, the
  // maximum is sought: two roots close together (the curve folds back at this instant).
  LimitAtHeight p{};
  double zPrev = kHeights[0], gPrev = gap(zPrev, p);
  double zPrev2 = zPrev, gPrev2 = gPrev;
  bool bPrev = p.B > 0.0;
  int found = 0;
  double zeta = 0;
  bool solved = false;
  int cutAt = 0;  // the height below which the Earth's outline was inserted
  for (int i = 1, visited = 1; i < kHeightCount && !solved; ++visited) {
    double z = kHeights[i];
    double g = gap(z, p);
    bool onEarth = p.B > 0.0;
    if (!onEarth && bPrev && cutAt != i) {
      // Below here the point leaves the Earth, where a root is no point: the height where it
      // reaches the Earth's outline (B = 0, by regula falsi, the Illinois variant, B being
      // smooth in the height) is searched first, so that a root just above it (the point
      // near the outline, its maximum near the horizon) is told from the one about the plane
      // off the Earth however near they come.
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
      if (found++ == branch) {
        zeta = rootBetween(gap, z, g, zPrev, gPrev);
        solved = true;
      }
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
        // Two roots: above the maximum and below it.
        if (found++ == branch) {
          zeta = rootBetween(gap, zMax, gMax, zPrev2, gPrev2);
          solved = true;
        } else if (found++ == branch) {
          zeta = rootBetween(gap, z, g, zMax, gMax);
          solved = true;
        }
      }
    }
    zPrev2 = zPrev;
    gPrev2 = gPrev;
    zPrev = z;
    gPrev = g;
    bPrev = onEarth;
  }
  if (!solved) return kNoPoint;
  gap(zeta, p);
  if (p.B < 0.0) return kNoPoint;
  const double H = std::atan2(p.xi, -p.eta1 * s.sinD1 + p.zeta1 * s.cosD1) * kDegPerRad;
  const double phi1 = std::asin(std::fmax(-1.0, std::fmin(1.0, p.eta1 * s.cosD1 + p.zeta1 * s.sinD1)));
  point = toGeographic(core, phi1, H, deltaT);
  if (ratio != nullptr) {
    const double L1 = s.l1 - zeta * r.tanF1, L2 = s.l2 - zeta * r.tanF2;
    *ratio = (L1 - L2) / (L1 + L2);
  }
  return kPointFound;
}

}  // namespace saku
