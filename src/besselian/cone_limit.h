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

// Given:    state, the cone, side (+1 or -1, picks one of the two limits) and the refinement
//           (each pass re-takes the radius at the height, and the direction Q of the limit at
//           the point, found by the pass before).
// Returned: phi1 (radians) and hourAngle (degrees) of the limit point, and radius, the cone's
//           radius L (Earth radii, signed as l) of the last pass, with which the point lies at
//           -L*side*(sin Q, cos Q) from the axis; false when the point is off the Earth (then
//           nothing of these is written).
//           margin (when not null, converged refinement only): 1 - xi^2 - eta1^2 of the last
//           pass, below 0 when the point is off the Earth, 0 on the limb; a pass that leaves
//           the Earth goes on with the point on the limb, so the margin runs continuously
//           through the instant where the limit reaches the limb (its end).
// Notes:    with a fixed pass count (tolerance 0) the first pass that leaves the Earth gives
//           false at once, as the path map has always solved it.
bool coneLimitPoint(const BesselianState& state, const ShadowCone& cone, double side,
                    const Refinement& refine, double& phi1, double& hourAngle, double& radius,
                    double* margin = nullptr);

}  // namespace saku
