// The local circumstances as the PLACE report lists them, computed without drawing: the
// maximum, the four contacts, the magnitude at sunrise or sunset, whether the eclipse is
// seen, and the span of the animation. The report and the batch front end both use it.
//
// Units: t hours of dynamical time (TD) counted from the record's t0 (UT of the instant
// t = t0 + t - deltaT/3600, hours of the eclipse date); deltaT seconds; altitudes, P and Z
// degrees; magnitude (L1 - m)/(L1 + L2).
#pragma once

#include "catalogue/selection.h"
#include "local/local_circumstances.h"

namespace saku {

// The Sun counts as risen while its centre stands above -0.8 degrees: refraction and the
// semi-diameter still show its upper limb there.
constexpr double kVisibleHorizon = -0.8;

// One row of the report.
struct LocalEvent {
  bool present = false;  // false: the row does not exist (the other fields are then unset)
  double t = 0;          // hours TD from t0
  double altitude = 0;   // the Sun's, degrees
  double magnitude = 0;  // only for the maximum and the sunrise/sunset rows
  double P = 0, Z = 0;   // degrees, from the LocalState at t
};

struct LocalEvents {
  LocalMaximum maximum;  // the first maximum search (its central flag chooses the rows)
  LocalEvent firstPenumbra, firstUmbra, greatest, lastUmbra, lastPenumbra;
  LocalEvent horizon;    // the magnitude at sunset or sunrise, when a contact is below
  bool horizonIsSunset = false;
  bool visible = false;  // some contact (or the maximum, where a contact is missing) with
                         // the Sun above kVisibleHorizon, and a positive magnitude
  double animationStart = 0, animationEnd = 0;  // hours TD from t0 (meaningful when visible)
};

// Given:    local  its ground point is the site; core.record the eclipse
//           t0     the record's reference instant, hours TD (for the UT of each row)
//           tStart where the maximum search starts, hours TD from t0 (the report starts it
//                  from the value of t0, the selection by magnitude from 0)
//           deltaT seconds
// Returned: the rows: a contact that cannot be solved although the maximum says it exists
//           has no row (the animation then starts or ends at the maximum, and the horizon
//           tests use its altitude); a row whose numbers are not finite is left out.
//           The LocalState is left at the last instant evaluated.
LocalEvents computeLocalEvents(LocalContext& local, double t0, double tStart, double deltaT);

// The magnitude and the Sun's altitude at the observer's maximum, for the selection by
// magnitude: the observer restored as the ground point, the maximum searched from t = 0.
// deltaT seconds.
SiteMagnitude observerMagnitude(SiteSelection& site, LocalContext& local, double deltaT);

// First instant of the animation: a start before the maximum is moved back onto the
// quarter-hour grid through tMax, to the frame at or before it (a start exactly on the grid
// goes one quarter further back); a start at or after the maximum is kept. Hours from t0.
double animationStart(double start, double tMax);

// Zone of the site: westLongitude/15 rounded to the nearest whole hour, halves away from
// zero; zone time = UT - zone. westLongitude degrees WEST positive; result hours.
// (139.77 E gives -9, 142.5 E gives -10, 7.5 W gives +1.)
double zoneHours(double westLongitude);

}  // namespace saku
