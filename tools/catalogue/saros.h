// Lunation numbers and Saros series of solar eclipses.
// Part of the catalogue builder (AGPL-3.0-or-later, see README.md); this file uses no ephemeris.
#pragma once

namespace saku::builder {

// Given:   lunation  Brown-Meeus lunation number, 0 = the new moon of 2000 Jan 6.
// Returned:    Julian Day (TD) of the mean new moon of that lunation (Meeus, Astronomical
//              Algorithms, eq. 49.1); the true new moon lies within about 0.7 day of it.
double meanNewMoonJd(int lunation);

// Given:   lunation  lunation number of a solar eclipse.
// Returned:    its Saros series in van den Bergh's numbering (the one of the Five Millennium
//              Canon), in which 2024 Apr 8 (lunation 300) belongs to series 139.
// Notes:   One Saros (223 lunations) keeps the series, one inex (358 lunations) moves to the next
//          series, so the series is fixed modulo 223 by the lunation alone. Of the numbers that
//          fit, the one nearest the series centred at that epoch is taken: the series that are
//          alive at one time lie within about 30 numbers of 136 + lunation / 383.
int sarosFromLunation(int lunation);

}  // namespace saku::builder
