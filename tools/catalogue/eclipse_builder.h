// One lunation: is there a solar eclipse, and if so its full element record.
// Part of the catalogue builder, AGPL-3.0-or-later because it links the Swiss Ephemeris
// (see README.md).
#pragma once

#include <string>

#include "catalogue/eclipse_record.h"

namespace saku::builder {

// Worst least-squares residual of each fitted element over the samples t0-3 h .. t0+3 h.
struct FitResiduals {
  double x = 0, y = 0;  // Earth radii
  double d = 0;         // degrees
  double mu = 0;        // degrees
  double l1 = 0, l2 = 0;  // Earth radii
  void merge(const FitResiduals& o);
};

enum class LunationResult { kNoEclipse, kEclipse, kFailed };

// Given:   lunation  lunation number (0 = new moon of 2000 Jan 6). The calling thread must
//                    have called useEphemerisDirectory.
// Returned:    kEclipse with *record filled (all 31 fields) and *residuals the worst fit
//              residuals of this eclipse; kNoEclipse when the penumbra misses the Earth;
//              kFailed with *error when the ephemeris failed.
LunationResult buildLunation(int lunation, EclipseRecord* record, FitResiduals* residuals,
                             std::string* error);

}  // namespace saku::builder
