#include "app/program.h"

#include <cstdio>
#include <string>

#include "app/dialogs.h"
#include "app/function_keys.h"
#include "catalogue/eclipse_delta_t.h"
#include "catalogue/element_file.h"
#include "catalogue/selection.h"
#include "line/central_report.h"
#include "local/eclipse_work.h"
#include "local/local_circumstances.h"
#include "local/local_events.h"
#include "place/local_report.h"
#include "local/site_table.h"
#include "place/site_dialog.h"
#include "map/map_view.h"
#include "map/path_map.h"
#include "files/file_paths.h"
#include "screen/screen_layer.h"

namespace saku {

namespace {

// Everything the run owns: one current instance of each record, wired together once.
struct Program {
  explicit Program(ScreenLayer& s, const RunSettings& commandLine)
      : screen(s),
        settings(commandLine),
        map{s, settings, MapView{}},
        plotter(map),
        work(settings, run, plotter),
        keys(s, settings, run, [this] { showPathMap(pathMap, 1); }),
        pathMap{s, settings, run, work.record, work.core, map, cities, work.selection.lastSite,
                keys, PathMapState{}},
        localReport{s, settings, work.record, cities, work.site, work.local, keys},
        centralTable{s, settings, work.record, work.site, work.local} {}

  ScreenLayer& screen;
  RunSettings settings;
  RunState run;
  MapContext map;
  MapPlotter plotter;
  EclipseWork work;
  CityTable cities;
  FunctionKeys keys;
  PathMapContext pathMap;
  LocalReportContext localReport;
  CentralTableContext centralTable;
};

// Prepares the map view after each settings dialog.
void applyMapRegion(Program& p, int16_t region) {
  switch (region) {
    case kRegionEarth: p.settings.mapScale = 185; break;
    case kRegionAsia: p.settings.mapScale = 513; break;
    case kRegionEurope: p.settings.mapScale = 437; break;
    default: break;  // the custom view keeps the radius typed in the dialog
  }
  resetMapView(p.map.view);
}

// The run ends on a missing element file: the screen is closed and the two messages stand
// at the top left of the console (and on standard output, which outlives the window).
int missingElementFile(Program& p) {
  closeElementFile(p.work.reader);
  p.screen.closeScreen();
  p.screen.gotoCell(1, 1);
  const char* const line1 = p.screen.text(TextId::kMissingElementFile1);
  const char* const line2 = p.screen.text(TextId::kMissingElementFile2);
  p.screen.consoleWrite(line1);
  p.screen.consoleWrite(line2);
  std::fputs(line1, stdout);
  std::fputs(line2, stdout);
  std::fflush(stdout);
  return 1;
}

// The run ends before the first screen when the modern Delta T is asked for and its table is
// missing or damaged: the message names the file, on the console, standard output and
// standard error.
int missingDeltaTTable(Program& p, const std::string& message) {
  const std::string text = "\n\n  " + message + "\n  --delta-t modern needs this table.\n";
  p.screen.gotoCell(1, 1);
  p.screen.consoleWrite(text);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  std::fprintf(stderr, "saku: %s\n", message.c_str());
  return 1;
}

// Shows the message of a search that ended without a find, and what the loop does then.
void searchMessage(Program& p, SearchResult result) {
  if (result == SearchResult::kEndOfCatalogue) {
    p.screen.gotoCell(1, 1);
    p.screen.consoleWrite(p.screen.text(TextId::kEndOfCatalogue));
  } else {
    p.screen.clearGraphicsPage();
    p.screen.setTextColour(kTextYellow);
    p.screen.gotoCell(1, 1);
    p.screen.consoleWrite(p.screen.text(TextId::kSarosNotFound));
    p.screen.setTextColour(kTextWhite);
  }
  p.run.autoAdvance = 0;
  p.keys.drawFunctionKeyBar();
  p.run.showMap = -1;
}

// A damaged element file met by the search is named on the console (above the map, beside
// the panel), as it would otherwise be seen only on standard error.
void showDamageNotice(Program& p) {
  if (p.work.reader.damageNotice.empty()) return;
  p.screen.setTextColour(kTextYellow);
  p.screen.gotoCell(30, 1);
  p.screen.consoleWrite(p.work.reader.damageNotice);
  p.screen.setTextColour(kTextWhite);
  p.work.reader.damageNotice.clear();
}

// One eclipse cycle: the Year/Month dialog unless NEXT, the search, the path map and the
// wait for a command key. Returns false when the run must end on a missing file.
bool eclipseCycle(Program& p) {
  ScreenLayer& screen = p.screen;
  RunState& run = p.run;
  const bool next = run.command == kCommandNext;
  if (!next) {
    screen.clearConsole();
    screen.clearGraphicsPage();
    yearMonthDialog(screen, run);
    screen.clearConsole();
    screen.clearGraphicsPage();
  }
  run.showMap = 0;
  p.pathMap.state.currentInstant = 0;
  const SearchResult r = searchEclipse(p.work.selection);
  if (r == SearchResult::kMissingFile) return false;
  if (r != SearchResult::kFound) searchMessage(p, r);
  if (run.showMap >= 0) showPathMap(p.pathMap, 0);
  showDamageNotice(p);
  if (run.autoAdvance == 1) {
    if (p.keys.waitAutoAdvance(run.autoDelay) == 0) run.autoAdvance = 0;
    if (run.autoAdvance == 1) run.command = kCommandNext;
  }
  if (run.autoAdvance == 0) {
    run.command = p.keys.readCommandKey(0);
    if (run.command == kCommandAutoRun) {
      run.command = kCommandNext;
      run.autoAdvance = 1;
    }
  }
  return true;
}

// PLACE and LINE, any number of times in any order, until another key comes.
void showReports(Program& p) {
  ScreenLayer& screen = p.screen;
  RunState& run = p.run;
  while (run.command == kCommandPlace || run.command == kCommandLine) {
    screen.setPages(1, 1);
    run.textPageShown = 1;
    screen.clearConsole();
    screen.setCursor(0);
    if (run.command == kCommandPlace)
      showLocalCircumstances(p.localReport, p.work.record.t0, p.work.record.deltaT);
    else
      writeCentralTable(p.centralTable, p.work.record.deltaT);
    p.keys.drawFunctionKeyBar();
    run.command = p.keys.readCommandKey(0);
    screen.clearConsole();
    if (run.textPageShown == 1) screen.clearGraphicsPage();
    if (run.command == kCommandAutoRun) {
      run.command = kCommandNext;
      run.autoAdvance = 1;
    }
  }
}

int mainLoop(Program& p) {
  ScreenLayer& screen = p.screen;
  RunState& run = p.run;
  for (;;) {
    // Settings cycle, at start and after MODE.
    screen.openScreen();
    run.textPageShown = 0;
    screen.setTextMode();
    screen.clearGraphicsPage();
    if (settingsDialog(screen, p.settings)) {
      screen.clearConsole();
      screen.clearGraphicsPage();
      selectObserver(screen, p.cities, p.work.site, 1);
    }
    applyMapRegion(p, p.settings.mapRegion);
    run.command = 0;
    // Eclipse cycles, until MODE or END.
    for (;;) {
      if (!eclipseCycle(p)) return missingElementFile(p);
      showReports(p);
      if (run.command == kCommandNext) {
        screen.clearGraphicsPage();
      } else if (run.command == kCommandYear) {
        closeElementFile(p.work.reader);
      } else if (run.command == kCommandMode) {
        closeElementFile(p.work.reader);
        break;
      } else {  // END
        closeElementFile(p.work.reader);
        screen.closeScreen();
        return 0;
      }
    }
  }
}

}  // namespace

int runProgram(ScreenLayer& screen, const RunSettings& commandLine) {
  screen.setLanguage(commandLine.language);
  Program p(screen, commandLine);
  p.run.autoAdvance = 0;
  p.run.autoDelay = 2;
  std::string message;
  if (loadCityTable(joinPath(p.settings.dataDirectory, "location.jpn"), p.cities, message,
                    screen.language()) != 1) {
    std::fputs(message.c_str(), stdout);
    std::fflush(stdout);
    return 1;
  }
  if (!prepareDeltaT(p.settings, message)) return missingDeltaTTable(p, message);
  try {
    return mainLoop(p);
  } catch (const EndOfSession&) {
    // The input has ended or the window was closed: end as END does.
    closeElementFile(p.work.reader);
    if (screen.isOpen()) screen.closeScreen();
    return 0;
  }
}

}  // namespace saku
