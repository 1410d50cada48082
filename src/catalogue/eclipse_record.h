// The current eclipse: the 31 numbers of one entry of an element file, in file order,
// with the Delta T of the eclipse kept beside them.
//
// Units: the Besselian elements are polynomials in t, HOURS of dynamical time (TD) from t0;
// coefficient k of a field is that of t^k. Lengths in Earth equatorial radii, angles in
// DEGREES (not radians), Delta T in SECONDS.
#pragma once

namespace saku {

// Codes of the `type` field. The type filter of the selection adds 7 = every type but partial.
enum EclipseType : int {
  kTypeNone = 0,
  kTypePartial = 1,
  kTypeCentralTotal = 2,
  kTypeCentralAnnular = 3,
  kTypeAnnularTotal = 4,   // hybrid
  kTypeNonCentralTotal = 5,
  kTypeNonCentralAnnular = 6,
  kTypeAllButPartial = 7,  // filter value only, never in a file
};

struct EclipseRecord {
  // Group 1 (fields 1-10)
  double year = 0;       // year of the eclipse date (Universal Time), astronomical numbering
  double month = 0;      // 1-12
  double day = 0;        // 1-31
  double type = 0;       // EclipseType code; the integer part is used
  double magnitude = 0;  // as listed; the path map replaces it with its own value
  double spare1 = 0;     // kept, unused by the program (our catalogue writes gamma here)
  double julianDay = 0;  // Julian Day (TD) of greatest eclipse
  double spare2 = 0;     // kept, unused (our catalogue writes the lunation number here)
  double saros = 0;      // Saros series number
  double t0 = 0;         // hours TD on the eclipse date to which the polynomials refer
                         // (the whole hour nearest greatest eclipse)
  // Group 2 (fields 11-21); t is hours from t0
  double x[4] = {};      // shadow axis on the fundamental plane, Earth equatorial radii
  double y[4] = {};      //   (x towards the east, y towards the north)
  double d[3] = {};      // declination of the shadow axis, DEGREES (d[1] degrees per hour)
  // Group 3 (fields 22-31)
  double mu[2] = {};     // hour angle of the shadow axis (Greenwich), DEGREES (linear;
                         // mu[1] degrees per hour)
  double l1[3] = {};     // penumbral radius on the fundamental plane, Earth radii
  double l2[3] = {};     // umbral radius on the fundamental plane, Earth radii
  double tanF1 = 0;      // tangent of the penumbral cone's half-angle
  double tanF2 = 0;      // tangent of the umbral cone's half-angle

  // Not in the file: Delta T (TD - UT) in SECONDS, set (eclipseDeltaT) each time the eclipse
  // is drawn or tested by magnitude at the site; 0 as the reader leaves it. The instant t
  // hours from t0 is at t0 + t - deltaT/3600 hours UT, counted from 0h of the day t0 is
  // counted in (utHoursAtT0 counts from midnight of the UT date shown).
  double deltaT = 0;
};

// Given:    type  an EclipseType code (the integer part is used).
// Returned: the name shown on the path map for codes 0-6 (0: " "); a code outside 0-6 (a
//           damaged record, or no number) gives " " as 0 does. Static text, never null.
const char* pathMapTypeName(double type);
// The same for the names of the local circumstances and central line reports (6 differs in
// spelling: "NON CENTRAL ANNULAR ECLIPSE" where the path map has "NO CENTRAL ...").
const char* reportTypeName(double type);

}  // namespace saku
