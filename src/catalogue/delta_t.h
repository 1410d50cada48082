// Delta T = TD - UT, the bridge from the elements' dynamical time to Universal Time: the
// program's own (classic) model. The modern one is the table of delta_t_table.h; which one a
// run uses is chosen in eclipse_delta_t.h.
#pragma once

namespace saku {

// Given:     T  Julian centuries of 36525 days from JD 2451545.0 (TD) (callers form
//               T = (julianDay - 2451545.0) / 36525.0).
// Returned:  Delta T = TD - UT in SECONDS.
// Notes:     One of six rules by the year Y = 100 T + 2000: three parabolas in T for the past
//            (Y < -175, -175 <= Y < 948, 948 <= Y < 1620), a yearly table 1620-1991 with
//            linear interpolation (extrapolated along the last two entries, 1990 and 1991, up
//            to 2000), and two parabolas beyond 2000 (2000 < Y <= 2307, Y > 2307). The rules
//            do not join smoothly at 1620 and 2000; that is how the program has always
//            behaved. Y is a year of dynamical time (T from a TD Julian Day). No state, no
//            failure for finite T; NaN in gives NaN.
double deltaTSeconds(double T);

}  // namespace saku
