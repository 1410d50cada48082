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
std::vector<std::string> readout(int16_t lonFlag, int16_t latFlag) {
  FakePlatform platform;
  ScreenLayer screen(platform);
  screen.openScreen();
  screen.setColour(15);
  MapView view;
  view.centreLonWest = lonFlag, view.centreLonDeg = 94, view.centreLonMin = 0.74;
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
  // cells (the degree sign is two), so the letter starts at x = 104 + 88.
  EXPECT_EQ(readout(1, 0), (std::vector<std::string>{"104,164,15:  94゜ 0.7'", "192,164,15: W",
                                                     "104,180,15:   5゜60.0'", "192,180,15: N"}));
  EXPECT_EQ(readout(0, 1), (std::vector<std::string>{"104,164,15:  94゜ 0.7'", "192,164,15: E",
                                                     "104,180,15:   5゜60.0'", "192,180,15: S"}));
}

TEST(LocationReadout, AFlagOtherThanZeroOrOneWritesNoLetter) {
  EXPECT_EQ(readout(2, -1),
            (std::vector<std::string>{"104,164,15:  94゜ 0.7'", "104,180,15:   5゜60.0'"}));
}

}  // namespace
}  // namespace saku
