// Shared by the map tests: a screen on a platform that is never asked for input, a map
// context over it, and ways to read back what was drawn.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "map/map_view.h"
#include "screen/platform.h"
#include "screen/screen_layer.h"

namespace saku::testing {

class SilentPlatform final : public Platform {
 public:
  void attach(ScreenLayer&) override {}
  HeldKeys pollKeys(PollKind) override { return HeldKeys{}; }
  void flushKeyboard() override {}
  std::string readWord() override { throw EndOfSession(); }
  long timeOfDaySeconds() override { return 0; }
};

struct MapBench {
  SilentPlatform platform;
  ScreenLayer screen{platform};
  RunSettings settings;
  MapContext map{screen, settings, MapView{}};

  MapBench() { screen.openScreen(); }

  int pixel(int x, int y) const { return screen.getPixel(x, y); }
  const GraphicsPage& page() const { return screen.surface().pages[0]; }

  std::set<int> coloursOnPage() const {
    std::set<int> s;
    for (uint8_t p : page().pixels) s.insert(p);
    return s;
  }
  int countColour(int colour) const {
    int n = 0;
    for (uint8_t p : page().pixels) n += p == colour;
    return n;
  }
  int countSet() const {
    int n = 0;
    for (uint8_t p : page().pixels) n += p != 0;
    return n;
  }

  // Region as the settings dialog and the path map would set it up.
  void showRegion(int16_t region, double radius, double lon, double lat, int16_t displayType) {
    settings.mapRegion = region;
    settings.mapScale = radius;
    settings.displayType = displayType;
    resetMapView(map.view);
    screen.clearGraphicsPage();
    setMapView(map, lon, lat);
    drawMap(map);
  }
};

}  // namespace saku::testing
