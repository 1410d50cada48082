// The central line table (LINE): the central line and both limits of the umbral path on
// eleven meridians, on the console and, with an output directory, in "central.prn".
#pragma once

#include <string>

#include "common/run_state.h"
#include "catalogue/eclipse_record.h"
#include "central/meridian_crossing.h"
#include "central/central_table.h"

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

// The LINE command: asks for the first meridian (degrees EAST) and the step (degrees), then
// solves eleven meridians from there, each `step` further east, and shows them from console
// row 10 on. When the program has an output directory (settings.argumentCount != 1) the
// same table goes to outputDirectory + "/central.prn" with CR LF line ends, replacing the
// file of an earlier run only once the new one is complete; when it cannot be written, the
// reason and the path are shown on console rows 23 and 24.
// deltaT: the current record's Delta T, seconds.
void writeCentralTable(CentralTableContext& ctx, double deltaT);

// The range dialog of the table: asks for the first meridian (degrees EAST) and the step
// (degrees; any numbers accepted, a word that is no number gives 0). Puts the ground point
// on the first meridian (westLongitude = -first longitude) at latitude 0, height 0, with its
// geocentric terms. Returns the step in degrees (positive walks eastward).
double askCentralTableRange(ScreenLayer& screen, SiteSelection& site);

}  // namespace saku
