// Sun and Moon from the Swiss Ephemeris (DE431-based files), on Terrestrial Time.
// Part of the catalogue builder, AGPL-3.0-or-later because it links the Swiss Ephemeris
// (see README.md).
#pragma once

#include <string>

#include "shadow_axis.h"

namespace saku::builder {

// The ephemeris files (planets and Moon) needed for the TT years firstYear..lastYear, as full
// paths under dir, that are missing or unreadable; empty when all are there.
std::string missingEphemerisFiles(const std::string& dir, int firstYear, int lastYear);

// Points the calling thread's Swiss Ephemeris at dir. The library keeps its state per thread,
// so every worker calls this once before its first position.
void useEphemerisDirectory(const std::string& dir);

// Given:   jdTT  Julian Day, Terrestrial Time.
// Returned:    apparent geocentric places of the Sun and the Moon (true equator and equinox of
//              date) and the apparent sidereal time in DEGREES, taken at jdTT as if it were
//              UT, so that mu refers to the ephemeris meridian. false with a message when the
//              library could not use its files (it would fall back to a lesser theory).
bool sunMoonAt(double jdTT, EquatorialPlace* sun, EquatorialPlace* moon, double* siderealDeg,
               std::string* error);

// Given:   jdGuess  TT within a few days of a new moon.
// Returned:    jdTT of the new moon (Moon's apparent ecliptic longitude equals the Sun's) and
//              the Moon's ecliptic latitude there in DEGREES; false with a message on failure.
bool newMoonNear(double jdGuess, double* jdTT, double* moonLatitudeDeg, std::string* error);

}  // namespace saku::builder
