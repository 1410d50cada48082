// Part of the catalogue builder (AGPL-3.0-or-later, see README.md).
#include "saros.h"

#include <cmath>

namespace saku::builder {

double meanNewMoonJd(int lunation) {
  const double k = lunation;
  const double T = k / 1236.85;
  return 2451550.09766 + 29.530588861 * k + 0.00015437 * T * T - 0.000000150 * T * T * T +
         0.00000000073 * T * T * T * T;
}

int sarosFromLunation(int lunation) {
  // lunation - 300 = 223 a + 358 b, series = 139 + b. Modulo 223, 358 is 135, whose inverse
  // is 38 (135 * 38 = 5130 = 23 * 223 + 1).
  const long long n = static_cast<long long>(lunation) - 300;
  long long b = (n % 223) * 38 % 223;
  if (b < 0) b += 223;
  const long long residue = 139 + b;  // one admissible series number
  const double centre = 136.0 + lunation / 383.0;
  const long long steps = std::llround((centre - static_cast<double>(residue)) / 223.0);
  return static_cast<int>(residue + 223 * steps);
}

}  // namespace saku::builder
