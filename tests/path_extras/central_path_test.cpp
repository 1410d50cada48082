// Greatest duration, the central line's properties and the path table, on eclipses of every
// kind of central path: total, annular, hybrid, polar.
#include "eclipse_path/central_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "eclipse_fixture.h"
#include "local/local_circumstances.h"
#include "local/site_table.h"

namespace saku::path_extras_test {
namespace {

struct Case {
  double year, month;
  const char* what;
};

const Case kCases[] = {
    {2024, 4, "2024-04-08 total"},        {2023, 10, "2023-10-14 annular"},
    {2023, 4, "2023-04-20 hybrid"},       {2021, 6, "2021-06-10 annular, polar"},
    {2021, 12, "2021-12-04 total, Antarctic"}, {2026, 8, "2026-08-12 total"},
    {2027, 8, "2027-08-02 total"},        {2031, 11, "2031-11-14 hybrid"},
};

TEST(GreatestDuration, LastsAtLeastAsLongAsEveryInstantOfTheCentralLine) {
  double worstMargin = 1e9;
  std::string worstAt;
  for (const Case& c : kCases) {
    LoadedEclipse e(c.year, c.month);
    if (!e.ok) GTEST_SKIP() << "no element catalogue in data/";
    const auto spans = centralSpans(e.core, e.frame.firstPenumbralContact,
                                    e.frame.lastPenumbralContact);
    ASSERT_FALSE(spans.empty()) << c.what;
    CentralInstant gd;
    ASSERT_TRUE(greatestDuration(e.core, spans, e.deltaT(), gd)) << c.what;
    // Every 6 s along the line, and its two ends.
    for (const CentralSpan& s : spans) {
      for (double t = s.first;; t += 0.1 / 60) {
        const double at = std::fmin(t, s.last);
        CentralInstant ci;
        ASSERT_TRUE(centralInstant(e.core, at, e.deltaT(), ci)) << c.what << " t " << at;
        const double margin = gd.duration - ci.duration;
        if (margin < worstMargin) {
          worstMargin = margin;
          worstAt = c.what;
        }
        EXPECT_GE(margin, -1e-6) << c.what << " at t " << at;
        if (at == s.last) break;
      }
    }
    // Not a sample that happened to be best: nothing larger just beside it.
    for (const double dt : {-1e-5, 1e-5}) {
      CentralInstant ci;
      if (centralInstant(e.core, gd.t + dt, e.deltaT(), ci)) {
        EXPECT_LE(ci.duration, gd.duration + 1e-9) << c.what;
      }
    }
    std::printf("  %-28s greatest duration %8.3f s at t %+.6f h (%.4f, %.4f), width %.2f km, "
                "Sun %.2f deg\n",
                c.what, gd.duration, gd.t, gd.place.longitude, gd.place.latitude, gd.width,
                gd.altitude);
  }
  std::printf("  least margin of greatest duration over the line: %.9f s (tolerance 0) at %s\n",
              worstMargin, worstAt.c_str());
}

TEST(CentralSpans, EndWhereTheShadowAxisLeavesTheEarth) {
  for (const Case& c : kCases) {
    LoadedEclipse e(c.year, c.month);
    if (!e.ok) GTEST_SKIP() << "no element catalogue in data/";
    const auto spans = centralSpans(e.core, e.frame.firstPenumbralContact,
                                    e.frame.lastPenumbralContact);
    ASSERT_EQ(spans.size(), 1u) << c.what;
    CentralInstant in;
    EXPECT_TRUE(centralInstant(e.core, spans[0].first, e.deltaT(), in)) << c.what;
    // At the ends the Sun stands on the horizon of the central point.
    EXPECT_NEAR(in.altitude, 0.0, 0.5) << c.what;
    EXPECT_FALSE(centralInstant(e.core, spans[0].first - 1e-9, e.deltaT(), in)) << c.what;
    EXPECT_TRUE(centralInstant(e.core, spans[0].last, e.deltaT(), in)) << c.what;
    EXPECT_NEAR(in.altitude, 0.0, 0.5) << c.what;
    EXPECT_FALSE(centralInstant(e.core, spans[0].last + 1e-9, e.deltaT(), in)) << c.what;
    // Greatest eclipse lies within.
    EXPECT_GT(e.frame.greatest.t, spans[0].first) << c.what;
    EXPECT_LT(e.frame.greatest.t, spans[0].last) << c.what;
  }
}

TEST(PathTable, RowsAtTheEndsAndAtWholeMinutesOfUt) {
  double worstEdge = 0;
  std::string worstAt;
  for (const Case& c : kCases) {
    LoadedEclipse e(c.year, c.month);
    if (!e.ok) GTEST_SKIP() << "no element catalogue in data/";
    const auto spans = centralSpans(e.core, e.frame.firstPenumbralContact,
                                    e.frame.lastPenumbralContact);
    for (const double stepMinutes : {1.0, 5.0}) {
      const auto rows =
          pathTable(e.core, spans, stepMinutes / 60, e.frame.utHoursAtT0, e.deltaT());
      ASSERT_GE(rows.size(), 3u) << c.what;
      EXPECT_EQ(rows.front().centre.t, spans[0].first) << c.what;
      EXPECT_EQ(rows.back().centre.t, spans[0].last) << c.what;
      const double minutes = (spans[0].last - spans[0].first) * 60;
      EXPECT_NEAR(static_cast<double>(rows.size() - 2), minutes / stepMinutes, 1.0) << c.what;
      for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
        EXPECT_GT(rows[i].centre.t, rows[i - 1].centre.t) << c.what;
        const double utMinutes = (rows[i].centre.t + e.frame.utHoursAtT0) * 60 / stepMinutes;
        EXPECT_NEAR(utMinutes, std::round(utMinutes), 1e-8) << c.what << " row " << i;
        const PathTableRow& r = rows[i];
        // Each limit is a place the shadow's edge just grazes at its maximum, at about
        // the row's instant: the local circumstances there find it |L2| from the axis.
        for (const auto& [has, place] : {std::pair{r.hasNorth, r.north}, {r.hasSouth, r.south}}) {
          if (!has) continue;
          GroundPoint g;
          g.westLongitude = -place.longitude;
          g.latitude = place.latitude;
          geocentricTerms(place.latitude, 0, g.rhoSinPhi, g.rhoCosPhi);
          LocalContext local{e.core, g, LocalState{}};
          const LocalMaximum m = findLocalMaximum(local, r.centre.t, e.deltaT());
          ASSERT_TRUE(m.converged) << c.what;
          const double km = (local.state.m - std::fabs(local.state.L2)) * 6378.14;
          if (std::fabs(km) > worstEdge) {
            worstEdge = std::fabs(km);
            worstAt = c.what;
          }
          EXPECT_LT(std::fabs(km), 0.05) << c.what << " row " << i;
          EXPECT_NEAR(m.t, r.centre.t, 0.02) << c.what << " row " << i;
        }
      }
    }
  }
  std::printf("  limits from the edge of the shadow at their maximum: worst %.4f km (tolerance 0.05) at %s\n",
              worstEdge, worstAt.c_str());
}

}  // namespace
}  // namespace saku::path_extras_test
