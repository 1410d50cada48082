// Calendar conversions after J. Meeus, Astronomical Algorithms (2nd ed.), chapter 7.
#include "catalogue/calendar.h"

#include <cmath>

namespace saku {

CalendarDate calendarFromJd(double jd) {
  const double shifted = jd + 0.5;
  const double z = std::floor(shifted);
  const double f = shifted - z;
  double a = z;
  if (z >= 2299161.0) {
    const double alpha = std::floor((z - 1867216.25) / 36524.25);
    a = z + 1.0 + alpha - std::floor(alpha / 4.0);
  }
  const double b = a + 1524.0;
  const double c = std::floor((b - 122.1) / 365.25);
  const double d = std::floor(365.25 * c);
  const double e = std::floor((b - d) / 30.6001);
  CalendarDate out;
  out.day = static_cast<int>(b - d - std::floor(30.6001 * e));
  out.month = static_cast<int>(e < 14.0 ? e - 1.0 : e - 13.0);
  out.year = static_cast<int>(out.month > 2 ? c - 4716.0 : c - 4715.0);
  out.dayFraction = f;
  return out;
}

CalendarDate gregorianCalendarFromJd(double jd) {
  const double shifted = jd + 0.5;
  const double z = std::floor(shifted);
  const double alpha = std::floor((z - 1867216.25) / 36524.25);
  const double a = z + 1.0 + alpha - std::floor(alpha / 4.0);
  const double b = a + 1524.0;
  const double c = std::floor((b - 122.1) / 365.25);
  const double d = std::floor(365.25 * c);
  const double e = std::floor((b - d) / 30.6001);
  CalendarDate out;
  out.day = static_cast<int>(b - d - std::floor(30.6001 * e));
  out.month = static_cast<int>(e < 14.0 ? e - 1.0 : e - 13.0);
  out.year = static_cast<int>(out.month > 2 ? c - 4716.0 : c - 4715.0);
  out.dayFraction = shifted - z;
  return out;
}

double jdFromCalendar(int year, int month, double day) {
  int y = year;
  int m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  // The Gregorian reform: 1582 Oct 15 follows 1582 Oct 4.
  const bool gregorian =
      year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day >= 15.0)));
  double b = 0.0;
  if (gregorian) {
    const double a = std::floor(y / 100.0);
    b = 2.0 - a + std::floor(a / 4.0);
  }
  return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + day + b - 1524.5;
}

}  // namespace saku
