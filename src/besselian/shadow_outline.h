// Where the Moon's shadow lies on the Earth at one instant: the outline of the umbra (or
// antumbra) and of the penumbra on the surface, and the point that has the Sun overhead.
//
// Units: t hours TD from t0; deltaT seconds (only longitudes depend on it); GeoPoint degrees,
// longitude EAST positive (it may lie slightly beyond +180, as the other solvers give it),
// geodetic latitude north positive.
#pragma once

#include <vector>

#include "besselian/besselian_state.h"

namespace saku {

// The outline of one shadow cone on the Earth, as runs of points in the order of their
// position angle on the fundamental plane (north through east). Where the cone's edge leaves
// the Earth's disc the outline is broken: each run is a piece that lies on the Earth.
struct ShadowOutline {
  std::vector<std::vector<GeoPoint>> pieces;
  bool closed = false;  // the whole edge lies on the Earth: one piece, a closed ring
};

enum class ShadowKind { kUmbra, kPenumbra };

// The cone's edge in one direction: the point at the cone's radius at its own height.
struct ShadowEdgePoint {
  GeoPoint place;          // meaningful where margin >= 0
  double margin = 0;       // below 0 off the Earth's day side (see shadowEdgePoint)
  double xi = 0, eta1 = 0; // the point on the fundamental plane (eta1 = eta/rho1)
};

// Given:     core.state evaluated at the instant; kind; q the position angle on the
//            fundamental plane (radians, north through east); deltaT seconds; second: the
//            other crossing (below).
// Returned:  the edge point in that direction: where the cone's line in that direction,
//            its radius |l - zeta tan f| at the height zeta, meets the Earth (solved in
//            closed form, a quadratic in zeta), the crossing of the higher Sun.
// Notes:     does not evaluate. Near the Earth's outline the line can meet the Earth's day
//            side twice: the edge folds back there (the outline of the shadow on the ground
//            turns back in q) and its second crossing runs on from the fold to the outline,
//            where the Sun is on the horizon. margin is zeta1 |zeta1| of the crossing asked for
//            (1 - xi^2 - eta1^2 where it has the Sun up), and where the line misses the Earth
//            1 less the least square of its distance from the Earth's centre (below 0); so the
//            point is on the Earth's day side where margin >= 0, and margin passes 0 where the
//            edge reaches the Earth's outline.
ShadowEdgePoint shadowEdgePoint(const BesselianCore& core, ShadowKind kind, double q,
                                double deltaT, bool second = false);

// The point of the Earth's outline (the day/night line) at angle P (radians, from +eta1
// towards +xi): xi = sin P, eta1 = cos P, zeta1 = 0. Does not evaluate.
GeoPoint earthOutlinePoint(const BesselianCore& core, double P, double deltaT);

// Whether the cone touches the Earth at the current state: some direction's edge point lies
// on the Earth (checked every 1/64 of a turn, then about the largest margin found).
// offTheEarth (when not null): a direction whose edge point is off the Earth where one among
// those checked is (else 0). Does not evaluate; needs no Delta T (it places no point).
bool shadowTouchesEarth(const BesselianCore& core, ShadowKind kind,
                        double* offTheEarth = nullptr);

// Given:     core.record the current eclipse; t hours TD from t0; deltaT seconds;
//            kind the umbra (radius l2, also the antumbra) or the penumbra (l1);
//            samples the number of position angles, 8 or more, evenly spaced from 0.
// Returned:  the outline, the radius taken at the height of each point on the ellipsoid
//            (L = l - zeta tan f, refined until it moves by less than 1e-12 Earth radii or
//            after eight passes); empty when the cone misses the Earth at that instant.
// Notes:     evaluates the elements at t (core.state is left at t).
ShadowOutline shadowOutline(BesselianCore& core, double t, double deltaT, ShadowKind kind,
                            int samples);

// Given:     core.record the current eclipse; t hours TD from t0; deltaT seconds.
// Returned:  where the line from the Earth's centre towards the Sun (the shadow axis'
//            direction) meets the surface: the centre of the day side, the pole of the
//            day/night line (its geodetic latitude; the Sun's geodetic zenith is within 0.2
//            degrees of it).
// Notes:     evaluates the elements at t.
GeoPoint subsolarPoint(BesselianCore& core, double t, double deltaT);

}  // namespace saku
