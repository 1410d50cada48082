// The rows of the central line table: the central line and both limits of the umbral path
// solved on a meridian, and the text of a row as the table shows it and central.prn holds it.
//
// Units: meridians degrees WEST positive inside (the row shows them EAST positive);
// latitudes degrees, geodetic, north positive; times hours (TD from the record's t0 inside,
// UT and local mean time as shown); deltaT seconds (TD - UT); widths km; the Sun's altitude
// degrees.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "catalogue/eclipse_record.h"
#include "central/meridian_crossing.h"

namespace saku {

struct LocalContext;

// The table's column heads (two lines, LF line ends) and, below them on the console, its rule
// (central.prn's rule is the same without the blank before the line end).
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
                                   // (strictly)
};

// Given:     local   the eclipse's elements and the ground point, already on the row's
//                    meridian (placeOnMeridian, or the previous row's meridian moved on);
//            deltaT  seconds (TD - UT).
// Returned:  the row: solveCentralPoint there, and for a row that is shown the northern and
//            southern limits (solveLimitLatitude +1 and -1).
// Notes:     leaves local.ground on that meridian (at the last latitude tried) and
//            local.state at the last instant evaluated.
CentralTableRow solveCentralTableRow(LocalContext& local, double deltaT);

// Given:     record         the eclipse (its t0, hours TD);
//            deltaT         seconds (TD - UT);
//            westLongitude  the meridian, degrees WEST positive (the row shows it east
//                           positive, eastOf);
//            p              the central point there (p.time hours TD from record.t0,
//                           p.duration hours, p.width km, p.altitude degrees);
//            north, south   the limit latitudes, degrees (kNoLatitude prints as 100.00).
// Returned:  the table's row for a central point that is shown, with its LF line end.
// Notes:     the time of central eclipse, t0 + p.time - deltaT/3600, is shown in UT and in
//            local mean time (localMeanTimeHours), hours and whole minutes each (cut, not
//            rounded), the hour wrapped into 0-23; the duration, |p.duration|, in minutes and
//            seconds rounded to a tenth (59.96 s reads 1: 0.0; the hours of a duration of an
//            hour or more would not show).
std::string formatCentralRow(const EclipseRecord& record, double deltaT, double westLongitude,
                             const CentralPoint& p, double north, double south);

// Given:     record, deltaT (seconds) as for formatCentralRow; row  a solved row.
// Returned:  the table's line (with its LF line end): formatCentralRow when the row is shown,
//            else the meridian (east positive) and the note that nothing central was found
//            there.
std::string centralTableLine(const EclipseRecord& record, double deltaT,
                             const CentralTableRow& row);

// Given:     record  the eclipse, with record.deltaT set (the date is the UT date under it,
//                    eclipseDateUT);
//            deltaT  seconds, for the rows' times;
//            rows    the solved rows, in the table's order.
// Returned:  out  central.prn written: the date and type line, a blank line, the column heads
//                 and the rule, then the line of every row, with CR LF line ends.
// Notes:     a failure of the stream is left in its state for the caller to test.
void writeCentralPrn(std::ostream& out, const EclipseRecord& record, double deltaT,
                     const std::vector<CentralTableRow>& rows);

// Given:     westLongitude  a meridian, degrees WEST positive, any number of turns.
// Returned:  its east longitude, degrees EAST positive, in -180..180 (wrapLongitude), however
//            far the steps have gone; never -0 (so never "-0.00"). No number gives 0.
double eastOf(double westLongitude);

// Given:     ut  hours UT of an instant, counted from 0 h of some date;
//            westLongitude  the meridian, degrees WEST positive, any number of turns.
// Returned:  the local mean time of the instant on that meridian, hours counted from 0 h of
//            the same date (below 0 or from 24 on where the meridian's day is the one before
//            or after), with the meridian taken within 180 degrees of Greenwich:
//            ut + eastOf(westLongitude) / 15, not wrapped into the day.
double localMeanTimeHours(double ut, double westLongitude);

}  // namespace saku
