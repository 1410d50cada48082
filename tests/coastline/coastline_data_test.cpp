#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "map/coastline/coastline.h"

namespace saku {
namespace {

using Point = std::pair<double, double>;  // (east longitude, latitude), degrees
using Piece = std::vector<Point>;

struct Layout {
  std::vector<int> points;  // per piece
  std::vector<bool> closed;
  double lonMin, lonMax, latMin, latMax;
};

constexpr bool C = true;   // closed outline
constexpr bool O = false;  // open line (river, open mainland outline)

// The fixed structure of the 18 polylines.
const Layout kLayout[kCoastlinePolylines] = {
    {{88, 18, 4, 2, 2, 11}, {C, O, O, O, O, C}, -17.0, 52.0, -35.0, 37.1},
    {{58, 17, 4, 5, 26, 4, 4, 11, 9, 6, 6, 5, 5, 5}, std::vector<bool>(14, C), -159.8, 178.0, -47.0, 22.2},
    {{74, 5}, {C, C}, -81.0, -35.0, -55.0, 12.0},
    {{197}, {C}, -168.0, -56.0, 8.0, 72.0},
    {{13, 14}, {C, C}, -85.0, -65.0, 17.0, 23.0},
    {{16, 29, 23}, {C, C, C}, -125.0, -61.0, 62.0, 82.0},
    {{27}, {C}, -71.0, -13.0, 60.0, 82.0},
    {{244, 6, 6, 8, 6, 7}, {O, C, C, C, C, C}, -9.5, 60.0, 34.7, 71.5},
    {{50}, {C}, -6.0, 1.9, 50.0, 58.5},
    {{16, 17}, {C, C}, -25.0, -6.0, 51.5, 67.0},
    {{309, 29, 12, 13, 15, 15, 14}, {O, C, O, O, O, O, O}, 26.0, 190.0, 1.0, 77.0},
    {{6, 8, 4, 4, 13, 5, 5, 4, 6, 4}, std::vector<bool>(10, C), 10.0, 183.0, 71.0, 82.0},
    {{18}, {C}, 141.0, 145.0, 46.0, 55.0},
    {{28, 71, 14, 24, 5, 5, 5, 5, 5, 5, 5, 5}, std::vector<bool>(12, C), 127.5, 145.5, 26.0, 45.3},
    {{12, 5, 5, 5, 5, 12}, std::vector<bool>(6, C), 120.0, 127.0, 6.0, 19.0},
    {{9, 7, 20, 7, 5}, std::vector<bool>(5, C), 95.0, 122.0, -9.0, 25.0},
    {{5}, {C}, 79.5, 82.0, 6.0, 10.0},
    {{52}, {C}, -160.0, 170.0, -86.0, -62.0},
};

// Splits a polyline at its piece ends; `ends` receives the marker value ending each piece.
std::vector<Piece> piecesOf(int index, std::vector<double>* ends = nullptr) {
  const std::span<const double> d = coastlinePolyline(kCoastlineSet, index);
  std::vector<Piece> out(1);
  for (std::size_t i = 0; i + 1 < d.size(); i += 2) {
    const double lon = d[i], lat = d[i + 1];
    if ((lon == kCoastlinePieceEnd && lat == kCoastlinePieceEnd) ||
        (lon == kCoastlineSetEnd && lat == kCoastlineSetEnd)) {
      if (ends) ends->push_back(lon);
      out.emplace_back();
    } else {
      out.back().emplace_back(lon, lat);
    }
  }
  out.pop_back();  // nothing follows the last marker
  return out;
}

bool tenthOfDegree(double v) { return std::fabs(v * 10.0 - std::round(v * 10.0)) < 1e-9; }

TEST(CoastlineData, EveryPolylineIsPairsThenItsTerminatorOnly) {
  int doubles = 0;
  for (int p = 0; p < kCoastlinePolylines; ++p) {
    const std::span<const double> d = coastlinePolyline(kCoastlineSet, p);
    ASSERT_GE(d.size(), 3u) << p;
    EXPECT_EQ(d.size() % 2, 1u) << p;
    EXPECT_EQ(d.back(), kCoastlinePolylineEnd) << p;
    EXPECT_EQ(std::count(d.begin(), d.end(), kCoastlinePolylineEnd), 1) << p;
    doubles += static_cast<int>(d.size());
  }
  EXPECT_EQ(doubles, 3896);
}

TEST(CoastlineData, PiecesAndPointsPerPolylineFollowTheLayout) {
  int points = 0, pieces = 0;
  for (int p = 0; p < kCoastlinePolylines; ++p) {
    std::vector<double> ends;
    const std::vector<Piece> got = piecesOf(p, &ends);
    const Layout& want = kLayout[p];
    ASSERT_EQ(got.size(), want.points.size()) << "polyline " << p;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(static_cast<int>(got[k].size()), want.points[k]) << "polyline " << p << " piece " << k;
      const bool last = p == kCoastlinePolylines - 1 && k + 1 == got.size();
      EXPECT_EQ(ends[k], last ? kCoastlineSetEnd : kCoastlinePieceEnd) << "polyline " << p << " piece " << k;
      points += static_cast<int>(got[k].size());
    }
    pieces += static_cast<int>(got.size());
  }
  EXPECT_EQ(points, 1858);
  EXPECT_EQ(pieces, 81);
}

TEST(CoastlineData, CoordinatesAreTenthsInsideEachPolylinesRange) {
  for (int p = 0; p < kCoastlinePolylines; ++p) {
    const Layout& want = kLayout[p];
    for (const Piece& piece : piecesOf(p))
      for (const auto& [lon, lat] : piece) {
        EXPECT_TRUE(tenthOfDegree(lon) && tenthOfDegree(lat)) << p << ": " << lon << ", " << lat;
        EXPECT_TRUE(lon >= want.lonMin && lon <= want.lonMax) << p << ": lon " << lon;
        EXPECT_TRUE(lat >= want.latMin && lat <= want.latMax) << p << ": lat " << lat;
      }
  }
}

TEST(CoastlineData, OutlinesCloseRiversAndMainlandsStayOpen) {
  for (int p = 0; p < kCoastlinePolylines; ++p) {
    const std::vector<Piece> pieces = piecesOf(p);
    for (std::size_t k = 0; k < pieces.size() && k < kLayout[p].closed.size(); ++k)
      EXPECT_EQ(pieces[k].front() == pieces[k].back(), kLayout[p].closed[k]) << "polyline " << p << " piece " << k;
  }
}

TEST(CoastlineData, NoStepJumpsAcrossTheDateLineOrRepeatsAPoint) {
  int rossSteps = 0;
  for (int p = 0; p < kCoastlinePolylines; ++p)
    for (const Piece& piece : piecesOf(p))
      for (std::size_t i = 1; i < piece.size(); ++i) {
        EXPECT_NE(piece[i], piece[i - 1]) << "polyline " << p << " point " << i;
        // Antarctica's ice front crosses the date line over the Ross Sea: the outline steps
        // once from exactly 170 E to exactly 160 W, which the map draws as a short chord
        // between the two projected points. No other step of the set may span more than
        // half a turn.
        if (p == 17 && piece[i - 1].first == 170.0 && piece[i].first == -160.0) {
          ++rossSteps;
          continue;
        }
        EXPECT_LE(std::fabs(piece[i].first - piece[i - 1].first), 180.0) << "polyline " << p << " point " << i;
      }
  EXPECT_EQ(rossSteps, 1);
}

TEST(CoastlineData, LongitudesSpanMinus168To190) {
  double lo = 1e9, hi = -1e9, arcticHi = -1e9;
  for (int p = 0; p < kCoastlinePolylines; ++p)
    for (const Piece& piece : piecesOf(p))
      for (const auto& pt : piece) {
        lo = std::min(lo, pt.first);
        hi = std::max(hi, pt.first);
        if (p == 11) arcticHi = std::max(arcticHi, pt.first);
      }
  EXPECT_EQ(lo, -168.0);
  EXPECT_EQ(hi, 190.0);  // north-east tip of Asia
  EXPECT_EQ(arcticHi, 183.0);
}

TEST(CoastlineData, TellingRows) {
  const std::vector<Piece> africa = piecesOf(0);
  EXPECT_EQ(std::vector<Point>(africa[0].begin(), africa[0].begin() + 4),
            (std::vector<Point>{{-17.0, 20.0}, {-17.0, 23.0}, {-15.0, 25.0}, {-10.0, 30.0}}));
  EXPECT_EQ(africa[0].back(), Point(-17.0, 20.0));
  EXPECT_EQ(std::vector<Point>(africa[1].begin(), africa[1].begin() + 3),
            (std::vector<Point>{{31.0, 31.5}, {31.0, 30.0}, {30.8, 28.5}}));

  const Piece hokkaido = piecesOf(13)[0];
  EXPECT_EQ(std::vector<Point>(hokkaido.begin(), hokkaido.begin() + 3),
            (std::vector<Point>{{142.0, 45.3}, {141.7, 45.2}, {141.5, 43.9}}));

  EXPECT_EQ(piecesOf(16)[0], (Piece{{80.0, 10.0}, {82.0, 7.0}, {80.0, 6.0}, {79.5, 8.0}, {80.0, 10.0}}));

  const Piece antarctica = piecesOf(17)[0];
  EXPECT_EQ(std::vector<Point>(antarctica.begin(), antarctica.begin() + 3),
            (std::vector<Point>{{0.0, -72.0}, {10.0, -70.0}, {23.0, -71.0}}));
  EXPECT_EQ(std::vector<Point>(antarctica.end() - 3, antarctica.end()),
            (std::vector<Point>{{-38.0, -78.0}, {-11.0, -71.0}, {0.0, -72.0}}));
  const std::span<const double> last = coastlinePolyline(kCoastlineSet, 17);
  EXPECT_EQ(std::vector<double>(last.end() - 3, last.end()), (std::vector<double>{500.0, 500.0, 999.0}));
}

TEST(CoastlineData, EuropeAndAsiaMeetAtBothEnds) {
  const Piece europe = piecesOf(7)[0];
  const Piece asia = piecesOf(10)[0];
  for (const Piece* mainland : {&europe, &asia}) {
    EXPECT_EQ(mainland->front(), Point(60.0, 70.0));
    EXPECT_EQ(mainland->back(), Point(38.5, 46.0));
  }
  // Europe runs west from the Kara Sea; Asia east, round to the far side of the date line.
  EXPECT_LT(europe[1].first, 60.0);
  EXPECT_GT(asia[1].first, 60.0);
  const auto east = std::max_element(asia.begin(), asia.end());
  EXPECT_EQ(east->first, 190.0);
}

TEST(CoastlineData, RiversMeetWhereTheyJoin) {
  const std::vector<Piece> africa = piecesOf(0);
  const Piece& nile = africa[1];
  // The Blue Nile leaves the Nile at one of its points, the delta arms at its second one.
  EXPECT_NE(std::find(nile.begin(), nile.end(), africa[2].front()), nile.end());
  EXPECT_EQ(africa[3].front(), nile[1]);
  EXPECT_EQ(africa[4].front(), nile[1]);
  const std::vector<Piece> asia = piecesOf(10);
  const Piece& tigris = asia[5];
  EXPECT_NE(std::find(tigris.begin(), tigris.end(), asia[6].front()), tigris.end());
}

TEST(CoastlineData, IndexLengthsMatchTheData) {
  for (int p = 0; p < kCoastlinePolylines; ++p) {
    const double* d = kCoastlineSet.polyline[p];
    int n = 0;
    while (d[n] != kCoastlinePolylineEnd) ++n;
    EXPECT_EQ(n + 1, kCoastlineSet.length[p]) << p;
  }
  EXPECT_TRUE(coastlinePolyline(kCoastlineSet, -1).empty());
  EXPECT_TRUE(coastlinePolyline(kCoastlineSet, 18).empty());
}

}  // namespace
}  // namespace saku
