// The eclipse of the current record as seen from one point of the Earth (the GroundPoint):
// the site on the fundamental plane, its distance from the shadow axis and the local shadow
// radii, the magnitude and the Sun's altitude, the instant of maximum eclipse and the contacts.
//
// Units:
//   t        hours of dynamical time (TD) counted from the record's t0; UT = t0 + t - deltaT/3600
//   deltaT   seconds (TD - UT)
//   lengths  Earth equatorial radii; rates per hour
//   angles   as noted per field (H radians; P, gamma, Z and altitudes degrees)
// The ground point's longitude is WEST positive (see local/sites.h).
#pragma once

#include <cstdint>

#include "besselian/besselian_state.h"
#include "local/site_table.h"

namespace saku {

struct LocalState {
  double H = 0;        // hour angle of the shadow axis at the site, RADIANS
  double xi = 0;       // site on the fundamental plane, Earth radii
  double eta = 0;
  double zeta = 0;     // toward the Sun
  double xiRate = 0;   // Earth radii per hour
  double etaRate = 0;
  double u = 0;        // shadow axis minus site: x - xi, Earth radii
  double v = 0;        // y - eta
  double a = 0;        // relative motion: xRate - xiRate, Earth radii per hour
  double b = 0;        // yRate - etaRate
  double n = 0;        // sqrt(a^2 + b^2), Earth radii per hour
  double L1 = 0;       // penumbral radius in the plane of the site, Earth radii
  double L2 = 0;       // umbral radius there; negative when the umbra reaches it as totality
  double P = 0;        // position angle of the axis from north through east, DEGREES, [0, 360)
  double m = 0;        // distance of the site from the shadow axis, Earth radii
  double gamma = 0;    // position angle of the zenith on the fundamental plane, DEGREES, (-180, 180]
  double Z = 0;        // P counted from the zenith, DEGREES, [0, 360]
  double A = 0;        // ratio of the apparent diameters of Moon and Sun, (L1 - L2)/(L1 + L2)
};

// Everything one local computation reads and writes. core.record must be set; core.state is
// overwritten by every evaluation; ground is only read.
struct LocalContext {
  BesselianCore& core;
  GroundPoint& ground;
  LocalState state;
};

// Evaluates the elements at t (filling core.state) and the site's LocalState at t.
// The rates of xi and eta use the record's first-order coefficients mu[1] and d[1] (degrees per
// hour) with the factor 0.01745329. Cannot fail.
void evaluateLocal(LocalContext& ctx, double t, double deltaT);

// Evaluates at t. magnitude = (L1 - m)/(L1 + L2), negative when the penumbra misses the site;
// altitude = the Sun's altitude, degrees.
void magnitudeAndAltitude(LocalContext& ctx, double t, double deltaT, double& magnitude,
                          double& altitude);

struct LocalMaximum {
  double t = 0;          // hours TD from t0
  double altitude = 0;   // Sun's altitude at t, degrees
  double magnitude = 0;  // (L1 - m)/(L1 + L2) at t
  int16_t central = 0;   // 1 when the site is inside the umbra or antumbra (|L2| > m) at t
  bool converged = true; // false: no maximum found within 100 passes (see findLocalMaximum)
};

// The instant at which the site is nearest the shadow axis: Newton passes from tStart until
// the step is 0.00001 h or less. A case that has not converged after 100 passes, or whose
// numbers stop being finite, returns converged = false with t = tStart, magnitude -1,
// altitude -90 and central 0, so that no magnitude test can pass it; the LocalState then
// holds the evaluation at tStart.
LocalMaximum findLocalMaximum(LocalContext& ctx, double tStart, double deltaT);

enum class ContactKind {
  kPenumbra,  // first and last contact, radius L1
  kUmbra,     // second and third contact, radius |L2|
};

// Given:     tMax   the instant of maximum (hours TD from t0); sign -1 the contact before it,
//                   +1 the one after it; kind which shadow.
// Returned:  true, with t (hours TD from t0) and altitude (the Sun's, degrees) of the contact;
//            false when the site is not reached by that shadow, or no solution is found within
//            100 passes, or the solution lies on the other side of the maximum or more than 12
//            hours from it. On false t and altitude are left as they were.
bool solveContact(LocalContext& ctx, double tMax, double deltaT, int16_t sign, ContactKind kind,
                  double& t, double& altitude);

// The Sun's altitude in degrees at the last evaluation, from the geodetic latitude.
double sunAltitude(const LocalContext& ctx);

// Position angle, degrees in [0, 360), of the direction (u east, v north); a tiny negative
// angle gives 0, never 360.
double positionAngleDegrees(double u, double v);
// P counted from the zenith whose position angle is gamma (degrees): P - gamma brought into
// [0, 360]; 360 only when P - gamma is exactly 360.
double zenithPositionAngle(double P, double gamma);

}  // namespace saku
