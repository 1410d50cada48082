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

// Given:    state, the cone, side (+1 or -1, picks one of the two limits) and the number of
//           passes (the radius is re-taken at the height found by the previous pass).
// Returned: phi1 (radians) and hourAngle (degrees) of the limit point, and radius, the cone's
//           radius L (Earth radii, signed as l) of the last pass, with which the point lies at
//           -L*side*(sin Q, cos Q) from the axis; false when a pass finds the point off the
//           Earth (then nothing is written).
bool coneLimitPoint(const BesselianState& state, const ShadowCone& cone, double side, int passes,
                    double& phi1, double& hourAngle, double& radius);

}  // namespace saku
