// Julian Day <-> calendar date: the dates of the element files (written by the catalogue
// builder, which shares this file) and the date of an eclipse under another Delta T.
#pragma once

namespace saku {

// A calendar date with the time of day as a fraction of the day.
struct CalendarDate {
  int year = 0;              // astronomical numbering: 0 = 1 BC, -1 = 2 BC
  int month = 0;             // 1-12
  int day = 0;               // 1-31
  double dayFraction = 0.0;  // 0 <= f < 1, from midnight
};

// Given:     jd  Julian Day (any time scale; the date is on that scale), jd >= 0 (the whole
//                catalogue, from -3000, lies above JD 600000).
// Returned:  the date in the Julian calendar before JD 2299160.5 (1582 Oct 15 0h) and in the
//            Gregorian calendar from that instant on, with the time of day as dayFraction.
// Notes:     after J. Meeus, Astronomical Algorithms (2nd ed.), chapter 7; no failure.
CalendarDate calendarFromJd(double jd);

// The same in the proleptic Gregorian calendar at every date (ISO 8601's calendar), for
// instants written for other programs.
// Given:     jd  Julian Day (any time scale), jd >= 0.
// Returned:  the Gregorian date, also before 1582 Oct 15, with the time of day as dayFraction.
CalendarDate gregorianCalendarFromJd(double jd);

// Given:     year   astronomical numbering (0 = 1 BC);
//            month  1-12;
//            day    1-31 with the time of day as its fraction (1.5 is noon of the 1st).
// Returned:  Julian Day, on the time scale of the date.
// Notes:     dates before 1582 Oct 15 are read as Julian calendar dates (so are the ten days
//            1582 Oct 5-14 that neither calendar has), later ones as Gregorian. Nothing is
//            checked: a month or day out of range gives the Julian Day the formula gives.
double jdFromCalendar(int year, int month, double day);

}  // namespace saku
