// The Delta T of an eclipse under the model the run has chosen, and the Universal-Time date
// it gives the eclipse. Every screen that needs Delta T for an eclipse (the path map with its
// panel, the selection by magnitude at a site, and through the record PLACE, LINE and SAVE)
// takes it from eclipseDeltaT, so the model is chosen in one place.
//
// Units: Delta T = TD - UT in SECONDS; Julian Days on the dynamical time scale (TD) unless
// marked UT; t0 and the hours of utHoursAtT0 in HOURS.
#pragma once

#include <stdexcept>
#include <string>

#include "common/run_state.h"
#include "catalogue/delta_t_table.h"
#include "catalogue/eclipse_record.h"

namespace saku {

// The modern table's file name in the data directory.
extern const char* const kDeltaTTableName;  // "deltat.tab"

// The modern table could not be read (or was never prepared); what() names the file and the
// fault.
class DeltaTTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The modern table of a run as prepareDeltaT read it: the table, or why it could not be read.
struct ModernDeltaT {
  DeltaTTable table;
  std::string error;  // empty when the table was read
};

// Given:    settings  deltaTModel, dataDirectory ("" = the working directory) and dataFiles
//                     of the run.
// Returned: true, message empty, when Delta T can be given: at once for the classic model
//           (nothing is read, settings unchanged); for the modern one after reading
//           dataDirectory/deltat.tab into settings.modernDeltaT, once per run (a later call
//           with the table in place reads nothing). False with a message naming the file when
//           it is missing or damaged (kept in settings.modernDeltaT->error too): there is no
//           fallback to the classic values.
// Notes:    a later call after a failure reads the file again.
bool prepareDeltaT(RunSettings& settings, std::string& message);

// Given:    record    its julianDay, the Julian Day (TD) of greatest eclipse;
//           settings  deltaTModel, and for the modern model the table prepareDeltaT read.
// Returned: Delta T in SECONDS for the eclipse:
//           classic  deltaTSeconds((julianDay - 2451545.0) / 36525.0), the program's own;
//           modern   the table at the UT instant of greatest eclipse: looked up at the TD
//                    year, then the TD instant moved back by Delta T, in two steps (the
//                    second changes Delta T by well under a millisecond).
// Notes:    does not set record.deltaT; the caller stores it there.
//           Throws DeltaTTableError when the modern table could not be read (or was never
//           prepared).
double eclipseDeltaT(const EclipseRecord& record, const RunSettings& settings);

// A date shown for an eclipse (Universal Time; astronomical year numbering; Julian calendar
// before 1582 Oct 15).
struct EclipseDate {
  double year = 0, month = 0, day = 0;  // whole numbers: year, month 1-12, day 1-31
};

// Given:    record  with its deltaT already set (eclipseDeltaT).
// Returned: the UT date of greatest eclipse under that Delta T. The element files carry the
//           date under the classic Delta T; another Delta T moves it by a day when midnight
//           lies between the two UT instants of greatest eclipse. With the classic deltaT the
//           file's date, unchanged; a damaged record (a date or a Delta T beyond any calendar,
//           a million days or more away, or no number) keeps the file's date too.
EclipseDate eclipseDateUT(const EclipseRecord& record);

// Given:    record  with its deltaT already set (eclipseDeltaT).
// Returned: the Universal Time of t = 0 (the record's t0, dynamical time) in HOURS counted
//           from 0h UT of the date eclipseDateUT gives: t0 - deltaT/3600 moved by whole days
//           where t0's day is not that date (below 0 or from 24 on for the day before or
//           after). An instant t hours from t0 is then utHoursAtT0 + t hours of that date.
//           A record whose date is damaged gives t0 - deltaT/3600 unmoved.
double utHoursAtT0(const EclipseRecord& record);

}  // namespace saku
