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
//
// The solvers work on a LocalContext (local/local_circumstances.h) whose core holds the
// eclipse's elements; they move ctx.ground along its meridian and evaluate ctx.state, and
// report failure by the marks below, never by an exception.
#pragma once

#include <cstdint>

namespace saku {

struct GroundPoint;
struct LocalContext;

// The marks of a point that could not be solved.
constexpr double kNoLatitude = 100;   // degrees
constexpr double kNoAltitude = -100;  // degrees

// One point of the central line on a meridian. On failure every field keeps its default.
struct CentralPoint {
  double latitude = kNoLatitude;  // degrees, geodetic, north positive, -90..90;
                                  // kNoLatitude when the solution failed
  double time = 0;                // hours TD from t0 (UT = t0 + time - deltaT/3600)
  double duration = 0;            // hours, 2 L2/n (negative: total, positive: annular)
  double width = 0;               // km, never negative; meaningful only when widthSet
  double altitude = kNoAltitude;  // Sun's altitude, degrees; kNoAltitude when failed
  bool widthSet = false;          // false when the shadow axis misses the Earth there (B^2 < 0)
                                  // or the width is no finite number
};

// Given:     eastLongitude  the meridian, degrees EAST positive (not wrapped).
// Returned:  ground  on that meridian (westLongitude = -eastLongitude, WEST positive) at
//                    latitude 0, height 0, with its geocentric terms: where the table's first
//                    row starts.
void placeOnMeridian(GroundPoint& ground, double eastLongitude);

// Given:     ctx     the eclipse's elements and the ground point, whose westLongitude names the
//                    meridian (placeOnMeridian); its latitude is not used as a start;
//            deltaT  seconds (TD - UT).
// Returned:  the central line on that meridian: latitude, time, duration, width and the Sun's
//            altitude there (a point below the horizon is returned too; the caller decides).
//            Failure: latitude kNoLatitude, altitude kNoAltitude, the other fields at their
//            defaults (time 0, duration 0, widthSet false).
// Notes:     starts from t = 0, latitude 0 and stops when the time step is 0.00001 h or less
//            and the latitude step 0.001 degree or less (both together). The 41st pass, any
//            number that stops being finite, or an altitude or duration that is no finite
//            number at the point found, fails. A latitude the passes carry beyond a pole names
//            the same point as its value brought back into -90..90 (the passes see it only
//            through terms that repeat every 180 degrees), and that is the latitude returned.
//            A point where the shadow axis misses the Earth comes back with widthSet false.
//            Leaves ctx.ground at the last latitude tried (with its geocentric terms; on
//            success the latitude returned) and ctx.state at the last instant evaluated (on
//            success the point returned).
CentralPoint solveCentralPoint(LocalContext& ctx, double deltaT);

// Given:     ctx     as for solveCentralPoint (the meridian of ctx.ground);
//            deltaT  seconds (TD - UT);
//            sign    +1 the northern limit, -1 the southern one (for the usual eastward
//                    motion of the shadow: the side to the left of the shadow's track is +1).
// Returned:  the latitude where that limit of the umbral path crosses the meridian, degrees,
//            geodetic, north positive, in -90..90; kNoLatitude when it fails (41st pass,
//            numbers that stop being finite).
// Notes:     the same passes as solveCentralPoint, from t = 0 and latitude 0, driving the
//            site's distance from the shadow axis to |L2| on the chosen side. No altitude
//            test: a limit with the Sun below the horizon is returned as well. Leaves
//            ctx.ground at the latitude returned (or the last tried) and ctx.state at the
//            last instant evaluated.
double solveLimitLatitude(LocalContext& ctx, double deltaT, int16_t sign);

}  // namespace saku
