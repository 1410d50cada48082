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
