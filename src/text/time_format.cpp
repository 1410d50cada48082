#include "text/time_format.h"

#include <cmath>

namespace saku {
namespace {

// Whole hours into the day 0..23, however many days away.
double wrapHour(double h) { return h - 24.0 * std::floor(h / 24.0); }

double scaleOf(int digits) {
  if (digits < 0) digits = 0;
  if (digits > 6) digits = 6;
  return std::pow(10.0, digits);
}

// x hours as whole units of 1/unitsPerHour of an hour, into one day: the rounding happens
// here once, so every field is cut from the same rounded count.
double unitsOfTheDay(double x, double unitsPerHour) {
  if (!std::isfinite(x)) return 0;
  x -= 24.0 * std::floor(x / 24.0);  // 0 <= x < 24 (or 24 itself by rounding of a tiny -x)
  const double perDay = 24.0 * unitsPerHour;
  double units = std::nearbyint(x * unitsPerHour);
  if (units >= perDay) units -= perDay;
  if (units < 0) units = 0;
  return units;
}

}  // namespace

void hoursToHMS(double x, double& h, double& m, double& s) {
  h = std::floor(x);
  const double minutes = (x - h) * 60.0;
  m = std::floor(minutes);
  s = (minutes - m) * 60.0;
  h = wrapHour(h);
}

void hoursToHM(double x, double& h, double& m) {
  h = std::floor(x);
  m = (x - h) * 60.0;
  h = wrapHour(h);
}

void degreesToDM(double x, double& d, double& m) {
  const double a = std::fabs(x);
  d = std::floor(a);
  m = (a - d) * 60.0;
  if (x < 0.0) {
    d = -d;
    m = -m;
  }
}

void hoursToShownHMS(double x, int secondDigits, double& h, double& m, double& s) {
  const double scale = scaleOf(secondDigits);
  const double units = unitsOfTheDay(x, 3600.0 * scale);
  const double perMinute = 60.0 * scale;
  const double minutes = std::floor(units / perMinute);  // whole minutes of the day
  h = std::floor(minutes / 60.0);
  m = minutes - 60.0 * h;
  s = (units - minutes * perMinute) / scale;
}

void hoursToShownHM(double x, int minuteDigits, double& h, double& m) {
  const double scale = scaleOf(minuteDigits);
  const double units = unitsOfTheDay(x, 60.0 * scale);
  h = std::floor(units / (60.0 * scale));
  m = (units - h * 60.0 * scale) / scale;
}

void degreesToShownDM(double x, int minuteDigits, double& d, double& m) {
  d = m = 0;
  if (!std::isfinite(x)) return;
  const double scale = scaleOf(minuteDigits);
  const double perDegree = 60.0 * scale;
  const double a = std::fabs(x);
  if (a * perDegree >= 9.0e15) {  // beyond whole-number doubles: nothing left to round
    degreesToDM(x, d, m);
    return;
  }
  const double units = std::nearbyint(a * perDegree);
  d = std::floor(units / perDegree);
  m = (units - d * perDegree) / scale;
  if (x < 0.0) {
    d = -d;
    m = -m;
  }
}

double wrapLongitude(double x) {
  if (!std::isfinite(x)) return 0;
  if (x >= -180.0 && x <= 180.0) return x;
  double w = std::fmod(x, 360.0);  // exact, keeps the sign of x
  if (w > 180.0) w -= 360.0;
  if (w < -180.0) w += 360.0;
  return w;
}

double latitudeOrZero(double x) { return x >= -90.0 && x <= 90.0 ? x : 0.0; }

}  // namespace saku
