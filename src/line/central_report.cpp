#include "line/central_report.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/eclipse_delta_t.h"
#include "central/meridian_crossing.h"
#include "central/central_table.h"
#include "files/file_paths.h"
#include "files/replacing_file.h"
#include "local/local_circumstances.h"
#include "local/site_table.h"
#include "screen/prompt.h"
#include "screen/screen_layer.h"
#include "text/time_format.h"

namespace saku {
namespace {

constexpr int kRows = 11;
constexpr int kHeaderRow = 7;    // the header's three lines; the rows follow from row 10
constexpr int kMessageRow = 23;  // below the table, above the function-key bar

// The message when central.prn could not be written: the reason on one row, the path on the
// next, cut from the left so that it stays on that row.
void showFileFailure(ScreenLayer& screen, const std::string& path, int error) {
  screen.gotoCell(1, kMessageRow);
  screen.setTextColour(kTextYellow);
  screen.consolePrintf(" central.prn could not be written (%s); the table is on the screen only:",
                       std::strerror(error));
  constexpr int kRoom = kConsoleColumns - 5;
  const std::string shownPath = shortenedFromTheLeft(path, kRoom);
  screen.gotoCell(1, kMessageRow + 1);
  screen.consolePrintf("  %s", shownPath.c_str());
  screen.setTextColour(kTextWhite);
}

}  // namespace

double askCentralTableRange(ScreenLayer& screen, SiteSelection& site) {
  screen.gotoCell(1, 6);
  screen.setTextColour(kTextCyan);
  screen.consoleWrite(screen.text(TextId::kCentralTableTitle));
  screen.gotoCell(1, 10);
  // Both answers are taken as the same meridians within half a turn, so that no meridian of
  // the table runs off to numbers beyond any turn of the Earth.
  const double firstEast =
      wrapLongitude(readNumber(screen, "     Enter longitude (East is Plus) : "));
  const double step = wrapLongitude(readNumber(screen, "     Caluculation Step (Degree)     : "));
  placeOnMeridian(site.ground, firstEast);
  return step;
}

void writeCentralTable(CentralTableContext& ctx, double deltaT) {
  ScreenLayer& screen = ctx.screen;
  const EclipseRecord& record = ctx.record;
  GroundPoint& ground = ctx.site.ground;

  const double step = askCentralTableRange(screen, ctx.site);
  screen.clearConsole();

  screen.gotoCell(1, 3);
  const EclipseDate day = eclipseDateUT(record);
  screen.consoleWrite(strprintf(" Date     :%5.0f %2.0f %2.0f : ", day.year, day.month, day.day));
  screen.gotoCell(30, 3);
  screen.consolePrintf(" %s", reportTypeName(record.type));

  screen.gotoCell(1, kHeaderRow);
  screen.consoleWrite(kCentralTableHeader1);
  screen.consoleWrite(kCentralTableHeader2);
  screen.consoleWrite(kCentralTableDashesScreen);

  std::vector<CentralTableRow> rows;
  for (int row = 0; row < kRows; ++row) {
    const double west = ground.westLongitude;
    rows.push_back(solveCentralTableRow(ctx.local, deltaT));
    screen.consoleWrite(centralTableLine(record, deltaT, rows.back()));
    ground.westLongitude = west - step;  // the next meridian lies `step` degrees further east
  }

  // With an output directory the same table goes to central.prn, replacing the file of an
  // earlier run only once the new one is complete.
  if (ctx.settings.argumentCount != 1) {
    const std::string path = joinPath(ctx.settings.outputDirectory, "central.prn");
    ReplacingFile file(path);
    int error = file.error();
    if (file.open()) {
      std::ostringstream text;
      writeCentralPrn(text, record, deltaT, rows);
      file.write(text.str());
      error = file.finish();
    }
    if (error != 0) showFileFailure(screen, path, error);
  }
}

}  // namespace saku
