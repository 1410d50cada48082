// The map window of whole path maps of catalogue eclipses, compared pixel for pixel with the
// committed pictures in tests/golden/: the map, the markers and every curve. The panel and the
// key bar are blanked (their texts have tests of their own). Rewrite the pictures after a
// deliberate change with
//   SAKU_UPDATE_GOLDEN=1 ./test_path_map --gtest_filter='*GoldenPathMap*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/element_file.h"
#include "map/map_view.h"
#include "path_map_rig.h"
#include "../support/golden_frame.h"

namespace saku {
namespace {

struct GoldenPathCase {
  const char* name;
  int year, month;
  int16_t region, displayType;
  double stepMinutes;
};

const GoldenPathCase kCases[] = {
    {"path_2024_04_total", 2024, 4, kRegionEarth, 0, 1},
    {"path_2023_04_hybrid", 2023, 4, kRegionEarth, 0, 1},
    {"path_2012_05_asia", 2012, 5, kRegionAsia, 0, 1},      // across the date line
    {"path_2021_12_type2", 2021, 12, kRegionEarth, 2, 2},   // Antarctic, display type 2
    {"path_2022_10_partial", 2022, 10, kRegionEurope, 1, 1},
};

class GoldenPathMap : public ::testing::TestWithParam<GoldenPathCase> {};

TEST_P(GoldenPathMap, MatchesTheCommittedPicture) {
  const GoldenPathCase& c = GetParam();
  PathMapRig rig;
  ElementReader reader;
  reader.directory = std::string(SAKU_SOURCE_DIR) + "/data";
  if (findFirstEclipse(reader, rig.record, c.year, c.month) != 1)
    GTEST_SKIP() << "no element files in data/";
  closeElementFile(reader);
  rig.useRegion(c.region);
  rig.settings.displayType = c.displayType;
  rig.settings.stepHours = c.stepMinutes / 60.0;
  showPathMap(rig.ctx, 0);
  std::vector<uint8_t> rgb;
  rig.screen.composeFrame(rgb);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (!insideMapWindow(x, y))
        for (int k = 0; k < 3; ++k) rgb[3 * (y * kScreenWidth + x) + k] = 0;
  testing::expectGoldenFrame(rgb, c.name);
}

INSTANTIATE_TEST_SUITE_P(Eclipses, GoldenPathMap, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenPathCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace saku
