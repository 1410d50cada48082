// The path of an eclipse for the exchange files, solved to convergence on the Earth's
// ellipsoid: every curve of the path map, each point solved to the last bits (kConverged),
// with its vertices placed along the curve so that the polyline between them stays within a
// stated distance of the true curve, and with the ends of every curve solved:
//   central line, umbral and penumbral limits  to the instants where they reach the Earth's
//                      outline (sunrise and sunset), where they meet the sunrise/sunset curve
//                      of their shadow;
//   sunrise/sunset curve  closed through the contacts of the penumbra with the outline;
//   maximum at sunrise/sunset  to where it meets the sunrise/sunset curve, and cut where the
//                      Sun's local hour angle changes sign (sunrise to sunset);
//   umbral limits      named north or south by the side they lie on at each instant, cut
//                      where they cross the central line (a hybrid's transitions);
//   crossings of the antimeridian solved on the curve.
// The umbral path and the zone of partial eclipse are polygons: each shadow's limits closed
// by the curves where its edge meets the outline (the edge of the region the shadow sweeps
// at sunrise and sunset); a zone around a pole is closed through the pole (RFC 7946 3.1.9).
//
// Units: as path_features.h (degrees east in -180..180, degrees north, t hours TD from t0);
// tolerance kilometres along the ground.
#pragma once

#include <vector>

#include "besselian/besselian_state.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/path_features.h"

namespace saku {

// The distance from the true curve within which the exchange files keep their polylines.
inline constexpr double kPathToleranceKm = 0.1;

// Given:     core   record set, its deltaT in frame.deltaT; the plotter is not used (the
//                   solvers run quietly) and is back in place afterwards
//            frame  the path's frame (solvePathFrame): its contacts bound the search and its
//                   greatest eclipse is the point feature
//            toleranceKm  the largest distance of the polyline from the true curve
// Returned:  the features in the order of PathFeatureKind, each present only when it has
//            something to show. Evaluates the elements at many instants (core.state is left
//            at some instant of the path).
std::vector<PathFeature> convergedPathFeatures(BesselianCore& core, const PathFrame& frame,
                                               double toleranceKm);

}  // namespace saku
