// What the exchange files carry beyond the curves of the path map: along the central line the
// duration of the central phase, the path width and the Sun's altitude and azimuth at every
// vertex (with a vertex at every whole minute of UT); greatest duration; the curves of equal
// magnitude at the maximum; and the outlines of the umbra and the penumbra at fixed instants.
//
// Units: as path_features.h; steps hours; tolerance kilometres along the ground.
#pragma once

#include <cstddef>
#include <vector>

#include "besselian/besselian_state.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/path_features.h"
#include "eclipse_path/path_tasks.h"

namespace saku {

// The outlines of the shadows keep within this distance of the true outline: they show where
// the shadows are at an instant, and a penumbra's is some 20,000 km round.
inline constexpr double kOutlineToleranceKm = 1.0;

struct PathExtras {
  // The values of the isolines (fractions of the Sun's diameter; or of its area when
  // quantity is kObscuration), each above 0 and below 1; empty for none.
  std::vector<double> isolines{0.2, 0.4, 0.6, 0.8};
  IsolineQuantity quantity = IsolineQuantity::kMagnitude;
  // The outlines at every whole multiple of this step of UT from the first to the last
  // penumbral contact; 0 for none.
  double outlineStepHours = 10.0 / 60.0;
};

// Given:     core (record set; its plotter is not used); frame the path's frame; features
//            as convergedPathFeatures gives them; toleranceKm as for those curves.
// Returned:  features with the central line's details and its whole-minute vertices, then
//            greatest duration, the isolines (one feature per value, those that exist) and
//            the outlines (within kOutlineToleranceKm) (instant by instant, the umbra's before the penumbra's), in the
//            order of PathFeatureKind.
//            The core is only read (each task solves on a copy of its own); at most
//            `threads` threads solve (the features are the same whatever the number).
void addPathExtras(BesselianCore& core, const PathFrame& frame, const PathExtras& extras,
                   double toleranceKm, std::vector<PathFeature>& features,
                   std::size_t threads = pathThreads());

// convergedPathFeatures (converged_path.h) and then addPathExtras on them, in one: the same
// features, the curves and the extras solved side by side on at most `threads` threads.
std::vector<PathFeature> exchangePathFeatures(BesselianCore& core, const PathFrame& frame,
                                              const PathExtras& extras, double toleranceKm,
                                              std::size_t threads = pathThreads());
// The same on workers already started.
std::vector<PathFeature> exchangePathFeatures(PathWorkers& workers, const BesselianCore& core,
                                              const PathFrame& frame, const PathExtras& extras,
                                              double toleranceKm);

// The outline of a shadow at instant t (hours TD from t0) as polygons on the map: cut at the
// antimeridian, closed through a pole it holds; every vertex has t. Empty when the shadow does
// not touch the Earth then.
std::vector<FeatureRing> shadowOutlinePolygons(BesselianCore& core, bool umbra, double t,
                                               double deltaT, double toleranceKm);

// The isoline of one value as line parts (both sides of the axis), cut at the antimeridian;
// every vertex has the instant of the maximum there.
std::vector<FeatureRing> isolineParts(BesselianCore& core, const PathFrame& frame,
                                      IsolineQuantity quantity, double value,
                                      double toleranceKm);

}  // namespace saku
