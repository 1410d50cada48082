// The Besselian elements of the current eclipse evaluated at one instant, and the geometry
// core that owns that single current state.
//
// Units, on which every formula of the core relies:
//   t        hours of dynamical time (TD) counted from the record's t0
//   x, y     Earth equatorial radii on the fundamental plane
//   d        RADIANS (the record holds degrees); dRate and muRate RADIANS per hour
//   mu       DEGREES, never reduced to a range
//   deltaT   seconds (only the longitude of a point depends on it)
#pragma once

#include <cstdint>

#include "besselian/plotter.h"
#include "catalogue/eclipse_record.h"

namespace saku {

struct BesselianState {
  double x = 0, y = 0;        // Earth radii
  double d = 0;               // radians
  double mu = 0;              // degrees
  double l1 = 0, l2 = 0;      // penumbral / umbral radius on the fundamental plane, Earth radii
  double xRate = 0, yRate = 0;  // Earth radii per hour
  double dRate = 0;           // radians per hour
  double muRate = 0;          // radians per hour
  double l1Rate = 0, l2Rate = 0;  // Earth radii per hour
  double rho1 = 0, rho2 = 0;
  double sinD = 0, cosD = 0;
  double sinD1 = 0, cosD1 = 0;
  double sinD1MinusD2 = 0, cosD1MinusD2 = 0;
  double aPen = 0, aUmb = 0, b = 0, cPen = 0, cUmb = 0;
};

// A geographic point: degrees, longitude EAST positive, geodetic latitude north positive.
struct GeoPoint {
  double longitude = 0;
  double latitude = 0;
};

// How far a curve solver refines its point. The path map plots each curve with the fixed
// passes it has always made (a dot needs no more); the exchange files ask for the point to
// convergence.
//   passes     tolerance 0: exactly this many passes; otherwise the most that are made
//   tolerance  0, or the change of the solved quantities (Earth radii and radians) below which
//              a pass counts as converged and the solver stops
// For the limb curves (sunrise/sunset, maximum at sunrise/sunset) tolerance 0 is the map's
// construction on a spherical Earth; any tolerance solves on the Earth's outline, the ellipse
// xi^2 + (eta/rho1)^2 = 1, with geodetic latitude.
struct Refinement {
  int passes = 0;
  double tolerance = 0;
};

// The exchange files' refinement: on to the last bits of a double.
inline constexpr Refinement kConverged{100, 1e-13};

// Result of a point solver: 1 the point exists and was plotted, -1 none at this instant.
using PointStatus = int16_t;
constexpr PointStatus kPointFound = 1;
constexpr PointStatus kNoPoint = -1;

// The geometry core's own state: the record it reads, the one current evaluation, the umbra
// radius kept from the last central point, and where it draws.
struct BesselianCore {
  const EclipseRecord* record = nullptr;  // the current eclipse (owned by the catalogue)
  Plotter* plotter = nullptr;             // never null while solving (use a NullPlotter)
  BesselianState state;                   // overwritten by every evaluateElements
  double keptUmbraRadius = 0;             // L2 at the last central point found, Earth radii
};

}  // namespace saku
