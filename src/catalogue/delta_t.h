// Delta T = TD - UT, the bridge from the elements' dynamical time to Universal Time.
#pragma once

namespace saku {

// Given:   T  Julian centuries of 36525 days from JD 2451545.0 (callers form
//             T = (julianDay - 2451545.0) / 36525.0).
// Returned:    Delta T in SECONDS.
// Notes:   One of six rules by the year Y = 100 T + 2000: three parabolas in T for the far past
//          and future, a yearly table 1620-1991 with linear interpolation (extrapolated along
//          the last two entries up to 2000), and two parabolas beyond 2000. The rules do not
//          join smoothly at 1620 and 2000; that is how the program has always behaved.
//          No state, no failure for finite T.
double deltaTSeconds(double T);

}  // namespace saku
