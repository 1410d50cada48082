// The classical construction of the Besselian elements (Explanatory Supplement to the
// Astronomical Almanac, 1961, chapter 9; Meeus, Elements of Solar Eclipses 1951-2200).
// Part of the catalogue builder (AGPL-3.0-or-later, see README.md).
#include "shadow_axis.h"

#include <cmath>

namespace saku::builder {
namespace {
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kArcsecPerRadian = 206264.80624709636;
}  // namespace

InstantElements instantElements(const EquatorialPlace& sun, const EquatorialPlace& moon,
                                double siderealDeg) {
  const double auInRadii = kAstronomicalUnitKm / kEarthRadiusKm;
  auto cartesian = [&](const EquatorialPlace& p, double v[3]) {
    const double a = p.raDeg * kDegToRad, d = p.decDeg * kDegToRad;
    const double r = p.distanceAu * auInRadii;
    v[0] = r * std::cos(d) * std::cos(a);
    v[1] = r * std::cos(d) * std::sin(a);
    v[2] = r * std::sin(d);
  };
  double S[3], M[3], G[3];
  cartesian(sun, S);
  cartesian(moon, M);
  for (int i = 0; i < 3; ++i) G[i] = S[i] - M[i];
  const double g = std::sqrt(G[0] * G[0] + G[1] * G[1] + G[2] * G[2]);
  const double axisRa = std::atan2(G[1], G[0]);
  const double axisDec = std::asin(G[2] / g);

  const double am = moon.raDeg * kDegToRad, dm = moon.decDeg * kDegToRad;
  const double rm = moon.distanceAu * auInRadii;
  const double sd = std::sin(axisDec), cd = std::cos(axisDec);
  const double h = am - axisRa;
  InstantElements e;
  e.x = rm * std::cos(dm) * std::sin(h);
  e.y = rm * (std::sin(dm) * cd - std::cos(dm) * sd * std::cos(h));
  e.z = rm * (std::sin(dm) * sd + std::cos(dm) * cd * std::cos(h));
  e.d = axisDec / kDegToRad;

  // Cones tangent to the Sun and the Moon: f1 outer (penumbra), f2 inner (umbra).
  const double sunRadius = kSunSemidiameterAtUnitDistanceArcsec / kArcsecPerRadian * auInRadii;
  const double sinF1 = (sunRadius + kMoonRadiusPenumbra) / g;
  const double sinF2 = (sunRadius - kMoonRadiusUmbra) / g;
  const double cosF1 = std::sqrt(1.0 - sinF1 * sinF1);
  const double cosF2 = std::sqrt(1.0 - sinF2 * sinF2);
  e.tanF1 = sinF1 / cosF1;
  e.tanF2 = sinF2 / cosF2;
  e.l1 = e.z * e.tanF1 + kMoonRadiusPenumbra / cosF1;
  e.l2 = e.z * e.tanF2 - kMoonRadiusUmbra / cosF2;

  double mu = std::fmod(siderealDeg - axisRa / kDegToRad, 360.0);
  if (mu < 0.0) mu += 360.0;
  e.mu = mu;
  return e;
}

}  // namespace saku::builder
