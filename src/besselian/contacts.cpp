#include "besselian/contacts.h"

#include <algorithm>
#include <cmath>

#include "besselian/central_line.h"
#include "besselian/elements.h"

namespace saku {
namespace {

constexpr int kMaxGreatestSteps = 100;

// The axis seen from the Earth's centre at the current state. The Earth's outline on the
// fundamental plane is the ellipse xi^2 + (eta/rho1)^2 = 1.
struct AxisFromCentre {
  double m;     // distance of the axis from the centre, Earth radii
  double eta1;  // y / rho1
  double rho;   // radius of the outline in the direction of the axis
};

AxisFromCentre axisFromCentre(const BesselianState& s) {
  AxisFromCentre a;
  a.m = std::sqrt(s.x * s.x + s.y * s.y);
  a.eta1 = s.y / s.rho1;
  const double m1 = std::sqrt(s.x * s.x + a.eta1 * a.eta1);
  // An axis through the very centre has no direction: take the outline's radius along +eta,
  // the direction the limb point below then uses (atan2(0, 0) = 0), rather than 0/0.
  a.rho = m1 > 0.0 ? a.m / m1 : s.rho1;
  return a;
}

// The point of the outline in the direction of the axis, on the unit sphere of the phi1 frame.
GeoPoint markLimbTowardsAxis(BesselianCore& core, double eta1, double deltaT, int16_t mark) {
  const BesselianState& s = core.state;
  const double theta = std::atan2(s.x, eta1);
  const double H = std::atan2(std::sin(theta), -std::cos(theta) * s.sinD1) * kDegPerRad;
  const double phi1 = std::asin(s.cosD1 * std::cos(theta));
  return markPathPoint(core, phi1, H, deltaT, mark);
}

void nonCentralGreatest(BesselianCore& core, double deltaT, int16_t mark, GreatestEclipse& g) {
  evaluateElements(core, g.t);
  const BesselianState& s = core.state;
  const AxisFromCentre a = axisFromCentre(s);
  const double distanceFromOutline = a.m - a.rho;
  g.magnitude = (s.l1 - distanceFromOutline) / (s.l1 + s.l2);
  g.duration = 0;
  g.width = 0;
  g.gamma = a.m;
  g.place = markLimbTowardsAxis(core, a.eta1, deltaT, mark);
}

// Three linear predictions of the instant when the axis is `radius(state)` from the centre.
template <typename Radius>
double contactInstant(BesselianCore& core, double t, int16_t side, Radius radius) {
  const double sgn = side;
  const BesselianState& s = core.state;
  for (int step = 0; step < 3; ++step) {
    evaluateElements(core, t);
    const AxisFromCentre a = axisFromCentre(s);
    const double n = std::sqrt(s.xRate * s.xRate + s.yRate * s.yRate);
    // A shadow that does not move (only a damaged record) gives no prediction: t stays.
    if (n == 0.0) continue;
    const double L = radius(s) + a.rho;
    // Beyond -1..1 the cone misses the outline; the clamp turns the step towards the
    // closest approach rather than into NaN.
    const double sinPsi = std::clamp((s.x * s.yRate - s.xRate * s.y) / (L * n), -1.0, 1.0);
    const double psi = std::asin(sinPsi);
    t += sgn * std::fabs(L * std::cos(psi) / n) - (s.x * s.xRate + s.y * s.yRate) / (n * n);
  }
  return t;
}

GeoPoint markContact(BesselianCore& core, double t, double deltaT) {
  evaluateElements(core, t);
  return markLimbTowardsAxis(core, core.state.y / core.state.rho1, deltaT, 1);
}

}  // namespace

GreatestEclipse greatestEclipse(BesselianCore& core, double tStart, double deltaT, double type,
                                int16_t mark) {
  GreatestEclipse g;
  double t = tStart;
  double tau = 10.0;
  const BesselianState& s = core.state;
  for (int step = 0; std::fabs(tau) > 1e-6 && step < kMaxGreatestSteps; ++step) {
    evaluateAxis(core, t);  // both ways on from here evaluate the elements afresh
    const double n2 = s.xRate * s.xRate + s.yRate * s.yRate;
    // A shadow that does not move (only a damaged record) has no closest approach to find:
    // no correction, t stays at its start, instead of 0/0.
    tau = n2 > 0.0 ? -(s.x * s.xRate + s.y * s.yRate) / n2 : 0.0;
    t += tau;
  }
  g.t = t;

  const int code = static_cast<int>(type);
  if (code == kTypePartial || code == kTypeNonCentralAnnular || type == 5.0) {
    nonCentralGreatest(core, deltaT, mark, g);
    return g;
  }
  CentralDetails details;
  if (centralPointDetails(core, t, deltaT, mark, g.place, details) == kPointFound) {
    g.magnitude = details.ratio;
    g.duration = details.duration;
    g.width = details.width;
    g.gamma = details.gamma;
    return g;
  }
  g.centralPointFound = false;
  nonCentralGreatest(core, deltaT, mark, g);
  return g;
}

double penumbralContact(BesselianCore& core, double tStart, double deltaT, int16_t side,
                        GeoPoint& place) {
  const double t =
      contactInstant(core, tStart, side, [](const BesselianState& s) { return s.l1; });
  place = markContact(core, t, deltaT);
  return t;
}

double penumbralContact(BesselianCore& core, double tStart, double deltaT, int16_t side) {
  GeoPoint ignored;
  return penumbralContact(core, tStart, deltaT, side, ignored);
}

double umbralContact(BesselianCore& core, double deltaT, int16_t side, GeoPoint& place) {
  const double t =
      contactInstant(core, 0.0, side, [](const BesselianState& s) { return std::fabs(s.l2); });
  place = markContact(core, t, deltaT);
  return t;
}

}  // namespace saku
