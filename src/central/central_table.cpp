#include "central/central_table.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "catalogue/eclipse_delta_t.h"
#include "local/local_circumstances.h"
#include "text/text_cells.h"
#include "text/time_format.h"

namespace saku {
namespace {

constexpr double kLowestSun = -0.9;  // degrees; at or below it a point is not shown

const char* const kDashesFile =
    " --------  ------  ------  ------  -----  -----  -------  ------  -----\n";

// Text with LF line ends written with CR LF, as the table has always been read on DOS.
void writeCrLf(std::ostream& out, std::string_view text) {
  std::string crlf;
  crlf.reserve(text.size() + 16);
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  out.write(crlf.data(), static_cast<std::streamsize>(crlf.size()));
}

// A point the table can show: solved, with a width, and the Sun not below the horizon's
// allowance there.
bool shown(const CentralPoint& p) {
  return p.latitude != kNoLatitude && p.altitude > kLowestSun && p.widthSet;
}

}  // namespace

// East longitude of a meridian for the table, within 180 degrees of Greenwich however far
// the steps have gone; never "-0.00".
double eastOf(double westLongitude) { return wrapLongitude(-westLongitude) + 0.0; }

double localMeanTimeHours(double ut, double westLongitude) {
  return ut + eastOf(westLongitude) / 15.0;
}

CentralTableRow solveCentralTableRow(LocalContext& local, double deltaT) {
  CentralTableRow r;
  r.westLongitude = local.ground.westLongitude;
  r.point = solveCentralPoint(local, deltaT);
  r.shown = shown(r.point);
  if (r.shown) {
    r.north = solveLimitLatitude(local, deltaT, +1);
    r.south = solveLimitLatitude(local, deltaT, -1);
  }
  return r;
}

std::string formatCentralRow(const EclipseRecord& record, double deltaT, double westLongitude,
                             const CentralPoint& p, double north, double south) {
  const double ut = record.t0 + p.time - deltaT / 3600.0;
  double utH, utM, utS;
  hoursToHMS(ut, utH, utM, utS);
  double lmtH, lmtM, lmtS;
  hoursToHMS(localMeanTimeHours(ut, westLongitude), lmtH, lmtM, lmtS);
  double durH, durM, durS;
  hoursToShownHMS(std::fabs(p.duration), 1, durH, durM, durS);  // 59.96 s reads 1: 0.0
  return strprintf(" %8.2f  %6.2f  %6.2f  %6.2f  %2.0f:%2.0f  %2.0f:%2.0f  %2.0f:%4.1f  %6.1f  %5.1f\n",
                   eastOf(westLongitude), north, p.latitude, south, utH, utM, lmtH, lmtM, durM, durS,
                   p.width, p.altitude);
}

std::string centralTableLine(const EclipseRecord& record, double deltaT,
                             const CentralTableRow& row) {
  if (row.shown)
    return formatCentralRow(record, deltaT, row.westLongitude, row.point, row.north, row.south);
  return strprintf(" %8.2f  =========  No Central Calculation Availabel   =========  \n",
                   eastOf(row.westLongitude));
}

void writeCentralPrn(std::ostream& out, const EclipseRecord& record, double deltaT,
                     const std::vector<CentralTableRow>& rows) {
  const EclipseDate day = eclipseDateUT(record);
  std::string text = strprintf(" Date     :%5.0f %2.0f %2.0f : ", day.year, day.month, day.day);
  text += strprintf(" %s \n", reportTypeName(record.type));
  text += "\n";
  text += kCentralTableHeader1;
  text += kCentralTableHeader2;
  text += kDashesFile;
  for (const CentralTableRow& row : rows) text += centralTableLine(record, deltaT, row);
  writeCrLf(out, text);
}

}  // namespace saku
