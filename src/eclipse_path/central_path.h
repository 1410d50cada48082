// What the central line carries beside its place: at any instant the central phase's duration,
// the path width and the Sun's altitude and azimuth there; the span of instants while the
// shadow axis meets the Earth; greatest duration (the point of the line where totality or
// annularity lasts longest); and the path table, one row per instant with the northern limit,
// the central line and the southern limit.
//
// Units:
//   t          hours of TD counted from the record's t0
//   deltaT     seconds (TD - UT)
//   places     degrees, longitude EAST in -180..180, geodetic latitude
//   duration   SECONDS of the central phase, never negative (2|L2|/n on the central line)
//   width      kilometres
//   altitude   the Sun's geometric altitude at the central point, degrees
//   azimuth    the Sun's azimuth there, degrees from north through east, [0, 360)
//
// Every function evaluates the elements (core.state is left at the last instant solved) and
// draws nothing: core.plotter is never used.
#pragma once

#include <vector>

#include "besselian/besselian_state.h"

namespace saku {

struct CentralInstant {
  double t = 0;
  GeoPoint place;
  double duration = 0;   // seconds
  bool total = false;    // the umbra reaches the Earth there (L2 < 0); else annular
  double width = 0;      // km
  double altitude = 0;   // degrees
  double azimuth = 0;    // degrees
};

// Given:     t, deltaT; core.record the eclipse.
// Returned:  true with `out` when the shadow axis meets the Earth at t; false otherwise
//            (out untouched).
bool centralInstant(BesselianCore& core, double t, double deltaT, CentralInstant& out);

// The instants from the first to the last central instant: where the shadow axis first meets
// the Earth's outline and where it leaves it, solved to 1e-12 h.
struct CentralSpan {
  double first = 0, last = 0;
};

// Given:     from, to  hours from t0 that hold the whole eclipse (the penumbral contacts)
// Returned:  the spans in time order (one for a central eclipse, none for a partial or a
//            non-central one), found by a scan every minute and solved at their ends.
std::vector<CentralSpan> centralSpans(BesselianCore& core, double from, double to);

// Given:     spans  as centralSpans gives them.
// Returned:  true with the central instant of the largest duration over all spans: a scan
//            every minute, the ends included, refined by golden-section search to 1e-9 h
//            around the best; false when there is no span.
bool greatestDuration(BesselianCore& core, const std::vector<CentralSpan>& spans, double deltaT,
                      CentralInstant& out);

// One row of the path table.
struct PathTableRow {
  CentralInstant centre;
  bool hasNorth = false, hasSouth = false;
  GeoPoint north, south;  // the umbral limits at the same instant (the edge of the shadow
                          // on either side of the central line where it is met at t)
};

// Given:     spans; stepHours the interval of the rows; utHoursAtT0 the UT of t = 0 in hours
//            from the eclipse date's midnight (rows fall on whole multiples of the step of UT)
// Returned:  a row for the first instant of every span, one for every whole multiple of the
//            step within it, and one for its last instant, in time order.
std::vector<PathTableRow> pathTable(BesselianCore& core, const std::vector<CentralSpan>& spans,
                                    double stepHours, double utHoursAtT0, double deltaT);

// The northern and southern umbral limits at instant t, solved to convergence, into row
// (hasNorth/hasSouth false where the shadow's edge misses the Earth on that side).
void umbralLimitsAt(BesselianCore& core, double t, double deltaT, PathTableRow& row);

}  // namespace saku
