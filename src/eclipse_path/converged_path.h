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

#include <cstddef>
#include <memory>
#include <vector>

#include "besselian/besselian_state.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/path_features.h"
#include "eclipse_path/path_tasks.h"

namespace saku {

// The distance from the true curve within which the exchange files keep their polylines.
inline constexpr double kPathToleranceKm = 0.1;

// Given:     core   record set, its deltaT in frame.deltaT; only read (each task solves on a
//                   copy of its own, with a plotter that draws nothing)
//            frame  the path's frame (solvePathFrame): its contacts bound the search and its
//                   greatest eclipse is the point feature
//            toleranceKm  the largest distance of the polyline from the true curve
//            threads  at most this many threads solve the curves (the features are the same
//                   whatever the number)
// Returned:  the features in the order of PathFeatureKind, each present only when it has
//            something to show.
std::vector<PathFeature> convergedPathFeatures(BesselianCore& core, const PathFrame& frame,
                                               double toleranceKm,
                                               std::size_t threads = pathThreads());

// The same on workers already started.
std::vector<PathFeature> convergedPathFeatures(PathWorkers& workers, const BesselianCore& core,
                                               const PathFrame& frame, double toleranceKm);

// The work of convergedPathFeatures as tasks, for a caller that runs other tasks beside them
// (path_extras.h): run the tasks (runPathTasks), then take the features.
class ConvergedPathWork {
 public:
  ConvergedPathWork(const BesselianCore& core, const PathFrame& frame, double toleranceKm);
  ~ConvergedPathWork();
  ConvergedPathWork(const ConvergedPathWork&) = delete;
  ConvergedPathWork& operator=(const ConvergedPathWork&) = delete;

  // The tasks, which refer to this object; their `after` count from the first of them.
  std::vector<PathTask> tasks();
  // After tasks() was called: the task that gathers the lines, and the central line as it will
  // be given (null when there is none), for a task of the caller's after that one to add to;
  // nothing else touches the line then.
  std::size_t linesTask() const;
  PathFeature* centralLine();
  // After every task has ended: the features, as convergedPathFeatures gives them.
  std::vector<PathFeature> features();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace saku
