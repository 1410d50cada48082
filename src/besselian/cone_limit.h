// The edge of a shadow cone on the Earth: the scheme shared by the umbral and the penumbral
// limits. Reads the current BesselianState only (no evaluation of its own).
#pragma once

#include "besselian/besselian_state.h"

namespace saku {

// The cone at the current instant: radius l on the fundamental plane (Earth radii), the
// tangent of its half-angle, and its rate terms a (aUmb or aPen) and c (cUmb or cPen).
struct ShadowCone {
  double l;
  double tanF;
  double a;
  double c;
};

// The limit point for a given height zeta of it above the fundamental plane (Earth radii): the
// cone's radius L there, and the direction Q that solves the limit's motion condition
// c sin Q - b cos Q = -side*a exactly; the point (xi, eta1 = eta/rho1, zeta1 = sqrt(B), 0 where
// B = 1 - xi^2 - eta1^2 < 0, off the Earth). Returns the height of the point so found: the
// limit is where it equals zeta.
struct LimitAtHeight {
  double xi, eta1, zeta1, B, L;
};
double coneLimitAtHeight(const BesselianState& state, const ShadowCone& cone, double side,
                         double zeta, LimitAtHeight& point);

// Given:    state, the cone, side (+1 or -1, picks one of the two limits) and the refinement
//           (each pass re-takes the radius at the height, and the direction Q of the limit at
//           the point, found by the pass before).
// Returned: phi1 (radians) and hourAngle (degrees) of the limit point, and radius, the cone's
//           radius L (Earth radii, signed as l) of the last pass, with which the point lies at
//           -L*side*(sin Q, cos Q) from the axis; false when the point is off the Earth (then
//           nothing of these is written).
//           margin (when not null, converged refinement only): 1 - xi^2 - eta1^2 of the point,
//           below 0 when it is off the Earth, 0 on the limb; continuous through the instant
//           where the limit reaches the limb (its end).
// Notes:    with a fixed pass count (tolerance 0): the map's passes, and the first pass that
//           leaves the Earth gives false at once. With a tolerance the same two conditions
//           (the radius at the point's height, and the direction Q at which the edge moves
//           along itself, c sin Q - b cos Q = -side*a) are met exactly: Q in closed form for a
//           height, the height as a bracketed root to `tolerance` Earth radii in at most
//           `passes` steps.
bool coneLimitPoint(const BesselianState& state, const ShadowCone& cone, double side,
                    const Refinement& refine, double& phi1, double& hourAngle, double& radius,
                    double* margin = nullptr);

// The limit's second root near the limb: where the shadow grazes the Earth the height of the
// limit point can have two roots on the Earth, which meet where the limit turns back (a
// cusp on the ground, past which neither exists). coneLimitPoint follows the one farther
// from the limb; this gives the other, the root between the limb (margin 0) and the height
// at which height(zeta) - zeta is greatest, which runs from the cusp to the limb.
// Given:    as coneLimitPoint, refine.tolerance > 0 (Earth radii).
// Returned: as coneLimitPoint; false where there is no such root (everywhere but the short
//           time between a cusp and the instant this root reaches the limb).
bool coneLimitInnerPoint(const BesselianState& state, const ShadowCone& cone, double side,
                         const Refinement& refine, double& phi1, double& hourAngle,
                         double& radius);

}  // namespace saku
