// The sampler's ends stay on the branch of the curve: a solver that, for a window of a few
// last bits next to an end, answers with a point of another root far away (as the limit
// solvers may with another C library's sines) moves no end and puts no vertex there.
#include "eclipse_path/curve_sampler.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

namespace saku::sampling {
namespace {

constexpr double kStart = 0.8123456789012345;  // hours
constexpr double kEnd = 1.53490829677728;
constexpr double kWindow = 1e-12;               // where the false root answers, hours
constexpr double kFalseLatitude = -6.7;         // about 743 km off the curve

// Degrees east along the equator at an instant; with speedUp, a curve whose speed grows
// without bound towards its end (as the square root of the time left), as on the limb.
double trueLongitude(double t, bool speedUp) {
  return speedUp ? 20.0 - 5.0 * std::sqrt(std::fmax(0.0, kEnd - t)) : 10.0 * t;
}

struct Case {
  const char* what;
  bool falseAtEnd, falseAtStart, speedUp;
};

const Case kCases[] = {
    {"a false root just inside the end", true, false, false},
    {"a false root just before the start", false, true, false},
    {"false roots at both ends", true, true, false},
    {"a false root at an end the curve races to", true, false, true},
    {"no false root, racing to its end", false, false, true},
};

TEST(CurveSampler, EndsStayOnTheCurvesBranch) {
  for (const Case& c : kCases) {
    const CurveFunction f = [&](double t) {
      CurveValue v;
      if (c.falseAtStart && t < kStart && t > kStart - kWindow) {
        v.found = true;
        v.point = GeoPoint{trueLongitude(t, c.speedUp), kFalseLatitude};
        return v;
      }
      if (t < kStart || t > kEnd) return v;
      v.found = true;
      v.point = GeoPoint{trueLongitude(t, c.speedUp), 0.0};
      if (c.falseAtEnd && t > kEnd - kWindow) v.point.latitude = kFalseLatitude;
      return v;
    };
    const CurveSampler sampler(f, 0.1);
    const std::vector<Piece> pieces = sampler.pieces(0.5, 2.0);
    ASSERT_EQ(pieces.size(), 1u) << c.what;
    const Polyline& line = pieces[0].line;
    ASSERT_GE(line.size(), 2u) << c.what;
    double worstOff = 0, longest = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      worstOff = std::fmax(worstOff, std::fabs(line[i].lat) * kKmPerDegree);
      if (i > 0)
        longest = std::fmax(longest, distanceKm(GeoPoint{line[i - 1].lon, line[i - 1].lat},
                                                GeoPoint{line[i].lon, line[i].lat}));
    }
    const double endOff = distanceKm(GeoPoint{line.back().lon, line.back().lat},
                                     GeoPoint{trueLongitude(kEnd, c.speedUp), 0.0});
    const double startOff = distanceKm(GeoPoint{line.front().lon, line.front().lat},
                                       GeoPoint{trueLongitude(kStart, c.speedUp), 0.0});
    std::printf("%-44s vertices %3zu, worst off the curve %.2e km (tolerance 0.1), longest "
                "segment %.1f km (limit %.0f), ends %.2e / %.2e km from the true ends "
                "(tolerance 0.01)\n",
                c.what, line.size(), worstOff, longest, kMaxChordKm, startOff, endOff);
    EXPECT_LE(worstOff, 0.1) << c.what;
    EXPECT_LE(longest, kMaxChordKm) << c.what;
    EXPECT_LE(endOff, 0.01) << c.what;
    EXPECT_LE(startOff, 0.01) << c.what;
    EXPECT_NEAR(pieces[0].t1, kEnd, 1e-9) << c.what;
    EXPECT_NEAR(pieces[0].t0, kStart, 1e-9) << c.what;

    // The stretch found round an instant has the same ends.
    Piece around;
    ASSERT_TRUE(sampler.pieceAround(1.2, around)) << c.what;
    EXPECT_LE(std::fabs(around.line.back().lat) * kKmPerDegree, 0.1) << c.what;
    EXPECT_LE(std::fabs(around.line.front().lat) * kKmPerDegree, 0.1) << c.what;
  }
}

// A scan made in parts (each part a share of the steps, as the path's tasks make it) joins
// into the very stretches of the whole scan: the same ends, keys and values, bit for bit, for
// stretches that run across the parts' seams, change their key there, or are missing over a
// whole part.
TEST(CurveSampler, ScanInPartsJoinsIntoTheWholeScan) {
  const CurveFunction f = [](double t) {
    CurveValue v;
    const bool first = t >= 0.3125 && t <= 1.7;   // key 0 until 1.1, then key 1
    const bool second = t >= 2.05 && t <= 2.9;  // key 0
    if (!first && !second) return v;
    v.found = true;
    v.key = first && t > 1.1 ? 1 : 0;
    v.point = GeoPoint{10.0 * t, std::sin(t)};
    return v;
  };
  const CurveSampler sampler(f, 0.1);
  const std::vector<Piece> whole = sampler.stretches(0.0, 3.0);
  ASSERT_EQ(whole.size(), 3u);
  auto same = [](const CurveValue& a, const CurveValue& b) {
    return a.found == b.found && a.key == b.key && a.point.longitude == b.point.longitude &&
           a.point.latitude == b.point.latitude;
  };
  for (int parts : {1, 2, 3, 5, 7, 64, 180}) {
    std::vector<CurveSampler::ScanPart> scans;
    for (int k = 0; k < parts; ++k) scans.push_back(sampler.scanPart(0.0, 3.0, k, parts));
    const std::vector<Piece> joined = CurveSampler::joinedScans(scans);
    std::printf("scan in %3d parts: %zu stretches (the whole scan's: %zu)\n", parts,
                joined.size(), whole.size());
    ASSERT_EQ(joined.size(), whole.size()) << parts << " parts";
    for (std::size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(joined[i].t0, whole[i].t0) << parts << " parts, stretch " << i;
      EXPECT_EQ(joined[i].t1, whole[i].t1) << parts << " parts, stretch " << i;
      EXPECT_EQ(joined[i].key, whole[i].key) << parts << " parts, stretch " << i;
      EXPECT_TRUE(same(joined[i].v0, whole[i].v0)) << parts << " parts, stretch " << i;
      EXPECT_TRUE(same(joined[i].v1, whole[i].v1)) << parts << " parts, stretch " << i;
    }
  }
  // And the true ends, to the scan's bisection.
  const double ends[3][2] = {{0.3125, 1.1}, {1.1, 1.7}, {2.05, 2.9}};
  double worst = 0;
  for (std::size_t i = 0; i < 3; ++i)
    worst = std::fmax(worst, std::fmax(std::fabs(whole[i].t0 - ends[i][0]),
                                       std::fabs(whole[i].t1 - ends[i][1])));
  std::printf("stretches' ends off the true ones by %.1e h at worst (tolerance 1e-12)\n", worst);
  EXPECT_LE(worst, 1e-12);
}

// A line traced in two halves (as two of the path's tasks trace it) and joined is the line
// traced whole, vertex for vertex: for a curve round the antimeridian, one whose longitude
// runs through the last bits where the first half may end on another rounding of the middle's
// longitude (the second half then made again), one whose middle is missing (traced whole), and
// one with a gap in a half and a change of key (the stretch scanned again, finer).
TEST(CurveSampler, TracedInHalvesIsTracedWhole) {
  struct Curve {
    const char* what;
    CurveFunction f;
  };
  const Curve curves[] = {
      {"round the antimeridian", [](double t) {
         CurveValue v;
         if (t < 0.2 || t > 2.8) return v;
         v.found = true;
         v.point = GeoPoint{std::remainder(150.0 + 47.0 * t, 360.0), 20.0 * std::sin(t)};
         return v;
       }},
      {"longitudes near 0 and 180 of every rounding", [](double t) {
         CurveValue v;
         if (t < 0.1 || t > 2.9) return v;
         v.found = true;
         v.point = GeoPoint{std::remainder(-0.3 + 131.0 * t * t, 360.0), 60.0 * std::cos(3.0 * t)};
         return v;
       }},
      {"its middle missing", [](double t) {
         CurveValue v;
         // Between the scan's instants (sixtieths of an hour), on the stretch's middle.
         if (t < 0.5 || t > 2.31 || std::fabs(t - 1.405) < 1e-3) return v;
         v.found = true;
         v.point = GeoPoint{30.0 * t, 5.0 * t};
         return v;
       }},
      {"a gap in a half and a change of key", [](double t) {
         CurveValue v;
         // The gap on the middle of the first stretch's first half, between the scan's instants.
         if (t < 0.4 || t > 2.6 || std::fabs(t - 0.8025) < 5e-4) return v;
         v.found = true;
         v.key = t > 2.01 ? 1 : 0;
         v.point = GeoPoint{-20.0 + 25.0 * t, -40.0 + 10.0 * t};
         return v;
       }},
  };
  int remade = 0;
  for (const Curve& c : curves) {
    const CurveSampler sampler(c.f, 0.1);
    const std::vector<Piece> stretches = sampler.stretches(0.0, 3.0);
    const std::vector<Piece> whole = sampler.traced(stretches);
    const std::array<CurveSampler::HalfLines, 2> halves = {sampler.tracedHalf(stretches, 0),
                                                          sampler.tracedHalf(stretches, 1)};
    for (std::size_t j = 0; j < stretches.size(); ++j) {
      const Polyline& first = halves[0].lines[j];
      if (!first.empty() && first.back().lon != halves[1].lines[j].front().lon) ++remade;
    }
    const std::vector<Piece> joined = sampler.tracedFromHalves(stretches, halves);
    ASSERT_EQ(joined.size(), whole.size()) << c.what;
    std::size_t vertices = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(joined[i].t0, whole[i].t0) << c.what << ", piece " << i;
      EXPECT_EQ(joined[i].t1, whole[i].t1) << c.what << ", piece " << i;
      EXPECT_EQ(joined[i].key, whole[i].key) << c.what << ", piece " << i;
      ASSERT_EQ(joined[i].line.size(), whole[i].line.size()) << c.what << ", piece " << i;
      for (std::size_t k = 0; k < whole[i].line.size(); ++k) {
        const Vertex& a = joined[i].line[k];
        const Vertex& b = whole[i].line[k];
        EXPECT_TRUE(a.lon == b.lon && a.lat == b.lat && a.t == b.t)
            << c.what << ", piece " << i << ", vertex " << k;
      }
      vertices += whole[i].line.size();
    }
    std::printf("%-45s %zu stretches, %zu pieces, %zu vertices\n", c.what, stretches.size(),
                whole.size(), vertices);
  }
  std::printf("second halves made again: %d\n", remade);
  EXPECT_GT(remade, 0) << "no curve here makes a second half again: that way is not tried";
}

}  // namespace
}  // namespace saku::sampling
