#include "eclipse_path/magnitude_isoline.h"

#include <cmath>

#include "besselian/elements.h"

namespace saku {

ShadowCone magnitudeCone(const BesselianState& s, const EclipseRecord& r, double magnitude) {
  const double M = magnitude;
  const double l = s.l1 - M * (s.l1 + s.l2);
  const double tanF = r.tanF1 - M * (r.tanF1 + r.tanF2);
  const double lRate = s.l1Rate - M * (s.l1Rate + s.l2Rate);
  // As the rate terms of the umbra and the penumbra (elements.cpp), for this cone.
  const double a = -lRate - s.muRate * s.x * tanF * s.cosD;
  const double c = s.xRate + s.muRate * s.y * s.sinD + s.muRate * l * tanF * s.cosD;
  return ShadowCone{l, tanF, a, c};
}

PointStatus magnitudeIsolinePoint(const BesselianCore& core, double magnitude, int16_t side,
                                  double deltaT, GeoPoint& point, double* ratio) {
  const BesselianState& s = core.state;
  const EclipseRecord& r = *core.record;
  double phi1 = 0, H = 0, L = 0;
  if (!coneLimitPoint(s, magnitudeCone(s, r, magnitude), side, kConverged, phi1, H, L))
    return kNoPoint;
  point = toGeographic(core, phi1, H, deltaT);
  if (ratio != nullptr) {
    // The height of the point from its cone's radius there.
    const double tanF = r.tanF1 - magnitude * (r.tanF1 + r.tanF2);
    const double l = s.l1 - magnitude * (s.l1 + s.l2);
    const double zeta = tanF != 0.0 ? (l - L) / tanF : 0.0;
    const double L1 = s.l1 - zeta * r.tanF1, L2 = s.l2 - zeta * r.tanF2;
    *ratio = (L1 - L2) / (L1 + L2);
  }
  return kPointFound;
}

}  // namespace saku
