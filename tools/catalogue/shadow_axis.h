// The Besselian elements at one instant from the geocentric Sun and Moon.
// Part of the catalogue builder (AGPL-3.0-or-later, see README.md); this file uses no ephemeris.
#pragma once

namespace saku::builder {

// Apparent geocentric place, true equator and equinox of date.
struct EquatorialPlace {
  double raDeg = 0;        // right ascension, DEGREES
  double decDeg = 0;       // declination, DEGREES
  double distanceAu = 0;   // astronomical units
};

// Elements at one instant; lengths in Earth equatorial radii (6378.14 km).
struct InstantElements {
  double x = 0, y = 0;    // the Moon's centre on the fundamental plane
  double z = 0;           // the Moon's height above the fundamental plane
  double d = 0;           // declination of the shadow axis, DEGREES
  double mu = 0;          // hour angle of the axis from the ephemeris meridian, DEGREES, [0, 360)
  double l1 = 0, l2 = 0;  // penumbral and umbral radii on the fundamental plane (l2 < 0: total)
  double tanF1 = 0, tanF2 = 0;
};

constexpr double kAstronomicalUnitKm = 149597870.700;
constexpr double kEarthRadiusKm = 6378.14;
constexpr double kMoonRadiusPenumbra = 0.272488;  // k1, Earth radii
constexpr double kMoonRadiusUmbra = 0.272281;     // k2, Earth radii
constexpr double kSunSemidiameterAtUnitDistanceArcsec = 959.63;

// Given:   sun, moon  apparent places; siderealDeg  apparent Greenwich sidereal time, DEGREES.
// Returned:    the elements: the shadow axis runs through the Moon's centre parallel to the
//              line from the Moon to the Sun; the fundamental plane is perpendicular to it
//              through the Earth's centre, y towards the north, x towards the east.
InstantElements instantElements(const EquatorialPlace& sun, const EquatorialPlace& moon,
                                double siderealDeg);

}  // namespace saku::builder
