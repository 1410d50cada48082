// The maps of the three fixed regions, compared pixel for pixel with the committed pictures
// in tests/golden/ (the frame as the headless presenter writes it: 640x400 RGB PNG).
//
// After a deliberate change to the drawing or the coastline data, look at the new pictures
// and rewrite them with
//   SAKU_UPDATE_GOLDEN=1 ./test_map --gtest_filter='*GoldenMap*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "map/map_view.h"
#include "map_fixture.h"
#include "../support/golden_frame.h"

namespace saku {
namespace {

struct GoldenCase {
  const char* name;
  int16_t region;
  double radius, lon, lat;
  int16_t displayType;
};

const GoldenCase kGoldenCases[] = {
    {"map_earth", kRegionEarth, 185.0, 140.0, 35.0, 0},  // centred on Japan
    {"map_asia", kRegionAsia, 513.0, 125.0, 36.0, 0},
    {"map_europe", kRegionEurope, 437.0, 25.0, 40.0, 0},
    {"map_earth_type1", kRegionEarth, 185.0, -90.0, -30.0, 1},  // west and south centre
};

class GoldenMap : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenMap, MatchesTheCommittedPicture) {
  const GoldenCase& c = GetParam();
  testing::MapBench b;
  b.showRegion(c.region, c.radius, c.lon, c.lat, c.displayType);
  std::vector<uint8_t> rgb;
  b.screen.composeFrame(rgb);
  testing::expectGoldenFrame(rgb, c.name);
}

INSTANTIATE_TEST_SUITE_P(Regions, GoldenMap, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace saku
