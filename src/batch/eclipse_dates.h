// Dates and instants of the batch front end. An eclipse is named by its DATE, the UT date of
// greatest eclipse as the path map panel shows it (astronomical years, the Julian calendar
// before 1582 October 15 as in the catalogue); instants are ISO 8601 texts in UT.
#pragma once

#include <string>

#include "catalogue/eclipse_record.h"

namespace saku::batch {

struct Session;

struct CivilDate {
  int year = 0;   // astronomical: 0 = 1 BC
  int month = 1;  // 1-12
  int day = 1;    // 1-31; 0 in a DATE that names a month only
  auto operator<=>(const CivilDate&) const = default;
};

// "YYYY-MM-DD" ("-0584-05-28" for a negative year); "YYYY-MM" when day is 0.
std::string formatDate(const CivilDate& date);

// The instant utHours hours after 0h UT of the date (may be negative or beyond 24), as
// "YYYY-MM-DDTHH:MM:SS.sZ", rounded to a tenth of a second; the date moves across month
// and year ends and over the ten days dropped in October 1582.
std::string formatInstant(const CivilDate& date, double utHours);

// The date one day later (days +1) or earlier (-1) in the catalogue's calendar.
CivilDate shiftDays(CivilDate date, int days);

// A DATE argument: "YYYY-MM-DD" or "YYYY-MM" (day 0); the year may be negative. Throws
// BatchError (status 2) for anything else, a month beyond 1-12, a day beyond the month, or
// a year outside the catalogue, or a day the calendar does not have.
CivilDate parseDateArgument(const std::string& word);

// Makes the eclipse of a DATE the session's current record (with its Delta T): the eclipse
// on that day, or for a month the first eclipse at or after its start. Throws status 2
// naming the eclipses before and after a date that has none.
void findEclipse(Session& session, const CivilDate& date);

}  // namespace saku::batch
