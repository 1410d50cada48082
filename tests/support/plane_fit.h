// The centre of a shadow's outline on the fundamental plane, fitted to points of it: for tests
// that check where the outlines the program draws are centred.
#pragma once

#include <cmath>
#include <vector>

namespace saku {

struct PlanePoint {
  double x, y, radius;  // Earth radii: a point on the plane and the shadow's radius at its height
};

// The centre of the circles through the points, each of its point's radius (least squares,
// Gauss-Newton from their mean).
inline void fittedCentre(const std::vector<PlanePoint>& points, double& cx, double& cy) {
  cx = cy = 0;
  for (const PlanePoint& p : points) cx += p.x / points.size(), cy += p.y / points.size();
  for (int pass = 0; pass < 20; ++pass) {
    double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
    for (const PlanePoint& p : points) {
      const double dx = p.x - cx, dy = p.y - cy, d = std::hypot(dx, dy);
      const double r = d - p.radius, jx = -dx / d, jy = -dy / d;
      a11 += jx * jx, a12 += jx * jy, a22 += jy * jy, b1 += jx * r, b2 += jy * r;
    }
    const double det = a11 * a22 - a12 * a12;
    cx -= (a22 * b1 - a12 * b2) / det;
    cy -= (a11 * b2 - a12 * b1) / det;
  }
}

}  // namespace saku
