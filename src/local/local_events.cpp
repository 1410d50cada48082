#include "local/local_events.h"

#include <cmath>
#include <initializer_list>

namespace saku {
namespace {

constexpr double kFrameHours = 0.25;

bool allFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// A row as the report can show it: its instant, in UT, and its angles finite.
bool finiteRow(const LocalEvent& e, double t0, double deltaT, bool withMagnitude) {
  return allFinite({t0 + e.t - deltaT / 3600.0, e.altitude, e.P, e.Z}) &&
         (!withMagnitude || std::isfinite(e.magnitude));
}

// A contact of the site, solved from the maximum; not present when the solution fails or
// gives numbers that are not finite. When present the LocalState is that of the contact.
LocalEvent contactAt(LocalContext& local, double tMax, double deltaT, int16_t sign,
                     ContactKind kind) {
  LocalEvent e;
  double t = 0, altitude = 0;
  if (!solveContact(local, tMax, deltaT, sign, kind, t, altitude)) return e;
  if (!allFinite({t, altitude})) return e;
  e = LocalEvent{true, t, altitude, 0, local.state.P, local.state.Z};
  return e;
}

// The instant where the Sun's altitude crosses the horizon between a known instant and the
// maximum, by the slope k of the altitude between the two and one correction with the same
// slope.
LocalEvent horizonCrossing(LocalContext& local, double deltaT, double tKnown, double altKnown,
                           double k) {
  double t = tKnown + k * (kVisibleHorizon - altKnown);
  double magnitude = 0, altitude = 0;
  magnitudeAndAltitude(local, t, deltaT, magnitude, altitude);
  t = t + k * (kVisibleHorizon - altitude);
  magnitudeAndAltitude(local, t, deltaT, magnitude, altitude);
  return LocalEvent{true, t, altitude, magnitude, local.state.P, local.state.Z};
}

}  // namespace

SiteMagnitude observerMagnitude(SiteSelection& site, LocalContext& local, double deltaT) {
  restoreObserver(site);
  const LocalMaximum m = findLocalMaximum(local, 0.0, deltaT);
  return SiteMagnitude{m.magnitude, m.altitude, m.converged};
}

double animationStart(double start, double tMax) {
  if (start < tMax) start = tMax - kFrameHours * std::trunc((tMax - start) / kFrameHours + 1.0);
  return start;
}

LocalEvents computeLocalEvents(LocalContext& local, double t0, double tStart, double deltaT) {
  LocalEvents ev;
  const LocalMaximum max = findLocalMaximum(local, tStart, deltaT);
  ev.maximum = max;
  const double tMax = max.t, altMax = max.altitude, magMax = max.magnitude;
  const bool central = max.central == 1;
  auto keep = [&](LocalEvent e, bool withMagnitude) {
    if (e.present && !finiteRow(e, t0, deltaT, withMagnitude)) e.present = false;
    return e;
  };


  // Without a first or last contact the maximum stands in for it.
  LocalEvent first{false, tMax, altMax}, last{false, tMax, altMax};
  double start = tMax, end = tMax;
  if (magMax > 0) {
    ev.firstPenumbra = keep(contactAt(local, tMax, deltaT, -1, ContactKind::kPenumbra), false);
    if (ev.firstPenumbra.present) first = ev.firstPenumbra;
    start = first.t;
  }
  if (central) ev.firstUmbra = keep(contactAt(local, tMax, deltaT, -1, ContactKind::kUmbra), false);

  // The contacts have moved the LocalState; the maximum is found again for its P and Z.
  const LocalMaximum again = findLocalMaximum(local, tStart, deltaT);
  if (again.converged)
    ev.greatest = keep(LocalEvent{true, again.t, again.altitude, again.magnitude, local.state.P,
                                  local.state.Z},
                       true);

  if (central) ev.lastUmbra = keep(contactAt(local, tMax, deltaT, +1, ContactKind::kUmbra), false);
  if (magMax > 0) {
    ev.lastPenumbra = keep(contactAt(local, tMax, deltaT, +1, ContactKind::kPenumbra), false);
    if (ev.lastPenumbra.present) last = ev.lastPenumbra;
    end = last.t;
  }

  const double alt1 = first.altitude, alt4 = last.altitude;
  // The Sun rises or sets while the eclipse is in progress: a crossing that the slope puts
  // outside the contacts (an altitude that hardly changes between the two instants of the
  // slope) is none.
  auto during = [&](LocalEvent e) {
    if (e.present && !(e.t >= first.t && e.t <= last.t)) e.present = false;
    return e;
  };
  if (magMax > 0 && ev.lastPenumbra.present && alt4 < kVisibleHorizon && alt1 > kVisibleHorizon) {
    const double k = (last.t - tMax) / (alt4 - altMax);
    ev.horizon = during(keep(horizonCrossing(local, deltaT, tMax, altMax, k), true));
    ev.horizonIsSunset = true;
    if (ev.horizon.present) end = ev.horizon.t;
  }
  if (magMax > 0 && ev.firstPenumbra.present && alt1 < kVisibleHorizon && alt4 > kVisibleHorizon) {
    const double k = (tMax - first.t) / (altMax - alt1);
    ev.horizon = during(keep(horizonCrossing(local, deltaT, first.t, alt1, k), true));
    ev.horizonIsSunset = false;
    if (ev.horizon.present) start = ev.horizon.t;
  }

  ev.visible = magMax > 0 && !(alt1 < kVisibleHorizon && alt4 < kVisibleHorizon);
  ev.animationStart = animationStart(start, tMax);
  ev.animationEnd = end;
  return ev;
}

double zoneHours(double westLongitude) {
  const double hours = westLongitude / 15.0;
  return westLongitude > 0 ? std::trunc(hours + 0.5) : std::trunc(hours - 0.5);
}

}  // namespace saku
