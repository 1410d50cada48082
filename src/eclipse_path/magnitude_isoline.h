// The curve of equal magnitude at the maximum: the places whose eclipse, at its maximum (the
// instant the place is nearest the shadow axis), covers the given fraction of the Sun's
// diameter, magnitude = (L1 - m)/(L1 + L2) as the local circumstances give it.
//
// At its maximum a place lies at m = L1 - M (L1 + L2) from the axis, the radius of a cone of
// its own: l = l1 - M (l1 + l2), tan f = tanF1 - M (tanF1 + tanF2), with its rate terms a and c
// as the umbra's and the penumbra's. So the curve at an instant is the limit of that cone, the
// scheme of the penumbral limits (M = 0 is the penumbral limit itself), solved to convergence.
// The curve exists where that point is on the Earth: where it reaches the Earth's outline the
// maximum is at sunrise or sunset, and the curve ends (on the curve of maximum at sunrise or
// sunset).
//
// Units: t hours TD from t0; deltaT seconds; places degrees east and north.
#pragma once

#include <cstdint>

#include "besselian/besselian_state.h"
#include "besselian/cone_limit.h"

namespace saku {

// Given:     the state evaluated at the instant; magnitude M (a fraction of the Sun's
//            diameter, below 1 + the ratio of the diameters).
// Returned:  the cone of that magnitude.
ShadowCone magnitudeCone(const BesselianState& s, const EclipseRecord& r, double magnitude);

// Given:     the state evaluated at the instant (evaluateElements); magnitude; side +1 or -1.
// Returned:  kPointFound with the place of that magnitude on that side of the axis at this
//            instant; kNoPoint when it is off the Earth. ratio (when not null): the Moon/Sun
//            ratio of diameters (L1 - L2)/(L1 + L2) there. Draws nothing.
PointStatus magnitudeIsolinePoint(const BesselianCore& core, double magnitude, int16_t side,
                                  double deltaT, GeoPoint& point, double* ratio = nullptr);

}  // namespace saku
