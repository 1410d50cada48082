// Part of the catalogue builder (AGPL-3.0-or-later, see README.md).
#include "polynomial_fit.h"

#include <algorithm>
#include <cmath>

namespace saku::builder {

double fitPolynomial(const std::vector<double>& t, const std::vector<double>& v, int degree,
                     double coeffs[]) {
  // Normal equations in the scaled variable u = t / 3 (|u| <= 1 over t0 +- 3 h), solved by
  // Gaussian elimination with partial pivoting; four unknowns at most, so this is well
  // conditioned and the order of operations, hence the result, is fixed.
  const int n = degree + 1;
  constexpr double kScale = 3.0;
  double A[4][5] = {};
  for (size_t i = 0; i < t.size(); ++i) {
    const double u = t[i] / kScale;
    double pw[7];
    pw[0] = 1.0;
    for (int k = 1; k < 7; ++k) pw[k] = pw[k - 1] * u;
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) A[r][c] += pw[r + c];
      A[r][n] += pw[r] * v[i];
    }
  }
  for (int col = 0; col < n; ++col) {
    int piv = col;
    for (int r = col + 1; r < n; ++r) {
      if (std::fabs(A[r][col]) > std::fabs(A[piv][col])) piv = r;
    }
    if (piv != col) {
      for (int c = 0; c <= n; ++c) std::swap(A[col][c], A[piv][c]);
    }
    for (int r = col + 1; r < n; ++r) {
      const double f = A[r][col] / A[col][col];
      for (int c = col; c <= n; ++c) A[r][c] -= f * A[col][c];
    }
  }
  double a[4] = {};
  for (int r = n - 1; r >= 0; --r) {
    double s = A[r][n];
    for (int c = r + 1; c < n; ++c) s -= A[r][c] * a[c];
    a[r] = s / A[r][r];
  }
  double scale = 1.0;
  for (int k = 0; k < n; ++k) {
    coeffs[k] = a[k] / scale;
    scale *= kScale;
  }
  double worst = 0.0;
  for (size_t i = 0; i < t.size(); ++i) {
    double p = 0.0;
    for (int k = n - 1; k >= 0; --k) p = p * t[i] + coeffs[k];
    worst = std::max(worst, std::fabs(v[i] - p));
  }
  return worst;
}

}  // namespace saku::builder
