// The central line of the umbral path and its two limits, solved meridian by meridian: the
// ground point is moved along its meridian and time and latitude are found together by
// Newton passes on the local circumstances there.
//
// Units:
//   longitudes  typed EAST positive; the ground point's westLongitude is WEST positive
//   latitudes   degrees, geodetic, north positive
//   t, time     hours of dynamical time (TD) counted from the record's t0
//   deltaT      seconds (TD - UT)
//   duration    HOURS, 2 L2/n: negative for a total, positive for an annular central phase
//   width       kilometres
//   altitude    the Sun's altitude, degrees
// The ground point's height stays 0 throughout.
#pragma once

#include <cstdint>

namespace saku {

struct GroundPoint;
struct LocalContext;

// The marks of a point that could not be solved.
constexpr double kNoLatitude = 100;   // degrees
constexpr double kNoAltitude = -100;  // degrees

struct CentralPoint {
  double latitude = kNoLatitude;  // degrees; kNoLatitude when the solution failed
  double time = 0;                // hours TD from t0
  double duration = 0;            // hours, 2 L2/n (negative: total)
  double width = 0;               // km; meaningful only when widthSet
  double altitude = kNoAltitude;  // Sun's altitude, degrees; kNoAltitude when failed
  bool widthSet = false;          // false when the shadow axis misses the Earth there (B^2 < 0)
};

// Puts the ground point on a meridian (eastLongitude degrees EAST) at latitude 0, height 0,
// with its geocentric terms: where the table's first row starts.
void placeOnMeridian(GroundPoint& ground, double eastLongitude);

// The central line on the meridian of ctx.ground: latitude, time, duration, width and the
// Sun's altitude there. Starts from t = 0, latitude 0 and stops when the time step is
// 0.00001 h or less and the latitude step 0.001 degree or less. The 41st pass or any number
// that stops being finite fails: latitude kNoLatitude, altitude kNoAltitude, the other
// fields unset. A latitude the passes carry beyond a pole names the same point as its
// value brought back into -90..90 (the passes see it only through terms that repeat every
// 180 degrees), and that is the latitude returned. A point where the shadow axis misses the Earth comes back with widthSet false.
// Leaves ctx.ground at the last latitude tried (with its geocentric terms) and ctx.state at
// the last instant evaluated.
CentralPoint solveCentralPoint(LocalContext& ctx, double deltaT);

// The latitude (degrees) where the limit of the umbral path crosses the meridian of
// ctx.ground: sign +1 the northern limit, -1 the southern one (for the usual eastward motion
// of the shadow). The same passes as solveCentralPoint, driving the site's distance from the
// shadow axis to |L2| on the chosen side; the latitude lies in -90..90. Returns kNoLatitude
// when it fails (41st pass, numbers that stop being finite). Leaves ctx.ground and
// ctx.state as solveCentralPoint does.
double solveLimitLatitude(LocalContext& ctx, double deltaT, int16_t sign);

}  // namespace saku
