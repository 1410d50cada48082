/*
 * Finds when the shadow axis is on the Earth, then solves single instants within those times for
 * the central point and the umbral limits. The spans come first: centralSpans makes them, and both
 * greatestDuration and pathTable walk them, solving through centralInstant. The functions share
 * one BesselianCore whose state and plotter they change as they go, so two calls must not run on
 * the same core at once.
 */
#include "eclipse_path/central_path.h"

#include <algorithm>
#include <cmath>

#include "besselian/central_line.h"
#include "besselian/elements.h"
#include "local/local_circumstances.h"
#include "local/site_circumstances.h"
#include "local/site_table.h"
#include "text/time_format.h"

namespace saku {
namespace {

constexpr double kScanHours = 1.0 / 60;  // the scan for spans and for the longest duration
constexpr double kSpanEndHours = 1e-12;
constexpr double kGoldenHours = 1e-9;

// Runs the solvers without drawing, and gives the core its plotter back.
class Quiet {
 public:
  // saved_ is read before the body replaces the plotter. The destructor puts it back on early
  // returns too, so a caller's plotter survives a failed solve.
  explicit Quiet(BesselianCore& core) : core_(core), saved_(core.plotter) { core_.plotter = &none_; }
  ~Quiet() { core_.plotter = saved_; }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  BesselianCore& core_;
  Plotter* saved_;
  NullPlotter none_;
};

// Whether the shadow axis meets the Earth at t (the test of centralLinePoint).
bool axisOnEarth(BesselianCore& core, double t) {
  evaluateElements(core, t);
  const BesselianState& s = core.state;
  // Dividing y by rho1 turns the flattened outline into a unit circle. With x = 0.6, eta1 = 0.7
  // leaves 0.15 (on the Earth) and eta1 = 0.9 leaves -0.17 (off it).
  const double eta1 = s.y / s.rho1;
  return 1.0 - s.x * s.x - eta1 * eta1 >= 0.0;
}

// The instant between a (where `inside` holds) and b (where it does not) where it changes.
double edgeBetween(BesselianCore& core, double a, double b) {
  // Bisection; fabs because a span's opening is sought with a later than b.
  while (std::fabs(b - a) > kSpanEndHours) {
    const double m = 0.5 * (a + b);
    // No double lies between a and b any more, so halving again would loop forever.
    if (m == a || m == b) break;
    if (axisOnEarth(core, m))
      a = m;
    else
      b = m;
  }
  // The inside end is returned, so the axis test still holds at a span's solved ends.
  return a;
}

// A missing central point gives -1, below any real duration, so searches can compare values
// without a separate test.
double durationAt(BesselianCore& core, double t, double deltaT, bool& found) {
  CentralInstant c;
  found = centralInstant(core, t, deltaT, c);
  return found ? c.duration : -1.0;
}

}  // namespace

bool centralInstant(BesselianCore& core, double t, double deltaT, CentralInstant& out) {
  Quiet quiet(core);
  GeoPoint p;
  CentralDetails d;
  if (centralPointDetails(core, t, deltaT, 0, p, d) != kPointFound) return false;
  out.t = t;
  out.place = GeoPoint{wrapLongitude(p.longitude), p.latitude};
  out.duration = std::fabs(d.duration) * 3600.0;
  // The sign carries the kind of eclipse: -0.05 h becomes 180 s and total, +0.05 h becomes 180 s
  // and annular.
  out.total = d.duration < 0.0;
  out.width = d.width;
  // The Sun as the local circumstances see it from the central point.
  GroundPoint ground;
  // GroundPoint counts longitude positive to the west, the place positive to the east.
  ground.westLongitude = -out.place.longitude;
  ground.latitude = out.place.latitude;
  geocentricTerms(ground.latitude, 0.0, ground.rhoSinPhi, ground.rhoCosPhi);
  LocalContext local{core, ground, LocalState{}};
  evaluateLocal(local, t, deltaT);
  out.altitude = sunAltitude(local);
  out.azimuth = sunAzimuth(local);
  return true;
}

std::vector<CentralSpan> centralSpans(BesselianCore& core, double from, double to) {
  std::vector<CentralSpan> spans;
  // Written as a negation so that a NaN bound also gives no spans.
  if (!(to > from)) return spans;
  // Rounded up, so steps never exceed a minute: 6.51 h gives 391 steps.
  const int n = std::max(2, static_cast<int>(std::ceil((to - from) / kScanHours)));
  const double h = (to - from) / n;
  double tPrev = from;
  bool prev = axisOnEarth(core, from);
  CentralSpan open{from, from};
  for (int i = 1; i <= n; ++i) {
    // The last sample is `to` itself, free of the rounding in from + n * h.
    const double t = i == n ? to : from + i * h;
    const bool now = axisOnEarth(core, t);
    if (now && !prev) open.first = edgeBetween(core, t, tPrev);
    if (!now && prev) {
      open.last = edgeBetween(core, tPrev, t);
      spans.push_back(open);
    }
    tPrev = t;
    prev = now;
  }
  if (prev) {
    open.last = to;
    spans.push_back(open);
  }
  return spans;
}

bool greatestDuration(BesselianCore& core, const std::vector<CentralSpan>& spans, double deltaT,
                      CentralInstant& out) {
  bool any = false;
  double bestT = 0, bestD = -1, lo = 0, hi = 0;
  for (const CentralSpan& span : spans) {
    // At least one step, so a span of zero length does not divide by zero.
    const int n = std::max(1, static_cast<int>(std::ceil((span.last - span.first) / kScanHours)));
    const double h = (span.last - span.first) / n;
    for (int i = 0; i <= n; ++i) {
      const double t = i == n ? span.last : span.first + i * h;
      bool found = false;
      const double d = durationAt(core, t, deltaT, found);
      if (found && d > bestD) {
        any = true;
        bestD = d;
        bestT = t;
        lo = std::max(span.first, t - h);
        hi = std::min(span.last, t + h);
      }
    }
  }
  if (!any) return false;
  // Golden-section search for the largest duration within the two steps around the best
  // sample; the best value met is kept, so the result never falls below the scan.
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  double a = lo, b = hi;
  double c = b - g * (b - a), d = a + g * (b - a);
  bool fc = false, fd = false;
  double vc = durationAt(core, c, deltaT, fc), vd = durationAt(core, d, deltaT, fd);
  while (b - a > kGoldenHours) {
    if (vc > bestD) bestD = vc, bestT = c;
    if (vd > bestD) bestD = vd, bestT = d;
    // The part beyond the poorer probe is dropped and the better probe reused, so a pass costs one
    // new solve. Two minutes shrink to 1e-9 h in about 36 passes.
    if (vc >= vd) {
      b = d;
      d = c;
      vd = vc;
      c = b - g * (b - a);
      vc = durationAt(core, c, deltaT, fc);
    } else {
      a = c;
      c = d;
      vc = vd;
      d = a + g * (b - a);
      vd = durationAt(core, d, deltaT, fd);
    }
  }
  for (const double t : {a, b}) {
    bool found = false;
    const double v = durationAt(core, t, deltaT, found);
    if (found && v > bestD) bestD = v, bestT = t;
  }
  // Solved once more because the search kept only instant and duration.
  return centralInstant(core, bestT, deltaT, out);
}

void umbralLimitsAt(BesselianCore& core, double t, double deltaT, PathTableRow& row) {
  Quiet quiet(core);
  GeoPoint centre;
  row.hasNorth = row.hasSouth = false;
  // umbralLimitPoint takes no instant and works from core.state, so the elements must stand at t
  // even when the axis misses the Earth.
  if (centralLinePoint(core, t, deltaT, centre) != kPointFound) evaluateElements(core, t);
  for (const int16_t side : {int16_t{1}, int16_t{-1}}) {
    GeoPoint p;
    double radius = 0;
    if (umbralLimitPoint(core, side, deltaT, kConverged, p, radius) != kPointFound) continue;
    p.longitude = wrapLongitude(p.longitude);
    // The radius changes sign between total and annular, which swaps the sides: side +1 is north
    // for -0.01 and south for +0.01.
    if (-radius * side > 0.0) {
      row.hasNorth = true;
      row.north = p;
    } else {
      row.hasSouth = true;
      row.south = p;
    }
  }
}

std::vector<PathTableRow> pathTable(BesselianCore& core, const std::vector<CentralSpan>& spans,
                                    double stepHours, double utHoursAtT0, double deltaT) {
  std::vector<PathTableRow> rows;
  auto add = [&](double t) {
    PathTableRow row;
    if (!centralInstant(core, t, deltaT, row.centre)) return;
    umbralLimitsAt(core, t, deltaT, row);
    rows.push_back(row);
  };
  for (const CentralSpan& span : spans) {
    add(span.first);
    // Whole multiples of the step of UT strictly inside the span.
    const double utFirst = utHoursAtT0 + span.first, utLast = utHoursAtT0 + span.last;
    // Starts strictly after the first row: from UT 10.02 with a step of 0.25, k = 41 gives 10.25.
    // stepHours must be positive.
    for (double k = std::floor(utFirst / stepHours) + 1; k * stepHours < utLast; ++k) {
      const double t = k * stepHours - utHoursAtT0;
      // Subtracting utHoursAtT0 can round t onto an end, which has its own row.
      if (t > span.first && t < span.last) add(t);
    }
    if (span.last > span.first) add(span.last);
  }
  return rows;
}

}  // namespace saku
