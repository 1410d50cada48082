// The path of one eclipse as the path map shows it, apart from its drawing: Delta T, greatest
// eclipse and the contacts that frame the curves, and at every instant from the first to the
// last penumbral contact one point of each curve (central line, umbral and penumbral limits,
// the curves of eclipse begin and end at sunrise and sunset, of maximum at sunrise and at
// sunset). The path map draws these points; the exporters write them.
//
// Units: t hours of TD counted from the record's t0; its Universal Time is
// t + t0 - deltaT/3600 hours; deltaT seconds; points degrees, longitude EAST positive (it may
// lie slightly beyond +180, as the solvers give it), latitude north positive.
//
// Nothing here draws: the solvers run with a plotter that draws nothing, whatever plotter the
// core holds, and the core's plotter is back in place afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "besselian/besselian_state.h"
#include "besselian/contacts.h"
#include "catalogue/eclipse_record.h"

namespace saku {

// One point of a curve at one instant; `found` is false when the curve has none then.
struct CurveSample {
  bool found = false;
  GeoPoint point;
};

// Every curve at one instant. Arrays of two are indexed by the solvers' side: [0] side +1,
// [1] side -1.
struct PathInstant {
  double t = 0;                 // hours TD from t0
  CurveSample central;
  CurveSample umbral[2];
  bool umbralNorth[2] = {};     // the limit point lies north of the central line
  bool annularLimits = false;   // the umbral limits are drawn in the annular colour now
  CurveSample penumbral[2];     // side +1 the southern limit, side -1 the northern
  CurveSample riseSet[2];       // eclipse begins or ends with the Sun on the horizon
  CurveSample maxRiseSet[2];    // maximum eclipse with the Sun on the horizon
  bool maxAtSunrise[2] = {};    // that horizon point sees the Sun rise (else set)
};

// What frames the curves.
struct PathFrame {
  double deltaT = 0;            // seconds
  GreatestEclipse centre;       // first solution, from the starting instant: centres the view
  GreatestEclipse greatest;     // solved again from centre.t: the values shown and marked
  double firstPenumbralContact = 0, lastPenumbralContact = 0;  // hours from t0
  GeoPoint firstPenumbralPoint, lastPenumbralPoint;
  bool umbralContacts = false;  // false for a partial eclipse (type 1.0)
  double firstUmbralContact = 0, lastUmbralContact = 0;  // hours from t0
  GeoPoint firstUmbralPoint, lastUmbralPoint;
  // Universal Time of t = 0 in hours from 0h UT of the eclipse's date (eclipseDateUT), so
  // that an instant t is utHoursAtT0 + t hours after that midnight (below 0 or beyond 24 on
  // the days before and after). t0 - deltaT/3600, moved by whole days where the record's
  // t0 belongs to another day than its date.
  double utHoursAtT0 = 0;
};

// The whole path at one plotting step.
struct PathCurves {
  PathFrame frame;
  double stepHours = 0;
  std::vector<PathInstant> instants;  // from the first penumbral contact, in time order
};

// Given:     record        the eclipse (core.record must point to it), its deltaT already
//                          set (eclipseDeltaT) and used for every longitude
//            startInstant  hours from t0, the starting guess of greatest eclipse (the path
//                          map passes its current instant, 0 for a new eclipse)
// Returned:  the frame; record.magnitude is set from greatest eclipse.
PathFrame solvePathFrame(BesselianCore& core, EclipseRecord& record, double startInstant);

// Every curve at instant t (hours from t0), the solvers called in the order they need: the
// central line first (it evaluates the elements and keeps the umbra radius), then the rest on
// the same evaluation.
PathInstant solvePathInstant(BesselianCore& core, double t, double deltaT);

// The instants of the path: first = the first penumbral contact; next steps t on by
// stepHours. Returns false when t has reached `last` (never plotted), or when a step too
// small to move t on would never end the loop.
bool nextPathInstant(double& t, double stepHours, double last);

// The frame and every instant from the first penumbral contact while t < the last.
PathCurves solvePathCurves(BesselianCore& core, EclipseRecord& record, double startInstant,
                           double stepHours);

}  // namespace saku
