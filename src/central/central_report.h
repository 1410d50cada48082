// The central line table (LINE): the central line and both limits of the umbral path on
// eleven meridians, on the console and, with an output directory, in "central.prn".
#pragma once

#include <string>

#include "common/run_state.h"
#include "catalogue/eclipse_record.h"
#include "central/central_line.h"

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

// One meridian of the table, solved on the meridian of local.ground:
struct CentralTableRow {
  double westLongitude = 0;        // the meridian, degrees WEST positive
  CentralPoint point;              // the central line there
  double north = kNoLatitude;      // limit latitudes, degrees (kNoLatitude: not found);
  double south = kNoLatitude;      //   solved only for a row that is shown
  bool shown = false;              // solved, with a width, and the Sun above -0.9 degrees
};
// Leaves local.ground on that meridian (at the last latitude tried). deltaT seconds.
CentralTableRow solveCentralTableRow(LocalContext& local, double deltaT);

// The table's row (with its line end) for a central point that is shown:
//   westLongitude  the meridian, degrees WEST positive (the row shows it east positive)
//   p              the central point there (p.time hours TD from record.t0, p.duration hours)
//   north, south   the limit latitudes, degrees (kNoLatitude prints as 100.00)
//   deltaT         seconds
// The time of central eclipse is shown in UT and in local mean time, hours and whole minutes
// each, the hour brought once into 0-23; the duration in minutes and seconds to a tenth.
std::string formatCentralRow(const EclipseRecord& record, double deltaT, double westLongitude,
                             const CentralPoint& p, double north, double south);

}  // namespace saku
