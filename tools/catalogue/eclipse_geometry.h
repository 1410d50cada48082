// Greatest eclipse, gamma, magnitude and type from polynomial Besselian elements.
// Part of the catalogue builder (AGPL-3.0-or-later, see README.md); this file uses no ephemeris,
// so the same code judges our elements and those of a reference canon.
#pragma once

#include "catalogue/eclipse_record.h"

namespace saku::builder {

// Polynomial elements with up to cubic terms for every quantity; t in hours from t0.
struct ElementPolynomials {
  double x[4] = {};   // Earth equatorial radii
  double y[4] = {};   // Earth equatorial radii
  double d[4] = {};   // declination of the shadow axis, DEGREES
  double mu[4] = {};  // hour angle of the shadow axis, DEGREES
  double l1[4] = {};  // penumbral radius on the fundamental plane, Earth radii
  double l2[4] = {};  // umbral radius on the fundamental plane, Earth radii (< 0: total)
  double tanF1 = 0;
  double tanF2 = 0;
};

ElementPolynomials polynomialsOf(const EclipseRecord& record);

// Given:   p  elements; tStart  hours from t0 near the eclipse (within about 1 h).
// Returned:    hours from t0 of greatest eclipse, the least distance of the shadow axis from
//              the Earth's centre on the fundamental plane (minimum of x^2 + y^2).
double greatestEclipseHours(const ElementPolynomials& p, double tStart = 0.0);

// What an eclipse is, judged at and around greatest eclipse.
struct EclipseCircumstances {
  bool exists = false;     // the penumbral cone meets the Earth's ellipsoid
  int type = 0;            // EclipseType code 1-6 (0 when !exists)
  double tGreatest = 0.0;  // hours from t0
  double gamma = 0.0;      // axis distance from the Earth's centre at greatest, signed like y
  double magnitude = 0.0;  // at greatest: ratio of apparent diameters where the axis meets the
                           // Earth, else the fraction of the Sun's diameter covered at the
                           // point of the Earth nearest the axis
};

// Earth: the ellipsoid of e^2 = 0.006694385 with equatorial radius 1. Central means the axis
// meets the ellipsoid; along the central line total, annular or changing decides 2, 3 or 4;
// an axis that misses with an umbral cone that touches gives 5 (total) or 6 (annular).
EclipseCircumstances eclipseCircumstances(const ElementPolynomials& p);

}  // namespace saku::builder
