// The curve of equal magnitude at the maximum: the places whose eclipse, at its maximum (the
// instant the place is nearest the shadow axis), covers the given fraction of the Sun's
// diameter, magnitude = (L1 - m)/(L1 + L2) as the local circumstances give it.
//
// At its maximum a place lies at m = L1 - M (L1 + L2) from the axis, the radius of a cone of
// its own: l = l1 - M (l1 + l2), tan f = tanF1 - M (tanF1 + tanF2), with its rate terms a and c
// as the umbra's and the penumbra's. So the curve at an instant is the limit of that cone, the
// scheme of the penumbral limits (M = 0 is the penumbral limit itself), solved to convergence.
// The curve exists where that point is on the Earth: where it reaches the Earth's outline the
// maximum is at sunrise or sunset, and the curve ends (on the curve of maximum at sunrise or
// sunset). Near there the points of one instant can be several: the curve folds back where two
// of them meet, and runs on to the Earth's outline. So the curve is followed by continuity in
// the plane of the instant and the height, not as the n-th point of each instant.
//
// Units: t hours TD from t0; deltaT seconds; places degrees east and north.
#pragma once

#include <cstdint>
#include <vector>

#include "besselian/besselian_state.h"
#include "besselian/cone_limit.h"

namespace saku {

// Given:     the state evaluated at the instant; magnitude M (a fraction of the Sun's
//            diameter, below 1 + the ratio of the diameters).
// Returned:  the cone of that magnitude.
ShadowCone magnitudeCone(const BesselianState& s, const EclipseRecord& r, double magnitude);

// The level of an isoline: a magnitude, or an obscuration (the fraction of the Sun's area
// covered), whose magnitude at a place depends on the place's ratio of the diameters
// (L1 - L2)/(L1 + L2), at its own height.
struct IsolineLevel {
  double value = 0;
  bool area = false;
};

// Given:     area, a fraction of the Sun's area (0..1); ratio the Moon/Sun ratio of the
//            diameters; guess a magnitude near the answer (or any in 0..1).
// Returned:  the magnitude whose covered area is `area` at this ratio (Newton's steps from
//            the guess, kept within the bracket of the answer), to the last digits.
double magnitudeOfArea(double area, double ratio, double guess = 0.5);

// One point of an isoline's curve in the plane of the instant and the height: t hours TD
// from t0, zeta the height of its point above the fundamental plane (Earth radii).
struct IsolineNode {
  double t = 0, zeta = 0;
  bool night = false;  // below the Earth's outline (zeta1 < 0) at t: see IsolineArc
};

// A stretch of an isoline's curve between its folds (the instants where two of its points
// meet and go): nodes in the curve's order, their instants rising or falling all along;
// slope the sign of the gap's rate in the height at its points (0 where not known). Its last
// nodes may be night nodes: the stretch by which a line runs on past the Earth's outline, its
// points below it at their instants (the Sun under the horizon) and above it at their maxima
// (the places nearest the axis some seconds from there).
struct IsolineArc {
  std::vector<IsolineNode> nodes;
  int slope = 0;
};

// A curve of an isoline on one side of the axis, from one end to the other (where its point
// reaches the Earth's outline, the maximum at sunrise or sunset): its stretches in order, each
// beginning where the one before ends (at a fold, the same node).
struct IsolineCurve {
  std::vector<IsolineArc> arcs;
};

// Given:     level; side +1 or -1; tA, tB the instants searched (hours TD from t0); scan the
//            step of the search (hours); deltaT seconds.
// Returned:  every curve of the level on that side that has a point at an instant of the
//            search: at each such instant the points (the roots of the height of the cone's
//            limit less the height assumed, from the top down) are counted, and a point that
//            no curve found before runs through is followed both ways, by continuity in the
//            plane of the instant and the height, round its folds to its ends. An end is where
//            the place's maximum (its least distance from the axis) is on the Earth's outline,
//            as on the curves of maximum at sunrise/sunset: a little before the point reaches
//            the outline, or a little past it (a night stretch). Nodes up to 0.08 apart (hours
//            or Earth radii); the ends and folds solved to the last digits.
// Notes:     evaluates the elements of core at instants of its own.
std::vector<IsolineCurve> isolineCurves(BesselianCore& core, const IsolineLevel& level,
                                        int16_t side, double tA, double tB, double scan,
                                        double deltaT);

// Given:     an arc of isolineCurves' (with the same level and side); t an instant within its
//            nodes' (hours TD from t0).
// Returned:  kPointFound with the place of the arc's point at that instant, the root of the
//            height nearest the arc's nodes there (from the height between them, on the side
//            its slope gives), the magnitude at the place's own height and ratio of diameters;
//            kNoPoint when there is none on the Earth. Draws nothing.
// Notes:     evaluates the elements of core at t.
PointStatus isolineArcPoint(BesselianCore& core, const IsolineLevel& level, int16_t side,
                            const IsolineArc& arc, double t, double deltaT, GeoPoint& point);

// Given:     as isolineArcPoint, a node of one of the curves.
// Returned:  kPointFound with the place of the node; kNoPoint when it is off the Earth.
PointStatus isolineNodePoint(BesselianCore& core, const IsolineLevel& level, int16_t side,
                             const IsolineNode& node, double deltaT, GeoPoint& point);

}  // namespace saku
