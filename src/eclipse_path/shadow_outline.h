// The outline of a shadow on the Earth at one instant: the umbra's (or antumbra's) or the
// penumbra's edge where it lies on the sunlit hemisphere, and where the shadow reaches beyond
// the Earth's outline (the Sun on the horizon), the day/night line between the two places where
// the edge meets it.
//
// On the fundamental plane the edge in the direction theta (from +eta towards +xi) from the
// shadow axis lies at the distance of the shadow's radius at the point's own height,
// |l2 - zeta*tanF2| or l1 - zeta*tanF1. Where that point is off the Earth, the outline takes the
// point of the Earth's outline (xi^2 + (eta/rho1)^2 = 1) in the same direction from the Earth's
// centre: those points run along the part of the outline that lies inside the shadow, from one
// crossing to the other. So one parameter, theta, goes once round the whole outline.
//
// Units: t hours TD from t0; deltaT seconds; theta radians; places degrees east and north
// (longitude as toGeographic gives it, not reduced).
#pragma once

#include "besselian/besselian_state.h"
#include "besselian/penumbral_limits.h"

namespace saku {

struct OutlineVertex {
  GeoPoint place;
  bool onEarthOutline = false;  // the point is on the day/night line, not on the shadow's edge
  double margin = 0;            // 1 - xi^2 - eta1^2 of the edge point: below 0 off the Earth
};

// Given:     the state evaluated at the instant (evaluateElements); shadow; theta.
// Returned:  the outline's point in that direction.
OutlineVertex shadowOutlineVertex(const BesselianCore& core, Shadow shadow, double theta,
                                  double deltaT);

// Whether the shadow touches the Earth at the current state: some direction's edge point
// lies on the Earth (checked every 1/64 of a turn, then at the least margin found).
bool shadowTouchesEarth(const BesselianCore& core, Shadow shadow, double deltaT);

}  // namespace saku
