// A path map on a scripted screen: the real screen layer, map and solvers, with command keys
// and a plotter log that a test can script and read.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/command_keys.h"
#include "common/run_state.h"
#include "besselian/central_line.h"
#include "local/site_table.h"
#include "map/map_view.h"
#include "map/path_map.h"
#include "screen/screen_layer.h"
#include "../support/fake_platform.h"

namespace saku {

// What reached the plotter, in order; an instant ends where the stop key is polled.
struct PlotEvent {
  enum Kind { kDot, kMarker, kInstantEnd } kind;
  int colour = 0;
  double keptUmbraRadius = 0;  // the core's kept L2 when the event happened
  double longitude = 0, latitude = 0;
};

class RecordingPlotter final : public Plotter {
 public:
  RecordingPlotter(Plotter& inner, const BesselianCore& core, std::vector<PlotEvent>& log)
      : inner_(inner), core_(core), log_(log) {}
  void plotDot(double lon, double lat) override {
    log_.push_back({PlotEvent::kDot, inner_.currentColour(), core_.keptUmbraRadius, lon, lat});
    inner_.plotDot(lon, lat);
  }
  void plotMarker(double lon, double lat, int colour, int radius) override {
    log_.push_back({PlotEvent::kMarker, colour, core_.keptUmbraRadius, lon, lat});
    inner_.plotMarker(lon, lat, colour, radius);
  }
  int currentColour() const override { return inner_.currentColour(); }

 private:
  Plotter& inner_;
  const BesselianCore& core_;
  std::vector<PlotEvent>& log_;
};

class ScriptedKeys final : public CommandKeys {
 public:
  explicit ScriptedKeys(std::vector<PlotEvent>& log) : log_(log) {}
  void drawFunctionKeyBar() override { ++bars; }
  int16_t readCommandKey(int16_t mode) override {
    modes.push_back(mode);
    if (next < answers.size()) return answers[next++];
    return kCommandEnd;
  }
  int16_t pollStopKey() override {
    ++polls;
    log_.push_back({PlotEvent::kInstantEnd});
    return polls == stopAtPoll ? 1 : 0;
  }

  int bars = 0;
  int polls = 0;
  int stopAtPoll = -1;             // the poll (from 1) at which STOP is held
  std::vector<int16_t> answers;    // what readCommandKey returns, in turn
  std::size_t next = 0;
  std::vector<int16_t> modes;      // the mode of every readCommandKey call

 private:
  std::vector<PlotEvent>& log_;
};

// The example elements used throughout the geometry core's worked examples, dated so that
// the path map has a date and a Delta T to show.
inline EclipseRecord exampleRecord(double type = 2) {
  EclipseRecord r;
  r.year = 1999, r.month = 8, r.day = 11;
  r.type = type;
  r.magnitude = 0.123;  // listed value; the path map replaces it
  r.julianDay = 2451401.5;
  r.saros = 145;
  r.t0 = 11;
  const double x[4] = {0.1, 0.55, 0, -0.000008}, y[4] = {0.25, -0.15, -0.0001, 0.000002};
  for (int i = 0; i < 4; ++i) r.x[i] = x[i], r.y[i] = y[i];
  r.d[0] = 20, r.d[1] = 0.004, r.d[2] = 0;
  r.mu[0] = 100, r.mu[1] = 15.004;
  r.l1[0] = 0.54, r.l1[1] = 0.0001, r.l1[2] = -0.00001;
  r.l2[0] = -0.006, r.l2[1] = 0.0001, r.l2[2] = -0.00001;
  r.tanF1 = 0.0046, r.tanF2 = 0.00458;
  return r;
}

struct PathMapRig {
  PathMapRig() {
    core.record = &record;
    core.plotter = &recorder;
    settings.mapScale = 185;
    screen.openScreen();
  }
  void useRegion(int16_t region) {
    settings.mapRegion = region;
    settings.mapScale = region == kRegionAsia ? 513 : region == kRegionEurope ? 437 : 185;
  }
  const std::vector<GraphicsText>& texts() const { return screen.surface().pages[0].texts; }
  // The texts that start at a panel cell.
  std::vector<std::string> textsAt(int column, int row) const {
    std::vector<std::string> out;
    for (const GraphicsText& t : texts())
      if (t.x == cellX(column) && t.y == cellY(row)) out.push_back(t.text);
    return out;
  }
  std::string allText() const {
    std::string all;
    for (const GraphicsText& t : texts()) all += t.text + "\n";
    return all;
  }
  static int cellX(int column) { return 8 * (column - 1); }
  static int cellY(int row) { return static_cast<int>(15.7 * (row - 1) - 8.0); }

  FakePlatform platform;
  ScreenLayer screen{platform};
  RunSettings settings;
  RunState run;
  EclipseRecord record = exampleRecord();
  BesselianCore core;
  MapContext map{screen, settings, MapView{}};
  MapPlotter mapPlotter{map};
  std::vector<PlotEvent> log;
  RecordingPlotter recorder{mapPlotter, core, log};
  CityTable cities;
  SiteMagnitude site;
  ScriptedKeys keys{log};
  PathMapContext ctx{screen, settings, run, record, core, map, cities, site, keys, PathMapState{}};
};

}  // namespace saku
