// The maps of the three fixed regions, compared pixel for pixel with the committed pictures
// in tests/golden/ (the frame as the headless presenter writes it: 640x400 RGB PNG).
//
// After a deliberate change to the drawing or the coastline data, look at the new pictures
// and rewrite them with
//   SAKU_UPDATE_GOLDEN=1 ./test_map --gtest_filter='*GoldenMap*'
// A mismatch leaves the picture drawn now in the test temporary folder as <name>_actual.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "map/map_view.h"
#include "map_fixture.h"
#include "screen/frame_png.h"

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

bool updating() {
  const char* v = std::getenv("SAKU_UPDATE_GOLDEN");
  return v && std::string(v) == "1";
}

class GoldenMap : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenMap, MatchesTheCommittedPicture) {
  const GoldenCase& c = GetParam();
  testing::MapBench b;
  b.showRegion(c.region, c.radius, c.lon, c.lat, c.displayType);
  std::vector<uint8_t> rgb;
  b.screen.composeFrame(rgb);

  const std::string path = std::string(SAKU_SOURCE_DIR) + "/tests/golden/" + c.name + ".png";
  std::string error;
  if (updating()) {
    ASSERT_TRUE(writeFramePng(path, rgb, error)) << error;
    GTEST_SKIP() << "rewrote " << path;
  }

  std::vector<uint8_t> golden;
  int width = 0, height = 0;
  ASSERT_TRUE(readFramePng(path, golden, width, height, error))
      << error << " (make it with SAKU_UPDATE_GOLDEN=1)";
  ASSERT_EQ(width, kScreenWidth);
  ASSERT_EQ(height, kScreenHeight);
  ASSERT_EQ(golden.size(), rgb.size());
  int differing = 0, firstX = -1, firstY = -1;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    if (rgb[i] != golden[i] || rgb[i + 1] != golden[i + 1] || rgb[i + 2] != golden[i + 2]) {
      if (differing++ == 0) {
        firstX = static_cast<int>(i / 3 % kScreenWidth);
        firstY = static_cast<int>(i / 3 / kScreenWidth);
      }
    }
  }
  std::string actual;
  if (differing > 0) {
    actual = ::testing::TempDir() + c.name + "_actual.png";
    std::string ignored;
    if (!writeFramePng(actual, rgb, ignored)) actual = "(not written: " + ignored + ")";
  }
  EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << "); drawn now: "
                          << actual;
}

INSTANTIATE_TEST_SUITE_P(Regions, GoldenMap, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace saku
