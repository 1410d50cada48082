#include "map/path_map.h"

#include <cmath>
#include <cstdio>

#include "besselian/plotter.h"
#include "catalogue/eclipse_delta_t.h"
#include "local/site_table.h"
#include "map/location_readout.h"
#include "map/map_view.h"
#include "eclipse_path/path_curves.h"
#include "eclipse_path/path_export.h"
#include "files/file_paths.h"
#include "screen/screen_layer.h"
#include "text/time_format.h"

namespace saku {
namespace {

constexpr int kMarkerColour = kPathMarkerColour;
constexpr int kFrameColour = 6;
constexpr int kTitleColour = 3;
constexpr int kPanelTextColour = 15;
constexpr int kSiteColour = 10;

// A value for the panel: the solvers return finite numbers for every consistent record, but
// a damaged one must not put "nan" or "inf" on the screen.
double shown(double v) { return std::isfinite(v) ? v : 0.0; }

void keepFrame(PathMapState& st, const PathFrame& f) {
  const GreatestEclipse& g = f.greatest;
  st.greatestTime = g.t;
  st.greatestPoint = g.place;
  st.greatestRatio = g.magnitude;
  st.centralDuration = g.duration;
  st.pathWidth = g.width;
  st.gamma = g.gamma;
  st.firstPenumbralContact = f.firstPenumbralContact;
  st.lastPenumbralContact = f.lastPenumbralContact;
  if (f.umbralContacts) {
    st.firstUmbralContact = f.firstUmbralContact;
    st.firstUmbralPoint = f.firstUmbralPoint;
    st.lastUmbralContact = f.lastUmbralContact;
    st.lastUmbralPoint = f.lastUmbralPoint;
  }
}

// A small circle in the drawing colour, as the solvers mark what they find.
void markPoint(Plotter& plotter, const GeoPoint& p) {
  plotter.plotMarker(p.longitude, p.latitude, plotter.currentColour(), 3);
}

// The markers of greatest eclipse and of the contacts.
void markFrame(Plotter& plotter, const PathFrame& f) {
  markPoint(plotter, f.greatest.place);
  markPoint(plotter, f.firstPenumbralPoint);
  markPoint(plotter, f.lastPenumbralPoint);
  if (f.umbralContacts) {
    markPoint(plotter, f.firstUmbralPoint);
    markPoint(plotter, f.lastUmbralPoint);
  }
}

void dot(Plotter& plotter, const CurveSample& c) {
  if (c.found) plotter.plotDot(c.point.longitude, c.point.latitude);
}

// One instant's dots, each family in its colour, in the order the curves were always drawn.
void drawInstant(ScreenLayer& s, Plotter& plotter, const PathMapState& st, const PathInstant& in) {
  s.setColour(st.centralColour);
  dot(plotter, in.central);
  s.setColour(in.annularLimits ? st.annularColour : st.totalColour);
  for (const CurveSample& c : in.umbral) dot(plotter, c);
  s.setColour(st.penumbralColour);
  for (const CurveSample& c : in.penumbral) dot(plotter, c);
  s.setColour(st.horizonColour);
  for (const CurveSample& c : in.riseSet) dot(plotter, c);
  s.setColour(st.horizonMaxColour);
  for (const CurveSample& c : in.maxRiseSet) dot(plotter, c);
}

// "hh:mm:ss.s UT" of an instant (hours from t0) at a panel cell.
// `format` takes the hours, minutes and seconds (one decimal).
void panelTime(ScreenLayer& s, int column, int row, const char* format, double t,
               const EclipseRecord& record) {
  double h = 0, m = 0, sec = 0;
  hoursToShownHMS(shown(t + record.t0 - record.deltaT / 3600.0), 1, h, m, sec);
  s.moveToPanelCell(column, row);
  s.outTextf(format, h, m, sec);
}

// A place as decimal degrees with its hemisphere letters, on one panel row.
void panelPlace(ScreenLayer& s, int row, const GeoPoint& p) {
  const double lon = wrapLongitude(shown(p.longitude)), lat = shown(p.latitude);
  s.moveToPanelCell(11, row);
  s.outTextf(s.text(TextId::kPanelPlace), std::fabs(lon), std::fabs(lat));
  s.moveToPanelCell(18, row);
  s.outText(lon < 0 ? "W" : "E");
  s.moveToPanelCell(26, row);
  s.outText(lat < 0 ? "S" : "N");
}

void drawPanel(PathMapContext& ctx) {
  ScreenLayer& s = ctx.screen;
  const EclipseRecord& r = ctx.record;
  const PathMapState& st = ctx.state;
  const RunSettings& set = ctx.settings;
  const bool partial = r.type == 1.0;
  const bool nonCentralKind = r.type == 5.0 || r.type == 6.0;

  s.drawRectangle(2, 2, 220, 375, kFrameColour);
  s.setColour(kTitleColour);
  s.moveToPanelCell(2, 2);
  s.outText(s.text(TextId::kPathMapTitle));
  s.setColour(kPanelTextColour);

  const EclipseDate date = eclipseDateUT(r);
  s.moveToPanelCell(2, 4);
  s.outTextf("DATE(UT) : %4.0f %2.0f %2.0f", shown(date.year), shown(date.month), shown(date.day));
  s.moveToPanelCell(2, 5);
  s.outTextf("%s", pathMapTypeName(r.type));
  s.moveToPanelCell(2, 7);
  s.outTextf("JD/Saros : %10.2f/%3.0f", shown(r.julianDay), shown(r.saros));
  s.moveToPanelCell(2, 8);
  s.outTextf("Delta T  : %5.1f sec.", shown(r.deltaT));
  s.moveToPanelCell(2, 10);
  s.outText("GREATEST ECLIPSE");
  panelTime(s, 3, 11, "Time     : %2.0f:%2.0f:%4.1f UT", st.greatestTime, r);
  if (set.mapRegion == kRegionEarth) {
    s.moveToPanelCell(3, 12);
    s.outText("Location :");
    showLocationReadout(s, ctx.map.view);
  } else {
    panelPlace(s, 12, st.greatestPoint);
  }
  // The Magnitude line of a partial eclipse stands where the Ratio line would.
  s.moveToPanelCell(3, 14);
  if (!partial) s.outTextf("Ratio: %6.4f r:%8.5f", shown(st.greatestRatio), shown(st.gamma));
  if (!partial && !nonCentralKind) {
    double h = 0, m = 0, sec = 0;
    hoursToShownHMS(std::fabs(shown(st.centralDuration)), 1, h, m, sec);
    s.moveToPanelCell(3, 15);
    s.outTextf("Dura.:%2.0f:%4.1f w: %5.1fkm ", m, sec, shown(st.pathWidth));
  }
  if (partial) s.outTextf("Magnitude: %8.4f", shown(st.greatestRatio));

  s.moveToPanelCell(2, 17);
  s.outText("FIRST CONTACT");
  panelTime(s, 3, 18, "Penumbra : %2.0f:%2.0f:%4.1f UT", st.firstPenumbralContact, r);
  s.moveToPanelCell(2, 21);
  s.outText("LAST CONTACT");
  panelTime(s, 3, partial ? 22 : 24, "Penumbra : %2.0f:%2.0f:%4.1f UT", st.lastPenumbralContact, r);
  if (!partial) {
    panelTime(s, 3, 19, "Umbra    : %2.0f:%2.0f:%4.1f UT", st.firstUmbralContact, r);
    panelPlace(s, 20, st.firstUmbralPoint);
    panelTime(s, 3, 22, "Umbra    : %2.0f:%2.0f:%4.1f UT", st.lastUmbralContact, r);
    panelPlace(s, 23, st.lastUmbralPoint);
  }

  // The observer of the selection by magnitude, when this eclipse reaches it there.
  const SiteMagnitude& site = ctx.site;
  if (set.selectionMethod == 2 && site.valid && set.filterValue < site.magnitude &&
      site.altitude > -15.0) {
    s.moveToPanelCell(68, 24);
    s.outTextf("Mag. : %5.3f", shown(site.magnitude));
    s.moveToPanelCell(68, 25);
    s.outTextf("Alt. : %5.1f", shown(site.altitude));
  }
}


// The failure of an export, on the top console row over the map, where it stays until the
// next screen clears the console. A long path is cut from the left to fit the 51 cells
// there, so the message and the file name at its end stay readable.
void showExportError(ScreenLayer& s, const PathExport& ex) {
  constexpr int kCells = 51;
  std::string text = ex.error;
  if (textCells(text) > kCells && ex.errorPath.size() < text.size()) {
    const std::string what = text.substr(0, text.size() - ex.errorPath.size());
    text = what + shortenedFromTheLeft(ex.errorPath, kCells - textCells(what));
  }
  s.setTextColour(kTextYellow);
  s.gotoCell(30, 1);
  s.consoleWrite(text);
  s.setTextColour(kTextWhite);
}

}  // namespace

void chooseCurveColours(PathMapState& st, int16_t displayType) {
  const CurveColours c = curveColoursOf(displayType);
  st.centralColour = c.central;
  st.totalColour = c.total;
  st.annularColour = c.annular;
  st.penumbralColour = c.penumbral;
  st.horizonColour = c.horizon;
  st.horizonMaxColour = c.horizonMax;
}

void showPathMap(PathMapContext& ctx, int16_t exportRun) {
  ScreenLayer& s = ctx.screen;
  const RunSettings& set = ctx.settings;
  EclipseRecord& record = ctx.record;
  BesselianCore& core = ctx.core;
  PathMapState& st = ctx.state;

  s.setPages(0, 1);
  s.clearGraphicsPage();
  s.setPages(0, 0);
  ctx.run.textPageShown = 0;
  if (exportRun != 1) ctx.keys.drawFunctionKeyBar();

  record.deltaT = eclipseDeltaT(record, set);
  const EclipseDate date = eclipseDateUT(record);
  // Greatest eclipse is solved twice: first to centre the Earth view, then again from the
  // instant found for the values shown; the contacts start from the first.
  const PathFrame frame = solvePathFrame(core, record, st.currentInstant);
  const double deltaT = frame.deltaT;
  const double deltaTHours = deltaT / 3600.0;
  st.currentInstant = frame.centre.t;

  switch (set.mapRegion) {
    case kRegionEarth: setMapView(ctx.map, frame.centre.place.longitude, frame.centre.place.latitude); break;
    case kRegionAsia: setMapView(ctx.map, 125.0, 36.0); break;
    case kRegionEurope: setMapView(ctx.map, 25.0, 40.0); break;
    default: setMapView(ctx.map, set.viewLongitude, set.viewLatitude); break;
  }

  s.setColour(kMarkerColour);
  markFrame(*core.plotter, frame);
  keepFrame(st, frame);

  drawPanel(ctx);
  drawMap(ctx.map);

  if (set.mapRegion >= kRegionAsia && set.mapRegion <= kRegionCustom) {
    for (const CityEntry& c : ctx.cities.entries) {
      if (c.fromYear <= date.year && date.year <= c.toYear)
        plotMarker(ctx.map, c.eastLongitude, c.latitude, kSiteColour, 1);
    }
  }

  chooseCurveColours(st, set.displayType);
  s.gotoCell(30, 2);
  s.setTextColour(kTextWhite);
  s.consoleWrite("TIME(UT)");

  if (set.argumentCount == 1) exportRun = 0;
  PathExport exportFiles;
  if (exportRun == 1) openCurveFiles(exportFiles, set.outputDirectory);

  // p4 itself is never plotted; a step that does not divide p4 - p1 ends at the last instant
  // before it. The time accumulates by addition, as the curves have always been sampled.
  // Each instant is solved, drawn and shown before the stop keys are polled, so STOP acts
  // between instants as it always has.
  double t = st.firstPenumbralContact;
  for (bool more = t < st.lastPenumbralContact; more;
       more = nextPathInstant(t, set.stepHours, st.lastPenumbralContact)) {
    st.currentInstant = t;
    const PathInstant instant = solvePathInstant(core, t, deltaT);
    drawInstant(s, *core.plotter, st, instant);
    if (exportRun == 1) appendPathInstant(exportFiles, instant);

    double h = 0, m = 0;
    s.setTextColour(kTextWhite);
    hoursToShownHM(t + record.t0 - deltaTHours, 1, h, m);
    s.gotoCell(30, 3);
    s.consolePrintf("%2.0f:%4.1f", h, m);

    // A pause: the first key read ends it, and only AT/STR (still held, or pressed again)
    // lets the drawing and the automatic run go on. The key read may itself run an export
    // of this eclipse, which redraws the page; the drawing then goes on over it.
    if (exportRun != 1 && ctx.keys.pollStopKey() == 1) {
      const int16_t autoAdvance = ctx.run.autoAdvance;
      ctx.keys.readCommandKey(0);
      if (ctx.keys.readCommandKey(0) == kCommandAutoRun) {
        ctx.run.autoAdvance = autoAdvance;
      } else {
        ctx.run.autoAdvance = 0;
        break;
      }
    }
  }

  if (set.argumentCount == 1) ctx.keys.drawFunctionKeyBar();
  st.exportMessage.clear();
  if (exportRun == 1) {
    closeCurveFiles(exportFiles);
    writeLlmFile(exportFiles, joinPath(set.dataDirectory, "echead.prn"),
                 static_cast<int32_t>(date.year), static_cast<int32_t>(date.month),
                 static_cast<int32_t>(date.day), st.greatestPoint);
    ctx.keys.drawFunctionKeyBar();
    st.exportMessage = exportFiles.error;
    if (!st.exportMessage.empty()) showExportError(s, exportFiles);
  }

  s.gotoCell(30, 2);
  s.consoleWrite("        ");
  s.gotoCell(30, 3);
  s.consoleWrite("        ");
  s.setTextColour(kTextWhite);
  s.gotoCell(78, 25);
}

}  // namespace saku
