// The splitting of times and angles that every report shares, so that all of them cut and
// wrap values the same way. The callers print with their own formats.
//
// Units: hours are hours of a day (Universal Time unless the caller says otherwise); angles
// are degrees. Nothing is rounded: the last field keeps its fraction.
#pragma once

namespace saku {

// Given:     x  hours.
// Returned:  h  whole hours, wrapped once each way: 24 is taken off when h > 23.9, then 24 is
//               added when h < 0 (so 48.25 gives 24, not 0);
//            m  whole minutes, s seconds with fraction, both taken from x before the wrap
//               (24.5 gives 0 h 30 m 0 s; -0.5 gives 23 h 30 m 0 s, since floor(-0.5) = -1).
// Notes:     12.999999 gives 12 h 59 m and s just under 60: nothing rounds up.
void hoursToHMS(double x, double& h, double& m, double& s);

// Given:     x  hours.
// Returned:  h  whole hours with the same single wrap; m  minutes with fraction (not rounded).
//            -1.25 gives 22 h 45 m.
void hoursToHM(double x, double& h, double& m);

// Given:     x  degrees.
// Returned:  d  whole degrees of |x|, m  minutes with fraction of |x|; both carry the sign of
//               x (-12.5 gives -12 and -30).
void degreesToDM(double x, double& d, double& m);

}  // namespace saku
