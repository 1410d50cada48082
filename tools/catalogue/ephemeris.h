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

// Given:   jdUT  Julian Day, Universal Time.
// Returned:    Delta T = TT - UT in SECONDS from swe_deltat_ex with SEFLG_SWIEPH: the library's
//              own model (Stephenson, Morrison & Hohenkerk 2016, the IERS values since 1620
//              and their extrapolation), adjusted to the tidal acceleration of the DE431
//              files. false with the library's message when it warns.
bool deltaTAt(double jdUT, double* seconds, std::string* error);

// The library's version, the JPL ephemeris number of its files and the tidal acceleration
// that Delta T is adjusted to, for the header of a table ("Swiss Ephemeris 2.10.03,
// DE431, tidal acceleration -25.80"); empty with a message when no file can be used.
std::string ephemerisDescription(std::string* error);

}  // namespace saku::builder
