// Least-squares polynomial fit of sampled elements.
// Part of the catalogue builder (AGPL-3.0-or-later, see README.md); this file uses no ephemeris.
#pragma once

#include <vector>

namespace saku::builder {

// Given:   t  sample instants (hours from t0), v  sampled values, degree 0-3.
// Returned:    coeffs[0..degree], coefficient of t^k in coeffs[k]; the worst absolute
//              residual |v - p(t)| over the samples.
double fitPolynomial(const std::vector<double>& t, const std::vector<double>& v, int degree,
                     double coeffs[]);

}  // namespace saku::builder
