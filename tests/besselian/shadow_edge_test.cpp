// The crossings of the shadows' edges with the Earth's outline (shadowEdgeOutlineAngle), over
// whole eclipses of the catalogue, against an independent search: the gap sampled all round
// the outline and each change of sign bisected in long double. At the contacts, where the
// crossings close the sunrise/sunset curve, the two sides must meet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "besselian/elements.h"
#include "besselian/penumbral_limits.h"
#include "catalogue/element_file.h"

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
    ElementReader reader;
    reader.directory = std::string(SAKU_SOURCE_DIR) + "/data";
    EclipseRecord record;
    if (findFirstEclipse(reader, record, c.year, c.month) != 1)
      GTEST_SKIP() << "no element files in data/";
    closeElementFile(reader);
    BesselianCore core;
    core.record = &record;
    for (Shadow shadow : {Shadow::kPenumbra, Shadow::kUmbra}) {
      auto found = [&](double t, int16_t side, double& P, double& margin) {
        evaluateElements(core, t);
        return shadowEdgeOutlineAngle(core.state, record, shadow, side, kConverged.tolerance, P,
                                      &margin) == kPointFound;
      };
      bool before = false;
      double tBefore = -4.0;
      for (double t = -4.0; t <= 4.0; t += 1.0 / 64) {
        double P[2] = {0, 0}, margin = 0;
        const bool now = found(t, +1, P[0], margin);
        EXPECT_EQ(found(t, -1, P[1], margin), now) << c.what << " t " << t;
        if (now && margin > 1e-9) {
          const Crossings ref = referenceCrossings(core.state, record, shadow);
          ASSERT_EQ(ref.rising, 1) << c.what << " t " << t;
          ASSERT_EQ(ref.falling, 1) << c.what << " t " << t;
          const double e = std::fmax(angleBetween(P[0], ref.up), angleBetween(P[1], ref.down));
          EXPECT_LE(e, kTolerance) << c.what << " t " << t;
          worst = std::fmax(worst, e);
          ++points;
        }
        if (now != before && t > -4.0) {
          // A contact: to the last instant the edge still cuts the outline.
          double in = now ? t : tBefore, out = now ? tBefore : t;
          for (int k = 0; k < 60; ++k) {
            const double m = 0.5 * (in + out);
            double Q = 0, margin2 = 0;
            (found(m, +1, Q, margin2) ? in : out) = m;
          }
          double Q[2] = {0, 0}, margin2 = 0;
          ASSERT_TRUE(found(in, +1, Q[0], margin2)) << c.what;
          ASSERT_TRUE(found(in, -1, Q[1], margin2)) << c.what;
          const double apart = angleBetween(Q[0], Q[1]);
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

}  // namespace
}  // namespace saku
