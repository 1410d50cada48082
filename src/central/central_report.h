// The central line table (LINE): the central line and both limits of the umbral path on
// eleven meridians, on the console and, with an output directory, in "central.prn".
#pragma once

#include "app/run_state.h"
#include "catalogue/eclipse_record.h"

namespace saku {

class ScreenLayer;
struct SiteSelection;
struct LocalContext;

struct CentralTableContext {
  ScreenLayer& screen;
  const RunSettings& settings;
  const EclipseRecord& record;
  SiteSelection& site;   // its GroundPoint is moved along each meridian
  LocalContext& local;
};

// deltaT: the current record's Delta T, seconds.
void writeCentralTable(CentralTableContext& ctx, double deltaT);

}  // namespace saku
