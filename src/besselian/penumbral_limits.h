// The edges of the partial eclipse at one instant: the two limits of the penumbra, the curves
// where the eclipse begins or ends at sunrise/sunset, and the curves of maximum eclipse at
// sunrise/sunset. Each call plots at most one dot through core.plotter and hands back the
// point it plotted.
//
// Units: side +1 or -1 picks one of the two points of each construction; deltaT seconds
// (only the longitude depends on it); the point in degrees, longitude EAST positive (for the
// sunrise/sunset curves a latitude on the sphere). On kNoPoint the point is untouched.
//
// ORDER OF CALLS: none of these evaluates the elements. They read core.state as left by
// centralLinePoint (central_line.h) at the same instant; call them after it, and after the
// umbral limits, in the same time step. A point that does not exist returns kNoPoint and draws
// nothing; there is no other effect.
#pragma once

#include <cstdint>

#include "besselian/besselian_state.h"

namespace saku {

// Limit of the penumbra on the ellipsoid, solved in the map's three passes (kPenumbralMapPasses).
// kNoPoint when the edge of the cone misses the Earth on that side.
PointStatus penumbralLimitPoint(BesselianCore& core, int16_t side, double deltaT, GeoPoint& point);

// Where the penumbra's edge (radius l1 about the axis) cuts the Earth's limb, taken as the
// unit circle; the latitude is found on a sphere. Side +1 and -1 are the two intersections
// either side of the axis direction. kNoPoint when the circles do not cut (including a
// penumbra lying wholly on the disc), or when the point is within 1e-6 of the limb's pole
// (xi = 0) or sin d is within 1e-6 of zero.
PointStatus sunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT, GeoPoint& point);

// The limb point on the line through the axis along the direction of the shadow's motion
// relative to the Earth; on a sphere. kNoPoint when the line misses the limb, when that limb
// point lies outside the penumbra, or when xi or -eta*sin d is within 1e-5 of zero.
PointStatus maxAtSunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT,
                                    GeoPoint& point);

// The path map's refinements: the penumbral limit in three passes, the limb curves by the
// construction on a sphere.
inline constexpr Refinement kPenumbralMapPasses{3, 0.0};
inline constexpr Refinement kLimbMapConstruction{0, 0.0};

// The same three curves to a chosen refinement (the map's above, or kConverged). With a
// tolerance the limb curves are solved on the Earth's outline ξ² + (η/ρ1)² = 1 (ζ1 = 0) and
// their latitude is geodetic, as for every other curve:
//   sunrise/sunset        where the penumbra's edge, radius L1 = l1 - zeta*tanF1, cuts the
//                         outline; side +1 the crossing counterclockwise of the outline's point
//                         nearest the axis (as the map's side +1), side -1 the other;
//   maximum at sunrise/   the outline points at which the distance from the axis is least at
//   sunset                that instant for an observer turning with the Earth (the relative
//                         motion is perpendicular to the line from the axis), each taken from
//                         the map's construction of the same side; where the two roots by it
//                         meet (the line of the motion leaving the limb) the curve ends at
//                         their double root, and beyond, where the rate keeps its sign over
//                         the extreme between them, there is no point.
// margin (when not null; converged only): for the limit as coneLimitPoint (cone_limit.h);
// for sunrise/sunset L1 minus the distance from the axis of the outline point nearest it (as
// shadowEdgeOnOutline takes it) (>= 0 while the edge cuts the outline: 0 where the curve
// closes at a contact); for the maximum L1 minus the distance of its point from the axis
// (>= 0 inside the penumbra: 0 where the curve ends on the sunrise/sunset curve). Each is
// continuous in time through those ends.
PointStatus penumbralLimitPoint(BesselianCore& core, int16_t side, double deltaT,
                                const Refinement& refine, GeoPoint& point,
                                double* margin = nullptr);
// The limit's second root near the limb (coneLimitInnerPoint, cone_limit.h), converged:
// where the penumbra grazes the Earth (near the poles, and where the limit nears the
// sunrise/sunset curve at a low Sun) its limit turns back at a cusp and runs on to the limb;
// this is that stretch. kNoPoint elsewhere (point untouched).
PointStatus penumbralLimitInnerPoint(BesselianCore& core, int16_t side, double deltaT,
                                     const Refinement& refine, GeoPoint& point);
PointStatus sunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT,
                               const Refinement& refine, GeoPoint& point,
                               double* margin = nullptr);
PointStatus maxAtSunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT,
                                    const Refinement& refine, GeoPoint& point,
                                    double* margin = nullptr);

enum class Shadow { kUmbra, kPenumbra };

// Where the edge of a shadow cuts the Earth's outline at the current instant, on the ellipse
// (the sunrise/sunset curve for the penumbra; for the umbra the edge of the path where it
// begins at sunrise and ends at sunset), radius |l2 - zeta*tanF2| or l1 - zeta*tanF1; side
// and margin as for the converged sunriseSunsetPoint; solved to `tolerance` radians along the
// outline. Plots one dot when found. distanceRate (when not null): the rate of change of the
// squared distance between the axis and the point turning with the Earth, Earth radii^2 per
// hour (below 0: the shadow is coming over the point, the eclipse begins there).
// The outline point "nearest the axis" of the margin is, for these two, the point where the
// edge comes farthest over the outline (the squared distance less the squared radius least),
// a few 1e-5 radians from the nearest for the radius's slight change along the outline: there
// the two crossings meet as the margin comes to 0.
PointStatus shadowEdgeOnOutline(BesselianCore& core, Shadow shadow, int16_t side, double deltaT,
                                double tolerance, GeoPoint& point, double* margin = nullptr,
                                double* distanceRate = nullptr);

// The same crossing as the outline's angle, without plotting: P radians from +eta1 towards
// +xi (the outline point xi = sin P, eta = rho1*cos P), reading s (evaluated) and r (tanF1,
// tanF2). Side, tolerance and margin as above; P untouched on kNoPoint.
PointStatus shadowEdgeOutlineAngle(const BesselianState& s, const EclipseRecord& r,
                                   Shadow shadow, int16_t side, double tolerance, double& P,
                                   double* margin = nullptr);

// The point of the Earth's outline where the two crossings of a shadow's edge with the
// outline meet (at the contacts; nearest the shadow axis as for shadowEdgeOnOutline) at the
// current instant, with margin as for shadowEdgeOnOutline. Plots one dot. Always kPointFound.
PointStatus outlinePointNearestAxis(BesselianCore& core, Shadow shadow, double deltaT,
                                    GeoPoint& point, double& margin);

// For callers that only draw.
inline PointStatus penumbralLimitPoint(BesselianCore& core, int16_t side, double deltaT) {
  GeoPoint ignored;
  return penumbralLimitPoint(core, side, deltaT, ignored);
}
inline PointStatus sunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT) {
  GeoPoint ignored;
  return sunriseSunsetPoint(core, side, deltaT, ignored);
}
inline PointStatus maxAtSunriseSunsetPoint(BesselianCore& core, int16_t side, double deltaT) {
  GeoPoint ignored;
  return maxAtSunriseSunsetPoint(core, side, deltaT, ignored);
}

}  // namespace saku
