#include "besselian/shadow_outline.h"

#include <cmath>

#include "besselian/elements.h"

namespace saku {
namespace {

// The cone's edge at position angle q (radians, north through east) on the Earth, its
// radius taken at the height of the point found; false when it lies off the Earth's disc.
bool edgePoint(const BesselianCore& core, double l, double tanF, double q, double deltaT,
               GeoPoint& point) {
  const BesselianState& s = core.state;
  const double sinQ = std::sin(q), cosQ = std::cos(q);
  double L = l, xi = 0, eta1 = 0, zeta1 = 0;
  for (int pass = 0; pass < 8; ++pass) {
    xi = s.x + std::fabs(L) * sinQ;
    eta1 = (s.y + std::fabs(L) * cosQ) / s.rho1;
    const double B = 1.0 - xi * xi - eta1 * eta1;
    if (B < 0.0) return false;
    zeta1 = std::sqrt(B);
    const double zeta = s.rho2 * (zeta1 * s.cosD1MinusD2 - eta1 * s.sinD1MinusD2);
    const double next = l - zeta * tanF;
    const bool settled = std::fabs(next - L) < 1e-12;
    L = next;
    if (settled) break;
  }
  const double hourAngle = std::atan2(xi, -eta1 * s.sinD1 + zeta1 * s.cosD1) * kDegPerRad;
  const double phi1 = std::asin(eta1 * s.cosD1 + zeta1 * s.sinD1);
  point = toGeographic(core, phi1, hourAngle, deltaT);
  return true;
}

// Between an angle whose edge point is on the Earth and one whose is not, the angle at
// which the edge leaves the disc (to within 1e-9 radians), and its point.
GeoPoint limbPoint(const BesselianCore& core, double l, double tanF, double onEarth,
                   double offEarth, double deltaT) {
  GeoPoint found, p;
  edgePoint(core, l, tanF, onEarth, deltaT, found);
  for (int i = 0; i < 40 && std::fabs(offEarth - onEarth) > 1e-9; ++i) {
    const double mid = 0.5 * (onEarth + offEarth);
    if (edgePoint(core, l, tanF, mid, deltaT, p)) {
      onEarth = mid;
      found = p;
    } else {
      offEarth = mid;
    }
  }
  return found;
}

}  // namespace

ShadowOutline shadowOutline(BesselianCore& core, double t, double deltaT, ShadowKind kind,
                            int samples) {
  evaluateElements(core, t);
  const double l = kind == ShadowKind::kUmbra ? core.state.l2 : core.state.l1;
  const double tanF = kind == ShadowKind::kUmbra ? core.record->tanF2 : core.record->tanF1;
  if (samples < 8) samples = 8;
  const double step = 2.0 * M_PI / samples;

  ShadowOutline outline;
  std::vector<GeoPoint> run;
  GeoPoint p;
  bool firstOnEarth = false, previousOnEarth = false;
  for (int k = 0; k <= samples; ++k) {
    const double q = step * k;  // k == samples: angle 0 again, to close a piece at the limb
    const bool onEarth = edgePoint(core, l, tanF, q, deltaT, p);
    if (k == 0) {
      firstOnEarth = previousOnEarth = onEarth;
      if (onEarth) run.push_back(p);
      continue;
    }
    if (onEarth != previousOnEarth) {
      const GeoPoint limb = onEarth ? limbPoint(core, l, tanF, q, q - step, deltaT)
                                    : limbPoint(core, l, tanF, q - step, q, deltaT);
      if (onEarth) {
        run.push_back(limb);
      } else {
        run.push_back(limb);
        outline.pieces.push_back(std::move(run));
        run.clear();
      }
    }
    previousOnEarth = onEarth;
    if (onEarth && k < samples) run.push_back(p);
  }
  if (!run.empty()) {
    if (outline.pieces.empty() && firstOnEarth) {
      outline.closed = true;  // every angle on the Earth: the ring
      outline.pieces.push_back(std::move(run));
    } else if (firstOnEarth && !outline.pieces.empty()) {
      // The run through angle 0 is one piece: it goes on into the first one.
      run.insert(run.end(), outline.pieces.front().begin(), outline.pieces.front().end());
      outline.pieces.front() = std::move(run);
    } else {
      outline.pieces.push_back(std::move(run));
    }
  }
  return outline;
}

GeoPoint subsolarPoint(BesselianCore& core, double t, double deltaT) {
  evaluateElements(core, t);
  // xi = eta = 0 on the fundamental plane, zeta on the surface: hour angle 0 and the auxiliary
  // latitude d1.
  const double phi1 = std::asin(core.state.sinD1);
  return toGeographic(core, phi1, 0.0, deltaT);
}

}  // namespace saku
