#include "line/central_report.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/eclipse_delta_t.h"
#include "central/central_line.h"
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

const char* const kHeader1 =
    "   LON.    NORTH   CENTER  SOUTH   TIME   TIME   DURAT.   WIDTH    SUN \n";
const char* const kHeader2 =
    "           LIMIT   LINE    LIMIT   (UT)   (LMT)  (m:s)    (kM)     ALT \n";
const char* const kDashesScreen =
    " --------  ------  ------  ------  -----  -----  -------  ------  ----- \n";
const char* const kDashesFile =
    " --------  ------  ------  ------  -----  -----  -------  ------  -----\n";

// central.prn replaces an earlier table only once it is complete. Lines end in CR LF
// whatever the platform, as the file has always been read on DOS.
class TableFile {
 public:
  explicit TableFile(std::string path) : file_(std::move(path)) {}

  bool open() const { return file_.open(); }

  void write(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t nl = text.find('\n', start);
      const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
      file_.write(text.substr(start, end - start));
      if (nl == std::string_view::npos) break;
      file_.write("\r\n");
      start = nl + 1;
    }
  }

  int finish() { return file_.finish(); }
  int error() const { return file_.error(); }

 private:
  ReplacingFile file_;
};

// The same text on the console and, when it is open, in the file.
void both(ScreenLayer& screen, TableFile* file, const std::string& text) {
  screen.consoleWrite(text);
  if (file != nullptr) file->write(text);
}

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

  TableFile* file = nullptr;
  std::unique_ptr<TableFile> fileHolder;
  const std::string path = joinPath(ctx.settings.outputDirectory, "central.prn");
  const bool wanted = ctx.settings.argumentCount != 1;
  if (wanted) {
    fileHolder = std::make_unique<TableFile>(path);
    if (fileHolder->open()) file = fileHolder.get();
  }

  screen.gotoCell(1, 3);
  const EclipseDate day = eclipseDateUT(record);
  const std::string date = strprintf(" Date     :%5.0f %2.0f %2.0f : ", day.year, day.month, day.day);
  both(screen, file, date);
  const char* typeName = reportTypeName(record.type);
  screen.gotoCell(30, 3);
  screen.consolePrintf(" %s", typeName);
  if (file != nullptr) file->write(strprintf(" %s \n", typeName));

  screen.gotoCell(1, kHeaderRow);
  screen.consoleWrite(kHeader1);
  screen.consoleWrite(kHeader2);
  screen.consoleWrite(kDashesScreen);
  if (file != nullptr) {
    file->write("\n");
    file->write(kHeader1);
    file->write(kHeader2);
    file->write(kDashesFile);
  }

  for (int row = 0; row < kRows; ++row) {
    const double west = ground.westLongitude;
    const CentralTableRow r = solveCentralTableRow(ctx.local, deltaT);
    if (r.shown) {
      both(screen, file, formatCentralRow(record, deltaT, west, r.point, r.north, r.south));
    } else {
      both(screen, file,
           strprintf(" %8.2f  =========  No Central Calculation Availabel   =========  \n",
                     eastOf(west)));
    }
    ground.westLongitude = west - step;  // the next meridian lies `step` degrees further east
  }

  if (wanted) {
    const int error = file != nullptr ? fileHolder->finish() : fileHolder->error();
    if (error != 0) showFileFailure(screen, path, error);
  }
}

}  // namespace saku
