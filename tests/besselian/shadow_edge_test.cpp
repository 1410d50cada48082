// The crossings of the shadows' edges with the Earth's outline (shadowEdgeOutlineAngle), over
// whole eclipses of the catalogue, against an independent search: the gap sampled all round
// the outline and each change of sign bisected in long double. At the contacts, where the
// crossings close the sunrise/sunset curve, the two sides must meet. The curves of maximum at
// sunrise/sunset, where they end because their two roots meet, must end at that double root.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "besselian/elements.h"
#include "besselian/penumbral_limits.h"
#include "besselian/plotter.h"
#include "catalogue/element_file.h"
#include "../support/bundled_eclipse.h"

namespace saku {
namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559L;

// Squared distance of the outline point at angle P from the axis less the squared radius.
long double gapAt(const BesselianState& s, const EclipseRecord& r, Shadow shadow, long double P) {
  const long double xi = std::sin(P), eta1 = std::cos(P);
  const long double eta = s.rho1 * eta1, zeta = -s.rho2 * eta1 * s.sinD1MinusD2;
  const long double L = shadow == Shadow::kUmbra ? std::fabs(s.l2 - zeta * r.tanF2)
                                                 : s.l1 - zeta * r.tanF1;
  return (xi - s.x) * (xi - s.x) + (eta - s.y) * (eta - s.y) - L * L;
}

// The crossings of the edge with the outline: where the gap rises through 0 with P (side +1,
// the gap's least lies below it) and where it falls (side -1).
struct Crossings {
  int rising = 0, falling = 0;
  long double up = 0, down = 0;
};

Crossings referenceCrossings(const BesselianState& s, const EclipseRecord& r, Shadow shadow) {
  constexpr int kSamples = 4096;
  Crossings c;
  long double a = 0, fa = gapAt(s, r, shadow, 0);
  for (int i = 1; i <= kSamples; ++i) {
    long double b = kTwoPi * i / kSamples, fb = gapAt(s, r, shadow, b);
    if ((fa <= 0) != (fb <= 0)) {
      long double lo = a, hi = b;
      const bool rises = fa <= 0;
      for (int k = 0; k < 80; ++k) {
        const long double m = 0.5L * (lo + hi);
        if ((gapAt(s, r, shadow, m) <= 0) == rises) lo = m; else hi = m;
      }
      if (rises) {
        ++c.rising;
        c.up = 0.5L * (lo + hi);
      } else {
        ++c.falling;
        c.down = 0.5L * (lo + hi);
      }
    }
    a = b;
    fa = fb;
  }
  return c;
}

double angleBetween(double P, long double Q) {
  return std::fabs(static_cast<double>(std::remainder(static_cast<long double>(P) - Q, kTwoPi)));
}

struct Case {
  int year, month;
  const char* what;
};

const Case kCases[] = {
    {2024, 4, "total"},          {-783, 2, "contacts by the limb"}, {1372, 4, "total"},
    {2021, 6, "polar annular"},  {2023, 4, "hybrid"},               {-1999, 6, "annular"},
};

TEST(ShadowEdge, CrossingsAgainstASearchAllRoundTheOutline) {
  constexpr double kTolerance = 1e-11;      // radians along the outline
  constexpr double kMeetTolerance = 1e-6;   // radians between the sides at a contact
  double worst = 0, worstMeet = 0;
  int points = 0, contacts = 0;
  for (const Case& c : kCases) {
    EclipseRecord record;
    if (!firstBundledEclipse(c.year, c.month, record)) GTEST_SKIP() << "no element files in data/";
    BesselianCore core;
    core.record = &record;
    for (Shadow shadow : {Shadow::kPenumbra, Shadow::kUmbra}) {
      // Asked without the margin the solver may skip the search for the least gap: both ways
      // must find the point, the same one to the tolerance (Q, with the margin).
      auto found = [&](double t, int16_t side, double& P, double& margin, double& Q) {
        evaluateElements(core, t);
        const PointStatus withMargin = shadowEdgeOutlineAngle(
            core.state, record, shadow, side, kConverged.tolerance, Q, &margin);
        const PointStatus status =
            shadowEdgeOutlineAngle(core.state, record, shadow, side, kConverged.tolerance, P);
        EXPECT_EQ(status, withMargin) << t;
        return status == kPointFound;
      };
      bool before = false;
      double tBefore = -4.0;
      for (double t = -4.0; t <= 4.0; t += 1.0 / 64) {
        double P[2] = {0, 0}, Q[2] = {0, 0}, margin = 0;
        const bool now = found(t, +1, P[0], margin, Q[0]);
        EXPECT_EQ(found(t, -1, P[1], margin, Q[1]), now) << c.what << " t " << t;
        if (now && margin > 1e-9) {
          const Crossings ref = referenceCrossings(core.state, record, shadow);
          ASSERT_EQ(ref.rising, 1) << c.what << " t " << t;
          ASSERT_EQ(ref.falling, 1) << c.what << " t " << t;
          const double e = std::fmax(
              std::fmax(angleBetween(P[0], ref.up), angleBetween(P[1], ref.down)),
              std::fmax(angleBetween(Q[0], ref.up), angleBetween(Q[1], ref.down)));
          EXPECT_LE(e, kTolerance) << c.what << " t " << t;
          worst = std::fmax(worst, e);
          ++points;
        }
        if (now != before && t > -4.0) {
          // A contact: to the last instant the edge still cuts the outline.
          double in = now ? t : tBefore, out = now ? tBefore : t;
          double E[2] = {0, 0}, F[2] = {0, 0}, margin2 = 0;
          for (int k = 0; k < 60; ++k) {
            const double m = 0.5 * (in + out);
            (found(m, +1, E[0], margin2, F[0]) ? in : out) = m;
          }
          ASSERT_TRUE(found(in, +1, E[0], margin2, F[0])) << c.what;
          ASSERT_TRUE(found(in, -1, E[1], margin2, F[1])) << c.what;
          const double apart = std::fmax(angleBetween(E[0], E[1]), angleBetween(F[0], F[1]));
          EXPECT_LE(apart, kMeetTolerance) << c.what << " contact at t " << in;
          worstMeet = std::fmax(worstMeet, apart);
          ++contacts;
        }
        before = now;
        tBefore = t;
      }
    }
  }
  EXPECT_GT(points, 1000);
  EXPECT_GT(contacts, 10);
  std::printf("edge crossings: %d points, worst %.2e rad (tolerance %.0e); %d contacts, the sides "
              "worst %.2e rad apart (tolerance %.0e)\n",
              points, worst, kTolerance, contacts, worstMeet, kMeetTolerance);
}

// The rate of change of the squared distance between the axis and the outline point at angle
// P turning with the Earth, Earth radii^2 per hour (0 at the maximum at sunrise/sunset).
long double rateAt(const BesselianState& s, long double P) {
  const long double xi = std::sin(P), eta1 = std::cos(P);
  const long double eta = s.rho1 * eta1, zeta = -s.rho2 * eta1 * s.sinD1MinusD2;
  const long double xiRate = s.muRate * (-eta * s.sinD + zeta * s.cosD);
  const long double etaRate = s.muRate * xi * s.sinD - s.dRate * zeta;
  return (s.x - xi) * (s.xRate - xiRate) + (s.y - eta) * (s.yRate - etaRate);
}

// The extremes of the rate along the outline (angles): at an instant where two roots of the
// rate meet, one of them is the double root.
std::vector<long double> rateExtremes(const BesselianState& s) {
  constexpr int kSamples = 4096;
  constexpr long double h = 1e-5L;
  auto slope = [&](long double P) { return (rateAt(s, P + h) - rateAt(s, P - h)) / (2 * h); };
  std::vector<long double> out;
  long double a = 0, sa = slope(0);
  for (int i = 1; i <= kSamples; ++i) {
    const long double b = kTwoPi * i / kSamples, sb = slope(b);
    if ((sa < 0) != (sb < 0)) {
      long double lo = a, hi = b;
      for (int k = 0; k < 70; ++k) {
        const long double m = 0.5L * (lo + hi);
        ((slope(m) < 0) == (sa < 0) ? lo : hi) = m;
      }
      out.push_back(0.5L * (lo + hi));
    }
    a = b;
    sa = sb;
  }
  return out;
}

TEST(ShadowEdge, MaximumAtSunriseSunsetEndsWhereItsRootsMeet) {
  constexpr double kToleranceDeg = 1e-4;
  double worst = 0;
  int ends = 0;
  for (const Case& c : kCases) {
    EclipseRecord record;
    if (!firstBundledEclipse(c.year, c.month, record)) GTEST_SKIP() << "no element files in data/";
    BesselianCore core;
    NullPlotter null;
    core.record = &record;
    core.plotter = &null;
    for (int16_t side : {int16_t{1}, int16_t{-1}}) {
      auto found = [&](double t, GeoPoint& p, double& inside) {
        evaluateElements(core, t);
        return maxAtSunriseSunsetPoint(core, side, 0.0, kConverged, p, &inside) == kPointFound;
      };
      GeoPoint p;
      double inside = 0, tBefore = -4.0;
      bool before = found(tBefore, p, inside);
      for (double t = -4.0 + 1.0 / 64; t <= 4.0; t += 1.0 / 64) {
        const bool now = found(t, p, inside);
        if (now != before) {
          double in = now ? t : tBefore, out = now ? tBefore : t;
          for (int k = 0; k < 60; ++k) {
            const double m = 0.5 * (in + out);
            (found(m, p, inside) ? in : out) = m;
          }
          ASSERT_TRUE(found(in, p, inside)) << c.what;
          // Ends on the sunrise/sunset curve (the point leaving the penumbra) are not these.
          if (inside > 1e-3) {
            // The extreme of the rate nearest the end.
            const BesselianState& s = core.state;
            double e = 1e30, rateThere = 0;
            for (long double P : rateExtremes(s)) {
              const double xi = static_cast<double>(std::sin(P));
              const double eta1 = static_cast<double>(std::cos(P));
              const GeoPoint ref =
                  plotPathPoint(core, std::asin(eta1 * s.cosD1),
                                std::atan2(xi, -eta1 * s.sinD1) * kDegPerRad, 0.0);
              const double d =
                  std::fmax(std::fabs(std::remainder(p.longitude - ref.longitude, 360.0)),
                            std::fabs(p.latitude - ref.latitude));
              if (d < e) {
                e = d;
                rateThere = static_cast<double>(rateAt(s, P));
              }
            }
            // Other ends have no double root by them: the rate is far from 0 at its extremes.
            if (std::fabs(rateThere) < 1e-6) {
              EXPECT_LE(e, kToleranceDeg) << c.what << " side " << side << " end at t " << in;
              worst = std::fmax(worst, e);
              ++ends;
            }
          }
        }
        before = now;
        tBefore = t;
      }
    }
  }
  EXPECT_GT(ends, 4);
  std::printf("maximum at sunrise/sunset: %d ends where its roots meet, worst %.2e deg from the "
              "double root (tolerance %.0e)\n",
              ends, worst, kToleranceDeg);
}

}  // namespace
}  // namespace saku
