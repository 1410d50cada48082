#include "map/location_readout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/map_view.h"
#include "screen/screen_layer.h"
#include "../support/fake_platform.h"

namespace saku {
namespace {

// The texts drawn, each as "x,y,colour:text".
std::vector<std::string> readout(int16_t lonFlag, int16_t latFlag, double lonDeg = 94,
                                 double lonMin = 0.74) {
  FakePlatform platform;
  ScreenLayer screen(platform);
  screen.openScreen();
  screen.setColour(15);
  MapView view;
  view.centreLonWest = lonFlag, view.centreLonDeg = lonDeg, view.centreLonMin = lonMin;
  view.centreLatSouth = latFlag, view.centreLatDeg = 5, view.centreLatMin = 59.96;
  showLocationReadout(screen, view);
  std::vector<std::string> out;
  for (const GraphicsText& t : screen.surface().pages[0].texts)
    out.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + "," +
                  std::to_string(t.colour) + ":" + t.text);
  return out;
}

TEST(LocationReadout, DegreesMinutesAndTheLetterRightBehind) {
  // Cells (14, 12) and (14, 13) are pixels (104, 164) and (104, 180); the number takes 11
  // cells (the degree sign is two), so the letter starts at x = 104 + 88. The latitude's
  // 5 deg 59.96 min is shown as the tenth it rounds to, carried: 6 deg 0.0 min, not 5 deg 60.0.
  EXPECT_EQ(readout(1, 0), (std::vector<std::string>{"104,164,15:  94゜ 0.7'", "192,164,15: W",
                                                     "104,180,15:   6゜ 0.0'", "192,180,15: N"}));
  EXPECT_EQ(readout(0, 1), (std::vector<std::string>{"104,164,15:  94゜ 0.7'", "192,164,15: E",
                                                     "104,180,15:   6゜ 0.0'", "192,180,15: S"}));
}

TEST(LocationReadout, AFlagOtherThanZeroOrOneWritesNoLetter) {
  EXPECT_EQ(readout(2, -1),
            (std::vector<std::string>{"104,164,15:  94゜ 0.7'", "104,180,15:   6゜ 0.0'"}));
}

// The place of greatest eclipse can lie more than half a turn from Greenwich (the core
// reduces the longitude once only): the readout names the same meridian within 180 degrees.
TEST(LocationReadout, ALongitudeBeyondHalfATurnIsShownAsTheSameMeridian) {
  const struct {
    int16_t flag;
    double deg, min;
    const char* number;
    const char* letter;
  } cases[] = {
      {1, 182, 21.5, " 177゜38.5'", " E"},   // 1946-01-03: 182 21.5 W is 177 38.5 E
      {0, 478, 6.0, " 118゜ 6.0'", " E"},    // more than a turn
      {0, 190, 30.0, " 169゜30.0'", " W"},
      {1, 180, 0.0, " 180゜ 0.0'", " W"},    // 180 itself stays
      {0, 179, 59.97, " 180゜ 0.0'", " E"},  // the carry reaches 180
  };
  for (const auto& c : cases) {
    const auto out = readout(c.flag, 0, c.deg, c.min);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], std::string("104,164,15:") + c.number) << c.deg << " " << c.min;
    EXPECT_EQ(out[1], std::string("192,164,15:") + c.letter) << c.deg << " " << c.min;
  }
}

}  // namespace
}  // namespace saku
