// Evaluation of the Besselian elements at one instant, and the conversion of a point found
// on the fundamental plane to a geographic point handed to the map.
//
// Units:
//   t          hours of dynamical time (TD) counted from the record's t0
//   phi1       RADIANS, auxiliary latitude: tan(phi1) = sqrt(1 - e^2) * tan(geodetic latitude),
//              obtained by the solvers as asin(eta1*cosD1 + zeta1*sinD1)
//   hourAngle  DEGREES, hour angle of the point referred to the shadow axis
//   deltaT     SECONDS (TD - UT); only the longitude depends on it
//   GeoPoint   degrees, longitude EAST positive, geodetic latitude north positive
//
// Inside BesselianState d, dRate and muRate are radians, mu is degrees (see besselian_state.h).
#pragma once

#include <cstdint>

#include "besselian/besselian_state.h"

namespace saku {

// Figure of the Earth and angle conversion, with exactly the values the program has always used.
inline constexpr double kEarthE2 = 0.006694385;          // squared eccentricity of the meridian
inline constexpr double kOneMinusE2 = 0.993305615;       // 1 - e^2 (its root is taken each time)
inline constexpr double kInvSqrtOneMinusE2 = 1.00336409;  // 1/sqrt(1 - e^2), a stored literal
inline constexpr double kRadPerDeg = 0.017453292519943295;
inline constexpr double kDegPerRad = 57.29577951308232;
inline constexpr double kEarthRotationPerSecond = 0.00417807;  // degrees per second of deltaT

// Given:     core.record  the current eclipse (must be set)
//            t            hours TD from t0
// Returned:  core.state   every field overwritten with the elements at t and the derived terms.
// Notes:     cannot fail. Whoever calls it owns the state afterwards: the solvers that reuse an
//            evaluation (umbral, penumbral, sunrise/sunset) see the instant of the last call.
void evaluateElements(BesselianCore& core, double t);

// Given:     core.record  the current eclipse (must be set); t hours TD from t0
// Returned:  of core.state only the shadow axis: x, y, xRate, yRate, d, dRate, mu, muRate,
//            sinD and cosD, each the number evaluateElements gives it; the other fields are
//            left as they were.
// Notes:     for the passes of a closest-approach search, which need no more; evaluateElements
//            starts with it.
void evaluateAxis(BesselianCore& core, double t);

// Given:     phi1 radians, hourAngle degrees, deltaT seconds; mu of core.state (degrees).
// Returned:  the geographic point (longitude east positive, geodetic latitude, degrees).
// Notes:     the west longitude mu - H - 0.00417807*deltaT is reduced once by 360 when it
//            exceeds 180; a value of -180 or less is left unchanged, so the east longitude can
//            lie slightly beyond +180 (the map projects it all the same). Exactly 180 west
//            gives -180 east.
GeoPoint toGeographic(const BesselianCore& core, double phi1, double hourAngle, double deltaT);

// toGeographic, then one dot at the point through core.plotter. Returns the point.
GeoPoint plotPathPoint(BesselianCore& core, double phi1, double hourAngle, double deltaT);

// toGeographic; when mark == 1, a circle of radius 3 pixels in the plotter's current colour
// at the point. Any other mark draws nothing. Returns the point.
GeoPoint markPathPoint(BesselianCore& core, double phi1, double hourAngle, double deltaT,
                       int16_t mark);

// For points whose latitude was found on a spherical Earth (sunrise/sunset curves and the
// curves of maximum eclipse at sunrise/sunset): latitude RADIANS, used unchanged (no flattening
// correction); hourAngle degrees; deltaT seconds. Longitude as in toGeographic; one dot.
GeoPoint plotLimbPoint(BesselianCore& core, double latitude, double hourAngle, double deltaT);

}  // namespace saku
