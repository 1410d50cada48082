// An eclipse of the catalogue ready for the path's solvers, as the tests of the exchange files
// take it: its Delta T set as the program's default sets it, a geometry core that draws nothing,
// and the path's frame.
#pragma once

#include "besselian/besselian_state.h"
#include "besselian/plotter.h"
#include "catalogue/eclipse_delta_t.h"
#include "eclipse_path/path_curves.h"

namespace saku {

struct FramedEclipse {
  // record: kept by reference (the core points at it), its deltaT set here.
  explicit FramedEclipse(EclipseRecord& record) {
    record.deltaT = eclipseDeltaT(record, RunSettings{});
    core.record = &record;
    core.plotter = &plotter;
    frame = solvePathFrame(core, record, 0.0);
  }
  FramedEclipse(const FramedEclipse&) = delete;
  FramedEclipse& operator=(const FramedEclipse&) = delete;

  NullPlotter plotter;
  BesselianCore core;
  PathFrame frame;
};

}  // namespace saku
