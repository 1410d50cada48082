// The splitting of times and angles that every report shares, so that all of them cut, carry
// and wrap values the same way. The callers print with their own formats.
//
// Units: hours are hours of a day (Universal Time unless the caller says otherwise); angles
// are degrees; longitudes are east positive.
//
// Two kinds of split: the plain ones (hoursToHMS, hoursToHM, degreesToDM) round nothing, the
// last field keeps its fraction; the shown ones (...Shown...) give the fields exactly as a
// format with the given number of decimals prints them, rounded once at that place and
// carried, so that no field ever reads 60.
//
// Rounding is to the nearest (a tie to even); a number of decimals outside 0..6 is taken as
// the nearer end. The plain splits pass a value that is no number on (NaN in, NaN out); the
// shown ones give zeros for it. No function here fails or keeps state.
#pragma once

namespace saku {

// Given:     x  hours (any number of days either way): UT hours, or hours of local mean time.
// Returned:  h  whole hours of the day, 0..23: whole days are taken off or added, however
//               many (48.25 gives 0, -25.75 gives 22);
//            m  whole minutes, s seconds with fraction, both taken from x before the wrap
//               (24.5 gives 0 h 30 m 0 s; -0.5 gives 23 h 30 m 0 s, since floor(-0.5) = -1).
// Notes:     12.999999 gives 12 h 59 m and s just under 60: nothing rounds up.
void hoursToHMS(double x, double& h, double& m, double& s);

// Given:     x  hours.
// Returned:  h  whole hours 0..23 with the same wrap; m  minutes with fraction (not rounded)
//               taken before the wrap. -1.25 gives 22 h 45 m.
void hoursToHM(double x, double& h, double& m);

// Given:     x  degrees.
// Returned:  d  whole degrees of |x|, m  minutes with fraction of |x|; both carry the sign of
//               x (-12.5 gives -12 and -30; -0.5 gives -0 and -30, so a caller that prints d
//               alone finds the sign of x with std::signbit).
void degreesToDM(double x, double& d, double& m);

// Given:     x  hours; secondDigits  decimals of the seconds as printed (0..6).
// Returned:  h 0..23, m 0..59 whole, s 0 up to below 60 rounded to secondDigits decimals:
//            x rounded to that place first, then split and wrapped into the day, so a carry
//            reaches the minutes, the hours and the day (6:53:59.96 with one decimal gives
//            6 h 54 m 0.0 s; 23:59:59.97 gives 0 h 0 m 0.0 s). A value that is no number
//            gives 0 h 0 m 0 s.
void hoursToShownHMS(double x, int secondDigits, double& h, double& m, double& s);

// Given:     x  hours; minuteDigits  decimals of the minutes as printed (0..6).
// Returned:  h 0..23 and m below 60, rounded and carried the same way (12:59.97 with one
//            decimal gives 13 h 0.0 m).
void hoursToShownHM(double x, int minuteDigits, double& h, double& m);

// Given:     x  degrees; minuteDigits  decimals of the minutes as printed (0..6).
// Returned:  d  whole degrees, m  minutes below 60 rounded to minuteDigits decimals, both of
//            |x| rounded at that place and both with the sign of x (22.99999 with one decimal
//            gives 23 and 0.0; -35.999 with none gives -36 and 0). No number gives 0 and 0.
// Notes:     below 1 degree d is -0 for a negative x (-0.004 with no decimals gives -0 and -0):
//            std::signbit tells the sign. Beyond 9e15 units of the last place nothing is
//            rounded (degreesToDM's split).
void degreesToShownDM(double x, int minuteDigits, double& d, double& m);

// Given:     x  a longitude in degrees east, any number of turns either way.
// Returned:  the same meridian in degrees east, -180..180 (182.36 gives -177.64; 180 and -180
//            stay; 540 gives 180, -540 gives -180). No number (NaN, infinity) gives 0.
double wrapLongitude(double x);

// Given:     x  a typed latitude in degrees.
// Returned:  x when it lies in -90..90 (ends included), else 0 (no point of the Earth has it;
//            the typed answers are never refused, a value out of range takes a fixed
//            default). NaN gives 0.
double latitudeOrZero(double x);

}  // namespace saku
