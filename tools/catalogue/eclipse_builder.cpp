// Part of the catalogue builder (AGPL-3.0-or-later, see README.md).
#include "eclipse_builder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogue/calendar.h"
#include "catalogue/delta_t.h"
#include "eclipse_geometry.h"
#include "ephemeris.h"
#include "polynomial_fit.h"
#include "saros.h"
#include "shadow_axis.h"

namespace saku::builder {
namespace {

// No solar eclipse is possible with the Moon farther than about 1.6 degrees from the ecliptic
// at new moon; the margin keeps every grazing partial eclipse among the candidates.
constexpr double kLatitudeLimitDeg = 1.75;
// Samples for the fit: t0 - 3 h ... t0 + 3 h every quarter hour.
constexpr int kSamples = 25;
constexpr double kSampleStepHours = 0.25;

struct Samples {
  std::vector<double> t, x, y, d, mu, l1, l2;
  double tanF1 = 0, tanF2 = 0;
};

bool sampleElements(double jd0, Samples* s, std::string* error) {
  *s = Samples{};
  double muPrev = 0.0;
  for (int i = 0; i < kSamples; ++i) {
    const double t = -3.0 + kSampleStepHours * i;
    EquatorialPlace sun, moon;
    double sidereal = 0.0;
    if (!sunMoonAt(jd0 + t / 24.0, &sun, &moon, &sidereal, error)) return false;
    const InstantElements e = instantElements(sun, moon, sidereal);
    // mu grows by about 15 degrees an hour: keep it continuous across 360.
    double mu = e.mu;
    if (i > 0) mu += 360.0 * std::round((muPrev + 3.75 - mu) / 360.0);
    muPrev = mu;
    s->t.push_back(t);
    s->x.push_back(e.x);
    s->y.push_back(e.y);
    s->d.push_back(e.d);
    s->mu.push_back(mu);
    s->l1.push_back(e.l1);
    s->l2.push_back(e.l2);
    if (i == kSamples / 2) {
      s->tanF1 = e.tanF1;
      s->tanF2 = e.tanF2;
    }
  }
  return true;
}

void fitRecord(const Samples& s, EclipseRecord* r, FitResiduals* res) {
  res->x = fitPolynomial(s.t, s.x, 3, r->x);
  res->y = fitPolynomial(s.t, s.y, 3, r->y);
  res->d = fitPolynomial(s.t, s.d, 2, r->d);
  res->mu = fitPolynomial(s.t, s.mu, 1, r->mu);
  res->l1 = fitPolynomial(s.t, s.l1, 2, r->l1);
  res->l2 = fitPolynomial(s.t, s.l2, 2, r->l2);
  r->mu[0] = std::fmod(r->mu[0], 360.0);
  if (r->mu[0] < 0.0) r->mu[0] += 360.0;
  r->tanF1 = s.tanF1;
  r->tanF2 = s.tanF2;
}

// Rough greatest eclipse from x and y at new moon +- 2 h: accurate to well under a minute,
// enough to pick the hour t0.
bool roughGreatest(double jdNewMoon, double* jdGreatest, std::string* error) {
  std::vector<double> t, x, y;
  for (int i = -2; i <= 2; ++i) {
    EquatorialPlace sun, moon;
    double sidereal = 0.0;
    if (!sunMoonAt(jdNewMoon + i / 24.0, &sun, &moon, &sidereal, error)) return false;
    const InstantElements e = instantElements(sun, moon, sidereal);
    t.push_back(i);
    x.push_back(e.x);
    y.push_back(e.y);
  }
  ElementPolynomials p;
  fitPolynomial(t, x, 3, p.x);
  fitPolynomial(t, y, 3, p.y);
  *jdGreatest = jdNewMoon + greatestEclipseHours(p) / 24.0;
  return true;
}

}  // namespace

void FitResiduals::merge(const FitResiduals& o) {
  x = std::max(x, o.x);
  y = std::max(y, o.y);
  d = std::max(d, o.d);
  mu = std::max(mu, o.mu);
  l1 = std::max(l1, o.l1);
  l2 = std::max(l2, o.l2);
}

LunationResult buildLunation(int lunation, EclipseRecord* record, FitResiduals* residuals,
                             std::string* error) {
  double jdNewMoon = 0.0, latitude = 0.0;
  if (!newMoonNear(meanNewMoonJd(lunation), &jdNewMoon, &latitude, error)) {
    return LunationResult::kFailed;
  }
  if (std::fabs(latitude) > kLatitudeLimitDeg) return LunationResult::kNoEclipse;

  double jdGreatest = 0.0;
  if (!roughGreatest(jdNewMoon, &jdGreatest, error)) return LunationResult::kFailed;

  EclipseRecord r;
  FitResiduals res;
  double tGreatest = 0.0;
  int t0Hour = 0;
  // t0 is the whole TD hour nearest greatest eclipse; a refit moves greatest eclipse by far
  // less than a second, so a second pass is needed only right at a half hour.
  for (int pass = 0; pass < 3; ++pass) {
    const double midnight = std::floor(jdGreatest - 0.5) + 0.5;
    const double hour = (jdGreatest - midnight) * 24.0;
    t0Hour = static_cast<int>(std::lround(hour));
    const double jd0 = midnight + t0Hour / 24.0;
    Samples s;
    if (!sampleElements(jd0, &s, error)) return LunationResult::kFailed;
    fitRecord(s, &r, &res);
    tGreatest = greatestEclipseHours(polynomialsOf(r));
    jdGreatest = jd0 + tGreatest / 24.0;
    if (std::fabs(tGreatest) <= 0.5 + 1e-9) break;
  }

  const EclipseCircumstances c = eclipseCircumstances(polynomialsOf(r));
  if (!c.exists) return LunationResult::kNoEclipse;

  const double deltaT = deltaTSeconds((jdGreatest - 2451545.0) / 36525.0);
  const CalendarDate ut = calendarFromJd(jdGreatest - deltaT / 86400.0);
  r.year = ut.year;
  r.month = ut.month;
  r.day = ut.day;
  r.type = c.type;
  r.magnitude = c.magnitude;
  r.spare1 = c.gamma;
  r.julianDay = jdGreatest;
  r.spare2 = lunation;
  r.saros = sarosFromLunation(lunation);
  r.t0 = t0Hour % 24;  // hour 24 is hour 0 of the next TD date
  *record = r;
  *residuals = res;
  return LunationResult::kEclipse;
}

}  // namespace saku::builder
