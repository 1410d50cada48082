// The local circumstances report (PLACE): contacts and maximum in UT, zone time and local
// mean time, the Sun's altitude, magnitude and position angles, the magnitude at sunrise or
// sunset, pictures of the Sun and Moon and a quarter-hour animation.
//
// Units:
//   t, t0     t hours of dynamical time (TD) counted from the record's t0; t0 hours TD of the
//             eclipse date. UT of the instant t = t0 + t - deltaT/3600 (hours of the date).
//   deltaT    seconds (TD - UT)
//   x, y      pixels of graphics page 1 (x right, y down)
//   longitude the ground point's westLongitude, degrees WEST positive (see local/sites.h)
#pragma once

#include <cstdint>

#include "common/command_keys.h"
#include "common/run_state.h"
#include "catalogue/eclipse_record.h"
#include "local/local_events.h"  // animationStart, the rows the report shows

namespace saku {

class ScreenLayer;
struct CityTable;
struct SiteSelection;
struct LocalContext;

struct LocalReportContext {
  ScreenLayer& screen;
  const RunSettings& settings;  // displayType chooses the Sun's fill colour
  const EclipseRecord& record;  // date and type shown on the date line
  const CityTable& cities;
  SiteSelection& site;          // set by the site dialog at the start of the report
  LocalContext& local;          // its LocalState is left at the last instant evaluated
  CommandKeys& keys;            // function-key bar and the stop/resume keys of the animation
};

// Asks for the site, then draws the whole report on the active page (graphics text rows and
// pictures) and runs the animation. Returns when the animation has ended.
// t0: the record's reference instant (hours TD); deltaT seconds.
void showLocalCircumstances(LocalReportContext& ctx, double t0, double deltaT);

// Label modes of drawEclipseView.
constexpr int16_t kLabelOnConsole = 0;   // time at (x/8 - 2, 14), magnitude at (x/8 - 3, 15)
constexpr int16_t kLabelInGraphics = 1;  // any other value: the time as graphics text

// The Sun and Moon as seen from the ground point at t, the zenith up, the Sun centred at
// (x, y) pixels, the Moon at its distance m from the axis (110.17 pixels an Earth radius, so
// the Moon's radius is 30 pixels), a red mark 1.2-1.4 Sun radii out toward north. The label
// is the UT (hours and minutes) and, on the console, the magnitude in brackets.
// t hours TD from t0; t0 hours TD; deltaT seconds. An instant whose numbers are not finite
// draws nothing.
void drawEclipseView(LocalReportContext& ctx, int16_t x, int16_t y, double t, double t0,
                     double deltaT, int16_t labelMode);

// The parts of a time as the report shows them: hours = floor(value) with one wrap into
// 0..23 (24 taken off once, or added once when negative), minutes and seconds floored.
struct ReportTime {
  double hours = 0;
  double minutes = 0;
  double seconds = 0;
};
ReportTime splitReportTime(double hoursValue);

}  // namespace saku
