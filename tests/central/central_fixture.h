// The total eclipse of 2024 April 8 read from the program's own catalogue (data/ecad22.PRN),
// with everything the central line solvers and the LINE table need wired together as the
// program wires them. Tests skip when the catalogue has not been generated.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/fake_platform.h"
#include "besselian/besselian_state.h"
#include "catalogue/delta_t.h"
#include "catalogue/element_file.h"
#include "line/central_report.h"
#include "local/local_circumstances.h"
#include "local/site_table.h"
#include "screen/screen_layer.h"

namespace saku {

struct Eclipse2024 : ::testing::Test {
  ElementReader reader;
  EclipseRecord record;
  NullPlotter plotter;
  BesselianCore core;
  SiteSelection site;
  LocalContext local{core, site.ground, LocalState{}};
  double deltaT = 0;

  void SetUp() override {
    const std::string dir = SAKU_SOURCE_DIR "/data";
    if (!std::filesystem::exists(dir + "/ecad22.PRN")) GTEST_SKIP() << "no data/ecad22.PRN";
    reader.directory = dir;
    ASSERT_EQ(findFirstEclipse(reader, record, 2024, 4), 1);
    ASSERT_EQ(record.year, 2024);
    ASSERT_EQ(record.month, 4);
    ASSERT_EQ(record.day, 8);
    deltaT = deltaTSeconds((record.julianDay - 2451545.0) / 36525.0);
    record.deltaT = deltaT;
    core.record = &record;
    core.plotter = &plotter;
  }

  // Makes the first eclipse of the catalogue at or after year/month current, held in `into`
  // (which must outlive its use), with its Delta T in seconds; false when it cannot be read.
  bool useEclipse(EclipseRecord& into, double year, double month, double& dt) {
    ElementReader r;
    r.directory = reader.directory;
    if (findFirstEclipse(r, into, year, month) != 1) return false;
    core.record = &into;
    dt = deltaTSeconds((into.julianDay - 2451545.0) / 36525.0);
    return true;
  }

  // Puts the ground point on a meridian (degrees EAST) at latitude 0.
  void onMeridian(double eastLongitude) {
    site.ground.westLongitude = -eastLongitude;
    site.ground.latitude = 0;
    geocentricTerms(0, 0, site.ground.rhoSinPhi, site.ground.rhoCosPhi);
  }
};

// One LINE command on a fresh screen, its answers typed in advance.
struct TableRun {
  FakePlatform platform;
  ScreenLayer screen;
  RunSettings settings;
  explicit TableRun(std::vector<std::string> answers) : platform(std::move(answers)), screen(platform) {
    screen.openScreen();
  }
  void run(const EclipseRecord& record, SiteSelection& site, LocalContext& local, double deltaT) {
    CentralTableContext ctx{screen, settings, record, site, local};
    writeCentralTable(ctx, deltaT);
  }
  // Console line of a 1-based row, trailing blanks removed.
  std::string line(int row) const { return screen.consoleLines().at(static_cast<size_t>(row - 1)); }
};

}  // namespace saku
