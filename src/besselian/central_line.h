// The central line and the two limits of the umbra (or antumbra) at one instant.
//
// Units: t hours TD from t0; deltaT seconds; GeoPoint degrees, longitude EAST positive,
// geodetic latitude. Radii (L2) in Earth equatorial radii.
//
// ORDER OF CALLS within one time step of the path map. centralLinePoint is the only solver
// here that evaluates the elements; everything after it works on the state it left:
//   centralLinePoint(t)                 evaluates at t (whether or not a point exists)
//   centralUmbraRadius()                for a hybrid eclipse, to choose the colour
//   umbralLimitPoint(+1), (-1)          reuse that evaluation
//   penumbralLimitPoint(+1), (-1)       (penumbral_limits.h) reuse it too
//   sunriseSunsetPoint(+1), (-1)
//   maxAtSunriseSunsetPoint(+1), (-1)
// Any evaluateElements in between (a local computation, a contact) changes the instant that
// the later solvers see.
#pragma once

#include <cstdint>

#include "besselian/besselian_state.h"

namespace saku {

// Characteristics of the path at a central point.
struct CentralDetails {
  double ratio = 0;     // magnitude on the central line, (L1 - L2)/(L1 + L2)
  double duration = 0;  // 2*L2/n in HOURS, signed: negative total, positive annular
  double width = 0;     // path width in km, never negative
  double gamma = 0;     // sqrt(x^2 + y^2) in Earth radii, negative when y < 0
};

// Given:     t hours TD from t0; deltaT seconds.
// Returned:  kPointFound with `point` (the place where the shadow axis meets the Earth),
//            plotted as one dot; core.keptUmbraRadius = L2 at that point.
//            kNoPoint when the axis misses the Earth (1 - x^2 - (y/rho1)^2 < 0; exactly 0 is
//            a point on the limb and accepted): nothing drawn, `point` and the kept L2 untouched.
// Notes:     evaluates the elements at t in every case; see the order of calls above.
PointStatus centralLinePoint(BesselianCore& core, double t, double deltaT, GeoPoint& point);

// L2 = l2 - zeta*tanF2 at the last central point found (Earth radii): zero or below where the
// eclipse is total there, above zero where annular. 0 before the first central point.
double centralUmbraRadius(const BesselianCore& core);

// The same central point as centralLinePoint, marked with a circle when mark == 1 (no dot),
// with the characteristics of the path. Evaluates at t. On kNoPoint nothing is written:
// `point`, `details` and the kept L2 stay as they were.
PointStatus centralPointDetails(BesselianCore& core, double t, double deltaT, int16_t mark,
                                GeoPoint& point, CentralDetails& details);

// Given:     side +1 or -1; deltaT seconds; the state left by centralLinePoint at this instant.
// Returned:  kPointFound with `point`, plotted as one dot; kNoPoint (nothing drawn, `point`
//            untouched) when the edge of the cone misses the Earth on that side.
// Notes:     does not evaluate. Solved in the map's two passes (kUmbralMapPasses). Side +1
//            lies north of the central line for a total eclipse (L2 < 0) and south of it for
//            an annular one (L2 > 0); side -1 the other way.
PointStatus umbralLimitPoint(BesselianCore& core, int16_t side, double deltaT, GeoPoint& point);

// The same, also giving `radius`, L = l2 - zeta*tanF2 at the limit point (Earth radii):
// negative where the eclipse is total there. The point lies north of the central line when
// -L*side > 0. Untouched on kNoPoint.
PointStatus umbralLimitPoint(BesselianCore& core, int16_t side, double deltaT, GeoPoint& point,
                             double& radius);

// The path map's refinement of the umbral limits: two passes, the first on the radius at the
// fundamental plane, the second on the radius at the height of the first estimate.
inline constexpr Refinement kUmbralMapPasses{2, 0.0};

// The same to a chosen refinement (kUmbralMapPasses above, or kConverged); `margin` as
// coneLimitPoint gives it (cone_limit.h). Nothing is plotted, and point and radius are
// untouched, on kNoPoint.
PointStatus umbralLimitPoint(BesselianCore& core, int16_t side, double deltaT,
                             const Refinement& refine, GeoPoint& point, double& radius,
                             double* margin = nullptr);

// The limit's second root near the limb (coneLimitInnerPoint, cone_limit.h), converged:
// where the umbra grazes the Earth its limit turns back at a cusp and runs on to the limb;
// this is that stretch. kNoPoint elsewhere. Nothing is plotted, and point and radius are
// untouched, on kNoPoint.
PointStatus umbralLimitInnerPoint(BesselianCore& core, int16_t side, double deltaT,
                                  const Refinement& refine, GeoPoint& point, double& radius);

}  // namespace saku
