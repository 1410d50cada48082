// The local circumstances of one eclipse at one site as an observer plans with them: the
// contacts C1-C4, the maximum and the sunrise or sunset in progress, each with the Sun's
// place in the sky (geometric and refracted altitude, azimuth) and the position angles of the
// Moon; at the maximum the magnitude, the obscuration and the ratio of the diameters; for the
// eclipse as a whole its kind at the site, the duration of the central phase and the distance
// from the site to the central line.
//
// The instants, altitudes, magnitudes and position angles are those of computeLocalEvents
// (local_events.h), unchanged; this file adds what PLACE does not show.
//
// Units:
//   t              hours of dynamical time (TD) counted from the record's t0
//   deltaT         seconds (TD - UT)
//   angles         DEGREES (altitudes, azimuth from north through east, P from north through
//                  east, V from the zenith through east)
//   distances      kilometres on the ground
//   durations      seconds
#pragma once

#include <vector>

#include "local/local_events.h"

namespace saku {

// Atmospheric refraction by the formula of Saemundsson (Sky & Telescope 72, 70, 1986; Meeus,
// Astronomical Algorithms, eq. 16.4) for a pressure of 1010 hPa and a temperature of 10 deg C:
// R = 1.02 / tan(h + 10.3 / (h + 5.11)) arc minutes, h the geometric altitude in degrees.
// Given:    geometricAltitude degrees
// Returned: the apparent altitude, degrees: geometric + R; NaN below kLowestRefracted, where
//           the Sun's centre is well under the horizon and the formula no longer holds.
double apparentAltitude(double geometricAltitude);
constexpr double kLowestRefracted = -1.0;  // degrees

// The Sun's azimuth, degrees from north through east in [0, 360), at the last evaluation of
// ctx (its hour angle H and the declination of the shadow axis, from the geodetic latitude).
double sunAzimuth(const LocalContext& ctx);

// The fraction of the Sun's area covered by the Moon.
// Given:    magnitude (fraction of the Sun's diameter covered, (L1 - m)/(L1 + L2));
//           ratio     Moon/Sun apparent diameter, (L1 - L2)/(L1 + L2)
// Returned: 0..1; 0 for a negative magnitude, 1 when the Moon covers the Sun entirely,
//           ratio^2 when it stands wholly inside the disc.
double obscuration(double magnitude, double ratio);

enum class SiteEventKind { kC1, kC2, kMaximum, kC3, kC4, kSunrise, kSunset };

// The name of an event in the tables: "C1", "C2", "maximum", "C3", "C4", "sunrise", "sunset".
const char* siteEventName(SiteEventKind kind);

struct SiteEvent {
  SiteEventKind kind = SiteEventKind::kMaximum;
  double t = 0;                 // hours TD from t0
  double altitude = 0;          // the Sun's centre, geometric, degrees
  double apparentAltitude = 0;  // with refraction (apparentAltitude above); NaN below -1 deg
  double azimuth = 0;           // degrees from north through east
  double P = 0, V = 0;          // position angles of the Moon from north and from the zenith
  bool atPhase = false;         // true for the maximum, sunrise and sunset: the four below hold
  double magnitude = 0;         // fraction of the Sun's diameter covered
  double obscuration = 0;       // fraction of the Sun's area covered
  double diameterRatio = 0;     // Moon/Sun apparent diameter
};

enum class SiteEclipseKind { kNotVisible, kPartial, kTotal, kAnnular };

// "not visible", "partial", "total", "annular".
const char* siteEclipseKindName(SiteEclipseKind kind);

enum class HorizonPhase { kNone, kSunrise, kSunset };

struct SiteCircumstances {
  LocalEvents events;             // as PLACE computes them
  std::vector<SiteEvent> rows;    // the events that exist, in time order; empty when not visible
  bool visible = false;           // as PLACE tells it (events.visible)
  SiteEclipseKind kind = SiteEclipseKind::kNotVisible;
  HorizonPhase inProgressAt = HorizonPhase::kNone;  // the eclipse rises or sets in progress
  bool hasCentralPhase = false;   // C2 and C3 both exist
  double centralDuration = 0;     // seconds, C3 - C2 (when hasCentralPhase)
  bool hasCentralLine = false;    // a central line passes within reach (see below)
  double centralDistance = 0;     // km from the site to the nearest point of the central line
  bool northOfCentralLine = false;
};

// Given:    local   its ground point is the site (with its height in rhoSinPhi/rhoCosPhi);
//                   core.record the eclipse
//           t0, tStart, deltaT as for computeLocalEvents
//           centralEclipse  true for a total, annular or hybrid eclipse: then, where the
//                   eclipse is seen, the central line is searched for its point nearest the site
// Returned: the circumstances. The kind is that of the part seen: total or annular when the
//           site is in the umbra or antumbra at its maximum and the Sun's centre stands above
//           kVisibleHorizon at C2 or at C3, partial otherwise, not visible when PLACE says so.
//           The central line is searched over the hour around the site's maximum for the
//           point at the least ground distance (to about 0.1 km); "north" means the side of
//           the line toward which its northern limit lies (for a line run eastward, its left).
// Notes:    plots central points through core.plotter while it searches (the batch front end
//           passes a plotter that draws nothing); the LocalState is left at the last instant
//           evaluated.
SiteCircumstances computeSiteCircumstances(LocalContext& local, double t0, double tStart,
                                           double deltaT, bool centralEclipse);

// Makes the observer of `site` the point at eastLongitude, latitude (degrees, geodetic) and
// heightMetres above the ellipsoid (the height above sea level is taken for it), with its
// geocentric terms, and restores the ground point to it. cityNumber as for setObserver.
void setObserverWithHeight(SiteSelection& site, int16_t cityNumber, double eastLongitude,
                           double latitude, double heightMetres);

}  // namespace saku
