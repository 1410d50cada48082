// The outline of a shadow on the Earth at one instant: the umbra's (or antumbra's) or the
// penumbra's edge where it lies on the sunlit hemisphere, and where the shadow reaches beyond
// the Earth's outline (the Sun on the horizon), the day/night line between the two places where
// the edge meets it.
//
// On the fundamental plane the edge in the direction theta (from +eta towards +xi) from the
// shadow axis lies at the distance of the shadow's radius at the point's own height,
// |l2 - zeta*tanF2| or l1 - zeta*tanF1. Where the edge leaves the Earth, the outline goes on
// along the Earth's outline xi^2 + (eta/rho1)^2 = 1 (the angle P from +eta1 towards +xi) through
// the part of it that lies inside the shadow, to where the edge comes back.
//
// Units: t hours TD from t0; deltaT seconds; theta radians; places degrees east and north
// (longitude as toGeographic gives it, not reduced).
#pragma once

#include "besselian/besselian_state.h"
#include "besselian/penumbral_limits.h"

namespace saku {

struct OutlineVertex {
  GeoPoint place;               // meaningful where margin >= 0
  double margin = 0;            // 1 - xi^2 - eta1^2 of the edge point: below 0 off the Earth
  double xi = 0, eta1 = 0;      // the edge point on the fundamental plane (eta1 = eta/rho1)
};

// Given:     the state evaluated at the instant (evaluateElements); shadow; theta.
// Returned:  the edge's point in that direction.
OutlineVertex shadowEdgeVertex(const BesselianCore& core, Shadow shadow, double theta,
                               double deltaT);

// The point of the Earth's outline at angle P (radians), on the day/night line.
GeoPoint earthOutlinePoint(const BesselianCore& core, double P, double deltaT);


// Whether the shadow touches the Earth at the current state: some direction's edge point
// lies on the Earth (checked every 1/128 of a turn, then about the largest margin found).
// offTheEarth (when not null): a direction whose edge point is off the Earth, where there is
// one among those checked (else 0).
bool shadowTouchesEarth(const BesselianCore& core, Shadow shadow, double deltaT,
                        double* offTheEarth = nullptr);

}  // namespace saku
