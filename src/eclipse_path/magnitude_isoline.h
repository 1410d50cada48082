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
// sunset). Near there the points of one instant can be two (branch 0 the higher Sun, branch
// 1 the lower): the curve of branch 0 folds back into branch 1 at the instant where they
// meet, and branch 1 runs on to the Earth's outline.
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

// The level of an isoline: a magnitude, or an obscuration (the fraction of the Sun's area
// covered), whose magnitude at a place depends on the place's ratio of the diameters
// (L1 - L2)/(L1 + L2), at its own height.
struct IsolineLevel {
  double value = 0;
  bool area = false;
};

// Given:     area, a fraction of the Sun's area (0..1); ratio the Moon/Sun ratio of the
//            diameters; guess a magnitude near the answer (or any in 0..1).
// Returned:  the magnitude whose covered area is `area` at this ratio (Newton's steps from
//            the guess, kept within the bracket of the answer), to the last digits.
double magnitudeOfArea(double area, double ratio, double guess = 0.5);

// Given:     the state evaluated at the instant (evaluateElements); level; side +1 or -1.
//            branch 0 or 1 (see above).
// Returned:  kPointFound with the place of that level on that side of the axis at this
//            instant (the magnitude at the place's own height and ratio of diameters);
//            kNoPoint when there is none (off the Earth). ratio (when not null): the Moon/Sun
//            ratio of diameters (L1 - L2)/(L1 + L2) there. Draws nothing.
PointStatus magnitudeIsolinePoint(const BesselianCore& core, const IsolineLevel& level,
                                  int16_t side, int branch, double deltaT, GeoPoint& point,
                                  double* ratio = nullptr);

}  // namespace saku
