#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map/coastline/coastline.h"

namespace saku {
namespace {

// Every double of one whole-set pass, from a reset up to (not including) the 1000.0 mark.
std::vector<double> wholePass(CoastlineReader& r) {
  EXPECT_EQ(coastlineRead(r, kCoastlineSet, -1, 2), kCoastlineResetDone);
  std::vector<double> out;
  for (int guard = 0; guard < 10000; ++guard) {
    const double v = coastlineRead(r, kCoastlineSet, -1, 1);
    if (v == kCoastlineWrapped) return out;
    out.push_back(v);
  }
  ADD_FAILURE() << "the pass never ended";
  return out;
}

bool sameState(const CoastlineReader& a, const CoastlineReader& b) {
  return a.current == b.current && std::memcmp(a.cursor, b.cursor, sizeof a.cursor) == 0;
}

TEST(CoastlineRead, PassAfterResetStartsInAfricaEndsOnTheEndPairAndWraps) {
  CoastlineReader r;
  ASSERT_EQ(coastlineRead(r, kCoastlineSet, -1, 2), kCoastlineResetDone);
  std::vector<double> reads;
  for (int i = 0; i < 3880; ++i) reads.push_back(coastlineRead(r, kCoastlineSet, -1, 1));
  EXPECT_EQ(reads[0], -17.0);
  EXPECT_EQ(reads[1], 20.0);
  EXPECT_EQ(reads[3876], 500.0);  // the 3877th read
  EXPECT_EQ(reads[3877], 500.0);
  EXPECT_EQ(reads[3878], 1000.0);
  EXPECT_EQ(reads[3879], -17.0);  // the next pass begins at once
  EXPECT_EQ(r.current, 0);
  for (int i = 0; i < 3878; ++i) {
    ASSERT_NE(reads[i], kCoastlinePolylineEnd) << "read " << i + 1;
    ASSERT_NE(reads[i], kCoastlineWrapped) << "read " << i + 1;
  }
}

TEST(CoastlineRead, PassMeetsEightyPieceEndsAndOneSetEnd) {
  CoastlineReader r;
  const std::vector<double> pass = wholePass(r);
  ASSERT_EQ(pass.size(), 3878u);
  ASSERT_EQ(pass.size() % 2, 0u);
  int pieceEnds = 0, setEnds = 0, points = 0;
  for (std::size_t i = 0; i < pass.size(); i += 2) {
    const double lon = pass[i], lat = pass[i + 1];
    if (lon == kCoastlinePieceEnd && lat == kCoastlinePieceEnd)
      ++pieceEnds;
    else if (lon == kCoastlineSetEnd && lat == kCoastlineSetEnd)
      ++setEnds;
    else
      ++points;
    // A marker never shows up as half of a pair.
    EXPECT_EQ(lon == kCoastlinePieceEnd, lat == kCoastlinePieceEnd) << "pair " << i / 2;
    EXPECT_EQ(lon == kCoastlineSetEnd, lat == kCoastlineSetEnd) << "pair " << i / 2;
  }
  EXPECT_EQ(pieceEnds, 80);
  EXPECT_EQ(setEnds, 1);
  EXPECT_EQ(points, 1858);
  EXPECT_EQ(pass[pass.size() - 2], kCoastlineSetEnd);
}

TEST(CoastlineRead, SecondPassRepeatsTheFirst) {
  CoastlineReader r;
  const std::vector<double> first = wholePass(r);
  // No reset: the reader has wrapped by itself.
  std::vector<double> second;
  for (std::size_t i = 0; i < first.size(); ++i) second.push_back(coastlineRead(r, kCoastlineSet, -1, 1));
  EXPECT_EQ(second, first);
  EXPECT_EQ(coastlineRead(r, kCoastlineSet, -1, 1), kCoastlineWrapped);
}

TEST(CoastlineRead, SriLankaReadAlone) {
  CoastlineReader r;
  const double expected[] = {80.0, 10.0, 82.0, 7.0, 80.0, 6.0, 79.5, 8.0, 80.0, 10.0,
                             200.0, 200.0, 999.0, 80.0};
  for (double e : expected) EXPECT_EQ(coastlineRead(r, kCoastlineSet, 16, 1), e);
  EXPECT_EQ(r.cursor[16], 1);
  EXPECT_EQ(r.current, 0);
}

TEST(CoastlineRead, RestartReadsTheFirstDoubleAgain) {
  CoastlineReader r;
  for (int i = 0; i < 7; ++i) coastlineRead(r, kCoastlineSet, 3, 1);
  EXPECT_EQ(coastlineRead(r, kCoastlineSet, 3, 0), kCoastlineSet.polyline[3][0]);
  EXPECT_EQ(coastlineRead(r, kCoastlineSet, 3, 1), kCoastlineSet.polyline[3][1]);
}

TEST(CoastlineRead, RestartOfOnePolylineInMidPassLeavesCurrentAlone) {
  CoastlineReader r;
  ASSERT_EQ(coastlineRead(r, kCoastlineSet, -1, 2), kCoastlineResetDone);
  // Into polyline 2 (South America).
  const int intoPass = kCoastlineSet.length[0] - 1 + kCoastlineSet.length[1] - 1 + 6;
  for (int i = 0; i < intoPass; ++i) coastlineRead(r, kCoastlineSet, -1, 1);
  ASSERT_EQ(r.current, 2);
  const std::int16_t cursor2 = r.cursor[2];

  EXPECT_EQ(coastlineRead(r, kCoastlineSet, 5, 0), kCoastlineSet.polyline[5][0]);
  EXPECT_EQ(r.current, 2);
  EXPECT_EQ(r.cursor[2], cursor2);
  EXPECT_EQ(r.cursor[5], 1);
  // The pass goes on where it was.
  EXPECT_EQ(coastlineRead(r, kCoastlineSet, -1, 1), kCoastlineSet.polyline[2][cursor2]);
}

TEST(CoastlineRead, PerPolylineAndWholeSetReadsShareTheCursors) {
  CoastlineReader r;
  ASSERT_EQ(coastlineRead(r, kCoastlineSet, -1, 2), kCoastlineResetDone);
  for (int i = 0; i < 4; ++i) coastlineRead(r, kCoastlineSet, 0, 1);
  EXPECT_EQ(coastlineRead(r, kCoastlineSet, -1, 1), -15.0);  // Africa's third longitude
  // A polyline's cursor stands wherever it was left when the pass reaches it.
  coastlineRead(r, kCoastlineSet, 1, 1);
  coastlineRead(r, kCoastlineSet, 1, 1);
  const int restOfAfrica = kCoastlineSet.length[0] - 1 - 5;
  for (int i = 0; i < restOfAfrica; ++i) coastlineRead(r, kCoastlineSet, -1, 1);
  EXPECT_EQ(coastlineRead(r, kCoastlineSet, -1, 1), kCoastlineSet.polyline[1][2]);
  EXPECT_EQ(r.current, 1);
}

TEST(CoastlineRead, ResetOfOnePolylineTouchesOnlyItsCursor) {
  CoastlineReader r;
  for (int i = 0; i < 5; ++i) {
    coastlineRead(r, kCoastlineSet, 4, 1);
    coastlineRead(r, kCoastlineSet, 9, 1);
  }
  EXPECT_EQ(coastlineRead(r, kCoastlineSet, 4, 2), kCoastlineResetDone);
  EXPECT_EQ(r.cursor[4], 0);
  EXPECT_EQ(r.cursor[9], 5);
  EXPECT_EQ(coastlineRead(r, kCoastlineSet, -1, 2), kCoastlineResetDone);
  EXPECT_EQ(r.cursor[9], 0);
}

TEST(CoastlineRead, BadCallsGiveTheirStatusAndChangeNothing) {
  struct Case {
    int index, mode;
    double status;
  } cases[] = {
      {18, 1, 998.0}, {-2, 2, 998.0}, {-1, 0, 998.0}, {3, 7, 997.0},  {18, 7, 998.0},
      {-1, 3, 997.0}, {-1, -1, 997.0}, {0, 3, 997.0}, {17, -1, 997.0}, {32767, 0, 998.0},
  };
  CoastlineReader r;
  ASSERT_EQ(coastlineRead(r, kCoastlineSet, -1, 2), kCoastlineResetDone);
  for (int i = 0; i < 300; ++i) coastlineRead(r, kCoastlineSet, -1, 1);
  coastlineRead(r, kCoastlineSet, 3, 1);
  const CoastlineReader before = r;
  for (const Case& c : cases) {
    EXPECT_EQ(coastlineRead(r, kCoastlineSet, c.index, c.mode), c.status) << c.index << "," << c.mode;
    EXPECT_TRUE(sameState(r, before)) << c.index << "," << c.mode;
  }
}

TEST(CoastlineRead, ResetsReturn996) {
  CoastlineReader r;
  EXPECT_EQ(coastlineRead(r, kCoastlineSet, -1, 2), 996.0);
  for (int i = 0; i < kCoastlinePolylines; ++i) EXPECT_EQ(coastlineRead(r, kCoastlineSet, i, 2), 996.0);
}

TEST(CoastlineRead, ProgramReaderIsTheOneTheMapUses) {
  EXPECT_EQ(coastlineRead(-1, 2), kCoastlineResetDone);
  EXPECT_EQ(coastlineRead(-1, 1), -17.0);
  EXPECT_EQ(coastlineRead(-1, 1), 20.0);
  EXPECT_EQ(coastlineReader().cursor[0], 2);
  EXPECT_EQ(coastlineRead(16, 1), 80.0);
  EXPECT_EQ(coastlineReader().cursor[16], 1);
  EXPECT_EQ(coastlineRead(-1, 2), kCoastlineResetDone);
  EXPECT_EQ(coastlineReader().cursor[0], 0);
  EXPECT_EQ(coastlineReader().cursor[16], 0);
}

}  // namespace
}  // namespace saku
