#include "local/site_circumstances.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "besselian/central_line.h"
#include "besselian/elements.h"

namespace saku {
namespace {

// The Earth of the site terms (local/sites.h): equatorial radius and polar/equatorial ratio.
constexpr double kEquatorialKm = 6378.140;
constexpr double kPolarRatio = 0.99664719;
constexpr double kMeanRadiusKm = 6371.0;

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A point of the ellipsoid (sea level), km, from east longitude and geodetic latitude.
Vec3 earthPoint(double eastLongitude, double latitude) {
  const double e2 = 1.0 - kPolarRatio * kPolarRatio;
  const double phi = latitude * kRadPerDeg, lambda = eastLongitude * kRadPerDeg;
  const double n = kEquatorialKm / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
  return {n * std::cos(phi) * std::cos(lambda), n * std::cos(phi) * std::sin(lambda),
          n * (1.0 - e2) * std::sin(phi)};
}

// The ground distance of two points, km: their chord taken onto a sphere of the mean radius
// (a few metres off within a few hundred km).
double groundDistance(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  const double chord = std::sqrt(dot(d, d));
  return 2.0 * kMeanRadiusKm * std::asin(std::min(1.0, chord / (2.0 * kMeanRadiusKm)));
}

struct CentralNearest {
  bool found = false;
  double t = 0;
  double distance = 0;
  GeoPoint point;
};

// The central point at t and its distance from the site; found false where the axis misses.
CentralNearest centralAt(LocalContext& local, double t, double deltaT, const Vec3& site) {
  CentralNearest c;
  GeoPoint p;
  if (centralLinePoint(local.core, t, deltaT, p) != kPointFound) return c;
  c.found = true;
  c.t = t;
  c.point = p;
  c.distance = groundDistance(site, earthPoint(p.longitude, p.latitude));
  return c;
}

// The point of the central line nearest the site within an hour of tMax: the best of the
// samples every two minutes, then golden-section steps around it.
//
// The best sample is found without taking every one: first every fifth (ten minutes
// apart), then those within ten minutes of the best of them, then on from the best to a
// sample that is no farther than both its neighbours. The site's distance from a line has
// one dip, and then this is the best of all the samples, the same the whole run finds
// (the instants are the run's, summed step by step as it sums them).
CentralNearest nearestCentralPoint(LocalContext& local, double tMax, double deltaT,
                                   const Vec3& site) {
  constexpr double kSpan = 1.0, kStep = 2.0 / 60.0;
  constexpr int kMostSamples = 64, kCoarse = 5;
  double instants[kMostSamples];
  int count = 0;
  for (double t = tMax - kSpan; t <= tMax + kSpan + 1e-9 && count < kMostSamples; t += kStep)
    instants[count++] = t;
  CentralNearest samples[kMostSamples];
  bool taken[kMostSamples] = {};
  auto take = [&](int k) {
    if (!taken[k]) samples[k] = centralAt(local, instants[k], deltaT, site);
    taken[k] = true;
  };
  // The best of the samples taken, the earliest of equals (as a run in order keeps it).
  auto bestTaken = [&]() {
    int best = -1;
    for (int k = 0; k < count; ++k)
      if (taken[k] && samples[k].found &&
          (best < 0 || samples[k].distance < samples[best].distance))
        best = k;
    return best;
  };
  for (int k = 0; k < count; k += kCoarse) take(k);
  int coarse = bestTaken();
  if (coarse < 0) {
    // No coarse sample meets the Earth: a short central line may lie between them.
    for (int k = 0; k < count; ++k) take(k);
  } else {
    for (int k = std::max(0, coarse - kCoarse); k <= std::min(count - 1, coarse + kCoarse); ++k)
      take(k);
    // Down from there to a sample both of whose neighbours are taken and no nearer.
    for (bool more = true; more;) {
      const int k = bestTaken();
      more = false;
      for (int j : {k - 1, k + 1})
        if (j >= 0 && j < count && !taken[j]) {
          take(j);
          more = true;
        }
    }
  }
  CentralNearest best;
  if (const int k = bestTaken(); k >= 0) best = samples[k];
  if (!best.found) return best;
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  double lo = best.t - kStep, hi = best.t + kStep;
  auto distanceAt = [&](double t) {
    const CentralNearest c = centralAt(local, t, deltaT, site);
    if (c.found && c.distance < best.distance) best = c;
    return c.found ? c.distance : HUGE_VAL;
  };
  double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
  double fa = distanceAt(a), fb = distanceAt(b);
  while (hi - lo > 1e-6) {  // hours: a few millimetres of the line's motion
    if (fa < fb) {
      hi = b;
      b = a;
      fb = fa;
      a = hi - g * (hi - lo);
      fa = distanceAt(a);
    } else {
      lo = a;
      a = b;
      fa = fb;
      b = lo + g * (hi - lo);
      fb = distanceAt(b);
    }
  }
  return best;
}

// Whether the site lies north of the central line at its nearest point: the side of the
// line's direction of motion, run eastward, toward which north lies.
bool northOf(LocalContext& local, const CentralNearest& nearest, double deltaT,
             const Vec3& site) {
  constexpr double kDt = 1.0 / 60.0;
  CentralNearest before = centralAt(local, nearest.t - kDt, deltaT, site);
  CentralNearest after = centralAt(local, nearest.t + kDt, deltaT, site);
  if (!before.found) before = nearest;
  if (!after.found) after = nearest;
  const Vec3 c = earthPoint(nearest.point.longitude, nearest.point.latitude);
  const Vec3 dir = earthPoint(after.point.longitude, after.point.latitude) -
                   earthPoint(before.point.longitude, before.point.latitude);
  const Vec3 off = site - c;
  const double phi = nearest.point.latitude * kRadPerDeg;
  const double lambda = nearest.point.longitude * kRadPerDeg;
  const Vec3 east{-std::sin(lambda), std::cos(lambda), 0};
  const Vec3 north{-std::sin(phi) * std::cos(lambda), -std::sin(phi) * std::sin(lambda),
                   std::cos(phi)};
  const double pE = dot(dir, east), pN = dot(dir, north);
  const double dE = dot(off, east), dN = dot(off, north);
  const double left = pE * dN - pN * dE;  // > 0: the site is left of the motion
  if (pE == 0 && pN == 0) return dN > 0;
  return pE >= 0 ? left > 0 : left < 0;
}

SiteEvent eventAt(LocalContext& local, double deltaT, SiteEventKind kind, const LocalEvent& e) {
  evaluateLocal(local, e.t, deltaT);
  SiteEvent s;
  s.kind = kind;
  s.t = e.t;
  s.altitude = e.altitude;
  s.apparentAltitude = apparentAltitude(e.altitude);
  s.azimuth = sunAzimuth(local);
  s.P = e.P;
  s.V = e.Z;
  s.diameterRatio = local.state.A;
  s.atPhase = kind == SiteEventKind::kMaximum || kind == SiteEventKind::kSunrise ||
              kind == SiteEventKind::kSunset;
  if (s.atPhase) {
    s.magnitude = e.magnitude;
    s.obscuration = obscuration(e.magnitude, s.diameterRatio);
  }
  return s;
}

}  // namespace

double apparentAltitude(double geometricAltitude) {
  const double h = geometricAltitude;
  if (!(h >= kLowestRefracted)) return NAN;
  const double arcMinutes = 1.02 / std::tan((h + 10.3 / (h + 5.11)) * kRadPerDeg);
  return h + arcMinutes / 60.0;
}

double sunAzimuth(const LocalContext& ctx) {
  const BesselianState& e = ctx.core.state;
  const double phi = ctx.ground.latitude * kRadPerDeg;
  const double H = ctx.state.H;
  const double a = std::atan2(-e.cosD * std::sin(H),
                              e.sinD * std::cos(phi) - e.cosD * std::sin(phi) * std::cos(H));
  double deg = a * kDegPerRad;
  if (deg < 0) deg += 360.0;
  if (deg >= 360.0) deg = 0.0;
  return deg;
}

double obscuration(double magnitude, double ratio) {
  if (!(magnitude > 0)) return 0.0;
  const double k = ratio;               // Moon radius, the Sun's being 1
  const double c = 1.0 + k - 2.0 * magnitude;  // distance of the centres
  if (c <= std::fabs(1.0 - k)) return k >= 1.0 ? 1.0 : k * k;
  if (c >= 1.0 + k) return 0.0;
  const double a1 = std::acos(std::clamp((c * c + 1.0 - k * k) / (2.0 * c), -1.0, 1.0));
  const double a2 = std::acos(std::clamp((c * c + k * k - 1.0) / (2.0 * c * k), -1.0, 1.0));
  const double q = (-c + 1.0 + k) * (c + 1.0 - k) * (c - 1.0 + k) * (c + 1.0 + k);
  const double area = a1 + k * k * a2 - 0.5 * std::sqrt(std::max(0.0, q));
  return std::clamp(area / std::numbers::pi, 0.0, 1.0);
}

const char* siteEventName(SiteEventKind kind) {
  switch (kind) {
    case SiteEventKind::kC1: return "C1";
    case SiteEventKind::kC2: return "C2";
    case SiteEventKind::kMaximum: return "maximum";
    case SiteEventKind::kC3: return "C3";
    case SiteEventKind::kC4: return "C4";
    case SiteEventKind::kSunrise: return "sunrise";
    case SiteEventKind::kSunset: return "sunset";
  }
  return "";
}

const char* siteEclipseKindName(SiteEclipseKind kind) {
  switch (kind) {
    case SiteEclipseKind::kNotVisible: return "not visible";
    case SiteEclipseKind::kPartial: return "partial";
    case SiteEclipseKind::kTotal: return "total";
    case SiteEclipseKind::kAnnular: return "annular";
  }
  return "";
}

SiteCircumstances computeSiteCircumstances(LocalContext& local, double t0, double tStart,
                                           double deltaT, bool centralEclipse) {
  SiteCircumstances c;
  c.events = computeLocalEvents(local, t0, tStart, deltaT);
  const LocalEvents& ev = c.events;
  c.visible = ev.visible;

  struct Named {
    SiteEventKind kind;
    const LocalEvent* event;
  };
  std::vector<Named> named = {
      {SiteEventKind::kC1, &ev.firstPenumbra},
      {SiteEventKind::kC2, &ev.firstUmbra},
      {SiteEventKind::kMaximum, &ev.greatest},
      {SiteEventKind::kC3, &ev.lastUmbra},
      {SiteEventKind::kC4, &ev.lastPenumbra},
      {ev.horizonIsSunset ? SiteEventKind::kSunset : SiteEventKind::kSunrise, &ev.horizon},
  };
  std::stable_sort(named.begin(), named.end(),
                   [](const Named& a, const Named& b) { return a.event->t < b.event->t; });

  if (ev.firstUmbra.present && ev.lastUmbra.present) {
    c.hasCentralPhase = true;
    c.centralDuration = (ev.lastUmbra.t - ev.firstUmbra.t) * 3600.0;
  }
  if (ev.horizon.present && c.visible)
    c.inProgressAt = ev.horizonIsSunset ? HorizonPhase::kSunset : HorizonPhase::kSunrise;

  if (c.visible) {
    for (const Named& n : named)
      if (n.event->present) c.rows.push_back(eventAt(local, deltaT, n.kind, *n.event));
    const bool centralSeen =
        ev.maximum.central == 1 &&
        ((ev.firstUmbra.present && ev.firstUmbra.altitude > kVisibleHorizon) ||
         (ev.lastUmbra.present && ev.lastUmbra.altitude > kVisibleHorizon));
    c.kind = SiteEclipseKind::kPartial;
    if (centralSeen) {
      evaluateLocal(local, ev.maximum.t, deltaT);
      c.kind = local.state.L2 < 0 ? SiteEclipseKind::kTotal : SiteEclipseKind::kAnnular;
    }
  }

  if (centralEclipse && c.visible) {
    const GroundPoint& g = local.ground;
    const Vec3 site = earthPoint(-g.westLongitude, g.latitude);
    const CentralNearest nearest = nearestCentralPoint(local, ev.maximum.t, deltaT, site);
    if (nearest.found) {
      c.hasCentralLine = true;
      c.centralDistance = nearest.distance;
      c.northOfCentralLine = northOf(local, nearest, deltaT, site);
    }
  }
  return c;
}

void setObserverWithHeight(SiteSelection& site, int16_t cityNumber, double eastLongitude,
                           double latitude, double heightMetres) {
  setObserver(site, cityNumber, eastLongitude, latitude);
  geocentricTerms(latitude, heightMetres, site.observer.rhoSinPhi, site.observer.rhoCosPhi);
  restoreObserver(site);
  site.ground.height = heightMetres;
}

}  // namespace saku
