#include "local/local_circumstances.h"

#include <algorithm>
#include <cmath>

#include "besselian/elements.h"

namespace saku {

namespace {

// The rates of xi and eta have always used this shorter factor with the record's linear
// coefficients; the hour angle itself uses the exact one (kRadPerDeg).
constexpr double kRateRadPerDeg = 0.01745329;
constexpr double kConvergence = 0.00001;  // hours
constexpr int kMaxPasses = 100;
// The penumbra passes any site in under five hours (half a turn of the Earth at most for a
// grazing eclipse seen near a pole): a contact lies at most this many hours from its maximum.
constexpr double kLongestContactDistance = 12.0;

double radiusOf(const LocalState& s, ContactKind kind) {
  return kind == ContactKind::kPenumbra ? s.L1 : std::fabs(s.L2);
}

}  // namespace

double positionAngleDegrees(double u, double v) {
  double p = std::atan2(u, v) * kDegPerRad;
  if (p < 0) {
    p += 360.0;
    if (p >= 360.0) p = 0.0;  // an angle just below 0 must not round up to 360
  }
  return p;
}

double zenithPositionAngle(double P, double gamma) {
  double z = P - gamma;
  if (z > 360.0) z -= 360.0;
  if (z < 0) {
    z += 360.0;
    if (z >= 360.0) z = 0.0;
  }
  return z;
}

namespace {

// The site on the fundamental plane and the axis relative to it with their motion (H to n),
// from the axis of the last evaluation (evaluateAxis at least). The Newton passes of the
// maximum need no more; the shadow radii and the angles are left as they were.
void evaluateAxisFromSite(LocalContext& ctx, double deltaT) {
  const BesselianState& e = ctx.core.state;
  const EclipseRecord& r = *ctx.core.record;
  const GroundPoint& g = ctx.ground;
  LocalState& s = ctx.state;

  s.H = (e.mu - g.westLongitude - kEarthRotationPerSecond * deltaT) * kRadPerDeg;
  const double sinH = std::sin(s.H);
  const double cosH = std::cos(s.H);
  s.xi = g.rhoCosPhi * sinH;
  s.eta = g.rhoSinPhi * e.cosD - g.rhoCosPhi * cosH * e.sinD;
  s.zeta = g.rhoSinPhi * e.sinD + g.rhoCosPhi * cosH * e.cosD;
  s.xiRate = kRateRadPerDeg * r.mu[1] * g.rhoCosPhi * cosH;
  s.etaRate = kRateRadPerDeg * (r.mu[1] * s.xi * e.sinD - r.d[1] * s.zeta);

  s.u = e.x - s.xi;
  s.v = e.y - s.eta;
  s.a = e.xRate - s.xiRate;
  s.b = e.yRate - s.etaRate;
  s.n = std::sqrt(s.a * s.a + s.b * s.b);
}

// The first part of evaluateLocal: the above and the shadow radii at the site (H to L2).
void evaluateRelativeMotion(LocalContext& ctx, double t, double deltaT) {
  evaluateElements(ctx.core, t);
  evaluateAxisFromSite(ctx, deltaT);
  const BesselianState& e = ctx.core.state;
  const EclipseRecord& r = *ctx.core.record;
  LocalState& s = ctx.state;
  s.L1 = e.l1 - s.zeta * r.tanF1;
  s.L2 = e.l2 - s.zeta * r.tanF2;
}

}  // namespace

void evaluateLocal(LocalContext& ctx, double t, double deltaT) {
  evaluateRelativeMotion(ctx, t, deltaT);
  LocalState& s = ctx.state;
  s.P = positionAngleDegrees(s.u, s.v);
  s.m = std::sqrt(s.u * s.u + s.v * s.v);
  s.gamma = std::atan2(s.xi, s.eta) * kDegPerRad;
  s.Z = zenithPositionAngle(s.P, s.gamma);
  s.A = (s.L1 - s.L2) / (s.L1 + s.L2);
}

double sunAltitude(const LocalContext& ctx) {
  const BesselianState& e = ctx.core.state;
  const double phi = ctx.ground.latitude * kRadPerDeg;
  const double sinAlt = std::cos(phi) * e.cosD * std::cos(ctx.state.H) + std::sin(phi) * e.sinD;
  // Rounding can carry the sine a hair beyond 1 with the Sun in the zenith.
  return std::asin(std::clamp(sinAlt, -1.0, 1.0)) * kDegPerRad;
}

void magnitudeAndAltitude(LocalContext& ctx, double t, double deltaT, double& magnitude,
                          double& altitude) {
  evaluateLocal(ctx, t, deltaT);
  const LocalState& s = ctx.state;
  magnitude = (s.L1 - s.m) / (s.L1 + s.L2);
  altitude = sunAltitude(ctx);
}

LocalMaximum findLocalMaximum(LocalContext& ctx, double tStart, double deltaT) {
  const LocalState& s = ctx.state;
  double t = tStart;
  double tau = 100;  // so that at least one pass is made
  bool converged = true;
  for (int passes = 0; std::fabs(tau) > kConvergence; ++passes) {
    if (passes == kMaxPasses) {
      converged = false;
      break;
    }
    evaluateAxis(ctx.core, t);  // the full evaluation follows the passes
    evaluateAxisFromSite(ctx, deltaT);
    tau = -(s.u * s.a + s.v * s.b) / (s.n * s.n);
    if (!std::isfinite(tau)) {  // NaN would end the loop as if it had converged
      converged = false;
      break;
    }
    t += tau;
  }

  LocalMaximum result;
  if (converged) {
    magnitudeAndAltitude(ctx, t, deltaT, result.magnitude, result.altitude);
    result.t = t;
    result.central = std::fabs(s.L2) > s.m ? 1 : 0;
    converged = std::isfinite(result.magnitude) && std::isfinite(result.altitude);
  }
  if (!converged) {
    evaluateLocal(ctx, tStart, deltaT);
    result = LocalMaximum{tStart, -90.0, -1.0, 0, false};
  }
  return result;
}

bool solveContact(LocalContext& ctx, double tMax, double deltaT, int16_t sign, ContactKind kind,
                  double& t, double& altitude) {
  const LocalState& s = ctx.state;
  const double sgn = static_cast<double>(sign);

  // S is the sine of the angle between the relative motion and the line from the site to the
  // axis; a contact exists only while the shadow edge can reach the site (S^2 <= 1). The test
  // is written so that a NaN also fails.
  evaluateLocal(ctx, tMax, deltaT);
  double radius = radiusOf(s, kind);
  double S = (s.a * s.v - s.u * s.b) / (s.n * radius);
  if (!(S * S <= 1.0)) return false;

  const double delta = (radius / s.n) * std::sqrt(1.0 - S * S);
  double tc = tMax + sgn * delta;
  if (std::fabs(delta) > kConvergence) {
    double tau = 0;
    int passes = 0;
    do {
      if (passes++ == kMaxPasses) return false;
      evaluateLocal(ctx, tc, deltaT);
      radius = radiusOf(s, kind);
      S = (s.a * s.v - s.u * s.b) / (s.n * radius);
      if (!(S * S <= 1.0)) return false;
      tau = sgn * (radius / s.n) * std::sqrt(1.0 - S * S) - (s.u * s.a + s.v * s.b) / (s.n * s.n);
      if (!std::isfinite(tau)) return false;
      tc += tau;
    } while (std::fabs(tau) > kConvergence);
  }

  // A contact on the wrong side of the maximum, or further from it than any shadow takes to
  // pass a site, is a root of the polynomials far from t0, where they no longer describe the
  // shadow (only a record of extreme terms leads the iteration there): no contact.
  if (!(sgn * (tc - tMax) >= 0.0 && std::fabs(tc - tMax) <= kLongestContactDistance)) return false;
  evaluateLocal(ctx, tc, deltaT);
  t = tc;
  altitude = sunAltitude(ctx);
  return true;
}

}  // namespace saku
