#include "app/dialogs.h"

#include "screen/prompt.h"
#include "screen/screen_layer.h"
#include "text/time_format.h"

namespace saku {

namespace {

void title(ScreenLayer& screen) {
  screen.setTextColour(kTextYellow);
  screen.gotoCell(8, 1);
  screen.consoleWrite(screen.text(TextId::kTitleLine));
}

void prompt(ScreenLayer& screen, int column, int row, const char* text) {
  screen.setTextColour(kTextWhite);
  screen.gotoCell(column, row);
  screen.consoleWrite(text);
}

void prompt(ScreenLayer& screen, int column, int row, TextId id) {
  prompt(screen, column, row, screen.text(id));
}

}  // namespace

bool settingsDialog(ScreenLayer& screen, RunSettings& s) {
  title(screen);

  prompt(screen, 9, 5, "Display Type ( Color = 0/ B/W = 1)           : ");
  s.displayType = readInteger(screen, "");
  if (s.displayType < 0 || s.displayType > 4) s.displayType = 0;

  prompt(screen, 9, 7, "Display Step ( Minutes)                      : ");
  double step = readNumber(screen, "");
  if (step < 0.0001) step = 1;
  s.stepHours = step / 60.0;

  prompt(screen, 9, 9, "Display Map  ( Earth = 0/ ASIA =1/ EUROPE=2 ): ");
  s.mapRegion = readInteger(screen, "");
  if (s.mapRegion < 0 || s.mapRegion > 3) s.mapRegion = 0;
  if (s.mapRegion == kRegionCustom) {
    prompt(screen, 9, 10, "Lon: ");
    s.viewLongitude = wrapLongitude(readNumber(screen, ""));  // the same meridian
    prompt(screen, 25, 10, "Lat: ");
    s.viewLatitude = latitudeOrZero(readNumber(screen, ""));
    prompt(screen, 40, 10, "Mag: ");
    s.mapScale = readNumber(screen, "") * 513;
  }

  prompt(screen, 9, 12, TextId::kMethodAll);
  prompt(screen, 9, 13, TextId::kMethodType);
  prompt(screen, 9, 14, TextId::kMethodMagnitude);
  prompt(screen, 9, 15, TextId::kMethodSaros);
  s.selectionMethod = readInteger(screen, "");
  if (s.selectionMethod < 0 || s.selectionMethod > 3) s.selectionMethod = 0;

  switch (s.selectionMethod) {
    case 1: {
      static const TextId lines[7] = {
          TextId::kTypePartial,          TextId::kTypeTotal,
          TextId::kTypeAnnular,          TextId::kTypeAnnularTotal,
          TextId::kTypeNonCentralTotal,  TextId::kTypeNonCentralAnnular,
          TextId::kTypeAllButPartial};
      for (int i = 0; i < 7; ++i) prompt(screen, 9, 17 + i, lines[i]);
      s.filterValue = readNumber(screen, "");
      if (s.filterValue < 0.5 || s.filterValue > 7.5) s.filterValue = 1;
      break;
    }
    case 2:
      prompt(screen, 9, 17, TextId::kMagnitudeAtSite);
      s.filterValue = readNumber(screen, "");
      if (s.filterValue < 0 || s.filterValue > 1.2) s.filterValue = 0;
      return true;
    case 3:
      prompt(screen, 9, 17, "Saros number                                 : ");
      s.filterValue = readNumber(screen, "");
      if (s.filterValue < 0 || s.filterValue > 224) s.filterValue = 0;
      break;
    default:
      break;
  }
  return false;
}

void yearMonthDialog(ScreenLayer& screen, RunState& run) {
  title(screen);
  prompt(screen, 15, 7, "Year  : ");
  run.searchYear = readNumber(screen, "");
  if (run.searchYear <= -3001 || run.searchYear > 4000) run.searchYear = 1;
  prompt(screen, 15, 9, "Month : ");
  run.searchMonth = readNumber(screen, "");
  if (run.searchMonth < 0.5 || run.searchMonth > 12.5) run.searchMonth = 1;
}

}  // namespace saku
