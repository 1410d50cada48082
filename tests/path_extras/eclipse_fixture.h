// One eclipse of the program's own catalogue (data/), its Delta T as the batch takes it, and
// the path frame and curves solved as `saku path` solves them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "besselian/besselian_state.h"
#include "besselian/plotter.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/element_file.h"
#include "common/run_state.h"
#include "eclipse_path/path_curves.h"

namespace saku::path_extras_test {

inline std::string dataDirectory() { return std::string(SAKU_SOURCE_DIR) + "/data"; }

struct LoadedEclipse {
  EclipseRecord record;
  NullPlotter plotter;
  BesselianCore core;
  PathFrame frame;
  bool ok = false;

  // The first eclipse at or after year/month (as `saku path YYYY-MM-DD` finds it).
  LoadedEclipse(double year, double month) {
    ElementReader reader;
    reader.directory = dataDirectory();
    if (!std::filesystem::exists(reader.directory + "/ecad22.PRN")) return;
    ok = findFirstEclipse(reader, record, year, month) == 1;
    closeElementFile(reader);
    if (!ok) return;
    record.deltaT = eclipseDeltaT(record, RunSettings{});
    core.record = &record;
    core.plotter = &plotter;
    frame = solvePathFrame(core, record, 0.0);
  }
  double deltaT() const { return frame.deltaT; }
};

}  // namespace saku::path_extras_test
