// The path as a model: the same points the path map draws, the sides named by the way they
// lie, and nothing drawn while solving.
#include "eclipse_path/path_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catalogue/element_file.h"
#include "path_map_rig.h"

namespace saku {
namespace {

// The dots of the model in the order the path map draws them, instant by instant.
std::vector<std::vector<GeoPoint>> modelDots(const PathCurves& c) {
  std::vector<std::vector<GeoPoint>> out;
  for (const PathInstant& in : c.instants) {
    std::vector<GeoPoint>& dots = out.emplace_back();
    const CurveSample* order[] = {&in.central,     &in.umbral[0],     &in.umbral[1],
                                  &in.penumbral[0], &in.penumbral[1],  &in.riseSet[0],
                                  &in.riseSet[1],   &in.maxRiseSet[0], &in.maxRiseSet[1]};
    for (const CurveSample* s : order)
      if (s->found) dots.push_back(s->point);
  }
  return out;
}

std::vector<std::vector<GeoPoint>> drawnDots(const std::vector<PlotEvent>& log) {
  std::vector<std::vector<GeoPoint>> out(1);
  for (const PlotEvent& e : log) {
    if (e.kind == PlotEvent::kInstantEnd) out.emplace_back();
    if (e.kind == PlotEvent::kDot) out.back().push_back({e.longitude, e.latitude});
  }
  out.pop_back();  // nothing follows the last instant
  return out;
}

// The path of a record at a 1-minute step, Delta T 60 s.
PathCurves solveEveryMinute(EclipseRecord& record) {
  record.deltaT = 60;
  BesselianCore core;
  NullPlotter null;
  core.record = &record;
  core.plotter = &null;
  return solvePathCurves(core, record, 0.0, 1.0 / 60);
}

void expectModelIsTheDrawing(PathMapRig& rig) {
  showPathMap(rig.ctx, 0);
  const std::vector<std::vector<GeoPoint>> drawn = drawnDots(rig.log);

  EclipseRecord record = rig.record;
  BesselianCore core;
  core.record = &record;
  std::vector<PlotEvent> log;
  NullPlotter null;
  RecordingPlotter recorder(null, core, log);
  core.plotter = &recorder;
  const PathCurves c = solvePathCurves(core, record, 0.0, rig.settings.stepHours);
  EXPECT_TRUE(log.empty()) << "the model draws nothing";
  EXPECT_EQ(core.plotter, &recorder) << "and gives the core its plotter back";

  const PathMapState& st = rig.ctx.state;
  EXPECT_EQ(c.frame.greatest.t, st.greatestTime);
  EXPECT_EQ(c.frame.greatest.place.longitude, st.greatestPoint.longitude);
  EXPECT_EQ(c.frame.firstPenumbralContact, st.firstPenumbralContact);
  EXPECT_EQ(c.frame.lastPenumbralContact, st.lastPenumbralContact);
  EXPECT_EQ(record.magnitude, rig.record.magnitude);

  const std::vector<std::vector<GeoPoint>> model = modelDots(c);
  ASSERT_EQ(model.size(), drawn.size());
  ASSERT_EQ(static_cast<int>(c.instants.size()), rig.keys.polls);
  for (std::size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(model[i].size(), drawn[i].size()) << "instant " << i;
    for (std::size_t k = 0; k < model[i].size(); ++k) {
      EXPECT_EQ(model[i][k].longitude, drawn[i][k].longitude) << i << " " << k;
      EXPECT_EQ(model[i][k].latitude, drawn[i][k].latitude) << i << " " << k;
    }
  }
}

TEST(PathCurves, AreWhatThePathMapDraws) {
  for (double type : {1.0, 2.0, 4.0}) {
    SCOPED_TRACE(type);
    PathMapRig rig;
    rig.record = exampleRecord(type);
    rig.settings.stepHours = 1.0 / 60;
    expectModelIsTheDrawing(rig);
  }
}

TEST(PathCurves, AreWhatThePathMapDrawsForCatalogueEclipses) {
  const int months[][2] = {{2024, 4}, {2023, 4}, {2012, 5}, {2021, 12}, {2022, 10}};
  for (const auto& ym : months) {
    PathMapRig rig;
    ElementReader reader;
    reader.directory = std::string(SAKU_SOURCE_DIR) + "/data";
    if (findFirstEclipse(reader, rig.record, ym[0], ym[1]) != 1)
      GTEST_SKIP() << "no element files in data/";
    closeElementFile(reader);
    SCOPED_TRACE(ym[0] * 100 + ym[1]);
    rig.settings.stepHours = 3.0 / 60;
    expectModelIsTheDrawing(rig);
  }
}

// Side +1 of the umbral limits lies north for a total eclipse and south for an annular one;
// a hybrid changes over where the umbra changes sign. The model names them by where they lie.
TEST(PathCurves, UmbralLimitsAreNamedByTheWayTheyLie) {
  const struct {
    double type, l2;
    bool plusNorthSeen, plusSouthSeen;
  } cases[] = {{2, -0.006, true, false}, {3, 0.012, false, true}, {4, 0.002, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EclipseRecord record = exampleRecord(c.type);
    record.l2[0] = c.l2;
    const PathCurves curves = solveEveryMinute(record);
    bool plusNorth = false, plusSouth = false;
    for (const PathInstant& in : curves.instants) {
      if (!in.central.found || !in.umbral[0].found || !in.umbral[1].found) continue;
      ASSERT_NE(in.umbralNorth[0], in.umbralNorth[1]) << in.t;
      const int north = in.umbralNorth[0] ? 0 : 1;
      (north == 0 ? plusNorth : plusSouth) = true;
      // Near the ends of the path, on the limb, north of the axis is not always north in
      // latitude; in the middle it is.
      if (std::fabs(in.t - curves.frame.greatest.t) > 1.0) continue;
      EXPECT_GT(in.umbral[north].point.latitude, in.central.point.latitude) << in.t;
      EXPECT_LT(in.umbral[1 - north].point.latitude, in.central.point.latitude) << in.t;
    }
    EXPECT_EQ(plusNorth, c.plusNorthSeen);
    EXPECT_EQ(plusSouth, c.plusSouthSeen);
  }
}

// The eclipse begins at sunrise and ends at sunset: the curve of maximum on the horizon is a
// sunrise curve in the first part of the eclipse and a sunset curve in the last.
TEST(PathCurves, MaximumOnTheHorizonIsSunriseEarlyAndSunsetLate) {
  EclipseRecord record = exampleRecord(2);
  const PathCurves curves = solveEveryMinute(record);
  const double tg = curves.frame.greatest.t;
  int early = 0, late = 0;
  for (const PathInstant& in : curves.instants) {
    for (int i = 0; i < 2; ++i) {
      if (!in.maxRiseSet[i].found) continue;
      if (in.t < tg - 1.0) {
        EXPECT_TRUE(in.maxAtSunrise[i]) << in.t;
        ++early;
      } else if (in.t > tg + 1.0) {
        EXPECT_FALSE(in.maxAtSunrise[i]) << in.t;
        ++late;
      }
    }
  }
  EXPECT_GT(early, 10);
  EXPECT_GT(late, 10);
}

TEST(PathCurves, InstantsStopBeforeTheLastContactAndOnAStepTooSmall) {
  double t = 0.0;
  EXPECT_TRUE(nextPathInstant(t, 0.5, 1.2));
  EXPECT_EQ(t, 0.5);
  EXPECT_TRUE(nextPathInstant(t, 0.5, 1.2));
  EXPECT_FALSE(nextPathInstant(t, 0.5, 1.2));  // 1.5 is past the last contact
  t = 1e17;
  EXPECT_FALSE(nextPathInstant(t, 1.0, 2e17));  // t + 1 == t
  EXPECT_EQ(t, 1e17);
}

}  // namespace
}  // namespace saku
