// The instants that frame an eclipse: greatest eclipse with the facts of the panel, and the
// first and last external contacts of the penumbra and of the umbra with the Earth.
//
// Units: t and tStart hours TD from t0; deltaT seconds; GeoPoint degrees, longitude EAST
// positive, geodetic latitude. Each solver evaluates the elements itself as often as it needs
// and leaves core.state at the instant it found; a following curve solver must evaluate again
// (centralLinePoint does).
#pragma once

#include <cstdint>

#include "besselian/besselian_state.h"

namespace saku {

// Greatest eclipse: the instant at which the shadow axis passes closest to the Earth's centre
// on the fundamental plane (x*xRate + y*yRate = 0).
struct GreatestEclipse {
  double t = 0;         // hours TD from t0
  GeoPoint place;       // central point; limb point towards the axis when not central
  double magnitude = 0;  // central: ratio (L1 - L2)/(L1 + L2); otherwise (l1 - D)/(l1 + l2),
                         // D = distance of the axis from the Earth's outline
  double duration = 0;   // central: 2*L2/n, HOURS, signed (negative total); otherwise 0
  double width = 0;      // central: path width in km; otherwise 0
  double gamma = 0;      // sqrt(x^2 + y^2), Earth radii; central: negative when y < 0;
                         // otherwise never negative
  bool centralPointFound = true;  // false when a central type had no central point (below)
};

// Given:     tStart  starting guess, hours from t0 (the path map passes its current time);
//            deltaT  seconds; type  the record's EclipseType code (double);
//            mark    1 = also draw a circle at the place, 0 = compute only.
// Notes:     Newton steps on x*xRate + y*yRate from a first correction of 10 h until a step is
//            within 1e-6 h, at most 100 steps (a damaged record cannot hang the program; every
//            consistent record converges in a handful). Codes 1, 6 and 5 are non-central.
//            For a central code whose axis misses the Earth at the instant found, the result is
//            that of the non-central branch: limb point, magnitude (l1 - D)/(l1 + l2), duration
//            and width 0, gamma not negative, and centralPointFound = false.
//            A shadow that does not move (xRate = yRate = 0, only in a damaged record) gives no
//            correction: t stays at tStart and the results are those of that instant, finite.
GreatestEclipse greatestEclipse(BesselianCore& core, double tStart, double deltaT, double type,
                                int16_t mark);

// First (side -1) or last (side +1) external contact of the penumbra with the Earth's outline,
// refined from tStart (hours from t0; the path map passes greatest eclipse) by exactly three
// linear predictions. Returns hours from t0 and always marks the contact point on the limb with
// a circle. When the cone cannot reach the outline (the arcsine argument leaves -1..1) that
// argument is clamped to -1..1, so each step aims at the closest approach instead: the result
// is then near greatest eclipse, finite, never NaN. A shadow that does not move (xRate = yRate
// = 0, a damaged record) gives no prediction: the result is tStart itself.
double penumbralContact(BesselianCore& core, double tStart, double deltaT, int16_t side);

// The same, with the contact point on the limb in `place`.
double penumbralContact(BesselianCore& core, double tStart, double deltaT, int16_t side,
                        GeoPoint& place);

// The same for the umbra (radius |l2|), always starting from t = 0, with the contact point on
// the limb in `place` (always marked). Same clamping when the umbra cannot reach the Earth;
// a shadow that does not move gives t = 0.
double umbralContact(BesselianCore& core, double deltaT, int16_t side, GeoPoint& place);

}  // namespace saku
