// Our element files against the Five Millennium Canon of Solar Eclipses (Espenak & Meeus),
// read from its element table in CSV form.
// Part of the catalogue builder (AGPL-3.0-or-later, see README.md); this file uses no ephemeris.
#pragma once

#include <string>
#include <vector>

namespace saku::builder {

// Limits the comparison is judged by.
// The canon's Moon (ELP-2000/82 with its own tidal acceleration) drifts from DE431 roughly as
// the square of the time from the present: greatest eclipse agrees to a tenth of a second
// around 2000 and differs by a second about 1600 and 2400 (ours earlier), tens of seconds in
// the remote past. Near 2000 the tight limit checks our own construction; the wider ones
// allow for that drift.
struct CanonTolerances {
  double typeAgreement = 0.998;         // fraction of equal types
  double greatestSecondsPresent = 0.3;  // |ours - canon| of greatest eclipse TD, 1900-2100
  double greatestSecondsModern = 1.2;   // the same, 1600-2400
  double greatestSecondsAll = 120.0;    // the same, every year
  double gammaModern = 0.0002;          // 1600-2400
  double magnitudeModern = 0.0005;      // 1600-2400
};

// Worst figures of one span of canon years.
struct EraFigures {
  int firstYear = 0, lastYear = 0;  // TD years of the canon, inclusive
  int count = 0;
  double dtMin = 0, dtMax = 0;      // ours - canon, greatest eclipse TD, seconds
  double gamma = 0, magnitude = 0;  // worst |ours - canon|
  double x = 0, y = 0, d = 0, mu = 0, l1 = 0, l2 = 0;  // worst |ours - canon| at the canon's t0
};

struct CanonComparison {
  int canonCount = 0;
  int matched = 0;                        // canon eclipses with one of ours within 0.5 day
  std::vector<std::string> unmatched;     // canon eclipses we lack
  std::vector<std::string> extras;        // ours without a canon eclipse, in -1999..3000
  // Extras that the two ephemerides cannot decide: grazing partial eclipses whose magnitude is
  // below the worst magnitude difference between us and the canon in their 500-year span.
  int gappedExtras = 0;
  int sarosEqual = 0, lunationEqual = 0, typeEqual = 0;
  std::vector<std::string> typeMismatches;  // with both gammas and magnitudes
  std::vector<EraFigures> eras;             // 500-year spans, then 1600-2400 alone
  EraFigures all, modern, present;          // every year; 1600-2400; 1900-2100
  std::string report;                       // every figure above as text, with tolerances
  bool withinTolerances = false;            // every figure within tol
};

// Given:   canonCsv  path of canon-elements.csv; dataDir  folder of the 35 element files.
// Returned:    false with *error when a file cannot be read; else the figures in *out. Matching
//              is by the TD instant of greatest eclipse, recomputed from the canon's own
//              elements (its dates are TD dates and its Delta T is not ours).
bool compareWithCanon(const std::string& canonCsv, const std::string& dataDir,
                      const CanonTolerances& tol, CanonComparison* out, std::string* error);

}  // namespace saku::builder
