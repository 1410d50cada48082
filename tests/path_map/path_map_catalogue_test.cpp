// The path map on the element catalogue of data/: known eclipses, one of every type, and a
// soak through a slice of the catalogue. The whole catalogue (about 15 s):
//   SAKU_SOAK_ALL=1 ./test_path_map --gtest_filter=PathMapCatalogue.SoakThroughTheCatalogue
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "catalogue/element_file.h"
#include "path_map_rig.h"

namespace saku {
namespace {

std::string dataDirectory() { return std::string(SAKU_SOURCE_DIR) + "/data"; }

bool catalogueHere() {
  ElementReader probe;
  probe.directory = dataDirectory();
  EclipseRecord r;
  const bool ok = findFirstEclipse(probe, r, 2024, 1) == 1;
  closeElementFile(probe);
  return ok;
}

// The lines a panel must hold for the type of its eclipse, and no "nan" or "inf" anywhere.
void expectPanelOfItsType(const PathMapRig& rig) {
  const double type = rig.record.type;
  const std::string all = rig.allText();
  const bool partial = type == 1.0, central = type >= 2.0 && type <= 4.0;
  EXPECT_EQ(all.find("nan"), std::string::npos) << all;
  EXPECT_EQ(all.find("inf"), std::string::npos) << all;
  EXPECT_NE(all.find(pathMapTypeName(type)), std::string::npos);
  EXPECT_EQ(all.find("Magnitude:") != std::string::npos, partial) << all;
  EXPECT_EQ(all.find("Ratio:") != std::string::npos, !partial) << all;
  EXPECT_EQ(all.find("Dura.:") != std::string::npos, central) << all;
  EXPECT_EQ(all.find("Umbra    :") != std::string::npos, !partial) << all;
  EXPECT_LT(rig.ctx.state.firstPenumbralContact, rig.ctx.state.greatestTime);
  EXPECT_GT(rig.ctx.state.lastPenumbralContact, rig.ctx.state.greatestTime);
}

TEST(PathMapCatalogue, TotalEclipseOf2024April8) {
  if (!catalogueHere()) GTEST_SKIP() << "no element files in " << dataDirectory();
  PathMapRig rig;
  ElementReader reader;
  reader.directory = dataDirectory();
  ASSERT_EQ(findFirstEclipse(reader, rig.record, 2024, 4), 1);
  ASSERT_EQ(rig.record.month, 4);
  ASSERT_EQ(rig.record.day, 8);
  showPathMap(rig.ctx, 0);
  expectPanelOfItsType(rig);
  EXPECT_EQ(rig.textsAt(2, 5), std::vector<std::string>{"CENTRAL TOTAL ECLIPSE"});
  EXPECT_EQ(rig.textsAt(2, 4), std::vector<std::string>{"DATE(UT) : 2024  4  8"});
  // Published circumstances: greatest eclipse near 18:17 UT at 25.3 N, 104.1 W, magnitude
  // 1.0566, a path about 198 km wide and a central phase of about 4 min 28 s.
  const PathMapState& st = rig.ctx.state;
  EXPECT_NEAR(st.greatestPoint.latitude, 25.29, 0.3);
  EXPECT_NEAR(st.greatestPoint.longitude, -104.14, 0.3);
  EXPECT_NEAR(st.greatestRatio, 1.0566, 0.001);
  EXPECT_NEAR(st.pathWidth, 198, 5);
  EXPECT_NEAR(std::fabs(st.centralDuration) * 3600.0, 268, 4);
  EXPECT_NEAR(st.gamma, 0.343, 0.002);
  const std::vector<std::string> time = rig.textsAt(3, 11);
  ASSERT_EQ(time.size(), 1u);
  EXPECT_EQ(time[0].substr(0, 16), "Time     : 18:17") << time[0];
  EXPECT_EQ(rig.textsAt(3, 12), std::vector<std::string>{"Location :"});
  const std::vector<std::string> lon = rig.textsAt(14, 12);
  ASSERT_EQ(lon.size(), 1u);
  EXPECT_EQ(lon[0].substr(0, 4), " 104") << lon[0];
  EXPECT_NE(rig.allText().find(lon[0] + "\n W\n"), std::string::npos);
  std::printf("2024 Apr 8: Delta T %.1f s, greatest eclipse %.4f %.4f\n", rig.record.deltaT,
              st.greatestPoint.longitude, st.greatestPoint.latitude);
  closeElementFile(reader);
}

// The first eclipse of each type from 2000 on, each through its own branch of the panel.
TEST(PathMapCatalogue, OneEclipseOfEveryType) {
  if (!catalogueHere()) GTEST_SKIP() << "no element files in " << dataDirectory();
  ElementReader reader;
  reader.directory = dataDirectory();
  EclipseRecord r;
  ASSERT_EQ(findFirstEclipse(reader, r, 2000, 1), 1);
  std::map<int, EclipseRecord> firstOfType;
  do {
    firstOfType.emplace(static_cast<int>(r.type), r);
  } while (firstOfType.size() < 6 && readNextEclipse(reader, r) == 1);
  closeElementFile(reader);
  ASSERT_EQ(firstOfType.size(), 6u);
  for (const auto& [type, record] : firstOfType) {
    for (int16_t region : {kRegionEarth, kRegionAsia}) {
      PathMapRig rig;
      rig.useRegion(region);
      rig.record = record;
      showPathMap(rig.ctx, 0);
      SCOPED_TRACE(testing::Message() << record.year << "-" << record.month << " type " << type
                                      << " region " << region);
      expectPanelOfItsType(rig);
      EXPECT_EQ(rig.textsAt(3, 12).empty(), region != kRegionEarth);
      EXPECT_EQ(rig.textsAt(11, 12).size(), region == kRegionEarth ? 0u : 1u);
    }
  }
}

// Every eclipse of a slice of the catalogue drawn once, as the automatic run does.
TEST(PathMapCatalogue, SoakThroughTheCatalogue) {
  if (!catalogueHere()) GTEST_SKIP() << "no element files in " << dataDirectory();
  const bool whole = std::getenv("SAKU_SOAK_ALL") != nullptr;
  const double from = whole ? -3000 : 1800, to = whole ? 4001 : 2200;
  PathMapRig rig;
  ElementReader reader;
  reader.directory = dataDirectory();
  ASSERT_EQ(findFirstEclipse(reader, rig.record, from, 1), 1);
  int drawn = 0;
  while (rig.record.year < to) {
    rig.ctx.state.currentInstant = 0;  // as before each search of the main loop
    rig.log.clear();
    showPathMap(rig.ctx, 0);
    ++drawn;
    {
      SCOPED_TRACE(testing::Message() << rig.record.year << "-" << rig.record.month << "-"
                                      << rig.record.day);
      expectPanelOfItsType(rig);
      if (HasFailure()) break;
    }
    if (readNextEclipse(reader, rig.record) != 1) {
      // On to the following file, as the search does at a file's end.
      const double next = rig.record.year + 1;
      if (next >= to || findFirstEclipse(reader, rig.record, next, 1) != 1) break;
    }
  }
  closeElementFile(reader);
  EXPECT_GT(drawn, whole ? 11000 : 900) << drawn;
}

}  // namespace
}  // namespace saku
