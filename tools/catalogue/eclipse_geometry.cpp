// Part of the catalogue builder (AGPL-3.0-or-later, see README.md).
#include "eclipse_geometry.h"

#include <algorithm>
#include <cmath>

namespace saku::builder {
namespace {

constexpr double kE2 = 0.006694385;
constexpr double kDegToRad = 0.017453292519943295;

double poly(const double c[4], double t) { return c[0] + t * (c[1] + t * (c[2] + t * c[3])); }
double rate(const double c[4], double t) { return c[1] + t * (2.0 * c[2] + 3.0 * t * c[3]); }
double accel(const double c[4], double t) { return 2.0 * c[2] + 6.0 * t * c[3]; }

// Semi-minor axis of the Earth's outline on the fundamental plane (the semi-major axis is 1).
double rho1At(const ElementPolynomials& p, double t) {
  const double cd = std::cos(poly(p.d, t) * kDegToRad);
  return std::sqrt(1.0 - kE2 * cd * cd);
}

// Signed distance on the fundamental plane from the axis point to the Earth's outline
// (the ellipse xi^2 + (eta / rho1)^2 = 1): negative when the axis meets the Earth.
double distanceToOutline(double px, double py, double b) {
  const double inside = px * px + (py / b) * (py / b);
  if (inside <= 1.0) {
    // The sign is what matters inside; the size is only a rough depth.
    return std::sqrt(inside) - 1.0;
  }
  // Nearest point (cos th, b sin th) of the ellipse, by Newton on the angle.
  double th = std::atan2(py / b, px);
  const double k = b * b - 1.0;
  for (int i = 0; i < 8; ++i) {
    const double s = std::sin(th), c = std::cos(th);
    const double g = px * s - b * py * c + k * s * c;
    const double dg = px * c + b * py * s + k * (c * c - s * s);
    th -= g / dg;
  }
  const double ex = px - std::cos(th), ey = py - b * std::sin(th);
  return std::sqrt(ex * ex + ey * ey);
}

double outlineDistanceAt(const ElementPolynomials& p, double t) {
  return distanceToOutline(poly(p.x, t), poly(p.y, t), rho1At(p, t));
}

// Height zeta above the fundamental plane of the point where the axis pierces the ellipsoid;
// 0 when the axis misses (or just grazes) the Earth.
double zetaOnAxis(const ElementPolynomials& p, double t) {
  const double d = poly(p.d, t) * kDegToRad;
  const double sd = std::sin(d), cd = std::cos(d);
  const double rho1 = std::sqrt(1.0 - kE2 * cd * cd);
  const double rho2 = std::sqrt(1.0 - kE2 * sd * sd);
  const double xi = poly(p.x, t);
  const double eta1 = poly(p.y, t) / rho1;
  const double s = 1.0 - xi * xi - eta1 * eta1;
  if (s <= 0.0) return 0.0;
  const double zeta1 = std::sqrt(s);
  const double sinD1mD2 = kE2 * sd * cd / (rho1 * rho2);
  const double cosD1mD2 = std::sqrt(1.0 - kE2) / (rho1 * rho2);
  return rho2 * (zeta1 * cosD1mD2 - eta1 * sinD1mD2);
}

// Least value of f on [a, b] by golden section; f is smooth with one minimum there.
template <class F>
double minimumOn(F f, double a, double b, double* tAt) {
  const double g = 0.6180339887498949;
  double c = b - g * (b - a), d = a + g * (b - a);
  double fc = f(c), fd = f(d);
  for (int i = 0; i < 80 && b - a > 1e-9; ++i) {
    if (fc < fd) {
      b = d; d = c; fd = fc; c = b - g * (b - a); fc = f(c);
    } else {
      a = c; c = d; fc = fd; d = a + g * (b - a); fd = f(d);
    }
  }
  const double t = 0.5 * (a + b);
  if (tAt) *tAt = t;
  return f(t);
}

// The instant between lo (axis on the Earth) and hi (axis off it) where the axis leaves it.
double outlineCrossing(const ElementPolynomials& p, double lo, double hi) {
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (outlineDistanceAt(p, mid) < 0.0) lo = mid; else hi = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

ElementPolynomials polynomialsOf(const EclipseRecord& r) {
  ElementPolynomials p;
  for (int k = 0; k < 4; ++k) {
    p.x[k] = r.x[k];
    p.y[k] = r.y[k];
  }
  for (int k = 0; k < 3; ++k) {
    p.d[k] = r.d[k];
    p.l1[k] = r.l1[k];
    p.l2[k] = r.l2[k];
  }
  p.mu[0] = r.mu[0];
  p.mu[1] = r.mu[1];
  p.tanF1 = r.tanF1;
  p.tanF2 = r.tanF2;
  return p;
}

double greatestEclipseHours(const ElementPolynomials& p, double tStart) {
  // d/dt (x^2 + y^2) / 2 = x x' + y y' = 0, by Newton.
  double t = tStart;
  for (int i = 0; i < 30; ++i) {
    const double x = poly(p.x, t), y = poly(p.y, t);
    const double xr = rate(p.x, t), yr = rate(p.y, t);
    const double f = x * xr + y * yr;
    const double df = xr * xr + yr * yr + x * accel(p.x, t) + y * accel(p.y, t);
    const double step = f / df;
    t -= step;
    if (std::fabs(step) < 1e-12) break;
  }
  return t;
}

EclipseCircumstances eclipseCircumstances(const ElementPolynomials& p) {
  EclipseCircumstances c;
  const double tg = greatestEclipseHours(p);
  c.tGreatest = tg;
  const double xg = poly(p.x, tg), yg = poly(p.y, tg);
  c.gamma = std::copysign(std::sqrt(xg * xg + yg * yg), yg);

  // The cones are nearly cylinders: their extreme contacts with the Earth come within minutes
  // of greatest eclipse, so a window of +-0.5 h holds every minimum below.
  const double a = tg - 0.5, b = tg + 0.5;
  const double penumbralGap = minimumOn(
      [&](double t) { return outlineDistanceAt(p, t) - poly(p.l1, t); }, a, b, nullptr);
  if (penumbralGap >= 0.0) return c;  // the penumbra passes beside the Earth
  c.exists = true;

  double tCentral = tg;
  const double axisGap = minimumOn([&](double t) { return outlineDistanceAt(p, t); }, a, b,
                                   &tCentral);
  if (axisGap < 0.0) {
    // Central: follow the umbral radius at the surface, L2 = l2 - zeta tanF2, along the whole
    // central line, from the instant the axis first meets the Earth to the instant it leaves.
    const double tIn = outlineCrossing(p, tCentral, tCentral - 3.5);
    const double tOut = outlineCrossing(p, tCentral, tCentral + 3.5);
    double lo = 1e9, hi = -1e9;
    constexpr int kSteps = 400;
    for (int i = 0; i <= kSteps; ++i) {
      const double t = tIn + (tOut - tIn) * i / kSteps;
      const double L2 = poly(p.l2, t) - zetaOnAxis(p, t) * p.tanF2;
      lo = std::min(lo, L2);
      hi = std::max(hi, L2);
    }
    // The most total point lies near greatest eclipse, between two samples perhaps.
    const double L2g = poly(p.l2, tCentral) - zetaOnAxis(p, tCentral) * p.tanF2;
    lo = std::min(lo, L2g);
    if (hi < 0.0) c.type = kTypeCentralTotal;
    else if (lo > 0.0) c.type = kTypeCentralAnnular;
    else c.type = kTypeAnnularTotal;
  } else {
    const double umbralGap = minimumOn(
        [&](double t) { return outlineDistanceAt(p, t) - std::fabs(poly(p.l2, t)); }, a, b,
        nullptr);
    if (umbralGap < 0.0) {
      c.type = poly(p.l2, tg) < 0.0 ? kTypeNonCentralTotal : kTypeNonCentralAnnular;
    } else {
      c.type = kTypePartial;
    }
  }

  const double l1g = poly(p.l1, tg), l2g = poly(p.l2, tg);
  const double dg = outlineDistanceAt(p, tg);
  if (dg < 0.0) {
    const double zeta = zetaOnAxis(p, tg);
    const double L1 = l1g - zeta * p.tanF1, L2 = l2g - zeta * p.tanF2;
    c.magnitude = (L1 - L2) / (L1 + L2);
  } else {
    c.magnitude = (l1g - dg) / (l1g + l2g);
  }
  return c;
}

}  // namespace saku::builder
