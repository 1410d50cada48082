/*
 * Solves the path of one eclipse by calling the besselian solvers in a fixed order on one shared
 * core. The frame comes first, because its penumbral contacts bound the loop that then collects
 * one set of curve points per step. Within an instant, only the central line solver is given t;
 * the later ones work on the state it leaves in the core, so it must run first.
 */
#include "eclipse_path/path_curves.h"

#include <cmath>

#include "besselian/central_line.h"
#include "besselian/elements.h"
#include "besselian/penumbral_limits.h"
#include "besselian/plotter.h"
#include "catalogue/calendar.h"
#include "catalogue/eclipse_delta_t.h"

namespace saku {
namespace {

// Runs the solvers without drawing, and gives the core its plotter back.
class QuietCore {
 public:
  explicit QuietCore(BesselianCore& core) : core_(core), saved_(core.plotter) {
    core_.plotter = &quiet_;
  }
  // Runs before quiet_ is destroyed, so the core is never left pointing at a dead plotter, even on
  // an early return.
  ~QuietCore() { core_.plotter = saved_; }
  QuietCore(const QuietCore&) = delete;
  QuietCore& operator=(const QuietCore&) = delete;

 private:
  BesselianCore& core_;
  Plotter* saved_;
  NullPlotter quiet_;
};

// The local hour angle of the Sun at a point of the current instant, degrees in
// (-180, 180]: negative in the morning.
double localHourAngle(const BesselianState& s, const GeoPoint& p, double deltaT) {
  // fmod keeps the sign of its argument and stays within one turn, so a single correction is
  // enough: 560 gives 200, then -160.
  double h = std::fmod(s.mu - kEarthRotationPerSecond * deltaT + p.longitude, 360.0);
  if (h > 180.0) h -= 360.0;
  if (h <= -180.0) h += 360.0;
  return h;
}

// An annular-total eclipse changes with the instant: the sign of the umbra radius decides, so the
// central line must already be solved for it.
bool limitsAnnular(const BesselianCore& core, double type) {
  const int code = static_cast<int>(type);
  return code == kTypeCentralAnnular || code == kTypeNonCentralAnnular ||
         (code == kTypeAnnularTotal && centralUmbraRadius(core) > 0.0);
}

}  // namespace

PathFrame solvePathFrame(BesselianCore& core, EclipseRecord& record, double startInstant) {
  QuietCore quiet(core);
  PathFrame f;
  f.deltaT = record.deltaT;
  f.centre = greatestEclipse(core, startInstant, f.deltaT, record.type, 0);
  f.greatest = greatestEclipse(core, f.centre.t, f.deltaT, record.type, 1);
  record.magnitude = f.greatest.magnitude;
  f.firstPenumbralContact = penumbralContact(core, f.centre.t, f.deltaT, -1, f.firstPenumbralPoint);
  f.lastPenumbralContact = penumbralContact(core, f.centre.t, f.deltaT, +1, f.lastPenumbralPoint);
  // When this is false the umbral contact times stay 0, which is also a valid instant, so test the
  // flag before using them.
  f.umbralContacts = record.type != 1.0;
  if (f.umbralContacts) {
    f.firstUmbralContact = umbralContact(core, f.deltaT, -1, f.firstUmbralPoint);
    f.lastUmbralContact = umbralContact(core, f.deltaT, +1, f.lastUmbralPoint);
  }
  f.utHoursAtT0 = utHoursAtT0(record);
  return f;
}

PathInstant solvePathInstant(BesselianCore& core, double t, double deltaT) {
  QuietCore quiet(core);
  PathInstant in;
  in.t = t;
  in.central.found = centralLinePoint(core, t, deltaT, in.central.point) == kPointFound;
  in.annularLimits = limitsAnnular(core, core.record->type);
  const int16_t sides[2] = {+1, -1};
  for (int i = 0; i < 2; ++i) {
    double L = 0;
    in.umbral[i].found =
        umbralLimitPoint(core, sides[i], deltaT, in.umbral[i].point, L) == kPointFound;
    // Side +1 is north when L is negative, side -1 when L is positive: L = -0.01 gives true, then
    // false.
    in.umbralNorth[i] = -L * sides[i] > 0.0;
  }
  for (int i = 0; i < 2; ++i)
    in.penumbral[i].found =
        penumbralLimitPoint(core, sides[i], deltaT, in.penumbral[i].point) == kPointFound;
  for (int i = 0; i < 2; ++i)
    in.riseSet[i].found =
        sunriseSunsetPoint(core, sides[i], deltaT, in.riseSet[i].point) == kPointFound;
  for (int i = 0; i < 2; ++i) {
    CurveSample& m = in.maxRiseSet[i];
    m.found = maxAtSunriseSunsetPoint(core, sides[i], deltaT, m.point) == kPointFound;
    in.maxAtSunrise[i] = m.found && localHourAngle(core.state, m.point, deltaT) < 0.0;
  }
  return in;
}

bool nextPathInstant(double& t, double stepHours, double last) {
  const double next = t + stepHours;
  // Written as a negated comparison so that a NaN step also ends the loop; t is then left
  // unchanged.
  if (!(next > t)) return false;
  t = next;
  return t < last;
}

PathCurves solvePathCurves(BesselianCore& core, EclipseRecord& record, double startInstant,
                           double stepHours) {
  PathCurves c;
  c.frame = solvePathFrame(core, record, startInstant);
  c.stepHours = stepHours;
  const double last = c.frame.lastPenumbralContact;
  double t = c.frame.firstPenumbralContact;
  // The loop tests only after stepping, so this check keeps an empty interval from yielding an
  // instant. From -2.5 to 2.6 by 1 gives six.
  if (t < last) {
    do {
      c.instants.push_back(solvePathInstant(core, t, c.frame.deltaT));
    } while (nextPathInstant(t, stepHours, last));
  }
  return c;
}

}  // namespace saku
