// The rows of the central line table: the central line and both limits of the umbral path
// solved on a meridian, and the text of a row as the table shows it and central.prn holds it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "catalogue/eclipse_record.h"
#include "central/meridian_crossing.h"

namespace saku {

struct LocalContext;

// The table's column heads (two lines) and, below them on the console, its rule.
inline constexpr const char* kCentralTableHeader1 =
    "   LON.    NORTH   CENTER  SOUTH   TIME   TIME   DURAT.   WIDTH    SUN \n";
inline constexpr const char* kCentralTableHeader2 =
    "           LIMIT   LINE    LIMIT   (UT)   (LMT)  (m:s)    (kM)     ALT \n";
inline constexpr const char* kCentralTableDashesScreen =
    " --------  ------  ------  ------  -----  -----  -------  ------  ----- \n";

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

// The table's line (with its line end) for a row: formatCentralRow when it is shown, else the
// meridian and the note that nothing central was found there.
std::string centralTableLine(const EclipseRecord& record, double deltaT,
                             const CentralTableRow& row);

// central.prn: the date and type line, a blank line, the column heads and the rule, then the
// line of every row, with CR LF line ends. record.deltaT must be set (the date is the UT
// date under it); deltaT seconds.
void writeCentralPrn(std::ostream& out, const EclipseRecord& record, double deltaT,
                     const std::vector<CentralTableRow>& rows);

// East longitude of a meridian for the table (westLongitude degrees WEST), within 180 degrees
// of Greenwich however far the steps have gone; never "-0.00".
double eastOf(double westLongitude);

// Given:     ut  hours UT of an instant, counted from 0 h of some date;
//            westLongitude  the meridian, degrees WEST positive, any number of turns.
// Returned:  the local mean time of the instant on that meridian, hours counted from 0 h of
//            the same date (below 0 or from 24 on where the meridian's day is the one before
//            or after), with the meridian taken within 180 degrees of Greenwich.
double localMeanTimeHours(double ut, double westLongitude);

}  // namespace saku
