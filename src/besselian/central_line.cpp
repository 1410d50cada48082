/*
 * Finds where the shadow axis and the edges of the umbra meet the Earth and hands each point on to
 * be plotted. The two central solvers evaluate the elements at t, then share one closed-form
 * solution for the axis and keep L2 in the core. The limit solvers evaluate nothing: they pass the
 * umbral cone and the state already in the core to the cone-limit solvers, so a central solver
 * must run first for the same instant.
 */
#include "besselian/central_line.h"

#include <cmath>

#include "besselian/cone_limit.h"
#include "besselian/elements.h"

namespace saku {
namespace {

// The shadow axis on the Earth at the current state, before conversion.
struct AxisPoint {
  double eta1, zeta1, zeta;  // fundamental-plane coordinates on the phi1 sphere; zeta Earth radii
  double hourAngle;          // degrees
  double phi1;               // radians
};

// Dividing y by rho1 turns the Earth's outline into a unit circle, so the height follows from
// Pythagoras: x = 0.6, y = 0 gives B = 0.64 and zeta1 = 0.8. A negative B returns before anything
// is written to `a`.
bool solveAxisPoint(const BesselianState& s, AxisPoint& a) {
  const double eta1 = s.y / s.rho1;
  const double B = 1.0 - s.x * s.x - eta1 * eta1;
  if (B < 0.0) return false;
  a.eta1 = eta1;
  a.zeta1 = std::sqrt(B);
  // The hour angle is in degrees but phi1 stays in radians, the mix the plotting calls here are
  // given.
  a.hourAngle = std::atan2(s.x, -eta1 * s.sinD1 + a.zeta1 * s.cosD1) * kDegPerRad;
  a.phi1 = std::asin(eta1 * s.cosD1 + a.zeta1 * s.sinD1);
  a.zeta = s.rho2 * (a.zeta1 * s.cosD1MinusD2 - eta1 * s.sinD1MinusD2);
  return true;
}

}  // namespace

PointStatus centralLinePoint(BesselianCore& core, double t, double deltaT, GeoPoint& point) {
  evaluateElements(core, t);
  AxisPoint a;
  if (!solveAxisPoint(core.state, a)) return kNoPoint;
  point = plotPathPoint(core, a.phi1, a.hourAngle, deltaT);
  core.keptUmbraRadius = core.state.l2 - a.zeta * core.record->tanF2;
  return kPointFound;
}

double centralUmbraRadius(const BesselianCore& core) { return core.keptUmbraRadius; }

PointStatus centralPointDetails(BesselianCore& core, double t, double deltaT, int16_t mark,
                                GeoPoint& point, CentralDetails& details) {
  evaluateElements(core, t);
  const BesselianState& s = core.state;
  AxisPoint a;
  if (!solveAxisPoint(s, a)) return kNoPoint;
  point = markPathPoint(core, a.phi1, a.hourAngle, deltaT, mark);
  const double L2 = s.l2 - a.zeta * core.record->tanF2;
  core.keptUmbraRadius = L2;

  const double L1 = s.l1 - a.zeta * core.record->tanF1;
  // With L1 = 0.55 and L2 = -0.01 this is 0.56 / 0.54, about 1.037: a negative L2 lifts the ratio
  // above 1.
  details.ratio = (L1 - L2) / (L1 + L2);
  // Speed of the shadow relative to the turning Earth at the point.
  const double c = s.cUmb - s.muRate * a.zeta * s.cosD;
  const double n = std::sqrt(c * c + s.b * s.b);
  // Earth radii over Earth radii per hour leave hours, and the sign of L2 survives: -0.01 at n =
  // 0.5 gives -0.04 h, 2.4 minutes of totality.
  details.duration = 2.0 * L2 / n;
  const double K = s.x * c - s.y * s.b;
  details.width = std::fabs(L2) * 12756.0 / std::sqrt(K * K / (n * n) + a.zeta1 * a.zeta1);
  const double gamma = std::sqrt(s.x * s.x + s.y * s.y);
  details.gamma = s.y < 0.0 ? -gamma : gamma;
  return kPointFound;
}

PointStatus umbralLimitPoint(BesselianCore& core, int16_t side, double deltaT,
                             const Refinement& refine, GeoPoint& point, double& radius,
                             double* margin) {
  const BesselianState& s = core.state;
  double phi1 = 0, H = 0, L = 0;
  // Solved into locals, so `point` and `radius` keep their values on failure; `margin` is set only
  // when refine.tolerance is above 0.
  if (!coneLimitPoint(s, ShadowCone{s.l2, core.record->tanF2, s.aUmb, s.cUmb}, side, refine,
                      phi1, H, L, margin))
    return kNoPoint;
  point = plotPathPoint(core, phi1, H, deltaT);
  radius = L;
  return kPointFound;
}

PointStatus umbralLimitInnerPoint(BesselianCore& core, int16_t side, double deltaT,
                                  const Refinement& refine, GeoPoint& point, double& radius) {
  const BesselianState& s = core.state;
  double phi1 = 0, H = 0, L = 0;
  if (!coneLimitInnerPoint(s, ShadowCone{s.l2, core.record->tanF2, s.aUmb, s.cUmb}, side,
                           refine, phi1, H, L))
    return kNoPoint;
  point = plotPathPoint(core, phi1, H, deltaT);
  radius = L;
  return kPointFound;
}

PointStatus umbralLimitPoint(BesselianCore& core, int16_t side, double deltaT, GeoPoint& point,
                             double& radius) {
  return umbralLimitPoint(core, side, deltaT, kUmbralMapPasses, point, radius);
}

PointStatus umbralLimitPoint(BesselianCore& core, int16_t side, double deltaT, GeoPoint& point) {
  double radius = 0;
  return umbralLimitPoint(core, side, deltaT, point, radius);
}

}  // namespace saku
